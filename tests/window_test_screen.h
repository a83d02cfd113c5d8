// A main screen of a chosen size with no windows, for the window-layer tests: the lines the
// windows say are collected, the hooks they raise are recorded, and every window is deleted
// afterwards so that each test starts from an empty window list.
#ifndef ZELK_TESTS_WINDOW_TEST_SCREEN_H
#define ZELK_TESTS_WINDOW_TEST_SCREEN_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hook.h"
#include "irc.h"
#include "levels.h"
#include "output.h"
#include "screen.h"
#include "vars.h"
#include "window.h"

class WindowScreenTest : public testing::Test {
 protected:
  static inline std::vector<std::string> said;
  static inline std::vector<std::string> hooks;  // "NUMBER args" of every hook that ran

  void SetUp() override {
    dumb_mode = 0;  // a full-screen terminal: windows have geometry
    init_levels();
    init_variables_stage1();
    if (main_screen == -1) create_new_screen();
    screen = main_screen;
    last_input_screen = screen;
    set_screen_columns(screen, 80);
    set_screen_lines(screen, 25);
    // New windows then always split the current window and go above it.
    set_var_value(ALWAYS_SPLIT_BIGGEST_VAR, "OFF", 0);
    said.clear();
    hooks.clear();
    output_outside.screen = [](const char *text) { said.emplace_back(text); };
    hook_outside.run_command = [](const char *, const char *body, const char *args, ArgListT *) {
      hooks.push_back(std::string(body) + " " + args);
    };
  }

  void TearDown() override {
    dead = 1;
    delete_all_windows();
    dead = 0;
    int cursor = 0;
    EXPECT_FALSE(traverse_all_windows(&cursor)) << "a window survived the exit";
    flush_on_hooks();
    hook_outside.run_command = saved_run;
    output_outside.screen = saved_screen;
    dumb_mode = saved_dumb_mode;
  }

  // Records every raising of the event as "<body> <args>".
  static void watch_hook(int which, const char *body) {
    add_hook(which, "*", nullptr, body, 3, 0, 0, 0);  // NORMAL: runs as a command
  }

  // Whether some line said so far contains text.
  static bool was_said(const std::string &text) {
    for (const std::string &line : said)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  static WindowStru *win(int refnum) { return get_window_by_refnum_direct(refnum); }

  // Creates n windows on the screen; their internal refnums, first created first.
  std::vector<int> make_windows(int n) {
    std::vector<int> made;
    for (int i = 0; i < n; i++) made.push_back(new_window(screen));
    return made;
  }

  // The body sizes of the screen's windows from top to bottom.
  std::vector<int> bodies() const {
    std::vector<int> sizes;
    for (WindowStru *w = win(get_screen_window_list(screen)); w; w = win(w->_next_))
      sizes.push_back(w->display_lines);
    return sizes;
  }

  // The user refnums of the screen's windows from top to bottom.
  std::vector<int> order() const {
    std::vector<int> refnums;
    for (WindowStru *w = win(get_screen_window_list(screen)); w; w = win(w->_next_))
      refnums.push_back(static_cast<int>(w->user_refnum));
    return refnums;
  }

  // Rows the screen's windows take (top lines, bodies, status lines).
  int rows_used() const {
    int rows = 0;
    for (WindowStru *w = win(get_screen_window_list(screen)); w; w = win(w->_next_))
      rows += w->toplines_showing + w->display_lines + w->status.number;
    return rows;
  }

  int screen = -1;

 private:
  // Taken when the fixture is made, so that TearDown restores them even when SetUp failed early.
  int saved_dumb_mode = dumb_mode;
  void (*saved_screen)(const char *) = output_outside.screen;
  void (*saved_run)(const char *, const char *, const char *,
                    ArgListT *) = hook_outside.run_command;
};

#endif
