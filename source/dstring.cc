// Dynamic strings over the client allocator.
#include "dstring.h"

#include <cstdio>
#include <cstring>

#include "alloc.h"
#include "panic.h"

// Makes *ptr an owned copy of src. A null src frees the old text, and copying a string onto itself
// does nothing. file and line are passed on to the allocator.
char *really_malloc_strcpy(char **ptr, const char *src, const char *file, int line) {
  if (!src) return (char *)really_new_free((void **)ptr, file, line);
  if (*ptr && !alloc_is_live(*ptr)) panic(1, "free()d pointer passed to malloc_strcpy");
  if (*ptr == src) return *ptr;

  size_t len = strlen(src);
  // The strict comparison leaves a byte for the terminator: a block of 6 takes 5 characters.
  // memmove is needed since src may be a tail of the same block.
  if (*ptr && (int64_t)len < alloc_size(*ptr)) {
    memmove(*ptr, src, len + 1);
    return *ptr;
  }
  // src may lie inside the old block, so copy before freeing it.
  char *copy = (char *)really_new_malloc((uint32_t)(len + 1), file, line);
  memcpy(copy, src, len + 1);
  really_new_free((void **)ptr, file, line);
  return *ptr = copy;
}

// Appends src to *ptr, creating the text if there is none; a null src adds nothing.
char *really_malloc_strcat(char **ptr, const char *src, const char *file, int line) {
  if (!*ptr) return *ptr = really_malloc_strcdup(file, line, 1, src);
  if (!alloc_is_live(*ptr)) panic(1, "free()d pointer passed to malloc_strcat");
  if (!src) return *ptr;

  size_t old_len = strlen(*ptr), add_len = strlen(src);
  // src may point into *ptr, which the growth can move.
  ptrdiff_t inside = (src >= *ptr && src <= *ptr + old_len) ? src - *ptr : -1;
  really_new_realloc((void **)ptr, (uint32_t)(old_len + add_len + 1), file, line);
  if (inside >= 0) src = *ptr + inside;
  // If src is a tail of *ptr, the first byte copied overwrites the terminator they share, so a new
  // one is written by hand. Appending the "bc" inside "abc" copies 2 bytes to offset 3 and ends at
  // 5.
  memmove(*ptr + old_len, src, add_len);
  (*ptr)[old_len + add_len] = 0;
  return *ptr;
}

// Joins count strings in two passes, one to measure and one to copy, skipping nulls. With no text
// at all the result is an empty string, not null.
char *really_malloc_strcdup(const char *file, int line, int count, ...) {
  if (count > 2048) return nullptr;
  va_list args;
  size_t total = 0;
  va_start(args, count);
  for (int i = 0; i < count; i++) {
    const char *s = va_arg(args, const char *);
    if (s) total += strlen(s);
  }
  va_end(args);

  char *result = (char *)really_new_malloc((uint32_t)(total + 1), file, line);
  char *end = result;
  va_start(args, count);
  for (int i = 0; i < count; i++) {
    const char *s = va_arg(args, const char *);
    if (!s) continue;
    size_t len = strlen(s);
    memcpy(end, s, len);
    end += len;
  }
  va_end(args);
  *end = 0;
  return result;
}

// The block always has n + 1 bytes. A shorter str leaves the rest zero-filled, and reading stops
// at its terminator.
char *really_malloc_strext(const char *str, long n, const char *file, int line) {
  if (n <= 0) return nullptr;
  char *result = (char *)really_new_malloc((uint32_t)(n + 1), file, line);
  size_t len = strnlen(str, (size_t)n);
  memcpy(result, str, len);
  memset(result + len, 0, (size_t)n + 1 - len);
  return result;
}

char *really_malloc_vsprintf(char **ptr, const char *file, int line, const char *format,
                             va_list args) {
  if (!format) {
    if (ptr) really_new_free((void **)ptr, file, line);
    return nullptr;
  }
  // Most texts fit a buffer on the stack: formatted once there, then copied at their size.
  char first[1024];
  va_list copy;
  va_copy(copy, args);
  int n = vsnprintf(first, sizeof first, format, copy);
  va_end(copy);
  char *result;
  if (n >= 0 && (size_t)n < sizeof first) {
    result = (char *)really_new_malloc((uint32_t)(n + 1), file, line);
    memcpy(result, first, (size_t)n + 1);
  } else {
    // A result that is too long reports its full length, so the second attempt fits. After an
    // error the size is a guess, raised by 16 for each retry.
    size_t limit = n < 0 ? 2 * strlen(format) : (size_t)n;
    result = (char *)really_new_malloc((uint32_t)(limit + 1), file, line);
    // A format the C library cannot convert fails however large the buffer: give up after a few
    // tries with an empty text instead of growing for ever.
    for (int errors = 0;;) {
      va_copy(copy, args);
      n = vsnprintf(result, limit + 1, format, copy);
      va_end(copy);
      if (n >= 0 && (size_t)n <= limit) break;
      if (n < 0 && ++errors > 64) {
        result[0] = 0;
        break;
      }
      limit = n < 0 ? limit + 16 : (size_t)n;
      really_new_realloc((void **)&result, (uint32_t)(limit + 1), file, line);
    }
  }
  if (ptr) {
    // The old text is freed only after formatting, because an argument may point into it.
    really_new_free((void **)ptr, file, line);
    *ptr = result;
  }
  return result;
}

char *really_malloc_sprintf(char **ptr, const char *file, int line, const char *format, ...) {
  va_list args;
  va_start(args, format);
  char *result = really_malloc_vsprintf(ptr, file, line, format, args);
  va_end(args);
  return result;
}
