// message_test_server.h: test helper for the message handlers and the router. A server record
// whose connection is one end of a socket pair (the test reads what was sent from the other end),
// registered with the nickname "me" and current (from_server), with the shown lines and the raised
// hooks recorded. Hooks are added by number with a name as their body, which the stand-in runner
// records as "NAME args".
#ifndef ZELK_TESTS_MESSAGE_TEST_SERVER_H
#define ZELK_TESTS_MESSAGE_TEST_SERVER_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hook.h"
#include "levels.h"
#include "output.h"
#include "server.h"
#include "server_session.h"
#include "vars.h"

inline std::vector<std::string> message_shown;
inline std::vector<std::string> message_hooks;

class MessageTestServer : public testing::Test {
 protected:
  static constexpr int kQuietNoise = 2;   // runs without the "activated by" line
  static constexpr int kSilentNoise = 1;  // the '^' prefix: the hook suppresses the default

  void SetUp() override {
    init_levels();
    init_variables_stage1();
    saved_screen_ = output_outside.screen;
    output_outside.screen = [](const char *line) { message_shown.push_back(line); };
    saved_hooks_ = hook_outside;
    hook_outside.run_command = [](const char *, const char *body, const char *args, ArgListT *) {
      message_hooks.push_back(std::string(body) + " " + args);
    };
    flush_on_hooks();
    refnum_ = str_to_newserv("irc.message.test:6667");
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair_), 0);
    fcntl(pair_[1], F_SETFL, O_NONBLOCK);
    get_server(refnum_)->des = pair_[0];
    accept_server_nickname(refnum_, "me");
    from_server = refnum_;
    message_shown.clear();
    message_hooks.clear();
  }
  void TearDown() override {
    flush_on_hooks();
    get_server(refnum_)->des = -1;
    close(pair_[0]);
    close(pair_[1]);
    destroy_server_list();
    from_server = primary_server = -2;
    hook_outside = saved_hooks_;
    output_outside.screen = saved_screen_;
  }

  // Raises nothing but records the event as `name` with its arguments; silent ones suppress.
  void watch(int which, const char *name, bool suppress = false) {
    add_hook(which, "*", nullptr, name, suppress ? kSilentNoise : kQuietNoise, 0, 0, 0);
  }

  // Every protocol line sent since the last call, each without its CR LF.
  std::vector<std::string> sent() {
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(pair_[1], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
         start = end + 2)
      lines.push_back(bytes.substr(start, end - start));
    return lines;
  }

  int refnum_ = -2;
  int pair_[2] = {-1, -1};
  void (*saved_screen_)(const char *) = nullptr;
  HookOutside saved_hooks_{};
};

#endif
