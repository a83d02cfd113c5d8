// UTF-8 stepping and column widths.
#include "utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "combining.h"

namespace {

TEST(Utf8Width, CodePointColumns) {
  struct Case {
    int32_t ucs;
    int width;
  } cases[] = {
      {0, 0},
      {0x1B, -1},
      {-5, -1},
      {0x7F, -1},
      {0x85, -1},
      {0x9F, -1},
      {'A', 1},
      {0xA0, 1},
      {0xAD, 1},
      {0x2FF, 1},
      {0x300, 0},
      {0x301, 0},
      {0x36F, 0},
      {0x370, 1},
      {0x1160, 0},
      {0x11FF, 0},
      {0x115F, 2},
      {0x200B, 0},
      {0x200F, 0},
      {0x2329, 2},
      {0x232A, 2},
      {0x2E80, 2},
      {0x302A, 0},
      {0x302F, 0},
      {0x3099, 0},
      {0x303F, 1},
      {0x3040, 2},
      {0x4E2D, 2},
      {0xA4CF, 2},
      {0xA4D0, 1},
      {0xAC00, 2},
      {0xD7A3, 2},
      {0xD7A4, 1},
      {0xD800, 1},
      {0xFE00, 0},
      {0xFE10, 2},
      {0xFE6F, 2},
      {0xFEFF, 0},
      {0xFF01, 2},
      {0xFF61, 1},
      {0xFFE6, 2},
      {0x1F300, 2},
      {0x1F600, 2},
      {0x1F6FF, 2},
      {0x1F700, 1},
      {0x20000, 2},
      {0x2FFFE, 1},
      {0x3FFFD, 2},
      {0xE0001, 0},
      {0xE0100, 0},
      {0xE01EF, 0},
      {0xE01F0, 1},
      {0xE0200, 1},
      {0x110000, 1},
      // Later Unicode versions made these zero-width; the widths stay those of 5.0.
      {0x0487, 1},
      {0x1885, 1},
      {0x180E, 1},
      {0x1F3FB, 2},
  };
  for (const Case &c : cases)
    EXPECT_EQ(codepoint_numcolumns(c.ucs), c.width) << std::hex << "U+" << c.ucs;
}

TEST(Utf8Width, TableIsSortedAndDisjoint) {
  EXPECT_EQ(combining[0].first, 0x300);
  EXPECT_EQ(combining[0].last, 0x36F);
  EXPECT_EQ(combining[kCombiningCount - 1].first, 0xE0100);
  EXPECT_EQ(combining[kCombiningCount - 1].last, 0xE01EF);
  for (int i = 0; i < kCombiningCount; ++i) {
    EXPECT_LE(combining[i].first, combining[i].last) << i;
    if (i > 0) {
      EXPECT_GT(combining[i].first, combining[i - 1].last + 1) << i;
    }
  }
  // Every end of every interval is found by the search, and the point past it is not.
  for (int i = 0; i < kCombiningCount; ++i) {
    EXPECT_EQ(codepoint_numcolumns(combining[i].first), 0) << std::hex << combining[i].first;
    EXPECT_EQ(codepoint_numcolumns(combining[i].last), 0) << std::hex << combining[i].last;
    EXPECT_NE(codepoint_numcolumns(combining[i].last + 1), 0) << std::hex << combining[i].last;
  }
}

TEST(Utf8Step, NextCodePoint) {
  struct Case {
    const char *what;
    const char *text;
    int skip;
    int32_t ucs;
    int offset;
  } cases[] = {
      {"empty", "", 0, 0, 0},
      {"ascii", "Ab", 0, 'A', 1},
      {"two bytes", "\xC3\xA9x", 0, 0xE9, 2},
      {"three bytes", "\xE2\x82\xAC", 0, 0x20AC, 3},
      {"four bytes", "\xF0\x9F\x98\x80", 0, 0x1F600, 4},
      {"four bytes, top value", "\xF7\xBF\xBF\xBF", 0, 0x1FFFFF, 4},
      {"stray continuation", "\x80\x41", 0, -1, 0},
      {"stray continuation skipped", "\x80\x41", 1, 0x41, 2},
      {"cut off at the end", "\xE2\x82", 0, -1, 0},
      {"cut off at the end skipped", "\xE2\x82", 1, 0, 2},
      {"lone high byte at the end", "\xFF", 1, 0, 1},
      {"lead without continuation", "\xE2\x41", 1, 0x41, 2},
      {"five-byte lead", "\xF8\x88\x80\x80\x80z", 1, 'z', 6},
      {"overlong nul", "\xC0\x80", 0, 0, 2},
      {"surrogate is not rejected", "\xED\xA0\x80", 0, 0xD800, 3},
  };
  for (const Case &c : cases) {
    int offset = 99;
    EXPECT_EQ(next_code_point2(c.text, &offset, c.skip), c.ucs) << c.what;
    EXPECT_EQ(offset, c.offset) << c.what;
  }
  int offset = 42;
  EXPECT_EQ(next_code_point2(nullptr, &offset, 1), 0);
  EXPECT_EQ(offset, 42);
}

TEST(Utf8Step, PreviousCodePoint) {
  struct Case {
    const char *what;
    std::string text;
    size_t pos;
    int32_t ucs;
    int offset;
  } cases[] = {
      {"at the start", "abc", 0, 0, 0},
      {"after an ascii letter", "abc", 2, 'b', -1},
      {"euro at the end", "a\xE2\x82\xAC", 4, 0x20AC, -3},
      {"from inside a character", "a\xE2\x82\xAC", 3, 0x20AC, -2},
      {"before a character", "a\xE2\x82\xAC", 1, 'a', -1},
      {"trailing stray continuation", "a\x80", 2, 'a', -2},
      {"invalid lead stepped over", "a\xE2\x41", 2, 'a', -2},
      {"only continuation bytes", "\x80\x80", 2, 0, 0},
      {"emoji", "\xF0\x9F\x98\x80", 4, 0x1F600, -4},
  };
  for (const Case &c : cases) {
    int offset = 99;
    const char *start = c.text.c_str();
    EXPECT_EQ(previous_code_point2(start, start + c.pos, &offset), c.ucs) << c.what;
    EXPECT_EQ(offset, c.offset) << c.what;
  }
}

TEST(Utf8Step, WalkBackMatchesWalkForward) {
  const std::string text = "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80y";
  std::u32string forward, backward;
  int offset = 0;
  for (const char *at = text.c_str(); int32_t ucs = next_code_point2(at, &offset, 0); at += offset)
    forward += static_cast<char32_t>(ucs);
  const char *start = text.c_str();
  for (const char *at = start + text.size(); int32_t ucs = previous_code_point2(start, at, &offset);
       at += offset)
    backward.insert(backward.begin(), static_cast<char32_t>(ucs));
  EXPECT_EQ(forward, U"x\u00E9\u20AC\U0001F600y");
  EXPECT_EQ(backward, forward);
}

TEST(Utf8Step, PartialCodePoint) {
  struct Case {
    const char *text;
    int result;
  } cases[] = {
      {"", 0},
      {"a", 0},
      {"\xC3", 1},
      {"\xC3\xA9", 0},
      {"\xC3\x41", -1},
      {"\xE2", 1},
      {"\xE2\x82", 1},
      {"\xE2\x82\xAC", 0},
      {"\xE2\x41", -1},
      {"\xE2\x82\x41", -1},
      {"\xF0\x9F", 1},
      {"\xF0\x9F\x98", 1},
      {"\xF0\x9F\x98\x80", 0},
      {"\xF0\x41", -1},
      {"\xF0\x9F\x41", -1},
      {"\xF0\x9F\x98\x41", -1},
      {"\x80", -1},
      {"\xFF", -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(partial_code_point(c.text), c.result) << testing::PrintToString(c.text);
}

TEST(Utf8Count, ColumnsAndCodePoints) {
  struct Case {
    const char *what;
    const char *text;
    int display;
    int input;
    int quick;
  } cases[] = {
      {"empty", "", 0, 0, 0},
      {"tab and two letters", "\tab", 2, 3, 3},
      {"wide and combining",
       "\xE4\xB8\xAD"
       "e\xCC\x81",
       3, 3, 3},
      {"stray continuation",
       "a\x80"
       "b",
       2, 2, 2},
      {"stray high byte",
       "a\xFF"
       "b",
       2, 2, 3},
      {"stops at an overlong nul",
       "ab\xC0\x80"
       "cd",
       2, 2, 5},
      {"emoji", "\xF0\x9F\x98\x80!", 3, 3, 2},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(quick_display_column_count(c.text), c.display) << c.what;
    EXPECT_EQ(input_column_count(c.text), c.input) << c.what;
    EXPECT_EQ(quick_code_point_count(c.text), c.quick) << c.what;
  }
  EXPECT_EQ(grab_codepoint("\x80\xC3\xA9"), 0xE9);
  EXPECT_EQ(grab_codepoint("\x80"), 0);
}

TEST(Utf8Count, CountsBeforeAPosition) {
  const char text[16] = "a\xE2\x82\xAC\x80z";  // a, euro, stray byte, z; zeros after
  struct Case {
    int pos;
    int initial;
    int index;
  } cases[] = {
      {0, 0, 0}, {1, 1, 1}, {2, 2, 2},  // the euro begins before its second byte
      {4, 2, 2}, {5, 2, 2},             // the stray byte is no code point for either count
      {6, 3, 3}, {7, 3, 3},             // at the terminating zero
  };
  for (const Case &c : cases) {
    EXPECT_EQ(count_initial_codepoints(text, text + c.pos), c.initial) << c.pos;
    EXPECT_EQ(quick_code_point_index(text, text + c.pos), c.index) << c.pos;
  }
  EXPECT_EQ(quick_code_point_index(text, text + 12), 3);  // stops at the zero byte
}

}  // namespace
