// alist.h: sorted arrays of named items, searched by binary search. Each item keeps its own copy
// of its name, a 32-bit hash of the name's first four bytes and the owner's data pointer. The hash
// orders the array first, so that most probes of a search are one masked integer comparison; the
// array's compare function decides among items whose hashes agree, and decides whether an item
// matches a key: equal to it, or beginning with it when the function compares only the key's
// length (strncmp-shaped functions such as my_strncmp).
//
// The symbol table, local-variable frames, nick lists, notify lists and a server's ISUPPORT tokens
// are alists; what their data means is left to them. The array never frees a data pointer.
//
// Engine thread only.
#ifndef ZELK_ALIST_H
#define ZELK_ALIST_H

#include <cstddef>
#include <cstdint>

// Counts changes to the members of every array (an item added, replaced or taken out), so that a
// remembered lookup stays good while the count is unchanged. Owners whose lookups depend on more
// than their arrays' members (the runtime stack's frames) count their own changes here too.
extern uint64_t alist_generation;

// Called as func(key, item name, byte length of the key), answering like strncmp.
typedef int (*alist_func)(const char *, const char *, size_t);

enum hash_type { HASH_INSENSITIVE = 0, HASH_SENSITIVE = 1 };

struct alist_item {
  char *name;     // the item's own copy (client allocator)
  uint32_t hash;  // of name, with the array's hash kind
  void *data;     // the owner's; never looked at
};

// A zero-filled record with func and hash filled in is a valid empty array. Items occupy
// list[0] to list[max - 1] in ascending order of hash, then of func.
struct alist {
  alist_item **list;  // null until the first insertion
  int32_t max;        // items in use
  int32_t total_max;  // slots allocated; max < total_max once list exists
  alist_func func;
  hash_type hash;
};

// The name's first four bytes packed big-endian (bytes past its end count as 0); *mask gets
// 0xFF000000, 0xFFFF0000, 0xFFFFFF00 or 0xFFFFFFFF for a name of 1, 2, 3 or more bytes, and 0 for
// "". ci_alist_hash folds the bytes through rfc1459_stricmp_table first.
uint32_t cs_alist_hash(const char *name, uint32_t *mask);
uint32_t ci_alist_hash(const char *name, uint32_t *mask);

// Adds an item named name (copied) holding data. When an item equal to name exists it is replaced
// and its data returned; otherwise null.
void *add_to_alist(alist *array, const char *name, void *data);

// Removes the item equal to name and returns its data; null when there is none.
void *remove_from_alist(alist *array, const char *name);

// With rem set, as remove_from_alist. Otherwise the data of the item equal to name (wild 0) or of
// the first item that matches name (wild non-zero); null when there is none.
void *alist_lookup(alist *array, const char *name, int wild, int rem);

// Searches for name. *cnt gets 0 when nothing matches (*loc is then where name would go), the
// number of matching items when none equals name, or minus that number when the first of them
// (at *loc) equals name. Returns the data of the first matching item, null when none. loc may be
// null when the position of a match is not needed.
void *find_alist_item(alist *array, const char *name, int *cnt, int *loc);

// The data of the item equal to name (its index in *loc when loc is not null); null when there
// is none, *loc then left as it was.
void *find_exact_alist_item(alist *array, const char *name, int *loc);

// Takes out the item at index which and returns its data; null for an index outside 0..max-1.
void *alist_pop(alist *array, int which);

// The data of the item at location; null for a location outside 0..max-1.
void *get_alist_item(alist *array, int location);

#endif
