// Sorted arrays: the prefix hash, the capacity rule, and the search over (hash, compare function).
#include "alist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "panic.h"

namespace {

// An alist that releases its items and slots when the test ends.
struct ScopedAlist {
  // Starts zeroed, with no items and no slots; the first insertion allocates the slots.
  alist array{};
  ScopedAlist(alist_func func, hash_type hash) {
    // Both must be set before the first add, because items are kept in order of hash and then of
    // this function.
    array.func = func;
    array.hash = hash;
  }
  // Releases the items but not their data, which is the caller's own text.
  ~ScopedAlist() {
    while (array.max > 0) alist_pop(&array, 0);
    // Comes after the pops, which still use the slots; emptying an array does not free them.
    new_free(&array.list);
  }
  // The name doubles as the data, so a test can read which item was found from the returned
  // pointer. The array keeps that pointer, so the text has to outlive the lookups that read it.
  void add(const char *name) { add_to_alist(&array, name, const_cast<char *>(name)); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (int i = 0; i < array.max; i++) out.push_back(array.list[i]->name);
    return out;
  }
};

// Compares bytes without folding case, and so goes with HASH_SENSITIVE: the hash and the function
// have to agree on the order.
int c_strncmp(const char *s1, const char *s2, size_t n) {
  return strncmp(s1, s2, n);
}

TEST(Alist, PrefixHashOfFirstFourBytes) {
  // The first byte lands in the highest bits, so "ab" gives 0x61620000, and the mask has FF for
  // each byte present. The insensitive hash folds to upper case by the RFC 1459 rule, where "{|}~"
  // becomes "[\]^". Bytes above 0x7F are left as they are and must not be sign-extended.
  struct {
    const char *name;
    uint32_t cs_hash;
    uint32_t ci_hash;
    uint32_t mask;
  } cases[] = {
      {"", 0, 0, 0},
      {"A", 0x41000000, 0x41000000, 0xFF000000},
      {"ab", 0x61620000, 0x41420000, 0xFFFF0000},
      {"abc", 0x61626300, 0x41424300, 0xFFFFFF00},
      {"abcd", 0x61626364, 0x41424344, 0xFFFFFFFF},
      {"abcdef", 0x61626364, 0x41424344, 0xFFFFFFFF},
      {"{|}~", 0x7B7C7D7E, 0x5B5C5D5E, 0xFFFFFFFF},
      {"\xE9t\xE9", 0xE974E900, 0xE954E900, 0xFFFFFF00},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // No row expects 1, so the function has to write the mask even for an empty name.
    uint32_t mask = 1;
    EXPECT_EQ(cs_alist_hash(c.name, &mask), c.cs_hash);
    EXPECT_EQ(mask, c.mask);
    mask = 1;
    EXPECT_EQ(ci_alist_hash(c.name, &mask), c.ci_hash);
    EXPECT_EQ(mask, c.mask);
  }
}

TEST(Alist, CapacityDoublesWithOneSlotLeftAndHalvesBelowAThird) {
  ScopedAlist a(my_strncmp, HASH_INSENSITIVE);
  std::vector<std::string> names;
  // All the names are made before any is added: a growing vector may move its strings, which would
  // leave the array holding dead data pointers.
  for (int i = 0; i < 30; i++) names.push_back("name" + std::to_string(100 + i));

  // {items after the insertion, total_max}
  const struct {
    // The array grows before it is full. With 5 of 6 slots used, the sixth insertion doubles the
    // capacity to 12, so max stays below total_max.
    int items;
    int total_max;
  } growth[] = {{1, 6}, {5, 6}, {6, 12}, {11, 12}, {12, 24}, {20, 24}};
  int added = 0;
  for (const auto &step : growth) {
    while (added < step.items) a.add(names[added++].c_str());
    EXPECT_EQ(a.array.max, step.items);
    EXPECT_EQ(a.array.total_max, step.total_max) << step.items << " items";
  }

  // With 24 slots, 8 items are exactly a third and nothing changes; the pop down to 7 halves them
  // to 12. In the same way 4 of 12 stays and 3 of 12 goes to 6, which is as low as it gets.
  const struct {
    int items;
    int total_max;
  } shrink[] = {{8, 24}, {7, 12}, {4, 12}, {3, 6}, {0, 6}};
  for (const auto &step : shrink) {
    while (a.array.max > step.items) alist_pop(&a.array, a.array.max - 1);
    EXPECT_EQ(a.array.total_max, step.total_max) << step.items << " items";
  }
  a.add("again");  // an emptied array is reused as it is
  EXPECT_EQ(a.array.total_max, 6);
}

TEST(Alist, AddingAnExistingNameReplacesIt) {
  ScopedAlist a(my_strncmp, HASH_INSENSITIVE);
  int first = 1, second = 2;
  EXPECT_EQ(add_to_alist(&a.array, "ABC", &first), nullptr);
  // The names are equal once case is folded, so the new item takes the slot and the old data is
  // handed back; the caller would otherwise lose its last pointer to it.
  EXPECT_EQ(add_to_alist(&a.array, "abc", &second), &first);
  EXPECT_EQ(a.array.max, 1);
  EXPECT_EQ(alist_lookup(&a.array, "ABC", 0, 0), &second);
  // The stored name is replaced along with the data.
  EXPECT_STREQ(a.array.list[0]->name, "abc");
}

TEST(Alist, SearchReportsPrefixRuns) {
  ScopedAlist a(my_strncmp, HASH_INSENSITIVE);
  for (const char *name : {"ABD", "AB", "ABC"}) a.add(name);
  ASSERT_EQ(a.names(), (std::vector<std::string>{"AB", "ABC", "ABD"}));

  // A negative cnt means an item equals the key, a positive one that items only begin with it; the
  // size counts all items with that prefix. "AB" gives -3 for itself, ABC and ABD, while "A" gives
  // 3. With cnt 0, loc is where the key would be inserted: "ABCD" belongs at 2, between ABC and
  // ABD.
  struct {
    const char *key;
    int cnt;
    int loc;
    const char *data;  // the first match's name, null when none
  } cases[] = {
      {"AB", -3, 0, "AB"},    {"ab", -3, 0, "AB"},     {"A", 3, 0, "AB"},     {"abc", -1, 1, "ABC"},
      {"ABE", 0, 3, nullptr}, {"AC", 0, 3, nullptr},   {"AA", 0, 0, nullptr}, {"", 3, 0, "AB"},
      {"B", 0, 3, nullptr},   {"ABCD", 0, 2, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.key);
    // Neither value occurs in the table, so a result the search forgot to write is noticed.
    int cnt = 99, loc = 99;
    void *data = find_alist_item(&a.array, c.key, &cnt, &loc);
    EXPECT_EQ(cnt, c.cnt);
    EXPECT_EQ(loc, c.loc);
    if (c.data)
      EXPECT_STREQ(static_cast<const char *>(data), c.data);
    else
      EXPECT_EQ(data, nullptr);
  }
}

TEST(Alist, LookupAndRemovalByCompareFunction) {
  ScopedAlist symbols(my_strncmp, HASH_INSENSITIVE);
  for (const char *name : {"FOO", "NICK[", "FOOBAR", "ALPHA"}) symbols.add(name);
  // alist_stricmp compares whole names, so a prefix does not match here even when wild is set.
  ScopedAlist notify(alist_stricmp, HASH_INSENSITIVE);
  for (const char *name : {"Bob", "Bobby"}) notify.add(name);
  // With case kept, PREFIX and prefix are two separate items.
  ScopedAlist tokens(c_strncmp, HASH_SENSITIVE);
  for (const char *name : {"PREFIX", "CHANTYPES", "prefix"}) tokens.add(name);

  struct {
    const char *description;
    alist *array;
    const char *key;
    // Nonzero accepts an item that merely begins with the key.
    int wild;
    const char *found;
  } cases[] = {
      {"folds case", &symbols.array, "foo", 0, "FOO"},
      {"RFC 1459 brace", &symbols.array, "nick{", 0, "NICK["},
      {"exact only without wild", &symbols.array, "FOOB", 0, nullptr},
      {"first prefix match with wild", &symbols.array, "FOOB", 1, "FOOBAR"},
      {"one byte key, wild", &symbols.array, "a", 1, "ALPHA"},
      {"whole names only", &notify.array, "bob", 1, "Bob"},
      {"no prefix for whole names", &notify.array, "Bo", 1, nullptr},
      {"case-sensitive tokens", &tokens.array, "prefix", 0, "prefix"},
      {"case-sensitive miss", &tokens.array, "Prefix", 0, nullptr},
      {"case-sensitive prefix", &tokens.array, "CHAN", 1, "CHANTYPES"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.description);
    void *data = alist_lookup(c.array, c.key, c.wild, 0);
    if (c.found)
      EXPECT_STREQ(static_cast<const char *>(data), c.found);
    else
      EXPECT_EQ(data, nullptr);
  }

  // Removal takes only an item equal to the key and hands back its data.
  EXPECT_EQ(remove_from_alist(&symbols.array, "FOOB"), nullptr);
  // The last argument takes the found item out of the array; the result is its data.
  EXPECT_STREQ(static_cast<const char *>(alist_lookup(&symbols.array, "foobar", 0, 1)), "FOOBAR");
  EXPECT_EQ(symbols.names(), (std::vector<std::string>{"ALPHA", "FOO", "NICK["}));
}

// Names of every length around the four hashed bytes, in a scrambled order: the array stays in
// (hash, compare) order and every name is found exactly where it sits.
TEST(Alist, OrderHoldsOverManyInsertionsAndRemovals) {
  ScopedAlist a(my_strncmp, HASH_INSENSITIVE);
  const char *stems[] = {"",     "a",     "B",     "ab", "Ab{", "ab[x",
                         "abcd", "ABCDE", "abcdz", "z",  "~",   "^^"};
  // Twelve stems with four tails make 48 names, all different after case folding, as the null
  // result of each insertion confirms.
  std::vector<std::string> names;
  for (const char *stem : stems)
    for (const char *tail : {"", "q", "Q0", "qq9"}) names.push_back(std::string(stem) + tail);
  for (size_t i = 0; i < names.size(); i++) {
    // 17 has no factor in common with 48, so the steps reach each name exactly once; the 5 in the
    // removal loop works the same way.
    std::string &name = names[(i * 17) % names.size()];
    EXPECT_EQ(add_to_alist(&a.array, name.c_str(), name.data()), nullptr) << name;
    EXPECT_EQ(a.array.max, static_cast<int>(i) + 1);
  }
  for (int i = 1; i < a.array.max; i++) {
    const alist_item *prev = a.array.list[i - 1], *item = a.array.list[i];
    // The hash decides first and the compare function only breaks ties, with SIZE_MAX standing for
    // no length limit. The strict comparison also rules out equal neighbours.
    ASSERT_TRUE(prev->hash < item->hash ||
                (prev->hash == item->hash && my_strncmp(prev->name, item->name, SIZE_MAX) < 0))
        << prev->name << " before " << item->name;
  }
  for (int i = 0; i < a.array.max; i++) {
    int cnt = 0, loc = -1;
    find_alist_item(&a.array, a.array.list[i]->name, &cnt, &loc);
    // Negative means an exact match; a positive count would be only a prefix match.
    EXPECT_LT(cnt, 0) << a.array.list[i]->name;
    EXPECT_EQ(loc, i) << a.array.list[i]->name;
  }
  int total = a.array.max;
  for (size_t i = 0; i < names.size(); i++) {
    const std::string &name = names[(i * 5) % names.size()];
    int cnt = 0, loc = -1;
    find_alist_item(&a.array, name.c_str(), &cnt, &loc);
    if (cnt < 0) {
      // Compares addresses, not text: the data handed back must be the pointer stored for this
      // very name.
      EXPECT_EQ(alist_lookup(&a.array, name.c_str(), 0, 1), name.c_str());
      total--;
    }
    EXPECT_EQ(a.array.max, total);
    EXPECT_EQ(alist_lookup(&a.array, name.c_str(), 0, 0), nullptr) << name;
  }
  EXPECT_EQ(a.array.max, 0);
}

TEST(Alist, OutOfRangeIndicesGiveNull) {
  ScopedAlist a(my_strncmp, HASH_INSENSITIVE);
  // Nothing has been added yet, so this also covers an array without slots.
  EXPECT_EQ(remove_from_alist(&a.array, "x"), nullptr);
  a.add("one");
  // max is the first index past the end, since items occupy 0 to max - 1.
  EXPECT_EQ(get_alist_item(&a.array, a.array.max), nullptr);
  EXPECT_EQ(get_alist_item(&a.array, -1), nullptr);
  EXPECT_EQ(alist_pop(&a.array, -1), nullptr);
  EXPECT_EQ(alist_pop(&a.array, 1), nullptr);
  EXPECT_EQ(a.array.max, 1);
  EXPECT_STREQ(static_cast<const char *>(get_alist_item(&a.array, 0)), "one");
}

TEST(Alist, BrokenCapacityPanics) {
  ScopedAlist a(my_strncmp, HASH_INSENSITIVE);
  a.add("one");
  a.array.max = 7;  // more items than slots
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  // Returns false when the function was abandoned by a panic instead of returning normally.
  bool completed = panic_recovery_point([&] { a.add("two"); });
  std::string err = testing::internal::GetCapturedStderr() + testing::internal::GetCapturedStdout();
  EXPECT_FALSE(completed);
  EXPECT_NE(err.find("alist->max < alist->total_max"), std::string::npos) << err;
  // Puts back the real count, or the destructor would pop six slots that were never filled.
  a.array.max = 1;
}

}  // namespace
