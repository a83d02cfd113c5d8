#include "tparm.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char *what;
  const char *string;
  long p1, p2, p3;
  const char *expected;
};

const Case kCases[] = {
    // xterm's own capabilities
    {"cup adds one to both", "\033[%i%p1%d;%p2%dH", 4, 9, 0, "\033[5;10H"},
    {"csr", "\033[%i%p1%d;%p2%dr", 0, 23, 0, "\033[1;24r"},
    {"indn", "\033[%p1%dS", 3, 0, 0, "\033[3S"},
    {"setaf low", "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 1, 0, 0,
     "\033[31m"},
    {"setaf bright", "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 12, 0, 0,
     "\033[94m"},
    {"setaf 256", "\033[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", 200, 0, 0,
     "\033[38;5;200m"},
    {"plain text", "abc", 0, 0, 0, "abc"},
    {"percent", "100%%", 0, 0, 0, "100%"},
    // printf conversions
    {"octal and hex", "%p1%o %p1%x %p1%X", 255, 0, 0, "377 ff FF"},
    {"width and zero padding", "[%p1%3d][%p1%03d]", 7, 0, 0, "[  7][007]"},
    {"left-justified through ':'", "[%p1%:-4d]", 7, 0, 0, "[7   ]"},
    {"alternate form", "%p1%#x", 255, 0, 0, "0xff"},
    {"precision", "%p1%.3d", 5, 0, 0, "005"},
    {"character", "%p1%c%p2%c", 'h', 'i', 0, "hi"},
    {"zero character", "%p1%c", 0, 0, 0, "\x80"},
    // the stack machine
    {"constants and arithmetic", "%{7}%{3}%-%d %{7}%{3}%/%d %{7}%{3}%m%d %{6}%{7}%*%d", 0, 0, 0,
     "4 2 1 42"},
    {"division by zero", "%{7}%{0}%/%d %{7}%{0}%m%d", 0, 0, 0, "0 0"},
    {"negative constant", "%{-5}%{2}%+%d", 0, 0, 0, "-3"},
    {"character constant", "%'A'%{1}%+%c", 0, 0, 0, "B"},
    {"bit operators", "%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d %p1%~%d", 12, 10, 0, "8 14 6 -13"},
    {"comparisons", "%p1%p2%<%d%p1%p2%>%d%p1%p1%=%d", 1, 2, 0, "101"},
    {"logic", "%p1%p2%A%d%p1%p2%O%d%p1%!%d%p2%!%d", 5, 0, 0, "0101"},
    {"third parameter", "%p3%d", 1, 2, 3, "3"},
    {"dynamic variables", "%p1%Pa%p2%Pb%gb%ga%-%d", 2, 9, 0, "7"},
    // conditions
    {"if true", "%?%p1%tyes%eno%;", 1, 0, 0, "yes"},
    {"if false", "%?%p1%tyes%eno%;", 0, 0, 0, "no"},
    {"if without else", "<%?%p1%tyes%;>", 0, 0, 0, "<>"},
    {"else-if chain, second", "%?%p1%{1}%=%ta%e%p1%{2}%=%tb%ec%;", 2, 0, 0, "b"},
    {"else-if chain, last", "%?%p1%{1}%=%ta%e%p1%{2}%=%tb%ec%;", 5, 0, 0, "c"},
    {"nested condition skipped", "%?%p1%t%?%p2%tx%ey%;%ez%;", 0, 1, 0, "z"},
    {"nested condition taken", "%?%p1%t%?%p2%tx%ey%;%ez%;", 1, 0, 0, "y"},
    {"quote of a percent skipped", "%?%p1%t%'%'%c%eok%;", 0, 0, 0, "ok"},
    // malformed strings
    {"cut sequence", "abc%", 0, 0, 0, "OOPS"},
    {"unknown sequence", "%z", 0, 0, 0, "OOPS"},
    {"parameter 0", "%p0%d", 0, 0, 0, "OOPS"},
    {"empty stack", "%d", 0, 0, 0, "OOPS"},
    {"operator on one value", "%{1}%+%d", 0, 0, 0, "OOPS"},
    {"unclosed constant", "%{12", 0, 0, 0, "OOPS"},
    {"constant without digits", "%{}%d", 0, 0, 0, "OOPS"},
    {"unclosed character", "%'a", 0, 0, 0, "OOPS"},
    {"bad variable", "%p1%P1", 1, 0, 0, "OOPS"},
    {"string operation", "%p1%s", 1, 0, 0, "OOPS"},
    {"string length", "%p1%l%d", 1, 0, 0, "OOPS"},
    {"condition never closed", "%?%p1%tyes", 1, 0, 0, "OOPS"},
    {"skipped branch never closed", "%?%p1%tyes", 0, 0, 0, "OOPS"},
    {"stray end", "x%;", 0, 0, 0, "OOPS"},
    {"then outside a condition", "%p1%tx", 1, 0, 0, "OOPS"},
    {"format without conversion", "%:-3", 1, 0, 0, "OOPS"},
    {"too wide a field", "%p1%5000d", 1, 0, 0, "OOPS"},
};

TEST(MyTparm, ExpandsTheParameterLanguage) {
  for (const Case &c : kCases)
    EXPECT_EQ(std::string(c.expected), my_tparm(c.string, c.p1, c.p2, c.p3)) << c.what;
}

TEST(MyTparm, AllNineParametersAreReachable) {
  EXPECT_STREQ(
      "1 2 3 4 5 6 7 8 9",
      my_tparm("%p1%d %p2%d %p3%d %p4%d %p5%d %p6%d %p7%d %p8%d %p9%d", 1, 2, 3, 4, 5, 6, 7, 8, 9));
}

TEST(MyTparm, StaticVariablesOutliveTheCallAndDynamicOnesDoNot) {
  EXPECT_STREQ("", my_tparm("%p1%PZ%p1%Pz", 42));
  EXPECT_STREQ("42 0", my_tparm("%gZ%d %gz%d"));
}

TEST(MyTparm, AResultLongerThanItsBufferIsRefused) {
  std::string wide;
  for (int i = 0; i < 3; i++) wide += "%p1%999d";
  EXPECT_STREQ("OOPS", my_tparm(wide.c_str(), 1));
  EXPECT_EQ(999u * 2, std::string(my_tparm("%p1%999d%p1%999d", 1)).size());
}

}  // namespace
