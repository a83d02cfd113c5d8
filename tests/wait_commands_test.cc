// PAUSE, SLEEP and USLEEP, and a script that defines aliases and hooks and WAITs for a real ngircd.
#include "wait_commands.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "hook.h"
#include "irc.h"
#include "irc_peer.h"
#include "newio.h"
#include "output.h"
#include "runtime_stack.h"
#include "screen.h"
#include "server.h"
#include "server_connect.h"
#include "server_session.h"
#include "statement.h"
#include "symbol_table.h"
#include "timer.h"
#include "vars.h"

namespace {

using Lines = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// The screen hook is a plain function pointer and cannot carry state, so the lines it receives
// collect at file scope.
Lines shown;
void record_line(const char *text) {
  shown.push_back(text);
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class WaitCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The variable table lives as long as the process, so a later test finds DEBUG built in and
    // skips the setup.
    if (!is_var_builtin("DEBUG")) init_variables_stage1();
    set_var_value(BANNER_VAR, "***", 0);
    init_commands();
    irc_peer_init_engine();
    saved_screen_ = output_outside.screen;
    output_outside.screen = record_line;
    shown.clear();
    from_server = primary_server = -2;
    // The depth is taken before the test pushes its own stack, so TearDown can unwind everything
    // above it, even after a failed assertion.
    depth_ = wind_index;
    ASSERT_EQ(make_local_stack("WC_TEST"), 1);
  }
  void TearDown() override {
    while (wind_index > depth_) destroy_local_stack();
    // Open sockets are closed while the server entries still exist, since the list that holds
    // their descriptors is destroyed next. Descriptor -1 means there is nothing to close.
    for (int refnum = 0; refnum < server_list_size(); refnum++)
      if (Server *s = get_server(refnum); s && s->des != -1)
        s->des = new_close_with_option(s->des, 0);
    // The flag is raised only while the list is destroyed; left set, it would carry over into the
    // next test.
    dead = 1;
    destroy_server_list();
    dead = 0;
    from_server = primary_server = -2;
    flush_on_hooks();
    parse_block("^dump", "", 0);
    output_outside.screen = saved_screen_;
  }
  static void run(const std::string &statements) { parse_block(statements.c_str(), "", 0); }
  void (*saved_screen_)(const char *) = nullptr;
  int depth_ = -1;
};

TEST_F(WaitCommandsTest, SleepsBlockAndExplainThemselves) {
  // Without a number each command prints its usage and the next statement still runs.
  run("sleep;usleep");
  EXPECT_EQ(shown, (Lines{"*** Usage: SLEEP <seconds>", "*** Usage: USLEEP <usec>"}));
  Clock::time_point start = Clock::now();
  // 250000 microseconds are 0.25 seconds. Only lower bounds are checked here, because a busy
  // machine may sleep longer.
  run("usleep 250000");
  EXPECT_GE(seconds_since(start), 0.25);
  start = Clock::now();
  run("sleep 0.1");
  EXPECT_GE(seconds_since(start), 0.1);
}

TEST_F(WaitCommandsTest, PauseKeepsTimersRunning) {
  // The timer is due after 0.05 seconds, well inside the 0.3 second pause. A pause that held
  // timers back would put "tick" after the second line or lose it.
  add_timer(0, "", 0.05, 1, nullptr, const_cast<char *>("echo tick"), nullptr, kGeneralTimer, -1, 0,
            0);
  Clock::time_point start = Clock::now();
  run("pause 0.3;echo after the pause");
  EXPECT_GE(seconds_since(start), 0.3);
  EXPECT_EQ(shown, (Lines{"tick", "after the pause"}));
}

TEST_F(WaitCommandsTest, AKeyPauseWithoutAScreenDoesNotHang) {
  // With no screen there is no key press that could end the pause, so the command must return by
  // itself.
  ASSERT_EQ(screen_list, nullptr);
  int32_t before = e_pause_cb_throw;
  run("pause");
  EXPECT_EQ(e_pause_cb_throw, before);
}

TEST_F(WaitCommandsTest, AScriptWaitsForTheServersAnswer) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  set_var_value(DEFAULT_USERNAME_VAR, "zelk", 0);
  set_var_value(DEFAULT_REALNAME_VAR, "zelk tester", 0);
  strcpy(nickname, "zelkwait");
  strcpy(hostname, "zelkhost");
  int refnum = str_to_newserv(("127.0.0.1:" + std::to_string(peer.port())).c_str());
  set_server_autoclose(refnum, 0);  // no window uses it, and the wait runs the server check
  grab_server_address(refnum);
  // The pump can also end without the state being reached, so the assertion below checks it again.
  irc_peer_pump([&] { return get_server_state(refnum) == SERVER_ACTIVE; }, 10);
  ASSERT_EQ(get_server_state(refnum), SERVER_ACTIVE);
  from_server = refnum;

  namespace fs = std::filesystem;
  // The process id keeps test runs at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("wait_script_" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The hook on the TIME reply (391) records what came back; the alias asks and WAITs, so the
  // line after it sees the answer.
  std::ofstream(dir / "wait.zs") << "^alias asktime (what) {\n"
                                    "  quote TIME\n"
                                    "  wait\n"
                                    "  echo $what: $answer\n"
                                    "}\n"
                                    "^on ^391 * {@ answer = [$1]}\n"
                                    "^assign answer none yet\n"
                                    "asktime server\n";
  set_var_value(LOAD_PATH_VAR, dir.c_str(), 0);
  // Lines printed while connecting are dropped, so the comparison sees the script's output alone.
  shown.clear();
  run("^load wait.zs");
  // Had the wait ended before the reply, the line would read "server: none yet".
  EXPECT_EQ(shown, (Lines{"server: " + peer.name()}));
  fs::remove_all(dir);
}

}  // namespace
