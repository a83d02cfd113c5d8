// Taking arguments off word lists, splitting and joining them, and the escape and bracket helpers.
#include "words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "vars.h"
#include "xdebug.h"

namespace {

// A writable copy of a text for the functions that cut their argument in place.
struct Text {
  // The extra byte copies the terminator. Keep the object alive while using pointers into its
  // bytes.
  explicit Text(const char *text) : bytes(text, text + strlen(text) + 1) {}
  char *get() { return bytes.data(); }
  std::vector<char> bytes;
};

// Makes null distinct from an empty string in comparisons and avoids building a std::string from
// null.
std::string show(const char *str) {
  return str ? str : "(null)";
}

class Words : public ::testing::Test {
 protected:
  void SetUp() override {
    init_variables_stage1();  // expansion reads SET variables
    x_debug = 0;
  }
  // Some tests assign a switch and leave it on; the teardown clears it even when an ASSERT ends
  // the test early.
  void TearDown() override { x_debug = 0; }
};

TEST_F(Words, TakesTheNextArgument) {
  // dequote 1 strips the quotes, 0 keeps them, and -1 with mode 3 follows the DWORD switch. With
  // count 2, each quoted word loses its own quotes, so "a b" "c d" e yields a b c d and leaves e.
  // A lone quote has no partner and survives dequoting.
  struct Case {
    const char *text;
    int count, extended, dequote;
    const char *arg;
    const char *rest;
  } cases[] = {
      {"one two three", 1, 0, 0, "one", "two three"},
      {"   one   two", 1, 0, 0, "one", "two"},
      {"one two three", 2, 0, 0, "one two", "three"},
      {"one", 1, 0, 0, "one", ""},
      {"one  ", 1, 0, 0, "one", ""},
      {"\"a b\" c", 1, 1, 1, "a b", "c"},
      {"\"a b\" c", 1, 1, 0, "\"a b\"", "c"},
      {"\"a b\" c", 1, 0, 0, "\"a", "b\" c"},
      {"\"a b\" c", 1, 3, -1, "\"a", "b\" c"},  // DWORD off: plain words, quotes kept
      {"\"a\" c", 1, 3, -1, "\"a\"", "c"},
      {"\"a b\" \"c d\" e", 2, 1, 1, "a b c d", "e"},
      {"foo\\  bar", 1, 0, 0, "foo\\ ", "bar"},  // an escaped final blank stays
      {"\" x", 1, 1, 1, "\"", "x"},
      {"   ", 1, 0, 0, "", ""},
  };
  for (const auto &c : cases) {
    Text text(c.text);
    char *rest = nullptr;
    char *arg = universal_next_arg_count(text.get(), &rest, c.count, c.extended, c.dequote, "\"");
    EXPECT_EQ(show(arg), c.arg) << c.text;
    EXPECT_EQ(show(rest), c.rest) << c.text;
  }

  // Empty or null input returns null and must not write rest, hence the marker text. Input made of
  // blanks alone is different: the last row above gets an empty argument and an empty rest.
  char *rest = const_cast<char *>("untouched");
  char empty[] = "";
  EXPECT_EQ(universal_next_arg_count(empty, &rest, 1, 0, 0, "\""), nullptr);
  EXPECT_STREQ(rest, "untouched");
  EXPECT_EQ(universal_next_arg_count(nullptr, &rest, 1, 0, 0, "\""), nullptr);
}

// The same text and arguments gave "a with the quote kept while the switch was off; now the quoted
// pair is one word and loses its quotes.
TEST_F(Words, DwordSwitchMakesModeThreeExtended) {
  x_debug = kXdebugDword;
  Text text("\"a b\" c");
  char *rest;
  EXPECT_STREQ(universal_next_arg_count(text.get(), &rest, 1, 3, -1, "\""), "a b");
  EXPECT_STREQ(rest, "c");
}

TEST_F(Words, TracesUnderExtractwDebug) {
  x_debug = kXdebugExtractwDebug;
  Text text("a b");
  char *rest;
  testing::internal::CaptureStdout();
  universal_next_arg_count(text.get(), &rest, 1, 1, 1, "\"");
  std::string said = testing::internal::GetCapturedStdout();
  // Position 0 means that nothing is printed ahead of the start trace, which shows the text before
  // it is cut. The end trace shows the argument and the rest.
  EXPECT_EQ(said.find(">>>> universal_next_arg_count: Start: [a b], count [1], extended [1], "
                      "dequote [1], delims [\"]\n"),
            0u)
      << said;
  EXPECT_NE(said.find("<<<< universal_next_arg_count: End:   [a] [b]\n"), std::string::npos)
      << said;
}

TEST_F(Words, Dequotes) {
  // With full 0, one pair is stripped, and only if both ends of the text are quotes from delims; a
  // single quote cannot serve as both ends. With full 1, each word is stripped separately and the
  // gaps shrink to one blank, so "a b"   "c"  d becomes a b c d.
  struct Case {
    const char *text;
    int full;
    const char *delims;
    const char *expected;
  } cases[] = {
      {"\"", 0, "\"", "\""},
      {"\"word\"", 0, "\"", "word"},
      {"\"\"", 0, "\"", ""},
      {"\"word", 0, "\"", "\"word"},
      {"'word\"", 0, "'\"", "word"},  // with several quotes, each end may be any of them
      {"'word\"", 0, "\"", "'word\""},
      {"\"word\"", 0, nullptr, "\"word\""},
      {"\"a b\"   \"c\"  d", 1, "\"", "a b c d"},
  };
  for (const auto &c : cases) {
    Text text(c.text);
    char *str = text.get();
    // The function takes the address of the pointer, so the result is read through str and not
    // from the start of the buffer.
    dequoter(&str, c.full, 1, c.delims);
    EXPECT_STREQ(str, c.expected) << c.text;
  }
  char *null_str = nullptr;
  dequoter(&null_str, 0, 1, "\"");
  EXPECT_EQ(null_str, nullptr);
}

TEST_F(Words, EitherQuoteMayOpenAWord) {
  struct Case {
    const char *text;
    const char *arg;
    char quote;
    const char *rest;
  } cases[] = {
      {"'a b' c", "a b", '\'', "c"},
      {"  \"a b\" c", "a b", '"', "c"},
      {"plain c", "plain", '"', "c"},
  };
  for (const auto &c : cases) {
    Text text(c.text);
    char *rest = nullptr;
    // Preset to 0 to show that the call reports the quote that opened the word; an unquoted word
    // reports a double quote.
    char quote = 0;
    EXPECT_STREQ(new_new_next_arg_count(text.get(), &rest, &quote), c.arg) << c.text;
    EXPECT_EQ(quote, c.quote) << c.text;
    EXPECT_STREQ(rest, c.rest) << c.text;
  }
  // Blanks alone give null here, whereas universal_next_arg_count gives an empty string for the
  // same text.
  Text blank("   ");
  char *rest;
  char quote;
  EXPECT_EQ(new_new_next_arg_count(blank.get(), &rest, &quote), nullptr);
}

// Words come off the back, and the list is cut before the blank that preceded the word. Taking the
// only word left sets the list to null, and a null list returns null, so a caller can loop until
// null.
TEST_F(Words, TakesTheLastArgument) {
  Text text("a \"b c\" \"d e\"");
  char *list = text.get();
  EXPECT_STREQ(last_arg(&list, 1), "d e");
  EXPECT_STREQ(list, "a \"b c\"");
  EXPECT_STREQ(last_arg(&list, 1), "b c");
  EXPECT_STREQ(list, "a");
  EXPECT_STREQ(last_arg(&list, 1), "a");
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(last_arg(&list, 1), nullptr);

  // Without extended words the quotes are plain text, so the cut falls at the blank inside "y z".
  Text plain("x \"y z\"");
  list = plain.get();
  EXPECT_STREQ(last_arg(&list, 0), "z\"");
  EXPECT_STREQ(list, "x \"y");
}

TEST_F(Words, SplitsArgumentsKeepingBrackets) {
  // maxargs counts the closing null entry, so 3 leaves room for two words and 1 for none. A
  // bracketed argument keeps its opening bracket and loses the closing one, as in (x, y for the
  // first argument of the second row. A bracket in the middle of a word, as in a(b), does not
  // group, and an unclosed one is split like plain text.
  struct Case {
    const char *text;
    int maxargs;
    std::vector<std::string> expected;
  } cases[] = {
      {"a \"b c\" d", 10, {"a", "b c", "d"}},
      {"(x, y) {echo $x} z", 10, {"(x, y", "{echo $x", "z"}},
      {"(  spaced  ) next", 10, {"(spaced", "next"}},
      {"a(b) c", 10, {"a(b)", "c"}},
      {"a b c d", 3, {"a", "b"}},
      {"(unclosed x", 10, {"(unclosed", "x"}},
      {"", 10, {}},
      {"a", 1, {}},
  };
  for (const auto &c : cases) {
    Text text(c.text);
    // The filler shows that the null behind the last word was written by the call. Since count
    // stays below maxargs, to[count] is inside the vector.
    std::vector<char *> to(c.maxargs, const_cast<char *>("unset"));
    int count = split_args(text.get(), to.data(), c.maxargs);
    ASSERT_EQ(count, static_cast<int>(c.expected.size())) << c.text;
    for (int i = 0; i < count; i++) EXPECT_EQ(show(to[i]), c.expected[i]) << c.text << " " << i;
    EXPECT_EQ(to[count], nullptr) << c.text;
  }
  EXPECT_EQ(split_args(nullptr, nullptr, 0), 0);
}

TEST_F(Words, SplitsAndJoinsWordLists) {
  // Splitting in mode 1 drops the quotes, and joining puts them back only around words that
  // contain a blank: "b c" regains its quotes, but "x" comes back as x.
  struct Case {
    const char *text;
    int extended;
    std::vector<std::string> words;
    const char *joined;
  } cases[] = {
      {"a b  c", 0, {"a", "b", "c"}, "a b c"},
      {"a \"b c\" d", 1, {"a", "b c", "d"}, "a \"b c\" d"},
      {"a \"b c\" d", 0, {"a", "\"b", "c\"", "d"}, "a \"b c\" d"},
      {"\"x\" y", 3, {"\"x\"", "y"}, "\"x\" y"},  // quotes are text while DWORD is off
      {"\"x\" y", 1, {"x", "y"}, "x y"},
      {"   ", 1, {}, nullptr},
  };
  for (const auto &c : cases) {
    Text text(c.text);
    char **array = nullptr;
    int count = split_wordlist(text.get(), &array, c.extended);
    ASSERT_EQ(count, static_cast<int>(c.words.size())) << c.text;
    for (int i = 0; i < count; i++) EXPECT_EQ(array[i], c.words[i]) << c.text << " " << i;
    // No words means that no array was allocated, so there is nothing to join or free.
    if (count == 0) {
      EXPECT_EQ(array, nullptr);
      continue;
    }
    // unsplitw releases the array and nulls the caller's pointer; the joined text is a separate
    // block that the caller frees.
    char *joined = unsplitw(&array, count, c.extended);
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(show(joined), show(c.joined)) << c.text;
    new_free(&joined);
  }
}

TEST_F(Words, UnsplitSkipsEmptyEntriesAndLeavesANullFirstEntry) {
  // The array comes from new_malloc because unsplitw frees it. The words are literals, so only the
  // array may be released.
  auto make = [](std::vector<const char *> words) {
    auto **array = static_cast<char **>(new_malloc(sizeof(char *) * words.size()));
    for (size_t i = 0; i < words.size(); i++) array[i] = const_cast<char *>(words[i]);
    return array;
  };
  // The count of 4 covers a, the empty entry, the null and b; c lies beyond it and is not joined.
  char **array = make({"a", "", nullptr, "b", "c"});
  char *joined = unsplitw(&array, 4, 0);
  EXPECT_STREQ(joined, "a b");
  EXPECT_EQ(array, nullptr);
  new_free(&joined);

  array = make({nullptr, "a"});
  // A null first entry returns early and leaves the array with the caller, while the two empty
  // entries below also give null but have their array freed. A null result therefore does not tell
  // who owns the array; the pointer does.
  EXPECT_EQ(unsplitw(&array, 2, 0), nullptr);
  EXPECT_NE(array, nullptr);
  new_free(&array);

  array = make({"", ""});
  EXPECT_EQ(unsplitw(&array, 2, 0), nullptr);
  EXPECT_EQ(array, nullptr);

  array = nullptr;
  EXPECT_EQ(unsplitw(&array, 3, 0), nullptr);
}

TEST_F(Words, SplitsAtACodePoint) {
  // The count is one more than the number of delimiters, so a,b, gives 3. An empty part between
  // two delimiters is an empty string, but one at the end of the text stays null. The delimiter is
  // a code point: 0xE9 matches the two bytes c3 a9. The invalid byte ff passes through unchanged.
  struct Case {
    const char *text;
    int delimiter;
    std::vector<const char *> parts;  // nullptr where the entry stays null
  } cases[] = {
      {"a,b,", ',', {"a", "b", nullptr}},
      {"a,,b", ',', {"a", "", "b"}},
      {"abc", ',', {"abc"}},
      {"", ',', {nullptr}},
      {"x\xc3\xa9y\xc3\xa9z", 0xE9, {"x", "y", "z"}},
      {"\xff;a", ';', {"\xff", "a"}},
  };
  for (const auto &c : cases) {
    Text text(c.text);
    char **array = nullptr;
    int count = new_split_string(text.get(), &array, c.delimiter);
    ASSERT_EQ(count, static_cast<int>(c.parts.size())) << c.text;
    for (int i = 0; i < count; i++) EXPECT_EQ(show(array[i]), show(c.parts[i])) << c.text << i;
    // Only the array is freed here; the bytes of the parts belong to Text.
    new_free(&array);
  }
}

TEST_F(Words, WalksCommaAndDelimiterLists) {
  Text text("a,b\xc3\xa9,c");
  char *rest = nullptr;
  EXPECT_STREQ(next_in_comma_list(text.get(), &rest), "a");
  // rest may be both input and output, as its value is passed before the call overwrites it. The
  // walk ends with rest at an empty string, not null.
  EXPECT_STREQ(next_in_comma_list(rest, &rest), "b\xc3\xa9");
  EXPECT_STREQ(next_in_comma_list(rest, &rest), "c");
  EXPECT_STREQ(rest, "");

  Text div("x\xc3\xa9y");
  EXPECT_STREQ(next_in_div_list(div.get(), &rest, 0xE9), "x");
  // Both bytes of the delimiter are skipped, or rest would begin with a9.
  EXPECT_STREQ(rest, "y");
}

TEST_F(Words, RemovesFromCommaLists) {
  // Matching ignores case and removes every match, yet the result is a flag, not a count: the
  // first row loses both #B and #b and returns 1. Empty items vanish even when nothing matches, so
  // a,,b, becomes a,b.
  struct Case {
    const char *list;
    const char *what;
    int removed;
    const char *expected;
  } cases[] = {
      {"#a,#B,#c,#b", "#b", 1, "#a,#c"},
      {"a,,b,", "x", 0, "a,b"},
      {"a", "A", 1, ""},
      {"a,b", "c", 0, "a,b"},
  };
  for (const auto &c : cases) {
    Text text(c.list);
    EXPECT_EQ(remove_from_comma_list(text.get(), c.what), c.removed) << c.list;
    EXPECT_STREQ(text.get(), c.expected) << c.list;
  }
  EXPECT_EQ(remove_from_comma_list(nullptr, "a"), 0);
}

TEST_F(Words, GrowsWordLists) {
  // Extended mode puts a word that contains a blank in quotes and escapes the quotes inside it, so
  // that it can be split off again as one word. An empty or null word adds nothing, not even the
  // separator, and an empty list takes the first word without one.
  struct Case {
    const char *list;  // null: start from a null list
    const char *word;
    int extended;
    const char *expected;
  } cases[] = {
      {nullptr, "a", 0, "a"},
      {"a", "b c", 0, "a b c"},
      {"a", "b c", 1, "a \"b c\""},
      {"a", "say \"hi\" now", 1, "a \"say \\\"hi\\\" now\""},
      {"a", "b\"c", 1, "a b\"c"},  // no blank in it: it needs no quotes
      {"a", "b c", 3, "a b c"},    // DWORD off
      {"a", "", 1, "a"},
      {"a", nullptr, 1, "a"},
      {"", "b c", 1, "\"b c\""},
  };
  for (const auto &c : cases) {
    char *list = nullptr;
    if (c.list) malloc_strcpy(&list, c.list);
    malloc_strcat_word(&list, " ", c.word, c.extended);
    EXPECT_EQ(show(list), show(c.expected)) << show(c.list) << " + " << show(c.word);
    new_free(&list);
  }

  x_debug = kXdebugDword;
  char *list = nullptr;
  malloc_strcat_word(&list, " ", "a", 3);
  malloc_strcat_word(&list, " ", "b c", 3);
  EXPECT_STREQ(list, "a \"b c\"");
  new_free(&list);

  // This variant appends the text as it is, without quotes. A null separator joins directly, which
  // turns z and w into zw.
  malloc_strcat_wordlist(&list, " ", "x y");
  malloc_strcat_wordlist(&list, ", ", "z");
  malloc_strcat_wordlist(&list, nullptr, "w");
  EXPECT_STREQ(list, "x y, zw");
  new_free(&list);
  EXPECT_EQ(malloc_strcat_wordlist(nullptr, " ", "x"), nullptr);
}

TEST_F(Words, AppendsWithEscapesRemoved) {
  // An empty special set drops each backslash and keeps the character behind it, except that n, 0,
  // p and r become the byte 10 hex. A non-empty set unescapes only its own characters and n, so \d
  // keeps its backslash. A null set copies the text unchanged. A final backslash is dropped with
  // the empty set and kept with a non-empty one.
  struct Case {
    const char *src;
    const char *special;
    const char *expected;
  } cases[] = {
      {"a\\b\\\\c", "", "ab\\c"},
      {"x\\n\\0\\p\\r", "", "x\x10\x10\x10\x10"},
      {"end\\", "", "end"},
      {"a\\:b\\\\c\\d", "\\:", "a:b\\c\\d"},
      {"a\\\\:b", ":", "a\\:b"},  // the first backslash stays, the second escapes the colon
      {"a\\n", ":", "a\x10"},
      {"end\\", ":", "end\\"},
      {"keep\\as\\is", nullptr, "keep\\as\\is"},
  };
  for (const auto &c : cases) {
    char *dest = nullptr;
    // The leading > shows that the call appends to existing text instead of replacing it.
    malloc_strcpy(&dest, ">");
    malloc_strcat_ues(&dest, c.src, c.special);
    EXPECT_EQ(show(dest), std::string(">") + c.expected) << c.src;
    new_free(&dest);
  }
  // Appending an empty text to a null destination gives an empty string, not null.
  char *dest = nullptr;
  malloc_strcat_ues(&dest, "", "");
  EXPECT_STREQ(dest, "");
  new_free(&dest);
}

TEST_F(Words, EscapesCharacters) {
  // The return value is the full escaped length without the terminator, whatever the size: a$b\c
  // has 5 characters and 2 prefixes, so 7 even when only a$$ fits into 4 bytes. A result of at
  // least size therefore means that the output was cut. A dollar sign is escaped by doubling,
  // other characters by a backslash. The set * escapes blanks and punctuation but leaves {c d} and
  // the accented letter alone.
  struct Case {
    const char *input;
    const char *stuff;
    size_t size;
    const char *output;
    size_t needed;
  } cases[] = {
      {"a$b\\c", "$\\", 64, "a$$b\\\\c", 7},
      {"a$b\\c", "$\\", 4, "a$$", 7},
      {"a$b", "$", 3, "a$", 4},  // no room for the prefix: the character alone
      {"say \"hi\"", "\"", 64, "say \\\"hi\\\"", 10},
      {"a b{c d}e\xc3\xa9!", "*", 64, "a\\ b{c d}e\xc3\xa9\\!", 14},
      {"x(y", "*", 64, "x\\(y", 4},
      {"plain", nullptr, 64, "plain", 5},
  };
  for (const auto &c : cases) {
    // Filling with Z keeps a zero byte already in the buffer from passing for the terminator.
    std::vector<char> output(c.size, 'Z');
    EXPECT_EQ(escape_chars(c.input, c.stuff, output.data(), c.size), c.needed) << c.input;
    EXPECT_STREQ(output.data(), c.output) << c.input;
  }
  char untouched[4] = "abc";
  // A size of 0 or a null input returns 0 and writes nothing, not even a terminator.
  EXPECT_EQ(escape_chars("x", "x", untouched, 0), 0u);
  EXPECT_EQ(escape_chars(nullptr, "x", untouched, 4), 0u);
  EXPECT_STREQ(untouched, "abc");
}

TEST_F(Words, FindsMatchingBrackets) {
  // The text starts inside the first bracket, so one closing bracket is already owed. In a(b)c)
  // the bracket at 3 closes the inner pair and the one at 5 is the match. An escaped bracket is
  // skipped, and a final backslash must not carry the scan past the terminator.
  struct Case {
    const char *text;  // behind the opening bracket
    int left, right;
    ssize_t expected;
  } cases[] = {
      {"a(b)c)", '(', ')', 5}, {"a(b)c", '(', ')', -1}, {"a\\)b)", '(', ')', 4},
      {"ab\\", '(', ')', -1},  {"x[y]]", '[', '}', 4},  // [ implies ] whatever right says
      {"x{y}}", '{', '}', 4},  {"x<y>>", '<', '>', 4},  {"x\\", '{', '}', -1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(MatchingBracket(c.text, c.left, c.right), c.expected) << c.text;
}

TEST_F(Words, FindsUnescapedCharacters) {
  // Offsets count the backslashes. In a\\:b the first backslash escapes the second, so the colon
  // at 3 is live; in a\:b:c the first colon is escaped and the one at 4 is found.
  struct Case {
    const char *text;
    int c;
    ssize_t expected;
  } cases[] = {
      {"host:port", ':', 4}, {"a\\:b:c", ':', 4}, {"a\\\\:b", ':', 3},
      {"none", ':', -1},     {"a\\:", ':', -1},
  };
  for (const auto &c : cases) EXPECT_EQ(findchar_honor_escapes(c.text, c.c), c.expected) << c.text;
}

TEST_F(Words, FindsTheEndOfAReference) {
  // The result points behind the reference. As an lvalue, foo[1](x) ends before the parenthesis
  // and call stays 0; as an rvalue the argument list is included and call becomes 1. A lone comma
  // is passed over only as an rvalue, and text that starts no reference, such as +x, comes back
  // whole.
  struct Case {
    const char *text;
    int lvalue;
    const char *rest;
    int call;
  } cases[] = {
      {"foo[1](x) tail", 0, " tail", 1},
      {"foo[1](x) tail", 1, "(x) tail", 0},
      {"::name.sub rest", 0, " rest", 0},
      {"a[b[c]]d", 0, "d", 0},
      {"$ rest", 0, " rest", 0},
      {", rest", 0, " rest", 0},
      {", rest", 1, ", rest", 0},
      {"foo(a(b)c) x", 0, " x", 1},
      {"+x", 0, "+x", 0},
  };
  for (const auto &c : cases) {
    Text text(c.text);
    // Zeroed for each row so that a 1 from an earlier call cannot carry over.
    int call = 0;
    EXPECT_STREQ(after_expando(text.get(), c.lvalue, &call), c.rest) << c.text;
    EXPECT_EQ(call, c.call) << c.text;
  }

  // An unmatched bracket or parenthesis is reported on stdout and uses up the rest of the text.
  // The unfinished argument list does not count as a call, so call is still 0 after both.
  testing::internal::CaptureStdout();
  Text bracket("foo[1 bar");
  int call = 0;
  EXPECT_STREQ(after_expando(bracket.get(), 1, &call), "");
  Text paren("foo(1 bar");
  EXPECT_STREQ(after_expando(paren.get(), 0, &call), "");
  std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("Unmatched bracket in lvalue (foo[1 bar)"), std::string::npos) << said;
  EXPECT_NE(said.find("Unmatched paren in rvalue (foo(1 bar)"), std::string::npos) << said;
  EXPECT_EQ(call, 0);
}

TEST_F(Words, RemovesBrackets) {
  // The result is in upper case, with a dot for each outer opening bracket. Only the outer level
  // is unwrapped, so a[b[x]] becomes A.B[X]. Text behind a closing bracket follows without a dot,
  // and a missing closing bracket is tolerated.
  struct Case {
    const char *name;
    const char *args;
    const char *expected;
  } cases[] = {
      {"a[b][c]", nullptr, "A.B.C"},
      {"a[b[x]]", nullptr, "A.B[X]"},
      {"list[1]tail", nullptr, "LIST.1TAIL"},
      {"open[rest", nullptr, "OPEN.REST"},
      {"plain", nullptr, "PLAIN"},
      {"a[b]", "args", "A.B"},
  };
  for (const auto &c : cases) {
    char *result = remove_brackets(c.name, c.args);
    EXPECT_STREQ(result, c.expected) << c.name;
    new_free(&result);
  }
}

TEST_F(Words, MovesARangeIntoADynamicString) {
  char buffer[] = "hello world";
  char *cut = nullptr;
  // The end is exclusive: offsets 5 to 10 move into cut and the buffer closes up to hello.
  strext2(&cut, buffer, 5, 11);
  EXPECT_STREQ(cut, " world");
  EXPECT_STREQ(buffer, "hello");
  strext2(&cut, buffer, 1, 99);  // the end is clipped to the text; the block never shrinks
  EXPECT_STREQ(cut, "ello");
  EXPECT_STREQ(buffer, "h");
  // An empty range and one that starts behind the text both leave cut and buffer as they were.
  strext2(&cut, buffer, 1, 1);
  strext2(&cut, buffer, 5, 9);
  EXPECT_STREQ(cut, "ello");
  EXPECT_STREQ(buffer, "h");
  new_free(&cut);
}

}  // namespace
