// The window and display functions over real windows: channels and queries found by window and
// the other way round, the current channels of all windows, a server's window, windows by level
// (DCC on any server), the windows that announced output, geometry, status lines, line counts
// and the terminal query.
#include "func_windows.h"

#include <string>

#include "channels.h"
#include "levels.h"
#include "output.h"
#include "server.h"
#include "server_fixture.h"
#include "window_script_test.h"
#include "window_targets.h"

namespace {

// Both new windows start on the first server, which is also the current one. The second server
// therefore has none of them until a test moves one there, and lookups on it are expected to fail.
class FuncWindowsTest : public WindowScriptTest {
 protected:
  // The servers are made before the windows are assigned, because set_window_server() needs the
  // number that str_to_newserv() returned.
  void SetUp() override {
    WindowScriptTest::SetUp();
    server_ = str_to_newserv("irc.one.test");
    other_server_ = str_to_newserv("irc.two.test");
    from_server = server_;
    windows_ = make_windows(2);
    for (int w : windows_) set_window_server(w, server_);
  }
  // Tests add channels without removing them, so the cleanup has to happen here. It runs before
  // the base class's own, the reverse of SetUp().
  void TearDown() override {
    remove_channel(nullptr, 0);
    reset_test_servers();
    WindowScriptTest::TearDown();
  }

  // Scripts see a window's user number, while windows_ and the window calls here use the internal
  // one. Expected values must go through this function.
  std::string user(int window) { return std::to_string(get_window_user_refnum(window)); }
  // Level names that str_to_mask() rejects are freed without being looked at, so callers must
  // spell the names exactly.
  void set_levels(int window, const char *levels) {
    char *rejects = nullptr;
    str_to_mask(&win(window)->window_mask, levels, &rejects);
    new_free(&rejects);
  }

  int server_ = -1, other_server_ = -1;
  std::vector<int> windows_;
};

TEST_F(FuncWindowsTest, ChannelsAndTheirWindows) {
  EXPECT_EQ(value("$winchan()"), "");  // no channel yet
  EXPECT_EQ(value("$winchan(#nowhere)"), "-1");
  EXPECT_EQ(value("$currchans()"), "");

  // A new channel goes to its server's current window, so the window is noted before #a is added
  // and checked against later.
  int first = get_server_current_window(server_);
  add_channel("#a", server_);
  // The window that was current may or may not be one of the two new ones. This picks a new window
  // that differs from it, so that #a and #b end up in separate windows.
  set_screens_current_window(screen, windows_[0] == first ? windows_[1] : windows_[0]);
  int second = get_server_current_window(server_);
  ASSERT_NE(first, second);
  add_channel("#b", server_);

  EXPECT_EQ(value("$winchan()"), "#b");
  EXPECT_EQ(value("$winchan(#a)"), user(first));
  // Channel names match without regard to case, and the server may be given by name as well as by
  // number.
  EXPECT_EQ(value("$chanwin(#A irc.one.test)"), user(first));
  EXPECT_EQ(value("$winchan(#a irc.two.test)"), "-1");
  // A window as argument turns the lookup round and gives its channel. The failures differ too: an
  // unknown channel gives "-1", an unknown window "".
  EXPECT_EQ(value("$winchan(" + user(first) + ")"), "#a");
  EXPECT_EQ(value("$winchan(nosuchwindow)"), "");
  EXPECT_EQ(value("$iscurchan(#A)"), "1");
  EXPECT_EQ(value("$iscurchan(#c)"), "0");
  from_server = other_server_;
  EXPECT_EQ(value("$iscurchan(#a)"), "0");  // only windows of the current server count
  from_server = server_;

  // Each entry is one quoted word holding the server number and the channel, such as "0 #a" on
  // server 0.
  std::string a = "\"" + std::to_string(server_) + " #a\"";
  std::string b = "\"" + std::to_string(server_) + " #b\"";
  std::string both = value("$currchans()");
  // The order follows the walk over the windows, which this test does not fix, so both orders are
  // accepted.
  EXPECT_TRUE(both == a + " " + b || both == b + " " + a) << both;
  EXPECT_EQ(value("$currchans(-1)"), both);
  EXPECT_EQ(value("$currchans(" + std::to_string(other_server_) + ")"), "");

  EXPECT_EQ(value("$serverwin()"), user(second));
  EXPECT_EQ(value("$serverwin(" + std::to_string(other_server_) + ")"), "-1");
  // Here the order is fixed: #b was added last and comes first.
  EXPECT_EQ(value("$mychannels()"), "#b #a");
  EXPECT_EQ(value("$mychannels(" + std::to_string(other_server_) + ")"), "");
  EXPECT_EQ(value("$mychannels(nosuchwindow)"), "");
}

// The nick matches in any case. Bob's query belongs to the first server, so naming the second one
// finds nothing even though the nick is right.
TEST_F(FuncWindowsTest, QueriesByNickAndServer) {
  add_window_target(windows_[1], "Bob", server_, 1);
  EXPECT_EQ(value("$querywin(bob)"), user(windows_[1]));
  EXPECT_EQ(value("$querywin(BOB " + std::to_string(server_) + ")"), user(windows_[1]));
  EXPECT_EQ(value("$querywin(bob " + std::to_string(other_server_) + ")"), "-1");
  EXPECT_EQ(value("$querywin(alice)"), "-1");
  EXPECT_EQ(value("$querywin()"), "-1");
}

TEST_F(FuncWindowsTest, WindowsByLevelAndNotification) {
  set_levels(windows_[0], "PUBLICS");
  set_levels(windows_[1], "MSGS,NOTICES");
  std::string server = std::to_string(server_);
  EXPECT_EQ(value("$levelwindow(" + server + " NOTICES)"), user(windows_[1]));
  // Each of the two windows has one of the levels asked for, so the answer depends on the order of
  // the walk. Starting from 0 gives the first window of that walk, the one expected.
  int top = 0;
  ASSERT_TRUE(traverse_all_windows2(&top));
  EXPECT_EQ(value("$levelwindow(" + server + " PUBLICS,MSGS)"), user(top));  // the first found
  EXPECT_EQ(value("$levelwindow(" + std::to_string(other_server_) + " NOTICES)"), "-1");
  EXPECT_EQ(value("$levelwindow(" + server + " WALLOPS)"), "-1");
  EXPECT_EQ(value("$levelwindow(" + server + ")"), "-1");

  // DCC finds its window on any server.
  set_window_server(windows_[0], other_server_);
  set_levels(windows_[0], "DCC");
  // The query still names the first server, although the window now belongs to the second.
  EXPECT_EQ(value("$levelwindow(" + server + " DCC)"), user(windows_[0]));

  EXPECT_EQ(value("$notifywindows()"), "");
  // The list is checked empty first, so the window found afterwards can only come from this mark.
  set_window_notified(windows_[1], 1);
  EXPECT_EQ(value("$notifywindows()"), user(windows_[1]));
}

TEST_F(FuncWindowsTest, GeometryStatusLinesAndLineCounts) {
  EXPECT_EQ(value("$geom()"), "80 25");
  EXPECT_EQ(value("$geom(" + user(windows_[0]) + ")"), "80 25");
  EXPECT_EQ(value("$geom(nosuchwindow)"), "");
  EXPECT_EQ(value("$status(0 99)"), "");
  EXPECT_EQ(value("$status(999 0)"), "");

  // Lines break between words. At width 11 "aaaa bbbb" takes 9 columns and a third word would need
  // 14, so four words make 2 lines; at width 6 each word has its own line. A missing text still
  // counts as 1 line, while a width of 0 or less gives "".
  const struct {
    const char *call;
    const char *expected;
  } lines[] = {
      {"$numlines(0 text)", ""},
      {"$numlines(-5 text)", ""},
      {"$numlines(80 short)", "1"},
      {"$numlines(80)", "1"},
      {"$numlines(11 aaaa bbbb cccc dddd)", "2"},
      {"$numlines(6 aaaa bbbb cccc dddd)", "4"},
  };
  for (const auto &c : lines) EXPECT_EQ(value(c.call), c.expected) << c.call;
}

TEST_F(FuncWindowsTest, DisplayFlagAndTerminalCapabilities) {
  EXPECT_EQ(value("$isdisplaying()"), "1");
  // The display flag is global. The answer is kept in a string and checked only after the old
  // value is back, so a failure is reported with the display on.
  int old = set_window_display(0);
  std::string hidden = value("$isdisplaying()");
  set_window_display(old);
  EXPECT_EQ(hidden, "0");

  // Without a front-end terminal nothing is known; the names are the terminal layer's to answer.
  EXPECT_EQ(value("$getcap(TERM colors)"), "");
  EXPECT_EQ(value("$getcap(TERM acsc 0 1)"), "");
  EXPECT_EQ(value("$getcap(SCREEN acsc)"), "");
  EXPECT_EQ(value("$getcap()"), "");
}

}  // namespace
