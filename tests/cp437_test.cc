// Code page 437 to UTF-8 with the built-in table, checked against the C library's iconv.
#include "cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "alloc.h"
#include "recode.h"

namespace {

std::string converted(const std::string &bytes, size_t *outlen = nullptr) {
  size_t len = 0;
  char *text = cp437_to_utf8(bytes.data(), bytes.size(), &len);
  std::string result = text;
  EXPECT_EQ(len, result.size() + 1);
  new_free(&text);
  if (outlen) *outlen = len;
  return result;
}

TEST(Cp437, SpecialBytes) {
  EXPECT_EQ(converted("\x7f"), "\xe2\x8c\x82");  // U+2302, not DEL
  EXPECT_EQ(converted("A\x01"
                      "B"),
            "A\x01"
            "B");                                      // control bytes stay themselves
  EXPECT_EQ(converted(std::string("a\0b", 3)), "ab");  // a NUL gives nothing
  size_t len = 0;
  EXPECT_EQ(converted("", &len), "");
  EXPECT_EQ(len, 1u);
  EXPECT_EQ(converted("\x80\xe1\xfe"), "\xc3\x87\xc3\x9f\xe2\x96\xa0");  // Ç ß ■
}

// The upper half equals the C library's CP437 where it has one.
TEST(Cp437, UpperHalfMatchesIconv) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 in iconv";
  for (int byte = 0x80; byte < 0x100; byte++) {
    char in[1] = {static_cast<char>(byte)}, out[8] = {};
    char *in_at = in, *out_at = out;
    size_t in_left = 1, out_left = sizeof out - 1;
    ASSERT_NE(iconv(cd, &in_at, &in_left, &out_at, &out_left), static_cast<size_t>(-1)) << byte;
    EXPECT_EQ(converted(std::string(1, static_cast<char>(byte))), out) << byte;
  }
  iconv_close(cd);
}

TEST(Cp437, RecodeWithTheBuiltinTable) {
  char *data = static_cast<char *>(new_malloc(3));
  data[0] = 'x';
  data[1] = '\x81';
  data[2] = '\x7f';
  size_t bytes = 3;
  EXPECT_EQ(recode_with_iconv("cp437_builtin", nullptr, &data, &bytes), 7u);
  EXPECT_EQ(std::string(data, bytes), std::string("x\xc3\xbc\xe2\x8c\x82\0", 7));
  new_free(&data);
}

}  // namespace
