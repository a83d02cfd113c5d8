// Transforms, hashes and identifiers through the interpreter: $xform() chains (encode, decode,
// keyed ciphers, unknown names, growing results), $hash_32bit(), $uuid4(), $crypt() through
// libcrypt and $cp437test().
#include "func_xform.h"

#include <regex>
#include <string>

#include "func_hashes.h"
#include "ssl.h"
#include "string_functions.h"

namespace {

using FuncXform = StringFunctions;

TEST_F(FuncXform, ChainsOfTransforms) {
  const StringCase cases[] = {
      {"$xform(\"+B64\" abc)", "YWJj"},
      {"$xform(\"-B64\" YWJj)", "abc"},
      {"$xform(\"+B64 -B64\" abc)", "abc"},
      {"$xform(B64 abc)", "YWJj"},
      {"$xform(\"+NOSUCH\" abc)", "abc"},
      {"$xform(\"+URL\" a b&c)", "a%20b%26c"},
      {"$xform(\"+B64 +B64 +B64\" é)", "ZHpaclBRPT0="},
      {"$xform(\"+SHA256\" abc)",
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"$xform()", ""},
      {"$xform(\"+BF\")", ""},  // the key is missing
  };
  expect_all(cases);
}

TEST_F(FuncXform, KeyedCiphersRoundTrip) {
  ASSERT_EQ(ssl_load_providers(), 0);  // Blowfish is in the legacy provider
  EXPECT_EQ(result("$xform(\"+BF +B64 -B64 -BF\" secret secret hello world)"), "hello world");
  EXPECT_EQ(result("$xform(\"+AES +B64 -B64 -AES\" k1 \"k1\" 日本語 text)"), "日本語 text");
  EXPECT_NE(result("$xform(\"+SED +B64\" key hello)"), result("$xform(\"+B64\" hello)"));
}

// Sixteen doublings of a line that a fixed ten-fold buffer could never hold.
TEST_F(FuncXform, BuffersFollowTheChain) {
  std::string chain;
  for (int i = 0; i < 16; i++) chain += "+ENC ";
  std::string encoded = result("$xform(\"" + chain + "\" ab)");
  EXPECT_EQ(encoded.size(), size_t{2} << 16);
  std::string decode;
  for (int i = 0; i < 16; i++) decode += "-ENC ";
  run("ASSIGN ENCODED " + encoded);
  EXPECT_EQ(result("$xform(\"" + decode + "\" $ENCODED)"), "ab");
}

TEST_F(FuncXform, Hash32bit) {
  const StringCase cases[] = {
      {"$hash_32bit(abc)", "5468"},         {"$hash_32bit(ABC)", "5468"}, {"$hash_32bit()", "0"},
      {"$hash_32bit(abcdef 3)", "5468"},     // only the first three bytes
      {"$hash_32bit(abc 0)", "5468"},        // outside 1..64: 20
      {"$hash_32bit(\"\" 20 abc)", "5468"},  // an empty first word hashes the rest
  };
  expect_all(cases);
  EXPECT_NE(result("$hash_32bit(abcdefghijklmnopqrstuvwxyz)"),
            result("$hash_32bit(abcdefghijklmnopqrstuvwxyz 64)"));
}

TEST_F(FuncXform, Uuid4) {
  std::string dashed = result("$uuid4()");
  EXPECT_TRUE(std::regex_match(
      dashed, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << dashed;
  EXPECT_TRUE(std::regex_match(result("$uuid4(nodashes)"), std::regex("[0-9a-f]{32}")));
  EXPECT_NE(result("$uuid4()"), dashed);
}

TEST_F(FuncXform, CryptIsTheLibraryHash) {
  EXPECT_EQ(result("$crypt(word)"), "");
  EXPECT_EQ(result("$crypt()"), "");
  std::string sha512 = result("$crypt(password $$6$$saltsalt)");
  EXPECT_EQ(sha512.rfind("$6$saltsalt$", 0), 0u) << sha512;
  EXPECT_EQ(result("$crypt(password $$6$$saltsalt)"), sha512);
  EXPECT_NE(result("$crypt(other $$6$$saltsalt)"), sha512);
  EXPECT_EQ(result("$crypt(password !!)"), "");  // a salt the library refuses
}

TEST_F(FuncXform, Cp437testShowsAndReturnsTheTable) {
  std::vector<std::string> lines = run("ASSIGN RESULT [$cp437test()]");
  std::string table = result("$cp437test()");
  EXPECT_NE(table.find("\xE2\x8C\x82"), std::string::npos);  // 0x7F: U+2302
  EXPECT_NE(table.find("ABC"), std::string::npos);
  EXPECT_NE(table.find("\xC3\x87"), std::string::npos);  // 0x80: Ç
  ASSERT_FALSE(lines.empty());
}

}  // namespace
