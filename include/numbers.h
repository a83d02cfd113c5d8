// numbers.h: numbers as script text: integers and doubles written into static buffers, integers
// read from the front of a text, and the truth value of a script string. Parsing expressions is
// the evaluator's; the character-class tests (is_number and friends) are the comparison module's.
//
// Numbers are read and written in the "C" numeric locale whatever the user's locale. The writers
// return static buffers and ftoa reads SET variables: engine thread only.
#ifndef ZELK_NUMBERS_H
#define ZELK_NUMBERS_H

#include <cstdint>

// The decimal text of n, in a static 2049-byte buffer that the next call overwrites.
const char *intmaxtoa(intmax_t n);

// The text of x in a static 2049-byte buffer that the next call overwrites: with SET
// FLOATING_POINT_MATH on, "%.*g" with FLOATING_POINT_PRECISION digits; with it off, x cut toward
// zero and written with "%.0f". A negative zero is written as zero ("0").
const char *ftoa(double x);

// Reads a base-10 number at *str (strtol: leading blanks and a sign allowed) and advances *str past
// it. Returns -1, leaving *str alone, when no digit was read.
long parse_number(char **str);

// The leading integer of str, its base taken from its prefix (0x hexadecimal, 0 octal, else
// decimal; leading blanks and a sign allowed); 0 when there is none or str is null.
long my_atol(const char *str);

// The truth value of a script string: 0 for null, "", or a text that is wholly a number equal to
// zero ("0", "0.0", "-0e5"); 1 for anything else, including a number followed by other text
// ("0abc"), a number out of range or not finite, and a text that does not begin with a number.
int check_val(const char *str);

// Writes value as two upper-case hexadecimal digits and a NUL at *out, and moves *out on by 2 (to
// the NUL). Returns 2. Requires: 3 bytes of room at *out.
int hex256(unsigned char value, char **out);

#endif
