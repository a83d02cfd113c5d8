// utf8.h: stepping through UTF-8 text and measuring it in screen columns. This is the one decoder
// the engine uses to walk text forwards and backwards, and the one width function that both the
// engine's layout and the front end's cell grid use, so that a row never shifts between the two.
//
// It does not convert between character sets (recoding does that) and does not interpret the
// display-line attribute records; callers strip or skip those first.
//
// No state: every function is pure and may be called from any thread. Text arguments are
// NUL-terminated; no function here allocates.
#ifndef ZELK_UTF8_H
#define ZELK_UTF8_H

#include <cstddef>
#include <cstdint>

// The column width of a code point: 0 for 0 and for zero-width (combining, format) characters,
// -1 for a control character (below 32, negative, or 0x7F..0x9F), 2 for a wide character, else 1.
int codepoint_numcolumns(int32_t ucs);

// Decodes the character at str. Returns its code point and sets *offset to the bytes consumed;
// 0 at the end of the text (offset 0). A sequence that is not UTF-8 gives -1 and offset 0, unless
// skip_invalid is non-zero: then bad bytes are stepped over one at a time (counted in *offset),
// and 0 means the text is used up, so -1 never comes back. Overlong forms and surrogates are not
// rejected. A null str returns 0 and leaves *offset alone.
int32_t next_code_point2(const char *str, int *offset, int skip_invalid);

// Returns the code point of the character that ends before pos and sets *offset to the distance
// (zero or negative) from pos back to its first byte. Invalid bytes are stepped over backwards;
// 0 with offset 0 when pos is start or nothing valid lies between them. From inside a character it
// returns that character. Requires: start <= pos, both in the same text.
int32_t previous_code_point2(const char *start, const char *pos, int *offset);

// 0 when str begins with a complete character or is empty; 1 when it holds only the valid start
// of a multi-byte character cut off by the end of the text; -1 when its first bytes are not UTF-8.
int partial_code_point(const char *str);

// The next valid code point at str, invalid bytes skipped; 0 at the end of the text.
int32_t grab_codepoint(const char *str);

// The sum of the column widths of the text (invalid bytes skipped, controls counted as 0).
int quick_display_column_count(const char *str);

// As quick_display_column_count, but a control counts as one column, as on the input line.
int input_column_count(const char *str);

// The number of code points (invalid bytes skipped) that begin before p, including one whose last
// bytes lie at or after p. Requires: p points into str or at its terminating zero.
int count_initial_codepoints(const char *str, const char *p);

// The number of bytes of str that are not continuation bytes (0x80..0xBF). Validates nothing.
int quick_code_point_count(const char *str);

// As quick_code_point_count over the bytes before loc, stopping early at a zero byte.
int quick_code_point_index(const char *str, const char *loc);

// The length of text (len bytes) cut to at most `limit` bytes without splitting a UTF-8
// character: when the cut falls inside a well-formed sequence, the whole character goes. Bytes that
// do not form UTF-8 (text already converted to another character set) are cut where the limit
// falls.
size_t utf8_cut_length(const char *text, size_t len, size_t limit);

#endif
