// STACK: verbs and types by prefix, and PUSH/POP round trips of every type, seen through the
// statements a script runs.
#include "stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hook.h"
#include "keys.h"
#include "script_test.h"
#include "symbol_table.h"
#include "vars.h"

namespace {

using Lines = std::vector<std::string>;

using StackTest = ScriptTest;

TEST_F(StackTest, VerbsAndTypes) {
  struct Case {
    const char *statement;
    Lines expected;
  };
  // Short forms work for verbs and types: "po" is POP, "l" is LIST and "as" is ASSIGN. A failed
  // pop or list reports the type in full and the name in capitals, while an unknown word is
  // repeated as typed.
  const Case cases[] = {
      {"stack", {"Need operation for STACK"}},
      {"stack x alias foo", {"x is unknown stack verb"}},
      {"stack push", {"Need stack type for STACK"}},
      {"stack push frob foo", {"frob is not a valid STACK type"}},
      {"stack po alias stnothing", {"Can't pop ALIAS STNOTHING"}},
      {"stack l as stnothing", {"Can't list ASSIGN STNOTHING"}},
      {"stack pop set hold_slider", {"Can't pop SET HOLD_SLIDER"}},
  };
  for (const Case &c : cases) EXPECT_EQ(run(c.statement), c.expected) << c.statement;
}

TEST_F(StackTest, PrefixesPickTheFirstTypeInOrder) {
  // "p" could mean PUSH or POP and "a" could mean ALIAS or ASSIGN. The first of each has to win
  // for the values below to come back.
  run("^alias stp echo alias;^assign stp var;stack p a stp;stack p as stp");
  run("^alias stp echo changed;^assign stp changed");
  run("stack pop alias stp");
  // The alias is restored while the variable still holds the changed value, so the pop touched one
  // type only.
  EXPECT_EQ(run("stp;echo $stp"), (Lines{"alias", "changed"})) << "A selects ALIAS";
  run("stack pop as stp");
  EXPECT_EQ(run("echo $stp"), (Lines{"var"}));
}

TEST_F(StackTest, BracketedNamesUseTheCallersArguments) {
  run("^assign st.x old");
  // The second argument is what $0 stands for, so st[$0] names st.x in both the push and the pop.
  parse_block("stack push assign st[$0]", "x", 0);
  run("^assign st.x new");
  parse_block("stack pop assign st[$0]", "x", 0);
  EXPECT_EQ(run("echo $st.x"), (Lines{"old"}));
}

// A SET variable that a script made comes back as well; one deleted since the push cannot.
TEST_F(StackTest, ScriptSetVariablesRoundTrip) {
  // Each of the two function calls prints 1 and nothing stands between them, hence "11".
  ASSERT_EQ(run("echo $symbolctl(create stvar)$symbolctl(set stvar 1 builtin_variable type int)"),
            (Lines{"11"}));
  run("^set stvar 12;stack push set stvar;^set stvar 99;stack pop set stvar");
  EXPECT_EQ(run("echo $stvar"), (Lines{"12"}));
  run("stack push set stvar;echo $symbolctl(delete stvar builtin_variable)");
  EXPECT_EQ(run("stack pop set stvar"), (Lines{"Can't pop SET STVAR"}));
}

TEST_F(StackTest, OnHooksRoundTrip) {
  run("^on ^hook \"st*\" {echo first hook $*}");
  run("stack push on hook");
  EXPECT_EQ(run("hook st one"), (Lines{})) << "the list is empty after the push";
  run("^on ^hook \"st*\" echo second hook");
  run("stack pop on hook");
  // The pop puts back the saved list instead of adding to the current one: the second hook, made
  // after the push, no longer answers.
  EXPECT_EQ(run("hook st two"), (Lines{"first hook st two"}));
  flush_on_hooks();
}

TEST_F(StackTest, KeyBindingsRoundTrip) {
  // The bindings are built anew, so the result does not depend on what earlier tests bound.
  remove_bindings();
  init_binds();
  init_keys();
  run("^bind ^X parse_command echo one");
  run("stack push bind ^X");
  run("^bind ^X parse_command echo two");
  run("stack pop bind ^X");
  EXPECT_EQ(run("bind ^X"), (Lines{"[*] \"^X\" is bound to PARSE_COMMAND echo one"}));
  remove_bindings();
}

}  // namespace
