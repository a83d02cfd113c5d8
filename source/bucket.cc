// Buckets: an array that doubles when full.
#include "bucket.h"

#include <cstring>

#include "alloc.h"
#include "output.h"
#include "panic.h"

namespace {

// Keeps a growing array of name and pointer pairs. Both pointers are stored as given, so whoever
// fills a bucket must keep their targets alive; free_bucket releases only the array and the bucket
// itself.
constexpr int32_t kInitialSlots = 16;
// The allocator refuses blocks of 2^31 bytes or more.
constexpr uint64_t kLargestBlock = (uint64_t{1} << 31) - 1;

}  // namespace

Bucket *new_bucket() {
  auto *b = static_cast<Bucket *>(new_malloc(sizeof(Bucket)));
  b->numitems = 0;
  b->max = kInitialSlots;
  b->list = static_cast<BucketItem *>(new_malloc(kInitialSlots * sizeof(BucketItem)));
  memset(b->list, 0, kInitialSlots * sizeof(BucketItem));
  return b;
}

void add_to_bucket(Bucket *b, const char *name, void *stuff) {
  if (!b) {
    privileged_yell("add_to_bucket: A null bucket was passed in");
    return;
  }
  if (b->numitems >= b->max) {
    // Widened to 64 bits so that doubling cannot wrap before the limit check; 16 slots become 32.
    uint64_t slots = uint64_t{static_cast<uint32_t>(b->max)} * 2;
    if (slots * sizeof(BucketItem) > kLargestBlock)
      panic(1, "add_to_bucket: RESIZE(b->list) failed.");
    new_realloc(&b->list, static_cast<uint32_t>(slots * sizeof(BucketItem)));
    // Only the added slots are cleared, 16 to 31 on the first growth.
    memset(b->list + b->max, 0, (slots - b->max) * sizeof(BucketItem));
    b->max = static_cast<int32_t>(slots);
  }
  b->list[b->numitems].name = name;
  b->list[b->numitems].stuff = stuff;
  b->numitems++;
}

void free_bucket(Bucket **b) {
  if (!*b) return;
  new_free(&(*b)->list);
  new_free(b);
}
