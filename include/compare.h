// compare.h: the one family of name comparisons the engine uses (commands, variables, nicknames,
// channels, hook patterns), the three fixed case tables behind the byte-wise forms, case
// conversion of whole strings, case-insensitive search and replacement, and the small character
// and string predicates and in-place edits that the rest of the engine leans on.
//
// The UTF-8 forms step through text with the decoder of utf8.h and fold only code points below
// 128; they never allocate. Character-set conversion is left to recoding, word splitting to words.
//
// Engine thread only: the folds follow the C runtime's locale, and strmap reports through yell.
#ifndef ZELK_COMPARE_H
#define ZELK_COMPARE_H

#include <sys/types.h>

#include <cstddef>
#include <string>

// ---- Case tables --------------------------------------------------------------------------------

// Each maps a byte to the byte it compares as. Constant data.
extern const unsigned char cs_stricmp_table[256];       // identity
extern const unsigned char ascii_stricmp_table[256];    // a..z as A..Z
extern const unsigned char rfc1459_stricmp_table[256];  // a..z as A..Z, {|}~ as []\^

// Index 0 identity, 1 ASCII, 2 RFC 1459: the numbers my_table_strnicmp takes.
extern const unsigned char *const stricmp_tables[3];

// ---- Comparisons --------------------------------------------------------------------------------
// Each returns a value below, equal to or above zero as s1 sorts before, with or after s2. A null
// string compares as "". n counts code points in the UTF-8 forms and bytes in the table forms; an n
// of 0 gives 0. The three-argument forms have the shape of strncmp so that they can be an alist's
// compare function.

// Code point by code point (bytes that are not UTF-8 are skipped), code points below 128 folded to
// upper case, the others compared exactly. The core of the family.
int utf8_strnicmp(const char *s1, const char *s2, size_t n);
int my_stricmp(const char *s1, const char *s2);
int my_strnicmp(const char *s1, const char *s2, size_t n);
int ascii_stricmp(const char *s1, const char *s2);
int ascii_strnicmp(const char *s1, const char *s2, size_t n);
// my_stricmp over whole names; the length is not used.
int alist_stricmp(const char *s1, const char *s2, size_t ignored);
// The code points of s as my_stricmp compares them (bytes that are not UTF-8 skipped, those below
// 128 folded): two texts that my_stricmp finds equal have the same key, so it can index a hash.
std::u32string stricmp_key(const char *s);

// Byte by byte through stricmp_tables[table]. Requires: 0 <= table <= 2.
int my_table_strnicmp(const char *s1, const char *s2, size_t n, int table);
// Byte by byte through the RFC 1459 table.
int my_strncmp(const char *s1, const char *s2, size_t n);
int rfc1459_strnicmp(const char *s1, const char *s2, size_t n);
int rfc1459_stricmp(const char *s1, const char *s2);

// Through the RFC 1459 table when the server's case mapping is RFC 1459 (1), else as
// utf8_strnicmp (ASCII mapping, or a bad refnum).
int server_strnicmp(const char *s1, const char *s2, size_t n, int servref);

// The 1-based position of the first listed string that equals str under utf8_strnicmp(listed,
// str, n); 0 when none does. Requires: the list ends with a null pointer.
int vmy_strnicmp(size_t n, const char *str, ...) __attribute__((sentinel));

// ---- Case conversion, search and replacement ----------------------------------------------------

// Apply func to every code point of str in place (bytes that are not UTF-8 are left alone). A code
// point whose new form has another byte length stays as it was, with a warning through yell.
// Returns str (null for null).
char *strmap(char *str, int (*func)(int));
char *upper(char *str);
char *lower(char *str);

// The code-point index of the first (stristr) or last (rstristr) case-insensitive occurrence of
// needle in haystack; -1 when there is none, or when either is null or "".
ssize_t stristr(const char *haystack, const char *needle);
ssize_t rstristr(const char *haystack, const char *needle);
// The number of characters of haystack where a case-insensitive needle begins, overlapping
// occurrences included, found in one pass; 0 when either is null or "".
size_t stricount(const char *haystack, const char *needle);

// A new string (the caller frees it with new_free) holding string with its first occurrence of
// oldstr, or every one when global is set, replaced by newstr. case_sensitive of exactly 1 compares
// bytes, anything else compares as utf8_strnicmp. An empty oldstr gives a plain copy.
// Requires: string and newstr not null.
char *substitute_string(const char *string, const char *oldstr, const char *newstr,
                        int case_sensitive, int global);

// Find the howmany-th code point of string (counted from 1) that is in set, or not in it when set
// begins with '^'. On success *found is 1, *cpoffset the code point's index in string and the
// byte offset from the start of string is returned; otherwise *found is 0 and -1 is returned.
ssize_t cpindex2(const char *string, const char *set, int howmany, size_t *cpoffset, int *found);
// As cpindex2, walking backwards over the code points that begin before where (a position inside
// string or at its end) towards the start of string.
ssize_t rcpindex2(const char *where, const char *string, const char *set, int howmany,
                  size_t *cpoffset, int *found);
// As cpindex2 and rcpindex2, returning a pointer into string, null when nothing was found.
const char *cpindex(const char *string, const char *set, int howmany, size_t *cpoffset);
char *cpindex(char *string, const char *set, int howmany, size_t *cpoffset);
const char *rcpindex(const char *where, const char *string, const char *set, int howmany,
                     size_t *cpoffset);
char *rcpindex(char *where, char *string, const char *set, int howmany, size_t *cpoffset);

// ---- Predicates ---------------------------------------------------------------------------------
// White space, digits and printable characters are those of the C runtime's locale; a byte 0xFF
// is none of them.

// 1 for optional leading white space, one optional '-' and one or more digits; else 0 (null too).
int is_number(const char *str);
// 1 for optional leading white space, one optional '-', then a run of digits with at most one
// '.', then only white space ("." alone counts); else 0 (null too).
int is_real_number(const char *str);
// The value 0..15 of a hexadecimal digit of either case; -1 for any other byte.
int check_xdigit(int c);
// Checks a nickname in place: returns nick, cut at the first character that cannot be in a nick
// and after 30 bytes; "0" is accepted as it is. Null when nick is null, begins with '-' or a digit,
// or nothing is left. The second argument is not used.
char *check_nickname(char *nick, int unused = 0);
// 1 for null or "", else 0.
int empty(const char *str);
// 1 for null or white space only, else 0.
int is_string_empty(const char *str);

// ---- Pointers into strings ----------------------------------------------------------------------

// The first character of str that is not white space; null for null.
char *skip_spaces(char *str);
const char *skip_spaces(const char *str);
// The terminating zero byte of str; null for null.
char *endstr(char *str);
const char *endstr(const char *str);
// str, or "" for null.
const char *nonull(const char *str);
// The last byte of str; 0 for null or "".
char last_char(const char *str);

// ---- Counting -----------------------------------------------------------------------------------

// Bytes of str equal to c (charcount); count_char finds them by repeated byte search, and counts 1
// for c = 0 (the terminator). Requires: str not null.
int charcount(const char *str, char c);
int count_char(const char *str, char c);
// The number of leading bytes s1 and s2 share.
size_t streq(const char *s1, const char *s2);
// When n < strlen(s1): strcmp of the last n bytes of s1 with s2; otherwise -1.
int end_strcmp(const char *s1, const char *s2, size_t n);
// The distance from start of the first byte equal to ch among buf[start] .. buf[end - 1]; -1 when
// there is none. Requires: those bytes readable.
long searchbuf(const char *buf, size_t start, size_t end, char ch);

// ---- In-place edits -----------------------------------------------------------------------------
// Each returns its first argument.

// Removes the last n code points ("" when there are fewer).
char *chop(char *str, size_t n);
// Removes every trailing newline.
char *chomp(char *str);
// Removes trailing white space, never the first character, stopping at a byte 0xFF. With
// honor_backslash, a white-space character just after a trailing backslash stays.
char *remove_trailing_spaces(char *str, int honor_backslash);
// When dst lies before src in one buffer, moves src (with its terminator) down to dst and returns
// the address of the new terminator; otherwise does nothing and returns dst.
char *ov_strcpy(char *dst, const char *src);
// Appends n copies of c. Requires: room for them and the terminator.
char *strextend(char *str, char c, int n);
// Appends the listed strings to dest, which holds at most size bytes with its terminator; the first
// string that does not fit is cut there and ends the list. Requires: a null pointer ends the list.
char *strlopencpy(char *dest, size_t size, ...) __attribute__((sentinel));
// Formats into at most size bytes and appends that to dest within size bytes.
char *strlpcat(char *dest, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// ---- UTF-8 helpers ------------------------------------------------------------------------------

// Writes the 1- to 4-byte UTF-8 form of cp and a zero byte into buf; returns the byte count.
// Requires: buf holds 5 bytes (size is not consulted).
int ucs_to_utf8(int cp, char *buf, size_t size);
// The number of bytes of str that are not part of valid UTF-8. When the first bad spot is a
// character cut off by the end of str and a code point of 128 or above came before it, str is cut
// there and 0 is returned. Requires: str not null.
int invalid_utf8str(char *str);
// Counts code points by lead bytes (a lead may announce 1 to 5 continuation bytes): the count when
// the lengths add up to the byte length; 0 for "", when they do not add up, or at a byte 0xFE or
// 0xFF; minus the count so far when an announced continuation byte is missing.
int num_code_points(const char *str);
// 1 when every byte is below 128 and str holds an ISO-2022-JP designation sequence; else 0.
int is_iso2022_jp(const char *str);

#endif
