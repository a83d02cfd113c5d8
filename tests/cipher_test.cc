// Message ciphers: SED, the EVP block ciphers against published vectors, the padding check, the
// cipher settings of correspondents, the external program, and the cipher transforms.
#include "cipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "panic.h"
#include "ssl.h"
#include "test_output.h"
#include "transform.h"
#include "vars.h"

namespace {

std::string from_hex(const std::string &hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

class CipherTest : public testing::Test {
 protected:
  void SetUp() override {
    init_variables_stage1();
    init_transforms();
    ASSERT_EQ(ssl_load_providers(), 0);
  }

  // A correspondent's setting of the type with the key, as the encryption command makes it.
  list_stru *setting(int type, const std::string &key, const char *prog = nullptr) {
    key_ = key;
    prog_ = prog ? prog : "";
    crypt_ = {
        nullptr, key_.data(), static_cast<int>(key_.size()), type, prog ? prog_.data() : nullptr,
        1};
    node_ = {nullptr, nullptr, &crypt_};
    return &node_;
  }

  static std::string take(char *block, size_t len) {
    if (!block) return "<null>";
    std::string bytes(block, len);
    new_free(&block);
    return bytes;
  }

  std::string cipher(list_stru *node, const std::string &text) {
    size_t len = 99;
    char *block = cipher_message(text.data(), text.size(), node, &len);
    if (!block) {
      EXPECT_EQ(len, 0u);
    }
    return take(block, len);
  }
  std::string decipher(list_stru *node, const std::string &bytes) {
    size_t len = 99;
    char *block = decipher_message(bytes.data(), bytes.size(), node, &len);
    if (block) {
      EXPECT_EQ(block[len], 0);
    }
    return take(block, len);
  }

  // A transform by name with a key, in a buffer of the table's recommended size.
  static std::string xform(const char *name, int encode, const char *key, const std::string &in,
                           ssize_t *result = nullptr) {
    int size = 0, overhead = 0;
    int type = lookup_transform(name, nullptr, &size, &overhead);
    EXPECT_GE(type, 0) << name;
    std::vector<char> dest(static_cast<size_t>(overhead) + in.size() * size);
    ssize_t n = transform_string(type, encode, key, in.data(), in.size(), dest.data(), dest.size());
    if (result) *result = n;
    return n > 0 ? std::string(dest.data(), static_cast<size_t>(n)) : "";
  }

  std::string key_, prog_;
  CryptStru crypt_{};
  list_stru node_{};
};

TEST_F(CipherTest, SedChainsAndReverses) {
  std::string key = "K";
  char buf[4] = {'a', 'b', 'c', 'X'};
  encrypt_sed(buf, 3, key.data(), 1);
  // x runs a, a^b, a^b^c; each is XORed with the key byte.
  EXPECT_EQ(buf[0], 'a' ^ 'K');
  EXPECT_EQ(buf[1], ('a' ^ 'b') ^ 'K');
  EXPECT_EQ(buf[2], ('a' ^ 'b' ^ 'c') ^ 'K');
  EXPECT_EQ(buf[3], '\0');
  decrypt_sed(buf, 3, key.data(), 1);
  EXPECT_STREQ(buf, "abc");

  char empty[1] = {'X'};
  encrypt_sed(empty, 0, "key", 3);
  EXPECT_EQ(empty[0], '\0');

  // The key ends at its first NUL and never reaches past keylen.
  char a[6] = "hello", b[6] = "hello";
  encrypt_sed(a, 5, "ab\0cd", 5);
  encrypt_sed(b, 5, "abXY", 2);
  EXPECT_EQ(std::string(a, 5), std::string(b, 5));
}

TEST_F(CipherTest, SedSettingsRoundTrip) {
  for (int type : {1, 2}) {
    list_stru *node = setting(type, "pass phrase");
    std::string enciphered = cipher(node, "meet at noon");
    EXPECT_EQ(enciphered.size(), 12u);
    EXPECT_NE(enciphered, "meet at noon");
    EXPECT_EQ(decipher(node, enciphered), "meet at noon") << type;
  }
}

// Published vectors: NIST SP 800-38A F.2.5 (AES-256-CBC), the Blowfish reference vector (ECB),
// RFC 2144 B.1 (CAST5, 128-bit key, one block under a zero IV in CBC).
TEST_F(CipherTest, DecipherEvpMatchesPublishedVectors) {
  struct Case {
    const char *what;
    const EVP_CIPHER *cipher;
    std::string key, iv, ciphertext, plaintext;
  } cases[] = {
      {"AES-256-CBC", EVP_aes_256_cbc(),
       from_hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
       from_hex("000102030405060708090a0b0c0d0e0f"),
       from_hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"),
       from_hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51")},
      {"BF-ECB", EVP_bf_ecb(), "abcdefghijklmnopqrstuvwxyz", "", from_hex("324ed0fef413a203"),
       "BLOWFISH"},
      {"CAST5-CBC", EVP_cast5_cbc(), from_hex("0123456712345678234567893456789a"),
       std::string(8, '\0'), from_hex("238b4fe5847e44b2"), from_hex("0123456789abcdef")},
  };
  for (const Case &c : cases) {
    std::string input = c.iv + c.ciphertext;
    int len = 0;
    char *block =
        decipher_evp(c.key.data(), static_cast<int>(c.key.size()), input.data(),
                     static_cast<int>(input.size()), c.cipher, &len, static_cast<int>(c.iv.size()));
    ASSERT_NE(block, nullptr) << c.what;
    EXPECT_EQ(std::string(block, c.iv.size()), c.iv) << c.what;
    EXPECT_EQ(take(block, c.iv.size() + len).substr(c.iv.size()), c.plaintext) << c.what;
  }
}

TEST_F(CipherTest, CipherEvpPutsAFreshIvInFront) {
  std::string key = from_hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
  std::string text = "sixteen bytes!!!";
  int len1 = 0, len2 = 0;
  char *a = cipher_evp(key.data(), 32, text.data(), 16, EVP_aes_256_cbc(), &len1, 16);
  char *b = cipher_evp(key.data(), 32, text.data(), 16, EVP_aes_256_cbc(), &len2, 16);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(len1, 16 + 32);  // the IV, the block, a whole block of padding
  EXPECT_EQ(len2, len1);
  EXPECT_NE(std::string(a, 16), std::string(b, 16));
  // The IV in front is the one used: the library deciphers the rest with it.
  EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
  unsigned char plain[64];
  int n = 0, m = 0;
  ASSERT_EQ(EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                               reinterpret_cast<const unsigned char *>(key.data()),
                               reinterpret_cast<unsigned char *>(a)),
            1);
  ASSERT_EQ(EVP_DecryptUpdate(ctx, plain, &n, reinterpret_cast<unsigned char *>(a) + 16, 32), 1);
  ASSERT_EQ(EVP_DecryptFinal_ex(ctx, plain + n, &m), 1);
  EVP_CIPHER_CTX_free(ctx);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(plain), n + m), text);
  new_free(&a);
  new_free(&b);
}

TEST_F(CipherTest, BlockSettingsRoundTripEveryLength) {
  struct Case {
    int type;
    std::string key;
    size_t iv;
    size_t block;
  } cases[] = {
      {3, "cast key", 8, 8},
      {4, "blowfish key", 8, 8},
      {5, std::string(32, 'k'), 16, 16},
      {6, std::string(32, 'q'), 16, 16},
      {7, "fish key", 0, 8},
  };
  for (const Case &c : cases) {
    list_stru *node = setting(c.type, c.key);
    // Lengths that are whole blocks keep no pad bytes behind the text.
    for (size_t len : {1u, 7u, 8u, 15u, 16u, 17u, 32u}) {
      std::string text(len, 'm');
      text[0] = 'A';
      std::string enciphered = cipher(node, text);
      EXPECT_EQ(enciphered.size(), c.iv + (len / c.block + 1) * c.block) << c.type << " " << len;
      EXPECT_EQ(decipher(node, enciphered), text) << c.type << " " << len;
    }
    if (c.iv) {
      EXPECT_NE(cipher(node, "same"), cipher(node, "same")) << c.type;
    }
  }
}

// A bad pad is a failure, never text: one flipped bit in the last pad byte. A message is not shown
// a word for it (its placeholder stands in); the transform says "bummer".
TEST_F(CipherTest, BadPaddingFails) {
  list_stru *node = setting(4, "blowfish key");
  std::string enciphered = cipher(node, "sixteen bytes!!!");
  ASSERT_EQ(enciphered.size(), 8u + 24u);
  enciphered[enciphered.size() - 9] ^= 1;  // the pad block's last byte becomes 9
  std::vector<std::string> lines =
      shown_by([&] { EXPECT_EQ(decipher(node, enciphered), "<null>"); });
  EXPECT_EQ(lines, std::vector<std::string>{});
  ssize_t n = -1;
  lines = shown_by([&] { EXPECT_EQ(xform("BF", 0, "blowfish key", enciphered, &n), ""); });
  EXPECT_EQ(n, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("bummer"), std::string::npos);
}

TEST_F(CipherTest, DecipherRefusesWrongLengths) {
  struct Case {
    int type;
    size_t len;
    const char *message;
  } cases[] = {
      {4, 15, "isn't multiple of 8! (is 15)"},  {3, 8, "doesn't contain message! (len is 8)"},
      {5, 24, "isn't multiple of 16! (is 24)"}, {6, 16, "doesn't contain message! (len is 16)"},
      {7, 4, "isn't multiple of 8! (is 4)"},
  };
  for (const Case &c : cases) {
    list_stru *node = setting(c.type, "key");
    std::vector<std::string> lines =
        shown_by([&] { EXPECT_EQ(decipher(node, std::string(c.len, 'z')), "<null>"); });
    ASSERT_EQ(lines.size(), 1u) << c.type;
    EXPECT_NE(lines[0].find("Encrypted message [" + std::string(c.len, 'z') + "] "),
              std::string::npos);
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
  }
}

TEST_F(CipherTest, ExternalProgramGetsKeyAndMessage) {
  char tmpl[] = "/tmp/zelk-cipher-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string prog = std::string(tmpl) + "/rot";
  // The key line is dropped; "encrypt" shifts letters one on, "decrypt" back.
  std::ofstream(prog) << "#!/bin/sh\n"
                         "read key\n"
                         "if [ \"$1\" = encrypt ]; then tr a-y b-z; else tr b-z a-y; fi\n";
  chmod(prog.c_str(), 0700);
  list_stru *node = setting(0, "secret", prog.c_str());
  EXPECT_EQ(cipher(node, "hello"), "ifmmp");
  EXPECT_EQ(decipher(node, "ifmmp"), "hello");
  unlink(prog.c_str());
  rmdir(tmpl);
}

TEST_F(CipherTest, UnknownTypePanics) {
  list_stru *node = setting(9, "key");
  bool finished = panic_recovery_point([&] { cipher(node, "text"); });
  EXPECT_FALSE(finished);
}

TEST_F(CipherTest, CipherTransformsRoundTrip) {
  for (const char *name : {"BF", "CAST", "AES", "AESSHA", "FISH"}) {
    for (size_t len : {1u, 8u, 16u, 31u, 100u}) {
      std::string text(len, 'x');
      ssize_t n = 0;
      std::string enciphered = xform(name, 1, "a key", text, &n);
      EXPECT_GT(n, 0) << name << " " << len;
      EXPECT_EQ(xform(name, 0, "a key", enciphered), text) << name << " " << len;
    }
    ssize_t n = 0;
    xform(name, 1, nullptr, "text", &n);
    EXPECT_EQ(n, -1) << name;
    xform(name, 1, "a key", "", &n);
    EXPECT_EQ(n, 0) << name;
  }
}

// AES cuts a long key to 32 bytes and pads a short one with NULs; AESSHA uses the key's digest.
TEST_F(CipherTest, AesKeysAreFittedTo32Bytes) {
  std::string long_key(40, 'k');
  std::string enciphered = xform("AES", 1, long_key.c_str(), "text");
  EXPECT_EQ(xform("AES", 0, std::string(32, 'k').c_str(), enciphered), "text");

  std::string padded = "short";
  padded.resize(32, '\0');
  list_stru *node = setting(5, padded);
  EXPECT_EQ(decipher(node, xform("AES", 1, "short", "text")), "text");

  unsigned char digest[32];
  EXPECT_EQ(EVP_Digest("pass", 4, digest, nullptr, EVP_sha256(), nullptr), 1);
  node = setting(6, std::string(reinterpret_cast<char *>(digest), 32));
  EXPECT_EQ(decipher(node, xform("AESSHA", 1, "pass", "text")), "text");
}

// A setting whose key is shorter than the cipher's fixed length is padded, never read past.
TEST_F(CipherTest, ShortKeysAreNotReadPastTheirEnd) {
  list_stru *node = setting(5, "short");
  std::string enciphered = cipher(node, "text");
  std::string padded = "short";
  padded.resize(32, '\0');
  EXPECT_EQ(decipher(setting(5, padded), enciphered), "text");
}

// An encoder given too small a buffer fails rather than hand out a cut ciphertext.
TEST_F(CipherTest, SmallBufferIsAFailure) {
  int bf = lookup_transform("BF", nullptr, nullptr, nullptr);
  char dest[20];
  EXPECT_EQ(transform_string(bf, 1, "key", "0123456789", 10, dest, sizeof dest), 0);
}

}  // namespace
