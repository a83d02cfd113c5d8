// A further screen as a user meets it: the whole client (headless front end, real engine)
// connected to ngircd opens a tmux window with WINDOW CREATE on a private tmux server; commands
// typed there run, a channel joined there shows its traffic there and not on the main screen, a
// resize of the tmux window lays the screen out anew, and WINDOW DELETE closes the tmux window.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "irc_peer.h"
#include "session_client.h"

namespace {

// Runs a command and returns what it wrote to standard output.
std::string output_of(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  pclose(pipe);
  return out;
}

class ScreenSession : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");
    if (access("/usr/bin/tmux", X_OK) != 0) GTEST_SKIP() << "tmux is not installed";
    dir_ = std::filesystem::temp_directory_path() / ("zelk_tmux_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    socket_ = dir_ + "/tmux.sock";
    ASSERT_EQ(0, system(tmux("new-session -d -x 100 -y 30").c_str()));
    ASSERT_TRUE(peer_.start()) << peer_.error();
    ASSERT_TRUE(bob_.connect(peer_.port(), "bob"));
  }
  void TearDown() override {
    if (socket_.empty()) return;
    if (system(tmux("kill-server 2>/dev/null").c_str()) != 0) {
      // already gone with its last window
    }
    std::filesystem::remove_all(dir_);
  }

  std::string tmux(const std::string &args) const { return "tmux -S " + socket_ + " " + args; }
  int tmux_windows() const {
    std::string list = output_of(tmux("list-windows -F '#{window_index}' 2>/dev/null"));
    return static_cast<int>(std::count(list.begin(), list.end(), '\n'));
  }
  // The text of the tmux window made for the new screen (the session's second window, :1).
  std::string pane() const { return output_of(tmux("capture-pane -p -t :1 2>/dev/null")); }
  // Whether a row of the window above the input line (which echoes what is typed) holds text.
  bool pane_shows(const std::string &text) const {
    return wait_for([&] {
      std::string rows = pane();
      size_t input = rows.rfind("\n> ");
      return rows.substr(0, input).find(text) != std::string::npos;
    });
  }
  // The status of the tmux command is not looked at: the client's main loop reaps every child of
  // the process, the shell of popen's included. What the keys do shows on the screens.
  void type_in_pane(const std::string &text) const {
    output_of(tmux("send-keys -t :1 -l '" + text + "'"));
    output_of(tmux("send-keys -t :1 Enter"));
  }
  [[noreturn]] void fail(int code, const std::string &why) const {
    fprintf(stderr, "%s\nmain screen:\n%s\ntmux window:\n%s", why.c_str(), screen_text().c_str(),
            pane().c_str());
    _exit(code);
  }

  std::string dir_, socket_;
  NgircdPeer peer_;
  RawClient bob_;
};

TEST_F(ScreenSession, WindowCreateOpensATmuxWindowWhereCommandsAndChannelsLive) {
  std::string server = "127.0.0.1:" + std::to_string(peer_.port());
  RawClient &bob = bob_;
  EXPECT_EXIT(
      {
        std::thread front_end = start_client({"zelk", "-q", "tester", server});
        if (!wait_for([] { return screen_text().find("Welcome") != std::string::npos; }))
          fail(3, "never registered");
        type("/set paneld_type tmux");
        type("/set tmux_options -S " + socket_);
        type("/window create");
        if (!wait_for([&] { return tmux_windows() == 2; })) fail(4, "no tmux window was opened");
        if (!wait_for(
                [] { return screen_text().find("Opening new tmux...") != std::string::npos; }))
          fail(5, "WINDOW CREATE said nothing");

        // WINDOW ECHO shows in the current window, which is the one the keys were typed in.
        type_in_pane("/window echo typed on the new screen");
        if (!pane_shows("typed on the new screen")) fail(6, "the typed command did not run there");
        if (screen_text().find("typed on the new screen") != std::string::npos)
          fail(7, "the new screen's output is on the main screen");

        type_in_pane("/join #there");
        if (!pane_shows("#there")) fail(8, "the join did not show on the new screen");
        if (!bob.send_line("JOIN #there")) fail(9, "bob cannot join");
        bob.send_line("PRIVMSG #there :hello to the new screen");
        if (!pane_shows("hello to the new screen")) fail(10, "the channel's talk is not there");
        if (screen_text().find("hello to the new screen") != std::string::npos)
          fail(11, "the channel's talk is on the main screen");

        // A resized terminal: the program tells the client, which lays the screen out anew.
        output_of(tmux("resize-window -t :1 -x 90 -y 16"));
        if (!wait_for([&] {
              std::string rows = pane();
              size_t bar = rows.find("[2]");
              return bar != std::string::npos &&
                     std::count(rows.begin(), rows.begin() + bar, '\n') == 14;
            }))
          fail(15, "the status bar did not move to the resized screen's second-last row");

        type_in_pane("/window delete");
        if (!wait_for([&] { return tmux_windows() == 1; })) fail(12, "the tmux window stayed");
        type("/echo back on the main screen");
        if (!wait_for(
                [] { return screen_text().find("back on the main screen") != std::string::npos; }))
          fail(13, "the main screen stopped working");
        type("/quit");
        front_end.join();
        _exit(14);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
