// Notify on a socket pair: the NOTIFY command and its messages, the ISON check, sign-ons with and
// without the USERHOST step, sign-offs, the hooks and sightings in other traffic; then a second
// client signing on and off against ngircd.
#include "notify.h"

#include <gtest/gtest.h>

#include <string>

#include "alloc.h"
#include "queue_fixture.h"

namespace {

class NotifyTest : public QueueFixture {
 protected:
  void TearDown() override {
    set_var_value(NOTIFY_USERHOST_AUTOMATIC_VAR, "ON", 0);
    QueueFixture::TearDown();
  }
  std::string nicks(int showon) {
    char *list = get_notify_nicks(refnum_, showon);
    std::string text = list;
    new_free(&list);
    return text;
  }
};

TEST_F(NotifyTest, TheCommandKeepsTheList) {
  EXPECT_EQ(run("notify"), Lines{});
  EXPECT_EQ(run("notify joe,bob"), (Lines{"*** joe added to the notification list",
                                          "*** bob added to the notification list"}));
  EXPECT_EQ(sent(), Lines{"ISON joe bob"});
  EXPECT_EQ(run("notify a*b"), Lines{"*** Wildcards not allowed in NOTIFY nicknames!"});
  EXPECT_EQ(run("notify -joe"), Lines{"*** joe removed from notify list"});
  EXPECT_EQ(run("notify -joe"), Lines{"*** joe is not on the notify list"});
  EXPECT_EQ(run("notify"), Lines{"*** Currently absent: bob"});
  EXPECT_EQ(get_server(refnum_)->ison, std::string("bob"));
  EXPECT_EQ(run("notify -"), Lines{"*** Notify list cleared"});
  EXPECT_EQ(nicks(-1), "");
}

TEST_F(NotifyTest, SignonWaitsForTheUserhostAndSignoffComesOnce) {
  run("notify joe bob");
  sent();
  EXPECT_EQ(feed(":irc.queue.test 303 me :joe"), Lines{});
  EXPECT_EQ(sent(), Lines{"USERHOST joe"});
  EXPECT_EQ(feed(":irc.queue.test 302 me :Joe=+j@joe.host"),
            Lines{"*** Signon by Joe!j@joe.host detected"});
  EXPECT_EQ(nicks(1), "Joe");
  EXPECT_EQ(run("notify"), (Lines{"*** Currently present: Joe", "*** Currently absent: bob"}));

  // The periodic check asks for the whole list; an answer without joe is his sign-off, once.
  notify_systimer();
  EXPECT_EQ(sent(), Lines{"ISON bob joe"});
  EXPECT_EQ(feed(":irc.queue.test 303 me :"), Lines{"*** Signoff by joe detected"});
  notify_systimer();
  EXPECT_EQ(feed(":irc.queue.test 303 me :"), Lines{});
}

TEST_F(NotifyTest, SignonAtOnceWithoutTheUserhostStep) {
  set_var_value(NOTIFY_USERHOST_AUTOMATIC_VAR, "OFF", 0);
  run("notify joe");
  EXPECT_EQ(feed(":irc.queue.test 303 me :joe"), Lines{"*** Signon by joe detected"});
  // A message from him is no news; a QUIT is his sign-off.
  EXPECT_EQ(feed(":joe!j@h PRIVMSG me :hi").size(), 1u);
  EXPECT_EQ(feed(":joe!j@h QUIT :bye"),
            (Lines{"*** Signoff: joe (bye)", "*** Signoff by joe detected"}));
}

TEST_F(NotifyTest, AHookThatSuppressesKeepsTheState) {
  watch(kHookNotifySignon, "SIGNON", true);
  run("notify joe");
  feed(":irc.queue.test 303 me :joe");
  sent();
  EXPECT_EQ(feed(":irc.queue.test 302 me :joe=+j@h"), Lines{});
  EXPECT_EQ(hooks, Lines{"SIGNON joe j@h"});
  EXPECT_EQ(nicks(1), "joe");
  // Seen in other traffic, a nick is reported with its user@host at once.
  run("notify ann");
  sent();
  feed(":ann!a@ann.host PRIVMSG me :hello");
  EXPECT_EQ(sent(), Lines{"USERHOST ann"});
}

// Against ngircd: the second client signs on and off between two checks.
TEST_F(NotifyTest, SignonAndSignoffAgainstNgircd) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  set_test_identity();
  int refnum = connect_test_server(peer.port());
  ASSERT_EQ(get_server_state(refnum), SERVER_ACTIVE);
  set_server_autoclose(refnum, 0);
  from_server = refnum;
  parse_block("notify buddy", "", 0);
  auto count = [](const std::string &text) {
    int n = 0;
    for (const std::string &line : shown)
      if (line.find(text) != std::string::npos) n++;
    return n;
  };
  irc_peer_pump([] { return false; }, 0.5);
  RawClient buddy;
  ASSERT_TRUE(buddy.connect(peer.port(), "buddy"));
  notify_systimer();
  irc_peer_pump([&] { return count("Signon by buddy") == 1; }, 5);
  EXPECT_EQ(count("Signon by buddy!~buddy@127.0.0.1 detected"), 1) << all_shown();
  buddy.send_line("QUIT :bye");
  buddy.close();
  irc_peer_pump([] { return false; }, 0.5);
  for (int check = 0; check < 2; check++) {
    notify_systimer();
    irc_peer_pump([] { return false; }, 1);
  }
  EXPECT_EQ(count("Signoff by buddy detected"), 1) << all_shown();
  EXPECT_EQ(count("Signon by buddy"), 1);
}

}  // namespace
