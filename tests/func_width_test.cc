// The display-width functions through the interpreter: widths of plain, coloured (0 columns), é
// and wide CJK text, centring, padding and fitting with fills, and the bounds on huge widths.
#include "func_width.h"

#include <string>

#include "function_args.h"
#include "string_functions.h"

namespace {

using FuncWidth = StringFunctions;

// The literals are split after \x03 and \x02 because a hex escape takes in all the hex digits that
// follow, and 4abc or a would become part of it.
TEST_F(FuncWidth, PrintlenCountsColumns) {
  const StringCase cases[] = {
      {"$printlen(abc)", "3"},
      {"$printlen(\x03"
       "4abc)",
       "3"},
      {"$printlen(\x02"
       "a\x02)",
       "1"},
      {"$printlen(日本)", "4"},
      {"$printlen(héllo)", "5"},
      {"$printlen()", "0"},
  };
  expect_all(cases);
}

// Half the free columns, rounded down, go in front and none behind: 10 - 3 leaves 7, so three
// blanks. Wide characters count as two, so 日本 in 8 columns gets (8 - 4) / 2 = 2.
TEST_F(FuncWidth, CenterPutsHalfTheFreeColumnsInFront) {
  const StringCase cases[] = {
      {"$center(10 abc)", "   abc"},
      {"$center(2 abc)", "abc"},
      {"$center(3 abc)", "abc"},
      {"$center(8 日本)", "  日本"},
      {"$center(7 \x03"
       "4abc)",
       "  \x03"
       "4abc"},  // the colour takes no columns and stays
      {"$center(-5 abc)", "abc"},
      {"$center()", ""},
  };
  expect_all(cases);
  // A width this large gives an empty result instead of billions of blanks.
  EXPECT_EQ(result("$center(4000000000 abc)"), "");
}

// The sign picks the side: a positive width fills behind the text, a negative one in front. The
// fill covers columns, not characters, so 日本 takes 4 of 5 and gets one dot.
TEST_F(FuncWidth, PadFillsWithoutCutting) {
  const StringCase cases[] = {
      {"$pad(5 . ab)", "ab..."}, {"$pad(-5 . ab)", "...ab"}, {"$pad(2 . abcd)", "abcd"},
      {"$pad(0 . ab)", "ab"},    {"$pad(3 .)", "..."},       {"$pad(5 . 日本)", "日本."},
      {"$pad(4 é a)", "aééé"},   {"$pad(4 日 a)", "a   "},  // a wide fill pads with blanks
      {"$pad(5)", ""},
  };
  expect_all(cases);
  EXPECT_EQ(result("$pad(-2000000000 . x)"), "");
}

// The result has exactly the asked width. When cutting, l keeps the start, r the end and c the
// middle. A wide character that would cross the edge is dropped and its column filled: 日本 in 3
// columns keeps 日 and adds one dot.
TEST_F(FuncWidth, FixWidthPadsAndCuts) {
  const StringCase cases[] = {
      {"$fix_width(5 r . ab)", "...ab"},   {"$fix_width(2 l . abcd)", "ab"},
      {"$fix_width(5 x . ab)", ""},        {"$fix_width(5 Left . ab)", "ab..."},
      {"$fix_width(6 c . ab)", "..ab.."},  {"$fix_width(2 r . abcd)", "cd"},
      {"$fix_width(5 l . 日本)", "日本."}, {"$fix_width(-1 l . ab)", ""},
      {"$fix_width(3 l . 日本)", "日."},   {"$fix_width(3 r . 日本)", ".本"},
      {"$fix_width(3 c . 日本語)", "本."}, {"$fix_width(1 l . 日本)", "."},
      {"$fix_width(3 l .)", "..."},        {"$fix_width(3 l)", ""},
  };
  expect_all(cases);
  // One column past the bound is already refused, even though the text itself is a single
  // character.
  EXPECT_EQ(result("$fix_width(" + std::to_string(kMaxFunctionResultBytes + 1) + " l . x)"), "");
}

TEST_F(FuncWidth, LeftpcGivesTheFirstDisplayLine) {
  const StringCase cases[] = {
      {"$leftpc(5 hello world)", "hello"},
      {"$leftpc(-1 hello)", ""},
      {"$leftpc(5)", ""},
  };
  expect_all(cases);
  // 日本 alone needs 4 columns, so 語 cannot be on a first line of 3. The check leaves open what
  // exactly that line holds.
  EXPECT_EQ(result("$leftpc(3 日本語)").find("語"), std::string::npos);
}

}  // namespace
