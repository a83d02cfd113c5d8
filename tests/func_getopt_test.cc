// $getopt() through the interpreter: one switch per call with its argument, unknown switches and
// missing arguments, the other arguments at the end, and a new input abandoning a parse.
#include "func_getopt.h"

#include <string>
#include <vector>

#include "script_cases.h"

namespace {

using Lines = std::vector<std::string>;

class FuncGetopt : public ScriptCases {
 protected:
  // What successive calls with the same arguments show: "[result] [$o] [$a]" for each, until a
  // call returns "" (that one included).
  static Lines parse(const std::string &arguments) {
    Lines shown;
    for (int call = 0; call < 10; call++) {
      std::string line = echo("[$getopt(o a " + arguments + ")] [$o] [$a]");
      shown.push_back(line);
      if (line.rfind("[] ", 0) == 0) break;
    }
    return shown;
  }
};

TEST_F(FuncGetopt, SwitchesOneByOne) {
  struct Case {
    const char *arguments;
    Lines shown;
  } cases[] = {
      {"ab:c -a -b x -c y z", {"[a] [a] []", "[b] [b] [x]", "[c] [c] []", "[] [] [y z ]"}},
      {"ab: -bx -a", {"[b] [b] [x]", "[a] [a] []", "[] [] []"}},
      {"ab -ab w", {"[a] [a] []", "[b] [b] []", "[] [] [w ]"}},
      {"b: -b", {"[-] [b] []", "[] [] []"}},
      {"a -q", {"[!] [q] []", "[] [] []"}},
      {"b: -b -a", {"[b] [b] [-a]", "[] [] []"}},  // a word after the switch is its argument
      {"c:: -c", {"[c] [c] []", "[] [] []"}},
      {"c:: -c v w", {"[c] [c] [v]", "[] [] [w ]"}},
      {"b: -b - x", {"[-] [b] []", "[] [] [x ]"}},  // a lone "-" is dropped
      {"a -- -a z", {"[] [] [-a z]"}},
      {"a x \"y z\" -a", {"[a] [a] []", "[] [] [x y z ]"}},
      {"a", {"[] [] []"}},
  };
  for (const Case &c : cases) EXPECT_EQ(parse(c.arguments), c.shown) << c.arguments;
}

TEST_F(FuncGetopt, MissingArgumentsGiveNothing) {
  const ScriptCase cases[] = {
      {"$getopt()", ""},
      {"$getopt(o)", ""},
      {"$getopt(o a)", ""},
  };
  expect_cases(cases);
}

TEST_F(FuncGetopt, OtherInputStartsANewParse) {
  EXPECT_EQ(echo("$getopt(o a ab -a -b)"), "a");
  EXPECT_EQ(echo("$getopt(o a xy -y)"), "y");  // the first parse is abandoned
  EXPECT_EQ(echo("[$getopt(o a xy -y)] [$a]"), "[] []");
  EXPECT_EQ(echo("$getopt(o a ab -a -b)"), "a");  // and starts again from its first switch
}

}  // namespace
