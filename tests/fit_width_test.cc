// Fitting text to a number of columns: padding on each side, cutting, fill characters, attributes.
#include "fit_width.h"

#include <gtest/gtest.h>

#include <string>

#include "alloc.h"
#include "vars.h"

namespace {

class FitWidthTest : public testing::Test {
 protected:
  void SetUp() override { init_variables_stage1(); }
  static std::string fit(const char *text, int justify, int fill, int cols, int chop) {
    char *result = fix_string_width(text, justify, fill, cols, chop);
    std::string fitted = result;
    new_free(&result);
    return fitted;
  }
};

TEST_F(FitWidthTest, PadsAndCuts) {
  struct Case {
    const char *text;
    int justify, fill, cols, chop;
    const char *expected;
  } cases[] = {
      {"abc", 0, '.', 7, 0, "..abc.."},
      {"abc", 0, '.', 6, 0, ".abc.."},
      {"abc", -1, '.', 5, 0, "abc.."},
      {"abc", 1, '.', 5, 0, "..abc"},
      {"abcdef", -1, '.', 4, 1, "abcd"},
      {"abcdef", 1, '.', 4, 1, "cdef"},
      {"abcdef", 0, '.', 3, 1, "bcd"},
      {"abcdef", 0, '.', 3, 0, "abcdef"},
      {"abc", -1, 0x3042, 5, 0, "abc  "},  // a wide fill pads with blanks
      {"abc", -1, 0x2022, 4, 0, "abc\xe2\x80\xa2"},
      {"\xe3\x81\x82x", -1, '.', 4, 0, "\xe3\x81\x82x."},  // the wide character counts 2
      // a wide character at the cut goes whole and the fill makes up its column
      {"日本語", -1, '.', 3, 1, "日."},
      {"日本語", 1, '.', 3, 1, ".語"},
      {"日本語", -1, '.', 5, 1, "日本."},
      {"日本語x", 0, '.', 4, 1, "本語"},
      {"e\xcc\x81", -1, '.', 1, 1, "e\xcc\x81"},  // a combining mark stays with its base
      {"ae\xcc\x81x", 1, '.', 2, 1, "e\xcc\x81x"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(fit(c.text, c.justify, c.fill, c.cols, c.chop), c.expected)
        << c.text << " " << c.justify << " " << c.cols;
}

// Cutting a long text keeps its first half in one pass over it.
TEST_F(FitWidthTest, LongTextsAreCutInOnePass) {
  std::string text(200000, 'x');
  EXPECT_EQ(fit(text.c_str(), -1, '.', 100000, 1), std::string(100000, 'x'));
  EXPECT_EQ(fit(text.c_str(), 0, '.', 100000, 1), std::string(100000, 'x'));
}

// Attribute changes are kept and take no columns.
TEST_F(FitWidthTest, AttributesSurvive) {
  EXPECT_EQ(fit("\002ab\002", -1, '-', 4, 0), "\002ab\017--");  // bold off comes back as all off
  EXPECT_EQ(fit("\002ab\002", -1, '-', 4, 1), "\002ab\017--");  // also where a cut may be made
  EXPECT_EQ(fit("\002abc", -1, '-', 2, 1), "\002ab");
}

}  // namespace
