// Output routing: which window a line goes to, what the grid of the headless front end then
// shows, scrolling on the grid, the WINDOW hook, rewriting, hidden-window notices and the plain
// standard-output mode.
#include "routing.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "alloc.h"
#include "display_line.h"
#include "display_list.h"
#include "dstring.h"
#include "hook.h"
#include "irc.h"
#include "lastlog.h"
#include "levels.h"
#include "list.h"
#include "output.h"
#include "output_context.h"
#include "pm_test_window.h"
#include "vars.h"
#include "window.h"

namespace {

struct HookCall {
  int which;
  std::string text;
};
std::vector<HookCall> hooks_seen;
int suppress_hook = -1;  // the hook whose default action the stand-in refuses

// Returns 0 for the hook named by suppress_hook, which stops the default action, and -1 for
// others. The call is recorded in both cases; text beyond 511 characters is cut.
int hook_stand_in(int which, const char *format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  hooks_seen.push_back({which, text});
  return which == suppress_hook ? 0 : -1;
}

WindowStru *win(int refnum) {
  return get_window_by_refnum_direct(refnum);
}

// The texts of a window's display lines, oldest first.
std::vector<std::string> lines_of(int refnum) {
  std::vector<std::string> lines;
  WindowStru *w = win(refnum);
  // display_ip marks the end and is not itself a finished line, so an empty window gives an empty
  // list.
  for (DisplayStru *line = w->top_of_scrollback; line != w->display_ip; line = line->next) {
    char *plain = normalized_string_to_plain_text(line->line);
    lines.push_back(plain);
    new_free(&plain);
  }
  return lines;
}

// A grid row as UTF-8 without the trailing empty cells.
std::string row(int r) {
  std::u32string cells = PmTestWindow::row_text(r);
  std::string text;
  for (char32_t cp : cells) text += cp == U'.' ? ' ' : static_cast<char>(cp);
  // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an empty
  // string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

class Routing : public testing::Test {
 protected:
  void SetUp() override {
    init_levels();
    init_variables_stage1();
    set_var_value(BANNER_VAR, "***", 0);
    routing_outside.hook = hook_stand_in;
    hooks_seen.clear();
    suppress_hook = -1;
    // TearDown deletes windows but not the screen, so a later test finds main_screen set and
    // reuses it.
    if (main_screen == -1) create_new_screen();
    context_ = MESSAGE_FROM(nullptr, LEVEL_OTHER);
  }
  void TearDown() override {
    pop_message_from(context_);
    dead = 1;
    delete_all_windows();
    dead = 0;
    dumb_mode = 0;
    routing_outside.hook = do_hook;
  }

  // Being a member, the terminal exists before SetUp and outlives TearDown. Its 40 columns decide
  // where long lines break.
  PmTestWindow terminal_{40, 12};
  int context_ = -1;
};

TEST_F(Routing, ContextTargetAndSenderPickTheWindow) {
  int first = new_window(main_screen);
  int second = new_window(main_screen);
  ASSERT_GT(second, 0);
  // Both windows list bob, and the one made later is found first, hence the expected second
  // window. The first window took all levels when it was made, so a public line from the unlisted
  // carol goes there.
  add_to_list(&win(first)->nicks, "bob", nullptr);
  add_to_list(&win(second)->nicks, "bob", nullptr);
  mask_set(&win(second)->window_mask, LEVEL_MSG);

  struct Case {
    const char *what;
    int to_window;  // 0: by sender and level
    const char *who;
    int level;
    int want;
  } cases[] = {
      {"the context's window", first, nullptr, LEVEL_OTHER, first},
      {"a nick in two: the first", 0, "bob", LEVEL_PUBLIC, second},
      {"the first with the level", 0, nullptr, LEVEL_MSG, second},
      {"the first took all levels", 0, "carol", LEVEL_PUBLIC, first},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // MESSAGE_SETALL names the window outright, while MESSAGE_FROM leaves the choice to sender and
    // level.
    int context =
        c.to_window ? MESSAGE_SETALL(c.to_window, c.who, c.level) : MESSAGE_FROM(c.who, c.level);
    put_it("%s", c.what);
    pop_message_from(context);
    EXPECT_EQ(lines_of(c.want).back(), c.what);
  }

  // What the grid shows: each window's own rows.
  update_all_windows();
  WindowStru *top = win(second);
  EXPECT_EQ(row(top->top), "a nick in two: the first");
  EXPECT_EQ(row(top->top + 1), "the first with the level");
  EXPECT_EQ(row(win(first)->top), "the context's window");
  EXPECT_EQ(row(win(first)->top + 1), "the first took all levels");
}

TEST_F(Routing, FullWindowScrollsOnTheGrid) {
  int refnum = new_window(main_screen);
  WindowStru *w = win(refnum);
  update_all_windows();
  int rows = w->display_lines;
  ASSERT_GT(rows, 2);
  for (int i = 1; i <= rows + 2; i++) put_it("line %d", i);
  EXPECT_EQ(w->cursor, rows);
  EXPECT_EQ(row(w->top), "line 3");
  EXPECT_EQ(row(w->top + rows - 1), "line " + std::to_string(rows + 2));

  window_scrollback_backwards_lines(refnum, 2);
  repaint_window_body(refnum);
  EXPECT_EQ(row(w->top), "line 1");
  EXPECT_EQ(global_beep_ok, 1);
}

TEST_F(Routing, ShortBodyRepaintsBlankRowsAndKeepsTheCursor) {
  int refnum = new_window(main_screen);
  WindowStru *w = win(refnum);
  // Of this two-character value just the "~" is drawn on blank rows.
  set_var_value(BLANK_LINE_INDICATOR_VAR, "~x", 0);
  put_it("only line");
  repaint_window_body(refnum);
  // Repainting the blank rows below must not move the cursor to the bottom, or the next line would
  // leave a gap.
  EXPECT_EQ(w->cursor, 1) << "the next line goes right below";
  EXPECT_EQ(row(w->top), "only line");
  EXPECT_EQ(row(w->top + 1), "~");
  EXPECT_EQ(row(w->top + w->display_lines - 1), "~");
  put_it("second");
  EXPECT_EQ(row(w->top + 1), "second");
}

TEST_F(Routing, WindowHookAndRewrite) {
  int refnum = new_window(main_screen);
  suppress_hook = kHookWindow;
  put_it("suppressed");
  EXPECT_TRUE(lines_of(refnum).empty());
  ASSERT_FALSE(hooks_seen.empty());
  EXPECT_EQ(hooks_seen.back().which, kHookWindow);
  // The hook's text is the window's user refnum, a space, then the line.
  EXPECT_EQ(hooks_seen.back().text, std::to_string(win(refnum)->user_refnum) + " suppressed");

  suppress_hook = -1;
  privileged_output++;
  put_it("privileged");
  privileged_output--;
  EXPECT_EQ(lines_of(refnum).back(), "privileged");

  // The line's own words start at $1, so "$1-" takes in the whole of it.
  set_var_value(OUTPUT_REWRITE_VAR, "<$1->", 0);
  put_it("hello there");
  set_var_value(OUTPUT_REWRITE_VAR, nullptr, 0);
  EXPECT_EQ(lines_of(refnum).back(), "<hello there>");
}

// A window log that cannot be written says so once in the window and its LOG switch goes off.
TEST_F(Routing, AnUnwritableWindowLogIsReportedOnceAndTurnedOff) {
  int refnum = new_window(main_screen);
  WindowStru *w = win(refnum);
  // /dev/full opens normally but fails writes with "No space left on device", which brings out the
  // error without filling a disk.
  w->log_fp = fopen("/dev/full", "a");
  ASSERT_NE(w->log_fp, nullptr);
  w->log = 1;
  malloc_strcpy(&w->logfile, "/dev/full");
  // The log write fails while this line is handled, so the report stands before "one". By the next
  // line logging is off, so there is no second report. Its first piece, up to and including the
  // space after "No", is exactly 40 characters; continued pieces begin with "+".
  put_it("one");
  put_it("two");
  // The report, broken for the 40 columns, then the two lines.
  EXPECT_EQ(lines_of(refnum), (std::vector<std::string>{"Couldn't write to logfile /dev/full: No ",
                                                        "+space left on device -- logging turned ",
                                                        "+off", "one", "two"}));
  EXPECT_EQ(win(refnum)->log_fp, nullptr);
  EXPECT_EQ(win(refnum)->log, 0);
}

TEST_F(Routing, HiddenWindowsAnnounceOutput) {
  int current = new_window(main_screen);
  // A hidden window gives at most one notice per line. With both switches on, the first line is
  // announced as Activity and the second as Beep, yet the terminal bell still rings twice. The
  // notification hook runs once for two lines.
  struct Case {
    const char *what;
    int beep_always, notify_when_hidden;
    std::vector<std::string> texts;
    std::vector<std::string> want_said;  // in the current window, after the banner
    int want_notified_hooks;
  } cases[] = {
      {"quiet notification", 0, 0, {"one", "two"}, {}, 1},
      {"notify when hidden: the first line", 0, 1, {"one", "two"}, {"Activity"}, 1},
      {"beep always: every bell", 1, 0, {"a\x07", "b\x07"}, {"Beep", "Beep"}, 1},
      {"beep always and notify", 1, 1, {"a\x07", "b\x07"}, {"Activity", "Beep"}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Created with -1 instead of a screen, the window stays hidden.
    int hidden = new_window(-1);
    WindowStru *h = win(hidden);
    h->beep_always = static_cast<int16_t>(c.beep_always);
    h->notify_when_hidden = static_cast<int16_t>(c.notify_when_hidden);
    mask_set(&h->notify_mask, LEVEL_ALL);
    // The current window and the alarm counter carry over from one case to the next, so both are
    // compared with their values before the output.
    size_t before = lines_of(current).size();
    hooks_seen.clear();
    int alarms = pm_headless_alarms();
    for (const std::string &text : c.texts) {
      int context = MESSAGE_SETALL(hidden, nullptr, LEVEL_OTHER);
      put_it("%s", text.c_str());
      pop_message_from(context);
    }
    std::vector<std::string> all = lines_of(current);
    std::vector<std::string> said(all.begin() + static_cast<long>(before), all.end());
    std::vector<std::string> want;
    for (const std::string &word : c.want_said)
      want.push_back("*** " + word + " in window " + std::to_string(h->user_refnum));
    EXPECT_EQ(said, want);
    int notified = 0;
    for (const HookCall &call : hooks_seen)
      if (call.which == kHookWindowNotified) {
        notified++;
        EXPECT_EQ(call.text, std::to_string(h->user_refnum) + " OTHER");
      }
    EXPECT_EQ(notified, c.want_notified_hooks);
    EXPECT_EQ(pm_headless_alarms() - alarms, c.beep_always ? 2 : 0);
    // Announcing a line does not replace it: the hidden window still holds both.
    EXPECT_EQ(lines_of(hidden).size(), c.texts.size());
  }
}

TEST_F(Routing, PlainStandardOutput) {
  testing::internal::CaptureStdout();
  // No window exists at this point, so the line goes to standard output with a newline added.
  add_to_screen("no window yet");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "no window yet\n");

  int refnum = new_window(main_screen);
  // Lets the window's lastlog take lines of all levels, which the check on "hooked" below needs.
  mask_set(&win(refnum)->lastlog_mask, LEVEL_ALL);
  dumb_mode = 1;
  testing::internal::CaptureStdout();
  add_to_screen("shown");
  // From here the hook refuses output, so "hooked" is missing from standard output but still
  // reaches the lastlog.
  suppress_hook = kHookWindow;
  add_to_screen("hooked");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "shown\n");
  char newest[] = "1";
  char *last = function_line(newest);
  EXPECT_STREQ(last, "hooked") << "the lastlog keeps a suppressed line";
  new_free(&last);
  // In dumb mode even the line that was shown adds nothing to the window's display lines.
  EXPECT_TRUE(lines_of(refnum).empty());
}

}  // namespace
