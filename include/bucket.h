// bucket.h: the Bucket, a growable array of (name, value) pairs in insertion order. Lookups that
// can match many things (symbols by pattern, a server's alternate names) return one, and the
// caller walks list[0 .. numitems-1]. The bucket never owns, copies or frees the names or values.
//
// Engine thread only (it allocates with the client allocator).
#ifndef ZELK_BUCKET_H
#define ZELK_BUCKET_H

#include <cstdint>

struct BucketItem {
  const char *name;  // borrowed from the caller
  void *stuff;       // borrowed from the caller
};

struct Bucket {
  int32_t numitems;  // items in use, in the order they were added
  int32_t max;       // slots allocated
  BucketItem *list;
};

// Returns a new empty bucket of 16 cleared slots, owned by the caller (free with free_bucket).
Bucket *new_bucket();

// Appends (name, stuff), doubling the slots when they are full. A null bucket is reported
// ("add_to_bucket: A null bucket was passed in") and nothing is added; a bucket too large to grow
// panics.
void add_to_bucket(Bucket *b, const char *name, void *stuff);

// Frees the bucket held in *b (not its names or values) and sets *b to null; nothing when null.
void free_bucket(Bucket **b);

#endif
