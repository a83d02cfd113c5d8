// CTCP: what incoming CTCPs show and raise (through the PRIVMSG and NOTICE handlers, as a server
// sends them), the one-generic-CTCP and flood rules, sending with send_ctcp, and $ctcpctl(),
// script bodies included.
#include "ctcp.h"

#include <ctime>
#include <string>
#include <vector>

#include "alloc.h"
#include "channels.h"
#include "commands.h"
#include "functions.h"
#include "hook.h"
#include "parse.h"
#include "runtime_stack.h"
#include "server_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class CtcpTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    init_commands();
    init_functions();
    init_ctcp();
    set_var_value(NO_CTCP_FLOOD_VAR, "OFF", 0);
    paired_server("irc.ctcp.test:6667");
    set_server_state(refnum_, SERVER_ACTIVE);
    add_channel("#zelk", refnum_);
    watch(kHookCtcp, "CTCP");
    watch(kHookCtcpReply, "CTCP_REPLY");
    watch(kHookAction, "ACTION");
    watch(kHookMsg, "MSG");
  }
  void TearDown() override {
    remove_channel(nullptr, -1);
    ServerFixture::TearDown();
  }

  void receive(const std::string &line) {
    shown.clear();
    hooks.clear();
    from_server = refnum_;
    parse_server(line.c_str(), line.size());
    from_server = refnum_;
  }

  // $ctcpctl() with the words, as a script calls it.
  static std::string ctcpctl(const std::string &words) {
    std::string input = words;
    char *result = function_ctcpctl(input.data());
    std::string text = result ? result : "(null)";
    new_free(&result);
    return text;
  }
};

TEST_F(CtcpTest, IncomingCtcpsAreTakenOutAndShown) {
  struct Case {
    const char *line;
    Lines shown;
    Lines hooks;
  } cases[] = {
      {":buddy!b@h PRIVMSG me :\001ACTION waves\001",
       {"*> buddy waves"},
       {"ACTION buddy me waves"}},
      {":buddy!b@h PRIVMSG #zelk :\001ACTION waves\001",
       {"* buddy:#zelk waves"},
       {"ACTION buddy #zelk waves"}},
      // ACTION is special: the next CTCP of the message is handled too.
      {":buddy!b@h PRIVMSG me :\001ACTION one\001\001ACTION two\001",
       {"*> buddy one", "*> buddy two"},
       {"ACTION buddy me one", "ACTION buddy me two"}},
      {":buddy!b@h PRIVMSG me :\001ACTION\001", {}, {}},
      // Only the first CTCP without a handler is shown; the second disappears.
      {":buddy!b@h PRIVMSG me :\001VERSION\001\001FINGER\001",
       {"*** CTCP VERSION from buddy"},
       {"CTCP buddy me VERSION "}},
      {":buddy!b@h PRIVMSG #zelk :\001PING 12 34\001",
       {"*** CTCP PING from buddy to #zelk: 12 34"},
       {"CTCP buddy #zelk PING 12 34"}},
      // Text around a CTCP is still the message.
      {":buddy!b@h PRIVMSG me :before \001VERSION\001after",
       {"*** CTCP VERSION from buddy", "*buddy* before after"},
       {"CTCP buddy me VERSION ", "MSG buddy before after"}},
      {":buddy!b@h PRIVMSG me :\001\001empty", {"*buddy* empty"}, {"MSG buddy empty"}},
      {":buddy!b@h PRIVMSG me :\001UNCLOSED x",
       {"*buddy* \001UNCLOSED x"},
       {"MSG buddy \001UNCLOSED x"}},
      // Floods: more than eight 0x01 bytes, a channel we are not on, a server mask.
      {":buddy!b@h PRIVMSG me :\001A\001\001B\001\001C\001\001D\001\001E\001left",
       {"*buddy* left"},
       {"MSG buddy left"}},
      {":buddy!b@h PRIVMSG #other :\001ACTION waves\001", {}, {}},
      {":buddy!b@h PRIVMSG $*.test :\001VERSION\001", {}, {}},
      // A reply, in a NOTICE.
      {":buddy!b@h NOTICE me :\001VERSION zelk 1.0\001",
       {"*** CTCP VERSION reply from buddy: zelk 1.0"},
       {"CTCP_REPLY buddy me VERSION zelk 1.0"}},
  };
  for (const Case &c : cases) {
    receive(c.line);
    EXPECT_EQ(shown, c.shown) << c.line;
    EXPECT_EQ(hooks, c.hooks) << c.line;
  }
  // Nothing is ever answered by itself.
  EXPECT_EQ(sent(), Lines{});
}

TEST_F(CtcpTest, ASuppressedRequestDropsTheRestOfTheMessage) {
  flush_on_hooks();
  watch(kHookCtcpRequest, "CTCP_REQUEST", true);
  watch(kHookCtcp, "CTCP");
  watch(kHookAction, "ACTION");
  receive(":buddy!b@h PRIVMSG me :\001VERSION\001\001ACTION waves\001rest");
  EXPECT_EQ(hooks, Lines{"CTCP_REQUEST buddy me VERSION "});
  EXPECT_EQ(shown, Lines{"*buddy* rest"});
}

TEST_F(CtcpTest, SendCtcpBuildsRequestsAndReplies) {
  set_server_sent_nick(refnum_, "");
  send_ctcp(1, "bob", "VERSION", nullptr);
  send_ctcp(1, "bob", "PING", "%d %s", 12, "34");
  send_ctcp(0, "bob", "VERSION", "%s", "zelk");
  EXPECT_EQ(sent(), (Lines{"PRIVMSG bob :\001VERSION\001", "PRIVMSG bob :\001PING 12 34\001",
                           "NOTICE bob :\001VERSION zelk\001"}));
  // No echo of the raw CTCP.
  EXPECT_EQ(shown, Lines{});

  // A long CTCP is cut and still ends in 0x01; a target of 499 characters gets nothing.
  std::string long_text(600, 'x');
  send_ctcp(1, "bob", "ECHO", "%s", long_text.c_str());
  Lines lines = sent();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), std::string("PRIVMSG bob :").size() + 500 - 3 - 1);
  EXPECT_EQ(lines[0].back(), '\001');
  send_ctcp(1, std::string(499, 'n').c_str(), "VERSION", nullptr);
  EXPECT_EQ(sent(), Lines{});
}

TEST_F(CtcpTest, RepliesWithinTwoSecondsAreDroppedWithNoCtcpFlood) {
  set_var_value(NO_CTCP_FLOOD_VAR, "ON", 0);
  x_debug = kXdebugCtcps;
  // The first reply may fall in the same second as an earlier test's: wait for a fresh one.
  time_t start = time(nullptr);
  while (time(nullptr) < start + 2) irc_peer_pump([] { return false; }, 0.1);
  send_ctcp(0, "bob", "PING", "1");
  send_ctcp(0, "bob", "PING", "2");
  EXPECT_EQ(sent(), Lines{"NOTICE bob :\001PING 1\001"});
  EXPECT_EQ(shown, Lines{"*** CTCP flood reply to [bob] dropped"});
  // Requests are never held back.
  send_ctcp(1, "bob", "PING", "3");
  EXPECT_EQ(sent(), Lines{"PRIVMSG bob :\001PING 3\001"});
}

TEST_F(CtcpTest, CtcpctlListsGetsAndSets) {
  struct Case {
    const char *input;
    const char *result;
  } cases[] = {
      {"", ""},
      {"GET ACTION SPECIAL", "1"},
      {"GET ACTION RAW", "0"},
      {"GET sed raw", "1"},
      {"GET ACTION DESCRIPTION", "contains action descriptions for atmosphere"},
      {"GET ACTION REQUEST", ""},
      {"GET ACTION NOSUCHFIELD", ""},
      {"GET NOSUCHCTCP ACTIVE", ""},
      // SET on an unknown name makes the entry, active, described by its name.
      {"SET zelkping REQUEST echo hi", "1"},
      {"GET ZELKPING ACTIVE", "1"},
      {"GET zelkping REQUEST", "echo hi"},
      {"GET zelkping DESCRIPTION", "ZELKPING"},
      {"SET zelkping ACTIVE 2", ""},
      {"SET zelkping ACTIVE 0", "1"},
      {"INACTIVE", "ZELKPING "},
      {"GET zelkping ACTIVE", "0"},
      {"SET zelkping ACTIVE 1", "1"},
      {"INACTIVE", ""},
      {"BOGUS", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(ctcpctl(c.input), c.result) << c.input;
  std::string all = ctcpctl("ALL");
  for (const char *name : {"ACTION ", "AES256-CBC ", "FISH ", "SED ", "SEDSHA ", "ZELKPING "})
    EXPECT_NE(all.find(name), std::string::npos) << name << " in " << all;
  EXPECT_EQ(ctcpctl("A"), all);  // a prefix of ALL, tested before ACTIVE
}

// A script answers a CTCP: its body gets "from to name argument" and its result takes the CTCP's
// place; the body for a reply runs for a NOTICE.
TEST_F(CtcpTest, ScriptBodiesAnswerCtcps) {
  ASSERT_EQ(make_local_stack("CTCP_TEST"), 1);
  ctcpctl("SET ZELKVERSION REQUEST ctcp $0 ZELKVERSION zelk-test");
  ctcpctl("SET ZELKTIME RESPONSE @ function_return = [time is $3-]");
  ctcpctl("SET ZELKTIME SPECIAL 1");

  receive(":buddy!b@h PRIVMSG me :\001ZELKVERSION\001");
  // Inside a PRIVMSG the CTCP command sends a reply.
  EXPECT_EQ(sent(), Lines{"NOTICE buddy :\001ZELKVERSION zelk-test\001"});
  EXPECT_EQ(shown, Lines{"*** CTCP ZELKVERSION from buddy"});

  receive(":buddy!b@h NOTICE me :\001ZELKTIME noon\001");
  EXPECT_EQ(shown, Lines{"-buddy- time is noon"});
  EXPECT_EQ(hooks, Lines{});

  // A special CTCP whose body answers with itself is scanned again, but not for ever.
  ctcpctl("SET ZELKLOOP REQUEST @ function_return = [\001ZELKLOOP\001]");
  ctcpctl("SET ZELKLOOP SPECIAL 1");
  receive(":buddy!b@h PRIVMSG me :\001ZELKLOOP\001done");
  EXPECT_EQ(shown, Lines{"*buddy* done"});
  destroy_local_stack();
}

}  // namespace
