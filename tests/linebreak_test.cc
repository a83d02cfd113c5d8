// Breaking normalised lines to a width, fitting, measuring, drawing and chopping by columns.
#include "linebreak.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc.h"
#include "display_line.h"
#include "pm_test_window.h"
#include "vars.h"

namespace {

// Checks how a normalised line is broken into display lines, and how text is fitted, measured,
// drawn and chopped by columns. Raw text first goes through normalized(), which turns control
// codes into attribute records; lines() then breaks it and plain() strips the records, so most
// layouts can be compared as readable text. Where attributes matter, tests look at the unstripped
// lines and build the expected records with R(). Breaking also depends on global variables, which
// the fixture sets before each test and puts back afterwards.
std::string take(char *text) {
  std::string s = text ? text : "<null>";
  new_free(&text);
  return s;
}

std::string normalized(const std::string &raw) {
  return take(new_normalize_string(raw.c_str(), 0, kMangleNormalize));
}

std::string plain(const char *line) {
  return take(normalized_string_to_plain_text(line));
}

// Builds the 12-byte record for the given attributes, starting from the plain state. R({}) is
// therefore the record that turns everything off.
std::string R(const attributes &a) {
  char buf[16];
  attributes old{};
  write_internal_attribute(buf, sizeof(buf), &old, &a);
  return std::string(buf, 12);
}

class LineBreak : public ::testing::Test {
 protected:
  void SetUp() override {
    init_variables_stage1();
    // Done after the variables are initialised, so no continuation prefix takes up columns in
    // tests that don't ask for one.
    set_var_value(CONTINUED_LINE_VAR, nullptr, 0);
  }
  // Variables are global to the binary, so values changed by a test would otherwise reach the
  // suites that run after it.
  void TearDown() override {
    set_var_value(CONTINUED_LINE_VAR, "+", 0);
    set_var_value(FIRST_LINE_VAR, nullptr, 0);
    set_var_value(WORD_BREAK_VAR, " \t", 0);
    set_var_value(INDENT_VAR, "OFF", 0);
  }

  // The lines of a raw text (normalised first) as plain text.
  static std::vector<std::string> lines(const std::string &raw, int width, int max_lines = 0,
                                        int flags = 0) {
    std::string text = normalized(raw);
    // The count works both ways: it goes in as the largest number of lines, with 0 for no limit,
    // and comes back as the number produced.
    int count = max_lines;
    char **out = prepare_display(-1, text.c_str(), width, &count, flags);
    std::vector<std::string> result;
    // The array ends with a null pointer. The lines are copied at once and not freed here.
    for (int i = 0; out[i]; i++) result.push_back(plain(out[i]));
    EXPECT_EQ(count, static_cast<int>(result.size())) << raw;
    return result;
  }
};

using Lines = std::vector<std::string>;

struct BreakCase {
  const char *name;
  std::string raw;
  int width;
  Lines expected;
};

TEST_F(LineBreak, BreaksAtWordsAndWidth) {
  // "hello world" is 11 columns, so at width 10 it breaks after the blank, which stays on the
  // first line. At width 5 "hello" fills the line and the blank is dropped. In "aaa    bbb" two of
  // the four blanks fit and the other two vanish. A wide character takes two columns and moves
  // down whole, yet a line of width 1 still takes one, so breaking always advances. Literals are
  // split after \x13 because a following b would be read as part of the hex escape.
  const BreakCase cases[] = {
      {"exactly the width", "hello world", 11, {"hello world"}},
      {"one column more", "hello world", 10, {"hello ", "world"}},
      {"blank at the limit", "hello world", 5, {"hello", "world"}},
      {"words that fit end the line", "hi there world", 8, {"hi there", "world"}},
      {"word longer than the width", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"blanks after a break dropped", "aaa    bbb", 5, {"aaa  ", "bbb"}},
      {"wide characters",
       "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6",
       5,
       {"\xe4\xb8\xad\xe6\x96\x87", "\xe5\xad\x97\xe7\xac\xa6"}},
      {"wide character does not split", "ab\xe4\xb8\xad", 3, {"ab", "\xe4\xb8\xad"}},
      {"wide character wider than the width",
       "\xe4\xb8\xad\xe6\x96\x87",
       1,
       {"\xe4\xb8\xad", "\xe6\x96\x87"}},
      {"combining mark stays", "abe\xcc\x81", 3, {"abe\xcc\x81"}},
      {"newline", "ab\ncd", 10, {"ab", "cd"}},
      {"newline at the end", "ab\n", 10, {"ab"}},
      {"blank line kept", "ab\n\ncd", 10, {"ab", "", "cd"}},
      {"^S is a column and a break",
       "a\x13\x13\x13"
       "b",
       4,
       {"a\x13\x13\x13", "b"}},
      {"tab expanded first", "a\tb", 8, {"a       ", "b"}},
      {"empty text", "", 10, {}},
  };
  for (const BreakCase &c : cases) EXPECT_EQ(lines(c.raw, c.width), c.expected) << c.name;
}

TEST_F(LineBreak, LimitsAndFlags) {
  // Text beyond the second line is dropped, not squeezed into it.
  EXPECT_EQ(lines("aa bb cc dd", 3, 2), (Lines{"aa ", "bb "}));
  // Flag 1 ignores words and cuts at the width: eight columns, then the rest.
  EXPECT_EQ(lines("hello world", 8, 0, 1), (Lines{"hello wo", "rld"}));

  set_var_value(WORD_BREAK_VAR, ",", 0);
  // A break character stays at the end of its line. "aaa," takes 4 columns and adding "bbb," would
  // need 8, more than the 6 allowed.
  EXPECT_EQ(lines("aaa,bbb,ccc", 6), (Lines{"aaa,", "bbb,", "ccc"}));
  EXPECT_EQ(lines("aa bbbbb", 5), (Lines{"aa ", "bbbbb"})) << "a blank always breaks";

  set_var_value(FIRST_LINE_VAR, ">> ", 0);
  // The first-line prefix counts towards the width: three columns of prefix leave three for "abc".
  EXPECT_EQ(lines("abc def", 6), (Lines{">> abc", "def"}));
}

TEST_F(LineBreak, ContinuationPrefix) {
  set_var_value(CONTINUED_LINE_VAR, "+", 0);
  EXPECT_EQ(lines("hello world foo", 11), (Lines{"hello world", "+foo"}));
  // The prefix uses up a column of each continued line, so only three letters follow it at width
  // 4.
  EXPECT_EQ(lines("abcdefghij", 4), (Lines{"abcd", "+efg", "+hij"}));

  // Wider than the text before the break: the break falls at the width.
  set_var_value(CONTINUED_LINE_VAR, "++++++", 0);
  // Breaking after "ab " would leave 3 columns of text, fewer than the 6 of the prefix. The line
  // is filled to 8 instead, and each later line has two columns left.
  EXPECT_EQ(lines("ab cdefghij", 8), (Lines{"ab cdefg", "++++++hi", "++++++j"}));

  // Wider than the line: each line still takes a character.
  set_var_value(CONTINUED_LINE_VAR, "++++++++++", 0);
  EXPECT_EQ(lines("abcdefg", 5), (Lines{"abcde", "++++++++++f", "++++++++++g"}));

  // The prefix is display text: its attributes show, and the line's own state follows it.
  set_var_value(CONTINUED_LINE_VAR, "\x02+\x02", 0);
  std::string text = normalized("abcdef");
  int count = 0;
  char **out = prepare_display(-1, text.c_str(), 4, &count, 0);
  attributes bold{};
  bold.bold = 1;
  ASSERT_EQ(count, 2);
  // The first off record ends the prefix's bold and the second restates the text's own state at
  // the break. The two at the end close the last line.
  EXPECT_EQ(std::string(out[1]), R(bold) + "+" + R({}) + R({}) + "ef" + R({}) + R({}));
}

TEST_F(LineBreak, HangingIndent) {
  set_var_value(INDENT_VAR, "ON", 0);
  // Continued lines are indented to the start of the second word, column 7 here. The limit of a
  // third of the width, 10, is not reached.
  EXPECT_EQ(lines("<nick> hello there my good friend", 30),
            (Lines{"<nick> hello there my good ", "       friend"}));
  // The second word starts at column 8, but a third of 20 is 6 after rounding down.
  EXPECT_EQ(lines("<nick>  two blanks then some words", 20),
            (Lines{"<nick>  two blanks ", "      then some ", "      words"}))
      << "indent capped at a third of 20";
  EXPECT_EQ(lines("<longnickname> hello world again", 24),
            (Lines{"<longnickname> hello ", "        world again"}))
      << "never further right than a third";
  // A third of 9 is 3, which leaves six letters per continued line: 9, 6 and then the last one.
  EXPECT_EQ(lines("nobreakatallhere", 9), (Lines{"nobreakat", "   allher", "   e"}))
      << "no break opportunity: a third";

  set_var_value(CONTINUED_LINE_VAR, "+", 0);
  // The prefix is counted within the indent: one "+" and six blanks still put the text at column
  // 7.
  EXPECT_EQ(lines("<nick> hello there my good friend", 30),
            (Lines{"<nick> hello there my good ", "+      friend"}));
}

TEST_F(LineBreak, AttributesCarryOver) {
  attributes bold{};
  bold.bold = 1;
  const std::string off = R({});
  std::string text = normalized(
      "\x02"
      "bold text here");
  int count = 0;
  // Each line is drawn on its own, so the bold state is repeated at the start of the second and
  // third lines.
  char **out = prepare_display(-1, text.c_str(), 5, &count, 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::string(out[0]), R(bold) + "bold ");
  EXPECT_EQ(std::string(out[1]), R(bold) + "text ");
  EXPECT_EQ(std::string(out[2]), R(bold) + "here" + off + off);
  EXPECT_EQ(out[3], nullptr);

  // A change after the break belongs to the next line; the line starts in the state at the break.
  text = normalized(
      "ab \x02"
      "cd");
  // The last call left 3 in count, which would now act as a limit on the number of lines.
  count = 0;
  out = prepare_display(-1, text.c_str(), 3, &count, 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::string(out[0]), "ab ");
  EXPECT_EQ(std::string(out[1]), off + R(bold) + "cd" + off + off);
}

// ---- Fitting ------------------------------------------------------------------------------------

TEST_F(LineBreak, FixedSize) {
  attributes bold{};
  bold.bold = 1;
  // Padding stops at the wanted columns, and longer text is cut only when truncate is set. A wide
  // character that straddles the limit is kept, so 3 columns become 4. A fill of 0 adds nothing,
  // and a wide fill character counts as two columns, so two of them make 4.
  struct Case {
    const char *name;
    const char *in;
    int cols, truncate, fill, denormalize;
    std::string out;
  } cases[] = {
      {"padded", "abc", 5, 0, ' ', 0, "abc  "},
      {"truncated", "abcdef", 3, 1, ' ', 0, "abc"},
      {"too long, no truncation", "abcdef", 3, 0, ' ', 0, "abcdef"},
      {"wide character overshoots", "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", 3, 1, ' ', 0,
       "\xe4\xb8\xad\xe6\x96\x87"},
      {"first line only", "ab\ncd", 4, 0, '.', 0, "ab.."},
      {"denormalised",
       "\x02"
       "ab",
       4, 0, '-', 1,
       "\x02"
       "ab--"},
      {"records kept",
       "\x02"
       "ab",
       2, 1, ' ', 0, R(bold) + "ab"},
      {"null text", nullptr, 2, 0, ' ', 0, "  "},
      {"no fill character", "ab", 5, 0, 0, 0, "ab"},
      {"wide fill", "", 4, 0, 0x4E2D, 0, "\xe4\xb8\xad\xe4\xb8\xad"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(take(prepare_display_fixed_size(c.in, c.cols, c.truncate, c.fill, c.denormalize)),
              c.out)
        << c.name;

  std::string long_text(3000, 'a');
  // The result has an upper limit in bytes, whatever number of columns is asked for.
  EXPECT_EQ(take(prepare_display_fixed_size(long_text.c_str(), 5000, 0, ' ', 0)).size(), 2031u);
}

// ---- Measuring and drawing ----------------------------------------------------------------------

TEST_F(LineBreak, CountsColumns) {
  attributes bold{};
  bold.bold = 1;
  struct Case {
    const char *name;
    std::string text;
    int cols;
  } cases[] = {
      {"ascii", "abc", 3},
      {"wide", "\xe4\xb8\xadx", 3},
      {"record, bell, ^S", R(bold) + "a\x07\x13", 2},
      {"combining", "e\xcc\x81", 1},
      {"C1 skipped", "\xc2\x85", 0},
      {"invalid byte skipped", "a\xff", 1},
      {"", "", 0},
  };
  // With both flags 0 the text is only measured. Attribute records and the bell take no columns,
  // while ^S takes one.
  for (const Case &c : cases) EXPECT_EQ(output_with_count(c.text.c_str(), 0, 0), c.cols) << c.name;
}

TEST_F(LineBreak, DrawsOnTheGrid) {
  PmTestWindow win(10, 2);
  // Drawing starts at the cursor, so it is put in the corner where the cells are read back.
  term_gotoxy(0, 0);
  std::string text = normalized(
      "a\x02"
      "b\x02\x03"
      "4c\x03\x13"
      "d");
  // Five columns: a, b, c, the one skipped by ^S, and d. The second \x03 ends the colour, so d is
  // back to 7.
  EXPECT_EQ(output_with_count(text.c_str(), 1, 1), 5);
  const PmCell *row = the_screen.grid;
  EXPECT_EQ(row[0].cp, 'a');
  EXPECT_EQ(row[0].attr, 0);
  EXPECT_EQ(row[1].cp, 'b');
  EXPECT_EQ(row[1].attr, kAttrBold);
  EXPECT_EQ(row[2].cp, 'c');
  EXPECT_EQ(row[2].fg, 1) << "256-colour 196 shows as red";
  EXPECT_EQ(row[3].cp, ' ') << "^S moves without writing";
  EXPECT_EQ(row[4].cp, 'd');
  EXPECT_EQ(row[4].fg, 7);
  EXPECT_EQ(the_screen.cur_attr, 0) << "attributes off after drawing";
}

// ---- Chopping -----------------------------------------------------------------------------------

TEST_F(LineBreak, ChopColumns) {
  attributes bold{};
  bold.bold = 1;
  struct Case {
    const char *name;
    std::string text;
    int num;
    std::string rest;
  } cases[] = {
      {"double-width passed whole", "\xe4\xb8\xadx", 1, "x"},
      {"two of three", "abc", 2, "c"},
      {"records passed over", R(bold) + "ab", 1, "b"},
      {"nothing", "abc", 0, "abc"},
      {"everything", "ab", 5, ""},
  };
  for (const Case &c : cases) {
    std::string text = c.text;
    char *p = text.data();
    // Moves the pointer forward and leaves the text alone. Half of a wide character cannot be left
    // over, so asking for one column passes both.
    chop_columns(&p, c.num);
    EXPECT_EQ(std::string(p), c.rest) << c.name;
  }
}

TEST_F(LineBreak, ChopFinalColumns) {
  struct Case {
    const char *name;
    std::string text;
    int num;
    std::string kept;
  } cases[] = {
      {"one column", "abc", 1, "ab"},
      {"nothing", "ab", 0, "ab"},
      {"wide character not halved", "a\xe4\xb8\xad", 1, "a\xe4\xb8\xad"},
      {"wide character whole", "a\xe4\xb8\xad", 2, "a"},
      {"everything", "abc", 5, ""},
  };
  for (const Case &c : cases) {
    std::string text = c.text;
    chop_final_columns(text.data(), c.num);
    // The text is shortened in place by a terminator while the string keeps its old size, so it is
    // read through c_str(). Unlike chop_columns(), this leaves a wide character standing when only
    // one of its columns is asked for.
    EXPECT_EQ(std::string(text.c_str()), c.kept) << c.name;
  }
}

}  // namespace
