// $push(), $pop(), $shift(), $unshift() and their commands, on globals and locals.
#include "word_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_test.h"
#include "symbol_table.h"
#include "vars.h"

namespace {

using Lines = std::vector<std::string>;

using WordStackTest = ScriptTest;

// Runs script statements through the shared script fixture and compares the lines they echo, so
// one line shows both a function's result and the variable it left behind. The word functions
// change the named variable itself: push and unshift return the whole new value, while pop, shift
// and splice return the words taken out. Statements in a table build on those before them, so
// their order matters.
TEST_F(WordStackTest, FunctionsTakeAndGiveWords) {
  struct Case {
    const char *statement;
    const char *shown;
  };
  const Case cases[] = {
      {"^assign wsa x y z", nullptr},
      {"echo [$shift(wsa)] [$wsa]", "[x] [y z]"},
      {"echo [$pop(wsa)] [$wsa]", "[z] [y]"},
      {"echo [$pop(wsa)] [$wsa]", "[y] []"},
      {"echo [$pop(wsa)] [$wsa]", "[] []"},
      {"echo [$push(wsa 1 2)] [$wsa]", "[1 2] [1 2]"},
      {"echo [$unshift(wsa 0)] [$wsa]", "[0 1 2] [0 1 2]"},
      {"echo [$push(wsa)]", "[0 1 2]"},
      {"echo [$push(wsa+ 1)] [$wsa]", "[] [0 1 2]"},
      {"echo [$push(wsb[2] q)] [$wsb.2]", "[q] [q]"},
  };
  for (const Case &c : cases) {
    Lines shown = run(c.statement);
    // A null shown marks a row that just sets up a variable, so its output is not compared.
    if (c.shown) {
      EXPECT_EQ(shown, Lines{c.shown}) << c.statement;
    }
  }
}

TEST_F(WordStackTest, ShiftbraceAndSplice) {
  struct Case {
    const char *statement;
    Lines shown;
  };
  // In splice, a start past the end appends, as with 9. A negative start uses up part of the
  // length: -1 with length 2 reaches word 0, while -3 with length 2 ends before it and takes
  // nothing. A length past the end is cut, so 4 9 on six words takes the last two.
  const Case cases[] = {
      {"^assign wsb {one two} rest", {}},
      {"echo [$shiftbrace(wsb)] [$wsb]", {"[one two] [rest]"}},
      // Without a group at the start, the group reader says so and nothing changes.
      {"echo [$shiftbrace(wsb)] [$wsb]", {"Expression syntax", "[] [rest]"}},
      {"^assign wsb { a {b} }", {}},
      {"echo [$shiftbrace(wsb)] [$wsb]", {"[a {b}] []"}},
      {"^assign wsl a b c d e", {}},
      {"echo [$splice(wsl 1 2 X Y)] [$wsl]", {"[b c] [a X Y d e]"}},
      {"echo [$splice(wsl 9 1 Z)] [$wsl]", {"[] [a X Y d e Z]"}},
      {"echo [$splice(wsl -1 2)] [$wsl]", {"[a] [X Y d e Z]"}},  // only word 0
      {"echo [$splice(wsl -3 2)] [$wsl]", {"[] [X Y d e Z]"}},
      {"echo [$splice(wsl 1 0 Q)] [$wsl]", {"[] [X Q Y d e Z]"}},  // put in, nothing taken
      {"echo [$splice(wsl 1 -1 Q)] [$wsl]", {"[] [X Q Y d e Z]"}},
      {"echo [$splice(wsl 4 9)] [$wsl]", {"[e Z] [X Q Y d]"}},
      {"echo [$splice(wsl 0 9)] [$wsl]", {"[X Q Y d] []"}},
  };
  for (const Case &c : cases) EXPECT_EQ(run(c.statement), c.shown) << c.statement;
}

TEST_F(WordStackTest, QuotedWordsCountOnlyWithDword) {
  EXPECT_EQ(run("^assign wsq a;echo [$push(wsq b c)] [$pop(wsq)] [$wsq]"),
            Lines{"[a b c] [c] [a b]"});
  // From here a pushed b c is one quoted word, so pop returns b c whole where it returned c
  // before.
  run("^xdebug dword");
  EXPECT_EQ(run("^assign wsq a;echo [$push(wsq b c)] [$pop(wsq)] [$wsq]"),
            Lines{"[a \"b c\"] [b c] [a]"});
  EXPECT_EQ(run("echo [$unshift(wsq x y)] [$shift(wsq)] [$wsq]"), Lines{"[\"x y\" a] [x y] [a]"});
  // The flag is global and would change how later tests split words.
  run("^xdebug -dword");
}

TEST_F(WordStackTest, CommandsChangeLocalsInPlace) {
  // The local goes from a b to a b c, b c, z b c and finally z b. The global of the same name
  // stays empty.
  EXPECT_EQ(
      run("^local wsl a b;push wsl c;shift wsl;unshift wsl z;pop wsl;echo $wsl;echo [$::wsl]"),
      (Lines{"z b", "[]"}));
}

}  // namespace
