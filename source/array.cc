// Growable arrays of pointer slots.
#include "array.h"

#include <cstring>

#include "alloc.h"

namespace {

// Keeps pointers in a slot array that grows on demand, with null marking an empty slot. Growth
// zero-fills the new slots, and this constant adds ten at a time so that a run of appends does not
// reallocate for each one. The scans for the highest used slot, the item count or a given pointer
// work for types 1 and 2; pushing and inserting next to an item build on them. Items stay the
// caller's: slots are overwritten or cleared without freeing what they point to.
constexpr int64_t kGrowth = 10;

// A null list needs no test of its own: its size is 0, so no location passes.
bool valid(const ara *a, int location) {
  return a && location >= 0 && static_cast<uint32_t>(location) < a->size;
}

// For other types ara_max and ara_find_item answer -1 and ara_number answers 0, whatever the slots
// hold.
bool counted_kind(const ara *a) {
  return a->type == 1 || a->type == 2;
}

// Grows to `slots` slots, zero-filling the new ones. A count whose byte size does not fit the
// allocator's 32-bit request is handed on as a too-large request (which panics) instead of being
// cut down to a small block that later writes would overrun.
void grow(ara *a, int64_t slots) {
  if (slots <= static_cast<int64_t>(a->size)) return;
  uint64_t bytes = static_cast<uint64_t>(slots) * sizeof(AraItem);
  uint32_t request = bytes > 0x80000000u ? 0x80000000u : static_cast<uint32_t>(bytes);
  new_realloc(&a->list, request);
  // size still holds the old count here, which is where the new slots begin, so it may be raised
  // only afterwards.
  memset(a->list + a->size, 0, (slots - a->size) * sizeof(AraItem));
  a->size = static_cast<uint32_t>(slots);
}

void set_code(int *code, int value) {
  if (code) *code = value;
}

}  // namespace

// maximum_location is the highest index wanted, not a count: 5 gives six slots, and a negative
// value gives none and leaves list null. The old list pointer is overwritten, so an array in use
// must not be passed.
void init_ara(ara *a, int type, int maximum_location) {
  if (!a) return;
  a->type = type;
  a->list = nullptr;
  a->size = 0;
  grow(a, maximum_location < 0 ? 0 : static_cast<int64_t>(maximum_location) + 1);
}

// Fills an empty slot but does not replace: an occupied one is left alone and yields 0.
// ara_update_item is the way to overwrite.
int ara_set_item(ara *a, int location, AraItem data, int *errorcode) {
  if (!a || location < 0) {
    set_code(errorcode, -1);
    return -1;
  }
  // Setting location 5 of an empty array makes 15 slots; a location already inside asks for 0,
  // which grow ignores.
  grow(a, location < static_cast<int64_t>(a->size) ? 0 : location + kGrowth);
  int code = 0;
  if (!a->list[location]) {
    a->list[location] = data;
    code = 1;
  }
  set_code(errorcode, code);
  return code;
}

AraItem ara_get_item(ara *a, int location, int *errorcode) {
  if (!valid(a, location)) {
    set_code(errorcode, -1);
    return nullptr;
  }
  set_code(errorcode, a->list[location] ? 1 : 0);
  return a->list[location];
}

AraItem ara_update_item(ara *a, int location, AraItem data, int *errcode) {
  if (!valid(a, location)) {
    set_code(errcode, -1);
    return nullptr;
  }
  AraItem old = a->list[location];
  a->list[location] = data;
  set_code(errcode, 1);
  return old;
}

// The gap is not closed, so later items keep their locations.
AraItem ara_remove_item(ara *a, int location, int *errcode) {
  if (!valid(a, location)) {
    set_code(errcode, -1);
    return nullptr;
  }
  AraItem old = a->list[location];
  a->list[location] = nullptr;
  set_code(errcode, old ? 1 : 0);
  return old;
}

// Start with *location at -1 and pass it back in: with items in slots 2 and 5 the calls give 2,
// then 5, then return 0 and leave *location at 5.
int traverse_all_ara_items(ara *a, int *location) {
  if (!a || a->size == 0 || *location < -1) return -1;
  for (int64_t next = static_cast<int64_t>(*location) + 1; next < a->size; next++) {
    if (a->list[next]) {
      *location = static_cast<int>(next);
      return 1;
    }
  }
  return 0;
}

int ara_max(ara *a) {
  if (!a || !counted_kind(a)) return -1;
  for (int64_t slot = static_cast<int64_t>(a->size) - 1; slot >= 0; slot--)
    if (a->list[slot]) return static_cast<int>(slot);
  return -1;
}

int ara_number(ara *a) {
  if (!a) return -1;
  if (!counted_kind(a)) return 0;
  int count = 0;
  for (uint32_t slot = 0; slot < a->size; slot++)
    if (a->list[slot]) count++;
  return count;
}

int ara_find_item(ara *a, AraItem item) {
  if (!a || !item || !counted_kind(a)) return -1;
  for (uint32_t slot = 0; slot < a->size; slot++)
    if (a->list[slot] == item) return static_cast<int>(slot);
  return -1;
}

int ara_insert_item(ara *a, int location, AraItem new_item) {
  if (!valid(a, location)) return -1;
  // The shift below overwrites the last slot, so it has to be empty or an item would be lost.
  if (a->list[a->size - 1]) grow(a, static_cast<int64_t>(a->size) + kGrowth);
  // With size 10 and location 3, six slots move from 3..8 to 4..9.
  memmove(a->list + location + 1, a->list + location, (a->size - 1 - location) * sizeof(AraItem));
  a->list[location] = new_item;
  return 1;
}

int ara_unshift(ara *a, AraItem new_item) {
  if (!a) return -1;
  // Without a slot 0 the insertion would refuse location 0.
  if (a->size == 0) grow(a, kGrowth);
  return ara_insert_item(a, 0, new_item);
}

int ara_insert_before_item(ara *a, AraItem existing_item, AraItem new_item) {
  int index = ara_find_item(a, existing_item);
  if (index < 0) return -1;
  return ara_insert_item(a, index, new_item);
}

// When existing_item sits in the last slot, the slot after it lies past the end; the array grows
// first (as the insertion would have) so that such an item is not reported as missing.
int ara_insert_after_item(ara *a, AraItem existing_item, AraItem new_item) {
  int index = ara_find_item(a, existing_item);
  if (index < 0) return -1;
  if (static_cast<uint32_t>(index) + 1 == a->size) grow(a, static_cast<int64_t>(a->size) + kGrowth);
  return ara_insert_item(a, index + 1, new_item);
}

// For types 1 and 2 the item goes after the highest used slot, not into an earlier gap: with slots
// 0 and 2 filled it lands in 3.
int ara_push(ara *a, AraItem new_item) {
  if (!a) return -1;
  if (a->size < kGrowth && ara_max(a) < 0) grow(a, kGrowth);
  return ara_set_item(a, ara_max(a) + 1, new_item, nullptr);
}

AraItem ara_shift(ara *a) {
  return ara_get_item(a, 0, nullptr);
}

// With nothing stored ara_max gives -1, which ara_get_item answers with null. The item read stays
// in its slot.
AraItem ara_pop(ara *a) {
  return ara_get_item(a, ara_max(a), nullptr);
}

AraItem ara_pop_item(ara *a, int location) {
  return ara_get_item(a, location, nullptr);
}

int ara_collapse(ara *a) {
  return a ? 1 : -1;
}
