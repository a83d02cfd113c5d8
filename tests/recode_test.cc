// Recoding rules: round trips through a legacy encoding, invalid input, the order in which rules
// are chosen, the ENCODING command's messages and $encodingctl().
#include "recode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "output.h"
#include "server.h"
#include "server_fixture.h"
#include "vars.h"
#include "xdebug.h"

namespace {

// Fills the recoding table through the ENCODING command or $encodingctl(), then checks which rule
// a message gets and which bytes the inbound, outbound and console converters make of it. SetUp
// runs init_recodings() before each test and adds two servers, so that rules bound to one server
// can be told from general ones. Within a test the calls share that one table, so a later step
// sees the rules that earlier steps added, changed or removed, and the order of steps matters.
class RecodeTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    init_recodings();
    alpha_ = str_to_newserv("irc.alpha.test:6667");
    beta_ = str_to_newserv("irc.beta.test:6667");
  }

  // The command gets a writable copy, since it takes its arguments as a plain char pointer and a
  // literal must not be modified.
  static void run(const char *line) {
    std::string copy = line;
    encoding("ENCODING", copy.data(), nullptr);
  }
  // The result belongs to the caller, so it is copied into a string and then released with
  // new_free.
  static std::string ctl(const char *input) {
    std::string copy = input;
    char *result = function_encodingctl(copy.data());
    std::string text = result;
    new_free(&result);
    return text;
  }
  // The returned text is copied before extra is released, so the copy stays valid even if the
  // result points into that buffer.
  static std::string inbound(const char *from, int server, const char *to, const char *message) {
    char *extra = nullptr;
    std::string text = inbound_recode(from, server, to, message, &extra);
    new_free(&extra);
    return text;
  }
  static std::string outbound(const char *to, int server, const char *message) {
    char *extra = nullptr;
    std::string text = outbound_recode(to, server, message, &extra);
    new_free(&extra);
    return text;
  }

  // Both hold -2 until SetUp stores the numbers that str_to_newserv returns.
  int alpha_ = -2;
  int beta_ = -2;
};

TEST_F(RecodeTest, ChannelInLatin1RoundTrips) {
  // U+00E9 is the two bytes C3 A9 in UTF-8 and the single byte E9 in Latin-1.
  run("#chan ISO-8859-1");
  EXPECT_EQ(outbound("#chan", alpha_, "caf\xc3\xa9"), "caf\xe9");
  EXPECT_EQ(inbound("bob", alpha_, "#chan", "caf\xe9"), "caf\xc3\xa9");
  // Another target is sent as UTF-8: no rule applies to it outbound.
  EXPECT_EQ(outbound("#other", alpha_, "caf\xc3\xa9"), "caf\xc3\xa9");
}

TEST_F(RecodeTest, InboundConversionCases) {
  run("#koi KOI8-R");
  run("#jp ISO-2022-JP");
  run("carol CP1252");
  // F6 alone is not valid UTF-8, so the rule for #koi applies: in KOI8-R it is U+0416, D0 96 in
  // UTF-8. The ISO-2022-JP text is plain ASCII bytes and would pass as valid UTF-8, so its rule
  // has to be looked at first. CP1252 has no character at 81 but has the euro sign at 80.
  struct Case {
    const char *what;
    const char *from;
    const char *to;
    const char *message;
    const char *expected;
  } cases[] = {
      {"valid UTF-8 is never converted", "bob", "#koi", "\xd0\x96", "\xd0\x96"},
      {"invalid UTF-8 without a rule uses irc", "bob", "#none", "\xff\xfe", "\xc3\xbf\xc3\xbe"},
      {"the channel's rule", "bob", "#koi", "\xf6", "\xd0\x96"},
      {"ISO-2022-JP is converted although it is ASCII", "bob", "#jp", "\x1b$B$3$s\x1b(B",
       "\xe3\x81\x93\xe3\x82\x93"},
      {"a byte the encoding lacks becomes ?", "carol", "me",
       "a\x81"
       "b\x80",
       "a?b\xe2\x82\xac"},
      {"a server line has no sender", nullptr, nullptr, "\xe9", "\xc3\xa9"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(inbound(c.from, alpha_, c.to, c.message), c.expected) << c.what;
}

TEST_F(RecodeTest, OutboundInvalidInputIsMarkedAndWarned) {
  run("#chan ISO-8859-1");
  shown.clear();
  // The literal is split because b is a hex digit and would otherwise be read as part of the
  // escape before it. FF never occurs in UTF-8, so it becomes a '?' and its neighbours stay.
  EXPECT_EQ(outbound("#chan", alpha_,
                     "a\xff"
                     "b"),
            "a?b");
  EXPECT_TRUE(shown_containing("WARNING - recoding outbound message, but it is not UTF8."));
  // The shift state is closed at the end, so the text after it reads as ASCII again.
  run("#jp ISO-2022-JP");
  EXPECT_EQ(outbound("#jp", alpha_, "\xe3\x81\x93"), "\x1b$B$3\x1b(B");
}

TEST_F(RecodeTest, RuleChoiceOrder) {
  // Four different encodings, so the name that MATCH returns tells which rule won. On the beta
  // server both the CP850 server rule and the #chan rule fit a line to #chan, and the channel
  // wins.
  run("#chan ISO-8859-15");
  run("irc.alpha.test/#chan KOI8-R");
  run("bob CP1251");
  run("irc.beta.test CP850");
  struct Case {
    const char *what;
    int server;
    const char *from;
    const char *to;
    const char *expected;
  } cases[] = {
      {"server and channel beat channel alone", alpha_, "x", "#chan", "KOI8-R"},
      {"channel alone on another server", beta_, "x", "#chan", "ISO-8859-15"},
      {"a nick rule for its private messages", alpha_, "bob", "me", "CP1251"},
      {"a nick beats a channel", alpha_, "bob", "#chan", "CP1251"},
      {"a server rule beats irc", beta_, "x", "me", "CP850"},
      {"nothing else: irc", alpha_, "x", "me", "ISO-8859-1"},
  };
  for (const Case &c : cases) {
    std::string input = "MATCH " + std::to_string(c.server) + " " + c.from + " " + c.to;
    EXPECT_EQ(ctl(input.c_str()), c.expected) << c.what;
  }
  // The nick rule also applies to what is sent to the nick.
  EXPECT_EQ(outbound("bob", alpha_, "\xd0\x96"), "\xc6");
}

TEST_F(RecodeTest, EncodingMessages) {
  // The rows build on one another: #x is refused an unknown encoding, accepts UTF-16 with a
  // warning, changes to ISO-8859-2, is found as #X and is then removed. Reordering them changes
  // the expected messages.
  struct Case {
    const char *args;
    std::vector<const char *> expected;
  } cases[] = {
      {"",
       {"[0] Encoding for console is", "[1] Encoding for scripts is CP437 : (Default value)",
        "[2] Encoding for irc is ISO-8859-1 : (Default value)"}},
      {"irc", {"Encoding for irc is ISO-8859-1 : (Default value)"}},
      {"irc none", {"You cannot remove a fallback rule"}},
      {"#nothing none", {"There is no encoding for #nothing"}},
      {"#x NO-SUCH-ENCODING",
       {"Unfortunately, the encoding NO-SUCH-ENCODING does not appear to be supported by your "
        "system",
        "/ENCODING: The encoding NO-SUCH-ENCODING does not exist on your system.",
        "   It might be mis-spelled, or just not available."}},
      {"#x UTF-16",
       {"/ENCODING: The encoding UTF-16 exists, but a lot of code points do not convert to UTF-8.",
        "Encoding for #x is now UTF-16"}},
      {"#x ISO-8859-2", {"Encoding for #x is now ISO-8859-2"}},
      {"#X", {"Encoding for #x is ISO-8859-2 : (Set by user)"}},
      {"#X none", {"Removed encoding for #x"}},
      {"scripts UTF-8", {"Encoding for scripts is now UTF-8"}},
  };
  for (const Case &c : cases) {
    shown.clear();
    run(c.args);
    for (const char *line : c.expected)
      EXPECT_TRUE(shown_containing(line)) << c.args << ": " << line;
  }
  // Rule names match whatever their case: the rule was set as "scripts".
  EXPECT_STREQ(find_recoding("SCRIPTS", nullptr, nullptr), "UTF-8");
  EXPECT_EQ(find_recoding("#x", nullptr, nullptr), nullptr);
}

TEST_F(RecodeTest, TableHoldsAtMost125UserRules) {
  // Together with the three rules a fresh table lists, 0 to 2, these make 128.
  for (int i = 0; i < 125; i++) {
    std::string target = "#c" + std::to_string(i) + " ISO-8859-1";
    run(target.c_str());
  }
  shown.clear();
  run("#onemore ISO-8859-1");
  EXPECT_TRUE(shown_containing("Sorry, no more room for recoding rules!"));
  // A full table gives an empty result, unlike the -1 for an encoding that does not exist.
  EXPECT_EQ(ctl("CREATE #onemore ISO-8859-1"), "");
}

TEST_F(RecodeTest, EncodingctlOperations) {
  // These rows also share one table. CREATE returns refnum 3, which the following GET, SET and
  // DELETE rows use. A SET that fails with -1 leaves KOI8-R in place, DELETE refuses the built-in
  // rule 2 with an empty result, and once rule 3 is deleted its fields read as empty.
  struct Case {
    const char *input;
    const char *expected;
  } cases[] = {
      {"REFNUMS", "0 1 2"},
      {"GET 2 ENCODING", "ISO-8859-1"},
      {"GET 2 MAGIC", "1"},
      {"GET 1 SOURCE", "2"},
      {"CREATE irc.alpha.test/#chan KOI8-R", "3"},
      {"REF", "0 1 2 3"},
      {"GET 3 SERVER_PART", "irc.alpha.test"},
      {"GET 3 TARGET_PART", "#chan"},
      {"GET 3 SOURCE", "3"},
      {"GET 3 NOSUCHFIELD", ""},
      {"SET 3 ENCODING NO-SUCH-ENCODING", "-1"},
      {"GET 3 ENCODING", "KOI8-R"},
      {"SET 3 ENCODING CP1251", "0"},
      {"GET 3 ENCODING", "CP1251"},
      {"CREATE #y NO-SUCH-ENCODING", "-1"},
      {"CHECK UTF-8", "0"},
      {"CHECK UTF-16", "-3"},
      {"DELETE 2", ""},
      {"DELETE 3", "1"},
      {"GET 3 TARGET", ""},
      {"GET 99 TARGET", ""},
      {"MATCH 0", ""},
      {"NOSUCH", ""},
      {"", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(ctl(c.input), c.expected) << c.input;
}

TEST_F(RecodeTest, ConsoleEncoding) {
  char out[8];
  run("console UTF-8");
  EXPECT_EQ(ucs_to_console(0x2603, out, sizeof out), 0);
  EXPECT_STREQ(out, "\xe2\x98\x83");
  run("console ISO-8859-1");
  EXPECT_EQ(ucs_to_console(0xe9, out, sizeof out), 0);
  EXPECT_STREQ(out, "\xe9");
  // No stand-in for a snowman in Latin-1: a '?' and a failure.
  EXPECT_EQ(ucs_to_console(0x2603, out, sizeof out), -1);
  EXPECT_STREQ(out, "?");
  // One byte of room holds just the terminator, so even a one-byte character fails.
  EXPECT_EQ(ucs_to_console(0xe9, out, 1), -1);
  EXPECT_EQ(ucs_to_console(0xe9, nullptr, 8), -1);
}

TEST_F(RecodeTest, BufferConversionsEndAsTheySay) {
  // The buffer comes from new_malloc because the converters may replace it through the pointer. It
  // has no terminator, so its length is carried by bytes alone.
  char *data = static_cast<char *>(new_malloc(3));
  memcpy(data, "a\xe9z", 3);
  size_t bytes = 3;
  iconv_t cd = nullptr;
  find_recoding("irc", &cd, nullptr);
  // Through a kept converter the result ends with a NUL, which the count includes.
  EXPECT_EQ(recode_with_iconv_t(cd, &data, &bytes), 5u);
  // Three bytes grow to four, as E9 becomes C3 A9, and the NUL makes five.
  EXPECT_EQ(std::string(data, bytes), std::string("a\xc3\xa9z", 5));
  // The one-off conversion adds none.
  bytes = 4;
  // The count of 4 leaves the earlier NUL out of the input, so C3 A9 shrinks back to E9 and three
  // bytes remain.
  EXPECT_EQ(recode_with_iconv("UTF-8", "ISO-8859-1", &data, &bytes), 3u);
  EXPECT_EQ(std::string(data, bytes), "a\xe9z");
  new_free(&data);
}

}  // namespace
