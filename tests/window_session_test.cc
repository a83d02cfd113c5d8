// Windows as a user meets them: the whole client (headless front end, real engine) connected to
// ngircd, driven by typed WINDOW, QUERY and LOG commands, the screen read back from the cell grid
// and a second client on the server talking to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "irc_peer.h"
#include "session_client.h"
#include "test_output.h"

namespace {

// The grid's rows.
std::vector<std::string> screen_rows() {
  return split_lines(screen_text());
}

// The row of the first line containing text; -1 when none.
int row_of(const std::string &text) {
  std::vector<std::string> rows = screen_rows();
  for (size_t i = 0; i < rows.size(); i++)
    if (rows[i].find(text) != std::string::npos) return static_cast<int>(i);
  return -1;
}

bool shows(const std::string &text) {
  return wait_for([&] { return row_of(text) >= 0; });
}

// Ends the child with `code` after showing the screen on standard error.
[[noreturn]] void fail(int code, const std::string &why) {
  fprintf(stderr, "%s\nscreen:\n%s", why.c_str(), screen_text().c_str());
  _exit(code);
}

void expect_shown(const std::string &text, int code) {
  if (!shows(text)) fail(code, "not on the screen: " + text);
}

// Types the command and waits until the client has run it: keys are read in order, so an echo
// typed after it shows once the command is done.
void run_typed(const std::string &command, int code) {
  static int serial = 0;
  std::string marker = "done " + std::to_string(++serial);
  type(command);
  type("/echo " + marker);
  expect_shown(marker, code);
}

// The first status bar below `row` (the window's own status bar): a row holding "[" + refnum.
int status_row_below(int row, const std::string &marker) {
  std::vector<std::string> rows = screen_rows();
  for (size_t i = static_cast<size_t>(row) + 1; i < rows.size(); i++)
    if (rows[i].find(marker) != std::string::npos) return static_cast<int>(i);
  return -1;
}

class WindowSession : public PeerSessionTest {
 protected:
  void SetUp() override {
    PeerSessionTest::SetUp();
    if (HasFatalFailure()) return;
    bob_.send_line("JOIN #a");
    bob_.send_line("JOIN #b");
    ASSERT_TRUE(bob_.wait_for("366", 5));
  }
};

// The status bars on the screen (without a server every one says "No Server"), top to bottom.
std::vector<std::string> status_bars() {
  std::vector<std::string> bars;
  for (const std::string &row : screen_rows())
    if (row.find("No Server") != std::string::npos) bars.push_back(row);
  return bars;
}

// Waits until the status bars name exactly these windows, top to bottom ("[name]" each).
void expect_bars(const std::vector<std::string> &names, int code) {
  auto match = [&] {
    std::vector<std::string> bars = status_bars();
    if (bars.size() != names.size()) return false;
    for (size_t i = 0; i < bars.size(); i++)
      if (bars[i].find("[" + names[i] + "]") == std::string::npos) return false;
    return true;
  };
  if (!wait_for(match)) fail(code, "the status bars do not show the windows as expected");
}

// Waits for text and checks that the first status bar below it (its window's) shows "[name]".
void expect_in_window(const std::string &text, const std::string &name, int code) {
  expect_shown(text, code);
  // The line can be painted before the bars below it are: wait for both.
  bool found = wait_for([&] {
    int bar = status_row_below(row_of(text), "No Server");
    return bar >= 0 && screen_rows()[bar].find("[" + name + "]") != std::string::npos;
  });
  if (!found) fail(code, text + " is not in window " + name);
}

TEST_F(WindowSession, SplitNameHideShowSwapAndKillThroughTypedCommands) {
  EXPECT_EXIT(
      {
        std::thread front_end = start_client({"zelk", "-q", "-s", "tester"});
        expect_bars({"1"}, 3);
        type("/window new name second");
        expect_bars({"second", "1"}, 4);
        type("/window list");
        expect_shown("2          <None> second       <None> <None>    <none>     NONE", 5);
        // WINDOW ECHO without a window description shows in the current window.
        type("/window echo in second");
        expect_in_window("in second", "second", 14);
        type("/window goto 2");  // the second from the top
        type("/window echo in one");
        expect_in_window("in one", "1", 15);
        type("/window refnum second");
        type("/window echo in second again");
        expect_in_window("in second again", "second", 16);
        type("/window 1 hide");
        expect_bars({"second"}, 6);
        type("/window show 1");  // it goes above the window it splits
        expect_bars({"1", "second"}, 7);
        type("/window kill");  // window 1, made current by SHOW
        expect_bars({"second"}, 8);
        type("/window new name third hide swap third");
        expect_bars({"third"}, 9);
        type("/window list");
        expect_shown("2          <None> second       <None> <None>    <none>     NONE Hidden", 10);
        expect_bars({"third"}, 13);
        type("/window level msgs,notices");
        expect_shown("Window level is MSGS NOTICES", 11);
        type("/quit");
        front_end.join();
        _exit(12);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(WindowSession, QueriesChannelsAndLogsAgainstNgircd) {
  std::string dir =
      std::filesystem::temp_directory_path() / ("zelk_wlog_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string log_path = dir + "/a.log";
  RawClient &bob = bob_;
  EXPECT_EXIT(
      {
        std::thread front_end = start_client({"zelk", "-q", "tester", server()});
        expect_shown("Welcome", 3);
        type("/join #a");
        expect_shown("Channel #a was created", 4);
        type("/log new filename " + log_path + " add #a on");
        expect_shown("Starting logfile", 5);

        // A new window joins #b; the channel comes to it.
        type("/window new channel #b");
        expect_shown("has joined channel #b", 6);
        run_typed("/window name bwin", 17);
        bob.send_line("PRIVMSG #b :hello in b");
        expect_shown("hello in b", 7);
        bob.send_line("PRIVMSG #a :hello in a");
        expect_shown("hello in a", 8);
        // Each line sits above the status bar of its own window: #b's first on the screen.
        int b_row = row_of("hello in b");
        int a_row = row_of("hello in a");
        if (!(b_row < a_row)) fail(9, "the #b line is not in the upper (new) window");
        int b_status = status_row_below(b_row, "#b");
        if (b_status < 0 || b_status > a_row) fail(10, "the #b line is not in #b's window");

        // A query window: bob's private message lands there even when another window is current.
        run_typed("/window new query bob", 15);
        run_typed("/window back", 16);
        bob.send_line("PRIVMSG tester :private hello");
        expect_shown("private hello", 11);
        int q_row = row_of("private hello");
        int q_status = status_row_below(q_row, "bob");
        if (q_status < 0 || q_status > row_of("hello in b"))
          fail(12, "the private message is not in bob's query window");

        // Text typed in the query window goes to bob.
        run_typed("/window refnum 3", 18);
        type("hello back");
        if (!bob.wait_for("PRIVMSG bob :hello back", 5)) fail(19, "bob got no reply");

        type("/log 1 off");
        expect_shown("Logfile ended", 13);
        type("/quit");
        front_end.join();
        _exit(14);
      },
      testing::ExitedWithCode(0), "");
  // The log holds exactly #a's lines (between its two banners).
  std::vector<std::string> lines;
  for (const std::string &line : file_lines(log_path))
    if (line.rfind("IRC log ", 0) != 0) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"<bob> hello in a"}));
  std::filesystem::remove_all(dir);
}

}  // namespace
