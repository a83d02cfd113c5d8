// cp437.h: converting code page 437 text (the IBM PC character set that old script files use) to
// UTF-8 with a built-in table, for systems whose iconv lacks it. Other character sets are
// recode.h's. No shared state: any thread may call it.
#ifndef ZELK_CP437_H
#define ZELK_CP437_H

#include <cstddef>
#include <cstdint>

// The code point of each byte: the IBM code page 437 mapping, with 0x00-0x1F as U+0000-U+001F
// and 0x7F as U+2302.
extern const uint32_t cp437map[256];

// A new NUL-terminated UTF-8 text (client allocator; the caller frees it) of the inlen bytes at
// in; a NUL byte gives nothing. *outlen is the bytes written, the NUL included.
char *cp437_to_utf8(const char *in, size_t inlen, size_t *outlen);

#endif
