// ON hooks: event lookup, the ON command's forms and messages, which hook of a serial runs, how
// noise levels and serials decide the default action, implied formats, no-recursion events,
// lists that change while they run, SHOOK and STACK ON. Hook bodies run through stand-ins that
// record them (and can run ON or raise events themselves).
#include "hook.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "alloc.h"
#include "commands.h"
#include "compare.h"
#include "dstring.h"
#include "irc.h"
#include "output.h"
#include "statement.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"

namespace {

// oncmd() takes a writable char pointer, so it gets a heap copy that is freed here afterwards. A
// null text is passed on as null, which is ON with no arguments and lists the hooks.
void on(const char *text) {
  char *args = text ? malloc_strcdup(1, text) : nullptr;
  oncmd("ON", args, nullptr);
  new_free(&args);
}

// Many callers drop the returned text and use this form of on() just to keep ON's confirmation
// line off the test's own output.
std::string on_shown(const char *text) {
  return stdout_of([text] { on(text); });
}

// Each body run, as "EVENT:body:$*", with "(args)" when it got an argument list and "!" when the
// window display was off.
std::vector<std::string> bodies;

// Bodies: "ON ..." runs ON; "raise N text" raises event N; "ret V" returns V as a function;
// "exception" raises system_exception; anything else is only recorded.
void run_body(const char *name, const char *body, const char *args, ArgListT *arglist) {
  // All three strings must be non-null here. With no pattern arguments the result looks like
  // "MSG:b:joe hi", and the suffixes below are appended in a fixed order, so a body with both
  // reads "MSG:b:joe hi(args)!".
  std::string entry = std::string(name) + ":" + body + ":" + args;
  if (arglist) entry += "(args)";
  if (!get_window_display()) entry += "!";
  bodies.push_back(entry);
  // Each "; ON " separator is five characters long. For "ON MSG -*; ON #^MSG 3 * {late}" the loop
  // finds the semicolon at 6, runs "MSG -*", erases 11 characters and leaves "#^MSG 3 * {late}"
  // for the call after the loop.
  if (!strncmp(body, "ON ", 3)) {
    // Work on a copy, since the ON commands run below may remove the very hook whose body this is.
    // The body itself is read again further down, so the hook code has to keep that text alive
    // until the body returns.
    std::string rest = body + 3;
    for (size_t semicolon; (semicolon = rest.find("; ON ")) != std::string::npos;) {
      on(rest.substr(0, semicolon).c_str());
      rest.erase(0, semicolon + 5);
    }
    on(rest.c_str());
  }
  int which;
  char text[64];
  // Both conversions must succeed, so a raise without text does nothing. The width 63 leaves room
  // for the terminating null in text. do_hook() finishes before push_back() runs, so whatever the
  // inner event records comes ahead of its own "inner" entry.
  if (sscanf(body, "raise %d %63[^\n]", &which, text) == 2)
    bodies.push_back("inner " + std::to_string(do_hook(which, "%s", text)));
  if (!strcmp(body, "exception")) system_exception = 1;
}

void stand_in_command(const char *name, const char *body, const char *args, ArgListT *arglist) {
  run_body(name, body, args, arglist);
}

// The result is a fresh heap string. "ret 1" gives "1", while any other body gives an empty
// string, which the ? noise level treats like 0: the default action stays.
char *stand_in_function(const char *name, const char *body, const char *args, ArgListT *arglist) {
  run_body(name, body, args, arglist);
  return malloc_strcdup(1, strncmp(body, "ret ", 4) ? "" : body + 4);
}

// Flexible patterns: "$0" stands for the first word of the event text.
char *stand_in_expand(const char *text, const char *args) {
  std::string out = text;
  // Without a space find() gives npos and substr() then takes the whole text, so a one-word event
  // still has a first word. With "joe hi" the pattern "$0 *" becomes "joe *".
  std::string first = std::string(args).substr(0, std::string(args).find(' '));
  for (size_t at; (at = out.find("$0")) != std::string::npos;) out.replace(at, 2, first);
  return malloc_strcdup(1, out.c_str());
}

// The name arrives with its parenthesised arguments still attached, as in cparse("<$0> $1-" $*),
// so the returned text shows exactly what the hook code asked to have called.
char *stand_in_call(char *name, const char *args) {
  return malloc_sprintf(nullptr, "call %s with %s", name, args);
}

class Hook : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = hook_outside;
    hook_outside = {stand_in_command, stand_in_function, stand_in_expand, stand_in_call};
    flush_on_hooks();
    bodies.clear();
  }
  void TearDown() override {
    flush_on_hooks();
    // ImpliedFormats sets a format on MSG. It is cleared explicitly, because a leftover one would
    // make later MSG events count as handled even with no hook.
    hook_set_implied(kHookMsg, nullptr);
    // HookScripts installs no callbacks of its own and needs the real ones back to run script
    // bodies.
    hook_outside = saved_;
  }
  HookOutside saved_{};
};

// The printed lines and the result of raising an event.
struct Raised {
  // 0 means that the default action is suppressed, 1 that the caller should still carry it out,
  // and -1 that the event had neither a hook nor an implied format.
  int result;
  std::string printed;
};
// The text goes in as an argument to "%s" and not as the format, so a percent sign in it would be
// plain text.
Raised raise_event(int which, const char *text) {
  Raised raised{};
  raised.printed = stdout_of([&] { raised.result = do_hook(which, "%s", text); });
  return raised;
}

TEST(HookLookup, FindsEventsByNameOrNumber) {
  struct Case {
    const char *name;
    int which;
    // Where the event's name begins in the table of named events: for an ambiguous prefix the
    // first candidate, and -1 for numerics and failures.
    int first;
    const char *printed;
  };
  const Case cases[] = {
      {"msg", kHookMsg, kHookMsg, ""},
      {"ACTION", 1000, 1000, ""},
      {"yell", 1106, 1106, ""},
      {"PUBLIC", 1059, 1059, ""},  // exact, although longer names begin with it
      {"PUBLIC_M", 1060, 1060, ""},
      {"WINDOW_K", 1103, 1103, ""},
      {"SEND", kHookNotFound, 1067, "Ambiguous ON function: SEND\n"},
      {"001", 1, -1, ""},
      {"0", 0, -1, ""},
      {"999", 999, -1, ""},
      {"1000", kHookNotFound, -1, "Numerics must be between 001 and 999\n"},
      {"-1", kHookNotFound, -1, "Numerics must be between 001 and 999\n"},
      {"xyz", kHookNotFound, -1, "No such ON function: XYZ\n"},
      {"", kHookNotFound, -1, "You must specify an event type!\n"},
  };
  for (const Case &c : cases) {
    char *name = malloc_strcdup(1, c.name);
    // Starts at 7, a value no row expects, so a lookup that left it untouched would be noticed
    // even in the rows that expect -1.
    int first = 7;
    int which = 0;
    EXPECT_EQ(stdout_of([&] { which = find_hook(name, &first, 0); }), c.printed) << c.name;
    EXPECT_EQ(which, c.which) << c.name;
    EXPECT_EQ(first, c.first) << c.name;
    // A last argument of 1 silences the messages, and the position may be left out by passing
    // null.
    EXPECT_EQ(stdout_of([&] { find_hook(name, nullptr, 1); }), "") << c.name;
    new_free(&name);
  }
  EXPECT_EQ(stdout_of([] { find_hook(nullptr, nullptr, 0); }), "You must specify an event type!\n");
}

// Only serial 0 decides about the default action: ^MSG gives 0, but the same hook at serial 5
// gives 1, and ? with "ret 1" behaves alike. A list that has hooks of which none matches also
// gives 1, unlike an empty list, which gives -1.
TEST_F(Hook, NoiseLevelsAndSerialsDecideTheDefaultAction) {
  struct Case {
    const char *on;
    int result;
    const char *printed;
    // The one entry expected in bodies, or null when no body may run. A trailing "!" marks the
    // noise levels that turn the window display off around the body.
    const char *body;
  };
  const Case cases[] = {
      {"MSG * {b}", 1, "MSG #0 activated by \"joe hi\"\n", "MSG:b:joe hi!"},
      {"^MSG * {b}", 0, "", "MSG:b:joe hi!"},
      {"#^MSG 5 * {b}", 1, "", "MSG:b:joe hi!"},
      {"-MSG * {b}", 1, "", "MSG:b:joe hi!"},
      {"+MSG * {b}", 1, "MSG #0 activated by \"joe hi\"\n", "MSG:b:joe hi"},
      {"%MSG * {b}", 0, "", "MSG:b:joe hi"},
      {"?MSG * {ret 1}", 0, "", "MSG:ret 1:joe hi!"},
      {"?MSG * {ret 0}", 1, "", "MSG:ret 0:joe hi!"},
      {"?MSG * {b}", 1, "", "MSG:b:joe hi!"},
      {"#?MSG 1 * {ret 1}", 1, "", "MSG:ret 1:joe hi!"},
      {"MSG '$0 *' {b}", 1, "MSG #0 activated by 'joe hi'\n", "MSG:b:joe hi!"},
      {"MSG * (a, b) {b}", 1, "MSG #0 activated by \"joe hi\"\n", "MSG:b:joe hi(args)!"},
      {"MSG bob {b}", 1, "", nullptr},
      {"MSG !* {b}", 1, "", nullptr},
  };
  for (const Case &c : cases) {
    // Each row needs an empty list, since a hook left from the row before could match "joe hi" as
    // well and change both the result and the record.
    flush_on_hooks();
    bodies.clear();
    on_shown(c.on);
    Raised raised = raise_event(kHookMsg, "joe hi");
    EXPECT_EQ(raised.result, c.result) << c.on;
    EXPECT_EQ(raised.printed, c.printed) << c.on;
    EXPECT_EQ(bodies, c.body ? std::vector<std::string>{c.body} : std::vector<std::string>{})
        << c.on;
  }
  // Most of the rows above ran their body with the display off, so this shows that it is switched
  // back on afterwards.
  EXPECT_EQ(get_window_display(), 1);

  // A body's exception goes no further than the hook.
  flush_on_hooks();
  on_shown("^MSG * {exception}");
  raise_event(kHookMsg, "joe hi");
  EXPECT_EQ(system_exception, 0);

  // Nothing registered: -1.
  flush_on_hooks();
  EXPECT_EQ(raise_event(kHookMsg, "joe hi").result, -1);
}

// Serials run in ascending order, and within one serial only the most specific matching pattern
// counts. For "joe hi" that gives -5, then JOE* ahead of * at serial 0, then 5.
TEST_F(Hook, OneHookPerSerialRunsTheBestMatch) {
  on_shown("^MSG * {star}");
  on_shown("^MSG JOE* {joe}");
  on_shown("^MSG !BOB* {}");
  on_shown("#^MSG -5 * {before}");
  on_shown("#^MSG 5 * {after}");
  raise_event(kHookMsg, "joe hi");
  EXPECT_EQ(bodies, (std::vector<std::string>{"MSG:before:joe hi!", "MSG:joe:joe hi!",
                                              "MSG:after:joe hi!"}));

  bodies.clear();
  raise_event(kHookMsg, "ann hi");
  EXPECT_EQ(bodies, (std::vector<std::string>{"MSG:before:ann hi!", "MSG:star:ann hi!",
                                              "MSG:after:ann hi!"}));
  bodies.clear();
  // The negated hook is bob's best match: nothing of serial 0 runs, nor suppresses.
  EXPECT_EQ(raise_event(kHookMsg, "bob hi").result, 1);
  // Both silent hooks ran and yet the result above is 1, because suppressing at serials -5 and 5
  // does not touch the default action.
  EXPECT_EQ(bodies, (std::vector<std::string>{"MSG:before:bob hi!", "MSG:after:bob hi!"}));
}

// The rows are one long session: each works on the lists left by those before it, so moving,
// adding or dropping a row changes the serials and hook numbers expected further down.
TEST_F(Hook, TheOnCommandAndItsMessages) {
  struct Case {
    const char *on;
    const char *printed;
  };
  // In the printed <serial/#number> the two are independent. With serials 0 and 3 in use, + takes
  // 1 and later 2, and - takes -1, while the numbers simply count up from #0 to #4. The listing is
  // sorted by serial, so #3 at -1 comes first and #1 at 3 last. Removing #1 and then #0 lets NEW
  // take #0 and the numeric 001 take #1, as all events share one set of numbers.
  const Case cases[] = {
      {nullptr, "ON listings:\nAll ON lists are empty.\n"},
      {"MSG", "The MSG list is empty.\n"},
      {"0", "All numeric ON lists are empty.\n"},
      {"1000", "Numerics must be between 001 and 999\n"},
      {"#MSG", "No serial number specified\n"},
      {"MSG \"\" {x}", "No expression specified\n"},
      {"MSG -\"\"", "No expression specified\n"},
      {"MSG -joe", "\"joe\" is not on the MSG list\n"},
      {"MSG * (a {x}", "Unmatched lparen in HOOK <-> to be fixed\n"},
      {"MSG * {x", "Unmatched brace in ON\n"},
      {"SEND",
       "Ambiguous ON function: SEND\nThe SEND_ACTION list is empty.\nThe SEND_CTCP list is "
       "empty.\nThe SEND_DCC_CHAT list is empty.\nThe SEND_EXEC list is empty.\nThe SEND_MSG "
       "list is empty.\nThe SEND_NOTICE list is empty.\nThe SEND_PUBLIC list is empty.\nThe "
       "SEND_TO_SERVER list is empty.\n"},
      {"SEND * {x}", "Ambiguous ON function: SEND\n"},
      {"msg joe {say hi}", "On MSG from \"JOE\" do say hi [NORMAL] <0/#0>\n"},
      // Same event, serial and pattern: replaced, keeping its number.
      {"^msg Joe say bye", "On MSG from \"JOE\" do say bye [SILENT] <0/#0>\n"},
      {"#MSG 3 'x$0' (a, b) {y}",
       "On MSG from 'X$0' (a words 1, b words 1) do y [NORMAL] <3/#1>\n"},
      {"#MSG + !bob", "On MSG from \"BOB\" do nothing [NORMAL] <1/#2>\n"},
      {"#-MSG - ^ann everything here is ignored", "On MSG from \"ANN\" do  [QUIET] <-1/#3>\n"},
      {"#MSG + z {}", "On MSG from \"Z\" do  [NORMAL] <2/#4>\n"},
      {"MSG",
       "[*] On MSG from \"ANN\" do  [QUIET] <-1/#3>\n[*] On MSG from \"JOE\" do say bye "
       "[SILENT] <0/#0>\n[*] On MSG from \"BOB\" do nothing [NORMAL] <1/#2>\n[*] On MSG from "
       "\"Z\" do  [NORMAL] <2/#4>\n[*] On MSG from 'X$0' (a words 1, b words 1) do y [NORMAL] "
       "<3/#1>\n"},
      {"#MSG 3 -'x$0'", "'x$0' removed from MSG list\n"},
      {"#MSG 3 -", "The MSG <3> list is empty\n"},
      {"MSG -joe", "\"joe\" removed from MSG list\n"},
      // The freed numbers are taken again, the lowest first.
      {"MSG new {x}", "On MSG from \"NEW\" do x [NORMAL] <0/#0>\n"},
      {"001 * {x}", "On 001 from \"*\" do x [NORMAL] <0/#1>\n"},
      {"0", "[*] On 001 from \"*\" do x [NORMAL] <0/#1>\n"},
      {"MSG -", "The MSG list is empty\n"},
      {nullptr, "ON listings:\n[*] On 001 from \"*\" do x [NORMAL] <0/#1>\n"},
  };
  // A null C string must not be streamed, hence the replacement text for the bare ON rows.
  for (const Case &c : cases) EXPECT_EQ(on_shown(c.on), c.printed) << (c.on ? c.on : "(none)");
}

TEST_F(Hook, ImpliedFormats) {
  // No hook: the format is shown and the event counts as handled.
  ASSERT_EQ(hook_set_implied(kHookMsg, "<$0> $1-"), 1);
  Raised raised = raise_event(kHookMsg, "joe hi");
  EXPECT_EQ(raised.result, 0);
  // An unbraced format goes through the call callback, still unexpanded inside its quotes, with
  // the event text passed along as the arguments for $*.
  EXPECT_EQ(raised.printed, "call cparse(\"<$0> $1-\" $*) with joe hi\n");

  // A hook that leaves the default action: the format is still shown.
  on_shown("-MSG * {b}");
  raised = raise_event(kHookMsg, "joe hi");
  // The quiet hook on its own would give 1. Showing the implied format counts as handling the
  // event and turns that into 0.
  EXPECT_EQ(raised.result, 0);
  EXPECT_EQ(raised.printed, "call cparse(\"<$0> $1-\" $*) with joe hi\n");
  on_shown("^MSG * {b}");
  // A hook that suppresses the default action suppresses the implied format too.
  EXPECT_EQ(raise_event(kHookMsg, "joe hi").printed, "");

  // A braced format is handed to CPARSE as it stands, never expanded.
  flush_on_hooks();
  // The builtin table is global, so the current CPARSE is remembered and put back below. If it
  // stays null there was none, and the replacement is deleted instead.
  BuiltinFunction saved = nullptr;
  get_func_alias("CPARSE", nullptr, &saved);
  add_builtin_func_alias("CPARSE",
                         [](char *input) { return malloc_sprintf(nullptr, "[%s]", input); });
  hook_set_implied(kHookMsg, "{<$0>}");
  raised = raise_event(kHookMsg, "joe hi");
  EXPECT_EQ(raised.result, 0);
  // The replacement echoes its input in brackets, which shows the outer braces gone, the format in
  // quotes with $0 intact, and the event text after it.
  EXPECT_EQ(raised.printed, "[\"<$0>\" joe hi]\n");
  if (saved)
    add_builtin_func_alias("CPARSE", saved);
  else
    delete_builtin_function("CPARSE");

  // An empty format removes the implied one, so with no hooks either the event is back to -1.
  hook_set_implied(kHookMsg, "");
  EXPECT_EQ(raise_event(kHookMsg, "joe hi").result, -1);
  // An index equal to the number of lists is out of range and is refused with 0, where a
  // successful call gives 1.
  EXPECT_EQ(hook_set_implied(kNumberOfLists, "x"), 0);
}

TEST_F(Hook, EventsWithoutRecursionDoNotFireThemselves) {
  // 1071 is SEND_MSG itself, so this body raises its own event. The nested raise returns -1 and
  // leaves no second body entry. 1043 in the next hook is MSG.
  on_shown("^SEND_MSG * {raise 1071 again}");
  on_shown("^MSG * {raise 1043 again}");
  raise_event(kHookSendMsg, "bob hi");
  EXPECT_EQ(bodies, (std::vector<std::string>{"SEND_MSG:raise 1071 again:bob hi!", "inner -1"}));
  // MSG may recurse: the inner run fires the hook again (and so on, until it is stopped here).
  bodies.clear();
  // The exact pattern beats * for the inner event's text, so the empty body runs in place of
  // another raise and the recursion ends after one level.
  on_shown("^MSG again {}");
  raise_event(kHookMsg, "joe hi");
  EXPECT_EQ(bodies,
            (std::vector<std::string>{"MSG:raise 1043 again:joe hi!", "MSG::again!", "inner 0"}));
}

TEST_F(Hook, ListsMayChangeWhileTheyRun) {
  // The body removes its own hook and adds one at a higher serial, which then runs too.
  on_shown("^MSG * {ON MSG -*; ON #^MSG 3 * {late}}");
  // Its pattern is also *, but "MSG -*" in the first body names no serial and so removes only from
  // serial 0. This hook stays and runs between the changing body and the one added at 3.
  on_shown("#^MSG 1 * {one}");
  raise_event(kHookMsg, "joe hi");
  EXPECT_EQ(bodies, (std::vector<std::string>{"MSG:ON MSG -*; ON #^MSG 3 * {late}:joe hi!",
                                              "MSG:one:joe hi!", "MSG:late:joe hi!"}));
  bodies.clear();
  // The hooks at serials 1 and 3 are still there from the first half. "MSG -" without a pattern
  // empties the whole list at every serial, so neither of them runs after this body.
  on_shown("^MSG * {ON MSG -}");
  raise_event(kHookMsg, "joe hi");
  EXPECT_EQ(bodies, (std::vector<std::string>{"MSG:ON MSG -:joe hi!"}));
  EXPECT_EQ(raise_event(kHookMsg, "joe hi").result, -1);
}

TEST_F(Hook, ShookAndResults) {
  on_shown("^MSG * {b}");
  // The first word names the event and the rest becomes its text, so the body sees "joe hi there".
  char *args = malloc_strcdup(1, "msg joe hi there");
  shookcmd("SHOOK", args, nullptr);
  new_free(&args);
  EXPECT_EQ(bodies, (std::vector<std::string>{"MSG:b:joe hi there!"}));

  char *result = nullptr;
  // The result is the event text after formatting, in heap memory that the caller has to free. The
  // silent hook makes the return value 0.
  EXPECT_EQ(do_hook_with_result(kHookMsg, &result, "%s %d", "n", 5), 0);
  EXPECT_STREQ(result, "n 5");
  new_free(&result);
  do_hook_with_result(1000, &result, "%s", "none");
  EXPECT_STREQ(result, "none");
  new_free(&result);
  // An event with no hook and no implied format: the caller that wants the text still gets it.
  EXPECT_EQ(do_hook_with_result(kHookPublic, &result, "%s %s", "joe", "hi"), -1);
  EXPECT_STREQ(result, "joe hi");
  new_free(&result);
  EXPECT_EQ(do_hook(kHookPublic, "%s %s", "joe", "hi"), -1);
}

// The first argument is the direction, the second where to start. MSG holds 1, 2 and -1, so going
// up gives 3 and going down -2. Serial 0 is free but not offered when the start is 0.
TEST_F(Hook, FreeSerials) {
  on_shown("#MSG 1 a {x}");
  on_shown("#MSG 2 a {x}");
  on_shown("#MSG -1 a {x}");
  on_shown("#JOIN 3 a {x}");
  EXPECT_EQ(hook_find_free_serial(1, 0, kHookMsg), 3);
  // With no particular event, the serials of all lists count as taken: JOIN holds 3, so the answer
  // is 4.
  EXPECT_EQ(hook_find_free_serial(1, 0, kHookNotFound), 4);
  EXPECT_EQ(hook_find_free_serial(-1, 0, kHookMsg), -2);
  // A start other than 0 is tried itself first and returned unchanged when free.
  EXPECT_EQ(hook_find_free_serial(1, 32767, 1035), 32767);
  EXPECT_EQ(hook_find_free_serial(1, 32768, kHookMsg), 32768);
  // The four hooks made above, the JOIN one included, hold numbers 0 to 3, so this one gets #4.
  EXPECT_EQ(on_shown("#MSG + b {x}"), "On MSG from \"B\" do x [NORMAL] <3/#4>\n");
  EXPECT_EQ(on_shown("#MSG - b {x}"), "On MSG from \"B\" do x [NORMAL] <-2/#5>\n");
}

TEST_F(Hook, StackOn) {
  // Verb 1 pushes an event's hooks, 0 pops them and 3 lists the stack; 2 is not a valid verb here.
  auto stack = [](int verb, const char *text) {
    char *args = text ? malloc_strcdup(1, text) : nullptr;
    std::string printed = stdout_of([&] { do_stack_on(verb, args); });
    new_free(&args);
    return printed;
  };
  EXPECT_EQ(stack(0, "MSG"), "ON stack is empty!\n");
  EXPECT_EQ(stack(3, "MSG"), "ON stack is empty!\n");
  EXPECT_EQ(stack(1, nullptr), "Missing event type for STACK ON\n");
  EXPECT_EQ(stack(1, "nosuch"), "No such ON function: NOSUCH\n");

  on_shown("^MSG old {old}");
  EXPECT_EQ(stack(1, "msg"), "");
  // Pushing moves the hooks away and leaves the event's list empty, so even the pattern that was
  // just saved no longer fires.
  EXPECT_EQ(raise_event(kHookMsg, "old").result, -1);
  on_shown("^MSG new {new}");
  EXPECT_EQ(stack(3, "MSG"), "Level 1 stack\n[*] On MSG from \"OLD\" do old [SILENT] <0/#0>\n");
  EXPECT_EQ(stack(3, "JOIN"), "The STACK ON JOIN list is empty\n");
  EXPECT_EQ(stack(0, "JOIN"), "No JOIN on the stack\n");
  EXPECT_EQ(stack(2, "MSG"), "Unknown STACK ON type ??\n");

  // Popping replaces the current list instead of merging with it. The hook for "new" is lost, so
  // only the first of the two events below runs a body.
  EXPECT_EQ(stack(0, "MSG"), "");
  raise_event(kHookMsg, "old");
  raise_event(kHookMsg, "new");
  EXPECT_EQ(bodies, (std::vector<std::string>{"MSG:old:old!"}));
  EXPECT_EQ(on_shown("MSG"), "[*] On MSG from \"OLD\" do old [SILENT] <0/#0>\n");
}

}  // namespace

namespace {

// ---- Whole scripts ------------------------------------------------------------------------------
// Hooks made with ON and run by the statement runner, PTEST recording what their bodies see.

std::vector<std::string> recorded;

// A missing argument is recorded as an empty string, so the command still leaves one entry.
void ptest(const char *, char *args, const char *) {
  recorded.emplace_back(args ? args : "");
}

// Unlike Hook, this fixture leaves hook_outside alone, so bodies are expanded and run by the real
// script code.
class HookScripts : public testing::Test {
 protected:
  void SetUp() override {
    init_variables_stage1();
    init_commands();
    add_builtin_cmd_alias("PTEST", ptest);
    flush_on_hooks();
    recorded.clear();
  }
  void TearDown() override {
    flush_on_hooks();
    delete_builtin_command("PTEST");
  }
};

TEST_F(HookScripts, HooksThatSuppressAndHooksThatDoNot) {
  struct Case {
    const char *on;
    int result;
    const char *printed;
    const char *recorded;
  };
  // In the last two rows $0 is the event's first word: '$0 *' becomes "joe *" and matches "joe hi
  // there", while 'bob *' does not match. In the argument list row the last name, rest, takes all
  // the remaining words.
  const Case cases[] = {
      {"ON ^MSG * {PTEST $0 said $1-}", 0, "", "joe said hi there"},
      {"ON MSG * {PTEST $*}", 1, "MSG #0 activated by \"joe hi there\"\n", "joe hi there"},
      // Without braces the body was expanded once already, when ON itself ran.
      {"ON MSG * PTEST $*", 1, "MSG #0 activated by \"joe hi there\"\n", "joe"},
      {"ON #^MSG 5 * {PTEST late}", 1, "", "late"},
      {"ON ?MSG * {RETURN 1}", 0, "", ""},
      {"ON ?MSG * {RETURN 0}", 1, "", ""},
      {"ON ?MSG * {PTEST none}", 1, "", "none"},
      {"ON ^MSG * (who, rest) {PTEST $who: $rest}", 0, "", "joe: hi there"},
      {"ON ^MSG '$0 *' {PTEST flexible}", 0, "", "flexible"},
      {"ON ^MSG 'bob *' {PTEST flexible}", 1, "", ""},
  };
  for (const Case &c : cases) {
    flush_on_hooks();
    recorded.clear();
    // "joe" is the $* of the ON statement itself and not of the event. It is what an unbraced $*
    // in the body turns into before the hook is stored.
    stdout_of([&] { parse_statement(c.on, 0, "joe"); });
    Raised raised = raise_event(kHookMsg, "joe hi there");
    EXPECT_EQ(raised.result, c.result) << c.on;
    EXPECT_EQ(raised.printed, c.printed) << c.on;
    std::string joined;
    // Joined with a bar so that a body which ran twice would show up as a mismatch.
    for (size_t i = 0; i < recorded.size(); i++) joined += (i ? "|" : "") + recorded[i];
    EXPECT_EQ(joined, c.recorded) << c.on;
  }
}

}  // namespace

namespace {

// A hook remembers the package of the script that made it; UNLOAD removes exactly those.
TEST_F(HookScripts, HooksRememberTheirPackage) {
  std::string path = testing::TempDir() + "hook_test_package.irc";
  FILE *file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  fputs("PACKAGE hookpack\nON ^MSG joe {PTEST packaged}\n", file);
  fclose(file);
  std::string command = "LOAD " + path;
  const char *old_path = get_string_var(LOAD_PATH_VAR);
  // The value is copied before the variable is set, since the old pointer need not outlive that.
  // had_path keeps an unset variable apart from an empty one, so the end of the test can restore
  // either.
  std::string saved_path = nonull(old_path);
  bool had_path = old_path != nullptr;
  set_var_value(LOAD_PATH_VAR, "/", 0);
  stdout_of([&] {
    parse_statement(command.c_str(), 0, nullptr);
    parse_statement("ON ^MSG bob {PTEST typed}", 0, nullptr);
  });
  // At equal serial the listing goes by pattern, so BOB comes ahead of JOE although it was made
  // later. The hook made after the LOAD shows [*], so the package ended with the file.
  EXPECT_EQ(on_shown("MSG"),
            "[*] On MSG from \"BOB\" do PTEST typed [SILENT] <0/#1>\n[hookpack] On MSG from "
            "\"JOE\" do PTEST packaged [SILENT] <0/#0>\n");
  unload_on_hooks("hookpac");
  unload_on_hooks("hookpack");
  EXPECT_EQ(on_shown("MSG"), "[*] On MSG from \"BOB\" do PTEST typed [SILENT] <0/#1>\n");
  set_var_value(LOAD_PATH_VAR, had_path ? saved_path.c_str() : nullptr, 0);
  remove(path.c_str());
}

}  // namespace
