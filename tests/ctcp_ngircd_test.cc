// CTCP and encrypted messages against a real ngircd, as other software sees them: the engine is
// logged in as several users at once (each connection its own window and nick, so each acts as
// a client of its own), next to a raw client that shows what the server relays.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "channels.h"
#include "commands.h"
#include "ctcp.h"
#include "hook.h"
#include "irc_peer.h"
#include "message_crypt.h"
#include "outbound.h"
#include "recode.h"
#include "server.h"
#include "server_connect.h"
#include "server_fixture.h"
#include "server_session.h"
#include "ssl.h"
#include "symbol_table.h"
#include "vars.h"
#include "window.h"
#include "window_layout.h"
#include "window_test_screen.h"

namespace {

class CtcpNgircdTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    irc_peer_init_engine();
    set_test_identity();
    ASSERT_EQ(ssl_load_providers(), 0);
    init_recodings();
    init_commands();
    init_ctcp();
    from_server = primary_server = -2;
    ASSERT_TRUE(peer_.start()) << peer_.error();
    ASSERT_TRUE(raw_.connect(peer_.port(), "raw"));
  }
  void TearDown() override {
    clear_crypto_list();
    remove_channel(nullptr, 0);
    reset_test_servers();
    WindowScreenTest::TearDown();
  }

  // A connection as nick in a window of its own, registered, on the channel.
  int client(const std::string &nick, const char *channel) {
    int window = new_window(screen);
    int refnum =
        str_to_newserv(("127.0.0.1:" + std::to_string(peer_.port()) + "::" + nick).c_str());
    set_window_server(window, refnum);
    windows_[refnum] = window;
    grab_server_address(refnum);
    irc_peer_pump([&] { return get_server_state(refnum) == SERVER_ACTIVE; }, 10);
    EXPECT_EQ(get_server_state(refnum), SERVER_ACTIVE) << nick;
    send_to_aserver(refnum, "JOIN %s", channel);
    irc_peer_pump([&] { return im_on_channel(channel, refnum); }, 5);
    EXPECT_TRUE(im_on_channel(channel, refnum)) << nick;
    return refnum;
  }

  // Runs the command as the user of the connection types it in its window.
  void type(int refnum, const char *name, const std::string &args) {
    make_window_current_by_refnum(windows_[refnum]);
    from_server = refnum;
    BuiltinCommand handler = nullptr;
    get_cmd_alias(name, nullptr, &handler);
    ASSERT_NE(handler, nullptr) << name;
    std::string copy = args;
    handler(name, copy.data(), nullptr);
  }

  static int count_said(const std::string &line) {
    int n = 0;
    for (const std::string &text : said) n += text == line;
    return n;
  }
  // Pumps until the line was said `times` times in all.
  static bool shows(const std::string &line, int times = 1) {
    irc_peer_pump([&] { return count_said(line) >= times; }, 5);
    return count_said(line) >= times;
  }

  // The raw client's lines up to the answer of a PING of its own: what the server had relayed
  // to it by then.
  std::vector<std::string> raw_lines_so_far() {
    std::vector<std::string> lines;
    raw_.send_line("PING :zelk-mark");
    std::string line;
    while (raw_.read_line(&line, 5) && line.find("zelk-mark") == std::string::npos)
      lines.push_back(line);
    return lines;
  }

  NgircdPeer peer_;
  RawClient raw_;
  std::map<int, int> windows_;  // server refnum -> its window
};

TEST_F(CtcpNgircdTest, ActionsAndCtcpsLookRightToOtherClients) {
  ASSERT_TRUE(raw_.send_line("JOIN #test"));
  ASSERT_TRUE(raw_.wait_for(" 366 ", 5));
  int alice = client("alice", "#test");
  int bob = client("bob", "#test");

  // /me: the echo on our side, an action for the other zelk and a plain CTCP ACTION on the wire.
  said.clear();
  type(alice, "ME", "waves");
  EXPECT_EQ(count_said("* alice waves"), 1);
  std::string line;
  ASSERT_TRUE(raw_.wait_for("PRIVMSG #test", 5, &line));
  EXPECT_NE(line.find(":alice!"), std::string::npos) << line;
  EXPECT_EQ(line.substr(line.find(" PRIVMSG")), " PRIVMSG #test :\001ACTION waves\001");
  EXPECT_TRUE(shows("* alice waves", 2)) << "bob did not see the action";

  // An action from other software shows on both zelk sides.
  ASSERT_TRUE(raw_.send_line("PRIVMSG #test :\001ACTION waves back\001"));
  EXPECT_TRUE(shows("* raw waves back", 2));

  // A VERSION request is shown and never answered by itself; /ctcp asks, the reply is shown.
  ASSERT_TRUE(raw_.send_line("PRIVMSG alice :\001VERSION\001"));
  EXPECT_TRUE(shows("*** CTCP VERSION from raw"));
  for (const std::string &relayed : raw_lines_so_far())
    EXPECT_EQ(relayed.find("NOTICE"), std::string::npos) << relayed;
  type(alice, "CTCP", "raw version");
  ASSERT_TRUE(raw_.wait_for("PRIVMSG raw", 5, &line));
  EXPECT_NE(line.find(":\001VERSION\001"), std::string::npos) << line;
  ASSERT_TRUE(raw_.send_line("NOTICE alice :\001VERSION other 1.0\001"));
  EXPECT_TRUE(shows("*** CTCP VERSION reply from raw: other 1.0"));

  // /describe to a nick, /ping with the time.
  type(bob, "DESCRIBE", "raw hugs");
  ASSERT_TRUE(raw_.wait_for("PRIVMSG raw", 5, &line));
  EXPECT_EQ(line.substr(line.find(" PRIVMSG")), " PRIVMSG raw :\001ACTION hugs\001");
  type(bob, "PING", "raw");
  ASSERT_TRUE(raw_.wait_for("PRIVMSG raw", 5, &line));
  EXPECT_NE(line.find(":\001PING "), std::string::npos) << line;
}

TEST_F(CtcpNgircdTest, OnlyClientsWithTheKeyReadEncryptedMessages) {
  ASSERT_TRUE(raw_.send_line("JOIN #sec"));
  ASSERT_TRUE(raw_.wait_for(" 366 ", 5));
  int alice = client("alice", "#sec");
  int bob = client("bob", "#sec");
  watch_hook(kHookEncryptedPrivmsg, "ENCRYPTED_PRIVMSG");

  // alice and bob share the channel's key: each reads the other, the server relays ciphertext.
  type(alice, "ENCRYPT", "-aes #sec \"correct horse\"");
  type(alice, "MSG", "#sec meet at noon");
  EXPECT_TRUE(shows("<alice> meet at noon"));
  type(bob, "MSG", "#sec see you there");
  EXPECT_TRUE(shows("<bob> see you there"));
  for (const std::string &relayed : raw_lines_so_far()) {
    if (relayed.find("PRIVMSG #sec") == std::string::npos) continue;
    EXPECT_NE(relayed.find(":\001AES256-CBC "), std::string::npos) << relayed;
    EXPECT_EQ(relayed.find("noon"), std::string::npos) << relayed;
    EXPECT_EQ(relayed.find("there"), std::string::npos) << relayed;
  }

  // A long message arrives in pieces, each within the server's line and each readable.
  std::string text;
  for (int i = 0; text.size() < 1200; i++) text += "part" + std::to_string(i) + " ";
  said.clear();
  type(alice, "MSG", "#sec " + text);
  irc_peer_pump(
      [&] {
        std::string joined;
        for (const std::string &line : said)
          if (line.rfind("<alice> ", 0) == 0) joined += line.substr(8);
        return joined.size() >= text.size();
      },
      10);
  std::string joined;
  for (const std::string &line : said)
    if (line.rfind("<alice> ", 0) == 0) joined += line.substr(8);
  EXPECT_EQ(joined, text);
  EXPECT_FALSE(was_said("[ENCRYPTED MESSAGE]"));
  int pieces = 0;
  for (const std::string &relayed : raw_lines_so_far()) {
    if (relayed.find("PRIVMSG #sec") == std::string::npos) continue;
    pieces++;
    EXPECT_LE(relayed.size(), 510u);
    EXPECT_EQ(relayed.back(), '\001') << relayed;
  }
  EXPECT_GT(pieces, 2);

  // carol has no key for alice: she sees the placeholder and the hook, never the bytes.
  int carol = client("carol", "#carol");
  type(alice, "ENCRYPT", "-aes carol \"only alice knows\"");
  said.clear();
  hooks.clear();
  type(alice, "MSG", "carol psst");
  EXPECT_TRUE(shows("*alice* [ENCRYPTED MESSAGE]"));
  EXPECT_EQ(hooks, std::vector<std::string>{"ENCRYPTED_PRIVMSG alice carol [ENCRYPTED MESSAGE]"});
  EXPECT_GE(carol, 0);
}

}  // namespace
