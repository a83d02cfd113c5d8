// dstring.h: dynamic strings. A dynamic string is a char * that is null or a string in a block of
// the client allocator; every char * field of the engine is set only through these functions.
// Strings returned as new blocks belong to the caller, who frees them with new_free.
//
// Engine thread only.
#ifndef ZELK_DSTRING_H
#define ZELK_DSTRING_H

#include <cstdarg>
#include <cstddef>

// Sets *ptr to a copy of src (src null: frees and clears *ptr). Reuses the block when the copy fits.
// Returns the new *ptr.
char *really_malloc_strcpy(char **ptr, const char *src, const char *file, int line);

// Appends src to *ptr (*ptr null: a copy of src, "" when src is null). Returns the new *ptr.
char *really_malloc_strcat(char **ptr, const char *src, const char *file, int line);

// Returns a new string joining `count` strings, null ones skipped; null when count is above 2048.
char *really_malloc_strcdup(const char *file, int line, int count, ...);

// Returns a new string of at most the first n bytes of str; null when n is 0 or less.
char *really_malloc_strext(const char *str, long n, const char *file, int line);

// Formats into a new string, which also replaces *ptr when ptr is given (the old value is freed
// only after formatting, so it may be an argument). A null format gives null (and clears *ptr).
char *really_malloc_vsprintf(char **ptr, const char *file, int line, const char *format,
                             va_list args);
char *really_malloc_sprintf(char **ptr, const char *file, int line, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

#define malloc_strcpy(ptr, src) really_malloc_strcpy((ptr), (src), __FILE_NAME__, __LINE__)
#define malloc_strcat(ptr, src) really_malloc_strcat((ptr), (src), __FILE_NAME__, __LINE__)
#define malloc_strcdup(...) really_malloc_strcdup(__FILE_NAME__, __LINE__, __VA_ARGS__)
#define malloc_strext(str, n) really_malloc_strext((str), (n), __FILE_NAME__, __LINE__)
#define malloc_sprintf(ptr, ...) really_malloc_sprintf((ptr), __FILE_NAME__, __LINE__, __VA_ARGS__)
#define malloc_vsprintf(ptr, format, args) \
  really_malloc_vsprintf((ptr), __FILE_NAME__, __LINE__, (format), (args))

#endif
