// func_substr.h: the string functions that change case, measure text and take substrings by
// character position ($toupper(), $strlen(), $left(), $mid(), $rest(), $repeat()...). Handlers
// follow the function convention of functions.h; a leading number is one word read with strtoimax
// in base 0 and the text is the rest of the input from its next word on.
//
// Positions and lengths count characters: a UTF-8 character is one, and so is a byte that is not
// UTF-8 (text_chars.h), except where a handler below says otherwise.
//
// Engine thread only.
#ifndef ZELK_FUNC_SUBSTR_H
#define ZELK_FUNC_SUBSTR_H

// $toupper(text), $tolower(text): a copy with ASCII letters' case changed (compare.h's upper and
// lower, which leave a character whose other form has another length alone).
char *function_toupper(char *input);
char *function_tolower(char *input);

// $strlen(text): the number of characters. $reverse(text): the characters in reverse order.
char *function_strlen(char *input);
char *function_reverse(char *input);

// $left(n text) and $right(n text): the first and last n characters, the whole text when it is not
// longer; "" for n below 1 (and, for $left(), an empty text).
char *function_left(char *input);
char *function_right(char *input);

// $mid(start n text): n characters from position start (from 0); "" when n is below 1 or start is
// negative or past the end.
char *function_mid(char *input);

// $rest([n] text): with a leading decimal number and a blank, the text without its first n
// characters (n below 0: its last -n characters; n or -n not below the length: ""); otherwise the
// text without its first character ("" for fewer than two).
char *function_rest(char *input);

// $chop([n] text): the text without its last n characters; when the input does not begin with a
// non-zero number, n is 1 and the whole input is the text. A negative n removes nothing.
char *function_chop(char *input);

// $insert(n word text): text with word (double quotes honoured) put before character n, counting
// only valid characters; in front for n below 1, at the end past it; "" without a word.
char *function_insert(char *input);

// $repeat(n text): text n times. n is read in base 10 and exactly one character after it is
// skipped, so further blanks belong to the text. "" for n below 1, and when the result would be
// longer than kMaxFunctionResultBytes (function_args.h).
char *function_repeat(char *input);

#endif
