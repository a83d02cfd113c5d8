// Numeric replies fed through the parser from a server on a socket pair: the display formats, the
// banner rule, odd lines, ISUPPORT tokens, list counts, filters and the state a reply carries.
#include "numerics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "channels.h"
#include "hook.h"
#include "irc.h"
#include "isupport.h"
#include "output.h"
#include "parse.h"
#include "server.h"
#include "server_fixture.h"
#include "server_session.h"
#include "timeutil.h"
#include "vars.h"

namespace {

// Each test hands raw server lines to feed(), which runs them through parse_server() as if refnum_
// had sent them and returns what was displayed. The server, the shown list and wire() come from
// ServerFixture. State left by one line, such as list counts, ISUPPORT values or the away flag,
// stays for the next line of the same test, so the order of calls matters.
class NumericsTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // Expected texts that begin with "*** " depend on this value; the tests that change the banner
    // do so after this point.
    set_var_value(BANNER_VAR, "***", 0);
    paired_server("irc.num.test");
    from_server = -2;
  }

  // What the line from our server shows.
  std::vector<std::string> feed(const std::string &line) {
    // Emptied first, so the result holds only what this one line displayed and an empty result
    // means it was kept quiet.
    shown.clear();
    from_server = refnum_;
    // The length passed is one more than the text, so it takes in the terminating NUL that c_str()
    // guarantees.
    parse_server(line.c_str(), line.size() + 1);
    return shown;
  }
};

using Lines = std::vector<std::string>;

// One row per reply, compared as whole lines; an empty list means that nothing may be displayed. A
// reply from a server other than our own can gain a suffix, as the two 250 rows show: the same
// numeric ends in "(from hub.other.net)" only when the hub sends it.
TEST_F(NumericsTest, RepliesShowInTheirFormats) {
  // Ten columns decide the 322 and 353 rows: "#chan" is padded with five spaces, while
  // "#averylongname", 14 characters long, becomes its first nine characters and a ">".
  set_var_value(CHANNEL_NAME_WIDTH_VAR, "10", 0);
  // Built with my_ctime() instead of a literal, so the expected text does not depend on the time
  // zone of the machine. The idle rows divide by 60 and drop the rest: 125 seconds gives 2
  // minutes, 60 gives "1 minutes", and 45 stays in seconds. A sign-on time of 0 adds no sign-on
  // text.
  std::string signon = std::string(", signed on at ") + my_ctime(1700000000);
  struct Case {
    const char *line;
    Lines expected;
  } cases[] = {
      {":irc.num.test 311 me bob ~b host.example * :Bob Real",
       {"*** bob is ~b@host.example (Bob Real)"}},
      {":irc.num.test 314 me bob ~b host.example * :Bob Real",
       {"*** bob was ~b@host.example (Bob Real)"}},
      {":irc.num.test 312 me bob irc.num.test :Test server",
       {"*** on irc via server irc.num.test (Test server)"}},
      {":irc.num.test 319 me bob :@#a +#b", {"*** on channels: @#a +#b"}},
      {":irc.num.test 317 me bob 125 0 :seconds idle", {"*** bob has been idle 2 minutes"}},
      {":irc.num.test 317 me bob 45 :seconds idle", {"*** bob has been idle 45 seconds"}},
      {":irc.num.test 317 me bob 60 1700000000 :idle, signon",
       {"*** bob has been idle 1 minutes" + signon}},
      {":irc.num.test 301 me bob :gone fishing", {"*** bob is away: gone fishing"}},
      {":irc.num.test 401 me ghost :No such nick/channel", {"*** ghost: No such nick/channel"}},
      {":irc.num.test 474 me #c :Cannot join channel",
       {"*** #c Cannot join channel (You are banned)"}},
      {":irc.num.test 324 me #c +nt", {"*** Mode for channel #c is \"+nt\""}},
      {":irc.num.test 332 me #c :the topic", {"*** Topic for #c: the topic"}},
      {":irc.num.test 221 me +i", {"*** Your user mode is \"+i\""}},
      {":irc.num.test 341 me bob #c", {"*** Inviting bob to channel #c"}},
      {":irc.num.test 351 me 3.0 irc.num.test :a comment",
       {"*** Server irc.num.test: 3.0 a comment"}},
      {":irc.num.test 330 me bob account :is logged in as", {"*** bob is logged in as account"}},
      {":irc.num.test 329 me #c 1 2 3",
       {"*** Channel #c was created at 1, +c was last set at 2, and has been opless since 3"}},
      {":irc.num.test 321 me Channel :Users  Name", {"*** Channel Users Topic"}},
      {":irc.num.test 322 me #chan 7 :a topic", {"*** #chan      7      a topic"}},
      {":irc.num.test 322 me * 3 :", {"*** Prv        3      "}},
      {":irc.num.test 353 me = #chan :@alice bob", {"Pub: #chan      @alice bob"}},
      {":irc.num.test 353 me = #averylongname :x", {"Pub: #averylon> x"}},
      {":irc.num.test 353 me @ #secret :x", {"Sec: #secret    x"}},
      {":irc.num.test 353 me ? #odd :x", {}},
      {":irc.num.test 250 me :Highest connection count", {"*** Highest connection count"}},
      {":hub.other.net 250 me :Highest", {"*** Highest (from hub.other.net)"}},
      {":irc.num.test 014 me cookie", {}},
  };
  for (const Case &c : cases) EXPECT_EQ(feed(c.line), c.expected) << c.line;
}

// With SHOW_NUMERICS_VAR on, the number takes the place of the banner. With it off and no banner
// set, the prefix is empty but its separating space stays, which is why the later texts begin with
// a blank. The 311 carries no server suffix although the hub sends it.
TEST_F(NumericsTest, BannerAndRemoteSuffixFollowTheSettings) {
  const char *line = ":hub.other.net 311 me bob u h * :Real";
  set_var_value(SHOW_NUMERICS_VAR, "ON", 0);
  EXPECT_EQ(feed(line), Lines{"311 bob is u@h (Real)"});
  set_var_value(SHOW_NUMERICS_VAR, "OFF", 0);
  set_var_value(BANNER_VAR, nullptr, 0);
  EXPECT_EQ(feed(line), Lines{" bob is u@h (Real)"});
  // The hub's 250 shows "(from hub.other.net)" in the format table above; with this setting on,
  // the suffix is gone.
  set_var_value(SUPPRESS_FROM_REMOTE_SERVER_VAR, "ON", 0);
  EXPECT_EQ(feed(":hub.other.net 250 me :Highest"), Lines{" Highest"});
  EXPECT_EQ(current_numeric, 0);  // restored after each reply
}

// The rows cover a number above the known range and replies with too few arguments: a 250 without
// text, a 311 that stops after the host, and a 368 without its channel. Each must be reported once
// instead of being formatted from arguments that are not there.
TEST_F(NumericsTest, ShortAndOutOfRangeRepliesAreOdd) {
  const char *lines[] = {
      ":irc.num.test 999 me :too high",
      ":irc.num.test 250 me",
      ":irc.num.test 311 me bob u h",
      ":irc.num.test 368 me",
  };
  for (const char *line : lines) {
    Lines got = feed(line);
    // ASSERT rather than EXPECT, because got[0] below must not be read from an empty list.
    ASSERT_EQ(got.size(), 1u) << line;
    EXPECT_NE(got[0].find("Odd server stuff"), std::string::npos) << line << ": " << got[0];
  }
}

// The second 005 works on what the first one stored, so the two must stay in this order.
// "-EXCEPTS" removes the token, and "+CHANLIMIT=,&:5" joins its value to the old one: "#:10" and
// ",&:5" give "#:10,&:5", the comma coming from the token itself.
TEST_F(NumericsTest, IsupportTokensAreStoredRemovedAndAppended) {
  feed(":irc.num.test 005 me EXCEPTS CHANLIMIT=#:10 :are supported by this server");
  // A token without a value is stored as a single space, which keeps it distinct from an absent
  // one, for which the lookup returns null.
  EXPECT_STREQ(get_server_005(refnum_, "EXCEPTS"), " ");
  feed(":irc.num.test 005 me PREFIX=(ov)@+ -EXCEPTS CHANTYPES=#& +CHANLIMIT=,&:5 :are supported");
  EXPECT_STREQ(get_server_005(refnum_, "PREFIX"), "(ov)@+");
  EXPECT_STREQ(get_server_005(refnum_, "CHANTYPES"), "#&");
  EXPECT_STREQ(get_server_005(refnum_, "CHANLIMIT"), "#:10,&:5");
  EXPECT_EQ(get_server_005(refnum_, "EXCEPTS"), nullptr);
}

// Each 367 or 346 is shown and counted, and the matching end reply prints the total and starts
// again from zero.
TEST_F(NumericsTest, ListEndShowsTheCountAndResetsItEvenWhenSuppressed) {
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(feed(":irc.num.test 367 me #c *!*@bad"), Lines{"*** #c *!*@bad"});
  EXPECT_EQ(feed(":irc.num.test 368 me #c :End of ban list"),
            Lines{"*** Total number of bans on #c - 3"});
  feed(":irc.num.test 346 me #c *!*@friend");
  EXPECT_EQ(feed(":irc.num.test 347 me #c :End"), Lines{"*** Total number of invites on #c - 1"});

  // Only the end reply is silenced. The 367 that follows still raises the count to 1, so the last
  // 368 can print 0 only if the silenced 368 reset it as well.
  add_hook(368, "*", nullptr, "", kSilentNoise, 0, 0, 0);
  feed(":irc.num.test 367 me #c *!*@bad");
  EXPECT_EQ(feed(":irc.num.test 368 me #c :End of ban list"), Lines{});
  // The hook has to go before the last 368, or its total would not be displayed.
  flush_on_hooks();
  EXPECT_EQ(feed(":irc.num.test 368 me #c :End of ban list"),
            Lines{"*** Total number of bans on #c - 0"});
}

// A hook that silences a reply hides the text only: the hidden 306 still sets the away status. The
// 305 has no hook, so it is displayed and also clears the status.
TEST_F(NumericsTest, SuppressingHookKeepsTheStateWork) {
  add_hook(306, "*", nullptr, "", kSilentNoise, 0, 0, 0);
  EXPECT_EQ(feed(":irc.num.test 306 me :You have been marked as being away"), Lines{});
  EXPECT_EQ(get_server_away_status(refnum_), 1);
  EXPECT_EQ(feed(":irc.num.test 305 me :You are no longer marked as being away"),
            Lines{"*** You are no longer marked as being away"});
  EXPECT_EQ(get_server_away_status(refnum_), 0);
}

TEST_F(NumericsTest, ListAndNamesRepliesAreFilteredAsAsked) {
  // A min or max of 0 sets no limit: the row {5, 0} lets 7 users through. For 322 the limits apply
  // to the user count in the reply, for 353 to the number of names listed, so "a b" fails a
  // minimum of 3. Flag 1 hides "*" and "@" channels, 2 hides public ones, 4 hides those without a
  // topic, and 3 combines the first two.
  struct Case {
    int min, max, flags;
    const char *pattern;
    const char *line;
    bool shown;
  } cases[] = {
      {5, 0, 0, nullptr, ":irc.num.test 322 me #small 3 :topic", false},
      {5, 0, 0, nullptr, ":irc.num.test 322 me #big 7 :topic", true},
      {0, 5, 0, nullptr, ":irc.num.test 322 me #big 7 :topic", false},
      {0, 0, 4, nullptr, ":irc.num.test 322 me #bare 7 :", false},
      {0, 0, 1, nullptr, ":irc.num.test 322 me * 7 :topic", false},
      {0, 0, 2, nullptr, ":irc.num.test 322 me #pub 7 :topic", false},
      {0, 0, 2, nullptr, ":irc.num.test 322 me * 7 :topic", true},
      {0, 0, 3, nullptr, ":irc.num.test 322 me * 7 :topic", false},
      {0, 0, 0, "#ab*", ":irc.num.test 322 me #abc 7 :topic", true},
      {0, 0, 0, "#ab*", ":irc.num.test 322 me #xyz 7 :topic", false},
      {3, 0, 0, nullptr, ":irc.num.test 353 me = #c :a b", false},
      {3, 0, 0, nullptr, ":irc.num.test 353 me = #c :a b c d", true},
      {0, 0, 2, nullptr, ":irc.num.test 353 me = #c :a b", false},
      {0, 0, 1, nullptr, ":irc.num.test 353 me @ #c :a b", false},
      {0, 0, 0, "#x*", ":irc.num.test 353 me = #c :a b", false},
  };
  for (const Case &c : cases) {
    // All four filters are set again for each row, so no row depends on the one before it.
    set_server_funny_stuff(refnum_, c.min, c.max, c.flags, c.pattern);
    EXPECT_EQ(feed(c.line).size(), c.shown ? 1u : 0u) << c.line << " flags " << c.flags;
  }
}

TEST_F(NumericsTest, PasswordRequestBeforeRegistrationIsExplained) {
  // The extra parentheses keep the commas inside the braces from being read as separators between
  // macro arguments. The server is not made SERVER_ACTIVE in this test, and the second line tells
  // the user which server wants the password.
  EXPECT_EQ(feed(":irc.num.test 464 me :Password required"),
            (Lines{"*** Password required", "*** Password required for connection to server " +
                                                std::string(get_server_name(refnum_))}));
  oper_command = 1;  // the answer to an OPER is no registration problem
  EXPECT_EQ(feed(":irc.num.test 464 me :Password incorrect"), Lines{"*** Password incorrect"});
  // The reply uses up the flag, so a later 464 is not mistaken for the answer to the same OPER.
  EXPECT_EQ(oper_command, 0);
}

// The replies that follow our JOIN fill the channel quietly: names, modes, then a WHO whose
// replies bring each member's user@host and whose end ends the synchronisation.
TEST_F(NumericsTest, JoinRepliesSynchroniseTheChannel) {
  set_server_state(refnum_, SERVER_ACTIVE);
  add_channel("#sync", refnum_);
  ASSERT_EQ(channel_is_syncing("#sync", refnum_), 1);
  set_var_value(SHOW_CHANNEL_NAMES_VAR, "OFF", 0);
  // The space after "bob" must not produce a third, empty member: the count below is 2.
  EXPECT_EQ(feed(":irc.num.test 353 me = #sync :@me bob "), Lines{});
  EXPECT_EQ(number_on_channel("#sync", refnum_), 2);
  EXPECT_EQ(feed(":irc.num.test 366 me #sync :End of NAMES list"), Lines{});
  EXPECT_EQ(feed(":irc.num.test 324 me #sync +nt"), Lines{"*** Mode for channel #sync is \"+nt\""});
  // Searched for rather than compared, since other output may have been written to the server
  // before it. The WHO is expected once both the names and the modes have arrived.
  EXPECT_NE(wire().find("WHO #sync \r\n"), std::string::npos);
  feed(":irc.num.test 352 me #sync ~b bob.host irc.num.test bob H :0 Bob");
  EXPECT_STREQ(fetch_userhost(refnum_, "#sync", "bob"), "~b@bob.host");
  EXPECT_EQ(feed(":irc.num.test 315 me #sync :End of WHO list"), Lines{});
  EXPECT_EQ(channel_is_syncing("#sync", refnum_), 0);
  // The same 366 that was silent above is displayed now, because the channel is no longer
  // synchronising.
  EXPECT_EQ(feed(":irc.num.test 366 me #sync :End of NAMES list"),
            Lines{"*** #sync End of NAMES list"});
  remove_channel(nullptr, refnum_);
}

}  // namespace
