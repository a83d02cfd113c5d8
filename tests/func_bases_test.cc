// Number bases, rounding, colour values and character codes through the interpreter: the
// examples of each function, 64-bit edges of $tobase(), the keyword forms of $hex() and $rgb(), and
// CTCP quoting of $chrq()/$asciiq() with a NUL byte.
#include "func_bases.h"

#include "func_charcodes.h"
#include "func_rgb.h"
#include "string_functions.h"

namespace {

using FuncBases = StringFunctions;

TEST_F(FuncBases, TobaseCountsDigitsExactly) {
  const StringCase cases[] = {
      {"$tobase(16 255)", "FF"},
      {"$tobase(2 -5)", "-101"},
      {"$tobase(16 0)", "0"},
      {"$tobase(37 5)", ""},
      {"$tobase(1 5)", ""},
      {"$tobase(16)", ""},
      {"$tobase(10 0x10)", "16"},
      {"$tobase(36 35)", "Z"},
      {"$tobase(16 256)", "100"},  // a power of the base
      {"$tobase(2 8)", "1000"},
      // Past 2^53, where a double would lose the last digits.
      {"$tobase(10 9007199254740993)", "9007199254740993"},
      {"$tobase(16 9223372036854775807)", "7FFFFFFFFFFFFFFF"},
  };
  expect_all(cases);
}

TEST_F(FuncBases, StrtolAndHex) {
  const StringCase cases[] = {
      {"$strtol(16 ff)", "255"},
      {"$strtol(0 0x10)", "16"},
      {"$strtol(1 5)", ""},
      {"$strtol(37 5)", ""},
      {"$strtol(2 101)", "5"},
      {"$strtol(10)", ""},
      {"$hex(4 255)", "00FF"},
      {"$hex(2 4096)", "10"},
      {"$hex(0 5)", ""},
      {"$hex(101 5)", ""},
      {"$hex(4)", ""},
      {"$hex(16 -1)", "FFFFFFFFFFFFFFFF"},
      {"$hex({\"digits\":2,\"value\":10})", "0A"},
      {"$hex({\"digits\":3,\"value\":\"0x1f\"})", "01F"},
  };
  expect_all(cases);
}

TEST_F(FuncBases, TruncRoundsToPlacesOrDigits) {
  const StringCase cases[] = {
      {"$trunc(2 3.14159)", "3.14"},
      {"$trunc(-2 1234)", "1200"},
      {"$trunc(1 5)", "5.0"},
      {"$trunc(0 2.5)", "2"},
      {"$trunc(-1 0.125)", "0.1"},
      {"$trunc(3 -1.5)", "-1.500"},
      {"$trunc(2)", ""},
      {"$trunc(2000000000 1)", ""},
  };
  expect_all(cases);
}

TEST_F(FuncBases, RgbBuildsTheExtendedColourSequence) {
  const StringCase cases[] = {
      {"$rgb(#FF8000 - )", "\x18{#FF8000,}"},
      {"$rgb(255,0,0 0,0,255)", "\x18{#FF0000,0000FF}"},
      {"$rgb(1 2 3)", "\x18{#010203,}"},
      {"$rgb(- 0x10 32 255)", "\x18{#,1020FF}"},
      {"$rgb(#ff8000)", "\x18{#FF8000,}"},
      {"$rgb(#FF80)", ""},
      {"$rgb(256,0,0 1,2,3)", "\x18{#,010203}"},  // out of range: left unset
      {"$rgb(1 2)", "\x18{#,}"},
      {"$rgb({\"r\":1,\"g\":2,\"b\":3,\"bg_r\":4,\"bg_g\":5,\"bg_b\":6})", "\x18{#010203,040506}"},
  };
  expect_all(cases);
}

// The background keys are required: leaving them out is reported, and the slot stays empty.
TEST_F(FuncBases, RgbKeywordsWithoutAttr) {
  EXPECT_EQ(result("$rgb({\"r\":1,\"g\":2,\"b\":3,\"attr\":false})"), "010203,");
  std::vector<std::string> lines = run("ECHO $rgb({\"r\":1,\"g\":2,\"b\":3,\"attr\":false})");
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("kwarg bg_r not found or was invalid"), std::string::npos);
  EXPECT_EQ(lines.back(), "010203,");
  EXPECT_EQ(result("$rgb({not json)"), "");
}

TEST_F(FuncBases, CharacterCodes) {
  const StringCase cases[] = {
      {"$chr(72 105)", "Hi"},
      {"$chr(U+263A)", "\xE2\x98\xBA"},
      {"$chr(300 65)", "A"},
      {"$chr(65 0 66)", "A"},  // a byte 0 ends the text
      {"$chr(U+E9 U+65E5)", "é日"},
      {"$chr(U+D800 65 U+DFFF U+DBFF)", "A"},  // surrogates are skipped
      {"$chr(U+D7FF U+E000)", "\xED\x9F\xBF\xEE\x80\x80"},
      {"$chr(U+110000 66)", "B"},
      {"$ascii(Hi)", "72 105"},
      {"$ascii(é)", "195 169"},
      {"$ascii()", ""},
      {"$unicode(aé)", "U+0061 U+00E9"},
      {"$unicode(日\xff!)", "U+65E5 U+0021"},
      {"$unicode()", ""},
  };
  expect_all(cases);
}

TEST_F(FuncBases, QuotedCodesCarryANulByte) {
  std::string quoted = result("$chrq(65 0 322)");  // 322 gives its low byte, 66
  EXPECT_EQ(quoted.find('\0'), std::string::npos);
  EXPECT_EQ(result("$asciiq($chrq(65 0 322))"), "65");  // up to the NUL
  EXPECT_EQ(result("$asciiq($chrq(65 66))"), "65 66");
  EXPECT_EQ(result("$chrq()"), "");
  EXPECT_EQ(result("$asciiq()"), "");
}

}  // namespace
