// script_test.h: test helper: the interpreter ready to run script statements (the SET variables,
// the built-in commands and functions, one frame of its own) and the lines they show. TearDown
// drops the frames and DUMPs every global variable, alias and hook the test made.
#ifndef ZELK_TESTS_SCRIPT_TEST_H
#define ZELK_TESTS_SCRIPT_TEST_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "functions.h"
#include "runtime_stack.h"
#include "statement.h"
#include "test_output.h"
#include "vars.h"

class ScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!is_var_builtin("DEBUG")) init_variables_stage1();
    init_commands();
    init_functions();
    depth_ = wind_index;
    ASSERT_EQ(make_local_stack("SCRIPT_TEST"), 1);
  }
  void TearDown() override {
    while (wind_index > depth_) destroy_local_stack();
    run("^dump");
  }
  // Runs the statements as a script does (expanded, with an empty $*) and returns the lines shown.
  static std::vector<std::string> run(const std::string &statements) {
    return split_lines(stdout_of([&] { parse_block(statements.c_str(), "", 0); }));
  }
  int depth_ = -1;
};

#endif
