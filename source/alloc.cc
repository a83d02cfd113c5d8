// The client allocator: a verified 8-byte header in front of every block.
//
// The header alone cannot tell a second free apart from a stray pointer without reading released
// memory, so the allocator also keeps the set of live blocks (with their real sizes, which bound
// the dump of a block whose header was overwritten) and a bounded memory of recent frees.
#include "alloc.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "output.h"
#include "panic.h"

namespace {

struct Header {
  uint32_t magic;
  int32_t size;  // the size last asked for; kAllocFreedSize once freed
};
static_assert(sizeof(Header) == 8);

// How many freed addresses are remembered for the second-free report; older ones fall out.
constexpr size_t kFreedMemory = 1 << 16;

std::unordered_map<const void *, uint32_t> live_blocks;  // user pointer -> usable bytes
std::unordered_set<const void *> freed_blocks;
std::deque<const void *> freed_order;

Header *header_of(const void *ptr) {
  return (Header *)((char *)ptr - sizeof(Header));
}

void remember_live(void *ptr, uint32_t size) {
  live_blocks.insert_or_assign(ptr, size);
  // A reused address is live again; its stale entry in freed_order falls out harmlessly.
  freed_blocks.erase(ptr);
}

void remember_freed(const void *ptr) {
  live_blocks.erase(ptr);
  if (freed_blocks.insert(ptr).second) freed_order.push_back(ptr);
  while (freed_order.size() > kFreedMemory) {
    freed_blocks.erase(freed_order.front());
    freed_order.pop_front();
  }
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

  auto live = ptr ? live_blocks.find(ptr) : live_blocks.end();
  bool is_live = live != live_blocks.end();
  if (is_live && header_of(ptr)->magic == kAllocMagic) {
    if (header_of(ptr)->size != kAllocFreedSize) return;
  }
  if ((is_live && header_of(ptr)->magic == kAllocMagic) || (ptr && freed_blocks.count(ptr))) {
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
    dump_block(ptr, h->size, live->second, dump, sizeof dump);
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
  void *ptr = h + 1;
  remember_live(ptr, size);
  return ptr;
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
  live_blocks.erase(old);
  grown->size = (int32_t)size;
  *ptr = grown + 1;
  remember_live(*ptr, size);
  return *ptr;
}

int32_t alloc_size(const void *ptr) {
  return header_of(ptr)->size;
}

bool alloc_is_freed(const void *ptr) {
  return ptr && freed_blocks.count(ptr) != 0;
}

bool alloc_is_live(const void *ptr) {
  return live_blocks.count(ptr) != 0;
}
