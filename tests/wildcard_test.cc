// Wildcard matching and its specificity scores.
#include "wildcard.h"

#include <gtest/gtest.h>

#include <string>

#include "xdebug.h"

namespace {

class Wildcard : public ::testing::Test {
 protected:
  void SetUp() override { x_debug = 0; }
  void TearDown() override { x_debug = 0; }
};

struct ScoreCase {
  const char *pattern;
  const char *string;
  int score;
};

// Both matchers must agree on these: the older one only differs in how it gets there.
const ScoreCase kScores[] = {
    {"*", "", 1},
    {"*", "anything at all", 1},
    {"", "", 1},
    {"", "a", 0},
    {"abc", "ABC", 4},
    {"abc", "abcd", 0},
    {"abcd", "abc", 0},
    {"a%c", "ab c", 0},
    {"a*c", "ab c", 3},
    {"a%c", "abbc", 3},
    {"*!*@host", "nick!user@host", 7},
    {"*!*@host", "nick!user@otherhost", 0},
    {"*!*@host", "nick@host", 0},
    {"a\\*", "a*", 3},
    {"a\\*", "ab", 0},
    {"a\\", "a\\", 0},
    {"a\\", "a", 0},
    {"?", "x", 1},
    {"?", "", 0},
    {"a?c", "abc", 3},
    {"a?c", "ac", 0},
    {"?", "\xc3\xa9", 1},  // one character of two bytes
    {"*%*x", "a b x", 2},  // a run holding '*' acts as '*'
    {"%x", "a b x", 0},
    {"%", "no-blanks", 1},
    {"%", "has blank", 0},
    {"a*", "a", 2},
    {"a*b*c", "aXbYc", 4},
    {"*a", "banana", 2},
    {"*ana", "banana", 4},
    {"*a%", "xa b a", 2},  // the final '%' meets a blank, so the '*' takes more
    {"#*", "#chan", 2},
    {"\\[x", "[x", 3},  // a bracket that never closes is a quoted character
};

TEST_F(Wildcard, ScoresMatches) {
  for (const auto &c : kScores)
    EXPECT_EQ(wild_match(c.pattern, c.string), c.score) << c.pattern << " vs " << c.string;
  EXPECT_EQ(wild_match(nullptr, "a"), 0);
  EXPECT_EQ(wild_match("a", nullptr), 0);
}

TEST_F(Wildcard, OldMatcherUnderRegexSwitchScoresAlike) {
  x_debug = kXdebugRegex;
  for (const auto &c : kScores)
    EXPECT_EQ(wild_match(c.pattern, c.string), c.score) << c.pattern << " vs " << c.string;

  total_explicit = 0;
  EXPECT_EQ(old_match("*!*@host", "nick!user@host"), 1);
  EXPECT_EQ(total_explicit, 6);
  EXPECT_EQ(wild_match("x", "y"), 0);
  EXPECT_EQ(total_explicit, 0);
}

TEST_F(Wildcard, ScoresTheBestAlternative) {
  const ScoreCase cases[] = {
      {"\\[foo bar\\]*", "barbell", 4},
      {"\\[foo bar\\]*", "food", 4},
      {"\\[foo bar\\]*", "baz", 0},
      {"\\[b ba bar\\]*", "barbell", 4},
      {"x\\[\"a b\" c\\]y", "xa by", 6},
      {"x\\[\"a b\" c\\]y", "xcy", 4},
      {"\\[a b\\]\\[c d\\]", "bd", 3},
      {"\\[a \"\\[b c\\]\"\\]x", "cx", 3},  // a nested list rides in a quoted word
      {"\\[\\]", "", 0},
      {"\\\\[a b\\]", "\\[a b]", 7},  // an escaped backslash does not open a list
  };
  for (const auto &c : cases)
    EXPECT_EQ(wild_match(c.pattern, c.string), c.score) << c.pattern << " vs " << c.string;
}

TEST_F(Wildcard, GivesUpOnRunawayMatches) {
  std::string text(20000, 'a');
  testing::internal::CaptureStdout();
  int score = new_match("*aaaaaaaaaaaaaaaaaaaab", text.c_str());
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(score, 0);
  EXPECT_NE(said.find("Infinite loop in match! -- Returning [0]"), std::string::npos) << said;

  // The same amount of text is no trouble when the pattern does not need to backtrack.
  EXPECT_EQ(new_match("*", text.c_str()), 1);
  EXPECT_EQ(new_match("a*", text.c_str()), 2);
}

// Every group of alternatives multiplies the patterns of the others: 2^40 here. Past a count of
// patterns the rest are not tried, so the match ends, and those tried first still count.
TEST_F(Wildcard, GroupsOfAlternativesAreExpandedIntoBoundedPatterns) {
  std::string groups;
  for (int i = 0; i < 40; i++) groups += "\\[a b\\]";
  EXPECT_EQ(wild_match((groups + "c").c_str(), std::string(40, 'a').c_str()), 0);
  EXPECT_EQ(wild_match((groups + "*").c_str(), std::string(40, 'a').c_str()), 41);
}

TEST_F(Wildcard, TracesUnderRegexDebug) {
  x_debug = kXdebugRegexDebug;
  testing::internal::CaptureStdout();
  EXPECT_EQ(wild_match("a*", "ab"), 2);
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(said.find("Matching [a*] against [ab]"), 0u) << said;
}

}  // namespace
