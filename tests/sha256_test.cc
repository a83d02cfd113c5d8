// SHA-256 against the published test vectors and across the padding boundaries.
#include "sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace {

// The length is passed explicitly, so zero bytes in data are hashed too, and the result becomes a
// std::string before the local buffer goes away.
std::string hex_of(const std::string &data) {
  char hex[kSha256HexSize];
  return sha256str(data.data(), data.size(), hex);
}

TEST(Sha256, StandardVectors) {
  struct Case {
    const char *what;
    std::string data;
    const char *digest;
  } cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"896 bits",
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
       "nopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {"a million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case &c : cases) EXPECT_EQ(hex_of(c.data), c.digest) << c.what;
}

// Lengths around the 56-byte point where the length field no longer fits in the last block,
// checked against the TLS library's digest.
TEST(Sha256, PaddingBoundaries) {
  // Padding adds one byte and an 8-byte length: 55 + 1 + 8 = 64 just fills a block, while 56
  // spills into a second. 119 and 120 repeat this one block later.
  for (size_t len : {1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129}) {
    std::string data(len, '\0');
    // The step 7 is odd, so values repeat only after 256 bytes and misplaced input shows up; i =
    // 37 gives 262, stored as 6.
    for (size_t i = 0; i < len; ++i) data[i] = static_cast<char>(i * 7 + 3);
    unsigned char expected[kSha256DigestSize];
    unsigned int expected_len = 0;
    ASSERT_EQ(EVP_Digest(data.data(), len, expected, &expected_len, EVP_sha256(), nullptr), 1);
    unsigned char digest[kSha256DigestSize];
    // Both sides are pointers: this checks that the caller's buffer is returned, not its contents.
    EXPECT_EQ(sha256(data.data(), len, digest), digest);
    // Explicit sizes keep a zero byte from cutting the comparison short.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(digest), sizeof digest),
              std::string(reinterpret_cast<char *>(expected), expected_len))
        << len;
  }
}

}  // namespace
