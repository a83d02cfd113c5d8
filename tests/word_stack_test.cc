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
    if (c.shown) {
      EXPECT_EQ(shown, Lines{c.shown}) << c.statement;
    }
  }
}

TEST_F(WordStackTest, CommandsChangeLocalsInPlace) {
  EXPECT_EQ(
      run("^local wsl a b;push wsl c;shift wsl;unshift wsl z;pop wsl;echo $wsl;echo [$::wsl]"),
      (Lines{"z b", "[]"}));
}

}  // namespace
