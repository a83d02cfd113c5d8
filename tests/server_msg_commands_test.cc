// The commands that speak to servers: typed commands against a server on a socket pair (the
// protocol lines they write and what they say), and a WHOIS of a second client on ngircd.
#include "server_msg_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "commands.h"
#include "hook.h"
#include "irc.h"
#include "irc_peer.h"
#include "newio.h"
#include "output.h"
#include "server.h"
#include "server_connect.h"
#include "server_fixture.h"
#include "server_session.h"
#include "symbol_table.h"
#include "vars.h"

namespace {

using Lines = std::vector<std::string>;

// Runs commands through the command table and compares the protocol lines they write and the text
// they show with exact expectations. Most tests use a socket pair: the handler writes to the
// server's end, sent() drains the other end, and nothing answers, so a command's effect is limited
// to what the client does by itself. The last test asks a real ngircd instead and waits for its
// reply. run() acts on the server in refnum_, so that has to be set before the first command.
class ServerMsgCommandsTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // The expected texts begin with "***", so the banner is fixed here and does not depend on a
    // default.
    set_var_value(BANNER_VAR, "***", 0);
    init_commands();
  }
  void TearDown() override {
    delete_test_windows();
    ServerFixture::TearDown();
  }

  // A registered server "irc.cmd.test" whose lines the test reads from the other end of a pair.
  void make_paired_server() {
    paired_server("irc.cmd.test");
    // No registration takes place; the state is set by hand because JOIN refuses a server that is
    // still registering.
    set_server_state(refnum_, SERVER_ACTIVE);
    make_server_window(refnum_);  // JOIN joins for the current window
  }

  // Runs the command as the command table has it, with from_server on the test's server.
  void run(const char *name, const std::string &args) {
    BuiltinCommand handler = nullptr;
    get_cmd_alias(name, nullptr, &handler);
    // A failed ASSERT leaves only run(), not the calling test, which then goes on and fails on its
    // own expectations.
    ASSERT_NE(handler, nullptr) << name;
    // Handlers take a writable char pointer, so they get a copy that lives until the call returns
    // and the caller's text stays unchanged.
    std::string copy = args;
    from_server = refnum_;
    handler(name, copy.data(), nullptr);
  }
};

TEST_F(ServerMsgCommandsTest, TypedCommandsSendTheirProtocolLines) {
  make_paired_server();
  // Both lists are compared whole and in order, so an empty one means that nothing may be sent or
  // shown. Some rows pin a conversion: LIST -MIN 5 -MAX 20 -IRCU becomes ">4,<21", since those
  // bounds exclude their own value, and JOIN "#a,0,&b" sends "JOIN 0" ahead of the channels that
  // remain.
  struct Case {
    const char *command;
    const char *args;
    Lines sent;
    Lines said;
  } cases[] = {
      {"JOIN", "#a,#b key", {"JOIN #a,#b key"}, {}},
      {"JOIN", "#a,0,&b", {"JOIN 0", "JOIN #a,&b"}, {}},
      {"JOIN", "0", {"JOIN 0"}, {}},
      {"JOIN",
       "nochan,#ok,-i",
       {"JOIN #ok"},
       {"*** CHANNEL: nochan is not a valid channel name",
        "*** You have not been invited to a channel!"}},
      {"JOIN", "bad", {}, {"*** CHANNEL: bad is not a valid channel name"}},
      {"INVITE", "bob #a #b", {"INVITE bob #a", "INVITE bob #b"}, {}},
      {"INVITE", "#a bob carol", {"INVITE bob #a", "INVITE carol #a"}, {}},
      {"INVITE",
       "bob",
       {},
       {"*** You are not on a channel", "*** Usage: INVITE [#channel] nickname"}},
      {"INVITE", "", {}, {"*** Usage: INVITE [#channel] nickname"}},
      {"KICK", "#a bob go away", {"KICK #a bob :go away"}, {}},
      {"KICK", "#a bob", {"KICK #a bob :"}, {}},
      {"KICK", "#a", {}, {"Usage: KICK <channel|*> <nickname> [comment]"}},
      {"KICK", "* bob", {}, {"Usage: KICK <channel|*> <nickname> [comment]"}},
      {"TOPIC", "#a a new topic", {"TOPIC #a :a new topic"}, {}},
      {"TOPIC", "#a", {"TOPIC #a"}, {}},
      {"TOPIC", "- #a", {"TOPIC #a :"}, {}},
      {"TOPIC", "hello world", {}, {"*** You are not on a channel in this window."}},
      {"LIST", "-MIN 5 -MAX 20 -IRCU", {"LIST >4,<21"}, {}},
      {"LIST", "-min 5 -ircu", {"LIST >4"}, {}},
      {"LIST", "-MAX 20 -IRCU", {"LIST <21"}, {}},
      {"NAMES", "-PUBLIC #a", {"NAMES #a"}, {}},
      {"AWAY", "gone fishing", {"AWAY :gone fishing"}, {}},
      {"AWAY", "-- -dashed", {"AWAY :-dashed"}, {}},
      {"AWAY", "-X soon", {}, {"*** AWAY: -X unknown flag"}},
      {"AWAY", "", {"AWAY :"}, {}},
      {"AWAY", "-ALL", {"AWAY :"}, {}},
      {"NICK", "", {}, {"*** Your nickname on server 0 is me"}},
      {"NICK", "newme", {"NICK newme"}, {}},
      {"WHOIS", "", {"WHOIS me"}, {}},
      {"WHOIS", "bob bob", {"WHOIS bob bob"}, {}},
      {"WHOWAS", "bob 3", {"WHOWAS bob 3"}, {}},
      {"VERSION", "irc.other", {"VERSION irc.other"}, {}},
      {"VERSION",
       "",
       {"VERSION"},
       {"*** Client: Quend ZELK5-3.0.3 (Commit Id: 2170) (Internal Version: 20250227)"}},
      {"SQUIT", "hub bye now", {"SQUIT hub :bye now"}, {}},
      {"SQUIT", "", {}, {"*** Usage: /SQUIT <server> [<reason>]"}},
      {"DEOP", "", {"MODE me -o"}, {}},
      {"OPER", "op secret", {"OPER op secret"}, {}},
      {"WALLOPS", "hello opers", {"WALLOPS :hello opers"}, {}},
      {"QUOTE", "PRIVMSG bob :raw line", {"PRIVMSG bob :raw line"}, {}},
      {"QUOTE", "", {}, {}},
      {"XQUOTE", "-SERVER 0 PING :x", {"PING :x"}, {}},
      {"XQUOTE", "-ALL PING :all", {"PING :all"}, {}},
      {"XQUOTE", "-S 7 PING :x", {}, {"*** XQUOTE: Server 7 is not connected"}},
      {"CTCP", "", {}, {"*** Usage: /CTCP <[=]nick|channel|*> [<request>]"}},
      {"CTCP", "bob", {"PRIVMSG bob :\001VERSION\001"}, {}},
      {"CTCP", "bob ping 12 34", {"PRIVMSG bob :\001PING 12 34\001"}, {}},
      {"CTCP", "* finger", {}, {}},
      {"DESCRIBE", "#a waves hello", {"PRIVMSG #a :\001ACTION waves hello\001"},
       {"* -> #a: me waves hello"}},
      {"DESCRIBE", "bob", {}, {"*** Usage: /DESCRIBE <[=]nick|channel|*> <action description>"}},
      {"ME", "", {}, {"*** Usage: /ME <action description>"}},
      {"ME", "waves", {}, {"*** No target, neither channel nor query"}},
  };
  // All rows share one server, and no reply ever comes. A JOIN therefore never puts the client on
  // a channel, and after NICK newme the nickname is still "me", as the WHOIS and DEOP rows expect.
  for (const Case &c : cases) {
    shown.clear();
    run(c.command, c.args);
    // Reading also empties the socket, so lines from one row cannot be counted for the next. No
    // wait is needed, because a write to a socket pair can be read as soon as it returns.
    EXPECT_EQ(sent(), c.sent) << c.command << " " << c.args;
    EXPECT_EQ(shown, c.said) << c.command << " " << c.args;
  }
}

TEST_F(ServerMsgCommandsTest, ListPatternIsMatchedHereAndAwayIsRecorded) {
  make_paired_server();
  // Without -IRCU the limits stay on this side: the wire carries a bare "LIST " with its trailing
  // blank, while the pattern and the minimum of 2 are kept with the server to filter the replies.
  run("LIST", "-MIN 2 #ab*");
  EXPECT_EQ(sent(), Lines{"LIST "});
  EXPECT_STREQ(get_server_funny_match(refnum_), "#ab*");
  EXPECT_EQ(get_server_funny_min(refnum_), 2);

  run("AWAY", "back later");
  EXPECT_STREQ(get_server_away_message(refnum_), "back later");
  // An empty AWAY clears the record to null, not to an empty string.
  run("AWAY", "");
  EXPECT_EQ(get_server_away_message(refnum_), nullptr);
}

TEST_F(ServerMsgCommandsTest, PretendHandsTheLineToTheParser) {
  make_paired_server();
  // The numeric's fields are the client's own nickname, then nickname, user, host, a filler and
  // the real name, which gives "bob is u@h (Real Name)".
  run("PRETEND", ":irc.cmd.test 311 me bob u h * :Real Name");
  EXPECT_EQ(shown, Lines{"*** bob is u@h (Real Name)"});
  EXPECT_EQ(from_server, refnum_);

  // A descriptor of -1 is what marks the server as unconnected; its state stays ACTIVE.
  get_server(refnum_)->des = -1;
  shown.clear();
  run("PRETEND", ":irc.cmd.test 311 me bob u h * :Real Name");
  EXPECT_EQ(shown, Lines{"*** Server 0 is not connected"});
  // Put back so that the server matches the fixture's pair again. TearDown makes the server forget
  // this descriptor and closes it itself.
  get_server(refnum_)->des = pair_[0];
}

// -i stands for the last invite channel; a server that is not registered joins nothing.
TEST_F(ServerMsgCommandsTest, JoinTheInviteChannel) {
  make_paired_server();
  set_server_invite_channel(refnum_, "#invited");
  // Only the flag is replaced; the key after it is kept, and in the next call the channel takes
  // the flag's place in the list.
  run("JOIN", "-i key");
  run("JOIN", "#a,-INVITE");
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(sent(), (Lines{"JOIN #invited key", "JOIN #a,#invited"}));

  // The descriptor stays open here, so it is the state alone that makes JOIN refuse.
  set_server_state(refnum_, SERVER_REGISTERING);
  shown.clear();
  run("JOIN", "#a");
  EXPECT_EQ(sent(), Lines{});
  EXPECT_EQ(shown, Lines{"*** You are not connected to a server."});
}

TEST_F(ServerMsgCommandsTest, WhoisOfASecondClientOnNgircd) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  RawClient bob;
  ASSERT_TRUE(bob.connect(peer.port(), "bob"));
  set_test_identity();

  // Stored in refnum_ because run() takes its server from there. pair_ stays at -1, so TearDown
  // closes this connection along with the server list.
  refnum_ = connect_test_server(peer.port());
  ASSERT_EQ(get_server_state(refnum_), SERVER_ACTIVE);

  shown.clear();
  run("WHOIS", "bob");
  // This is the last line of the reply, so once it is shown the lines checked below have arrived
  // too.
  irc_peer_pump([] { return shown_containing("End of WHOIS"); }, 5);
  EXPECT_TRUE(shown_containing("*** bob is ~bob@")) << testing::PrintToString(shown);
  EXPECT_TRUE(shown_containing("*** on irc via server " + peer.name() + " ("))
      << testing::PrintToString(shown);
  EXPECT_TRUE(shown_containing("*** bob End of WHOIS list")) << testing::PrintToString(shown);
}

}  // namespace
