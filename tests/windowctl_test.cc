// $windowctl(): the verbs, GET and SET of window items, and the refusals that give "".
#include "windowctl.h"

#include <gtest/gtest.h>

#include <string>

#include "alloc.h"
#include "window_test_screen.h"

namespace {

// Passes $windowctl() one input string at a time and compares the string it returns. The ctl()
// helper hands over a writable copy, then copies and frees the result. A refused request gives an
// empty string, while a successful SET gives 1.
class WindowctlTest : public WindowScreenTest {
 protected:
  std::string ctl(const std::string &input) {
    std::string buffer = input;
    char *result = windowctl(buffer.data());
    std::string text = result;
    new_free(&result);
    return text;
  }
};

TEST_F(WindowctlTest, VerbsAndItems) {
  make_windows(2);  // the second goes above the first
  // The rows run in order on the same two windows, so a SET row stores what the GET after it
  // reads. GET 0 means the current window, here 2. Verbs ignore case and an item name may be
  // shortened, as in ref.
  struct Case {
    const char *input;
    const char *result;
  } cases[] = {
      {"", ""},
      {"BOGUS", ""},
      {"REFNUMS", "2 1"},
      {"REFNUMS_BY_PRIORITY", "2 1"},
      {"REFNUMS_ON_SCREEN 1", "2 1"},
      {"REFNUMS_ON_SCREEN 7", ""},
      {"REFNUM 2", "2"},
      {"REFNUM nosuch", ""},
      {"GET 0 REFNUM", "2"},
      {"GET 1 VISIBLE", "1"},
      {"get 1 ref", "1"},
      {"GET 99 NAME", ""},
      {"GET window NAME", ""},
      {"GET 1 LAST_SERVER", "-2"},
      {"GET 1 SCROLL", "-1"},
      {"GET 1 SCROLL_LINES", "-1"},
      {"GET 1 NICKLIST", ""},
      {"GET 1 TOPLINE 10", ""},
      {"SET 1 TOPLINE 10 text", ""},
      {"SET 1 ACTIVITY_DATA 11 text", ""},
      {"SET 1 NAME readonly", ""},
      {"SET 1 TOPLINE 2 two words", "1"},
      {"GET 1 TOPLINE 2", "two words"},
      {"SET 1 ACTIVITY_FORMAT 3 ^C3%s", "1"},
      {"GET 1 ACTIVITY_FORMAT 3", "^C3%s"},
      {"SET 1 CURRENT_ACTIVITY 3", "1"},
      {"GET 1 CURRENT_ACTIVITY", "3"},
      {"SET 1 NOTIFY_NAME chat", "1"},
      {"GET 1 NOTIFY_NAME", "chat"},
      {"SET 1 INDENT 1", "1"},
      {"GET 1 INDENT", "1"},
  };
  for (const Case &c : cases) EXPECT_EQ(ctl(c.input), c.result) << c.input;
}

TEST_F(WindowctlTest, NewWindowsVisibleAndHidden) {
  make_windows(1);
  EXPECT_EQ(ctl("NEW"), "2");
  EXPECT_EQ(get_window_user_refnum(0), 2);
  EXPECT_EQ(ctl("NEW_HIDE"), "3");
  // A hidden window does not become current, so this is still 2.
  EXPECT_EQ(get_window_user_refnum(0), 2);
  EXPECT_EQ(ctl("GET 3 VISIBLE"), "0");
  EXPECT_EQ(ctl("GET 3 SCREEN"), "-1");
  EXPECT_EQ(ctl("REFNUMS_ON_SCREEN 3"), "3");
  EXPECT_EQ(ctl("GET 3 UUID").size(), 32u);
}

}  // namespace
