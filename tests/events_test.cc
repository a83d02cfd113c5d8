// Channel and user events from a real server: our JOIN makes the channel and binds it to the
// window, and another client's join, modes, nick change, kick, part and quit keep the nick list
// in step and show their lines. A scripted server covers KILL and the short lines.
#include "events.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "alloc.h"
#include "channels.h"
#include "hook.h"
#include "irc_peer.h"
#include "isupport.h"
#include "list.h"
#include "newio.h"
#include "outbound.h"
#include "parse.h"
#include "server.h"
#include "server_connect.h"
#include "server_fixture.h"
#include "server_session.h"
#include "vars.h"
#include "window_test_screen.h"
#include "window_update.h"

namespace {

std::string nick_list(const char *channel, int server) {
  char *list = create_nick_list(channel, server);
  std::string text = list ? list : "";
  new_free(&list);
  return text;
}

class EventsTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    irc_peer_init_engine();
    set_test_identity();
    from_server = primary_server = -2;
    window_ = new_window(screen);
  }
  void TearDown() override {
    remove_channel(nullptr, 0);
    reset_test_servers();
    WindowScreenTest::TearDown();
  }

  // Connects the window's server to the port and waits for registration.
  int connect_to(int port) {
    int refnum = str_to_newserv(("127.0.0.1:" + std::to_string(port)).c_str());
    set_window_server(window_, refnum);
    grab_server_address(refnum);
    irc_peer_pump([&] { return get_server_state(refnum) == SERVER_ACTIVE; }, 10);
    return refnum;
  }

  // Pumps until a line containing text was shown.
  bool shows(const std::string &text) {
    irc_peer_pump([&] { return was_said(text); }, 5);
    return was_said(text);
  }

  int window_ = -1;
};

TEST_F(EventsTest, MembershipAndModesFollowTheServer) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  int server = connect_to(peer.port());
  ASSERT_EQ(get_server_state(server), SERVER_ACTIVE);

  // Our JOIN: the channel exists, is bound to the window, and is its current channel.
  send_to_aserver(server, "JOIN #zelk");
  ASSERT_TRUE(shows("zelktest (")) << "no join line";
  EXPECT_TRUE(was_said("has joined channel #zelk"));
  EXPECT_TRUE(im_on_channel("#zelk", server));
  EXPECT_EQ(get_channel_window("#zelk", server), window_);
  EXPECT_STREQ(window_current_channel(window_, server), "#zelk");
  irc_peer_pump([&] { return nick_list("#zelk", server) == "zelktest"; }, 5);
  EXPECT_EQ(nick_list("#zelk", server), "zelktest");
  from_server = server;
  EXPECT_EQ(get_channel_oper("#zelk", server), 1);  // the first on a channel is its operator
  from_server = -2;

  RawClient other;
  ASSERT_TRUE(other.connect(peer.port(), "other"));
  ASSERT_TRUE(other.send_line("JOIN #zelk"));
  ASSERT_TRUE(shows("other (")) << "no join line for the other user";
  EXPECT_EQ(nick_list("#zelk", server), "other zelktest");
  EXPECT_NE(fetch_userhost(server, "#zelk", "other"), nullptr);

  // Modes: op, voice, key and limit.
  struct ModeCase {
    const char *sent;
    const char *shown;
  } modes[] = {
      {"MODE #zelk +o other", "Mode change \"+o other\" on channel #zelk by zelktest"},
      {"MODE #zelk -o+v other other", "Mode change \"-o+v other other\" on channel #zelk by"},
      {"MODE #zelk +k sesame", "Mode change \"+k sesame\" on channel #zelk by zelktest"},
      {"MODE #zelk +l 12", "Mode change \"+l 12\" on channel #zelk by zelktest"},
  };
  for (const ModeCase &c : modes) {
    SCOPED_TRACE(c.sent);
    send_to_aserver(server, "%s", c.sent);
    EXPECT_TRUE(shows(c.shown));
    if (c.sent == modes[0].sent) {
      from_server = server;
      EXPECT_EQ(is_chanop("#zelk", "other"), 1);
      from_server = -2;
    }
  }
  from_server = server;
  EXPECT_EQ(is_chanop("#zelk", "other"), 0);
  EXPECT_EQ(is_chanvoice("#zelk", "other"), 1);
  EXPECT_STREQ(get_channel_key("#zelk", server), "sesame");
  EXPECT_EQ(get_channel_limit("#zelk", server), 12);
  std::string mode = get_channel_mode("#zelk", server);
  EXPECT_NE(mode.find("kl"), std::string::npos) << mode;
  EXPECT_NE(mode.find(" sesame 12"), std::string::npos) << mode;
  from_server = -2;
  send_to_aserver(server, "MODE #zelk -k sesame");
  EXPECT_TRUE(shows("Mode change \"-k "));
  EXPECT_STREQ(get_channel_key("#zelk", server), "");

  // Nick change, part, rejoin, kick and quit of the other user.
  ASSERT_TRUE(other.send_line("NICK renamed"));
  EXPECT_TRUE(shows("other is now known as renamed"));
  EXPECT_EQ(nick_list("#zelk", server), "renamed zelktest");
  from_server = server;
  EXPECT_EQ(is_chanvoice("#zelk", "renamed"), 1);  // the record moved with its status
  from_server = -2;

  ASSERT_TRUE(other.send_line("PART #zelk :off now"));
  EXPECT_TRUE(shows("renamed has left channel #zelk because (off now)"));
  EXPECT_EQ(nick_list("#zelk", server), "zelktest");

  ASSERT_TRUE(other.send_line("JOIN #zelk"));
  ASSERT_TRUE(shows("renamed (")) << "no second join";
  send_to_aserver(server, "KICK #zelk renamed :behave");
  EXPECT_TRUE(shows("renamed has been kicked off channel #zelk by zelktest (behave)"));
  EXPECT_EQ(nick_list("#zelk", server), "zelktest");

  ASSERT_TRUE(other.send_line("JOIN #zelk"));
  ASSERT_TRUE(other.wait_for("JOIN", 5));
  irc_peer_pump([&] { return nick_list("#zelk", server) == "renamed zelktest"; }, 5);
  ASSERT_TRUE(other.send_line("QUIT :gone fishing"));
  EXPECT_TRUE(shows("Signoff: renamed ("));
  EXPECT_EQ(nick_list("#zelk", server), "zelktest");

  // Our own part removes the channel.
  send_to_aserver(server, "PART #zelk");
  EXPECT_TRUE(shows("zelktest has left channel #zelk"));
  EXPECT_FALSE(im_on_channel("#zelk", server));
  EXPECT_EQ(window_current_channel(window_, server), nullptr);
}

// A lost connection takes its channels along: CHANNEL_LOST for each, the window forgets them and
// the channels it waited for, and neither the reconnect nor a change of server leaves a stale one.
TEST_F(EventsTest, ALostServerTakesItsChannelsAlong) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  int server = connect_to(peer.port());
  ASSERT_EQ(get_server_state(server), SERVER_ACTIVE);
  send_to_aserver(server, "JOIN #t");
  ASSERT_TRUE(shows("has joined channel #t"));
  add_to_list(&win(window_)->waiting_chans, "#later", nullptr);
  watch_hook(kHookChannelLost, "LOST");

  // The connection breaks under the client.
  shutdown(get_server(server)->des, SHUT_RD);
  irc_peer_pump([&] { return get_server_state(server) == SERVER_CLOSED; }, 5);
  EXPECT_TRUE(was_said("Connection closed from 127.0.0.1")) << testing::PrintToString(said);
  std::string user = std::to_string(get_window_user_refnum(window_));
  EXPECT_EQ(hooks, std::vector<std::string>{"LOST " + std::to_string(server) + " #t " + user});
  EXPECT_FALSE(im_on_channel("#t", server));
  EXPECT_EQ(window_current_channel(window_, server), nullptr);
  EXPECT_EQ(win(window_)->waiting_chans, nullptr);

  // Each pass of the main loop checks the servers, then the channels' windows.
  auto pass_until = [&](const std::function<bool()> &done) {
    return irc_peer_pump(
        [&] {
          window_check_servers();
          window_check_channels();
          return done();
        },
        10);
  };
  RawClient watcher;  // the nickname is free once ngircd has seen the old connection end
  ASSERT_TRUE(watcher.connect(peer.port(), "watcher"));
  for (int tries = 0; tries < 50; tries++) {
    std::string line;
    ASSERT_TRUE(watcher.send_line("ISON zelktest"));
    ASSERT_TRUE(watcher.wait_for(" 303 ", 5, &line));
    if (line.find("zelktest") == std::string::npos) break;
    usleep(100 * 1000);
  }
  set_server_state(server, SERVER_RECONNECT);
  ASSERT_TRUE(pass_until([&] { return get_server_state(server) == SERVER_ACTIVE; }));
  EXPECT_FALSE(im_on_channel("#t", server));
  EXPECT_EQ(window_current_channel(window_, server), nullptr);

  // On a channel again, the window moves to another server: the server check closes the old
  // one, whose channel goes with it.
  send_to_aserver(server, "JOIN #t");
  ASSERT_TRUE(shows("has joined channel #t"));
  int other = str_to_newserv(("127.0.0.1:" + std::to_string(irc_peer_free_port())).c_str());
  change_window_server(server, other);
  EXPECT_TRUE(pass_until([&] { return get_server_state(server) == SERVER_CLOSED; }));
  EXPECT_FALSE(im_on_channel("#t", server));
  EXPECT_EQ(get_channel_window("#t", server), -1);
}

// A second server family: InspIRCd maps case as rfc1459 ([ and { are one letter), gives every
// status of a nick in NAMES once asked with NAMESX, and delivers messages to a channel's operators
// (STATUSMSG).
TEST_F(EventsTest, InspircdCaseMappingPrefixesAndStatusMessages) {
  InspircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  RawClient buddy;
  ASSERT_TRUE(buddy.connect(peer.port(), "buddy"));
  ASSERT_TRUE(buddy.send_line("JOIN #ZELK{1}"));
  ASSERT_TRUE(buddy.send_line("MODE #ZELK{1} +v buddy"));
  ASSERT_TRUE(buddy.wait_for("MODE", 5));

  int server = connect_to(peer.port());
  ASSERT_EQ(get_server_state(server), SERVER_ACTIVE);
  EXPECT_STREQ(get_server_005(server, "CASEMAPPING"), "rfc1459");
  send_to_aserver(server, "PROTOCTL NAMESX");
  send_to_aserver(server, "JOIN #zelk[1]");
  ASSERT_TRUE(shows("has joined channel #ZELK{1}"));
  EXPECT_TRUE(im_on_channel("#zelk[1]", server));
  EXPECT_TRUE(im_on_channel("#Zelk{1}", server));
  irc_peer_pump([&] { return nick_list("#zelk[1]", server) == "buddy zelktest"; }, 5);
  EXPECT_EQ(nick_list("#zelk[1]", server), "buddy zelktest");
  from_server = server;
  EXPECT_EQ(is_chanop("#zelk[1]", "buddy"), 1);
  EXPECT_EQ(is_chanvoice("#zelk[1]", "buddy"), 1);  // "@+buddy", not a bare "@" leaving it unknown
  from_server = -2;

  // Made an operator, the client gets what is sent to the channel's operators, as a public
  // message of its current channel (not a group message to "@#zelk[1]").
  ASSERT_TRUE(buddy.send_line("MODE #ZELK{1} +o zelktest"));
  ASSERT_TRUE(shows("Mode change \"+o zelktest\" on channel #ZELK{1} by buddy"));
  ASSERT_TRUE(buddy.send_line("PRIVMSG @#zelk[1] :ops only"));
  EXPECT_TRUE(shows("<buddy> ops only")) << testing::PrintToString(said);
}

// What ngircd will not send on request: status marks on JOIN, another user's KILL, short lines.
TEST_F(EventsTest, KicksKillsAndShortLines) {
  FakeServer fake;
  ASSERT_TRUE(fake.start({
      {FakeStep::kExpect, "USER"},
      {FakeStep::kSend, ":fake.test 001 zelktest :Welcome\r\n"},
      {FakeStep::kExpect, "JOIN #a"},
      {FakeStep::kSend,
       ":zelktest!z@h JOIN #a\r\n:op!o@h JOIN :#a\007ov\r\n:bob!b@h JOIN #a\r\n"
       ":op!o@h KILL bob :fake.test!op (flooding)\r\n"},
      {FakeStep::kExpect, "PING :checked"},
      {FakeStep::kSend, ":op!o@h KICK #a\r\n:op!o@h KICK #a zelktest :out\r\n"},
      {FakeStep::kExpect, "QUIT"},
  }));
  int server = connect_to(fake.port());
  ASSERT_EQ(get_server_state(server), SERVER_ACTIVE);
  send_to_aserver(server, "JOIN #a");

  // A JOIN marked with 0x07 and "ov" gives op and voice and shows both.
  EXPECT_TRUE(shows("op (o@h) has joined channel #a (+o) (+v)"));
  // The KILL of bob is bob's signoff, not the killer's; op stays on the channel.
  EXPECT_TRUE(shows("Signoff: bob (Killed by op (fake.test!op (flooding)))"));
  EXPECT_FALSE(was_said("Signoff: op"));
  EXPECT_EQ(nick_list("#a", server), "op");  // we join the list with the NAMES reply
  from_server = server;
  EXPECT_EQ(is_chanop("#a", "op"), 1);
  EXPECT_EQ(is_chanvoice("#a", "op"), 1);
  from_server = -2;
  send_to_aserver(server, "PING :checked");

  // A KICK without its victim is an odd line; our own kick removes the channel.
  EXPECT_TRUE(shows("Odd server stuff: \"KICK #a\" (op)"));
  EXPECT_TRUE(shows("You have been kicked off channel #a by op (out)"));
  EXPECT_FALSE(im_on_channel("#a", server));
}

// Handlers called directly, as the parser would: MODE_STRIPPED for each letter, leading empty
// arguments, a MODE without mode text.
TEST_F(EventsTest, ModeStripperRaisesOnePerLetter) {
  from_server = str_to_newserv("irc.strip.test");
  set_var_value(MODE_STRIPPER_VAR, "ON", 0);
  watch_hook(kHookModeStripped, "STRIP");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> hooks;
  } cases[] = {
      {{"#c", "+ov-k", "a", "b", "key"},
       {"STRIP op #c +o a", "STRIP op #c +v b", "STRIP op #c -k key"}},
      {{"#c", "-l"}, {"STRIP op #c -l"}},
      {{"", "", "me", "+i-w"}, {"STRIP op me +i", "STRIP op me -w"}},
      {{"#c"}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + std::to_string(c.args.size()));
    // The words lie in one buffer, as in the parser's copy of the line, so that they can be
    // joined in place.
    std::string line;
    for (const std::string &word : c.args) line += word + '\0';
    std::vector<char *> args;
    for (size_t at = 0; at < line.size(); at += std::strlen(&line[at]) + 1)
      args.push_back(&line[at]);
    args.push_back(nullptr);
    hooks.clear();
    said.clear();
    p_mode("op", "MODE", args.data());
    EXPECT_EQ(hooks, c.hooks);
    if (!c.hooks.empty()) {
      EXPECT_TRUE(was_said("Mode change \""));
    }
  }
  EXPECT_TRUE(said.empty());  // a MODE without mode text shows nothing
}

}  // namespace
