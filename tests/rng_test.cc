// Random numbers and UUIDs.
#include "rng.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "alloc.h"

namespace {

// Checks that random numbers vary and that generated version 4 UUIDs have the right shape and do
// not repeat.
TEST(Rng, RandomNumber) {
  std::set<uint32_t> seen;
  for (int i = 0; i < 20; ++i) {
    uint32_t r = random_number(0);
    EXPECT_NE(r, 0u);
    seen.insert(r);
  }
  EXPECT_GT(seen.size(), 1u);
  // A non-zero argument gives 0 rather than a random number.
  EXPECT_EQ(random_number(1), 0u);
  EXPECT_EQ(random_number(12345), 0u);
}

// Checks text against a template: x any lower-case hex digit, y one of 8, 9, a, b, else literal.
void expect_matches(const std::string &text, const std::string &pattern) {
  // Stops on unequal lengths, so the loop never indexes past the end of the pattern.
  ASSERT_EQ(text.size(), pattern.size()) << text;
  for (size_t i = 0; i < text.size(); ++i) {
    // strchr also finds the terminating NUL of its set, so the extra test of text[i] keeps a zero
    // byte from passing as a digit.
    if (pattern[i] == 'x')
      EXPECT_TRUE(strchr("0123456789abcdef", text[i]) && text[i]) << text << " at " << i;
    else if (pattern[i] == 'y')
      EXPECT_TRUE(strchr("89ab", text[i]) && text[i]) << text << " at " << i;
    else
      EXPECT_EQ(text[i], pattern[i]) << text << " at " << i;
  }
}

TEST(Rng, Uuid4) {
  struct Case {
    char *(*generate)();
    const char *pattern;
  } cases[] = {
      {uuid4_generate, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"},
      {uuid4_generate_no_dashes, "xxxxxxxxxxxx4xxxyxxxxxxxxxxxxxxx"},
  };
  for (const Case &c : cases) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
      char *uuid = c.generate();
      ASSERT_NE(uuid, nullptr);
      expect_matches(uuid, c.pattern);
      // The set keeps its own copy, so the generated string can be freed right after.
      seen.insert(uuid);
      new_free(&uuid);
    }
    EXPECT_EQ(seen.size(), 50u) << c.pattern;
  }
}

}  // namespace
