// The hashed database files: the exact bytes of the two files, splits, walks, deletes, refused
// stores and the errors recorded.
#include "sdbm.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

sdbm_datum datum(const std::string &text) {
  return {const_cast<char *>(text.data()), static_cast<int>(text.size())};
}

std::string text_of(sdbm_datum item) {
  return item.dptr ? std::string(item.dptr, static_cast<size_t>(item.dsize)) : "<null>";
}

std::string file_bytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A page as the format describes it, built from its pairs in insertion order.
std::string golden_page(const std::vector<std::pair<std::string, std::string>> &pairs) {
  std::string page(1024, '\0');
  auto put16 = [&](int index, int value) {
    page[2 * index] = static_cast<char>(value & 0xFF);
    page[2 * index + 1] = static_cast<char>(value >> 8);
  };
  int off = 1024, n = 0;
  for (const auto &[key, value] : pairs) {
    off -= static_cast<int>(key.size());
    page.replace(off, key.size(), key);
    put16(++n, off);
    off -= static_cast<int>(value.size());
    page.replace(off, value.size(), value);
    put16(++n, off);
  }
  put16(0, n);
  return page;
}

// What a page holds: the count, the offset table and the pair bytes; the free space between them
// keeps whatever a delete left there.
std::string live_part(const std::string &page) {
  auto get16 = [&](int index) {
    return static_cast<unsigned char>(page[2 * index]) |
           static_cast<unsigned char>(page[2 * index + 1]) << 8;
  };
  int n = get16(0);
  size_t table = 2 * static_cast<size_t>(n + 1), low = n ? get16(n) : 1024;
  return page.substr(0, table) + "|" + page.substr(low);
}

// The keys of a page of the file, in pair order (parsed by the format's rules).
std::vector<std::string> keys_of_page(const std::string &pag, size_t page) {
  std::vector<std::string> keys;
  if (pag.size() < (page + 1) * 1024) return keys;
  const char *p = pag.data() + page * 1024;
  auto get16 = [&](int index) {
    return static_cast<int16_t>(static_cast<unsigned char>(p[2 * index]) |
                                static_cast<unsigned char>(p[2 * index + 1]) << 8);
  };
  int n = get16(0), end = 1024;
  for (int i = 1; i < n; i += 2) {
    keys.emplace_back(p + get16(i), static_cast<size_t>(end - get16(i)));
    end = get16(i + 1);
  }
  return keys;
}

class SdbmTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zelk-sdbm-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    base_ = dir_ + "/db";
  }
  void TearDown() override {
    if (db_) sdbm_close(db_);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }

  SDBM *open_db(int flags = O_RDWR | O_CREAT) {
    if (db_) sdbm_close(db_);
    db_ = sdbm_open(base_.c_str(), flags, 0600);
    return db_;
  }
  int store(const std::string &key, const std::string &value, int flags = SDBM_INSERT) {
    return sdbm_store(db_, datum(key), datum(value), flags);
  }
  std::string fetch(const std::string &key) { return text_of(sdbm_fetch(db_, datum(key))); }
  std::vector<std::string> walk() {
    std::vector<std::string> keys;
    for (sdbm_datum key = sdbm_firstkey(db_); key.dptr; key = sdbm_nextkey(db_))
      keys.push_back(text_of(key));
    return keys;
  }

  std::string dir_, base_;
  SDBM *db_ = nullptr;
};

TEST(SdbmHash, SignedBytes) {
  EXPECT_EQ(sdbm__hash("abc", 3), 0x3025F862u);
  EXPECT_EQ(sdbm__hash("\xe9", 1), 0xFFFFFFE9u);
  EXPECT_EQ(sdbm__hash("abc", 0), 0u);
  // 0x80 counts as -128, not 128.
  EXPECT_EQ(sdbm__hash("a\x80", 2), static_cast<uint32_t>('a') * 65599u - 128u);
}

TEST_F(SdbmTest, NewDatabaseIsEmpty) {
  ASSERT_NE(open_db(), nullptr);
  EXPECT_EQ(file_bytes(base_ + ".dir"), "");
  EXPECT_EQ(file_bytes(base_ + ".pag"), "");
  EXPECT_EQ(fetch("anything"), "<null>");
  EXPECT_EQ(sdbm_firstkey(db_).dptr, nullptr);
  EXPECT_EQ(sdbm_error(db_), 0);
}

TEST_F(SdbmTest, PageBytesFollowTheFormat) {
  ASSERT_NE(open_db(), nullptr);
  EXPECT_EQ(store("abc", "1"), 0);
  EXPECT_EQ(store("de", "xyz"), 0);
  EXPECT_EQ(store("empty", ""), 0);
  EXPECT_EQ(file_bytes(base_ + ".pag"), golden_page({{"abc", "1"}, {"de", "xyz"}, {"empty", ""}}));
  EXPECT_EQ(file_bytes(base_ + ".dir"), "");  // nothing has split

  // Another handle reads what the first wrote.
  ASSERT_NE(open_db(O_RDONLY), nullptr);
  EXPECT_EQ(fetch("de"), "xyz");
  EXPECT_EQ(fetch("empty"), "");
  EXPECT_EQ(walk(), (std::vector<std::string>{"abc", "de", "empty"}));
}

// A database written from the format description alone is read back.
TEST_F(SdbmTest, ReadsAGoldenFile) {
  std::ofstream(base_ + ".pag", std::ios::binary) << golden_page({{"nick", "zelk"}, {"k", "v"}});
  std::ofstream(base_ + ".dir", std::ios::binary);
  ASSERT_NE(open_db(O_RDONLY), nullptr);
  EXPECT_EQ(fetch("nick"), "zelk");
  EXPECT_EQ(fetch("k"), "v");
  EXPECT_EQ(fetch("ni"), "<null>");
}

TEST_F(SdbmTest, InsertReplaceAndSizeLimits) {
  ASSERT_NE(open_db(), nullptr);
  EXPECT_EQ(store("key", "old"), 0);
  EXPECT_EQ(store("key", "new"), 1);
  EXPECT_EQ(fetch("key"), "old");
  EXPECT_EQ(store("key", "new", SDBM_REPLACE), 0);
  EXPECT_EQ(fetch("key"), "new");
  EXPECT_EQ(walk(), (std::vector<std::string>{"key"}));

  EXPECT_EQ(store(std::string(1000, 'k'), std::string(8, 'v')), 0);
  errno = 0;
  EXPECT_EQ(store(std::string(1000, 'K'), std::string(9, 'v')), -1);
  EXPECT_EQ(errno, EINVAL);
  errno = 0;
  EXPECT_EQ(sdbm_store(db_, {nullptr, 0}, datum("v"), SDBM_INSERT), -1);
  EXPECT_EQ(errno, EINVAL);
  std::string key = "k";
  EXPECT_EQ(sdbm_store(db_, datum(key), {key.data(), -1}, SDBM_INSERT), -1);
  EXPECT_EQ(sdbm_error(db_), 0);  // argument errors are not I/O failures

  ASSERT_NE(open_db(O_RDONLY), nullptr);
  errno = 0;
  EXPECT_EQ(store("other", "v"), -1);
  EXPECT_EQ(errno, EPERM);
  errno = 0;
  EXPECT_EQ(sdbm_delete(db_, datum("key")), -1);
  EXPECT_EQ(errno, EPERM);
}

TEST_F(SdbmTest, DeleteKeepsTheOtherPairsInOrder) {
  ASSERT_NE(open_db(), nullptr);
  ASSERT_EQ(store("one", "1"), 0);
  ASSERT_EQ(store("two", "22"), 0);
  ASSERT_EQ(store("three", "333"), 0);
  EXPECT_EQ(sdbm_delete(db_, datum("one")), 0);
  EXPECT_EQ(live_part(file_bytes(base_ + ".pag")),
            live_part(golden_page({{"two", "22"}, {"three", "333"}})));
  EXPECT_EQ(fetch("two"), "22");
  EXPECT_EQ(fetch("three"), "333");
  errno = 0;
  EXPECT_EQ(sdbm_delete(db_, datum("one")), -1);
  EXPECT_EQ(errno, 0);
  EXPECT_EQ(sdbm_delete(db_, datum("three")), 0);  // the last pair
  EXPECT_EQ(live_part(file_bytes(base_ + ".pag")), live_part(golden_page({{"two", "22"}})));
}

// Enough pairs split page 0: keys whose hash has bit 0 clear stay, the others go to page 1.
TEST_F(SdbmTest, SplitMovesKeysByHashBit) {
  ASSERT_NE(open_db(), nullptr);
  std::map<std::string, std::string> stored;
  std::string value(100, 'v');
  for (int i = 0; i < 12; i++) {
    std::string key = "key" + std::to_string(i);
    ASSERT_EQ(store(key, value), 0) << key;
    stored[key] = value;
  }
  std::string dir = file_bytes(base_ + ".dir");
  ASSERT_EQ(dir.size(), 4096u);
  EXPECT_EQ(dir[0] & 1, 1);  // node 0 has split
  std::string pag = file_bytes(base_ + ".pag");
  ASSERT_GE(pag.size(), 2048u);
  for (int page : {0, 1})
    for (const std::string &key : keys_of_page(pag, page))
      EXPECT_EQ(sdbm__hash(key.data(), static_cast<int>(key.size())) & 1u,
                static_cast<uint32_t>(page))
          << key;
  std::set<std::string> walked;
  for (const std::string &key : walk()) EXPECT_TRUE(walked.insert(key).second) << key;
  EXPECT_EQ(walked.size(), stored.size());
  for (const auto &[key, val] : stored) EXPECT_EQ(fetch(key), val) << key;
  EXPECT_EQ(sdbm_error(db_), 0);  // the walk ended cleanly
}

// Many pairs: every key survives the splits, the walk visits each once, deletes stay deleted.
TEST_F(SdbmTest, ManyPairsSurviveSplitsAndDeletes) {
  ASSERT_NE(open_db(), nullptr);
  for (int i = 0; i < 2000; i++)
    ASSERT_EQ(store("k" + std::to_string(i), std::string(i % 50, 'x') + std::to_string(i)), 0);
  for (int i = 0; i < 2000; i += 3) ASSERT_EQ(sdbm_delete(db_, datum("k" + std::to_string(i))), 0);
  ASSERT_NE(open_db(), nullptr);
  for (int i = 0; i < 2000; i++) {
    std::string key = "k" + std::to_string(i);
    EXPECT_EQ(fetch(key), i % 3 ? std::string(i % 50, 'x') + std::to_string(i) : "<null>");
  }
  errno = EBADF;  // whatever errno holds, a clean end of the walk records nothing
  std::vector<std::string> keys = walk();
  EXPECT_EQ(keys.size(), 2000u - 667u);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
  EXPECT_EQ(sdbm_error(db_), 0);
}

// Two pairs that cannot share a page and whose hashes agree in their low 15 bits (all set): the
// first store gives up after 10 splits (ERANGE), the next goes on down to node 65534, which lives
// in the directory's second block.
TEST_F(SdbmTest, DeepSplitsAreRefusedThenGrowTheDirectory) {
  std::vector<std::string> keys;
  for (int i = 0; keys.size() < 2; i++) {
    std::string key = "deep" + std::to_string(i);
    uint32_t h = sdbm__hash(key.data(), static_cast<int>(key.size()));
    if ((h & 0x7FFF) != 0x7FFF) continue;
    if (keys.empty() ||
        ((h ^ sdbm__hash(keys[0].data(), static_cast<int>(keys[0].size()))) & 0x8000))
      keys.push_back(key);
  }
  ASSERT_NE(open_db(), nullptr);
  std::string big(600, 'b');
  ASSERT_EQ(store(keys[0], big), 0);
  errno = 0;
  EXPECT_EQ(store(keys[1], big), -1);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(sdbm_error(db_), ERANGE);
  EXPECT_EQ(file_bytes(base_ + ".dir").size(), 4096u);
  EXPECT_EQ(store(keys[1], big), 0);
  EXPECT_EQ(fetch(keys[0]), big);
  EXPECT_EQ(fetch(keys[1]), big);

  std::string dir = file_bytes(base_ + ".dir");
  ASSERT_EQ(dir.size(), 8192u);
  // Nodes 0, 2, 6, ... 2^(d+1) - 2 for depths 0 to 14 in the first block, 65534 in the second.
  std::string expected(8192, '\0');
  for (int d = 0; d <= 15; d++) {
    int node = (1 << (d + 1)) - 2;
    expected[node / 8] = static_cast<char>(expected[node / 8] | (1 << (node % 8)));
  }
  EXPECT_EQ(dir, expected);
  EXPECT_EQ(std::string(dir.data() + 4096, 4095), std::string(4095, '\0'));

  ASSERT_NE(open_db(O_RDONLY), nullptr);
  EXPECT_EQ(fetch(keys[1]), big);
}

// A replacement that finds no room (two big pairs whose hashes agree in their low 12 bits cannot
// be split apart in time) fails and leaves the old pair as it was, on disk too.
TEST_F(SdbmTest, FailedReplacementKeepsTheOldPair) {
  std::string first = "key0", second;
  uint32_t low = sdbm__hash(first.data(), 4) & 0xFFF;
  for (int i = 1; second.empty(); i++) {
    std::string key = "key" + std::to_string(i);
    if ((sdbm__hash(key.data(), static_cast<int>(key.size())) & 0xFFF) == low) second = key;
  }
  ASSERT_NE(open_db(), nullptr);
  std::string old_value(480, 'o'), other(480, 't');
  ASSERT_EQ(store(first, old_value), 0);
  ASSERT_EQ(store(second, other), 0);
  errno = 0;
  EXPECT_EQ(store(first, std::string(600, 'n'), SDBM_REPLACE), -1);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(fetch(first), old_value);
  ASSERT_NE(open_db(), nullptr);
  EXPECT_EQ(fetch(first), old_value);
  EXPECT_EQ(fetch(second), other);
  EXPECT_EQ(store(first, "short", SDBM_REPLACE), 0);
  EXPECT_EQ(fetch(first), "short");
}

TEST_F(SdbmTest, OpenAndArgumentErrors) {
  errno = 0;
  EXPECT_EQ(sdbm_open("", O_RDWR, 0), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(sdbm_open((dir_ + "/missing").c_str(), O_RDONLY, 0), nullptr);
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_EQ(sdbm_fetch(nullptr, datum("k")).dptr, nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(sdbm_error(nullptr), -1);
  errno = 0;
  sdbm_close(nullptr);
  EXPECT_EQ(errno, EINVAL);

  // O_WRONLY opens for reading too.
  ASSERT_NE(open_db(O_WRONLY | O_CREAT), nullptr);
  EXPECT_EQ(store("k", "v"), 0);
  EXPECT_EQ(fetch("k"), "v");
}

// A page whose offsets point outside it is refused, and the failure recorded.
TEST_F(SdbmTest, CorruptPageIsAnIoFailure) {
  std::string page = golden_page({{"key", "value"}});
  page[2] = 0x10;  // the key now starts beyond the page's end
  page[3] = 0x04;
  std::ofstream(base_ + ".pag", std::ios::binary) << page;
  ASSERT_NE(open_db(), nullptr);
  EXPECT_EQ(fetch("key"), "<null>");
  EXPECT_EQ(sdbm_error(db_), EIO);
  EXPECT_EQ(store("key", "v"), -1);
  EXPECT_EQ(sdbm_firstkey(db_).dptr, nullptr);
}

// Damaged pages are refused with EIO by a lookup, a store and a walk, never handed on.
TEST_F(SdbmTest, DamagedPagesAreIoFailures) {
  auto shorts = [](std::initializer_list<int> values) {
    std::string page(1024, '\0');
    int i = 0;
    for (int value : values) {
      page[2 * i] = static_cast<char>(value & 0xFF);
      page[2 * i + 1] = static_cast<char>(value >> 8);
      i++;
    }
    return page;
  };
  struct Case {
    const char *what;
    std::string pag;
  } cases[] = {
      {"empty keys at the page's end", shorts({4, 1024, 1024, 1024, 1024})},
      {"an empty second key", shorts({4, 1020, 1020, 1020, 1016})},
      {"an odd count", shorts({3, 1020, 1016, 1012})},
      {"a page the file holds only part of", golden_page({{"key", "value"}}).substr(0, 1000)},
  };
  for (const Case &c : cases) {
    std::ofstream(base_ + ".pag", std::ios::binary | std::ios::trunc) << c.pag;
    std::ofstream(base_ + ".dir", std::ios::binary | std::ios::trunc);
    ASSERT_NE(open_db(), nullptr) << c.what;
    EXPECT_EQ(sdbm_firstkey(db_).dptr, nullptr) << c.what;
    EXPECT_EQ(sdbm_error(db_), EIO) << c.what;
    ASSERT_NE(open_db(), nullptr) << c.what;
    EXPECT_EQ(fetch("key"), "<null>") << c.what;
    EXPECT_EQ(sdbm_error(db_), EIO) << c.what;
    ASSERT_NE(open_db(), nullptr) << c.what;
    EXPECT_EQ(store("key", "v"), -1) << c.what;
    EXPECT_EQ(sdbm_error(db_), EIO) << c.what;
  }
}

// A .pag cut short of pages its directory has: the walk and the lookups that reach a missing page
// report EIO instead of losing the keys quietly; the pages still there read as before.
TEST_F(SdbmTest, APagCutShortIsAnIoFailure) {
  ASSERT_NE(open_db(), nullptr);
  for (int i = 0; i < 400; i++)
    ASSERT_EQ(store("key" + std::to_string(i), std::string(40, 'v')), 0);
  std::string pag = file_bytes(base_ + ".pag");
  ASSERT_GE(pag.size(), 8 * 1024u);
  size_t kept = pag.size() / 1024 / 2 * 1024;
  ASSERT_NE(open_db(O_RDONLY), nullptr);
  ASSERT_EQ(truncate((base_ + ".pag").c_str(), static_cast<off_t>(kept)), 0);

  std::vector<std::string> keys = walk();
  EXPECT_LT(keys.size(), 400u);
  EXPECT_EQ(sdbm_error(db_), EIO);

  int found = 0, missing = 0;
  for (int i = 0; i < 400; i++) {
    ASSERT_NE(open_db(O_RDONLY), nullptr);
    std::string key = "key" + std::to_string(i);
    if (fetch(key) == std::string(40, 'v')) {
      found++;
      EXPECT_EQ(sdbm_error(db_), 0) << key;
    } else {
      missing++;
      EXPECT_EQ(sdbm_error(db_), EIO) << key;
    }
  }
  EXPECT_EQ(found, static_cast<int>(keys.size()));
  EXPECT_GT(missing, 0);
}

}  // namespace
