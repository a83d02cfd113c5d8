// The WHO queue: requests as sent, piggybacking, the filters, the reply format, the end reply's
// target bookkeeping and the script blocks on a socket pair; then WHO against ngircd with a second
// client on the channel, and the extended form against InspIRCd.
#include "who.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "channels.h"
#include "irc_peer.h"
#include "queue_fixture.h"
#include "window_test_screen.h"

namespace {

class WhoTest : public QueueFixture {
 protected:
  void TearDown() override {
    remove_channel(nullptr, 0);
    QueueFixture::TearDown();
  }
  static std::string reply(const char *channel, const char *nick, const char *status) {
    return std::string(":irc.queue.test 352 me ") + channel + " ~" + nick + " " + nick +
           ".host irc.queue.test " + nick + " " + status + " :0 Real " + nick;
  }
  static std::string end(const char *target) {
    return std::string(":irc.queue.test 315 me ") + target + " :End of WHO list";
  }
};

TEST_F(WhoTest, RequestsAsSent) {
  struct Case {
    const char *args;
    Lines said;
    Lines sent;
  } cases[] = {
      {"#a", {}, {"WHO #a "}},
      {"-o", {}, {"WHO *.* o"}},
      {"-oper -u-i #a", {}, {"WHO #a ox"}},
      {"-ux #a %nuhr", {}, {"WHO #a %nuhr"}},
      {"-o -ux #a %nuhr", {}, {"WHO #a o%nuhr"}},
      {"#a -u-i -ux %nuhr", {}, {"WHO #a x%nuhr"}},
      {"-dx two #a,#b", {}, {"WHO two #a,#b"}},
      {"-operspy #a", {}, {"OPERSPY WHO #a "}},
      {"-literal #a  o extra", {}, {"WHO #a  o extra"}},
      {"*", {"*** You are not on a channel.  Use /WHO ** to see everybody."}, {}},
      {"", {"*** No argument specified"}, {}},
      {"-bogus #a", {"*** Unknown or missing flag"}, {}},
      {"-nick", {"*** WHO -NICK: missing arguement"}, {}},
      {"-line #a", {"*** Need {...} argument for -LINE argument."}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(run(std::string("who ") + c.args), c.said);
    EXPECT_EQ(sent(), c.sent);
    run("who -flush");
  }
}

// Two requests for #a before any reply: one line, every reply shown once per request, and one
// end reply pops both, so the next request is sent again.
TEST_F(WhoTest, ASecondRequestPiggybacks) {
  run("who #a;who #a");
  EXPECT_EQ(sent(), Lines{"WHO #a "});
  std::string line = "#a\tbob       H   ~bob@bob.host (0 Real bob)";
  EXPECT_EQ(feed(reply("#a", "bob", "H")), (Lines{line, line}));
  EXPECT_EQ(feed(end("#a")), (Lines{"*** irc.queue.test #a End of WHO list",
                                    "*** irc.queue.test #a End of WHO list"}));
  run("who #a");
  EXPECT_EQ(sent(), Lines{"WHO #a "});
  set_var_value(CHANNEL_NAME_WIDTH_VAR, "4", 0);
  EXPECT_EQ(feed(reply("#alpha", "bob", "H@")),
            (Lines{"#alp bob       H@  ~bob@bob.host (0 Real bob)"}));
  set_var_value(CHANNEL_NAME_WIDTH_VAR, "0", 0);
}

TEST_F(WhoTest, FiltersChooseTheLinesShown) {
  struct Case {
    const char *options;
    Lines shown_nicks;
  } cases[] = {
      {"-chops", {"op"}},        {"-nochops", {"plain", "gone"}},
      {"-away", {"gone"}},       {"-here", {"op", "plain"}},
      {"-oper", {"op"}},         {"-lusers", {"plain", "gone"}},
      {"-nick pl*", {"plain"}},  {"-hosts g*", {"gone"}},
      {"-realname *op", {"op"}}, {"-name ~o*", {"op"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.options);
    run(std::string("who ") + c.options + " #a");
    Lines nicks;
    for (auto [nick, status] : {std::pair{"op", "H*@"}, {"plain", "H"}, {"gone", "G"}}) {
      Lines one = feed(reply("#a", nick, status));
      if (!one.empty()) nicks.push_back(nick);
    }
    EXPECT_EQ(nicks, c.shown_nicks);
    feed(end("#a"));
    sent();
  }
}

TEST_F(WhoTest, TheEndReplyEndsItsTargets) {
  // The server names another target: the head request ends all the same.
  run("who #a");
  feed(end("#b"));
  run("who #a");
  EXPECT_EQ(sent(), (Lines{"WHO #a ", "WHO #a "}));
  feed(end("#a"));

  // One target of a comma-separated request ends: the request stays for the other.
  run("who #a,#b");
  EXPECT_EQ(feed(end("#a")),
            (Lines{"*** irc.queue.test #a End of WHO list",
                   "WHOEND: Caution -- not popping off who queue -- [#b] is left on target list"}));
  EXPECT_EQ(feed(reply("#b", "bob", "H")).size(), 1u);
  feed(end("#b"));
  // Nothing queued: an unrequested reply and end are shown as they come.
  EXPECT_EQ(feed(reply("#c", "bob", "H")).size(), 1u);
  EXPECT_EQ(feed(end("#c")).size(), 1u);
}

TEST_F(WhoTest, BlocksRunForEachLineAndAtTheEnd) {
  run("who -line {echo line $0 $1 $2} -end {echo end $*} #a");
  EXPECT_EQ(feed(reply("#a", "bob", "H")), Lines{"line #a bob H"});
  EXPECT_EQ(feed(end("#a")), Lines{"end irc.queue.test #a End of WHO list"});
}

// A request without a target of its own ends at its end reply, and the next request is sent,
// answered and ended as usual: its filters apply and its block runs. No flush between the rows.
TEST_F(WhoTest, ARequestWithoutATargetEndsAtItsEndReply) {
  struct Case {
    const char *args;
    const char *sent;
    const char *end_target;
  } cases[] = {
      {"-literal #a o", "WHO #a o", "#a"},
      {"-ux bob", "WHO bob ", "bob"},
      {"-here", "WHO  ", "*"},
      {"-ux", "WHO ", "*"},
      {"-ux #a %nuhr", "WHO #a %nuhr", "#a"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    run(std::string("who ") + c.args);
    EXPECT_EQ(sent(), Lines{c.sent});
    feed(reply("#a", "bob", "H"));
    feed(end(c.end_target));
    run("who -chops -end {echo done $1} #b");
    EXPECT_EQ(sent(), Lines{"WHO #b "});
    EXPECT_EQ(feed(reply("#b", "plain", "H")), Lines{});
    EXPECT_EQ(feed(reply("#b", "op", "H@")).size(), 1u);
    EXPECT_EQ(feed(end("#b")), Lines{"done #b"});
  }
  EXPECT_EQ(run("who -diagnose"), Lines{});
}

// A flush tells the C callbacks that their requests are over.
TEST_F(WhoTest, AFlushEndsTheCallbacks) {
  static Lines ended;
  ended.clear();
  WhoCallback record_end = [](int, const char *, const char *, char **args) {
    ended.push_back(std::string(args[0]) + " " + args[1]);
  };
  whobase(refnum_, "#a", nullptr, record_end);
  whobase(refnum_, "#b", nullptr, record_end);
  EXPECT_EQ(run("who -flush"), Lines{"Who queue for server [0] purged"});
  EXPECT_EQ(ended, (Lines{"#a who_queue_flush", "#b who_queue_flush"}));
  sent();
  run("who -end {echo done $1} #c");
  EXPECT_EQ(sent(), Lines{"WHO #c "});
  EXPECT_EQ(feed(end("#c")), Lines{"done #c"});
}

// An error reply ends a -dx request without a word.
TEST_F(WhoTest, AnErrorEndsADxRequest) {
  run("who -end {echo gone $*} -dx two #gone");
  sent();
  EXPECT_EQ(fake_who_end(refnum_, "irc.queue.test", "403", "#go"), 1);
  EXPECT_EQ(shown, Lines{"gone irc.queue.test #gone"});
  EXPECT_EQ(fake_who_end(refnum_, "irc.queue.test", "403", nullptr), 0);
}

// With XDEBUG WHO_QUEUE every step goes to "who.log"; turned off, the log is closed.
TEST_F(WhoTest, TheTraceGoesToWhoLog) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("who_log_" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path saved = fs::current_path();
  fs::current_path(dir);
  x_debug |= kXdebugWhoQueue;
  run("who #a");
  feed(end("#a"));
  const char *const traced[][2] = {
      {"-away #a", "WHOBASE: Setting WHO_AWAY flag"},
      {"-chops #a", "WHOBASE: Setting WHO_CHOPS flag"},
      {"-here #a", "WHOBASE: setting WHO_HERE flag"},
      {"-lusers #a", "WHOBASE: Setting WHO_LUSERS flag"},
      {"-nochops #a", "WHOBASE: Setting WHO_NOCHOPS flag"},
      {"-oper", "WHOBASE: Setting WHO_OPS flag"},
      {"-oper", "WHOBASE: Fallback to WHO *.*"},
      {"-operspy #a", "WHOBASE: Setting WHO_OPERSPY flag"},
      {"-u-i #a", "WHOBASE: Setting WHO_INVISIBLE flag"},
      {"-hosts h*", "WHOBASE: Setting -HOST argument [h*]"},
      {"-hosts", "WHOBASE: -HOST missing argument"},
      {"-name n*", "WHOBASE: Setting -NAME argument [n*]"},
      {"-name", "WHOBASE: -NAME missing argument"},
      {"-nick k*", "WHOBASE: Setting -NICK argument [k*]"},
      {"-nick", "WHOBASE: -NICK missing argument"},
      {"-realname r*", "WHOBASE: Setting -REALNAME [r*]"},
      {"-realname", "WHOBASE: -REALNAME missing argument"},
      {"-servers s*", "WHOBASE: Setting -SERVERS [s*]"},
      {"-servers", "WHOBASE: -SERVERS missing argument"},
      {"- #a", "WHOBASE: empty argument. punting."},
      {"#a,#x", "(target was not included in comma-set: [#y])!"},
  };
  for (const auto &row : traced) {
    run(std::string("who ") + row[0]);
    feed(end("#y"));
  }
  x_debug &= ~kXdebugWhoQueue;
  run("who #b");
  std::ifstream in(dir / "who.log");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("] WHO #a "), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Popping off for server [0]"), std::string::npos);
  for (const auto &row : traced) EXPECT_NE(text.str().find(row[1]), std::string::npos) << row[1];
  EXPECT_EQ(text.str().find("#b"), std::string::npos);
  fs::current_path(saved);
  fs::remove_all(dir);
}

// Against ngircd: the line format of a real reply, and two requests answered by one.
class WhoPeerTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    irc_peer_init_engine();
    set_test_identity();
    init_commands();
    from_server = primary_server = -2;
    window_ = new_window(screen);
    saved_screen_ = output_outside.screen;
    output_outside.screen = [](const char *line) { lines.push_back(line); };
    lines.clear();
  }
  void TearDown() override {
    remove_channel(nullptr, 0);
    reset_test_servers();
    output_outside.screen = saved_screen_;
    WindowScreenTest::TearDown();
  }
  static int count(const std::string &text) {
    int n = 0;
    for (const std::string &line : lines)
      if (line.find(text) != std::string::npos) n++;
    return n;
  }

  // Starts `peer`, joins a second client "buddy" to #t there and connects the client to it;
  // gives the new server's refnum, or -1 when any of it failed.
  template <class Peer>
  int connect_with_buddy(Peer &peer, RawClient &buddy) {
    if (!peer.start()) {
      ADD_FAILURE() << peer.error();
      return -1;
    }
    if (!buddy.connect(peer.port(), "buddy") || !buddy.send_line("JOIN #t") ||
        !buddy.wait_for("366", 5))
      return -1;
    int refnum = str_to_newserv(("127.0.0.1:" + std::to_string(peer.port())).c_str());
    set_window_server(window_, refnum);
    grab_server_address(refnum);
    irc_peer_pump([&] { return get_server_state(refnum) == SERVER_ACTIVE; }, 10);
    return get_server_state(refnum) == SERVER_ACTIVE ? refnum : -1;
  }

  static inline Lines lines;
  int window_ = -1;
  void (*saved_screen_)(const char *) = nullptr;
};

TEST_F(WhoPeerTest, WhoAgainstNgircd) {
  NgircdPeer peer;
  RawClient buddy;
  int refnum = connect_with_buddy(peer, buddy);
  ASSERT_NE(refnum, -1);

  from_server = refnum;
  lines.clear();
  parse_block("who #t;who #t", "", 0);
  irc_peer_pump([&] { return count("End of WHO list") == 2; }, 5);
  std::string line = "#t\tbuddy     H@  ~buddy@127.0.0.1 (0 raw test client)";
  EXPECT_EQ(count(line), 2) << testing::PrintToString(lines);
  EXPECT_EQ(count("End of WHO list"), 2);
  // Both requests are gone: the next one is answered once.
  lines.clear();
  from_server = refnum;
  parse_block("who -end {echo done $1} #t", "", 0);
  irc_peer_pump([&] { return count("done") == 1; }, 5);
  EXPECT_EQ(lines, (Lines{line, "done #t"}));
}

// Against InspIRCd, which answers the extended form: the -ux request with its target and fields
// gets 354 lines and its end, and the request after it is answered as usual.
TEST_F(WhoPeerTest, TheExtendedFormAgainstInspircd) {
  InspircdPeer peer;
  RawClient buddy;
  int refnum = connect_with_buddy(peer, buddy);
  ASSERT_NE(refnum, -1);

  from_server = refnum;
  lines.clear();
  parse_block(
      "who -end {echo ux $1} -ux #t %nuhr;who -o -ux buddy %nuhr;who -end {echo after $1} #t", "",
      0);
  irc_peer_pump([&] { return count("after #t") == 1; }, 5);
  // The -o request finds no IRC operator: only its end shows.
  EXPECT_EQ(lines, (Lines{"*** buddy 127.0.0.1 buddy raw test client", "ux #t",
                          "*** irc.insp.test buddy End of /WHO list.",
                          "#t\tbuddy     H@  buddy@127.0.0.1 (0 raw test client)", "after #t"}));
}

}  // namespace
