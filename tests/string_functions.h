// string_functions.h: the string function families' tests: calls run through the real interpreter
// and their results read back exactly, control characters included (the result is stored in a
// variable instead of being displayed, which would normalise it).
#ifndef ZELK_TESTS_STRING_FUNCTIONS_H
#define ZELK_TESTS_STRING_FUNCTIONS_H

#include <string>

#include "alloc.h"
#include "script_functions.h"
#include "transform.h"

// One call and its exact result.
struct StringCase {
  const char *call;
  std::string expected;
};

class StringFunctions : public ScriptFunctions {
 protected:
  void SetUp() override {
    ScriptFunctions::SetUp();
    init_transforms();
  }

  // The value of text once $-expanded, e.g. result("$left(2 abc)") gives "ab".
  static std::string result(const std::string &text) {
    run("ASSIGN RESULT [" + text + "]");
    char *value = get_variable("RESULT");
    std::string bracketed = value;
    new_free(&value);
    if (bracketed.size() < 2) return "<no result>";
    return bracketed.substr(1, bracketed.size() - 2);
  }

  template <size_t N>
  static void expect_all(const StringCase (&cases)[N]) {
    for (const StringCase &c : cases) EXPECT_EQ(result(c.call), c.expected) << c.call;
  }
};

#endif
