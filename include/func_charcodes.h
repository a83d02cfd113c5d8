// func_charcodes.h: characters to and from their codes: $chr(), $chrq(), $ascii(), $asciiq() and
// $unicode(). The "q" forms carry their bytes CTCP-quoted (transform.h's CTCP transform), so that
// a NUL byte survives in a script value. Handlers follow the function convention of functions.h.
//
// Engine thread only.
#ifndef ZELK_FUNC_CHARCODES_H
#define ZELK_FUNC_CHARCODES_H

// $chr(codes): a word "U+" and hexadecimal digits adds that code point in UTF-8; another word is
// read as a number (my_atol) and adds that byte when it is 0 to 255 and is skipped otherwise. A
// byte 0 ends the text. $chrq(codes): the same, a number adding its low eight bits whatever its
// value, and the bytes returned CTCP-quoted.
char *function_chr(char *input);
char *function_chrq(char *input);

// $ascii(text): the value of each byte in decimal, blank-separated. $asciiq(text): the same for
// the CTCP-unquoted text, up to its first NUL byte. "" for an empty input.
char *function_ascii(char *input);
char *function_asciiq(char *input);

// $unicode(text): each code point as "U+%04X", blank-separated, bytes that are not UTF-8 skipped.
char *function_unicode(char *input);

#endif
