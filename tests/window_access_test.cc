// Window accessors: what each answers for a refnum of no window, the status-line text and the
// screen geometry.
#include "window_access.h"

#include <gtest/gtest.h>

#include <string>

#include "alloc.h"
#include "dstring.h"
#include "window_test_screen.h"

namespace {

class WindowAccessTest : public WindowScreenTest {};

TEST_F(WindowAccessTest, ARefnumOfNoWindow) {
  int visible = new_window(screen);
  int hidden = new_window(-1);
  const int none = 777;
  Mask mask{};
  EXPECT_EQ(get_window_display_lines(none), -1);
  EXPECT_EQ(set_window_change_line(none, 3), -1);
  EXPECT_EQ(get_window_mask(none, &mask), -1);
  EXPECT_EQ(get_window_name(none), nullptr);
  EXPECT_EQ(get_window_skip(none), 0);
  EXPECT_EQ(get_window_status_line(none, 0), nullptr);
  EXPECT_EQ(set_window_screennum(none, -1), 0);

  // The geometry answers for the current window instead, and not for a hidden one.
  int columns = 0, lines = 0;
  EXPECT_EQ(get_window_geometry(none, &columns, &lines), 0);
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(lines, 25);
  EXPECT_EQ(get_window_geometry(hidden, &columns, &lines), -1);

  EXPECT_EQ(set_window_change_line(visible, 3), 0);
  EXPECT_EQ(get_window_change_line(0), 3);
  EXPECT_EQ(set_window_screennum(hidden, 42), 0);  // no such screen
  EXPECT_EQ(get_window_mask(visible, &mask), 0);
  EXPECT_EQ(mask_isset(&mask, LEVEL_PUBLIC), 1);  // the first window receives everything
}

TEST_F(WindowAccessTest, StatusLinesAndActivity) {
  int only = new_window(screen);
  auto line = [only](int n) {
    char *text = get_window_status_line(only, n);
    std::string result = text ? text : "(none)";
    new_free(&text);
    return result;
  };
  for (int i = 0; i < 3; i++)
    malloc_strcpy(&win(only)->status.line[i].result, ("line " + std::to_string(i)).c_str());
  EXPECT_EQ(line(0), "line 0");
  EXPECT_EQ(line(1), "(none)");  // one line shown
  win(only)->status.number = 2;  // a double status bar shows lines 1 and 2
  EXPECT_EQ(line(0), "line 1");
  EXPECT_EQ(line(1), "line 2");
  EXPECT_EQ(line(2), "(none)");
  win(only)->status.number = 1;

  EXPECT_STREQ(get_window_current_activity_format(only), "");
  malloc_strcpy(&win(only)->activity_format[0], "zero");
  malloc_strcpy(&win(only)->activity_format[2], "two");
  EXPECT_STREQ(get_window_current_activity_format(only), "zero");
  win(only)->current_activity = 2;
  EXPECT_STREQ(get_window_current_activity_format(only), "two");
}

}  // namespace
