// Name comparisons, case tables, search and replacement, and the string helpers.
#include "compare.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "alloc.h"
#include "panic.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, since the cases rely on the sign and not on the size:
// for -7 it computes 0 - 1 = -1.
int sign(int value) {
  return (value > 0) - (value < 0);
}

// The first three checks compare addresses, so the numbered entries must be the named tables
// themselves and not equal copies. Callers choose a table by that number, as the my_table_strnicmp
// cases do.
TEST(Compare, CaseTablesMapOnlyTheirLetters) {
  EXPECT_EQ(stricmp_tables[0], cs_stricmp_table);
  EXPECT_EQ(stricmp_tables[1], ascii_stricmp_table);
  EXPECT_EQ(stricmp_tables[2], rfc1459_stricmp_table);
  for (int byte = 0; byte < 256; byte++) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(cs_stricmp_table[byte], byte);
    EXPECT_EQ(ascii_stricmp_table[byte], byte >= 'a' && byte <= 'z' ? byte - 32 : byte);
    // The range runs past 'z' through '~', so the four characters after the letters fold too: '{'
    // is 123 and maps to 91, which is '[', and '~' is 126 and maps to 94, which is '^'. Byte 127
    // stays as it is.
    EXPECT_EQ(rfc1459_stricmp_table[byte], byte >= 'a' && byte <= '~' ? byte - 32 : byte);
  }
}

// One row of the comparison table. The std::function lets functions that also need a length or a
// table number sit beside the two-argument ones, with the extra arguments bound in.
struct CompareCase {
  const char *description;
  std::function<int(const char *, const char *)> compare;
  const char *s1;
  const char *s2;
  int expected_sign;
};

// Where nothing folds, the code points decide: '{' (123) sorts after '[' (91), so the UTF-8
// comparison gives 1 where RFC 1459 gives 0. The alist_stricmp row passes a length of 2, within
// which "abc" and "ABD" are equal, yet expects -1 because the third letter still counts.
TEST(Compare, FamilyFoldsAsEachMappingSays) {
  using namespace std::placeholders;
  const CompareCase cases[] = {
      {"ASCII letters fold", my_stricmp, "abc", "ABC", 0},
      {"code points above 127 compare exactly", my_stricmp, "\xC3\xA9", "\xC3\x89", 1},
      {"braces are not brackets in UTF-8 mode", my_stricmp, "nick{", "NICK[", 1},
      {"a shorter string sorts first", my_stricmp, "ab", "abc", -1},
      {"ordinary order", my_stricmp, "abc", "abd", -1},
      {"bytes that are not UTF-8 are skipped", my_stricmp,
       "a\x80"
       "b",
       "AB", 0},
      {"null is the empty string", my_stricmp, nullptr, "", 0},
      {"ascii_stricmp is my_stricmp", ascii_stricmp, "Foo", "fOO", 0},
      {"n counts code points", std::bind(my_strnicmp, _1, _2, 3), "\xC3\xA9\xC3\xA9\xC3\xA9x",
       "\xC3\xA9\xC3\xA9\xC3\xA9y", 0},
      {"n stops after three", std::bind(my_strnicmp, _1, _2, 4), "\xC3\xA9\xC3\xA9\xC3\xA9x",
       "\xC3\xA9\xC3\xA9\xC3\xA9y", -1},
      {"n of 0 is equal", std::bind(my_strnicmp, _1, _2, 0), "a", "b", 0},
      {"alist_stricmp ignores the length", std::bind(alist_stricmp, _1, _2, 2), "abc", "ABD", -1},
      {"RFC 1459: {|}~ equal []\\^", rfc1459_stricmp, "nick{|}~", "NICK[\\]^", 0},
      {"RFC 1459 still orders", rfc1459_stricmp, "a", "B", -1},
      {"RFC 1459 within n bytes", std::bind(rfc1459_strnicmp, _1, _2, 3), "abcd", "ABCE", 0},
      {"RFC 1459 past n bytes", std::bind(rfc1459_strnicmp, _1, _2, 4), "abcd", "ABCE", -1},
      {"my_strncmp uses RFC 1459", std::bind(my_strncmp, _1, _2, 2), "{}", "[]x", 0},
      {"table 0 keeps case", std::bind(my_table_strnicmp, _1, _2, 10, 0), "a", "A", 1},
      {"table 1 folds letters", std::bind(my_table_strnicmp, _1, _2, 10, 1), "a", "A", 0},
      {"table 1 keeps { and [ apart", std::bind(my_table_strnicmp, _1, _2, 10, 1), "{", "[", 1},
      {"table 2 folds ~ to ^", std::bind(my_table_strnicmp, _1, _2, 10, 2), "~", "^", 0},
      {"table bytes are unsigned", std::bind(my_table_strnicmp, _1, _2, 10, 2), "\xE9", "a", 1},
      {"a bad server refnum compares as UTF-8", std::bind(server_strnicmp, _1, _2, 5, 99), "a{",
       "A[", 1},
  };
  for (const CompareCase &c : cases) {
    SCOPED_TRACE(c.description);
    EXPECT_EQ(sign(c.compare(c.s1, c.s2)), c.expected_sign);
  }
}

// The candidates follow the string and a null pointer ends them. The answer is the position of the
// first match counted from 1, which leaves 0 free for no match. With a length of 2, "JOIN" already
// matches "JOKE", so that call gives 1.
TEST(Compare, VmyStrnicmpGivesPositionInList) {
  EXPECT_EQ(vmy_strnicmp(SIZE_MAX, "join", "PART", "JOIN", "join", nullptr), 2);
  EXPECT_EQ(vmy_strnicmp(2, "JOIN", "JOKE", "JO", nullptr), 1);
  EXPECT_EQ(vmy_strnicmp(SIZE_MAX, "kick", "PART", "JOIN", nullptr), 0);
}

// Turns a one-byte character into a two-byte one, the change that strmap has to refuse.
int a_to_e_acute(int cp) {
  return cp == 'a' ? 0xE9 : cp;
}
// Both characters take two bytes in UTF-8, so strmap can apply this one in place.
int e_acute_to_grave(int cp) {
  return cp == 0xE9 ? 0xE8 : cp;
}

// The conversions write into the caller's buffer, so the replacement text has to be as long as the
// original. Characters outside ASCII and stray bytes pass through upper and lower untouched.
TEST(Compare, CaseConversionKeepsByteLengths) {
  struct {
    const char *description;
    char *(*convert)(char *);
    const char *input;
    const char *expected;
  } cases[] = {
      {"upper folds ASCII only", upper, "abc\xC3\xA9", "ABC\xC3\xA9"},
      {"lower folds ASCII only", lower,
       "\xC3\x80"
       "BC",
       "\xC3\x80"
       "bc"},
      {"stray bytes stay", upper,
       "a\x80"
       "b",
       "A\x80"
       "B"},
      {"same-length change", [](char *s) { return strmap(s, e_acute_to_grave); }, "x\xC3\xA9y",
       "x\xC3\xA8y"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.description);
    // A fresh writable copy, because the conversion edits its argument and the input is a string
    // literal.
    std::string text = c.input;
    EXPECT_STREQ(c.convert(text.data()), c.expected);
  }
}

// The refusal has two visible effects: the text keeps its bytes, and a warning on stdout names the
// string, the character and its replacement.
TEST(Compare, StrmapRefusesLengthChangeWithWarning) {
  std::string text = "xay";
  testing::internal::CaptureStdout();
  strmap(text.data(), a_to_e_acute);
  std::string shown = testing::internal::GetCapturedStdout();
  EXPECT_EQ(text, "xay");
  EXPECT_NE(shown.find("The string [xay] contains a character [a] whose new version [\xC3\xA9] is "
                       "not the same length.  I didn't convert it for your safety."),
            std::string::npos)
      << shown;
}

// Results are counted in characters, not bytes: in the first row the match starts at byte 1 and
// the character before it is one byte long, while in "abab\xC3\xA9abA" the last match is at byte 6
// but index 5. Matches may overlap, so "aa" in "aaa" is found first at 0 and last at 1. In
// "aabaabaaa" the attempt at 0 fails on its sixth character, and the search must keep the "aa" it
// has just read to find the match at 3.
TEST(Compare, StristrGivesCodePointIndices) {
  struct {
    const char *haystack;
    const char *needle;
    ssize_t first;
    ssize_t last;
  } cases[] = {
      {"x\xC3\x89y", "\xC3\x89", 1, 1},
      {"x\xC3\x89y", "\xC3\xA9", -1, -1},  // above 127: exact
      {"abcABC", "bc", 1, 4},
      {"aaa", "aa", 0, 1},
      {"\x80"
       "ab",
       "b", 1, 1},  // a stray byte is not a character
      {"ab", "abc", -1, -1},
      {"abc", "", -1, -1},
      {"abc", "\xff", -1, -1},  // stray bytes alone are no needle
      {"a\xff"
       "b",
       "ab", 0, 0},  // nor inside a match
      {"abab\xC3\xA9"
       "abA",
       "ABa", 0, 5},
      {"aabaabaaa", "aabaaa", 3, 3},  // a near match that falls back
      {"", "a", -1, -1},
      {nullptr, "a", -1, -1},
  };
  for (const auto &c : cases) {
    // The null haystack gets a printable name here, since a std::string cannot be built from a
    // null pointer.
    SCOPED_TRACE(std::string(c.haystack ? c.haystack : "(null)") + " / " + c.needle);
    EXPECT_EQ(stristr(c.haystack, c.needle), c.first);
    EXPECT_EQ(rstristr(c.haystack, c.needle), c.last);
  }
  // Overlapping matches count, so "aaaa" holds "AA" at 0, 1 and 2. substitute_string differs: it
  // continues after the end of a match.
  EXPECT_EQ(stricount("aaaa", "AA"), 3u);
  EXPECT_EQ(stricount("abc", "d"), 0u);
  // One pass: a long needle that almost matches at every character of a long text.
  std::string text(200000, 'a'), needle = std::string(100000, 'a') + "b";
  // Restarting the comparison at each character would take around 100000 times 100000 steps, so a
  // change that does so shows up as a very slow test. With a "b" added to the text there is
  // exactly one match, starting at index 100000.
  EXPECT_EQ(stristr(text.c_str(), needle.c_str()), -1);
  EXPECT_EQ(stricount((text + "b").c_str(), needle.c_str()), 1u);
}

// The result is a new string that the caller frees. With global set, replacement goes on after the
// end of the previous match and does not look at the inserted text again: "aaa" with "AA" gives
// "xa". Case-insensitive matching works on characters and passes over stray bytes, while
// case-sensitive matching compares raw bytes.
TEST(Compare, SubstituteString) {
  struct {
    const char *string, *oldstr, *newstr;
    int case_sensitive, global;
    const char *expected;
  } cases[] = {
      {"aaa", "a", "b", 0, 0, "baa"},
      {"aaa", "a", "b", 0, 1, "bbb"},
      {"aaa", "", "b", 0, 1, "aaa"},
      {"abab", "b", "xyz", 1, 1, "axyzaxyz"},
      {"Hello hello", "HELLO", "x", 0, 1, "x x"},
      {"Hello hello", "hello", "x", 1, 1, "Hello x"},
      {"Hello hello", "hello", "x", 2, 0, "x hello"},  // only exactly 1 is case-sensitive
      {"abc", "abc", "", 1, 0, ""},
      {"aaaa", "aa", "x", 1, 1, "xx"},  // a match begins after the one before
      {"aaa", "AA", "x", 0, 1, "xa"},
      {"aXbxb", "xB", "-", 0, 1, "a--"},
      {"a\x80"
       "b",
       "ab", "X", 0, 1, "X"},  // a case-insensitive match covers the stray byte inside it
      {"a\x80"
       "b",
       "ab", "X", 1, 1,
       "a\x80"
       "b"},
      {"\xC3\xA9", "\xA9", "X", 1, 1, "\xC3X"},  // bytes are bytes when case counts
      // The stray byte is copied and the one 'a' replaced once, not twice.
      {"\x80"
       "a",
       "a", "b", 0, 1,
       "\x80"
       "b"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.string) + " / " + c.oldstr + " / " + c.newstr);
    char *result = substitute_string(c.string, c.oldstr, c.newstr, c.case_sensitive, c.global);
    EXPECT_STREQ(result, c.expected);
    new_free(&result);
  }
}

// One pass over the string, in both comparisons: an old string that almost matches at every
// character of a long string.
TEST(Compare, SubstituteStringOfALongNearMatch) {
  // The one match is the last 100001 bytes of the text, so the 100000 letters before it stay and a
  // single X follows them.
  std::string text = std::string(200000, 'a') + "b", old = std::string(100000, 'a') + "b";
  for (int case_sensitive : {0, 1}) {
    char *result = substitute_string(text.c_str(), old.c_str(), "X", case_sensitive, 1);
    EXPECT_EQ(std::string(result), std::string(100000, 'a') + "X") << case_sensitive;
    new_free(&result);
  }
}

// An old string whose stray bytes make each match cover fewer bytes than its length finds more
// matches than the allocation allows for: a panic, and nothing written past the block.
TEST(Compare, SubstituteStringOverflowPanicsBeforeWriting) {
  testing::internal::CaptureStderr();
  // The old string is five bytes long but holds just one character, so each of the ten letters
  // matches. Ten replacements of ten bytes need 100 bytes, more than the 50 in the message. The
  // panic leaves the lambda early, and completed comes back false.
  bool completed = panic_recovery_point([] {
    char *result = substitute_string("aaaaaaaaaa",
                                     "\x80\x80\x80\x80"
                                     "a",
                                     "0123456789", 0, 1);
    new_free(&result);
  });
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(completed);
  EXPECT_NE(err.find("overflows [50] chars"), std::string::npos) << err;
}

// The set lists the characters to stop at, and a leading ^ reverses it, so "^a" in "aab" stops at
// the 'b'. howmany picks the n-th hit. Two positions come back: in the first row the space is at
// byte 6 but is character 5, because the second letter takes two bytes.
TEST(Compare, CpindexFindsBySet) {
  struct {
    const char *string, *set;
    int howmany;
    ssize_t byte_offset;
    size_t cpoffset;
  } forward[] = {
      {"h\xC3\xA9llo w\xC3\xB6rld", " ", 1, 6, 5},
      {"aab", "^a", 1, 2, 2},
      {"a,b,c", ",", 2, 3, 3},
      {"\xC3\xA9"
       "a",
       "a\xC3\xA9", 2, 2, 1},
      {"a,b,c", ";", 1, -1, 0},
      {"a,b,c", ",", 3, -1, 0},
  };
  for (const auto &c : forward) {
    SCOPED_TRACE(std::string(c.string) + " / " + c.set);
    size_t cpoffset = 0;
    // Starting from -1 makes sure the function writes the flag in both outcomes, since neither
    // expected value is -1.
    int found = -1;
    EXPECT_EQ(cpindex2(c.string, c.set, c.howmany, &cpoffset, &found), c.byte_offset);
    EXPECT_EQ(found, c.byte_offset >= 0);
    // The character offset is compared just for a hit. In the rows without one, the 0 in the table
    // is a filler and not an expectation.
    if (found) {
      EXPECT_EQ(cpoffset, c.cpoffset);
    }
    // The pointer form must agree with the offset form: the same byte when found, null when not.
    const char *at = cpindex(c.string, c.set, c.howmany, &cpoffset);
    EXPECT_EQ(at, c.byte_offset >= 0 ? c.string + c.byte_offset : nullptr);
  }

  // Here howmany counts from the right, so the second comma of "a,b,c" is the one at byte 1. Both
  // offsets are still measured from the start of the string.
  struct {
    const char *string, *set;
    int howmany;
    ssize_t byte_offset;
    size_t cpoffset;
  } backward[] = {
      {"a,b,c", ",", 1, 3, 3},
      {"a,b,c", ",", 2, 1, 1},
      {"\xC3\xA9,\xC3\xA9,\xC3\xA9", ",", 1, 5, 3},
      {"abc", "^c", 1, 1, 1},
      {"abc", ",", 1, -1, 0},
  };
  for (const auto &c : backward) {
    SCOPED_TRACE(std::string(c.string) + " / " + c.set);
    size_t cpoffset = 0;
    int found = -1;
    // The walk gets the terminator as its starting point, so the last character is the first one
    // examined.
    const char *end = c.string + strlen(c.string);
    EXPECT_EQ(rcpindex2(end, c.string, c.set, c.howmany, &cpoffset, &found), c.byte_offset);
    EXPECT_EQ(found, c.byte_offset >= 0);
    if (found) {
      EXPECT_EQ(cpoffset, c.cpoffset);
    }
  }
  // The walk starts before where, not at it.
  size_t cpoffset = 0;
  const char *text = "a,b,c";
  // The commas are at offsets 1 and 3. Starting on the second one must give the first, which lets
  // a caller pass in the previous hit to go on leftwards.
  EXPECT_EQ(rcpindex(text + 3, text, ",", 1, &cpoffset), text + 1);
}

// Both predicates accept leading blanks and one minus sign. The real-number test also accepts one
// decimal point, even standing alone, and trailing blanks, but no exponent. Null and empty strings
// are not numbers for either.
TEST(Compare, NumberPredicates) {
  struct {
    const char *str;
    int number;
    int real_number;
  } cases[] = {
      {"123", 1, 1},
      {"  -42", 1, 1},
      {"42 ", 0, 1},
      {"", 0, 0},
      {nullptr, 0, 0},
      {"-", 0, 0},
      {"4a", 0, 0},
      {"--1", 0, 0},
      {"1.5", 0, 1},
      {"1.2.3", 0, 0},
      {".", 0, 1},
      {"-.5", 0, 1},
      {"1e5", 0, 0},
      {"\xFF"
       "1",
       0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.str ? c.str : "(null)");
    EXPECT_EQ(is_number(c.str), c.number);
    EXPECT_EQ(is_real_number(c.str), c.real_number);
  }
  const struct {
    int c, value;
  } digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {' ', -1}, {0xFF, -1}};
  for (const auto &d : digits) EXPECT_EQ(check_xdigit(d.c), d.value) << d.c;
}

// A good nickname is cut at the first character that may not be in it, so "nick name" gives
// "nick". A bad first character or an empty string gives null instead. The digits cannot start a
// longer name, but "0" alone is accepted. The forty letters come back shortened.
TEST(Compare, CheckNickname) {
  const std::string forty(40, 'n');
  struct {
    std::string nick;
    const char *expected;  // null: refused
  } cases[] = {
      {"0", "0"},
      {"1abc", nullptr},
      {"-x", nullptr},
      {"nick name", "nick"},
      {forty, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"},
      {"[a]{b}|c^_`\\-9", "[a]{b}|c^_`\\-9"},
      {"a~b", "a"},
      {" lead", nullptr},
      {"", nullptr},
  };
  // The reference is not const because check_nickname takes a writable pointer, and data() gives
  // one just for a non-const string.
  for (auto &c : cases) {
    SCOPED_TRACE(c.nick);
    char *result = check_nickname(c.nick.data(), 0);
    if (c.expected)
      EXPECT_STREQ(result, c.expected);
    else
      EXPECT_EQ(result, nullptr);
  }
  EXPECT_EQ(check_nickname(nullptr), nullptr);
}

// Null counts as empty for the predicates and stays null through skip_spaces and endstr, while
// nonull turns it into "". A string of blanks is not empty to empty() but is to is_string_empty().
TEST(Compare, NullAndEmptyStrings) {
  EXPECT_EQ(empty(nullptr), 1);
  EXPECT_EQ(empty(""), 1);
  EXPECT_EQ(empty(" "), 0);
  EXPECT_EQ(is_string_empty(" \t\n"), 1);
  EXPECT_EQ(is_string_empty(" x "), 0);
  EXPECT_EQ(skip_spaces(static_cast<const char *>(nullptr)), nullptr);
  EXPECT_STREQ(skip_spaces("  \tx y"), "x y");
  EXPECT_EQ(endstr(static_cast<const char *>(nullptr)), nullptr);
  const char *text = "abc";
  EXPECT_EQ(endstr(text), text + 3);
  EXPECT_STREQ(nonull(nullptr), "");
  EXPECT_EQ(last_char("abc"), 'c');
  EXPECT_EQ(last_char(""), 0);
  EXPECT_EQ(last_char(nullptr), 0);
}

TEST(Compare, Counting) {
  EXPECT_EQ(charcount("a,b,,c", ','), 3);
  EXPECT_EQ(count_char("a,b,,c", ','), 3);
  // Counting the zero byte gives 1, since the terminator itself is a match.
  EXPECT_EQ(count_char("abc", 0), 1);
  // streq returns the length of the common start and not a truth value: "abcd" and "abxy" share
  // two characters. A nonzero result therefore does not mean that the strings are equal.
  EXPECT_EQ(streq("abcd", "abxy"), 2u);
  EXPECT_EQ(streq("ab", "abc"), 2u);
  EXPECT_EQ(end_strcmp("file.gz", "gz", 2), 0);
  EXPECT_NE(end_strcmp("file.gz", "bz", 2), 0);
  EXPECT_EQ(end_strcmp("gz", "gz", 2), -1);  // n must be below the length
}

TEST(Compare, InPlaceEdits) {
  struct {
    const char *description;
    std::function<char *(char *)> edit;
    const char *input;
    const char *expected;
  } cases[] = {
      {"chop more than there is", [](char *s) { return chop(s, 5); }, "abc", ""},
      {"chop counts code points", [](char *s) { return chop(s, 1); }, "h\xC3\xA9\xC3\xA9",
       "h\xC3\xA9"},
      {"chop nothing", [](char *s) { return chop(s, 0); }, "abc", "abc"},
      {"chomp every trailing newline", chomp, "a\n\n", "a"},
      {"chomp none before text", chomp, "a\nb", "a\nb"},
      {"trailing spaces", [](char *s) { return remove_trailing_spaces(s, 0); }, "abc \t ", "abc"},
      {"never the first character", [](char *s) { return remove_trailing_spaces(s, 0); }, "   ",
       " "},
      {"escaped blank stays", [](char *s) { return remove_trailing_spaces(s, 1); }, "a\\  ",
       "a\\ "},
      {"backslash without honouring", [](char *s) { return remove_trailing_spaces(s, 0); }, "a\\  ",
       "a\\"},
      {"stops at 0xFF", [](char *s) { return remove_trailing_spaces(s, 0); }, "a\xFF ", "a\xFF"},
      {"strextend", [](char *s) { return strextend(s, 'x', 3); }, "ab", "abxxx"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.description);
    // Larger than the inputs need, because strextend makes the text longer in place.
    char buffer[32];
    strcpy(buffer, c.input);
    EXPECT_EQ(c.edit(buffer), buffer);
    EXPECT_STREQ(buffer, c.expected);
  }
}

TEST(Compare, OverlappingCopyAndBoundedAppends) {
  char text[] = "hello world";
  // The return value points at the new terminator: five letters were moved down, so it is text +
  // 5.
  EXPECT_EQ(ov_strcpy(text, text + 6), text + 5);
  EXPECT_STREQ(text, "world");
  EXPECT_EQ(ov_strcpy(text + 2, text), text + 2);  // dst after src: nothing
  EXPECT_STREQ(text, "world");

  char dest[8] = "ab";
  EXPECT_EQ(strlopencpy(dest, sizeof dest, "cd", "efgh", "ij", nullptr), dest);
  // Eight bytes hold seven characters and the terminator. "ab", "cd" and "efg" fill them, so 'h'
  // and the whole of "ij" are dropped.
  EXPECT_STREQ(dest, "abcdefg");

  char line[10] = "ab";
  EXPECT_STREQ(strlpcat(line, sizeof line, "%d-%s", 12, "xyz"), "ab12-xyz");
  // The line already holds eight characters and has room for nine, so just the 't' of "tail" fits.
  EXPECT_STREQ(strlpcat(line, sizeof line, "%s", "tail"), "ab12-xyzt");
}

TEST(Compare, Utf8Helpers) {
  struct {
    int cp;
    const char *form;
  } encodings[] = {
      {0x41, "A"},
      {0xE9, "\xC3\xA9"},
      {0x20AC, "\xE2\x82\xAC"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, "\xF0\x8D\xA0\x80"},  // surrogates take the four-byte path
  };
  for (const auto &e : encodings) {
    char buf[8];
    // Filling the buffer with a visible letter means a terminator that was not written makes the
    // string comparison below fail.
    memset(buf, 'z', sizeof buf);
    EXPECT_EQ(ucs_to_utf8(e.cp, buf, sizeof buf), static_cast<int>(strlen(e.form))) << e.cp;
    EXPECT_STREQ(buf, e.form) << e.cp;
  }

  // The count is the number of bytes that are not valid UTF-8. A sequence cut off at the end,
  // after a good non-ASCII character, is removed from the text and not counted; the other rows
  // leave the text as it was.
  struct {
    const char *input;
    int invalid;
    const char *after;
  } checks[] = {
      {"abc", 0, "abc"},
      {"a\x80"
       "b",
       1,
       "a\x80"
       "b"},
      {"\xC3\xA9\xE2\x82", 0, "\xC3\xA9"},  // a character cut off by the read
      {"a\xE2\x82", 2, "a\xE2\x82"},        // no non-ASCII before it: counted
      {"\xFF\xFE", 2, "\xFF\xFE"},
  };
  for (const auto &c : checks) {
    std::string text = c.input;
    EXPECT_EQ(invalid_utf8str(text.data()), c.invalid) << c.input;
    // The edit may put a terminator inside the buffer without changing the size that std::string
    // remembers, so the check reads it as a C string.
    EXPECT_STREQ(text.c_str(), c.after);
  }

  // A lone lead byte at the end counts as no character, but one followed by an ordinary letter
  // makes the result -1. Stray continuation bytes count one each, and the five-byte sequence
  // counts as one.
  struct {
    const char *input;
    int count;
  } counts[] = {
      {"", 0},
      {"abc", 3},
      {"h\xC3\xA9llo", 5},
      {"\xC3", 0},
      {"a\xC3"
       "b",
       -1},
      {"a\xFE", 0},
      {"\x80\x80", 2},
      {"\xF8\x88\x80\x80\x80", 1},
  };
  for (const auto &c : counts) EXPECT_EQ(num_code_points(c.input), c.count) << c.input;

  EXPECT_EQ(is_iso2022_jp("\x1B$Bxyz\x1B(B"), 1);
  EXPECT_EQ(is_iso2022_jp("plain"), 0);
  EXPECT_EQ(is_iso2022_jp("\xC3\xA9\x1B$B"), 0);
}

// The result is relative to the start offset, not to the buffer: the second 'c' is at index 5, so
// a search from 4 gives 1.
TEST(Compare, SearchbufCountsFromStart) {
  const char buf[] = "ab\0cdc";
  EXPECT_EQ(searchbuf(buf, 0, 6, 'c'), 3);
  EXPECT_EQ(searchbuf(buf, 4, 6, 'c'), 1);
  EXPECT_EQ(searchbuf(buf, 0, 6, '\0'), 2);  // bytes, not a C string
  EXPECT_EQ(searchbuf(buf, 0, 3, 'c'), -1);  // end is not searched
  EXPECT_EQ(searchbuf(buf, 3, 3, 'c'), -1);
}

}  // namespace
