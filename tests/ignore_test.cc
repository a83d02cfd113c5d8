// Ignore rules: the IGNORE command's messages and listing, deciding by level and pattern,
// exceptions, channel rules, suspension, time-outs on a fake clock, and $ignorectl().
#include "ignore.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "levels.h"
#include "output.h"
#include "timer.h"
#include "vars.h"

namespace {

using Lines = std::vector<std::string>;
// Drives the ignore module through its command, its control function and its check functions, and
// compares the replies with literal text. Printed lines land in shown through a replaced screen
// hook, and time stands still unless a test moves fake_now, which the replaced timer_clock hands
// out. Expected texts write refnums as {n}, and refs() turns them into real ones from
// first_refnum, so SetUp has to measure that before a test makes its first rule. Rules, suspension
// and timers outlive a single test, which is why TearDown removes them.
std::vector<std::string> shown;
// SetUp puts this at 1000 seconds and 0 microseconds, hence the "1000 0" expected for CREATION and
// LAST_USED.
struct timeval fake_now;

int first_refnum = 0;  // the refnum the test's first rule gets

// "{n}" -> the refnum of the test's n-th rule (refnums are never reused within a run).
std::string refs(std::string text) {
  // Each pass replaces the leftmost placeholder, and the digits put in hold no brace, so the loop
  // ends. With first_refnum 7, "{3} -JOIN" becomes "9 -JOIN".
  for (size_t open; (open = text.find('{')) != std::string::npos;) {
    size_t close = text.find('}', open);
    // A placeholder must hold a number: std::stoi throws on text that does not start with one.
    int n = std::stoi(text.substr(open + 1, close - open - 1));
    text.replace(open, close - open + 1, std::to_string(first_refnum + n - 1));
  }
  return text;
}

Lines refs(const Lines &lines) {
  Lines result;
  for (const std::string &line : lines) result.push_back(refs(line));
  return result;
}

std::string ctl(const std::string &input) {
  // ignorectl() takes a writable char *, so it gets the buffer of a local copy, never the caller's
  // string.
  std::string buffer = refs(input);
  char *result = ignorectl(buffer.data());
  std::string text = result;
  // The result is ours to free, and only after its text has been copied into a std::string.
  new_free(&result);
  return text;
}

// What IGNORE printed.
std::vector<std::string> ignore_command(const std::string &args) {
  // Dropping earlier output makes the return value hold this one command's lines.
  shown.clear();
  std::string buffer = args;
  buffer = refs(buffer);
  ignore("IGNORE", buffer.data(), nullptr);
  return shown;
}

class IgnoreTest : public testing::Test {
 protected:
  void SetUp() override {
    init_levels();
    init_variables_stage1();
    saved_screen_ = output_outside.screen;
    // Both hooks are plain function pointers. A lambda converts to one only when it captures
    // nothing, so shown and fake_now have to be globals.
    output_outside.screen = [](const char *line) { shown.push_back(line); };
    saved_clock_ = timer_clock;
    timer_clock = [](struct timeval *tv) { *tv = fake_now; };
    fake_now = {1000, 0};
    // ADD returns the new rule's refnum and the next rule gets one more. If the probe is 12,
    // first_refnum is 13 and "{2}" stands for 14.
    first_refnum = std::stoi(ctl("ADD probe MSG")) + 1;
    // The probe must go, or it would turn up in the listing and in REFNUMS. Its number stays used
    // up.
    ctl("DELETE probe");
    shown.clear();
  }
  void TearDown() override {
    // The list is copied into the stream before the first DELETE, so removing rules does not
    // disturb the walk.
    std::istringstream refnums(ctl("REFNUMS"));
    for (std::string refnum; refnums >> refnum;) ctl("DELETE " + refnum);
    // A suspension left over would make the checks of later tests answer 0.
    ctl("RESET_SUSPEND");
    // An array rather than a literal, because timerctl() also takes a writable char *.
    char verb[] = "REFNUMS";
    char *timers = timerctl(verb);
    // This local name hides the refs() functions for the rest of the method.
    std::istringstream refs(timers);
    // A timer left pending could fire in a later test that calls ExecuteTimers().
    for (std::string ref; refs >> ref;) remove_timer(ref.c_str());
    new_free(&timers);
    timer_clock = saved_clock_;
    output_outside.screen = saved_screen_;
  }
  void advance(double seconds) {
    // The sum is taken in microseconds and whole seconds are carried over: 510000 plus advance(2)
    // gives 2510000, so tv_sec grows by 2 and tv_usec is 510000 again.
    long usec = fake_now.tv_usec + static_cast<long>(seconds * 1000000);
    fake_now.tv_sec += usec / 1000000;
    fake_now.tv_usec = usec % 1000000;
  }
  void (*saved_screen_)(const char *) = nullptr;
  void (*saved_clock_)(struct timeval *) = nullptr;
};

// The steps form one script on shared state, so their order matters. The rejected "eve FROB" still
// uses up refnum {4}, which is why carol gets {5}.
TEST_F(IgnoreTest, CommandMessagesAndListing) {
  char *all_levels = get_all_levels();
  const std::string help =
      std::string("*** \tALL ") + all_levels + " NONE REASON \"<reason>\" TIMEOUT <seconds>";
  new_free(&all_levels);
  // Single letters work as short forms: A for ALL, N for NONE, R for REASON. The closing listing
  // is in pattern order, not refnum order: '#' sorts before '*', and '*' before letters. GINA has
  // exactly 10.000000 seconds left because the clock has not moved.
  const struct {
    const char *args;
    Lines expected;
  } steps[] = {
      {"bob PUBLIC", {"*** Now ignoring PUBLIC from BOB!*@* (refnum {1})"}},
      {"Bob!*@* ^MSG", {"*** Now ignoring PUBLIC DONT-MSG from BOB!*@* (refnum {1})"}},
      {"*@*.example.com ALL REASON spam",
       {"*** Now ignoring ALL from *!*@*.EXAMPLE.COM (refnum {2}) because spam"}},
      {"#chan PUBLIC,JOIN", {"*** Now ignoring PUBLIC JOIN from #CHAN (refnum {3})"}},
      {"bob -ALL", {"*** BOB!*@* removed from ignorance list (ignore refnum {1})"}},
      {"0 PUBLIC", {"*** Ignore refnum [0] is not in use!"}},
      {"{3} -JOIN ^USER3", {"*** Now ignoring PUBLIC DONT-USER3 from #CHAN (refnum {3})"}},
      {"eve FROB",
       {"*** You must specify one of the following:", help,
        "*** EVE!*@* removed from ignorance list (ignore refnum {4})"}},
      {"carol A", {"*** Now ignoring ALL from CAROL!*@* (refnum {5})"}},
      {"carol N", {"*** CAROL!*@* removed from ignorance list (ignore refnum {5})"}},
      {"dave!d@h MSG R \"go away\"",
       {"*** Now ignoring MSG from DAVE!D@H (refnum {6}) because go away"}},
      {"dave!d@h -REASON", {"*** Now ignoring MSG from DAVE!D@H (refnum {6})"}},
      {"xan,zed ^ALL",
       {"*** Now ignoring DONT-ALL from XAN!*@* (refnum {7})",
        "*** Now ignoring DONT-ALL from ZED!*@* (refnum {8})"}},
      {"gina NOTICE TIMEOUT 10 REASON later",
       {"*** Now ignoring NOTICE from GINA!*@* (refnum {9}) because later"}},
      {"",
       {"*** Ignorance List:", "*** [{3}] #CHAN:\tPUBLIC DONT-USER3",
        "*** [{2}] *!*@*.EXAMPLE.COM:\tALL (spam)", "*** [{6}] DAVE!D@H:\tMSG",
        "*** [{9}] GINA!*@*:\tNOTICE (later) (10.000000 seconds left)",
        "*** [{7}] XAN!*@*:\tDONT-ALL", "*** [{8}] ZED!*@*:\tDONT-ALL"}},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.args);
    EXPECT_EQ(ignore_command(step.args), refs(step.expected));
  }
}

// LEVELS gives the levels in a fixed order, not as typed: "/" marks an ignored level and "^" an
// exception. A full set shrinks to the single word ALL.
TEST_F(IgnoreTest, LevelTextNamesEveryLevel) {
  ignore_command("a MSG ^USER10 ^PUBLIC OTHER USER3");
  const std::string refnum = ctl("REFNUM A!*@*");
  EXPECT_EQ(ctl("GET " + refnum + " LEVELS"), "^PUBLIC /MSG /OTHER /USER3 ^USER10");
  ignore_command("b ALL");
  EXPECT_EQ(ctl("GET " + ctl("REFNUM b!*@*") + " LEVELS"), "/ALL");
  ignore_command("c ^ALL");
  EXPECT_EQ(ctl("GET " + ctl("REFNUM c!*@*") + " LEVELS"), "^ALL");
}

// The catch-all excepts MSG, so a 1 for spammer's message can come only from the narrower rule.
// For EXACT!U@H it is the other way round: the catch-all would give 1, but the exact ^ALL rule
// gives 0, whatever the letter case.
TEST_F(IgnoreTest, DecidesByLevelPatternAndSpecificity) {
  ignore_command("*!*@* ALL ^MSG");   // everyone, except private messages
  ignore_command("spammer!*@* MSG");  // but this one's messages too
  ignore_command("*!*@*.bad.example PUBLIC");
  ignore_command("Exact!u@h ^ALL");
  const struct {
    const char *description, *nick, *userhost, *channel;
    int level, expected;
  } cases[] = {
      {"catch-all ignores a public message", "joe", "j@h.example", nullptr, LEVEL_PUBLIC, 1},
      {"catch-all lets private messages through", "joe", "j@h.example", nullptr, LEVEL_MSG, 0},
      {"the more specific rule decides", "spammer", "s@h.example", nullptr, LEVEL_MSG, 1},
      {"a rule that names a level decides it", "x", "x@a.bad.example", nullptr, LEVEL_PUBLIC, 1},
      {"an exact pattern wins at once", "EXACT", "U@H", nullptr, LEVEL_PUBLIC, 0},
      {"a missing nick counts as *", nullptr, "u@h", nullptr, LEVEL_JOIN, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(check_ignore_channel(c.nick, c.userhost, c.channel, c.level), c.expected);
  }
  // Of the six checks above just one is decided by the spammer rule, so its counter stands at 1.
  EXPECT_EQ(ctl("GET " + ctl("REFNUM spammer!*@*") + " COUNTER"), "1");
  EXPECT_EQ(ctl("GET " + ctl("REFNUM spammer!*@*") + " LAST_USED"), "1000 0");
}

TEST_F(IgnoreTest, ChannelRuleAnswersOnlyWhenSenderRuleIsSilent) {
  // This rule names only JOIN and so has no say on PUBLIC, which leaves the first check to the
  // channel rule.
  ignore_command("joe!*@* JOIN");
  ignore_command("#chan PUBLIC");
  EXPECT_EQ(check_ignore_channel("joe", "j@h", "#chan", LEVEL_PUBLIC), 1);
  // The same pattern changes the existing rule instead of adding one. Now the sender's rule does
  // speak about PUBLIC, and its exception beats the channel's 1.
  ignore_command("joe!*@* ^PUBLIC");
  EXPECT_EQ(check_ignore_channel("joe", "j@h", "#chan", LEVEL_PUBLIC), 0);
  EXPECT_EQ(check_ignore_channel("ann", "a@h", "#chan", LEVEL_PUBLIC), 1);
  // Without a channel argument the #chan rule cannot apply, so the answer is 0.
  EXPECT_EQ(check_ignore("ann", "a@h", LEVEL_PUBLIC), 0);
}

// Both patterns match xx and have one literal letter each, so neither is more specific.
TEST_F(IgnoreTest, TiesGoToTheEarlierRuleInNameOrder) {
  ignore_command("*x!*@* MSG");
  ignore_command("x*!*@* ^MSG");
  EXPECT_EQ(check_ignore("xx", "u@h", LEVEL_MSG), 1);  // "*X!*@*" sorts before "X*!*@*"
}

// Two SUSPENDs need two UNSUSPENDs: after the first one the rule still answers 0.
TEST_F(IgnoreTest, SuspensionNestsAndCountsNothing) {
  ignore_command("bob MSG");
  ctl("SUSPEND");
  ctl("SUSPEND");
  EXPECT_EQ(check_ignore("bob", "b@h", LEVEL_MSG), 0);
  ctl("UNSUSPEND");
  EXPECT_EQ(check_ignore("bob", "b@h", LEVEL_MSG), 0);
  // Read before the last check, because that one takes effect and would be counted.
  EXPECT_EQ(ctl("GET {1} COUNTER"), "0");
  ctl("UNSUSPEND");
  EXPECT_EQ(check_ignore("bob", "b@h", LEVEL_MSG), 1);
}

// Bob's rule ends at 1000.5. Ann's would end at 1002, but -TIMEOUT cancels that and keeps the
// rule.
TEST_F(IgnoreTest, TimeoutRemovesTheRuleOnTime) {
  ignore_command("bob MSG TIMEOUT 0.5");
  ignore_command("ann MSG TIMEOUT 2");
  ignore_command("ann -TIMEOUT");
  advance(0.4);
  shown.clear();
  ExecuteTimers();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(check_ignore("bob", "b@h", LEVEL_MSG), 1);
  // The clock now stands at 1000.51, just past bob's limit. The rule goes when ExecuteTimers()
  // runs, with the same message as a removal by hand.
  advance(0.11);
  ExecuteTimers();
  EXPECT_EQ(shown, refs(Lines{"*** BOB!*@* removed from ignorance list (ignore refnum {1})"}));
  EXPECT_EQ(check_ignore("bob", "b@h", LEVEL_MSG), 0);
  shown.clear();
  // This reaches 1002.51, beyond the limit ann once had, and her rule must still be there.
  advance(2);
  ExecuteTimers();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(ctl("REFNUMS"), refs("{2}"));
}

// The return value is the number of rules removed. "0" is read as a refnum rather than a pattern,
// and a bare nick is completed with !*@*.
TEST_F(IgnoreTest, RemoveByRefnumOrPattern) {
  ignore_command("bob MSG");
  shown.clear();
  EXPECT_EQ(remove_ignore("nobody"), 0);
  EXPECT_EQ(remove_ignore("0"), 0);
  EXPECT_EQ(remove_ignore("BOB"), 1);
  EXPECT_EQ(shown, refs(Lines{"*** nobody!*@* is not in the ignorance list!",
                              "*** Ignore refnum [0] is not in use!",
                              "*** BOB!*@* removed from ignorance list (ignore refnum {1})"}));
}

// The rows build on each other. SUPPRESS and EXCEPT are bit masks: PUBLIC alone reads 2 and MSG
// alone 4, so setting SUPPRESS to 8 swaps PUBLIC for NOTICE and leaves the ^MSG exception. REFNUMS
// follows name order, so #CHAN's {2} comes before BOB's {1}. A failed request gives an empty
// string, while DELETE gives a count.
TEST_F(IgnoreTest, ControlFunction) {
  const struct {
    const char *input, *expected;
  } steps[] = {
      {"ADD bob PUBLIC ^MSG", "{1}"},
      {"ADD #chan JOIN", "{2}"},
      {"REFNUM BOB!*@*", "{1}"},
      {"REFNUM nobody", ""},
      {"REFNUMS", "{2} {1}"},
      {"GET {1} NICK", "BOB!*@*"},
      {"GET {1} LEVELS", "/PUBLIC ^MSG"},
      {"GET {1} SUPPRESS", "2"},
      {"GET {1} EXCEPT", "4"},
      {"GET {1} CREATION", "1000 0"},
      {"GET {1} EXPIRATION", "0 0"},
      {"GET {1} ENABLED", "1"},
      {"SET {1} REASON too loud", "{1}"},
      {"GET {1} REASON", "too loud"},
      {"SET {1} SUPPRESS 8", "{1}"},
      {"GET {1} LEVELS", "^MSG /NOTICE"},
      {"CHANGE {1} -MSG JOIN", "{1}"},
      {"GET {1} L", "/NOTICE /JOIN"},
      {"CHANGE 0 MSG", ""},
      {"PATTERN b* x*", "BOB!*@*"},
      {"RPATTERN bob!u@h #other", "BOB!*@*"},
      {"WITH_TYPES JOIN", "#CHAN BOB!*@*"},
      {"WITH_TYPES NOTICE", "BOB!*@*"},
      {"WITH_TYPES", ""},
      {"SET {2} ENABLED 0", "{2}"},
      {"SET {1} NICK carol", "{1}"},
      {"REFNUMS", "{2} {1}"},
      {"GET {1} NICK", "CAROL!*@*"},
      {"DELETE carol", "1"},
      {"DELETE #nothing", "0"},
      {"FROB", ""},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.input);
    EXPECT_EQ(ctl(step.input), refs(step.expected));
  }
  EXPECT_EQ(check_ignore_channel("x", "u@h", "#chan", LEVEL_JOIN), 0);  // disabled
  EXPECT_TRUE(shown.empty());  // ADD, CHANGE and DELETE say nothing
}

}  // namespace
