// server_fixture.h: the set-up shared by the server-facing tests. ServerFixture records what the
// user is shown and the events a test watches, gives each test an empty server list, and makes
// servers: one whose connection is one end of a socket pair (the test reads what the engine sent
// and writes what it receives on the other end), or one connected to a real or scripted peer on
// 127.0.0.1. The free helpers serve fixtures that derive from another base (the window tests').
#ifndef ZELK_TESTS_SERVER_FIXTURE_H
#define ZELK_TESTS_SERVER_FIXTURE_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "hook.h"
#include "irc.h"
#include "irc_peer.h"
#include "levels.h"
#include "newio.h"
#include "output.h"
#include "screen.h"
#include "server.h"
#include "server_connect.h"
#include "server_session.h"
#include "test_socket.h"
#include "vars.h"
#include "window.h"
#include "xdebug.h"

// The names and identity a client registers with against a peer ("zelktest", user "zelk").
inline void set_test_identity() {
  set_var_value(DEFAULT_USERNAME_VAR, "zelk", 0);
  set_var_value(DEFAULT_REALNAME_VAR, "zelk tester", 0);
  std::strcpy(nickname, "zelktest");
  std::strcpy(hostname, "zelkhost");
}

// A new server for the description, looked up and pumped until it reaches `state` or `seconds`
// pass.
inline int connect_test_server(const std::string &desc, int state = SERVER_ACTIVE,
                               double seconds = 10) {
  int refnum = str_to_newserv(desc.c_str());
  grab_server_address(refnum);
  irc_peer_pump([&] { return get_server_state(refnum) == state; }, seconds);
  return refnum;
}
// The same for 127.0.0.1 on the port.
inline int connect_test_server(int port, int state = SERVER_ACTIVE, double seconds = 10) {
  return connect_test_server("127.0.0.1:" + std::to_string(port), state, seconds);
}

// Closes what every server still holds (a descriptor equal to `unowned` is only forgotten: the
// test closes it) and empties the server list, the last server included.
inline void reset_test_servers(int unowned = -1) {
  for (int refnum = 0; refnum < server_list_size(); refnum++) {
    Server *s = get_server(refnum);
    if (!s || s->des == -1) continue;
    s->des = s->des == unowned ? -1 : new_close_with_option(s->des, 0);
  }
  dead = 1;
  destroy_server_list();
  dead = 0;
  from_server = primary_server = -2;
  connected_to_server = 0;
}

// A window on the main screen (made when missing) for the server, current on its screen: JOIN
// joins channels for a window. delete_test_windows removes every window again.
inline int make_server_window(int server) {
  if (main_screen == -1) create_new_screen();
  last_input_screen = main_screen;
  int window = new_window(main_screen);
  set_window_server(window, server);
  set_screens_current_window(main_screen, window);
  return window;
}
inline void delete_test_windows() {
  dead = 1;
  delete_all_windows();
  dead = 0;
}

class ServerFixture : public testing::Test {
 protected:
  static constexpr int kQuietNoise = 2;   // runs without the "activated by" line
  static constexpr int kSilentNoise = 1;  // the '^' prefix: the hook suppresses the default

  static inline std::vector<std::string> shown;  // every line handed to the window layer
  static inline std::vector<std::string> hooks;  // "NAME args" of every watched event

  void SetUp() override {
    irc_peer_init_engine();
    init_levels();
    init_variables_stage1();
    initialize_hook_functions();
    flush_on_hooks();
    output_outside.screen = [](const char *line) { shown.push_back(line); };
    from_server = primary_server = -2;
    connected_to_server = 0;
    shown.clear();
    hooks.clear();
  }
  void TearDown() override {
    flush_on_hooks();
    reset_test_servers(engine_reads_ ? -1 : pair_[0]);
    if (pair_[0] >= 0 && !engine_reads_) close(pair_[0]);
    if (pair_[1] >= 0) close(pair_[1]);
    x_debug = 0;
    hook_outside = saved_hooks_;
    output_outside.screen = saved_screen_;
  }

  // Makes refnum_ a server for desc on one end of a socket pair, current, with the nickname nick
  // accepted (none when null). With `engine_reads` the descriptor layer reads it, so that
  // peer_sends() reaches the parser.
  int paired_server(const char *desc = "irc.pair.test:6667", bool engine_reads = false,
                    const char *nick = "me") {
    refnum_ = str_to_newserv(desc);
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair_), 0);
    fcntl(pair_[1], F_SETFL, O_NONBLOCK);
    engine_reads_ = engine_reads;  // then the descriptor layer owns pair_[0]
    get_server(refnum_)->des =
        engine_reads ? new_open(pair_[0], do_server, kIoRecv, 0, refnum_) : pair_[0];
    if (nick) accept_server_nickname(refnum_, nick);
    from_server = refnum_;
    return refnum_;
  }

  // Everything the paired server wrote so far, waiting wait_ms for each further piece.
  std::string wire(int wait_ms = 0) { return read_available(pair_[1], wait_ms); }

  // Every protocol line the paired server sent since the last call, each without its CR LF.
  std::vector<std::string> sent() {
    std::string bytes = wire();
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
         start = end + 2)
      lines.push_back(bytes.substr(start, end - start));
    return lines;
  }

  // Writes bytes as the peer of the paired server.
  void peer_sends(const std::string &bytes) {
    ASSERT_EQ(write(pair_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Records every raising of the event as "name args" (in hooks) instead of running a body;
  // with `suppress` the hook also suppresses the default action.
  void watch(int which, const char *name, bool suppress = false) {
    hook_outside.run_command = [](const char *, const char *body, const char *args, ArgListT *) {
      hooks.push_back(std::string(body) + " " + args);
    };
    add_hook(which, "*", nullptr, name, suppress ? kSilentNoise : kQuietNoise, 0, 0, 0);
  }

  static bool shown_containing(const std::string &text) {
    for (const std::string &line : shown)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  static std::string all_shown() {
    std::string text;
    for (const std::string &line : shown) text += line + "\n";
    return text;
  }

  int refnum_ = -2;
  int pair_[2] = {-1, -1};  // the server's end, the test's end

 private:
  bool engine_reads_ = false;
  // Taken when the fixture is made, so that TearDown restores them even when SetUp failed early.
  void (*saved_screen_)(const char *) = output_outside.screen;
  HookOutside saved_hooks_ = hook_outside;
};

#endif
