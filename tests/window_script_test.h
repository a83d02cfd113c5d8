// window_script_test.h: test fixture for the functions that read windows: a main screen of 80 by
// 25 with no windows (window_test_screen.h) and the interpreter with the command and function
// tables, so that a test can expand "$name(...)" and read the exact result.
#ifndef ZELK_TESTS_WINDOW_SCRIPT_TEST_H
#define ZELK_TESTS_WINDOW_SCRIPT_TEST_H

#include <string>

#include "alloc.h"
#include "commands.h"
#include "expand.h"
#include "function_table.h"
#include "functions.h"
#include "runtime_stack.h"
#include "symbol_table.h"
#include "window_test_screen.h"

class WindowScriptTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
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
    WindowScreenTest::TearDown();
  }

  // The text once $-expanded: value("$winchan()").
  static std::string value(const std::string &text) {
    char *expanded = expand_alias(text.c_str(), "");
    std::string result = expanded ? expanded : "<null>";
    new_free(&expanded);
    return result;
  }

  int depth_ = -1;
};

#endif
