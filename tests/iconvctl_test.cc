// $iconvctl(): entries keep their index, the first empty slot is reused, trailing empty slots are
// cut off (an emptied list has no slots at all), and the ICONV transform reads the entries by
// index.
#include "iconvctl.h"

#include "iconv_transform.h"
#include "string_functions.h"

namespace {

class IconvctlTest : public StringFunctions {
 protected:
  void TearDown() override {
    iconvctl_clear();
    StringFunctions::TearDown();
  }
};

TEST_F(IconvctlTest, SlotsAreReusedAndTrimmed) {
  const StringCase cases[] = {
      {"$iconvctl(SIZE)", ""},  // no slots yet: only ADD works
      {"$iconvctl(LIST)", ""},
      {"$iconvctl(ADD UTF-8/ISO-8859-1)", "0"},
      {"$iconvctl(A ISO-8859-1/UTF-8)", "1"},
      {"$iconvctl(ADD NO-SUCH-SET/UTF-8)", ""},
      {"$iconvctl(ADD nonsense)", ""},
      {"$iconvctl(SIZE)", "2"},
      {"$iconvctl(LIST)", "0 1"},
      {"$iconvctl(GET 1)", "ISO-8859-1/UTF-8"},
      {"$iconvctl(GET 2)", ""},
      {"$iconvctl(GET -1)", ""},
      {"$iconvctl(REMOVE 0)", "1"},
      {"$iconvctl(GET 0)", "0"},  // an emptied slot in the middle stays
      {"$iconvctl(SIZE)", "2"},
      {"$iconvctl(REMOVE 0)", "0"},
      {"$iconvctl(ADD UTF-8/UTF-16LE)", "0"},  // the first empty slot is reused
      {"$iconvctl(LIST)", "0 1"},
      {"$iconvctl(REMOVE 1)", "1"},
      {"$iconvctl(SIZE)", "1"},
      {"$iconvctl(REMOVE 0)", "1"},  // the last entry: the list is empty again
      {"$iconvctl(SIZE)", ""},
      {"$iconvctl(ADD UTF-8/ISO-8859-1)", "0"},
      {"$iconvctl(BOGUS)", ""},
      {"$iconvctl()", ""},
  };
  expect_all(cases);
}

TEST_F(IconvctlTest, TheTransformUsesEntriesByIndex) {
  EXPECT_EQ(result("$iconvctl(ADD UTF-8/ISO-8859-1)"), "0");
  EXPECT_EQ(iconv_list_size, 1);
  char out[16] = {};
  ssize_t n = iconv_recoder("\xC3\xA9", 2, "+0", 2, out, sizeof out);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(out[0], '\xE9');
}

}  // namespace
