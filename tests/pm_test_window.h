// A client window of the in-memory window system on the test's own thread, with the terminal set
// up on it as start-up does (8 x 16 cells of the 8-point bitmap font), so that the terminal, the
// painter and the window procedure can be driven directly and their results read back.
#ifndef ZELK_TESTS_PM_TEST_WINDOW_H
#define ZELK_TESTS_PM_TEST_WINDOW_H

#include <string>
#include <vector>

#include "pmfont.h"
#include "pmglue.h"
#include "pmpaint.h"
#include "pmstart.h"
#include "pmterm.h"
#include "pmwin.h"
#include "pmwin_headless.h"
#include "pmwinproc.h"
#include "screen.h"

struct PmTestWindow {
  HAB hab = 0;
  HMQ hmq = 0;
  HWND frame = 0;
  HWND client = 0;

  // A grid of cols x rows cells in a window extra_w and extra_h pixels larger than the grid.
  PmTestWindow(int cols, int rows, int extra_w = 0, int extra_h = 0, bool nobuffer = false) {
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "VNTL", pm_winproc, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_TITLEBAR;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "VNTL", "test", 0, 0, 0, &client);
    {
      std::lock_guard lock(pm_grid_lock);
      delete[] the_screen.grid;
      delete[] the_screen.dirty;
      the_screen = PmTerm{};
      the_screen.hwndFrame = frame;
      the_screen.hwndClient = client;
      the_screen.cur_fg = 7;
      the_screen.hab = hab;
      the_screen.nobuffer = nobuffer;
      the_screen.cxCell = 8;
      the_screen.cyCell = 16;
      the_screen.cyDesc = 4;
      the_screen.fa_r = FATTRS{56, 0, 1, "System Monospaced", 0, 0, 16, 8, 0, 2};
    }
    SIZEL size{0, 0};
    the_screen.hps =
        GpiCreatePS(hab, WinOpenWindowDC(client), &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    GpiCreateLogColorTable(the_screen.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    pm_apply_font(&the_screen, the_screen.hps);
    pm_ready = 0;
    pm_refresh_pending = 0;
    pm_status_active = 0;
    pm_caret_on = 0;
    pm_key_wr = -1;
    pm_wake_wr = -1;
    need_redraw = 0;
    pm_active = &the_screen;
    // Not ready yet, so the size message sizes the grid on this thread.
    WinSetWindowPos(frame, HWND_TOP, 0, 0, cols * 8 + extra_w, rows * 16 + extra_h, SWP_SIZE);
  }

  ~PmTestWindow() {
    pm_active = nullptr;
    pm_ready = 0;
    WinDestroyWindow(frame);
    GpiDestroyPS(the_screen.hps);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    std::lock_guard lock(pm_grid_lock);
    delete[] the_screen.grid;
    delete[] the_screen.dirty;
    the_screen = PmTerm{};
  }

  // Handles every message queued so far and returns them in order (paints are not waited for).
  std::vector<QMSG> drain() {
    std::vector<QMSG> seen;
    WinPostQueueMsg(hmq, WM_QUIT, 0, 0);
    QMSG msg;
    while (WinGetMsg(hab, &msg, 0, 0, 0)) {
      seen.push_back(msg);
      WinDispatchMsg(hab, &msg);
    }
    return seen;
  }

  static const PmCell &cell(int col, int row) {
    return the_screen.grid[row * the_screen.cols + col];
  }

  // The code points of a row, empty cells as '.'.
  static std::u32string row_text(int row) {
    std::u32string text;
    for (int col = 0; col < the_screen.cols; col++) {
      uint32_t cp = cell(col, row).cp;
      text += cp ? static_cast<char32_t>(cp) : U'.';
    }
    return text;
  }

  // A pixel of a cell: dx from its left edge, dy from its top edge.
  uint32_t pixel(int col, int row, int dx, int dy) const {
    return pm_headless_pixel(client, col * 8 + dx, (the_screen.rows - 1 - row) * 16 + 15 - dy);
  }

  // Paints the whole window.
  void paint() const {
    RECTL all;
    WinQueryWindowRect(client, &all);
    pm_paint(&all);
  }
};

#endif
