// func_search.h: the string functions that search text for a substring or for characters of a
// set, filter characters by set and test what a text holds ($substr(), $index(), $before(),
// $pass(), $isnumber()...). Handlers follow the function convention of functions.h.
//
// A needle and a character set are one word with double quotes always honoured. A set that begins
// with "^" stands for every character not in the rest of it. Substring search ignores the case of
// ASCII letters. Positions count the valid characters of the text (compare.h's stristr and
// cpindex), from 0.
//
// Engine thread only.
#ifndef ZELK_FUNC_SEARCH_H
#define ZELK_FUNC_SEARCH_H

// $substr(needle text), $rsubstr(needle text): the position of the first or last occurrence of
// needle in text; "-1" when there is none.
char *function_substr(char *input);
char *function_rsubstr(char *input);

// $count(needle text): the occurrences of needle, overlapping ones included; "0" for none.
char *function_count(char *input);

// $index(chars text), $rindex(chars text): the position of the first or last character of text
// that is in chars; "-1" when there is none.
char *function_index(char *input);
char *function_rindex(char *input);

// $before([count] chars text), $after([count] chars text): the text before, or after, the
// count-th character of text that is in chars (a negative count counts from the end); count is
// the first word when it reads as a non-zero number, else 1. "" when there is no such character.
char *function_before(char *input);
char *function_after(char *input);

// $pass(chars text): only the characters of text that are in chars. $strip(chars text): text
// without them.
char *function_pass(char *input);
char *function_strip(char *input);

// $isalpha(text): "1" when the first byte is an ASCII letter. $isdigit(text): "1" when it is a
// digit, or a "-" before a digit. Else "0".
char *function_isalpha(char *input);
char *function_isdigit(char *input);

// $isnumber([bBASE] number [bBASE]): "1" when number (an optional fraction after a "." included)
// reads wholly in BASE (2 to 36; another value, or none, takes the C prefixes 0x and 0); "0"
// otherwise; "" without a number.
char *function_isnumber(char *input);

// $is8bit(text): the byte position of the first byte above 127, "-1" when there is none.
// $isutf8(text): the number of characters as num_code_points (compare.h) counts them. Both "" for
// an empty input.
char *function_is8bit(char *input);
char *function_isutf8(char *input);

#endif
