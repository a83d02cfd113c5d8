// The PRIVMSG and NOTICE handlers, driven through the parser with lines as a server sends them:
// the default lines, the hooks from the general to the specific one, suppression, server and
// operator notices with KILL announcements, and the ignore rules.
#include "privmsg.h"

#include <sstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "channels.h"
#include "hook.h"
#include "ignore.h"
#include "isupport.h"
#include "parse.h"
#include "server_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class PrivmsgTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    paired_server("irc.message.test:6667");
    watch(kHookGeneralPrivmsg, "GENERAL_PRIVMSG");
    watch(kHookMsg, "MSG");
    watch(kHookMsgGroup, "MSG_GROUP");
    watch(kHookPublicMsg, "PUBLIC_MSG");
    watch(kHookPublicOther, "PUBLIC_OTHER");
    watch(kHookGeneralNotice, "GENERAL_NOTICE");
    watch(kHookNotice, "NOTICE");
    watch(kHookServerNotice, "SERVER_NOTICE");
    watch(kHookOperNotice, "OPER_NOTICE");
    watch(kHookKill, "KILL");
  }
  void TearDown() override {
    char verb[] = "REFNUMS";
    char *refnums = ignorectl(verb);
    std::istringstream words(refnums);
    for (std::string refnum; words >> refnum;) remove_ignore(refnum.c_str());
    new_free(&refnums);
    remove_channel(nullptr, -1);
    ServerFixture::TearDown();
  }

  // Parses the line as received from the test server and clears what it showed before.
  void receive(const std::string &line) {
    shown.clear();
    hooks.clear();
    from_server = refnum_;
    parse_server(line.c_str(), line.size());
    from_server = refnum_;
  }
};

struct MessageCase {
  const char *line;
  Lines shown;
  Lines hooks;
};

TEST_F(PrivmsgTest, ShowsEachKindWithItsHooksInOrder) {
  const MessageCase cases[] = {
      {":buddy!b@h PRIVMSG me :hello  there",
       {"*buddy* hello  there"},
       {"GENERAL_PRIVMSG buddy me hello  there", "MSG buddy hello  there"}},
      // A CTCP is taken out and shown, never answered; nothing is left of the message.
      {":buddy!b@h PRIVMSG me :\001VERSION\001", {"*** CTCP VERSION from buddy"}, {}},
      {":buddy!b@h PRIVMSG $*.test :to all",
       {"<-buddy:$*.test-> to all"},
       {"GENERAL_PRIVMSG buddy $*.test to all", "MSG_GROUP buddy $*.test to all"}},
      {":buddy!b@h NOTICE me :psst",
       {"-buddy- psst"},
       {"GENERAL_NOTICE buddy me psst", "NOTICE buddy psst"}},
      // From the server itself: a notice that begins with '*' is shown as it stands...
      {":irc.message.test NOTICE me :*** Looking up your host",
       {"*** Looking up your host"},
       {"GENERAL_NOTICE irc.message.test me *** Looking up your host",
        "SERVER_NOTICE irc.message.test *** Looking up your host"}},
      // ...any other text with the banner; a notice without a sender is the server's.
      {"NOTICE me :plain words",
       {"*** plain words"},
       {"GENERAL_NOTICE irc.message.test me plain words",
        "SERVER_NOTICE irc.message.test *** plain words"}},
      {":irc.message.test NOTICE me :*** Notice -- Received KILL message for victim. From oper "
       "Path: a.test!oper (go away)",
       {"*** Notice -- Received KILL message for victim. From oper Path: a.test!oper (go away)"},
       {"KILL irc.message.test victim oper a.test!oper (go away)",
        "OPER_NOTICE irc.message.test Received KILL message for victim. From oper Path: "
        "a.test!oper (go away)",
        "GENERAL_NOTICE irc.message.test me *** Notice -- Received KILL message for victim. From "
        "oper Path: a.test!oper (go away)",
        "SERVER_NOTICE irc.message.test *** Notice -- Received KILL message for victim. From "
        "oper Path: a.test!oper (go away)"}},
      // No target or no text: not a message at all.
      {":buddy!b@h PRIVMSG me", {"*** Odd server stuff: \"PRIVMSG me\" (buddy)"}, {}},
  };
  for (const MessageCase &c : cases) {
    receive(c.line);
    EXPECT_EQ(shown, c.shown) << c.line;
    EXPECT_EQ(hooks, c.hooks) << c.line;
  }
}

TEST_F(PrivmsgTest, ChannelMessagesArePublic) {
  add_channel("#zelk", refnum_);
  add_to_channel("#zelk", "buddy", refnum_, 0, 0, 0, 0);
  receive(":buddy!b@h PRIVMSG #zelk :hi all");
  EXPECT_EQ(shown, Lines{"<buddy:#zelk> hi all"});
  EXPECT_STREQ(get_server_public_nick(refnum_), "buddy");
  // Someone outside a channel without +n.
  receive(":stranger!s@h PRIVMSG #zelk :knock");
  EXPECT_EQ(shown, Lines{"(stranger/#zelk) knock"});
  EXPECT_EQ(hooks.back(), "PUBLIC_MSG stranger #zelk knock");
  // To the channel's operators only: still public in it, shown with the target as received.
  set_server_005(refnum_, "STATUSMSG", "@+");
  receive(":buddy!b@h PRIVMSG @#zelk :ops only");
  EXPECT_EQ(shown, Lines{"<buddy:@#zelk> ops only"});
  EXPECT_EQ(hooks.back(), "PUBLIC_OTHER buddy @#zelk ops only");
}

TEST_F(PrivmsgTest, SuppressingHooksStopTheRest) {
  flush_on_hooks();
  watch(kHookGeneralPrivmsg, "GENERAL_PRIVMSG", true);
  watch(kHookMsg, "MSG");
  receive(":buddy!b@h PRIVMSG me :quiet");
  EXPECT_EQ(shown, Lines{});
  EXPECT_EQ(hooks, Lines{"GENERAL_PRIVMSG buddy me quiet"});
  EXPECT_STREQ(get_server_recv_nick(refnum_), "buddy");

  // A suppressing KILL hook ends the notice before anything else.
  watch(kHookKill, "KILL", true);
  watch(kHookOperNotice, "OPER_NOTICE");
  receive(":irc.message.test NOTICE me :*** Notice -- Received KILL message for v From k x");
  EXPECT_EQ(shown, Lines{});
  EXPECT_EQ(hooks, Lines{"KILL irc.message.test v k * x"});
}

TEST_F(PrivmsgTest, IllFormedKillIsReportedAndShown) {
  receive(":irc.message.test NOTICE me :*** Notice -- Received KILL message for victim Bogus");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "Attempted to parse an ill-formed KILL request [victim Bogus]");
  EXPECT_EQ(shown[1], "*** Notice -- Received KILL message for victim Bogus");
}

TEST_F(PrivmsgTest, IgnoredSenderIsDroppedBeforeAnyHook) {
  std::string rule = "buddy MSGS";
  ignore("IGNORE", rule.data(), nullptr);
  receive(":buddy!b@h PRIVMSG me :you cannot see me");
  EXPECT_EQ(shown, Lines{});
  EXPECT_EQ(hooks, Lines{});
  // Only the levels ignored: a notice still comes through, and other senders' messages.
  receive(":buddy!b@h NOTICE me :but this");
  EXPECT_EQ(shown, Lines{"-buddy- but this"});
  receive(":other!o@h PRIVMSG me :hi");
  EXPECT_EQ(shown, Lines{"*other* hi"});
}

TEST_F(PrivmsgTest, DoingFlagsHoldOnlyWhileHandling) {
  static int privmsg_flag = -1;
  hook_outside.run_command = [](const char *, const char *, const char *, ArgListT *) {
    privmsg_flag = get_server_doing_privmsg(from_server);
  };
  receive(":buddy!b@h PRIVMSG me :x");
  EXPECT_EQ(privmsg_flag, 1);
  EXPECT_EQ(get_server_doing_privmsg(refnum_), 0);
}

}  // namespace
