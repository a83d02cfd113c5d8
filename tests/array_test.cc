// Growable arrays of pointer slots.
#include "array.h"

#include <gtest/gtest.h>

#include <vector>

#include "alloc.h"

namespace {

// Exercises pointer arrays through slot access, growth, insertion, search and traversal. ScopedAra
// sets an array up from its kind and highest index, so 4 gives five slots and -1 gives none, and
// it frees only the slot list, since the items are static ints. Many calls report through a code:
// 1 for an item handled, 0 for a slot whose state did not allow it, -1 for a bad location.
struct ScopedAra {
  ara a{};
  ScopedAra(int type, int maximum_location) { init_ara(&a, type, maximum_location); }
  ~ScopedAra() { new_free(&a.list); }
};

// The array stores addresses, so these are told apart by where they live. absent is never stored.
int one = 1, two = 2, three = 3, four = 4, absent = 5;

TEST(Array, SlotOperationsAndTheirCodes) {
  ScopedAra s(1, 4);
  ara *a = &s.a;
  EXPECT_EQ(a->size, 5u);
  int code = 99;

  EXPECT_EQ(ara_set_item(a, 2, &three, &code), 1);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ara_set_item(a, 2, &four, &code), 0);  // occupied: keeps its item
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ara_set_item(a, -1, &four, &code), -1);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(ara_get_item(a, 2, &code), &three);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ara_get_item(a, 1, &code), nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ara_get_item(a, 5, &code), nullptr);
  EXPECT_EQ(code, -1);

  // Past the end: grows to location + 10 slots, new slots empty.
  EXPECT_EQ(ara_set_item(a, 7, &one, &code), 1);
  // 7 + 10 = 17 slots, so 16 is the last valid location and 17 is the first one outside.
  EXPECT_EQ(a->size, 17u);
  EXPECT_EQ(ara_get_item(a, 16, &code), nullptr);
  EXPECT_EQ(code, 0);

  EXPECT_EQ(ara_update_item(a, 2, &two, &code), &three);
  EXPECT_EQ(code, 1);
  // Updating does not grow the array as setting does: location 17 is refused.
  EXPECT_EQ(ara_update_item(a, 17, &two, &code), nullptr);
  EXPECT_EQ(code, -1);
  EXPECT_EQ(ara_remove_item(a, 2, &code), &two);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ara_remove_item(a, 2, &code), nullptr);
  EXPECT_EQ(code, 0);

  EXPECT_EQ(ara_max(a), 7);
  EXPECT_EQ(ara_number(a), 1);
  EXPECT_EQ(ara_find_item(a, &one), 7);
  EXPECT_EQ(ara_find_item(a, &two), -1);
  EXPECT_EQ(ara_collapse(a), 1);
  EXPECT_EQ(ara_collapse(nullptr), -1);
  EXPECT_EQ(ara_number(nullptr), -1);
}

TEST(Array, TraverseVisitsOccupiedSlots) {
  ScopedAra s(2, 9);
  ara_set_item(&s.a, 0, &one, nullptr);
  ara_set_item(&s.a, 3, &two, nullptr);
  ara_set_item(&s.a, 9, &three, nullptr);
  std::vector<int> seen;
  // The location is the whole state of the walk. It starts at -1, just before the first slot, and
  // each call moves it to the next occupied one; anything lower is refused.
  int location = -1;
  while (traverse_all_ara_items(&s.a, &location) == 1) seen.push_back(location);
  EXPECT_EQ(seen, (std::vector<int>{0, 3, 9}));
  location = -2;
  EXPECT_EQ(traverse_all_ara_items(&s.a, &location), -1);
  ScopedAra none(1, -1);
  location = -1;
  EXPECT_EQ(traverse_all_ara_items(&none.a, &location), -1);
}

TEST(Array, InsertShiftsAndGrows) {
  ScopedAra s(1, -1);
  ara *a = &s.a;
  EXPECT_EQ(ara_push(a, &two), 1);  // an empty array gets 10 slots
  EXPECT_EQ(a->size, 10u);
  EXPECT_EQ(ara_unshift(a, &one), 1);
  // Builds the order step by step: one two, then one two four, then three goes in before four.
  EXPECT_EQ(ara_insert_after_item(a, &two, &four), 1);
  EXPECT_EQ(ara_insert_before_item(a, &four, &three), 1);
  EXPECT_EQ(ara_insert_before_item(a, &absent, &three), -1);  // not in the array
  int *expected[] = {&one, &two, &three, &four};
  for (int i = 0; i < 4; i++) EXPECT_EQ(ara_get_item(a, i, nullptr), expected[i]) << i;
  EXPECT_EQ(ara_shift(a), &one);
  EXPECT_EQ(ara_pop(a), &four);
  EXPECT_EQ(ara_pop_item(a, 2), &three);
  // Shift and pop only hand the item back here, so all four stay in place.
  EXPECT_EQ(ara_number(a), 4);  // none of them removed
  // Inserting at 10 in a ten-slot array is refused, where setting that location would grow it.
  EXPECT_EQ(ara_insert_item(a, 10, &one), -1);

  // A full last slot makes room first; an item in the last slot can still have one after it.
  ara_set_item(a, 9, &four, nullptr);
  EXPECT_EQ(ara_insert_item(a, 0, &one), 1);
  EXPECT_EQ(a->size, 20u);
  // Everything moved up by one, so four went from slot 9 to slot 10, which exists only because of
  // the growth.
  EXPECT_EQ(ara_get_item(a, 10, nullptr), &four);
  ScopedAra full(1, 0);
  ara_set_item(&full.a, 0, &one, nullptr);
  EXPECT_EQ(ara_insert_after_item(&full.a, &one, &two), 1);
  EXPECT_EQ(ara_get_item(&full.a, 1, nullptr), &two);
}

// For kind 3 the counting and searching calls report an empty array, although the item is stored
// and can be fetched by location.
TEST(Array, OtherKindsCountNothing) {
  ScopedAra s(3, 4);
  ara_set_item(&s.a, 1, &one, nullptr);
  EXPECT_EQ(ara_max(&s.a), -1);
  EXPECT_EQ(ara_number(&s.a), 0);
  EXPECT_EQ(ara_find_item(&s.a, &one), -1);
  EXPECT_EQ(ara_get_item(&s.a, 1, nullptr), &one);
}

}  // namespace
