// The ISON and USERHOST queues on a socket pair: how requests are cut and sent as replies come
// back, the 303 and 302 handling with blocks and callbacks, answers from the channels' memory;
// then USERHOST batches against ngircd.
#include "server_queues.h"

#include <gtest/gtest.h>

#include <string>

#include "channels.h"
#include "isupport.h"
#include "queue_fixture.h"
#include "server_session.h"
#include "timer.h"

namespace {

class ServerQueuesTest : public QueueFixture {
 protected:
  void TearDown() override {
    remove_channel(nullptr, 0);
    QueueFixture::TearDown();
  }
};

TEST_F(ServerQueuesTest, IsonRequestsAreCutAndSentInTurn) {
  run("ison a b c");
  EXPECT_EQ(sent(), Lines{"ISON a b c"});
  feed(":irc.queue.test 303 me :b");

  // 30 nicks of 9 characters with -len 100: every line's nick text stays below 100.
  std::string nicks;
  for (int i = 0; i < 30; i++) nicks += " nick" + std::to_string(10000 + i);
  run("ison -max 0 -len 100" + nicks);
  Lines lines = sent();
  ASSERT_EQ(lines.size(), 3u);
  size_t total = 0;
  for (const std::string &line : lines) {
    std::string text = line.substr(5);
    EXPECT_LT(text.size(), 100u) << line;
    total += (text.size() + 1) / 10;
  }
  EXPECT_EQ(total, 30u);
  for (int i = 0; i < 3; i++) feed(":irc.queue.test 303 me :");

  // With one request in flight at a time, the second waits for the first reply.
  run("ison -max 1 a;ison b");
  EXPECT_EQ(sent(), Lines{"ISON a"});
  feed(":irc.queue.test 303 me :");
  EXPECT_EQ(sent(), Lines{"ISON b"});
  feed(":irc.queue.test 303 me :");

  // Without arguments: our own nick.
  run("ison");
  EXPECT_EQ(sent(), Lines{"ISON me"});
}

TEST_F(ServerQueuesTest, IsonRepliesRunTheBlocks) {
  run("ison -oncmd {echo on $*} -offcmd {echo off $*} -end {echo end} a b c");
  EXPECT_EQ(feed(":irc.queue.test 303 me :b"), (Lines{"on b", "off a c", "end"}));
  run("ison a b");
  EXPECT_EQ(feed(":irc.queue.test 303 me :A"), Lines{"*** Currently online: A"});
  // Nothing asked: shown all the same.
  EXPECT_EQ(feed(":irc.queue.test 303 me :x"), Lines{"*** Currently online: x"});
  EXPECT_EQ(run("ison -oncmd"), Lines{"*** Need {...} argument for -ONCMD argument."});
}

TEST_F(ServerQueuesTest, UserhostRepliesAndTheirDisplay) {
  run("userhost alice bob");
  EXPECT_EQ(sent(), Lines{"USERHOST alice bob"});
  EXPECT_EQ(feed(":irc.queue.test 302 me :alice*=-u@h"),
            Lines{"*** alice is u@h (Is an IRC operator) (away) "});
  run("userhost alice bob -cmd {echo got $*}");
  EXPECT_EQ(feed(":irc.queue.test 302 me :alice=+u@h.example"),
            (Lines{"got alice - - u h.example ", "got bob - - <UNKNOWN> <UNKNOWN> "}));
  run("userhost alice");
  EXPECT_EQ(feed(":irc.queue.test 302 me :alice="),
            Lines{"Can't parse useless USERHOST reply [alice=]"});
  EXPECT_EQ(feed(":irc.queue.test 302 me :alice=+u@h"),
            Lines{"### Please don't /quote a server command that returns the 302 numeric."});
  EXPECT_EQ(run("userhost -cmd {echo x}"), (Lines{"*** USERHOST -cmd with no nicks specified"}));
  EXPECT_EQ(sent(), (Lines{"USERHOST alice bob", "USERHOST alice"}));
}

// Twelve nicks go out as 5, 5 and 2, each request after the previous reply.
TEST_F(ServerQueuesTest, UserhostBatchesWaitForTheirReplies) {
  std::string nicks;
  for (int i = 1; i <= 12; i++) nicks += " n" + std::to_string(i);
  run("userhost" + nicks);
  EXPECT_EQ(sent(), Lines{"USERHOST n1 n2 n3 n4 n5"});
  feed(":irc.queue.test 302 me :");
  EXPECT_EQ(sent(), Lines{"USERHOST n6 n7 n8 n9 n10"});
  feed(":irc.queue.test 302 me :");
  EXPECT_EQ(sent(), Lines{"USERHOST n11 n12"});
  feed(":irc.queue.test 302 me :");
  run("userhost -count 2 a b c;userhost -flush");
  EXPECT_EQ(sent(), Lines{"USERHOST a b"});
  feed(":irc.queue.test 302 me :");
  EXPECT_EQ(sent(), Lines{});
}

// A request that ends without its 302 (the server refuses the command, the user flushes, or no
// answer comes) no longer holds the queue: the next request is sent and answered.
TEST_F(ServerQueuesTest, AnUnansweredUserhostRequestEnds) {
  static struct timeval fake_now;
  fake_now = {1000, 0};
  auto saved_clock = timer_clock;
  timer_clock = [](struct timeval *tv) { *tv = fake_now; };
  struct Case {
    const char *request;
    const char *sent;
    const char *ending;  // a line from the server, or a statement
    Lines said;
  } cases[] = {
      {"userip bob",
       "USERIP bob",
       ":irc.queue.test 421 me USERIP :Unknown command",
       {"*** USERIP Unknown command"}},
      {"usrip bob",
       "USRIP bob",
       ":irc.queue.test 421 me usrip :Unknown command",
       {"*** usrip Unknown command"}},
      {"userhost bob", "USERHOST bob", "userhost -flush", {}},
      {"userhost bob",
       "USERHOST bob",
       "",
       {"*** No answer from server [0] to [USERHOST bob] in 30 seconds: the request is dropped"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.request);
    run(c.request);
    EXPECT_EQ(sent(), Lines{c.sent});
    // A refusal of another command leaves the request alone.
    feed(":irc.queue.test 421 me FOO :Unknown command");
    if (c.ending[0] == ':') {
      EXPECT_EQ(feed(c.ending), c.said);
    } else if (c.ending[0]) {
      EXPECT_EQ(run(c.ending), c.said);
    } else {
      fake_now.tv_sec += 29;
      shown.clear();
      ExecuteTimers();
      EXPECT_EQ(shown, Lines{});
      fake_now.tv_sec += 2;
      shown.clear();
      ExecuteTimers();
      EXPECT_EQ(shown, c.said);
    }
    run("userhost alice");
    EXPECT_EQ(sent(), Lines{"USERHOST alice"});
    EXPECT_EQ(feed(":irc.queue.test 302 me :alice=+u@h"), Lines{"*** alice is u@h "});
  }
  // Answered requests leave no time-out behind.
  fake_now.tv_sec += 60;
  shown.clear();
  ExecuteTimers();
  EXPECT_EQ(shown, Lines{});
  timer_clock = saved_clock;
}

// A nick whose user@host a channel knows is answered without asking the server.
TEST_F(ServerQueuesTest, KnownNicksAreAnsweredLocally) {
  add_channel("#c", refnum_);
  add_to_channel("#c", "bob", refnum_, 0, 0, 0, 0);
  add_userhost_to_channel("#c", "bob", refnum_, "~b@bob.host");
  run("assign more one two");
  EXPECT_EQ(run("userhost -extra more bob -cmd {echo $*}"), Lines{"bob - - ~b bob.host one two"});
  EXPECT_EQ(sent(), Lines{});
  // Without -cmd the server is asked, as with -direct.
  run("userhost bob;userhost -direct bob -cmd {echo $*}");
  EXPECT_EQ(sent(), Lines{"USERHOST bob"});
}

TEST_F(ServerQueuesTest, UseripAnswersCountOnlyWhenTheServerHasIt) {
  run("userip bob");
  EXPECT_EQ(sent(), Lines{"USERIP bob"});
  EXPECT_EQ(feed(":irc.queue.test 340 me :bob=+u@192.0.2.1"), Lines{"*** bob=+u@192.0.2.1"});
  set_server_005(refnum_, "USERIP", " ");
  EXPECT_EQ(feed(":irc.queue.test 340 me :bob=+u@192.0.2.1"), Lines{"*** bob is u@192.0.2.1 "});
}

TEST_F(ServerQueuesTest, RegistrationAsksForOurUserhost) {
  set_server_state(refnum_, SERVER_CONNECTING);
  server_is_registered(refnum_, "irc.queue.test", "me");
  Lines lines = sent();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "USERHOST me");
  feed(":irc.queue.test 302 me :me=+~zelk@client.example");
  EXPECT_STREQ(get_server_userhost(refnum_), "~zelk@client.example");
}

// Against ngircd: twelve nicks, one of them on, answered in three rounds.
TEST_F(ServerQueuesTest, UserhostBatchesAgainstNgircd) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  set_test_identity();
  RawClient buddy;
  ASSERT_TRUE(buddy.connect(peer.port(), "buddy"));
  int refnum = connect_test_server(peer.port());
  ASSERT_EQ(get_server_state(refnum), SERVER_ACTIVE);
  set_server_autoclose(refnum, 0);
  irc_peer_pump([] { return false; }, 0.5);  // our own USERHOST of the registration
  std::string nicks = " buddy";
  for (int i = 2; i <= 12; i++) nicks += " gone" + std::to_string(i);
  shown.clear();
  from_server = refnum;
  parse_block(("userhost" + nicks + " -cmd {echo got $0 $3}").c_str(), "", 0);
  irc_peer_pump([&] { return shown.size() == 12; }, 10);
  ASSERT_EQ(shown.size(), 12u) << all_shown();
  EXPECT_EQ(shown.front(), "got buddy ~buddy");
  EXPECT_EQ(shown.back(), "got gone12 <UNKNOWN>");
}

}  // namespace
