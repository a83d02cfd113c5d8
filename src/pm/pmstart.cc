// Front-end start-up, the message loop, and the engine thread.
#include "pmstart.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "irc.h"
#include "pmfont.h"
#include "pmglue.h"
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
std::atomic<int> pm_engine_running{0};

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

// The message loop's life, as the exit routine sees it.
enum class LoopState { kIdle, kRunning, kStopping, kStopped, kLost };
struct FrontEndLife {
  std::mutex lock;
  std::condition_variable changed;
  LoopState state = LoopState::kIdle;
  pid_t pid = 0;           // the process the loop runs in: a forked child has no front end
  std::thread::id thread;  // the front-end thread
};

// Never destroyed: the exit handlers run while the front-end thread waits on it.
FrontEndLife &life() {
  static auto *front_end = new FrontEndLife;
  return *front_end;
}

void loop_starts() {
  FrontEndLife &fe = life();
  std::lock_guard lock(fe.lock);
  fe.state = LoopState::kRunning;
  fe.pid = getpid();
  fe.thread = std::this_thread::get_id();
}

// After the window is down. When the exit routine asked for the stop, the process is about to run
// its exit handlers on the engine thread: this thread must not return into main and end the
// process a second time, nor touch anything again, so it waits for the end.
void loop_ended() {
  FrontEndLife &fe = life();
  bool stopping;
  {
    std::lock_guard lock(fe.lock);
    stopping = fe.state == LoopState::kStopping;
    fe.state = LoopState::kStopped;
  }
  fe.changed.notify_all();
  if (!stopping) return;
  for (;;) pause();
}

// The display went away under the window: the client ends as when the window is closed. This
// thread is inside the window system's report and holds its display, so it never returns there
// and the loop counts as lost.
void display_lost() {
  pmlog("ending the client without its display");
  // Marked lost before the engine is asked to end: its exit routine may otherwise wait for a loop
  // that will never stop.
  FrontEndLife &fe = life();
  {
    std::lock_guard lock(fe.lock);
    fe.state = LoopState::kLost;
  }
  fe.changed.notify_all();
  if (pm_quit() != 0) _exit(1);  // no engine to end the client
  for (;;) pause();
}

// Without the display the exit handlers cannot run: the window system's own would wait for the
// display that the lost window's thread holds. The process ends without them, after its output.
bool display_was_lost() {
  FrontEndLife &fe = life();
  std::lock_guard lock(fe.lock);
  return fe.state == LoopState::kLost && fe.pid == getpid();
}

[[noreturn]] void end_without_display(int status) {
  std::fflush(nullptr);
  _exit(status);
}

// Any exit() on the engine thread (start-up errors, -v, a second irc_exit) stops the front end
// too, before the exit handlers registered ahead of it run.
void stop_at_exit() {
  // The exit routine ends a client that lost its display itself; any other exit is a failure.
  if (display_was_lost()) end_without_display(1);
  pm_stop_front_end();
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
  pm_display_lost = display_lost;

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
  // Without a display the terminal stays down (term_init fails), so that the engine runs in its
  // plain standard-output mode: a window nobody sees would leave the user deaf and blind. The
  // engine's screen start-up tells the user.
  if (const char *why = pm_display_missing()) {
    pmlog("no display (%s): the terminal is not started", why);
  } else {
    pm_active = &the_screen;
  }
  int sized = term_init();
  pmlog("term_init -> %d (cols=%d rows=%d)", sized, cols, rows);
  pm_make_buffer(&the_screen);

  WinSetWindowPos(frame, HWND_TOP, 0, 0, kFrameWidth, kFrameHeight,
                  SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
  WinSetFocus(HWND_DESKTOP, client);
  WinStartTimer(hab, client, kCaretTimerId, kCaretTimerMs);

  // From here on a stop request is kept in the queue until the loop takes it.
  loop_starts();
  static const bool stop_registered = std::atexit(stop_at_exit) == 0;
  (void)stop_registered;
  if (std::getenv("VNTL_NO_ENGINE")) {
    pmlog("VNTL_NO_ENGINE set: skipping engine thread");
  } else {
    pmlog("starting engine thread");
    pm_engine_running = 1;
    if (pm_begin_thread(engine_thread_body, kEngineStackSize, nullptr) != 0) pm_engine_running = 0;
  }

  pmlog("entering PM message loop");
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);

  pmlog("message loop exited; shutting down");
  GpiDestroyPS(the_screen.hps);
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  loop_ended();
  return 0;
}

void pm_stop_front_end() {
  if (display_was_lost()) end_without_display(0);
  FrontEndLife &fe = life();
  std::unique_lock lock(fe.lock);
  if (fe.state == LoopState::kIdle || fe.state == LoopState::kStopped) return;
  if (fe.pid != getpid() || fe.thread == std::this_thread::get_id()) return;
  if (fe.state == LoopState::kRunning) {
    fe.state = LoopState::kStopping;
    WinPostQueueMsg(hmq, WM_QUIT, 0, 0);
  }
  if (fe.changed.wait_for(lock, std::chrono::milliseconds(kFrontEndStopMs), [&] {
        return fe.state == LoopState::kStopped || fe.state == LoopState::kLost;
      })) {
    if (fe.state == LoopState::kStopped) return;
    lock.unlock();
    end_without_display(0);  // the display went away while the loop was being stopped
  }
  // The exit routine has done its work: the client ends as asked, only without the exit handlers
  // that must not run under a live window.
  pmlog("pm_stop_front_end: the message loop did not end; exiting without clean-up");
  lock.unlock();
  end_without_display(0);
}

void engine_thread() {
  // An anchor block of its own, so that this thread may post; it is never terminated.
  WinInitialize(0);
  pmlog("engine_thread: entering zelk_engine_main");
  pm_engine_main(eng_argc, eng_argv);
  pm_engine_running = 0;
  pmlog("engine_thread: zelk_engine_main returned -> posting WM_QUIT");
  WinPostQueueMsg(hmq, WM_QUIT, 0, 0);
}

void pm_mark_ready() {
  pm_ready = 1;
  // One redraw: a resize that the front end applied itself while the engine was starting then
  // reaches the engine's layout.
  pm_request_resize();
}
