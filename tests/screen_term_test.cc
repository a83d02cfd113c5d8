// The terminal operations while an extra screen is the output screen: xterm sequences on that
// screen's stream, and nothing there while the main screen is drawn.
#include "screen_term.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "routing.h"
#include "term.h"
#include "window_update.h"
#include "window_test_screen.h"

namespace {

// A pipe stands in for the extra screen's terminal, so the tests can compare the exact bytes that
// were sent to it.
class ExtraScreenTerm : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    new_window(screen);
    create_new_screen();
    // create_new_screen leaves the new screen's number in last_input_screen. It is read from
    // there, and input is then handed back to the main screen.
    extra = last_input_screen;
    last_input_screen = main_screen;
    // Non-blocking, so that the read loop in written() ends on an empty pipe instead of hanging.
    ASSERT_EQ(0, pipe2(fds, O_NONBLOCK));
    set_screen_fdout(extra, fds[1]);
    set_screen_fpout(extra, fdopen(fds[1], "w"));
    // The expected strings depend on this size: 40 is the last column and 10 the last row.
    set_screen_columns(extra, 40);
    set_screen_lines(extra, 10);
  }
  void TearDown() override {
    // The screen about to be killed must not remain the output screen. Its stream owns the pipe's
    // write end, so only the read end is closed here.
    output_screen = -1;
    kill_screen(extra);
    close(fds[0]);
    WindowScreenTest::TearDown();
  }

  // What reached the extra screen since the last call.
  std::string written() {
    // term_flush acts on the output screen, so the extra one is selected for the flush and the
    // test's own choice is put back.
    int saved = output_screen;
    output_screen = extra;
    term_flush();
    output_screen = saved;
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }

  int extra = -1;
  int fds[2] = {-1, -1};
};

struct Operation {
  const char *what;
  std::function<void()> run;
  const char *expected;
};

TEST_F(ExtraScreenTerm, OperationsBecomeXtermSequences) {
  // Arguments count from 0 and the sequences from 1, so term_gotoxy(5, 3) gives row 4, column 6. A
  // scroll sets the region, scrolls and restores the full one: rows 2 to 6 become 3;7, and a count
  // of -9 is cut to the region's 5 rows.
  const Operation kOperations[] = {
      {"cursor address", [] { term_gotoxy(5, 3); }, "\033[4;6H"},
      {"cursor clamped to the screen", [] { term_gotoxy(99, -2); }, "\033[1;40H"},
      {"carriage return", [] { term_cr(); }, "\r"},
      {"clear to the end of the row", [] { term_clreol(); }, "\033[K"},
      {"clear the screen", [] { term_clrscr(); }, "\033[H\033[2J"},
      {"cursor right", [] { term_right(3); }, "\033[3C"},
      {"scroll up in a region", [] { term_scroll(2, 6, 2); }, "\033[3;7r\033[2S\033[1;10r"},
      {"scroll down, capped to the region", [] { term_scroll(2, 6, -9); },
       "\033[3;7r\033[5T\033[1;10r"},
      {"scroll a one-row region", [] { term_scroll(3, 3, 1); }, ""},
      {"bottom clamped to the screen", [] { term_scroll(8, 40, 1); },
       "\033[9;10r\033[1S\033[1;10r"},
      {"colours",
       [] {
         // Colours 0 to 7 map to 30 and 40 upwards, the bright ones to 90 and 100: background 12
         // is 8 + 4, hence 104. The bold foreground brightens 1 to 91, while the bold background
         // drops 13 to its plain colour 5, hence 45.
         term_set_foreground(4);
         term_set_background(12);
         term_set_bold_foreground(1);
         term_set_bold_background(13);
       },
       "\033[34m\033[104m\033[91m\033[45m"},
      {"attributes",
       [] {
         term_bold_on();
         term_underline_on();
         term_standout_on();
         term_blink_on();
         term_italics_on();
         // Adds no bytes: the expected string goes from italics straight to the reset.
         term_altcharset_on();
         term_all_off();
       },
       "\033[1m\033[4m\033[7m\033[5m\033[3m\033[m"},
      {"a status bar keeps its reverse video",
       [] {
         // While the mark is set, bold and colour send nothing, and term_all_off is followed by
         // reverse video again. Only clearing the mark ends with a bare reset.
         pm_mark_status(1);
         term_bold_on();
         term_set_foreground(2);
         putchar_x('s');
         term_all_off();
         pm_mark_status(0);
       },
       "\033[m\033[7ms\033[m\033[7m\033[m"},
      {"bytes and the bell",
       [] {
         putchar_x('o');
         putchar_x('k');
         term_beep();
       },
       "ok\007"},
  };
  for (const Operation &op : kOperations) {
    // Selected again for each row, so no operation depends on the one before it.
    output_screen = extra;
    op.run();
    EXPECT_EQ(std::string(op.expected), written()) << op.what;
  }
}

TEST_F(ExtraScreenTerm, DrawingTheMainScreenLeavesTheExtraScreenAlone) {
  output_screen = main_screen;
  term_gotoxy(1, 1);
  term_clreol();
  putchar_x('x');
  EXPECT_EQ("", written());
  EXPECT_FALSE(screen_term_active());
  output_screen = extra;
  EXPECT_TRUE(screen_term_active());
}

TEST_F(ExtraScreenTerm, AWindowOnTheExtraScreenIsDrawnThere) {
  int window = new_window(extra);
  ASSERT_GT(window, 0);
  update_all_windows();  // the new window's first paint
  // Discards the first paint, so what is read later comes from the added line alone.
  written();
  add_to_window(window, "a line for the extra screen");
  std::string out = written();
  EXPECT_NE(std::string::npos, out.find("a line for the extra screen")) << out;
  EXPECT_NE(std::string::npos, out.find("\033[1;1H\033[K")) << "drawn on its first row: " << out;
}

}  // namespace
