// The word engine: word starts, counting, stepping and extraction of word ranges.
#include "wordpos.h"

#include <gtest/gtest.h>

#include <string>

#include "alloc.h"
#include "xdebug.h"

namespace {

// Extended modes 2 and 3 read the global x_debug, so both hooks clear it; a switch left on by one
// test would change the word counts of the next.
class WordPos : public ::testing::Test {
 protected:
  void SetUp() override { x_debug = 0; }
  void TearDown() override { x_debug = 0; }

  // The block from real_extract2 is copied into a std::string before new_free releases it. A null
  // result turns into "(null)", so a row that expects an empty string fails on null.
  static std::string extract(const char *text, int first, int last, int extended) {
    char *words = real_extract2(text, first, last, extended);
    std::string result = words ? words : "(null)";
    new_free(&words);
    return result;
  }
};

TEST_F(WordPos, CountsWords) {
  // Mode 0 splits at blanks only, so a "b c" d gives a, "b, c" and d, which is 4. Mode 1 takes the
  // quoted part as one word and gives 3. A quote that never closes falls back to plain words,
  // while an empty pair of quotes still counts as a word.
  struct Case {
    const char *text;
    int extended;
    int expected;
  } cases[] = {
      {"", 0, 0},
      {"   ", 0, 0},
      {"a b", 0, 2},
      {"  a   b  ", 0, 2},
      {"a \"b c\" d", 0, 4},
      {"a \"b c\" d", 1, 3},
      {"a \"b c\" d", 2, 4},       // EXTRACTW off
      {"a \"b c\" d", 3, 4},       // DWORD off
      {"a \"b c\"d e", 1, 4},      // the quote is not followed by a blank: no extended word
      {"a \"b \\\" c\" d", 1, 3},  // an escaped quote does not close
      {"\"unclosed word", 1, 2},
      {"\"\" x", 1, 2},
  };
  for (const auto &c : cases)
    EXPECT_EQ(count_words(c.text, c.extended, "\""), c.expected)
        << c.text << " mode " << c.extended;
  EXPECT_EQ(count_words(nullptr, 0, "\""), 0);
}

// Each assignment leaves a single switch on, which shows that mode 2 ignores DWORD and mode 3
// ignores EXTRACTW.
TEST_F(WordPos, ModesTwoAndThreeFollowTheirSwitch) {
  const char *text = "a \"b c\" d";
  x_debug = kXdebugExtractw;
  EXPECT_EQ(count_words(text, 2, "\""), 3);
  EXPECT_EQ(count_words(text, 3, "\""), 4);
  x_debug = kXdebugDword;
  EXPECT_EQ(count_words(text, 2, "\""), 4);
  EXPECT_EQ(count_words(text, 3, "\""), 3);
}

TEST_F(WordPos, FindsWordStarts) {
  // Word numbers start at 0. A negative number gives the first word, and a number past the last
  // word gives the end of the text, not null.
  struct Case {
    const char *text;
    int word;
    int extended;
    const char *expected;  // the text from the word on
  } cases[] = {
      {"one two three", 0, 0, "one two three"},
      {"one two three", -3, 0, "one two three"},
      {"one two three", 1, 0, "two three"},
      {"one  two   three", 2, 0, "three"},
      {"one two three", 3, 0, ""},
      {"one two three", 9, 0, ""},
      {"  one two", 1, 0, "two"},
      {"a \"b c\" d", 2, 1, "d"},
      {"a \"b c\" d", 2, 0, "c\" d"},
  };
  for (const auto &c : cases) {
    // Starting from null proves that the call sets the mark, which must be the same pointer as the
    // result and not merely equal text.
    const char *mark = nullptr;
    const char *found = real_move_to_abs_word(c.text, &mark, c.word, c.extended, "\"");
    EXPECT_STREQ(found, c.expected) << c.text << " word " << c.word;
    EXPECT_EQ(mark, found);
  }
}

TEST_F(WordPos, StepsForwardAndBack) {
  // Offsets used below: ab at 0, the opening quote at 3, its closing quote at 7 and e at 10.
  const char *text = "ab \"c d\"  e";
  const char *cursor = text;
  EXPECT_EQ(move_to_next_word(&cursor, text, 1, "\""), 1);
  EXPECT_STREQ(cursor, "\"c d\"  e");
  EXPECT_EQ(move_to_next_word(&cursor, text, 1, "\""), 1);
  EXPECT_STREQ(cursor, "e");
  // Stepping off the last word lands on the terminator and still returns 1; a step that starts
  // there returns 0.
  EXPECT_EQ(move_to_next_word(&cursor, text, 1, "\""), 1);
  EXPECT_STREQ(cursor, "");
  EXPECT_EQ(move_to_next_word(&cursor, text, 1, "\""), 0);

  // Back from the end, from inside a word, and from the start of one; a quoted word is one step.
  EXPECT_EQ(move_word_rel(text, &cursor, -1, 1, "\""), 10);
  EXPECT_EQ(move_word_rel(text, &cursor, -1, 1, "\""), 3);
  cursor = text + 5;  // inside "c d"
  EXPECT_EQ(move_word_rel(text, &cursor, -1, 1, "\""), 3);
  // Only one word lies before offset 3, so five steps back stop at the start of the text.
  EXPECT_EQ(move_word_rel(text, &cursor, -5, 1, "\""), 0);
  EXPECT_EQ(move_to_prev_word(&cursor, text, 1, "\""), 0);
  EXPECT_EQ(move_word_rel(text, &cursor, 2, 1, "\""), 10);

  const char *empty = "";
  cursor = empty;
  EXPECT_EQ(move_word_rel(empty, &cursor, 3, 0, "\""), 0);
}

TEST_F(WordPos, SearchesForCharacters) {
  // Commas sit at 1 and 5, the semicolon at 3 and the terminator at 7. A negative count searches
  // backwards and skips the character under the cursor, so from 5 the comma at 1 is found. A
  // leading ^ inverts the set: ^a, from 0 passes a and the comma and stops at b, offset 2.
  const char *text = "a,b;c,d";
  struct Case {
    int from;
    const char *chars;
    int count;
    ssize_t expected;
  } cases[] = {
      {0, ",;", 1, 1}, {0, ",;", 2, 3}, {0, ",;", 3, 5}, {0, ",;", 4, -1}, {2, ",", 1, 5},
      {7, ",", -1, 5}, {7, ",", -2, 1}, {5, ",", -1, 1}, {0, "^a,", 1, 2}, {0, ",", 0, -1},
  };
  for (const auto &c : cases) {
    const char *cursor = text + c.from;
    ssize_t got = search_for(text, &cursor, c.chars, c.count);
    EXPECT_EQ(got, c.expected) << c.from << " " << c.chars << " " << c.count;
    // A failed search must leave the cursor where it was.
    EXPECT_EQ(cursor, c.expected >= 0 ? text + c.expected : text + c.from);
  }
}

TEST_F(WordPos, ExtractsWordRanges) {
  // Both bounds are inclusive and start at 0; a reversed or out-of-range pair gives an empty
  // string. Blanks inside the range are kept, so words 1 to 2 of the first row give b and c with
  // three blanks between them.
  struct Case {
    const char *text;
    int first;
    int last;
    int extended;
    const char *expected;
  } cases[] = {
      {"a  b   c d", 1, 2, 0, "b   c"},
      {"a b c", 1, kWordEnd, 0, "b c"},
      {"a b c", 5, 5, 0, ""},
      {"a b c", 2, 1, 0, ""},
      {"a b c", 0, 0, 0, "a"},
      {"a b c ", 2, 2, 0, "c"},
      {"a b c ", 1, kWordEnd, 0, "b c "},  // the open end keeps the text as it stands
      {"  a b", 0, 0, 0, "a"},
      {"a b c", kWordEnd, kWordEnd, 0, "c"},
      {"a b c", kWordStart, 1, 0, "a b"},
      {"a b c", -2, kWordEnd, 0, "b c"},
      {"a b c d", 0, -1, 0, "a b c"},
      {"a \"b c\" d", 1, 1, 1, "\"b c\""},
      {"a \"b c\" d", 1, 1, 0, "\"b"},
      {"a \"b c\" d", 1, 1, 2, "\"b"},
      {"a \"b c\"x d", 1, 1, 1, "\"b"},
      {"", 0, kWordEnd, 0, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(extract(c.text, c.first, c.last, c.extended), c.expected)
        << "[" << c.text << "] " << c.first << "-" << c.last << " mode " << c.extended;

  char text[] = "x y z";
  char *ref = text;
  char *words = real_extract(&ref, 1, 1, 0);
  EXPECT_STREQ(words, "y");
  new_free(&words);
}

// With the switch on, mode 2 returns the quoted word whole, quotes included, and d moves from word
// 3 to word 2.
TEST_F(WordPos, ExtendedRangeFollowsExtractwSwitch) {
  x_debug = kXdebugExtractw;
  EXPECT_EQ(extract("a \"b c\" d", 1, 1, 2), "\"b c\"");
  EXPECT_EQ(extract("a \"b c\" d", 2, kWordEnd, 2), "d");
}

}  // namespace
