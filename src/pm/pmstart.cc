// Front-end start-up, the message loop, and the engine thread.
#include "pmstart.h"

#include <cstdlib>

#include "irc.h"
#include "pmfont.h"
#include "pmlog.h"
#include "pmpaint.h"
#include "pmterm.h"
#include "pmwinproc.h"

int eng_argc = 0;
char **eng_argv = nullptr;
HAB hab = 0;
HMQ hmq = 0;
std::atomic<int> pm_ready{0};
char pm_pending_menu[128];
char pm_pending_title[256];
std::mutex pm_pending_lock;
int (*pm_engine_main)(int argc, char **argv) = zelk_engine_main;

namespace {

constexpr const char *kTitle = "Vintrel  build 1220a (double buffer)";
constexpr ULONG kFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                              FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST;
static_assert(kFrameFlags == 0xC3B);
constexpr LONG kFrameWidth = 640;
constexpr LONG kFrameHeight = 400;
constexpr ULONG kCaretTimerMs = 530;

void engine_thread_body(void *) {
  engine_thread();
}

// The terminal state before the font is known: the window handles, white on black, no grid.
void init_terminal(HWND frame, HWND client) {
  std::lock_guard lock(pm_grid_lock);
  // A grid left by an earlier start-up in this process is released, not leaked.
  delete[] the_screen.grid;
  delete[] the_screen.dirty;
  the_screen = PmTerm{};
  the_screen.hwndFrame = frame;
  the_screen.hwndClient = client;
  the_screen.cur_fg = 7;
  the_screen.hab = hab;
  const char *nobuffer = std::getenv("VNTL_NOBUFFER");
  the_screen.nobuffer = nobuffer && *nobuffer ? 1 : 0;
}

}  // namespace

int pm_backend_start(int argc, char **argv) {
  eng_argc = argc;
  eng_argv = argv;
  pmlog("pm_backend_start: begin (argc=%d)", argc);

  hab = WinInitialize(0);
  pmlog("WinInitialize -> hab=%lx", static_cast<unsigned long>(hab));
  if (!hab) return -1;
  hmq = WinCreateMsgQueue(hab, 0);
  pmlog("WinCreateMsgQueue -> hmq=%lx", static_cast<unsigned long>(hmq));
  if (!hmq) return -1;

  if (!WinRegisterClass(hab, "VNTL", pm_winproc, CS_SIZEREDRAW, 0)) {
    pmlog("WinRegisterClass FAILED err=%lx", static_cast<unsigned long>(WinGetLastError(hab)));
    return -1;
  }
  pmlog("WinRegisterClass ok");

  ULONG flags = kFrameFlags;
  HWND client = 0;
  HWND frame =
      WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "VNTL", kTitle, 0, 0, 0, &client);
  pmlog("WinCreateStdWindow -> frame=%lx client=%lx err=%lx", static_cast<unsigned long>(frame),
        static_cast<unsigned long>(client), static_cast<unsigned long>(WinGetLastError(hab)));
  if (!frame) return -1;

  init_terminal(frame, client);
  SIZEL size{0, 0};
  the_screen.hps =
      GpiCreatePS(hab, WinOpenWindowDC(client), &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  pmlog("GpiCreatePS -> hps=%lx", static_cast<unsigned long>(the_screen.hps));
  GpiCreateLogColorTable(the_screen.hps, 0, LCOLF_RGB, 0, 0, nullptr);

  load_font(&the_screen);

  // The log shows the grid as it was before the first sizing.
  int cols = the_screen.cols, rows = the_screen.rows;
  pm_active = &the_screen;
  int sized = term_init();
  pmlog("term_init -> %d (cols=%d rows=%d)", sized, cols, rows);
  pm_make_buffer(&the_screen);

  WinSetWindowPos(frame, HWND_TOP, 0, 0, kFrameWidth, kFrameHeight,
                  SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
  WinSetFocus(HWND_DESKTOP, client);
  WinStartTimer(hab, client, kCaretTimerId, kCaretTimerMs);

  if (std::getenv("VNTL_NO_ENGINE")) {
    pmlog("VNTL_NO_ENGINE set: skipping engine thread");
  } else {
    pmlog("starting engine thread");
    pm_begin_thread(engine_thread_body, kEngineStackSize, nullptr);
  }

  pmlog("entering PM message loop");
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);

  pmlog("message loop exited; shutting down");
  GpiDestroyPS(the_screen.hps);
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  return 0;
}

void engine_thread() {
  // An anchor block of its own, so that this thread may post; it is never terminated.
  WinInitialize(0);
  pmlog("engine_thread: entering zelk_engine_main");
  pm_engine_main(eng_argc, eng_argv);
  pmlog("engine_thread: zelk_engine_main returned -> posting WM_QUIT");
  WinPostQueueMsg(hmq, WM_QUIT, 0, 0);
}

void pm_mark_ready() {
  pm_ready = 1;
}
