// Sorted mode-letter strings: insertion order, no duplicates, removal, change texts, the bound.
#include "mode_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string added(std::string modes, char letter, size_t len = 64) {
  modes.resize(64, '\0');
  add_mode_to_str(modes.data(), len, letter);
  return modes.c_str();
}

std::string updated(std::string modes, const char *changes, size_t len = 64) {
  modes.resize(64, '\0');
  update_mode_str(modes.data(), len, changes);
  return modes.c_str();
}

TEST(ModeString, AddKeepsOrderWithoutDuplicates) {
  struct Case {
    const char *modes;
    char letter;
    const char *expected;
  } cases[] = {
      {"int", 'o', "inot"},
      {"int", 'n', "int"},
      {"", 'k', "k"},
      {"int", 'a', "aint"},
      {"int", 'z', "intz"},
      {"ab", 'B', "Bab"},
      {"ab", '\xe9',
       "\xe9"
       "ab"},  // signed bytes
  };
  for (const Case &c : cases)
    EXPECT_EQ(added(c.modes, c.letter), c.expected) << c.modes << c.letter;
}

TEST(ModeString, RemoveTakesEveryCopy) {
  char modes[16] = "inxtx";
  remove_mode_from_str(modes, sizeof modes, 'x');
  EXPECT_STREQ(modes, "int");
  remove_mode_from_str(modes, sizeof modes, 'q');
  EXPECT_STREQ(modes, "int");
  EXPECT_STREQ(clear_modes(modes), "");
}

TEST(ModeString, ChangeTexts) {
  EXPECT_EQ(updated("", "+nt-n"), "t");
  EXPECT_EQ(updated("", "nt"), "nt");  // adding until a sign says otherwise
  EXPECT_EQ(updated("imnt", "-m+s-i"), "nst");
  EXPECT_EQ(updated("nt", "-+k"), "knt");
  update_mode_str(nullptr, 8, "+abc");  // nothing at all
}

// The result is cut to the buffer's bound: the highest letters go.
TEST(ModeString, BoundCutsTheEnd) {
  EXPECT_EQ(added("bcd", 'a', 4), "abc");
  EXPECT_EQ(updated("", "+dcba", 3), "ab");
}

}  // namespace
