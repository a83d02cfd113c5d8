// script_functions.h: the built-in function families' tests run statements through the real
// interpreter (the command table, the function table, $-expansion and the expression evaluator)
// and read the lines they display.
#ifndef ZELK_TESTS_SCRIPT_FUNCTIONS_H
#define ZELK_TESTS_SCRIPT_FUNCTIONS_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands.h"
#include "function_table.h"
#include "functions.h"
#include "runtime_stack.h"
#include "statement.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"

// Every test begins with no user variables and ends by removing the ones it made.
class ScriptFunctions : public testing::Test {
 protected:
  void SetUp() override {
    init_variables_stage1();
    init_commands();
    init_functions();
    depth_ = wind_index;
    make_local_stack("TOP");
  }
  void TearDown() override {
    while (wind_index > depth_) destroy_local_stack();
    destroy_var_aliases(&globals);
    for (const BuiltinFunctionRow *row = built_in_functions; row->name; row++)
      delete_builtin_function(row->name);
  }

  // The lines that one statement displays.
  static std::vector<std::string> run(const std::string &statement) {
    return split_lines(stdout_of([&] { parse_statement(statement.c_str(), 0, ""); }));
  }

  // What "ECHO text" displays, its lines joined by newlines.
  static std::string echo(const std::string &text) {
    std::string joined;
    for (const std::string &line : run("ECHO " + text))
      joined += (joined.empty() ? "" : "\n") + line;
    return joined;
  }

  int depth_ = -1;
};

#endif
