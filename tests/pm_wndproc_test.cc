// The window procedure: key translation, the ready rule, clicks, resizes, the engine's messages
// and closing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "pm_test_window.h"
#include "pmwinproc.h"

namespace {

// A socket pair standing in for one of the engine's channels: the front end writes to `write_end`.
struct Channel {
  int fds[2] = {-1, -1};
  Channel() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0); }
  ~Channel() {
    close(fds[0]);
    close(fds[1]);
  }
  int write_end() const { return fds[1]; }
  // Everything written so far.
  std::string take() const {
    // Reading consumes the bytes, so each call returns what was written since the one before. The
    // buffer size limits one read and not the result, because the loop appends until recv gives 0
    // or less. MSG_DONTWAIT makes an empty socket return at once, which lets a test check that
    // nothing was written.
    std::string got;
    char buf[256];
    ssize_t n;
    while ((n = recv(fds[0], buf, sizeof buf, MSG_DONTWAIT)) > 0) got.append(buf, n);
    return got;
  }
};

// flags, ch and vk go to pm_key_bytes in that order. bytes is the whole expected output, and an
// empty one means that the key yields nothing.
struct KeyCase {
  const char *name;
  USHORT flags, ch, vk;
  std::string bytes;
};

// Rows share the state that pm_key_bytes keeps between calls, so a high surrogate must not be
// added here: it would join the lone low one. Ctrl with a letter keeps the low five bits ('c' 0x63
// and 'C' 0x43 both give 0x03) and works without KC_CHAR, while a plain letter needs that flag.
const KeyCase kKeyCases[] = {
    {"backspace", KC_VIRTUALKEY, 0, VK_BACKSPACE, "\x7f"},
    {"tab", KC_VIRTUALKEY | KC_CHAR, '\t', VK_TAB, "\t"},
    {"enter", KC_VIRTUALKEY | KC_CHAR, '\r', VK_ENTER, "\r"},
    {"new line", KC_VIRTUALKEY | KC_CHAR, '\r', VK_NEWLINE, "\r"},
    {"escape", KC_VIRTUALKEY, 0, VK_ESC, "\x1b"},
    {"page up", KC_VIRTUALKEY, 0, VK_PAGEUP, "\x1b[5~"},
    {"page down", KC_VIRTUALKEY, 0, VK_PAGEDOWN, "\x1b[6~"},
    {"end", KC_VIRTUALKEY, 0, VK_END, "\x1b[4~"},
    {"home", KC_VIRTUALKEY, 0, VK_HOME, "\x1b[1~"},
    {"left", KC_VIRTUALKEY, 0, VK_LEFT, "\x1b[D"},
    {"right", KC_VIRTUALKEY, 0, VK_RIGHT, "\x1b[C"},
    {"up is ^P", KC_VIRTUALKEY, 0, VK_UP, "\x10"},
    {"down is ^N", KC_VIRTUALKEY, 0, VK_DOWN, "\x0e"},
    {"insert", KC_VIRTUALKEY, 0, VK_INSERT, "\x1b[2~"},
    {"delete", KC_VIRTUALKEY, 0, VK_DELETE, "\x1b[3~"},
    {"space goes on as a character", KC_VIRTUALKEY | KC_CHAR, ' ', VK_SPACE, " "},
    {"function key writes nothing", KC_VIRTUALKEY, 0, VK_F1, ""},
    {"release ignored", KC_VIRTUALKEY | KC_KEYUP, 0, VK_ENTER, ""},
    {"letter", KC_CHAR, 'a', 0, "a"},
    {"ctrl c", KC_CTRL, 'c', 0, "\x03"},
    {"ctrl shift c", KC_CTRL | KC_CHAR, 'C', 0, "\x03"},
    {"ctrl digit goes on", KC_CTRL | KC_CHAR, '1', 0, "1"},
    {"alt digit dropped", KC_ALT | KC_CHAR, '5', 0, ""},
    {"alt letter", KC_ALT | KC_CHAR, 'x', 0, "x"},
    {"e acute", KC_CHAR, 0xE9, 0, "\xc3\xa9"},
    {"arrow", KC_CHAR, 0x2192, 0, "\xe2\x86\x92"},
    {"ideograph", KC_CHAR, 0x4E16, 0, "\xe4\xb8\x96"},
    {"a lone low surrogate", KC_CHAR, 0xDC00, 0, ""},
    {"no character flag", 0, 'a', 0, ""},
};

TEST(PmWndprocKeys, Translation) {
  for (const KeyCase &c : kKeyCases) {
    // Four bytes hold the longest UTF-8 sequence. The result is read by its length, as no
    // terminating zero is promised.
    char out[4];
    size_t len = pm_key_bytes(c.flags, c.ch, c.vk, out);
    EXPECT_EQ(std::string(out, len), c.bytes) << c.name;
  }
}

// U+1F600 comes as its two surrogates; the pair is one character of four bytes, and a high half
// that is not followed by its low half is dropped.
TEST(PmWndprocKeys, SurrogatePairs) {
  char out[4];
  EXPECT_EQ(pm_key_bytes(KC_CHAR, 0xD83D, 0, out), 0u);
  // The half held from the call before completes the character: 0x10000 + (0x3D << 10) + 0x200 =
  // 0x1F600.
  size_t len = pm_key_bytes(KC_CHAR, 0xDE00, 0, out);
  EXPECT_EQ(std::string(out, len), "\xf0\x9f\x98\x80");
  EXPECT_EQ(pm_key_bytes(KC_CHAR, 0xD83D, 0, out), 0u);
  len = pm_key_bytes(KC_CHAR, 'a', 0, out);
  EXPECT_EQ(std::string(out, len), "a");
  // The 'a' has already discarded the held 0xD83D, so this low half finds no partner and yields
  // nothing.
  EXPECT_EQ(pm_key_bytes(KC_CHAR, 0xDE00, 0, out), 0u);
}

TEST(PmWndprocKeys, OnlyOnceReadyAndOnlyWithAChannel) {
  PmTestWindow win(10, 3);
  Channel keys;
  pm_key_wr = keys.write_end();
  // This key is lost and not kept for later: the bytes read after pm_mark_ready() begin with 'b'.
  pm_headless_key(win.client, KC_CHAR, 'a', 0);
  win.drain();
  EXPECT_EQ(keys.take(), "") << "before the engine is ready";
  pm_mark_ready();
  pm_headless_key(win.client, KC_CHAR, 'b', 0);
  pm_headless_key(win.client, KC_VIRTUALKEY, 0, VK_PAGEUP);
  win.drain();
  EXPECT_EQ(keys.take(), "b\x1b[5~");
  // The socket itself stays open, so the empty read below shows that -1 alone stops the writing.
  pm_key_wr = -1;
  pm_headless_key(win.client, KC_CHAR, 'c', 0);
  win.drain();
  EXPECT_EQ(keys.take(), "");
}

TEST(PmWndprocMenu, CommandWithoutAMenuWritesNothing) {
  PmTestWindow win(10, 3);
  Channel keys;
  pm_key_wr = keys.write_end();
  pm_mark_ready();
  // WinSendMsg runs the window procedure before it returns, so no drain() is needed. The ready
  // flag and the key channel are set up first, so neither can be the reason for the empty result.
  WinSendMsg(win.client, WM_COMMAND, 7, 0);
  EXPECT_EQ(keys.take(), "");
}

// x and y are window pixels counted from the bottom left corner, while line counts from the top
// row.
struct ClickCase {
  const char *name;
  int x, y;
  int line, col;
};

// The line is rows - 1 - y / 16 and the column x / 8. For y = 47 that is 2 - 2 = 0, for y = 5 it
// is 2 - 0 = 2, and for y = 50, in the strip, 2 - 3 = -1.
TEST(PmWndprocClicks, CellsFromTheBottom) {
  // 3 rows of 16 pixels under a 5-pixel strip: the window is 53 pixels high.
  const ClickCase cases[] = {
      {"top-left cell", 0, 47, 0, 0},
      {"third row", 20, 5, 2, 2},
      {"strip above the grid", 9, 50, -1, 1},
      {"last column", 79, 20, 1, 9},
  };
  PmTestWindow win(10, 3, 0, 5);
  // The last click lives in globals that PmTestWindow does not reset, so a known value is planted
  // before the click that must be ignored.
  pm_click(-1, -1, 0);
  pm_headless_click(win.client, 3, 3, false);
  win.drain();
  EXPECT_EQ(pm_last_click_line.load(), -1) << "ignored before ready";
  pm_mark_ready();
  for (const ClickCase &c : cases) {
    for (bool double_click : {false, true}) {
      // No case expects -7 or button 0, so a click that goes unreported cannot pass on the values
      // of the one before.
      pm_click(-7, -7, 0);
      pm_headless_click(win.client, c.x, c.y, double_click);
      win.drain();
      EXPECT_EQ(pm_last_click_line.load(), c.line) << c.name;
      EXPECT_EQ(pm_last_click_col.load(), c.col) << c.name;
      EXPECT_EQ(pm_last_click_btn.load(), 1) << c.name;
    }
  }
}

TEST(PmWndprocResize, GridBeforeReadyEngineAfter) {
  PmTestWindow win(10, 3);
  Channel wake;
  pm_wake_wr = wake.write_end();
  // 64 x 80 pixels make 8 columns and 5 rows.
  WinSetWindowPos(win.frame, HWND_TOP, 0, 0, 64, 80, SWP_SIZE);
  EXPECT_EQ(the_screen.cols, 8) << "resized on the front-end thread";
  EXPECT_EQ(the_screen.rows, 5);
  EXPECT_EQ(need_redraw, 0);
  EXPECT_EQ(wake.take(), "");
  pm_mark_ready();
  EXPECT_EQ(need_redraw, 1) << "the layout catches up with the size the front end gave the grid";
  EXPECT_EQ(wake.take(), "R");
  // Cleared so that the 1 checked below comes from the resizes and not from pm_mark_ready().
  need_redraw = 0;
  WinSetWindowPos(win.frame, HWND_TOP, 0, 0, 80, 96, SWP_SIZE);
  WinSetWindowPos(win.frame, HWND_TOP, 0, 0, 96, 96, SWP_SIZE);
  EXPECT_EQ(the_screen.cols, 8) << "the engine resizes once it is ready";
  EXPECT_EQ(need_redraw, 1);
  // Each resize writes its own 'R', even though need_redraw was already 1 at the second.
  EXPECT_EQ(wake.take(), "RR");
}

// The window is 4 rows high, so row 1 from the top lies (4 - 1 - 1) * 16 = 32 pixels above the
// bottom edge and ends at 48. Its width is 10 * 8 + 3 = 83.
TEST(PmWndprocRefresh, InvalidatesTheDirtyRows) {
  PmTestWindow win(10, 4, 3, 0);
  RECTL area;
  // Beginning a paint takes the area invalidated so far, including the whole new window. Without
  // this call the area read later would not be that of row 1 alone.
  WinBeginPaint(win.client, 0, &area);
  term_gotoxy(0, 1);
  tputs_x("x");
  term_flush();
  win.drain();
  EXPECT_EQ(pm_refresh_pending.load(), 0);
  WinBeginPaint(win.client, 0, &area);
  EXPECT_EQ(area.xLeft, 0);
  EXPECT_EQ(area.xRight, 83) << "to the window's right edge";
  EXPECT_EQ(area.yBottom, 2 * 16);
  EXPECT_EQ(area.yTop, 3 * 16);
  EXPECT_EQ(the_screen.dirty[1], 1) << "only painting clears the flag";

  // Rows that scrolled are shown again though only the row the move left is dirty.
  pm_paint(&area);
  term_scroll(1, 2, 1);
  // The paint before the scroll cleared the flags, so 0 here means that moving text into row 1
  // does not mark it. The invalid area below must still span rows 1 and 2, from 16 to 48.
  EXPECT_EQ(the_screen.dirty[1], 0);
  // Past the time between two hand-overs.
  std::this_thread::sleep_for(std::chrono::milliseconds(kPaintIntervalMs));
  term_flush();
  win.drain();
  WinBeginPaint(win.client, 0, &area);
  EXPECT_EQ(area.yBottom, 1 * 16);
  EXPECT_EQ(area.yTop, 3 * 16);
}

TEST(PmWndprocCaret, TimerFlipsAndInvalidatesTheCursorCell) {
  PmTestWindow win(10, 4);
  RECTL area;
  // Takes the area left from creating the window, so that the next one is the caret's cell alone.
  WinBeginPaint(win.client, 0, &area);
  term_gotoxy(2, 3);
  WinSendMsg(win.client, WM_TIMER, 41, 0);
  EXPECT_EQ(pm_caret_on.load(), 0) << "another timer";
  WinSendMsg(win.client, WM_TIMER, kCaretTimerId, 0);
  EXPECT_EQ(pm_caret_on.load(), 1);
  WinBeginPaint(win.client, 0, &area);
  // Column 2 covers pixels 16 to 24, and row 3 is the bottom row, 0 to 16.
  EXPECT_EQ(area.xLeft, 16);
  EXPECT_EQ(area.xRight, 24);
  EXPECT_EQ(area.yBottom, 0);
  EXPECT_EQ(area.yTop, 16);
}

TEST(PmWndprocTitle, CutTo255Bytes) {
  PmTestWindow win(10, 3);
  pm_set_titlebar(nullptr);
  // The temporary string ends with this statement, before drain() runs, so the queued work must
  // not depend on this pointer.
  pm_set_titlebar(std::string(300, 't').c_str());
  win.drain();
  EXPECT_EQ(pm_headless_title(win.frame), std::string(255, 't'));
  pm_set_titlebar("My client");
  win.drain();
  EXPECT_EQ(pm_headless_title(win.frame), "My client");
}

TEST(PmWndprocMenu, RequestNeedsVntlMenu) {
  PmTestWindow win(10, 3);
  unsetenv("VNTL_MENU");
  EXPECT_EQ(pm_request_menu("Main"), 0);
  EXPECT_TRUE(win.drain().empty());
  setenv("VNTL_MENU", "", 1);
  EXPECT_EQ(pm_request_menu(std::string(200, 'm').c_str()), 1);
  EXPECT_EQ(std::string(pm_pending_menu), std::string(127, 'm'));
  EXPECT_EQ(pm_request_menu(nullptr), 0);
  // The variable belongs to the process and would reach later tests. The request is already
  // queued, so removing it here does not take the message back.
  unsetenv("VNTL_MENU");
  auto seen = win.drain();
  // One message for the one accepted request: the null name posted nothing. ASSERT stops the test
  // before seen[0] would read an empty vector.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].msg, kPmMsgMenu);
}

TEST(PmWndprocClose, AsksTheEngineOrEndsTheLoop) {
  PmTestWindow win(10, 3);
  Channel early, wake;
  // With an engine running, a close becomes a 'Q' on the wake-up channel, held back while that
  // channel is -1. With no engine it ends the message loop instead.
  pm_engine_running = 1;
  pm_wake_wr = -1;
  pm_headless_close(win.client);
  win.drain();
  // Closed while the engine was still starting: the request waits for the wake-up channel.
  pm_set_channels(-1, early.write_end());
  EXPECT_EQ(early.take(), "Q");
  pm_wake_wr = wake.write_end();
  pm_headless_close(win.client);
  win.drain();
  EXPECT_EQ(wake.take(), "Q") << "the engine ends the client on its own thread";
  pm_engine_running = 0;
  pm_headless_close(win.client);
  win.drain();
  EXPECT_EQ(wake.take(), "") << "no engine runs to ask";
  // Without an engine to ask, closing posted the quit message behind the drain's own.
  WinPostQueueMsg(win.hmq, WM_USER + 99, 0, 0);
  // The extra message posted above is a stopper: if the close had left no WM_QUIT, WinGetMsg would
  // return that message and fail the check instead of waiting forever.
  QMSG msg;
  EXPECT_FALSE(WinGetMsg(win.hab, &msg, 0, 0, 0));
  EXPECT_EQ(msg.msg, WM_QUIT);
  // The channels are declared after the window and so close before it, and the window's teardown
  // must not find a closed descriptor here.
  pm_wake_wr = -1;
}

}  // namespace
