// Sorted arrays. The order is (masked hash, compare function), and insertion places each item with
// the same search that lookups use, so the order never needs repair.
#include "alist.h"

#include <cstring>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "panic.h"

uint64_t alist_generation = 1;

namespace {

constexpr int32_t kMinSlots = 6;

uint32_t prefix_hash(const char *name, uint32_t *mask, const unsigned char *map) {
  static const uint32_t masks[] = {0x00000000, 0xFF000000, 0xFFFF0000, 0xFFFFFF00, 0xFFFFFFFF};
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(name);
  uint32_t hash = 0;
  int len = 0;
  for (; len < 4 && bytes[len]; len++)
    hash |= static_cast<uint32_t>(map[bytes[len]]) << (24 - 8 * len);
  *mask = masks[len];
  return hash;
}

uint32_t hash_of(const alist *array, const char *name, uint32_t *mask) {
  return array->hash == HASH_SENSITIVE ? cs_alist_hash(name, mask) : ci_alist_hash(name, mask);
}

// Moves the item pointers into a block of `slots` slots. Shrinking takes a new block because the
// client allocator never shrinks one in place.
void resize_slots(alist *array, int32_t slots) {
  uint32_t bytes = static_cast<uint32_t>(slots) * sizeof(alist_item *);
  if (slots > array->total_max) {
    new_realloc(&array->list, bytes);
  } else {
    alist_item **smaller = static_cast<alist_item **>(new_malloc(bytes));
    memcpy(smaller, array->list, array->max * sizeof(alist_item *));
    new_free(&array->list);
    array->list = smaller;
  }
  array->total_max = slots;
}

// Keeps one free slot beyond the last item: doubles when only that one is left, halves (never
// below 6) when less than a third is used.
void check_alist_size(alist *array) {
  if (array->total_max == 0) {
    new_free(&array->list);
    array->list = static_cast<alist_item **>(new_malloc(kMinSlots * sizeof(alist_item *)));
    array->total_max = kMinSlots;
    return;
  }
  if (array->total_max < array->max) panic(1, "alist->max < alist->total_max");
  if (array->max == array->total_max - 1)
    resize_slots(array, array->total_max * 2);
  else if (array->total_max > kMinSlots && 3 * array->max < array->total_max)
    resize_slots(array, array->total_max / 2);
}

enum class Probe { kBefore, kAfter, kMatch };

struct Key {
  const char *name;
  size_t len;
  uint32_t hash;
  uint32_t mask;
};

// The masked hashes decide first; a key shorter than four bytes masks off the item's later bytes,
// which is what lets a short key find every item that begins with it.
Probe probe(const alist *array, const Key &key, const alist_item *item) {
  uint32_t key_hash = key.hash & key.mask;
  uint32_t item_hash = item->hash & key.mask;
  if (key_hash < item_hash) return Probe::kBefore;
  if (key_hash > item_hash) return Probe::kAfter;
  int order = array->func(key.name, item->name, key.len);
  if (order < 0) return Probe::kBefore;
  if (order > 0) return Probe::kAfter;
  return Probe::kMatch;
}

void free_item(alist_item *item) {
  new_free(&item->name);
  new_free(&item);
}

}  // namespace

uint32_t cs_alist_hash(const char *name, uint32_t *mask) {
  return prefix_hash(name, mask, cs_stricmp_table);
}

uint32_t ci_alist_hash(const char *name, uint32_t *mask) {
  return prefix_hash(name, mask, rfc1459_stricmp_table);
}

namespace {

// The lowest index whose name begins with the key, or -1 with *insert_at where the key would go.
// *upper is the last bound a key-before probe set: no match lies above it.
int32_t lowest_match(const alist *array, const Key &key, int32_t *insert_at, int32_t *upper) {
  // A match narrows from above until it is the last candidate.
  int32_t lo = 0, hi = array->max - 1, mid = 0;
  *upper = array->max - 1;
  Probe last = Probe::kAfter;
  while (lo <= hi) {
    mid = lo + (hi - lo) / 2;
    last = probe(array, key, array->list[mid]);
    if (last == Probe::kBefore) {
      hi = mid - 1;
      *upper = hi;
    } else if (last == Probe::kAfter) {
      lo = mid + 1;
    } else if (mid == hi) {
      return mid;
    } else {
      hi = mid;
    }
  }
  *insert_at = last == Probe::kBefore ? mid : mid + 1;
  return -1;
}

Key key_of(const alist *array, const char *name) {
  Key key{name, strlen(name), 0, 0};
  key.hash = hash_of(array, name, &key.mask);
  return key;
}

}  // namespace

void *find_alist_item(alist *array, const char *name, int *cnt, int *loc) {
  Key key = key_of(array, name);
  *cnt = 0;
  if (!array->list || array->max == 0) {
    if (loc) *loc = 0;
    return nullptr;
  }
  int32_t insert_at = 0, upper = 0;
  int32_t first = lowest_match(array, key, &insert_at, &upper);
  if (first < 0) {
    if (loc) *loc = insert_at;
    return nullptr;
  }

  // The highest matching index, biased upward so that lo = mid always makes progress.
  int32_t final_match = first;
  int32_t lo = first, hi = upper;
  while (hi >= lo) {
    int32_t mid = hi - (hi - lo) / 2;
    Probe outcome = probe(array, key, array->list[mid]);
    if (outcome == Probe::kMatch) {
      final_match = mid;
      if (mid == lo) break;
      lo = mid;
    } else if (outcome == Probe::kBefore) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }

  int matches = final_match - first + 1;
  // A name sorts before every longer name that begins with it, so an exact match leads the run.
  *cnt = strlen(array->list[first]->name) == key.len ? -matches : matches;
  if (loc) *loc = first;
  return array->list[first]->data;
}

void *find_exact_alist_item(alist *array, const char *name, int *loc) {
  if (!array->list || array->max == 0) return nullptr;
  // The item equal to name leads the run of those that begin with it.
  Key key = key_of(array, name);
  int32_t insert_at = 0, upper = 0;
  int32_t first = lowest_match(array, key, &insert_at, &upper);
  if (first < 0 || strlen(array->list[first]->name) != key.len) return nullptr;
  if (loc) *loc = first;
  return array->list[first]->data;
}

void *add_to_alist(alist *array, const char *name, void *data) {
  // Checked before the item is made, so that a broken array's panic leaks nothing.
  check_alist_size(array);
  alist_generation++;
  alist_item *item = static_cast<alist_item *>(new_malloc(sizeof(alist_item)));
  item->name = nullptr;
  malloc_strcpy(&item->name, name);
  uint32_t mask;
  item->hash = hash_of(array, name, &mask);
  item->data = data;

  int cnt = 0, loc = 0;
  if (array->max > 0) {
    find_alist_item(array, name, &cnt, &loc);
    if (cnt < 0) {
      alist_item *old = array->list[loc];
      void *old_data = old->data;
      array->list[loc] = item;
      free_item(old);
      return old_data;
    }
  }
  memmove(array->list + loc + 1, array->list + loc, (array->max - loc) * sizeof(alist_item *));
  array->list[loc] = item;
  array->max++;
  return nullptr;
}

void *alist_pop(alist *array, int which) {
  if (which < 0 || which >= array->max) return nullptr;
  alist_generation++;
  alist_item *item = array->list[which];
  memmove(array->list + which, array->list + which + 1,
          (array->max - which - 1) * sizeof(alist_item *));
  array->max--;
  check_alist_size(array);
  void *data = item->data;
  free_item(item);
  return data;
}

void *remove_from_alist(alist *array, const char *name) {
  if (array->max == 0) return nullptr;
  int cnt = 0, loc = 0;
  find_alist_item(array, name, &cnt, &loc);
  return cnt < 0 ? alist_pop(array, loc) : nullptr;
}

void *alist_lookup(alist *array, const char *name, int wild, int rem) {
  if (rem) return remove_from_alist(array, name);
  if (wild) {
    int cnt = 0;
    void *data = find_alist_item(array, name, &cnt, nullptr);
    return cnt != 0 ? data : nullptr;
  }
  return find_exact_alist_item(array, name, nullptr);
}

void *get_alist_item(alist *array, int location) {
  if (location < 0 || location >= array->max) return nullptr;
  return array->list[location]->data;
}
