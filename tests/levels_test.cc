// The level table, level lists in both directions, masks and $levelctl().
#include "levels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "alloc.h"
#include "dstring.h"
#include "panic.h"

namespace {

// Feeds tables of names, level lists and script commands to the level functions and compares the
// numbers, masks and texts that come back. The level table is shared by the whole binary, so the
// fixture resets it around each test and newly added levels start at 32 again. Results on the heap
// go through take() or ctl(), which copy and free them, while mask_to_str() results are compared
// in place. Masks come from mask_of() or from str_to_mask(), the function under test for lists.
constexpr const char *kBuiltinNames =
    "OTHER PUBLICS MSGS NOTICES WALLS WALLOPS OPNOTES SNOTES ACTIONS DCCS CTCPS INVITES JOINS "
    "NICKS TOPICS PARTS QUITS KICKS MODES OPERWALL SYSERR USER1 USER2 USER3 USER4 USER5 USER6 "
    "USER7 USER8 USER9 USER10";

// Takes over the heap string and frees it after copying. A null result becomes "<null>", so it
// fails a comparison instead of being handed to std::string.
std::string take(char *result) {
  std::string text = result != nullptr ? result : "<null>";
  new_free(&result);
  return text;
}

// levelctl() wants a writable string, so the literal is copied first. The answer is taken before
// that copy is released.
std::string ctl(const char *input) {
  char *copy = nullptr;
  malloc_strcpy(&copy, input);
  std::string result = take(levelctl(copy));
  new_free(&copy);
  return result;
}

// LEVEL_NONE empties the mask, so it has to be set before the loop; set last, it would wipe out
// the levels. With no levels given, the result is the empty mask.
Mask mask_of(std::initializer_list<int> levels) {
  Mask mask;
  mask_set(&mask, LEVEL_NONE);
  for (int level : levels) mask_set(&mask, level);
  return mask;
}

class LevelsTest : public ::testing::Test {
 protected:
  void SetUp() override { init_levels(); }
  // Later suites in this binary see the built-in table, not the levels added here.
  void TearDown() override { init_levels(); }
};

TEST_F(LevelsTest, BuiltinTableHasItsNumbersAndOwnNames) {
  EXPECT_EQ(take(get_all_levels()), kBuiltinNames);
  EXPECT_EQ(LEVEL_OTHER, 1);
  EXPECT_EQ(LEVEL_NOTICE, 4);
  EXPECT_EQ(LEVEL_SYSERR, 21);
  EXPECT_EQ(LEVEL_USER10, 31);
  EXPECT_EQ(LEVEL_ALL, 0x7FFFFFFF);
  EXPECT_STREQ(level_to_str(LEVEL_OTHER), "OTHER");  // never the alias
  EXPECT_STREQ(level_to_str(LEVEL_NONE), "NONE");
  EXPECT_STREQ(level_to_str(32), "");
}

TEST_F(LevelsTest, NamesMatchAsPrefixesInTableOrder) {
  // The match ignores case and the first hit wins: "N" reaches NOTICES (4) before NICKS (14), and
  // "USER1" stops at 22 although USER10 fits as well. "C" gives 1 through the alias CRAP, ahead of
  // CTCPS. "OTHERS" is longer than the name it resembles, so it is no prefix.
  struct Case {
    const char *name;
    int level;
  } cases[] = {
      {"", 1},      {"C", 1},      {"crap", 1},    {"N", 4}, {"NI", 14},     {"pub", 2},
      {"USER", 22}, {"USER1", 22}, {"user10", 31}, {"A", 9}, {"OTHERS", -1}, {"FOO", -1},
  };
  for (const Case &c : cases) EXPECT_EQ(str_to_level(c.name), c.level) << c.name;
}

TEST_F(LevelsTest, LevelListsParse) {
  // Items apply from left to right: "-CRAP ALL" clears level 1 and then sets it again. In a list
  // "A" means ALL and "N" means NONE, unlike in str_to_level(), so "pub N,msgs" drops PUBLICS and
  // ends as MSGS. A rejected item makes the result -1 and is listed without its minus sign, but
  // the valid items still count.
  struct Case {
    const char *text;
    const char *shown;
    int result;
    const char *rejects;  // null: none
  } cases[] = {
      {"ALL -CRAP", "ALL -OTHER", 0, nullptr},
      {"-CRAP ALL", "ALL", 0, nullptr},
      {"A", "ALL", 0, nullptr},
      {"N", "NONE", 0, nullptr},
      {"PUBLICS,,MSGS", "PUBLICS MSGS", 0, nullptr},
      {"PUBLICS,MSGS -JOINS", "PUBLICS MSGS", 0, nullptr},
      {"all\t-joins,-parts", "ALL -JOINS -PARTS", 0, nullptr},
      {"pub N,msgs", "MSGS", 0, nullptr},
      {"c user", "OTHER USER1", 0, nullptr},
      {"FOO,-BAR", "NONE", -1, "FOO BAR"},
      {"-ALL MSGS -NONE", "MSGS", -1, "ALL NONE"},
      {"", "NONE", 0, nullptr},
      {nullptr, "NONE", 0, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "<null>");
    Mask mask;
    char *rejects = nullptr;
    EXPECT_EQ(str_to_mask(&mask, c.text, &rejects), c.result);
    EXPECT_STREQ(mask_to_str(&mask), c.shown);
    if (c.rejects == nullptr) {
      EXPECT_EQ(rejects, nullptr);
    } else {
      EXPECT_STREQ(rejects, c.rejects);
    }
    new_free(&rejects);
  }

  Mask mask;
  char *rejects = nullptr;
  str_to_mask(&mask, "ALL -CRAP", &rejects);
  // Level n is bit n-1, so removing level 1 clears the lowest bit. ALL also fills the bits of
  // numbers that have no level yet.
  EXPECT_EQ(mask.__bits[0], 0xFFFFFFFEu);
  EXPECT_EQ(mask.__bits[1], 0xFFFFFFFFu);
}

TEST_F(LevelsTest, RejectsMustStartNull) {
  Mask mask;
  char *rejects = nullptr;
  malloc_strcpy(&rejects, "left over");
  // The list itself is valid; the text already in rejects is what makes the call fail. That text
  // remains the caller's to free.
  EXPECT_FALSE(panic_recovery_point([&] { str_to_mask(&mask, "ALL", &rejects); }));
  new_free(&rejects);
}

TEST_F(LevelsTest, MasksRenderAsTheShorterText) {
  Mask first30 = mask_of({});
  for (int level = 1; level <= 30; level++) mask_set(&first30, level);
  // Copied before level 31 is added, so first30 keeps its one gap and renders as ALL minus USER10
  // instead of thirty names.
  Mask every_real = first30;
  mask_set(&every_real, 31);
  Mask full = mask_of({LEVEL_ALL});
  // Level 40 has no name here. The mask is not empty, so it renders as an empty text and not as
  // NONE.
  Mask high_only = mask_of({40});
  struct Case {
    const char *what;
    Mask mask;
    const char *shown;
  } cases[] = {
      {"first 30", first30, "ALL -USER10"},
      {"other only", mask_of({LEVEL_OTHER}), "OTHER"},
      {"two", mask_of({LEVEL_MSG, LEVEL_PUBLIC}), "PUBLICS MSGS"},
      {"empty", mask_of({}), "NONE"},
      {"every bit", full, "ALL"},
      {"every real level", every_real, "ALL"},
      {"no such level", high_only, ""},
  };
  for (const Case &c : cases) EXPECT_STREQ(mask_to_str(&c.mask), c.shown) << c.what;
}

TEST_F(LevelsTest, LongNamesAreCutAtTheBuffer) {
  for (int i = 0; i < 32; i++) {
    std::string name = "LEVEL_WITH_A_RATHER_LONG_NAME_" + std::to_string(i);
    ASSERT_EQ(add_new_level(name.c_str()), 32 + i);
  }
  Mask alternate = mask_of({});
  // The 16 added names at odd numbers take at least 32 bytes each with their separators, 512 in
  // all, so the list cannot fit in 511 characters.
  for (int level = 1; level <= 63; level += 2) mask_set(&alternate, level);
  const char *shown = mask_to_str(&alternate);
  EXPECT_EQ(strlen(shown), 511u);
  EXPECT_EQ(strncmp(shown, "OTHER MSGS WALLS", 16), 0);
}

TEST_F(LevelsTest, MaskBitsAndPseudoLevels) {
  Mask empty = mask_of({});
  Mask full = mask_of({LEVEL_ALL});
  Mask every_real = mask_of({});
  // Levels 1 to 63 fill bits 0 to 62. Bit 63 stays clear, and that is enough for the mask not to
  // count as ALL.
  for (int level = 1; level <= 63; level++) mask_set(&every_real, level);
  Mask high = mask_of({33});
  struct Case {
    const char *what;
    const Mask *mask;
    int level;
    int expected;
  } cases[] = {
      {"empty is NONE", &empty, LEVEL_NONE, 1},
      {"high is not NONE", &high, LEVEL_NONE, 0},
      {"full is ALL", &full, LEVEL_ALL, 1},
      {"bit 63 clear", &every_real, LEVEL_ALL, 0},
      {"level 33", &high, 33, 1},
      {"level 1 of high", &high, 1, 0},
      {"negative", &full, -5, 0},
      {"level 64", &full, 64, -1},
  };
  for (const Case &c : cases) EXPECT_EQ(mask_isset(c.mask, c.level), c.expected) << c.what;
  EXPECT_EQ(high.__bits[0], 0u);
  EXPECT_EQ(high.__bits[1], 1u);

  Mask mask = mask_of({});
  // Unsetting a pseudo-level does the opposite of setting it: NONE fills the mask and ALL empties
  // it.
  mask_unset(&mask, LEVEL_NONE);
  EXPECT_EQ(mask_isset(&mask, LEVEL_ALL), 1);
  mask_unset(&mask, 33);
  EXPECT_EQ(mask.__bits[1], 0xFFFFFFFEu);
  mask_unset(&mask, LEVEL_ALL);
  EXPECT_EQ(mask_isset(&mask, LEVEL_NONE), 1);
}

TEST_F(LevelsTest, LevelctlAnswers) {
  // Commands may be shortened, but "L" fits both LEVELS and LOOKUP and gives nothing. LOOKUP turns
  // a number into a name and a name into a number. ADD with a prefix of an existing name answers
  // that level's number, so "ADD PUB" gives 2.
  struct Case {
    const char *input;
    const char *expected;
  } cases[] = {
      {"LEVELS", kBuiltinNames},
      {"le", kBuiltinNames},
      {"LOOKUP A", "9"},
      {"LOOKUP N", "4"},
      {"lookup crap", "1"},
      {"LOOKUP nothing", "-1"},
      {"LOOKUP 0", "NONE"},
      {"LOOKUP 1", "OTHER"},
      {"LOOKUP 2147483647", "ALL"},
      {"LOOKUP 99", ""},
      {"LOOKUP 99999999999", ""},
      {"LOOKUP", ""},
      {"ADD PUB", "2"},
      {"ADD", ""},
      {"ALIAS nothing X", "-1"},
      {"ALIAS PUB", ""},
      {"NORMALIZE pub,msgs foo", "PUBLICS MSGS"},
      {"n all -joins", "ALL -JOINS"},
      {"NORMALIZE", ""},
      {"", ""},
      {"L", ""},
      {"BOGUS", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(ctl(c.input), c.expected) << c.input;
  EXPECT_EQ(take(levelctl(nullptr)), "");
}

TEST_F(LevelsTest, ScriptsAddLevelsAndAliases) {
  EXPECT_EQ(ctl("ADD HILIGHT"), "32");
  EXPECT_EQ(ctl("ADD hilight"), "32");
  // The steps build on each other: HILIGHT has taken 32, so the quoted name, blank included,
  // becomes level 33.
  EXPECT_EQ(ctl("ADD \"MY LEVEL\""), "33");
  EXPECT_EQ(ctl("LOOKUP \"my level\""), "33");
  EXPECT_EQ(ctl("ALIAS HIL SHOUT"), "32");
  EXPECT_EQ(ctl("ALIAS pub SHOUT"), "2");  // SHOUT names a level already: no second alias
  EXPECT_EQ(ctl("LOOKUP shout"), "32");
  EXPECT_EQ(ctl("LOOKUP 32"), "HILIGHT");
  EXPECT_EQ(ctl("NORMALIZE shout msgs"), "MSGS HILIGHT");
  EXPECT_EQ(take(get_all_levels()), std::string(kBuiltinNames) + " HILIGHT MY LEVEL");

  for (int level = 34; level <= 63; level++) {
    // The trailing X makes EXTRA40 a mere prefix of EXTRA40X in the last check. Level 63 is the
    // last number handed out.
    EXPECT_EQ(add_new_level(("EXTRA" + std::to_string(level) + "X").c_str()), level);
  }
  EXPECT_EQ(ctl("ADD ONE_TOO_MANY"), "-1");
  EXPECT_EQ(ctl("LOOKUP ONE_TOO_MANY"), "-1");
  EXPECT_EQ(ctl("ADD EXTRA40"), "40");  // an existing prefix still answers
}

TEST_F(LevelsTest, WarningListsRejectsAndValidLevels) {
  Mask mask;
  char *rejects = nullptr;
  str_to_mask(&mask, "FOO,-BAR", &rejects);
  testing::internal::CaptureStdout();
  standard_level_warning("WINDOW LEVEL", &rejects);
  std::string shown = testing::internal::GetCapturedStdout();
  // The warning consumes the list and resets the pointer, so the second call below has nothing to
  // report and prints nothing.
  EXPECT_EQ(rejects, nullptr);
  EXPECT_NE(shown.find("WINDOW LEVEL ignored the these unsupported levels: FOO BAR\n"),
            std::string::npos);
  EXPECT_NE(shown.find(std::string("The valid levels are: ") + kBuiltinNames + "\n"),
            std::string::npos);

  testing::internal::CaptureStdout();
  standard_level_warning("WINDOW LEVEL", &rejects);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
