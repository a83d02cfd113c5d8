// The transform table: lookups, the two entry points, and every text coder against its known
// forms and back.
#include "transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc.h"
#include "iconv_transform.h"
#include "test_output.h"
#include "transform_coders.h"
#include "vars.h"
#include "xdebug.h"

namespace {

class TransformTest : public testing::Test {
 protected:
  void SetUp() override {
    init_variables_stage1();
    init_transforms();
  }

  // The named transform through transform_string_dyn; "<null>" when it gives null.
  static std::string dyn(const char *name, const std::string &input) {
    size_t len = 0;
    char *out = transform_string_dyn(name, input.data(), input.size(), &len);
    if (!out) return "<null>";
    std::string text(out, len);
    new_free(&out);
    return text;
  }

  // Transform number type in one direction with a key, into a buffer of dest_len bytes.
  static std::string run(int type, int encode, const char *meta, const std::string &input,
                         size_t dest_len = 4096, ssize_t *result = nullptr) {
    std::vector<char> dest(dest_len + 1, 'X');
    ssize_t n =
        transform_string(type, encode, meta, input.data(), input.size(), dest.data(), dest_len);
    if (result) *result = n;
    return n > 0 ? std::string(dest.data(), static_cast<size_t>(n)) : "";
  }
};

TEST_F(TransformTest, TableHoldsTheTransformsInOrder) {
  char *names = valid_transforms();
  EXPECT_STREQ(names,
               "URL ENC LEN B64 FISH64 SED CTCP NONE DEF SHA256 BF CAST AES AESSHA FISH ICONV ALL");
  new_free(&names);

  int takes_meta = -1, size = -1, overhead = -1;
  EXPECT_EQ(lookup_transform("b64", &takes_meta, &size, &overhead), B64_xform);
  EXPECT_EQ(B64_xform, 3);
  EXPECT_EQ(takes_meta, 0);
  EXPECT_EQ(size, 2);
  EXPECT_EQ(overhead, 8);
  EXPECT_EQ(lookup_transform("sed", &takes_meta, nullptr, nullptr), 5);
  EXPECT_EQ(takes_meta, 1);
  EXPECT_EQ(lookup_transform("NOSUCH", &takes_meta, &size, &overhead), -1);

  EXPECT_EQ(NONE_xform, 7);
  EXPECT_EQ(URL_xform, 0);
  EXPECT_EQ(ENC_xform, 1);
  EXPECT_EQ(FISH64_xform, 4);
  EXPECT_EQ(CTCP_xform, 6);
  EXPECT_EQ(SHA256_xform, 9);
}

// name, input, encoded: the encoder gives `encoded`, the decoder gives `input` back.
TEST_F(TransformTest, TextTransformsRoundTrip) {
  struct Case {
    const char *name;
    std::string input;
    std::string encoded;
  } cases[] = {
      {"URL", " /", "%20%2F"},
      {"URL", "a-b_c.d~e", "a-b_c.d~e"},
      {"URL", std::string("\0\xff", 2), "%00%FF"},
      {"ENC", "\x4a", "EK"},
      {"ENC", "hi!", "GIGJCB"},
      {"B64", "abc", "YWJj"},
      {"B64", "a", "YQ=="},
      {"B64", "ab", "YWI="},
      {"B64", "Many hands make light work.", "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu"},
      {"CTCP", "a\nb\\c", "a\\nb\\\\c"},
      {"CTCP", std::string("\0\001\r", 3), "\\0\\a\\r"},
      {"NONE", "as it is", "as it is"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(dyn(("+" + std::string(c.name)).c_str(), c.input), c.encoded) << c.name;
    EXPECT_EQ(dyn(c.name, c.input), c.encoded) << c.name << " without a sign";
    EXPECT_EQ(dyn(("-" + std::string(c.name)).c_str(), c.encoded), c.input) << c.name;
  }
}

TEST_F(TransformTest, DecodersTakeOddInputAsThePartsSay) {
  struct Case {
    const char *name;
    std::string input;
    std::string decoded;
  } cases[] = {
      {"-URL", "%2f", "/"},           {"-URL", "100%", "100%"},
      {"-URL", "%zz+%4", "%zz+%4"},   {"-ENC", "EKE", "\x4a"},  // an odd last letter is ignored
      {"-B64", "YWJjYQ", "abc"},                                // a short last group is not decoded
      {"-B64", "YW*jYWJj", "<null>"},  // a foreign character ends decoding: nothing decoded
      {"-B64", "YWJj*WJj", "abc"},    {"-B64", "Y===YWJj", "<null>"},  // three '=' break the group
      {"-CTCP", "a\\qb\\", "aqb"},  // unknown quotes keep the character
  };
  for (const Case &c : cases) EXPECT_EQ(dyn(c.name, c.input), c.decoded) << c.name << c.input;
}

TEST_F(TransformTest, Fish64BlocksAndForeignCharacters) {
  EXPECT_EQ(dyn("+FISH64", std::string(8, '\0')), "............");
  // Bytes 4-7 come first, each half lowest six bits first: 0x00000001 is "/".
  EXPECT_EQ(dyn("+FISH64", std::string("\0\0\0\0\0\0\0\1", 8)), "/...........");
  EXPECT_EQ(dyn("+FISH64", std::string("\0\0\0\1", 4)), "....../.....");

  std::string text = "FiSH likes eight-byte blocks";
  std::string encoded = dyn("+FISH64", text);
  EXPECT_EQ(encoded.size(), 48u);  // 28 bytes are four blocks
  std::string padded = text + std::string(4, '\0');
  EXPECT_EQ(dyn("-FISH64", encoded), padded);
  // The decoder adds no NUL; the allocating form's buffer still ends the text.
  size_t len = 0;
  char *decoded = transform_string_dyn("-FISH64", encoded.data(), encoded.size(), &len);
  ASSERT_NE(decoded, nullptr);
  EXPECT_EQ(len, 32u);
  EXPECT_EQ(decoded[len], '\0');
  new_free(&decoded);

  std::vector<std::string> lines = shown_by([&] {
    EXPECT_EQ(dyn("-FISH64", "***********."), std::string("\x3f\xff\xff\xff\xff\xff\xff\xff", 8));
  });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("The FiSH64 string contains non-fish64 chars: [***********.]"),
            std::string::npos);
}

TEST_F(TransformTest, OneWayTransforms) {
  EXPECT_EQ(dyn("+LEN", "twelve bytes"), "12");
  EXPECT_EQ(dyn("-LEN", "four"), "4");
  EXPECT_EQ(dyn("SHA256", "abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(dyn("-SHA256", "abc"), dyn("+SHA256", "abc"));
  EXPECT_EQ(dyn("ALL", "ignored"),
            "URL ENC LEN B64 FISH64 SED CTCP NONE DEF SHA256 BF CAST AES AESSHA FISH ICONV ALL");
}

// The edge case wins over the rule that an empty input gives "": an empty text has a digest.
TEST_F(TransformTest, Sha256OfEmptyInputIsTheEmptyDigest) {
  char dest[65];
  EXPECT_EQ(transform_string(SHA256_xform, 1, nullptr, "", 0, dest, sizeof dest), 64);
  EXPECT_STREQ(dest, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST_F(TransformTest, DynFailuresAreSaid) {
  std::vector<std::string> lines = shown_by([] { EXPECT_EQ(dyn("-NOSUCH", "abc"), "<null>"); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Invalid transform: [NOSUCH] to transform_string_dyn"),
            std::string::npos);

  lines = shown_by([] { EXPECT_EQ(dyn("DEF", "abc"), "<null>"); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(
      lines[0].find("Transform [DEF] failed to transform string [abc] (3 bytes) (returned 0)"),
      std::string::npos);

  // A cipher needs its key, which the allocating form never has.
  lines = shown_by([] { EXPECT_EQ(dyn("BF", "abc"), "<null>"); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(returned -1)"), std::string::npos);
}

TEST_F(TransformTest, TransformStringChecksItsArguments) {
  char dest[16] = "old";
  EXPECT_EQ(transform_string(200, 1, nullptr, "abc", 3, dest, sizeof dest), 0);
  EXPECT_STREQ(dest, "");
  std::vector<std::string> lines = shown_by(
      [&] { EXPECT_EQ(transform_string(B64_xform, 2, nullptr, "abc", 3, dest, sizeof dest), 0); });
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("transform_string: type [3], encodingx [2], is not 1 or 0"),
            std::string::npos);
  EXPECT_EQ(transform_string(B64_xform, 1, nullptr, nullptr, 3, dest, sizeof dest), -1);
  EXPECT_EQ(transform_string(B64_xform, 1, nullptr, "abc", 3, nullptr, 0), -1);
}

// A full buffer cuts between whole units and still ends the text.
TEST_F(TransformTest, FullBufferCutsBetweenUnits) {
  ssize_t n = 0;
  EXPECT_EQ(run(URL_xform, 1, nullptr, "a b", 4, &n), "a");  // "%20" does not fit behind "a"
  EXPECT_EQ(n, 1);
  EXPECT_EQ(run(B64_xform, 1, nullptr, "abcdef", 8, &n), "YWJj");
  EXPECT_EQ(run(ENC_xform, 1, nullptr, "abc", 4, &n), "GB");
  EXPECT_EQ(run(NONE_xform, 1, nullptr, "abcdef", 4, &n), "abc");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(run(FISH64_xform, 1, nullptr, std::string(16, 'a'), 20, &n).size(), 12u);
  // The decoder rounds its room down to whole blocks of 8.
  EXPECT_EQ(run(FISH64_xform, 0, nullptr, std::string(24, '.'), 15, &n).size(), 8u);
}

TEST_F(TransformTest, SedRoundTripsAndLeavesRoomForItsNul) {
  int sed = lookup_transform("SED", nullptr, nullptr, nullptr);
  std::string text = "a secret message";
  std::string enciphered = run(sed, 1, "key", text);
  EXPECT_EQ(enciphered.size(), text.size());
  EXPECT_NE(enciphered, text);
  EXPECT_EQ(run(sed, 0, "key", enciphered), text);
  ssize_t n = 0;
  run(sed, 1, nullptr, text, 64, &n);
  EXPECT_EQ(n, -1);
  // Four bytes of room take three bytes and the NUL that the cipher writes.
  std::vector<char> dest(5, 'X');
  EXPECT_EQ(transform_string(sed, 1, "key", text.data(), text.size(), dest.data(), 4), 3);
  EXPECT_EQ(dest[3], '\0');
  EXPECT_EQ(dest[4], 'X');
}

TEST_F(TransformTest, IconvBySpecAndByListEntry) {
  int iconv_xform = lookup_transform("ICONV", nullptr, nullptr, nullptr);
  EXPECT_EQ(run(iconv_xform, 1, "ISO-8859-1/UTF-8", "caf\xe9"), "caf\xc3\xa9");
  EXPECT_EQ(run(iconv_xform, 0, "UTF-8/ISO-8859-1", "caf\xc3\xa9"), "caf\xe9");
  // Bytes that are not UTF-8 are skipped.
  EXPECT_EQ(run(iconv_xform, 1, "UTF-8/ISO-8859-1",
                "a\xff"
                "b"),
            "ab");
  EXPECT_EQ(run(iconv_xform, 1, "UTF-8/ISO-8859-1//TRANSLIT", "\xe2\x82\xac"), "EUR");
  EXPECT_EQ(run(iconv_xform, 1, "NO-SUCH-SET/UTF-8", "abc"), "");

  Iconv_stuff entry = {nullptr, nullptr, nullptr};
  ASSERT_EQ(my_iconv_open(&entry.forward, &entry.reverse, "ISO-8859-1/UTF-8"), 0);
  Iconv_stuff *list[2] = {nullptr, &entry};
  iconv_list = list;
  iconv_list_size = 2;
  EXPECT_EQ(run(iconv_xform, 1, "+1", "\xe9"), "\xc3\xa9");
  EXPECT_EQ(run(iconv_xform, 1, "-1", "\xc3\xa9"), "\xe9");
  x_debug |= kXdebugUnicode;
  std::vector<std::string> lines = shown_by([&] {
    EXPECT_EQ(run(iconv_xform, 1, "+0", "x"), "");
    EXPECT_EQ(run(iconv_xform, 1, "+7", "x"), "");
  });
  x_debug &= ~kXdebugUnicode;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("Unicode debug: iconv_recoder(): no such iconv identifier: 7"),
            std::string::npos);
  iconv_list = nullptr;
  iconv_list_size = 0;
  iconv_close(entry.forward);
  iconv_close(entry.reverse);
  EXPECT_EQ(my_iconv_open(&entry.forward, nullptr, "UTF-8"), 1);
}

}  // namespace
