// $push(), $pop(), $shift(), $unshift() and their commands, on globals and locals.
#include "word_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "functions.h"
#include "runtime_stack.h"
#include "statement.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"

namespace {

using Lines = std::vector<std::string>;

class WordStackTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!is_var_builtin("DEBUG")) init_variables_stage1();
    init_commands();
    init_functions();
    depth_ = wind_index;
    ASSERT_EQ(make_local_stack("WS_TEST"), 1);
  }
  void TearDown() override {
    while (wind_index > depth_) destroy_local_stack();
    run("^dump");
  }
  static Lines run(const std::string &statements) {
    return split_lines(stdout_of([&] { parse_block(statements.c_str(), "", 0); }));
  }
  int depth_ = -1;
};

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
