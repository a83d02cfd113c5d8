// func_sar.h: search-and-replace ($sar(), $msar()) and character translation ($tr()). Each
// takes its whole input as one text whose pieces are separated by a delimiter of the caller's
// choosing: the first character after the flags (bytes that are not UTF-8 before it skipped), so
// that the pieces may hold blanks. Handlers follow the function convention of functions.h;
// replacement is compare.h's substitute_string.
//
// Flags of $sar() and $msar(), any of them in any order before the delimiter: g every occurrence
// (else the first), c case-sensitive, i case-insensitive (the default; the last of c and i wins),
// r the text is the name of a variable whose value is changed and stored back.
//
// Engine thread only.
#ifndef ZELK_FUNC_SAR_H
#define ZELK_FUNC_SAR_H

// $sar([flags]/search/replace/text): text with search replaced; "" when search or text is empty
// or there is no delimiter.
char *function_sar(char *input);

// $msar([flags]/s1/r1/s2/r2/.../text): text (what follows the last delimiter) with s1 replaced by
// r1, then s2 by r2 in the result, and so on until an empty search piece or the end; a missing
// replacement is empty. "" when there is no delimiter.
char *function_msar(char *input);

// $tr(/from/to/text): each character of text that is in from replaced by the character at the
// same position of to (the last one when to is shorter); characters not in from, and every
// character when to is empty, stay. Bytes of text that are not UTF-8 are dropped. "" when a
// delimiter is missing.
char *function_translate(char *input);

#endif
