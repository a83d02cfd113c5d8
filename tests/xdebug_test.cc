// XDEBUG option parsing, its block form, and $xdebug().
#include "xdebug.h"

#include <gtest/gtest.h>

#include <string>

#include "alloc.h"
#include "dstring.h"
#include "vars.h"

namespace {

// The order matters, since the usage text must list the names exactly so. A new option has to be
// added here at its place in the table.
constexpr const char *kOptionNames =
    "LOCAL_VARS, ALIAS, CHANNELS, CTCPS, DCC_SEARCH, OUTBOUND, INBOUND, DCC_XMIT, WAITS, MEMORY, "
    "SERVER_CONNECT, CRASH, NO_COLOR, NOTIFY, REGEX, REGEX_DEBUG, BROKEN_CLOCK, UNKNOWN, "
    "BOLD_HELPER, NEW_MATH, NEW_MATH_DEBUG, AUTOKEY, EXTRACTW, SLASH_HACK, LASTLOG, SSL, "
    "EXTRACTW_DEBUG, MESSAGE_FROM, WHO_QUEUE, OLD_MATH, UNICODE, DWORD, RECODE, SEQUENCE_POINTS, "
    "ALL";

// Runs XDEBUG and returns what it printed.
std::string xdebug(const char *args) {
  // The command receives a writable copy, so the literals in the test tables are never touched.
  char *copy = nullptr;
  malloc_strcpy(&copy, args);
  testing::internal::CaptureStdout();
  xdebugcmd("XDEBUG", copy, nullptr);
  new_free(&copy);
  return testing::internal::GetCapturedStdout();
}

std::string function(const char *input) {
  char *copy = nullptr;
  malloc_strcpy(&copy, input);
  char *result = function_xdebug(copy);
  std::string text = result != nullptr ? result : "<null>";
  // The result is a block of its own and is freed separately from the input.
  new_free(&result);
  new_free(&copy);
  return text;
}

class XdebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    init_variables_stage1();  // expansion reads SET variables
    x_debug = 0;
  }
  void TearDown() override { x_debug = 0; }
};

TEST_F(XdebugTest, OptionsSwitchByPrefixInTableOrder) {
  // A prefix picks the first name in the table that fits, whatever its case: c gives CHANNELS
  // although CTCPS and CRASH fit too, and regex is not taken for REGEX_DEBUG. Without a sign the
  // option is switched on. Arguments apply from left to right, and an unknown one is reported
  // without stopping those behind it. ALIAS, MEMORY and NEW_MATH are accepted but change no
  // switch.
  struct Case {
    uint32_t before;
    const char *args;
    uint32_t after;
    const char *message;  // "" for none
  } cases[] = {
      {0, "+reg", kXdebugRegex, ""},
      {0, "REGEX_D", kXdebugRegexDebug, ""},
      {0, "c", kXdebugChannels, ""},
      {0, "n", kXdebugNoColor, ""},
      {0, "ALL", 0xFFFFFFFF, ""},
      {0xFFFFFFFF, "-ALL", 0, ""},
      {0xFFFFFFFF, "-regex -dword", ~(kXdebugRegex | kXdebugDword), ""},
      {0, "dword -dword extractw", kXdebugExtractw, ""},
      {kXdebugCrash, "alias memory new_math", kXdebugCrash, ""},
      {0, "foo", 0, "Unrecognized XDEBUG option 'FOO'\n"},
      {0, "+local -bar crash", kXdebugLocalVars | kXdebugCrash,
       "Unrecognized XDEBUG option 'BAR'\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    x_debug = c.before;
    std::string shown = xdebug(c.args);
    EXPECT_EQ(x_debug, c.after);
    if (*c.message == 0) {
      // With EXTRACTW_DEBUG on, the word scanner's traces are all there is.
      EXPECT_EQ(shown.find("Unrecognized"), std::string::npos) << shown;
    } else {
      EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    }
  }
}

TEST_F(XdebugTest, NoArgumentsShowsEveryOption) {
  for (const char *args : {"", "   "}) {
    std::string shown = xdebug(args);
    EXPECT_NE(shown.find(std::string("Usage: XDEBUG [-][+]") + kOptionNames + "\n"),
              std::string::npos)
        << shown;
  }
  EXPECT_EQ(x_debug, 0u);
}

// The whole value is put back after the block: REGEX is on again although -REGEX cleared it, and
// DWORD does not stay on.
TEST_F(XdebugTest, BlockFormRestoresTheSwitches) {
  for (const char *args : {"DWORD -REGEX { echo inside }", "{ echo inside }", "SSL {}"}) {
    x_debug = kXdebugRegex | kXdebugCrash;
    xdebug(args);
    EXPECT_EQ(x_debug, kXdebugRegex | kXdebugCrash) << args;
  }
}

TEST_F(XdebugTest, FunctionReportsMatchingOptions) {
  // Unlike the command, the function compares patterns with whole names, so regex does not report
  // REGEX_DEBUG, while REGEX* does. ALIAS and MEMORY show a minus even with all bits set, and ALL
  // is never reported.
  struct Case {
    uint32_t switches;
    const char *patterns;
    const char *expected;
  } cases[] = {
      {kXdebugRegex, "REGEX*", "+REGEX -REGEX_DEBUG"},
      {kXdebugRegex, "crash regex", "-CRASH +REGEX"},
      {kXdebugRegex | kXdebugCrash, "crash regex", "+CRASH +REGEX"},
      {0xFFFFFFFF, "ALIAS MEMORY", "-ALIAS -MEMORY"},
      {0xFFFFFFFF, "ALL", ""},
      {0, "nothing*", ""},
      {kXdebugRecode, "*CODE", "-UNICODE +RECODE"},
  };
  for (const Case &c : cases) {
    x_debug = c.switches;
    EXPECT_EQ(function(c.patterns), c.expected) << c.patterns;
  }

  x_debug = kXdebugLocalVars | kXdebugSequencePoints;
  std::string all = function("");
  EXPECT_EQ(all.rfind("+LOCAL_VARS -ALIAS -CHANNELS ", 0), 0u) << all;
  // The searched text is 25 characters long, so this difference proves that it ends the list.
  EXPECT_EQ(all.size() - all.rfind(" -RECODE +SEQUENCE_POINTS"), 25u) << all;
  EXPECT_EQ(all.find("ALL"), std::string::npos);
  // Null input acts like an empty one and lists every option but ALL.
  EXPECT_EQ(function(nullptr), all);
}

}  // namespace
