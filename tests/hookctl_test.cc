// $hookctl(): adding, reading, changing and removing hooks, the lists and noise levels, and the
// operations that steer a running hook, through script statements and events.
#include "hookctl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc.h"
#include "hook.h"
#include "script_test.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"

namespace {

using Lines = std::vector<std::string>;

struct Request {
  const char *input;
  const char *expected;
};

class HookctlTest : public ScriptTest {
 protected:
  // The hooks are flushed last so that numbering starts at 0 again; the tests below name hooks by
  // those numbers.
  void SetUp() override {
    ScriptTest::SetUp();
    flush_on_hooks();
  }
  // hookctl() takes a writable buffer and returns a heap string, so the input is copied and the
  // value is saved before it is freed. Anything printed on the way is discarded.
  static std::string call(const std::string &input) {
    std::string copy = input;
    std::string result;
    stdout_of([&] {
      char *value = hookctl(copy.data());
      result = value;
      new_free(&value);
    });
    return result;
  }
  // Requests run in order on the same hooks, so a later row may depend on what an earlier one
  // changed.
  static void expect_all(const std::vector<Request> &requests) {
    for (const Request &r : requests) EXPECT_EQ(call(r.input), r.expected) << r.input;
  }
};

TEST_F(HookctlTest, AddReadAndChangeHooks) {
  std::string first = call("add #^MSG + \"pat*\" echo body");
  ASSERT_EQ(first, "0");
  // Hook 2 holds OTHER* at serial 1, so hook 0, also at serial 1, cannot take that pattern, and
  // hook 1 cannot move there from serial 2; both give 0. Hook 0 may move to 2 and back because its
  // pattern is NEW* by then. Skip is kept as a flag: setting 5 reads back as 1.
  expect_all({
      {"get 0 string", "ON #^MSG 1 \"PAT*\" {echo body}"},
      {"add #^MSG + other* echo two", "1"},
      {"get hook 1 serial", "2"},
      {"add #'!MSG 1 other* x", "2"},
      {"get 2 string", "ON #MSG 1 ^'OTHER*' "},
      {"get 0 noise", "SILENT"},
      {"get 0", "echo body"},
      {"get 0 type", "MSG"},
      {"set 0 nick other*", "0"},
      {"get 0 nick", "PAT*"},
      {"set 0 nick new*", "1"},
      {"lookup msg new* 1", "0"},
      {"lookup msg pat* 1", "-1"},
      {"set 0 serial 2", "1"},
      {"set 0 serial 1", "1"},
      {"set 1 serial 1", "0"},
      {"set 0 noise noisy", "1"},
      {"get 0 noisy", "NOISY"},
      {"set 0 noise loud", "0"},
      {"set 0 skip 5", "1"},
      {"get 0 skip", "1"},
      {"set 0 argument_list a, b", "1"},
      {"get 0 argument_list", "a words 1, b words 1"},
      {"set 0 type x", ""},
      {"set 0 stuff echo new body", "1"},
      {"get 0 stuff", "echo new body"},
      {"add nosuchevent x y", "-1"},
      {"add #msg", "-1"},
      {"add msg", "-1"},
  });
}

TEST_F(HookctlTest, ListsArraysAndNoise) {
  run("^on ^msg a* x;^on ^msg b* y;^on ^join * z");
  // Hooks 0 and 1 are on MSG and 2 on JOIN. Removing 1 leaves a gap instead of renumbering, so
  // removing it again gives -1. The implied format and the deny setting are switched off again
  // within the list, as they would affect events raised by later tests.
  expect_all({
      {"count populated_lists", "2"},
      {"list populated_lists", "JOIN MSG"},
      {"list hooks msg", "0 1"},
      {"count hooks", "3"},
      {"count lists", "1107"},
      {"list lists ms?", "MSG"},
      {"list ms?", "MSG"},
      {"number_of_lists", "1107"},
      {"first_named_hook", "1000"},
      {"hooklist_size", "3"},
      {"last_created_hook", "2"},
      {"serial 0 join", "2"},
      {"serial 0", "0 1 2"},
      {"remove 1", "1"},
      {"remove 1", "-1"},
      {"empty_slots", "1"},
      {"noise_levels", "UNKNOWN SILENT QUIET NORMAL NOISY SYSTEM"},
      {"noise_levels *i*", "SILENT QUIET NOISY"},
      {"noise_level_num", "6"},
      {"default_noise_level", "NORMAL"},
      {"get noise 1 name", "SILENT"},
      {"get noise noisy display", "1"},
      {"get noise silent identifier", "94"},
      {"set noise 4 alert 0", "1"},
      {"get list msg name", "MSG"},
      {"get list msg params", "2"},
      {"set list msg name foo", "MSG"},
      {"set list msg implied {<$0> $1-}", "1"},
      {"get list msg implied", "<$0> $1-"},
      {"set list msg implied", "1"},
      {"get list msg implied", ""},
      {"matches", ""},
      {"deny_all_hooks", "0"},
      {"deny_all_hooks 7", "1"},
      {"deny_all_hooks 0", "0"},
      {"current_implied_hook", ""},
      {"executing_hooks", ""},
      {"frobnicate", ""},
  });
  // Starting from "unset" shows that the call really returned an empty string. Without count or
  // list in front, populated_lists is not a complete request and prints one complaint.
  std::string copy = "populated_lists", answer = "unset";
  Lines shown = split_lines(stdout_of([&] {
    char *value = hookctl(copy.data());
    answer = value;
    new_free(&value);
  }));
  EXPECT_EQ(answer, "");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("In function hookctl: unknown go: 21"), std::string::npos) << shown[0];
}

TEST_F(HookctlTest, PackageOfTheLoadingScript) {
  // Package names are compared without regard to case. Adding an event name narrows the search,
  // and since hook 0 is on MSG, asking for JOIN finds nothing.
  expect_all({{"add msg x* y", "0"},
              {"set 0 package mypkg", "1"},
              {"package MYPKG", "0"},
              {"package mypkg join", ""},
              {"package other", ""}});
}

TEST_F(HookctlTest, MatchGivesOneHookPerSerialUntilAGap) {
  run("^on #^msg 1 \"a*\" x;^on #^msg 1 \"ab*\" x;^on #^msg 2 \"*\" x;^on #^msg 3 \"zz*\" x");
  // Serial 4 would match anything, but the gap at serial 3 keeps the scan from reaching it. The
  // answer lists hook numbers and not serials: AB* is hook 1 and the * at serial 2 is hook 2.
  run("^on #^msg 4 \"*\" x");
  // Serial 1: AB* matches abc better than A*; serial 2 matches; serial 3 does not: the scan ends.
  EXPECT_EQ(call("match msg abc"), "1 2");
  run("^on #^msg 2 !\"abc\"");
  EXPECT_EQ(call("match msg abc"), "1") << "a negated best match ends the scan";
  EXPECT_EQ(call("match join abc"), "");
}

TEST_F(HookctlTest, RetvalSteersTheDefaultAction) {
  EXPECT_EQ(call("retval"), "") << "no hook runs";
  // Both hooks are quiet, which by itself leaves the default action in place. Only the second body
  // overrides that from inside, so only its event returns 0.
  run("^on -hook \"keep*\" {echo kept $hookctl(retval)}");
  run("^on -hook \"drop*\" {echo dropped $hookctl(retval suppress_default)}");
  int keep = 0, drop = 0;
  Lines shown = split_lines(stdout_of([&] {
    keep = do_hook(kHookHook, "%s", "keep me");
    drop = do_hook(kHookHook, "%s", "drop me");
  }));
  EXPECT_EQ(shown, (Lines{"kept 1", "dropped 1"}));
  EXPECT_NE(keep, 0);
  EXPECT_EQ(drop, 0);
}

TEST_F(HookctlTest, HaltchainArgsAndUserinfoWorkOnTheRunningHook) {
  // The body's own $* was expanded before the args call to its right, so it still shows "old". The
  // new text reaches the hooks at later serials and the caller's result.
  run("^on #^hook 1 * {echo first [$*] $hookctl(args 0 new text) $hookctl(userinfo 0 note)}");
  run("^on #^hook 2 * {echo second [$*] $hookctl(userinfo) $hookctl(executing_hooks)}");
  // Halting the chain lets this body finish but keeps the hook at serial 4 from running.
  run("^on #^hook 3 * {echo third $hookctl(haltchain)}");
  run("^on #^hook 4 * {echo fourth}");
  char *result = nullptr;
  Lines shown = split_lines(stdout_of([&] { do_hook_with_result(kHookHook, &result, "old"); }));
  EXPECT_EQ(shown, (Lines{"first [old] 1 1", "second [new text] note 1", "third 1"}));
  EXPECT_STREQ(result, "new text");
  new_free(&result);
  // With no hook running there is nothing to steer, and both operations answer 0.
  EXPECT_EQ(call("haltchain"), "0");
  EXPECT_EQ(call("args 0 x"), "0");
}

}  // namespace
