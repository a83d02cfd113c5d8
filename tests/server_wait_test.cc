// Server waits: the passive-wait and flush markers, and which answers are consumed.
#include "server_wait.h"

#include <string>
#include <vector>

#include "commands.h"
#include "server_fixture.h"
#include "wait_commands.h"

namespace {

using Lines = std::vector<std::string>;

class ServerWaitTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    paired_server("irc.message.test:6667");
    init_commands();
  }
};

TEST_F(ServerWaitTest, PassiveWaitsRunInOrderWhenAnswered) {
  server_passive_wait(refnum_, "ECHO first done");
  server_passive_wait(refnum_, "");
  server_passive_wait(refnum_, "ECHO third done");
  EXPECT_EQ(sent(), (Lines{"***W***", "***W***", "***W***"}));
  EXPECT_EQ(check_server_wait(refnum_, "***W***"), 1);
  EXPECT_EQ(check_server_wait(refnum_, "***W***"), 1);  // an empty command runs nothing
  EXPECT_EQ(shown, Lines{"first done"});
  EXPECT_EQ(check_server_wait(refnum_, "***W***"), 1);
  EXPECT_EQ(shown, (Lines{"first done", "third done"}));
  // Nothing is outstanding any more: the answers are ordinary replies again.
  EXPECT_EQ(check_server_wait(refnum_, "***W***"), 0);
  EXPECT_EQ(check_server_wait(refnum_, "***LW***"), 0);
  EXPECT_EQ(check_server_wait(refnum_ + 1, "***W***"), 0);
}

TEST_F(ServerWaitTest, RedirectEndsOnlyAtItsOwnMarker) {
  set_server_redirect(refnum_, "#chan");
  EXPECT_EQ(check_server_redirect(refnum_, nullptr), 0);
  EXPECT_EQ(check_server_redirect(refnum_, "***#other"), 0);
  EXPECT_EQ(check_server_redirect(refnum_, "#chan"), 0);
  EXPECT_EQ(check_server_redirect(refnum_, "***#chan"), 1);
  EXPECT_EQ(get_server_redirect(refnum_), nullptr);
  EXPECT_EQ(shown, Lines{});

  set_server_redirect(refnum_, "0");
  EXPECT_EQ(check_server_redirect(refnum_, "***0"), 1);
  EXPECT_EQ(shown, Lines{"*** Server flush done."});
  // FLUSH needs a registered server.
  flush_server(refnum_);
  EXPECT_EQ(sent(), Lines{});
  EXPECT_EQ(get_server_redirect(refnum_), nullptr);
}

TEST_F(ServerWaitTest, WaitCommandForms) {
  char cmd[] = "-cmd ECHO answered";
  waitcmd("WAIT", cmd, nullptr);  // queued: returns at once
  EXPECT_EQ(sent(), Lines{"***W***"});
  EXPECT_EQ(check_server_wait(refnum_, "***W***"), 1);
  EXPECT_EQ(shown, Lines{"answered"});

  shown.clear();
  char none[] = "%nosuchproc";
  waitcmd("WAIT", none, nullptr);  // no such process: nothing, no message
  char chat[] = "=peer";
  waitcmd("WAIT", chat, nullptr);
  EXPECT_EQ(shown, Lines{});
  char bad[] = "bogus";
  waitcmd("WAIT", bad, nullptr);
  EXPECT_EQ(shown, Lines{"Unknown argument to /WAIT"});

  // WAIT for a block that sends nothing does not wait.
  char quiet[] = "for {}";
  waitcmd("WAIT", quiet, "");
  EXPECT_EQ(sent(), Lines{});
}

}  // namespace
