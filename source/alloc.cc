// The client allocator: a verified 8-byte header in front of every block.
//
// The header alone cannot tell a second free apart from a stray pointer without reading released
// memory, so the allocator also keeps the set of live blocks (with their real sizes, which bound
// the dump of a block whose header was overwritten) and a bounded memory of recent frees. Both are
// flat arrays: every allocation and free costs a few probes of one table and no allocation.
#include "alloc.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output.h"
#include "panic.h"

namespace {

struct Header {
  uint32_t magic;
  int32_t size;  // the size last asked for; kAllocFreedSize once freed
};
static_assert(sizeof(Header) == 8);

// The live blocks: an open-addressing table from user pointer to usable bytes, with linear probing
// and deletion by backward shift (no tombstones), so a lookup, an insert and an erase each touch a
// few neighbouring slots and never allocate, except when the table doubles.
class LiveTable {
 public:
  uint32_t *find(uintptr_t key) {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(key);; i = (i + 1) & mask_) {
      if (slots_[i].key == key) return &slots_[i].size;
      if (!slots_[i].key) return nullptr;
    }
  }

  void insert(uintptr_t key, uint32_t size) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    size_t i = home(key);
    while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask_;
    if (!slots_[i].key) count_++;
    slots_[i] = {key, size};
  }

  void erase(uintptr_t key) {
    if (slots_.empty()) return;
    size_t i = home(key);
    while (slots_[i].key != key) {
      if (!slots_[i].key) return;
      i = (i + 1) & mask_;
    }
    count_--;
    // Pull later members of the probe run back over the hole.
    for (size_t j = (i + 1) & mask_; slots_[j].key; j = (j + 1) & mask_) {
      size_t h = home(slots_[j].key);
      bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
      if (stays) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = {0, 0};
  }

 private:
  struct Slot {
    uintptr_t key;  // the user pointer; 0 for an empty slot
    uint32_t size;
  };

  size_t home(uintptr_t key) const {
    uint64_t h = (key >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & mask_;
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{0, 0});
    mask_ = slots_.size() - 1;
    count_ = 0;
    for (const Slot &slot : old)
      if (slot.key) insert(slot.key, slot.size);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

// How many freed addresses are remembered for the second-free report; older ones fall out (a
// second free of one of them is still refused, as a pointer that is not a live block). They are
// only searched when a pointer turns out not to be live, on the way to a panic. Every slot is
// written within seconds of a busy session, so the memory counts in full.
constexpr size_t kFreedMemory = 1 << 13;

LiveTable live_blocks;
const void *freed_ring[kFreedMemory];
size_t freed_next = 0;

uintptr_t key_of(const void *ptr) {
  return reinterpret_cast<uintptr_t>(ptr);
}

Header *header_of(const void *ptr) {
  return (Header *)((char *)ptr - sizeof(Header));
}

void remember_freed(const void *ptr) {
  live_blocks.erase(key_of(ptr));
  freed_ring[freed_next] = ptr;
  freed_next = (freed_next + 1) % kFreedMemory;
}

bool recently_freed(const void *ptr) {
  for (const void *freed : freed_ring)
    if (freed == ptr) return true;
  return false;
}

// The printable first bytes of a block: "<XX>" for the others, one ">" more when it is longer.
void dump_block(const void *ptr, int32_t size_word, uint32_t real_size, char *dump, size_t len) {
  memset(dump, 0, len);
  uint32_t n = (uint32_t)size_word;
  if (n > 64) n = 64;
  if (n > real_size) n = real_size;
  const unsigned char *bytes = (const unsigned char *)ptr;
  size_t out = 0;
  for (uint32_t i = 0; i < n; i++) {
    if (bytes[i] != 0xFF && isprint(bytes[i]))
      dump[out++] = (char)bytes[i];
    else
      out += snprintf(dump + out, len - out, "<%02hhX>", bytes[i]);
  }
  if ((uint32_t)size_word >= 64) dump[out] = '>';
}

}  // namespace

void fatal_malloc_check(void *ptr, const char *reason, const char *file, int line) {
  static char dump[640];
  static int recursion = 0;

  uint32_t *live = ptr ? live_blocks.find(key_of(ptr)) : nullptr;
  bool is_live = live != nullptr;
  if (is_live && header_of(ptr)->magic == kAllocMagic) {
    if (header_of(ptr)->size != kAllocFreedSize) return;
  }
  if ((is_live && header_of(ptr)->magic == kAllocMagic) || (ptr && !is_live && recently_freed(ptr))) {
    if (recursion) abort();
    recursion = 1;
    panic(1, "free()d the same address twice from [%s/%d].", file, line);
  }

  if (recursion) abort();
  recursion = 1;
  privileged_yell("IMPORTANT! MAKE SURE TO INCLUDE ALL OF THIS INFORMATION IN YOUR BUG REPORT!");
  privileged_yell("MAGIC CHECK OF MALLOCED MEMORY FAILED!");
  if (reason) privileged_yell("Because of: [%s]", reason);
  if (!ptr) {
    privileged_yell("Address: [NULL]");
  } else if (!is_live) {
    // Not a block of this allocator: there is no header that could be read safely.
    privileged_yell("Address: [%p]  (not a block of the client allocator)", ptr);
  } else {
    Header *h = header_of(ptr);
    privileged_yell("Address: [%p]  Size: [%d]  Magic: [%x] (should be [%lx])", ptr, h->size,
                    h->magic, (unsigned long)kAllocMagic);
    dump_block(ptr, h->size, *live, dump, sizeof dump);
    privileged_yell("Dump: [%s]", dump);
  }
  privileged_yell("IMPORTANT! MAKE SURE TO INCLUDE ALL OF THIS INFORMATION IN YOUR BUG REPORT!");
  panic(1,
        "BE SURE TO INCLUDE THE ABOVE IMPORTANT INFORMATION! -- new_free()'s magic check failed "
        "from [%s/%d].",
        file, line);
}

void *really_new_malloc(uint32_t size, const char *file, int line) {
  if ((int32_t)size < 0)
    panic(1, "Malloc(%jd) request is too large from [%s/%d], giving up!", (intmax_t)size, file,
          line);
  Header *h = (Header *)malloc((size_t)size + sizeof(Header));
  if (!h) panic(1, "Malloc(%jd) failed from [%s/%d], giving up!", (intmax_t)size, file, line);
  h->magic = kAllocMagic;
  h->size = (int32_t)size;
  live_blocks.insert(reinterpret_cast<uintptr_t>(h + 1), size);
  return h + 1;
}

void *really_new_free(void **ptr, const char *file, int line) {
  if (*ptr) {
    fatal_malloc_check(*ptr, nullptr, file, line);
    Header *h = header_of(*ptr);
    h->size = kAllocFreedSize;
    remember_freed(*ptr);
    free(h);
    *ptr = nullptr;
  }
  return nullptr;
}

void *really_new_realloc(void **ptr, uint32_t size, const char *file, int line) {
  if (!ptr) return nullptr;
  if (size == 0) return *ptr;
  if (!*ptr) return *ptr = really_new_malloc(size, file, line);

  fatal_malloc_check(*ptr, nullptr, file, line);
  Header *h = header_of(*ptr);
  if (h->size >= (int32_t)size) return *ptr;

  void *old = *ptr;
  Header *grown = (Header *)realloc(h, (size_t)size + sizeof(Header));
  if (!grown) panic(1, "realloc() failed from [%s/%d], giving up!", file, line);
  live_blocks.erase(key_of(old));
  grown->size = (int32_t)size;
  *ptr = grown + 1;
  live_blocks.insert(key_of(*ptr), size);
  return *ptr;
}

int32_t alloc_size(const void *ptr) {
  return header_of(ptr)->size;
}

bool alloc_is_freed(const void *ptr) {
  return ptr && !live_blocks.find(key_of(ptr)) && recently_freed(ptr);
}

bool alloc_is_live(const void *ptr) {
  return live_blocks.find(key_of(ptr)) != nullptr;
}
