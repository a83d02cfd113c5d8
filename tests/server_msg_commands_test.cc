// The commands that speak to servers: typed commands against a server on a socket pair (the
// protocol lines they write and what they say), and a WHOIS of a second client on ngircd.
#include "server_msg_commands.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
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
#include "server_session.h"
#include "symbol_table.h"
#include "test_socket.h"
#include "vars.h"

namespace {

using Lines = std::vector<std::string>;

Lines shown;
void record_line(const char *text) {
  shown.push_back(text);
}

bool shown_containing(const std::string &text) {
  for (const std::string &line : shown)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

class ServerMsgCommandsTest : public testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    init_variables_stage1();
    set_var_value(BANNER_VAR, "***", 0);
    init_commands();
    saved_screen_ = output_outside.screen;
    output_outside.screen = record_line;
    shown.clear();
    from_server = primary_server = -2;
  }
  void TearDown() override {
    for (int fd : pair_)
      if (fd >= 0) close(fd);
    for (int refnum = 0; refnum < server_list_size(); refnum++)
      if (Server *s = get_server(refnum); s && s->des != -1) {
        if (s->des == pair_[0])
          s->des = -1;
        else
          s->des = new_close_with_option(s->des, 0);
      }
    dead = 1;
    destroy_server_list();
    dead = 0;
    from_server = primary_server = -2;
    output_outside.screen = saved_screen_;
  }

  // A registered server "irc.cmd.test" whose lines the test reads from the other end of a pair.
  void make_paired_server() {
    refnum_ = str_to_newserv("irc.cmd.test");
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair_), 0);
    get_server(refnum_)->des = pair_[0];
    set_server_state(refnum_, SERVER_ACTIVE);
    accept_server_nickname(refnum_, "me");
  }

  // The lines written to the paired server so far, without CR LF.
  Lines wire() {
    std::string bytes = read_available(pair_[1]);
    Lines lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(bytes.substr(start, end - start));
    return lines;
  }

  // Runs the command as the command table has it, with from_server on the test's server.
  void run(const char *name, const std::string &args) {
    BuiltinCommand handler = nullptr;
    get_cmd_alias(name, nullptr, &handler);
    ASSERT_NE(handler, nullptr) << name;
    std::string copy = args;
    from_server = refnum_;
    handler(name, copy.data(), nullptr);
  }

  int refnum_ = -2;
  int pair_[2] = {-1, -1};
  void (*saved_screen_)(const char *) = nullptr;
};

TEST_F(ServerMsgCommandsTest, TypedCommandsSendTheirProtocolLines) {
  make_paired_server();
  struct Case {
    const char *command;
    const char *args;
    Lines sent;
    Lines said;
  } cases[] = {
      {"JOIN", "#a,#b key", {"JOIN #a,#b key"}, {}},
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
  for (const Case &c : cases) {
    shown.clear();
    run(c.command, c.args);
    EXPECT_EQ(wire(), c.sent) << c.command << " " << c.args;
    EXPECT_EQ(shown, c.said) << c.command << " " << c.args;
  }
}

TEST_F(ServerMsgCommandsTest, ListPatternIsMatchedHereAndAwayIsRecorded) {
  make_paired_server();
  run("LIST", "-MIN 2 #ab*");
  EXPECT_EQ(wire(), Lines{"LIST "});
  EXPECT_STREQ(get_server_funny_match(refnum_), "#ab*");
  EXPECT_EQ(get_server_funny_min(refnum_), 2);

  run("AWAY", "back later");
  EXPECT_STREQ(get_server_away_message(refnum_), "back later");
  run("AWAY", "");
  EXPECT_EQ(get_server_away_message(refnum_), nullptr);
}

TEST_F(ServerMsgCommandsTest, PretendHandsTheLineToTheParser) {
  make_paired_server();
  run("PRETEND", ":irc.cmd.test 311 me bob u h * :Real Name");
  EXPECT_EQ(shown, Lines{"*** bob is u@h (Real Name)"});
  EXPECT_EQ(from_server, refnum_);

  get_server(refnum_)->des = -1;
  shown.clear();
  run("PRETEND", ":irc.cmd.test 311 me bob u h * :Real Name");
  EXPECT_EQ(shown, Lines{"*** Server 0 is not connected"});
  get_server(refnum_)->des = pair_[0];
}

TEST_F(ServerMsgCommandsTest, WhoisOfASecondClientOnNgircd) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  RawClient bob;
  ASSERT_TRUE(bob.connect(peer.port(), "bob"));
  irc_peer_init_engine();
  set_var_value(DEFAULT_USERNAME_VAR, "zelk", 0);
  set_var_value(DEFAULT_REALNAME_VAR, "zelk tester", 0);
  strcpy(nickname, "zelktest");
  strcpy(hostname, "zelkhost");

  refnum_ = str_to_newserv(("127.0.0.1:" + std::to_string(peer.port())).c_str());
  grab_server_address(refnum_);
  irc_peer_pump([&] { return get_server_state(refnum_) == SERVER_ACTIVE; }, 10);
  ASSERT_EQ(get_server_state(refnum_), SERVER_ACTIVE);

  shown.clear();
  run("WHOIS", "bob");
  irc_peer_pump([] { return shown_containing("End of WHOIS"); }, 5);
  EXPECT_TRUE(shown_containing("*** bob is ~bob@")) << testing::PrintToString(shown);
  EXPECT_TRUE(shown_containing("*** on irc via server " + peer.name() + " ("))
      << testing::PrintToString(shown);
  EXPECT_TRUE(shown_containing("*** bob End of WHOIS list")) << testing::PrintToString(shown);
}

}  // namespace
