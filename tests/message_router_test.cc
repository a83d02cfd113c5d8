// The message router: one road for every kind of target, batching of plain messages, the SEND_*
// hooks and echoes, the doing-privmsg rule, MSG and NOTICE with their shorthand targets, and
// messages both ways through a real server.
#include "message_router.h"

#include <string>
#include <vector>

#include "commands.h"
#include "hook.h"
#include "irc.h"
#include "irc_peer.h"
#include "newio.h"
#include "outbound.h"
#include "server_connect.h"
#include "server_fixture.h"
#include "server_wait.h"
#include "window_test_screen.h"

namespace {

using Lines = std::vector<std::string>;

// The fixture's sent() gives only the lines written since its last call, so it needs no clearing.
// The lists hooks and shown keep growing until a test clears them.
class MessageRouterTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    paired_server("irc.message.test:6667");
    init_commands();
    watch(kHookSendMsg, "SEND_MSG");
    watch(kHookSendPublic, "SEND_PUBLIC");
    watch(kHookSendNotice, "SEND_NOTICE");
  }

  // The command takes a writable buffer, so args is a private copy for this one call and a string
  // literal is never handed over itself.
  void msg(const char *command, std::string args) { e_privmsg(command, args.data(), nullptr); }
};

TEST_F(MessageRouterTest, PlainMessagesAreBatchedByKind) {
  // The empty target between the two commas adds no line and no empty name. Channels and nicknames
  // are gathered apart, so #a and #b share one line although nick stands between them, and the
  // nickname's line goes first.
  msg("MSG", "#a,,nick,#b two words");
  EXPECT_EQ(sent(), (Lines{"PRIVMSG nick :two words", "PRIVMSG #a,#b :two words"}));
  EXPECT_EQ(hooks, (Lines{"SEND_MSG nick two words", "SEND_PUBLIC #a,#b two words"}));
  EXPECT_EQ(shown, (Lines{"*nick*> two words", "#a,#b> two words"}));
  // The remembered target is the nickname, although the channel line left after it.
  EXPECT_STREQ(get_server_sent_nick(refnum_), "nick");
  EXPECT_STREQ(get_server_sent_body(refnum_), "two words");

  hooks.clear();
  shown.clear();
  // Unlike plain messages, a notice to a channel raises the same hook and gets the same echo form
  // as one to a nickname.
  msg("NOTICE", "nick,#a quiet");
  EXPECT_EQ(sent(), (Lines{"NOTICE nick :quiet", "NOTICE #a :quiet"}));
  EXPECT_EQ(hooks, (Lines{"SEND_NOTICE nick quiet", "SEND_NOTICE #a quiet"}));
  EXPECT_EQ(shown, (Lines{"-nick-> quiet", "-#a-> quiet"}));
}

TEST_F(MessageRouterTest, WhileHandlingAPrivmsgEverythingIsANotice) {
  // The flag on the server outranks the command argument: PRIVMSG is asked for by name and NOTICE
  // goes out. It is set back to 0 so that the second half tests the notice flag alone.
  set_server_doing_privmsg(refnum_, 1);
  send_text(refnum_, "nick,#a", "auto", "PRIVMSG", 1, 0);
  EXPECT_EQ(sent(), (Lines{"NOTICE nick :auto", "NOTICE #a :auto"}));
  set_server_doing_privmsg(refnum_, 0);

  set_server_doing_notice(refnum_, 1);
  // Drops the echoes of the two notices above, leaving the refusal as the only line to compare.
  shown.clear();
  send_text(refnum_, "nick", "reply", nullptr, 1, 0);
  EXPECT_EQ(sent(), Lines{});
  EXPECT_EQ(shown, Lines{"*** You cannot send a message from within ON NOTICE"});
  set_server_doing_notice(refnum_, 0);
}

TEST_F(MessageRouterTest, SuppressedHookHidesOnlyTheEcho) {
  // The watches from SetUp do not suppress anything, so they are removed first and the suppressing
  // hook is the only one left.
  flush_on_hooks();
  watch(kHookSendPublic, "SEND_PUBLIC", true);
  msg("MSG", "#a hidden");
  EXPECT_EQ(sent(), Lines{"PRIVMSG #a :hidden"});
  EXPECT_EQ(shown, Lines{});
  // With the window display off (a leading '^'), neither hooks nor echo.
  hooks.clear();
  // The call names no server or window, so the display stays off for whatever runs next until it
  // is set back to 1.
  set_window_display(0);
  msg("MSG", "#a silent");
  set_window_display(1);
  EXPECT_EQ(sent(), Lines{"PRIVMSG #a :silent"});
  EXPECT_EQ(hooks, Lines{});
}

TEST_F(MessageRouterTest, HookThatSendsAgainSendsWithoutHooks) {
  // This runner sends a message while the hook for another one is still running. Its line reaches
  // the server first, which shows that the hook runs before the outer text is sent. The single
  // entry in hooks shows that the inner send raised none; if it did, the runner would call itself
  // again.
  hook_outside.run_command = [](const char *, const char *body, const char *args, ArgListT *) {
    hooks.push_back(std::string(body) + " " + args);
    send_text(from_server, "echoer", "again", nullptr, 1, 0);
  };
  msg("MSG", "nick first");
  EXPECT_EQ(sent(), (Lines{"PRIVMSG echoer :again", "PRIVMSG nick :first"}));
  EXPECT_EQ(hooks, Lines{"SEND_MSG nick first"});
}

// An empty list is a check too: nothing may be sent, or nothing shown, for that target.
struct TargetCase {
  const char *target;
  Lines sent;
  Lines shown;
};

TEST_F(MessageRouterTest, SpecialTargets) {
  // "0" swallows the text, a leading quote sends the text itself as a protocol line, and "/echo"
  // runs a command on it. In the "-nosuch/nick,#ok" case the unknown server costs only its own
  // target: #ok still gets the text.
  const TargetCase cases[] = {
      {"0", {}, {}},
      {"\"ignored", {"RAW LINE here"}, {}},
      {"%proc", {}, {"*** Cannot send text to invalid process %proc"}},
      {"=peer", {}, {"No DCC CHAT connection open to peer"}},
      {"-nosuch/nick,#ok",
       {"PRIVMSG #ok :RAW LINE here"},
       {"Unknown server [nosuch] in target", "#ok> RAW LINE here"}},
      {"/echo", {}, {"RAW LINE here"}},
  };
  for (const TargetCase &c : cases) {
    shown.clear();
    send_text(refnum_, c.target, "RAW LINE here", nullptr, 1, 0);
    EXPECT_EQ(sent(), c.sent) << c.target;
    EXPECT_EQ(shown, c.shown) << c.target;
  }
}

TEST_F(MessageRouterTest, ShorthandTargetsNeedHistory) {
  // With no message received or sent yet, ',' and '.' have no nickname to stand for and are
  // refused. Empty arguments get the usage line instead.
  msg("MSG", ", hello");
  msg("MSG", ". hello");
  msg("MSG", "");
  EXPECT_EQ(shown, (Lines{"*** You have not received a message from anyone yet.",
                          "*** You have not sent a message to anyone yet.",
                          "*** Usage: /MSG <[=]nickname|channel|*> <text>"}));
  EXPECT_EQ(sent(), Lines{});
  // One received nickname is enough for both shorthands: ',' sends to it, which makes it the last
  // nickname written to, and '.' then finds it there.
  set_server_recv_nick(refnum_, "sender");
  msg("MSG", ", back to you");
  msg("MSG", ". once more");
  EXPECT_EQ(sent(), (Lines{"PRIVMSG sender :back to you", "PRIVMSG sender :once more"}));
}

TEST_F(MessageRouterTest, RedirectTextAnswersForLocalTargets) {
  // The answer is 1 where the target is dealt with locally, and 0 for a nickname, which has to go
  // through the server.
  const std::pair<const char *, int> cases[] = {{"0", 1}, {"/echo", 1}, {"@1", 1}, {"nick", 0}};
  for (const auto &[target, taken] : cases)
    EXPECT_EQ(redirect_text(refnum_, target, "", nullptr, 0), taken) << target;
}

TEST_F(MessageRouterTest, RedirectHoldsTheTargetUntilItsMarker) {
  // ECHO sends nothing to the server, so there is no answer to wait for: no marker goes out and
  // the redirect is gone when the command returns.
  std::string args = "nick ECHO nothing sent";
  redirect("REDIRECT", args.data(), nullptr);
  EXPECT_EQ(sent(), Lines{});
  EXPECT_EQ(get_server_redirect(refnum_), nullptr);

  args = "nick MSG other hi";
  redirect("REDIRECT", args.data(), nullptr);
  // MSG does send, so the marker, "***" and the target, follows it, and the target is still set
  // after the command has returned.
  EXPECT_EQ(sent(), (Lines{"PRIVMSG other :hi", "***nick"}));
  EXPECT_STREQ(get_server_redirect(refnum_), "nick");

  shown.clear();
  const char *refused[] = {"", "ME x", "* x", "=peer x"};
  for (const char *words : refused) {
    // The buffer is filled again for each call, since the command is given writable text and may
    // change it.
    args = words;
    redirect("REDIRECT", args.data(), nullptr);
  }
  from_server = -2;
  args = "nick x";
  redirect("REDIRECT", args.data(), nullptr);
  EXPECT_EQ(shown, (Lines{"*** Usage: /REDIRECT "
                          "<nick|channel|=dcc|%process|/command|@filedescriptor|\"|0> <cmd>",
                          "*** You may not redirect output to yourself",
                          "*** Must be on a channel to redirect to '*'",
                          "*** You don't have an active DCC CHAT to peer",
                          "*** You may not use /REDIRECT here."}));
  EXPECT_EQ(sent(), Lines{});
}

// Both directions through ngircd, with a raw second client.
class MessageRouterPeerTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    set_test_identity();
  }
  // Compares whole lines but ignores the others, because a real server adds lines of its own to
  // shown. It is static so that the lambda given to irc_peer_pump can call it without capturing
  // anything.
  static bool shown_exactly(const std::string &line) {
    for (const std::string &s : shown)
      if (s == line) return true;
    return false;
  }
};

TEST_F(MessageRouterPeerTest, MessagesAndNoticesBothWays) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  RawClient buddy;
  ASSERT_TRUE(buddy.connect(peer.port(), "buddy"));
  int refnum = connect_test_server(peer.port());
  ASSERT_EQ(get_server_state(refnum), SERVER_ACTIVE);

  from_server = refnum;
  std::string args = "buddy hello there";
  e_privmsg("MSG", args.data(), nullptr);
  std::string line;
  ASSERT_TRUE(buddy.wait_for("PRIVMSG buddy", 5, &line));
  // Ten characters cover the colon, the eight letters of the nickname and the '!'. The user and
  // host after them depend on the machine.
  EXPECT_EQ(line.substr(0, 10), ":zelktest!");
  EXPECT_NE(line.find(" PRIVMSG buddy :hello there"), std::string::npos) << line;
  EXPECT_TRUE(shown_exactly("*buddy*> hello there"));

  ASSERT_TRUE(buddy.send_line("PRIVMSG zelktest :hi back"));
  ASSERT_TRUE(buddy.send_line("NOTICE zelktest :just so you know"));
  // It is enough to wait for the notice: buddy sent the message first on the same connection, so
  // it has been shown by then.
  irc_peer_pump([] { return shown_exactly("-buddy- just so you know"); }, 5);
  EXPECT_TRUE(shown_exactly("*buddy* hi back"));
  EXPECT_TRUE(shown_exactly("-buddy- just so you know"));

  // The server's "unknown command" answer to the marker ends a hard wait.
  server_hard_wait(refnum);
  EXPECT_EQ(get_server(refnum)->waiting_in, 1);
  EXPECT_EQ(get_server(refnum)->waiting_out, 1);
}

class MessageRouterWindowTest : public WindowScreenTest {};

// "@E" and a window echoes there; a text that looks like options is still only text.
TEST_F(MessageRouterWindowTest, EchoTargetShowsTheTextAsItStands) {
  make_windows(2);
  send_text(-2, "@E2", "-nolog -- not options", nullptr, 1, 0);
  EXPECT_EQ(said, Lines{"-nolog -- not options"});
}

}  // namespace
