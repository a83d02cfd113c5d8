// $-expansion: argument words and ranges, variables, widths, escapes, indirection, function calls
// and expressions, the untouched groups, and the warnings of malformed sequences.
#include "expand.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "alloc.h"
#include "dstring.h"
#include "function_table.h"
#include "functions.h"
#include "irc.h"
#include "output.h"
#include "runtime_stack.h"
#include "screen.h"
#include "size_cap.h"
#include "statement.h"
#include "symbol_table.h"
#include "vars.h"

namespace {

std::string expanded(const char *text, const char *args) {
  char *result = expand_alias(text, args);
  std::string out = result;
  new_free(&result);
  return out;
}

std::string captured(const std::function<void()> &body) {
  testing::internal::CaptureStdout();
  body();
  return testing::internal::GetCapturedStdout();
}

struct Variable {
  const char *name;
  const char *value;
};
const Variable kVariables[] = {
    {"LT_VAR", "value"}, {"LT_FOUR", "abcd"}, {"LT_WORDS", "x y"},      {"LT_QUOTED", "a\"b\""},
    {"LT_X", "lt_y"},    {"LT_Y", "lt_z"},    {"LT_Z", "deep"},         {"LT_P", "$lt_y"},
    {"LT_WIDTH", "4"},   {"LT_ARR.B", "bee"}, {"LT_DOLLAR", "$lt_var"}, {"LT_WIDE", "日本語"},
};

class Expand : public testing::Test {
 protected:
  void SetUp() override {
    if (!is_var_builtin("DEBUG")) init_variables_stage1();
    for (const Variable &v : kVariables) add_var_alias(v.name, v.value, 0);
    add_builtin_cmd_alias("RETURN", returncmd);
    add_cmd_alias("LT_FN", nullptr, "RETURN <$*>");
    // Prompts are asked on the main screen; these cases run as if there were none, even when an
    // earlier test in the same process made one.
    saved_main_screen_ = main_screen;
    main_screen = -1;
  }
  void TearDown() override {
    main_screen = saved_main_screen_;
    for (const Variable &v : kVariables) delete_var_alias(v.name, 0);
    delete_cmd_alias("LT_FN", 0);
  }
  int saved_main_screen_ = -1;
};

struct Case {
  const char *text;
  const char *expected;
};

TEST_F(Expand, ArgumentWordsAndRanges) {
  const Case cases[] = {
      {"$0", "a"},     {"$1-", "b c"},  {"$-1", "a b"},     {"$~", "c"},
      {"$#", "3"},     {"$@", "5"},     {"$5", ""},         {"$*", "a b c"},
      {"$1-2", "b c"}, {"$2-2", "c"},   {"<$0$1>", "<ab>"}, {"$# words", "3 words"},
      {"$-", ""},      {"a$-b c", "a"},
  };
  for (const Case &c : cases) EXPECT_EQ(expanded(c.text, "a b c"), c.expected) << c.text;
  EXPECT_EQ(expanded("[$0][$*][$1-][$~]", nullptr), "[][][][]");
}

TEST_F(Expand, VariablesCountsAndLengths) {
  const Case cases[] = {
      {"$lt_var", "value"},      {"$LT_VAR", "value"},
      {"[$lt_var]", "[value]"},  {"$#lt_words", "2"},
      {"$@lt_var", "5"},         {"$#lt_unset", "0"},
      {"$lt_unset!", "!"},       {"$lt_arr[$1]", "bee"},
      {"$lt_dollar", "$lt_var"},  // inserted values are never rescanned
  };
  for (const Case &c : cases) EXPECT_EQ(expanded(c.text, "a b c"), c.expected) << c.text;
}

TEST_F(Expand, LiteralsEscapesAndUntouchedGroups) {
  const Case cases[] = {
      {"$$", "$"},
      {"x$", "x"},
      {"$ x", " x"},
      {"$!", "!"},
      {"\\$0 \\(x\\) \\{", "$0 (x) {"},
      {"a\\\\b", "a\\b"},
      {"($0 {$1})", "($0 {$1})"},
      {"x {$0;\\$1} y", "x {$0;\\$1} y"},
      {"$^\"lt_quoted", "a\\\"b\\\""},
      {"$^a^b*", "\\a \\b c"},
      {"<$\"Name? \">", "<>"},  // no screen to ask on: the answer is empty
      {"<$'Key? '>", "<>"},
  };
  for (const Case &c : cases) EXPECT_EQ(expanded(c.text, "a b c"), c.expected) << c.text;
  EXPECT_EQ(expanded("", "a"), "");
  EXPECT_EQ(expanded(nullptr, "a"), "");
}

TEST_F(Expand, Widths) {
  const Case cases[] = {
      {"$[3]1", "b  "},
      {"$[-3]1", "  b"},
      {"$[2]lt_four", "ab"},
      {"$[-2]lt_four", "cd"},
      {"$[$lt_width]0|", "a   |"},
      {"$[4]#lt_words", "2   "},
      // a wide character at the cut goes whole and a fill makes up its column
      {"$[3]lt_wide|", "日 |"},
      {"$[-3]lt_wide", " 語"},
      {"$[5]lt_wide|", "日本 |"},
  };
  for (const Case &c : cases) EXPECT_EQ(expanded(c.text, "a b c"), c.expected) << c.text;

  set_var_value(PAD_CHAR_VAR, "*", 0);
  EXPECT_EQ(expanded("$[5]lt_var$[-6]lt_var", ""), "value*value");
  set_var_value(PAD_CHAR_VAR, " ", 0);
}

TEST_F(Expand, WidthsAboveTheCapAreTheCap) {
  EXPECT_EQ(expanded("$[300000000]1", "a b c").size(), static_cast<size_t>(kSizeCap));
  EXPECT_EQ(expanded("$[-3000000000]1", "a b c").size(), static_cast<size_t>(kSizeCap));
  EXPECT_EQ(expanded("$[$0]1", "99999999999999 b").size(), static_cast<size_t>(kSizeCap));
}

// Every indirection of the expression expands the last one's value again, and each word of the
// value is a range that names the whole value: it doubles at each step. At the cap the text
// is abandoned with a report, quickly, and the next expansion works again.
TEST_F(Expand, TextThatDoublesAtEachStepIsAbandonedAtTheCap) {
  std::string out;
  std::string shown =
      captured([&] { out = expanded(("${" + std::string(40, '*') + "}").c_str(), "$-9 $-9"); });
  EXPECT_NE(shown.find("Too much recursion; abandoning [$-9 $-9 $-9"), std::string::npos)
      << shown.substr(0, 300);
  EXPECT_LE(out.size(), 2 * kExpansionCap);
  system_exception = 0;
  EXPECT_EQ(expanded("$1", "a b"), "b");
}

// Texts found by fuzzing whose expansions feed on themselves through an expression's operators or
// a name's subscript, each value wrapping the one expanded inside it: they are abandoned early,
// with one report.
TEST_F(Expand, TextsThatFeedOnThemselvesAreAbandonedEarly) {
  const char *const cases[][2] = {
      {"\x1c${*~$~***********", "[*~$~$0$:$^#~$0$****\xf9[*~$~$0$:$^#~$0$"},
      {"${$0 -# *?# #( ** ",
       "$\xd0\xdc\xdf\xd5\xdb\xd5\xd5\xdc"
       "3$**#${*[-*r5>#$*$xdebug()r\xd0>r\xc5"
       "1\xff"},
      // The name of a variable in an expression is expanded, and its subscript again at lookup.
      {"*=${t[$**=4}",
       "x ${t['[$**''\x7f'\xb3"
       "1A$xdebug()"},
      {"*=${t[$**=4}", "x ${t['[$**''\x7f'$1A$xdebug()"},
  };
  init_functions();  // $xdebug() and the rest, as the fuzz target has them
  for (const auto &c : cases) {
    std::string out;
    std::string shown = captured([&] { out = expanded(c[0], c[1]); });
    EXPECT_NE(shown.find("Too much recursion; abandoning ["), std::string::npos) << c[0];
    EXPECT_EQ(shown.find("Too much recursion"), shown.rfind("Too much recursion")) << c[0];
    EXPECT_LT(out.size(), 70000u) << c[0];
    system_exception = 0;
  }
  for (const BuiltinFunctionRow *row = built_in_functions; row->name; row++)
    delete_builtin_function(row->name);
}

TEST_F(Expand, Indirection) {
  const Case cases[] = {
      {"$(lt_x)", "lt_y"},                         // the text names the variable
      {"$($lt_x)", "lt_z"}, {"$($lt_p)", "deep"},  // a result beginning with "$" is expanded again
      {"$(1)", "b"},        {"$[3](1)", "b  "},
  };
  for (const Case &c : cases) EXPECT_EQ(expanded(c.text, "a b c"), c.expected) << c.text;
}

TEST_F(Expand, FunctionCallsAndExpressions) {
  const Case cases[] = {
      {"$lt_fn(1 2)", "<1 2>"}, {"$lt_fn($lt_fn($1))", "<<b>>"},
      {"$lt_fn()x", "<>x"},     {"${1+2}", "3"},
      {"${[$1]}", "b"},
  };
  for (const Case &c : cases) EXPECT_EQ(expanded(c.text, "a b c"), c.expected) << c.text;
}

TEST_F(Expand, MalformedSequencesWarnAndGoOn) {
  struct Warned {
    const char *text;
    const char *expected;
    const char *warning;
  };
  const Warned cases[] = {
      {"x (y $0", "x (y $0", "Unmatched ( starting at [y $0]"},
      {"x {y", "x {y", "Unmatched { starting at [y]"},
      {"$[3", "3", "Missing ]"},
      {"$[ $[3]1", " b  ", "Missing ]"},  // the next group has its close
      {"a$(b", "a", "Unmatched ( after $ starting at [b] (continuing anyways)"},
      {"a${1+1", "a2", "Unmatched { after $ starting at [1+1] (continuing anyways)"},
  };
  for (const Warned &c : cases) {
    std::string result;
    std::string out = captured([&] { result = expanded(c.text, "a b c"); });
    EXPECT_EQ(result, c.expected) << c.text;
    EXPECT_NE(out.find(c.warning), std::string::npos) << c.text << ": " << out;
  }
}

// An opener without its close, repeated through a long text, is searched for to the end once, not
// once per occurrence, and warned about once.
TEST_F(Expand, UnmatchedOpenersAreSearchedForOnce) {
  struct Repeated {
    const char *unit;
    const char *expected_unit;
    const char *warning;
  } cases[] = {
      {"$[", "", "Missing ]"},
      {"$(x", "", "Unmatched ( after $ starting at [x$(x$(x$(x$(x$(x$(x$] (continuing anyways)"},
  };
  for (const Repeated &c : cases) {
    std::string text, expected;
    for (int i = 0; i < 200000; i++) {
      text += c.unit;
      expected += c.expected_unit;
    }
    std::string result;
    std::string out = captured([&] { result = expanded(text.c_str(), "a b"); });
    EXPECT_EQ(result, expected) << c.unit;
    size_t first = out.find(c.warning);
    EXPECT_NE(first, std::string::npos) << c.unit << ": " << out.substr(0, 200);
    EXPECT_EQ(out.find(c.warning, first + 1), std::string::npos) << c.unit;
  }
}

TEST_F(Expand, DebugTraceShowsInputAndResult) {
  set_var_value(DEBUG_VAR, "2", 0);
  std::string out = captured([] { expanded("$0", "a"); });
  set_var_value(DEBUG_VAR, "0", 0);
  EXPECT_NE(out.find("Expanded \002[\002$0\002]\002 to \002[\002a\002]\002"), std::string::npos)
      << out;
}

TEST(ExpandTruncate, FitsThenEscapes) {
  if (!is_var_builtin("DEBUG")) init_variables_stage1();
  struct Fit {
    const char *add;
    int width;
    const char *escapes;
    const char *expected;
  };
  const Fit cases[] = {
      {"abc", 0, nullptr, "abc"},    {"abc", 5, nullptr, "abc  "},   {"abc", -5, nullptr, "  abc"},
      {"abcdef", 3, nullptr, "abc"}, {"abcdef", -3, nullptr, "def"}, {"a;b", 0, ";", "a\\;b"},
      {"a;b", 4, ";", "a\\;b "},
  };
  for (const Fit &c : cases) {
    char *out = nullptr;
    malloc_strcpy(&out, ">");
    TruncateAndEscape(&out, c.add, c.width, c.escapes);
    EXPECT_EQ(std::string(out), std::string(">") + c.expected) << c.add << " " << c.width;
    new_free(&out);
  }
}

}  // namespace
