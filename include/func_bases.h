// func_bases.h: integers written and read in other bases ($tobase(), $strtol(), $hex()) and
// decimal rounding ($trunc()). Handlers follow the function convention of functions.h; numbers
// are read with strtoimax in base 0 unless a row says otherwise.
//
// Engine thread only.
#ifndef ZELK_FUNC_BASES_H
#define ZELK_FUNC_BASES_H

// $tobase(base number): number written in base 2 to 36 with the digits 0-9 and A-Z, a "-" in
// front of the number giving one in front of the digits; "" for another base, a missing number or
// a negative value without that "-".
char *function_tobase(char *input);

// $strtol(base number): number read in base (0 or 2 to 36, else "") and written in decimal.
char *function_strtol(char *input);

// $hex(digits value) or $hex({"digits": N, "value": V}): value as exactly digits upper-case
// hexadecimal digits (leading zeros added, or only the leading digits kept; a negative value as
// 64-bit two's complement); "" for digits outside 1 to 100 or a missing positional value.
char *function_hex(char *input);

// $trunc(places number): number (atof) with places decimals, or for a negative places rounded to
// -places significant digits with trailing zeros removed; "" without a number, and when the text
// would be longer than kMaxFunctionResultBytes (function_args.h).
char *function_truncate(char *input);

#endif
