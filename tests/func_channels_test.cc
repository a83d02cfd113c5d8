// The channel and user-state functions against a real ngircd with a second client: membership,
// operator and voice flags, user@host and masks answer from the live records as the other client
// joins, is given +o, changes its nick and parts; modes, keys and limits follow MODE; the server
// functions describe the connection; $userhost() and $tags() inside a hook describe the line.
#include "func_channels.h"

#include <string>
#include <vector>

#include "channels.h"
#include "func_ircstate.h"
#include "hook.h"
#include "irc_peer.h"
#include "outbound.h"
#include "server.h"
#include "server_fixture.h"
#include "server_session.h"
#include "window_script_test.h"

namespace {

// One call and the exact result it gives.
struct Case {
  std::string call, expected;
};
using StringCaseList = std::vector<Case>;

std::string join_hook_saw;  // what a JOIN hook's $userhost() and $tags() gave

class FuncChannelsTest : public WindowScriptTest {
 protected:
  void SetUp() override {
    WindowScriptTest::SetUp();
    irc_peer_init_engine();
    set_test_identity();
    from_server = primary_server = -2;
    window_ = new_window(screen);
    join_hook_saw.clear();
  }
  void TearDown() override {
    remove_channel(nullptr, 0);
    reset_test_servers();
    WindowScriptTest::TearDown();
  }

  int connect_to(int port) {
    int refnum = str_to_newserv(("127.0.0.1:" + std::to_string(port)).c_str());
    set_window_server(window_, refnum);
    grab_server_address(refnum);
    irc_peer_pump([&] { return get_server_state(refnum) == SERVER_ACTIVE; }, 10);
    server_ = refnum;
    return refnum;
  }

  // The expansion of text for a statement run on the server's behalf (reading a server's line
  // leaves from_server at -1).
  std::string on_server(const std::string &text) {
    from_server = server_;
    return value(text);
  }

  // Pumps the engine until the expansion of text gives expected (or 5 seconds pass).
  bool becomes(const std::string &text, const std::string &expected) {
    irc_peer_pump([&] { return on_server(text) == expected; }, 5);
    return on_server(text) == expected;
  }

  int window_ = -1;
  int server_ = -2;
};

TEST_F(FuncChannelsTest, MembershipFollowsJoinModeNickAndPart) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  int server = connect_to(peer.port());
  ASSERT_EQ(get_server_state(server), SERVER_ACTIVE);

  send_to_aserver(server, "JOIN #zelk");
  ASSERT_TRUE(becomes("$chanusers(#zelk)", "zelktest"));
  EXPECT_TRUE(becomes("$chansyncing(#zelk)", "0"));
  EXPECT_EQ(on_server("$ischanop(zelktest #zelk)"), "1");  // the first on a channel is its operator
  EXPECT_EQ(on_server("$mychannels()"), "#zelk");
  EXPECT_EQ(on_server("$winchan()"), "#zelk");
  EXPECT_EQ(on_server("$iscurchan(#zelk)"), "1");

  // The other client's JOIN, seen by a hook that asks about the line being handled.
  hook_outside.run_command = [](const char *, const char *, const char *, ArgListT *) {
    join_hook_saw = value("$userhost()|$tags()");
  };
  add_hook(kHookJoin, "*", nullptr, "SAW", 2, 0, 0, 0);
  RawClient other;
  ASSERT_TRUE(other.connect(peer.port(), "other"));
  ASSERT_TRUE(other.send_line("JOIN #zelk"));
  ASSERT_TRUE(becomes("$onchannel(#zelk)", "other zelktest"));
  std::string uh = on_server("$userhost(other)");
  EXPECT_EQ(uh.find('@') != std::string::npos && uh != unknown_userhost, true) << uh;
  EXPECT_EQ(join_hook_saw, uh + "|");
  std::string host = uh.substr(uh.find('@') + 1);

  const StringCaseList before = {
      {"$chanusers(#ZELK)", "other zelktest"},
      {"$onchannel(other #zelk)", "1"},
      {"$onchannel(nobody #zelk)", "0"},
      {"$onchannel(other)", ""},
      {"$numonchannel(#zelk)", "2"},
      {"$numonchannel(#elsewhere)", "0"},
      {"$ischanop(other #zelk)", "0"},
      {"$ischanop(other #elsewhere)", "0"},
      {"$ischanvoice(other #zelk)", "0"},
      {"$ischanvoice()", ""},
      {"$chops(#zelk)", "zelktest"},
      {"$nochops(#zelk)", "other"},
      {"$channel(#zelk)", "..other @.zelktest"},
      {"$channel(#elsewhere)", ""},
      {"$userhost(#zelk other nobody)", "<UNKNOWN>@<UNKNOWN> " + uh + " <UNKNOWN>@<UNKNOWN>"},
      {"$mask(2 other!" + uh + ")", "*!*@" + host},
      {"$uhc(" + uh + ")", "*!" + uh},
  };
  for (const auto &c : before) EXPECT_EQ(on_server(c.call), c.expected) << c.call;

  // +o and +v for the other client.
  send_to_aserver(server, "MODE #zelk +o other");
  ASSERT_TRUE(becomes("$ischanop(other #zelk)", "1"));
  EXPECT_EQ(on_server("$chops(#zelk)"), "other zelktest");
  EXPECT_EQ(on_server("$nochops(#zelk)"), "");
  send_to_aserver(server, "MODE #zelk +v other");
  ASSERT_TRUE(becomes("$ischanvoice(other #zelk)", "1"));
  EXPECT_EQ(on_server("$channel(#zelk)"), "@+other @.zelktest");
  EXPECT_EQ(on_server("$ishalfop(other #zelk)"), "0");

  // A nick change keeps the flags and the user@host under the new nick.
  ASSERT_TRUE(other.send_line("NICK renamed"));
  ASSERT_TRUE(becomes("$onchannel(renamed #zelk)", "1"));
  EXPECT_EQ(on_server("$onchannel(other #zelk)"), "0");
  EXPECT_EQ(on_server("$ischanop(renamed #zelk)"), "1");
  EXPECT_EQ(on_server("$userhost(renamed)"), uh);
  EXPECT_EQ(on_server("$userhost(other)"), unknown_userhost);

  // After the part the nick is gone, and so is what was known about it.
  ASSERT_TRUE(other.send_line("PART #zelk"));
  ASSERT_TRUE(becomes("$numonchannel(#zelk)", "1"));
  EXPECT_EQ(on_server("$onchannel(renamed #zelk)"), "0");
  EXPECT_EQ(on_server("$ischanop(renamed #zelk)"), "0");
  EXPECT_EQ(on_server("$userhost(renamed)"), unknown_userhost);
  EXPECT_EQ(on_server("$chanusers(#zelk)"), "zelktest");
}

TEST_F(FuncChannelsTest, ModesKeysLimitsAndServerFacts) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  int server = connect_to(peer.port());
  ASSERT_EQ(get_server_state(server), SERVER_ACTIVE);
  send_to_aserver(server, "JOIN #zelk");
  ASSERT_TRUE(becomes("$chanusers(#zelk)", "zelktest"));

  send_to_aserver(server, "MODE #zelk +kl sesame 12");
  ASSERT_TRUE(becomes("$key(#zelk)", "sesame"));
  std::string s = std::to_string(server);
  const StringCaseList cases = {
      {"$key(#zelk #elsewhere)", "sesame *"},
      {"$key()", "sesame"},  // the current window's channel
      {"$chankey(" + s + " #zelk)", "sesame"},
      {"$chankey(" + s + " #elsewhere)", ""},
      {"$chanlimit(#zelk)", "12"},
      {"$chanlimit(#zelk #elsewhere)", "12 -1"},
      {"$ischannel(#zelk)", "1"},
      {"$ischannel(zelk)", "0"},
      {"$ischannel()", "0"},
      {"$isconnected()", "1"},
      {"$isconnected(" + s + ")", "1"},
      {"$isconnected(" + std::to_string(server_list_size()) + ")", "0"},
      {"$myservers()", peer.name()},
      {"$myservers(x)", s},
      {"$servports(" + std::to_string(server_list_size()) + ")", ""},
      {"$isencrypted()", "0"},
      {"$cipher()", ""},
      {"$isaway()", "0"},
      {"$version()", "2.8"},
      {"$zelk()", "1"},
      {"$tags()", ""},
      {"$userhost()", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(on_server(c.call), c.expected) << c.call;
  std::string modes = on_server("$chanmode(#zelk #elsewhere)");
  EXPECT_EQ(modes.substr(modes.size() - 2), " *") << modes;
  EXPECT_NE(modes.find("sesame"), std::string::npos) << modes;
  EXPECT_EQ(on_server("$servports()"),
            std::to_string(peer.port()) + " " + std::to_string(get_server_local_port(server)));

  set_server_away_message(server, "lunch");
  EXPECT_TRUE(becomes("$isaway()", "1"));
  send_to_aserver(server, "MODE zelktest +i");
  irc_peer_pump([&] { return std::string(get_umode(server)).find('i') != std::string::npos; }, 5);
  EXPECT_NE(on_server("$usermode()").find('i'), std::string::npos);
  EXPECT_EQ(on_server("$usermode(" + s + ")"), on_server("$usermode()"));
  EXPECT_EQ(on_server("$usermode(99)"), "");
}

}  // namespace
