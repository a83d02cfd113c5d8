// alloc.h: the client allocator. Every block the engine keeps carries an 8-byte header (magic word
// 0x7FBDCE70, then the requested size) in front of the pointer handed out, so that a wrong or
// second free is caught at once. Failures never return: they end in panic().
//
// The allocator also remembers which blocks are live and which were freed recently, so that a check
// never has to read released memory to tell a second free from a stray pointer.
//
// Engine thread only; no locks.
#ifndef ZELK_ALLOC_H
#define ZELK_ALLOC_H

#include <cstdint>

#include "version.h"

inline constexpr uint32_t kAllocMagic = 0x7FBDCE70;
inline constexpr int32_t kAllocFreedSize = -3;

// Returns a new, uncleared block of `size` bytes; a size of 0 gives a block of no usable bytes.
// Panics on a size of 2^31 or more and when the C runtime has no memory.
void *really_new_malloc(uint32_t size, const char *file, int line);

// Frees the block held in *ptr (nothing when it is null), sets *ptr to null and returns null.
// Panics on a second free or a pointer that is not a live block of this allocator.
void *really_new_free(void **ptr, const char *file, int line);

// Grows the block held in *ptr to `size` bytes (blocks never shrink) and stores it back into *ptr;
// allocates when *ptr is null. A null ptr gives null; a size of 0 leaves the block as it is.
void *really_new_realloc(void **ptr, uint32_t size, const char *file, int line);

// Checks a block's header; returns when it is sound, panics otherwise. `reason` may be null.
void fatal_malloc_check(void *ptr, const char *reason, const char *file, int line);

// The size the caller last asked for, as the header holds it. Requires: a live block.
int32_t alloc_size(const void *ptr);

// True when ptr was freed by this allocator and has not been handed out again since (only the
// most recent frees are remembered).
bool alloc_is_freed(const void *ptr);
// True when ptr is a block of this allocator that has not been freed; exact.
bool alloc_is_live(const void *ptr);

#define new_malloc(size) really_new_malloc((size), __FILE_NAME__, __LINE__)
#define new_free(ptr) really_new_free((void **)(ptr), __FILE_NAME__, __LINE__)
#define new_realloc(ptr, size) really_new_realloc((void **)(ptr), (size), __FILE_NAME__, __LINE__)

#endif
