// script_cases.h: tables of {text, expected} cases for the built-in function families, each text
// shown with ECHO through the real interpreter (script_functions.h) and compared in brackets, so
// that blanks at either end count.
#ifndef ZELK_TESTS_SCRIPT_CASES_H
#define ZELK_TESTS_SCRIPT_CASES_H

#include <string>

#include "script_functions.h"
#include "xdebug.h"

struct ScriptCase {
  const char *text;
  const char *expected;
};

// ScriptFunctions that also puts the XDEBUG switches back to off.
class ScriptCases : public ScriptFunctions {
 protected:
  void TearDown() override {
    x_debug = 0;
    ScriptFunctions::TearDown();
  }
  template <size_t N>
  static void expect_cases(const ScriptCase (&cases)[N]) {
    for (const ScriptCase &c : cases)
      EXPECT_EQ(echo(std::string("[") + c.text + "]"), std::string("[") + c.expected + "]")
          << c.text;
  }
};

#endif
