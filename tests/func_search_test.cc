// Searching and filtering through the interpreter: case-insensitive substring positions in
// characters, overlapping counts, character sets with "^", $before()/$after() counts from both
// ends, and the text tests ($isnumber()'s base words and fractions).
#include "func_search.h"

#include "string_functions.h"

namespace {

using FuncSearch = StringFunctions;

// Positions start at 0 and count characters: "lo" in "héllo" is at 3, where a byte count would
// give 4 because é takes two bytes. A missing text gives -1, the same as no match.
TEST_F(FuncSearch, SubstringPositionsCountCharacters) {
  const StringCase cases[] = {
      {"$substr(LL hello)", "2"},     {"$rsubstr(l hello)", "3"},  {"$substr(x hello)", "-1"},
      {"$substr(lo héllo)", "3"},     {"$substr(語 日本語)", "2"}, {"$substr(x)", "-1"},
      {"$substr(\"a b\" xa b)", "1"},  // the needle's quotes are always honoured
      {"$rsubstr(x hello)", "-1"},
  };
  expect_all(cases);
}

// Every start of a match counts, so "aa" in "aaaa" matches at 0, 1 and 2 and gives 3. Case is
// ignored, which is how A finds three in banana.
TEST_F(FuncSearch, CountFindsOverlappingOccurrences) {
  const StringCase cases[] = {
      {"$count(aa aaaa)", "3"}, {"$count(x abc)", "0"}, {"$count(A banana)", "3"},
      {"$count(éé ééé)", "2"},  {"$count(a)", "0"},
  };
  expect_all(cases);
  // One pass over the text, however many matches it holds.
  EXPECT_EQ(result("$count(a " + std::string(200000, 'a') + ")"), "200000");
}

// The first argument is a set, not a substring: "lo" stops at the first l of hello, at 2. A
// leading "^" turns the set round, so "^o" searched from the end skips the o and gives 3.
TEST_F(FuncSearch, IndexAndRindexUseCharacterSets) {
  const StringCase cases[] = {
      {"$index(lo hello)", "2"}, {"$index(^h hello)", "1"}, {"$rindex(l hello)", "3"},
      {"$index(z hello)", "-1"}, {"$index(é aéb)", "1"},    {"$rindex(^o hello)", "3"},
      {"$rindex(l)", "-1"},      {"$index()", "-1"},
  };
  expect_all(cases);
}

// A negative count runs from the end: in a.b.c, -1 is the second dot and -2 the first. Too few
// matches give "", and so does a match with nothing in front of it, so an empty result does not
// tell the two apart.
TEST_F(FuncSearch, BeforeAndAfterTheCountedCharacter) {
  const StringCase cases[] = {
      {"$before(. a.b.c)", "a"},     {"$before(2 . a.b.c)", "a.b"}, {"$before(-1 . a.b.c)", "a.b"},
      {"$after(. a.b.c)", "b.c"},    {"$after(-1 . a.b.c)", "c"},   {"$after(é aéb)", "b"},
      {"$after(-2 . a.b.c)", "b.c"}, {"$before(3 . a.b.c)", ""},    {"$after(x abc)", ""},
      {"$before(日 日本)", ""},      {"$after(日 日本)", "本"},
  };
  expect_all(cases);
}

// A set that is a blank has to be quoted, or the blank would pass for the separator between set
// and text.
TEST_F(FuncSearch, PassAndStripFilterBySet) {
  const StringCase cases[] = {
      {"$pass(0123456789 a1b2)", "12"}, {"$strip(ab abcab)", "c"}, {"$pass(^a abca)", "bc"},
      {"$strip(é héllo)", "hllo"},      {"$pass(abc)", ""},        {"$strip(\" \" a b c)", "abc"},
  };
  expect_all(cases);
}

// $isdigit() looks only at the start, a digit or a minus with a digit after it, so 5a passes.
// Empty input gives "0" there but "" from $is8bit() and $isutf8().
TEST_F(FuncSearch, TextTests) {
  const StringCase cases[] = {
      {"$isalpha(abc)", "1"}, {"$isalpha(1bc)", "0"}, {"$isalpha(éa)", "0"},
      {"$isdigit(5a)", "1"},  {"$isdigit(-5)", "1"},  {"$isdigit(-a)", "0"},
      {"$isdigit()", "0"},    {"$is8bit(abc)", "-1"}, {"$is8bit(aé)", "1"},
      {"$is8bit()", ""},      {"$isutf8(aé日)", "3"}, {"$isutf8()", ""},
  };
  expect_all(cases);
}

// The base word may stand before or after the number. On its own it leaves nothing to test and
// gives "", not "0". A fraction needs a digit on at least one side of the point.
TEST_F(FuncSearch, IsnumberReadsBasesAndFractions) {
  const StringCase cases[] = {
      {"$isnumber(42)", "1"},     {"$isnumber(0x1f)", "1"},   {"$isnumber(1.5)", "1"},
      {"$isnumber(b16 ff)", "1"}, {"$isnumber(ff b16)", "1"}, {"$isnumber(ff)", "0"},
      {"$isnumber(1.5x)", "0"},   {"$isnumber(.)", "0"},      {"$isnumber(.5)", "1"},
      {"$isnumber(1.)", "1"},     {"$isnumber(b2 102)", "0"}, {"$isnumber(b16)", ""},
      {"$isnumber()", ""},        {"$isnumber(z b99)", "0"},  // base over 36: by prefix
  };
  expect_all(cases);
}

}  // namespace
