// Indexed arrays through the interpreter: setting, getting and deleting items, the sorted index
// and its positions, finding, matching, the listings, and a randomised check that the index stays
// a sorted permutation of the items whatever sequence of sets and deletions made them.
#include "indexed_arrays.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "script_functions.h"

namespace {

// A function call as the interpreter makes it, e.g. call("SETITEM(fruits 0 apple)").
std::string call(const std::string &text) {
  char *name = malloc_strcdup(1, text.c_str());
  char *result = call_function(name, "");
  std::string value = result;
  new_free(&result);
  new_free(&name);
  return value;
}

class IndexedArrays : public ScriptFunctions {
 protected:
  void TearDown() override {
    // The arrays live for the whole run: remove the ones a test made.
    for (std::string names = call("GETARRAYS()"); !names.empty(); names = call("GETARRAYS()")) {
      std::istringstream words(names);
      for (std::string name; words >> name;) call("DELARRAY(" + name + ")");
    }
    ScriptFunctions::TearDown();
  }

  struct Case {
    const char *text;
    const char *expected;
  };
  void expect_echoes(const std::vector<Case> &cases) {
    for (const Case &c : cases)
      EXPECT_EQ(echo(std::string("[") + c.text + "]"), std::string("[") + c.expected + "]")
          << c.text;
  }
};

TEST_F(IndexedArrays, SettingAndGettingItems) {
  expect_echoes({
      {"$setitem(fruits 0 apple)", "1"},
      {"$setitem(fruits 1 banana)", "2"},
      {"$setitem(fruits 1 cherry)", "0"},
      {"$setitem(fruits 5 x)", "-2"},
      {"$setitem(fruits 99999999999 x)", "-2"},
      {"$setitem(nosuch 3 x)", "-1"},
      {"$setitem(fruits -1 x)", "-1"},
      {"$setitem(fruits)", "-1"},
      {"$setitem()", "-1"},
      {"$getitem(fruits 0 1 9)", "apple cherry"},
      {"$getitem(FRUITS 1 -1 0)", "cherry apple"},  // names in any case
      {"$getitem(nosuch 0)", ""},
      {"$igetitem(fruits 0)", "apple"},
      {"$igetitem(fruits 1 0 2)", "cherry apple"},
      {"$numitems(fruits)", "2"},
      {"$numitems(nosuch)", "0"},
      {"$numarrays()", "1"},
      {"$listarray(fruits \", \")", "apple, cherry"},
      {"$listarray(fruits)", "apple cherry"},
      {"$listarray(nosuch)", ""},
      {"$setitem(fruits 2 banana split)", "2"},  // the text is the rest, blanks and all
      {"$getitem(fruits 2)", "banana split"},
      {"$igetitem(fruits 0 1 2)", "apple banana split cherry"},
      {"$setitem(fruits 0 zucchini)", "0"},  // a replaced item moves in the index
      {"$igetitem(fruits 0 1 2)", "banana split cherry zucchini"},
      {"$itemtoindex(fruits 0 1 2 3)", "2 1 0 -2"},
      {"$indextoitem(fruits 0 1 2 -1)", "2 1 0 -2"},
      {"$indextoitem(fruits)", "-2"},
      {"$itemtoindex(nosuch 0)", "-1"},
  });
}

TEST_F(IndexedArrays, FindingIsExactAndCaseSensitive) {
  int n = 0;
  for (const char *item : {"pear", "apple", "fig", "apple", "apricot", "plum"})
    call("USETITEM(f " + std::to_string(n++) + " " + item + ")");
  ASSERT_EQ(call("LISTARRAY(f)"), "pear apple fig apple apricot plum");
  expect_echoes({
      {"$igetitem(f 0 1 2 3 4 5)", "apple apple apricot fig pear plum"},
      {"$indextoitem(f 0 1 2 3 4 5)", "1 3 4 2 0 5"},  // equal texts by item number
      {"$finditem(f fig)", "2"},
      {"$finditem(F Fig)", "-2"},
      {"$finditem(f)", "-1"},
      {"$finditem(nosuch fig)", "-1"},
      {"$ifinditem(f fig)", "3"},
      {"$ifindfirst(f apple)", "0"},
      {"$ifindfirst(f kiwi)", "-2"},
      {"$ifindfirst(f)", "-1"},
      {"$finditems(f apr)", "4"},
      {"$ifinditems(f pl)", "5"},
      {"$finditems(f b)", "-3"},    // ~2: it would be sorted in before "fig", item 2
      {"$ifinditems(f b)", "-4"},   // ~3: the place of "fig"
      {"$finditems(f zz)", "-7"},   // past the last item: ~6, the count
      {"$ifinditems(f zz)", "-7"},  // ~6
      {"$finditems(f)", "-1"},
  });
}

TEST_F(IndexedArrays, MatchingItemsAndPatterns) {
  int n = 0;
  for (const char *item : {"*.txt", "readme.txt", "*", "notes.md", "read*"})
    call("SETITEM(m " + std::to_string(n++) + " " + item + ")");
  expect_echoes({
      {"$matchitem(m *.txt)", "0"},  // "*.txt" matches itself best
      {"$matchitem(m read*)", "1"},
      {"$matchitem(m *.none)", "-2"},
      {"$matchitem(nosuch *)", "-1"},
      {"$gettmatch(m *.md)", "notes.md"},
      {"$gettmatch(m *.none)", "-2"},
      {"$gettmatch(nosuch x)", "-1"},
      {"$rmatchitem(m readme.txt)", "1"},  // the item itself scores highest
      {"$rmatchitem(m other)", "2"},
      {"$getmatches(m *.txt)", "0 1"},
      {"$getmatches(m zzz)", ""},
      {"$getrmatches(m readme.txt)", "0 1 2 4"},
      {"$igetmatches(m *.txt)", "1 4"},  // sorted: * *.txt notes.md read* readme.txt
      {"$igetrmatches(m readme.txt)", "0 1 3 4"},
  });
}

TEST_F(IndexedArrays, DeletingItemsAndArrays) {
  auto make = [](const std::string &name) {
    call("SETITEM(" + name + " 0 a)");
    call("SETITEM(" + name + " 1 b)");
    call("SETITEM(" + name + " 2 c)");
  };
  make("one");
  make("all");
  expect_echoes({
      {"$delitem(one 0 1)", "0"},  // a, then the new item 1 (c)
      {"$listarray(one)", "b"},
      {"$delitems(all 0 1 0 7)", "0"},  // a and b by their numbers before the call
      {"$listarray(all)", "c"},
      {"$igetitem(all 0)", "c"},
      {"$delitem(one 5 -1)", "-2"},
      {"$delitems(one)", "-2"},
      {"$delitem(nosuch 0)", "-1"},
      {"$delitems(nosuch 0)", "-1"},
      {"$numarrays()", "2"},
      {"$delitem(one 0 0)", "0"},  // the only item: the array goes, the rest is ignored
      {"$numarrays()", "1"},
      {"$numitems(one)", "0"},
      {"$setitem(one 1 x)", "-1"},  // gone: only item 0 makes it again
      {"$delarray(all)", "0"},
      {"$delarray(all)", "-1"},
      {"$numarrays()", "0"},
  });
  make("three");
  EXPECT_EQ(call("DELITEMS(three 2 0 1)"), "0");
  EXPECT_EQ(call("NUMARRAYS()"), "0");
}

TEST_F(IndexedArrays, ArrayNamesAreListedInOrder) {
  for (const char *name : {"zeta", "Alpha", "mid", "alpine"})
    call(std::string("SETITEM(") + name + " 0 x)");
  expect_echoes({
      {"$getarrays()", "ALPHA ALPINE MID ZETA"},
      {"$getarrays(al*)", "ALPHA ALPINE"},
      {"$getarrays(none*)", ""},
      {"$numarrays()", "4"},
  });
  call("DELARRAY(alpha)");
  EXPECT_EQ(call("GETARRAYS()"), "ALPINE MID ZETA");
  EXPECT_EQ(call("GETITEM(zeta 0)"), "x");  // the tables still line up after a removal
  EXPECT_EQ(call("SETITEM(mid 1 y)"), "2");
  EXPECT_EQ(call("LISTARRAY(mid)"), "x y");
}

// What an array must hold: items in order, and an index that is a permutation of the item
// numbers in the order of their text, equal texts by number.
void expect_consistent(const std::vector<std::string> &model, const std::string &context) {
  std::string size = std::to_string(model.size());
  ASSERT_EQ(call("NUMITEMS(r)"), size) << context;
  if (model.empty()) return;
  std::string joined;
  for (const std::string &item : model) joined += (joined.empty() ? "" : "|") + item;
  ASSERT_EQ(call("LISTARRAY(r |)"), joined) << context;

  std::string positions;
  for (size_t k = 0; k < model.size(); k++) positions += " " + std::to_string(k);
  std::istringstream numbers(call("INDEXTOITEM(r" + positions + ")"));
  std::vector<int> index;
  for (int number; numbers >> number;) index.push_back(number);
  ASSERT_EQ(index.size(), model.size()) << context;
  std::vector<int> sorted = index;
  std::sort(sorted.begin(), sorted.end());
  for (size_t k = 0; k < sorted.size(); k++) ASSERT_EQ(sorted[k], static_cast<int>(k)) << context;
  for (size_t k = 1; k < index.size(); k++) {
    const std::string &before = model[index[k - 1]], &after = model[index[k]];
    ASSERT_TRUE(before < after || (before == after && index[k - 1] < index[k]))
        << context << ": position " << k;
  }
  // Each item is found where the index holds it.
  std::istringstream back(call("ITEMTOINDEX(r" + positions + ")"));
  for (size_t k = 0; k < model.size(); k++) {
    int position = -1;
    back >> position;
    ASSERT_EQ(index.at(position), static_cast<int>(k)) << context;
  }
}

TEST_F(IndexedArrays, RandomSetsAndDeletionsKeepTheIndexASortedPermutation) {
  std::mt19937 random(20251231);
  const std::vector<std::string> texts = {"a", "b", "ab", "ba", "B", "aa", "abc", "c", "b"};
  std::vector<std::string> model;
  size_t largest = 0, emptied = 0;
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  for (int step = 0; step < 2000; step++) {
    std::string context = "step " + std::to_string(step);
    // Phases of growing and of shrinking, so that arrays pass the size at which positions are
    // searched instead of walked, and are emptied (and deleted) again.
    bool growing = step % 400 < 250;
    size_t kind = pick(10);
    const std::string &text = texts[pick(texts.size())];
    if (kind < (growing ? 9u : 2u)) {  // SETITEM or USETITEM: replace, append or past the end
      const char *function = kind % 2 ? "SETITEM" : "USETITEM";
      size_t number = pick(2) == 0 ? model.size() + pick(2) : pick(model.size() + 1);
      std::string result =
          call(std::string(function) + "(r " + std::to_string(number) + " " + text + ")");
      if (model.empty()) {
        ASSERT_EQ(result, number == 0 ? "1" : "-1") << context;
        if (number == 0) model.push_back(text);
      } else if (number < model.size()) {
        ASSERT_EQ(result, "0") << context;
        model[number] = text;
      } else if (number == model.size()) {
        ASSERT_EQ(result, "2") << context;
        model.push_back(text);
      } else {
        ASSERT_EQ(result, "-2") << context;
      }
    } else if (kind % 2 == 0 && !model.empty()) {  // DELITEM, renumbering after each word
      std::string words;
      for (size_t k = 0, count = 1 + pick(3); k < count && !model.empty(); k++) {
        size_t number = pick(model.size() + 1);
        words += " " + std::to_string(number);
        if (number < model.size()) model.erase(model.begin() + number);
      }
      call("DELITEM(r" + words + ")");
    } else if (!model.empty()) {  // DELITEMS by the numbers before the call
      std::vector<bool> gone(model.size(), false);
      std::string words;
      for (size_t k = 0, count = 1 + pick(4); k < count; k++) {
        size_t number = pick(model.size());
        words += " " + std::to_string(number);
        gone[number] = true;
      }
      call("DELITEMS(r" + words + ")");
      std::vector<std::string> kept;
      for (size_t k = 0; k < model.size(); k++)
        if (!gone[k]) kept.push_back(model[k]);
      model = kept;
    }
    largest = std::max(largest, model.size());
    if (model.empty() && largest > 0) emptied++;
    expect_consistent(model, context);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(largest, 20u);
  EXPECT_GT(emptied, 0u);
}

}  // namespace
