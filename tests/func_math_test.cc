#include "func_math.h"

#include "script_functions.h"

namespace {

using FuncMath = ScriptFunctions;

TEST_F(FuncMath, Trial) {
  EXPECT_EQ(echo("[$abs(-3)]"), "[3]");
  EXPECT_EQ(run("@ x = abs(-4)"), std::vector<std::string>{});
  EXPECT_EQ(echo("$x"), "4");
}

}  // namespace
