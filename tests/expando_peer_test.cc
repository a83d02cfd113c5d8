// The one-character expandos against a real ngircd: after registering and joining a channel, the
// nickname, channel, server name, target and clock come from the live connection, and $H during
// the handling of a numeric reply is that reply's number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc.h"
#include "channels.h"
#include "expand.h"
#include "expando.h"
#include "functions.h"
#include "hook.h"
#include "irc.h"
#include "irc_peer.h"
#include "server.h"
#include "server_connect.h"
#include "server_fixture.h"
#include "server_session.h"
#include "symbol_table.h"
#include "systimer.h"
#include "window_test_screen.h"

namespace {

constexpr const char kExpandoNames[] = ".,:;$ABCDEFGHIJKLMNOPQRSTUVWXYZ";

std::string expanded(const std::string &text) {
  char *result = expand_alias(text.c_str(), "");
  std::string out = result;
  new_free(&result);
  return out;
}

class ExpandoPeerTest : public WindowScreenTest {
 protected:
  static inline std::vector<std::string> expanded_bodies;  // each hook body as it ran, expanded

  void SetUp() override {
    WindowScreenTest::SetUp();
    irc_peer_init_engine();
    set_test_identity();
    init_functions();
    init_expandos();
    from_server = primary_server = -2;
    window_ = new_window(screen);
    make_window_current_by_refnum(window_);
    expanded_bodies.clear();
    // A hook body is expanded while the event is handled, as a script body would be.
    hook_outside.run_command = [](const char *, const char *body, const char *, ArgListT *) {
      expanded_bodies.push_back(expanded(body));
    };
  }
  void TearDown() override {
    for (const char *name = kExpandoNames; *name; name++)
      delete_builtin_expando(std::string(1, *name).c_str());
    remove_channel(nullptr, 0);
    reset_test_servers();
    current_numeric = 0;
    WindowScreenTest::TearDown();
  }

  int window_ = -1;
};

TEST_F(ExpandoPeerTest, ValuesComeFromTheLiveConnection) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  int server = str_to_newserv(("127.0.0.1:" + std::to_string(peer.port())).c_str());
  set_window_server(window_, server);
  grab_server_address(server);
  irc_peer_pump([&] { return get_server_state(server) == SERVER_ACTIVE; }, 10);
  ASSERT_EQ(get_server_state(server), SERVER_ACTIVE);

  EXPECT_EQ(expanded("[$N] [$C] [$T]"), "[zelktest] [0] []");  // no channel yet
  send_to_aserver(server, "JOIN #zelk");
  irc_peer_pump([&] { return im_on_channel("#zelk", server); }, 5);
  ASSERT_TRUE(im_on_channel("#zelk", server));

  EXPECT_EQ(expanded("$N"), "zelktest");
  EXPECT_EQ(expanded("$C"), "#zelk");
  EXPECT_EQ(expanded("$S"), peer.name());
  EXPECT_EQ(expanded("$T"), "#zelk");
  std::string before = get_clock();
  std::string clock = expanded("$Z");
  EXPECT_TRUE(clock == before || clock == get_clock()) << clock;  // a minute may turn between

  // 311 is the first line of the WHOIS answer; 318 ends it.
  add_hook(311, "*", nullptr, "$H $N", 3, 0, 0, 0);
  add_hook(318, "*", nullptr, "$H", 3, 0, 0, 0);
  send_to_aserver(server, "WHOIS zelktest");
  irc_peer_pump([] { return expanded_bodies.size() >= 2; }, 5);
  EXPECT_EQ(expanded_bodies, (std::vector<std::string>{"311 zelktest", "318"}));
}

}  // namespace
