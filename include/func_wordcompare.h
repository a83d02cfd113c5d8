// func_wordcompare.h: the built-in functions that compare word lists and the words of one list:
// the words two lists share or do not share, the longest word, the longest common prefix.
// Handlers follow the function convention of functions.h: words in mode 3 (double-quoted words
// only while XDEBUG DWORD is on), compared without regard to case; words written into a result
// are requoted (in double quotes when they hold a blank while DWORD is on).
//
// Engine thread only.
#ifndef ZELK_FUNC_WORDCOMPARE_H
#define ZELK_FUNC_WORDCOMPARE_H

// $common(left / right): each word of left, once for every word of right equal to it that an
// earlier word of left has not used up. "" without "/".
char *function_common(char *input);

// $diff(left / right): the words of left equal to no word of right, then the words of right
// equal to no word of left. "" without "/".
char *function_diff(char *input);

// $maxlen(words): the length in code points of the longest word; "0" for none.
char *function_maxlen(char *input);

// $prefix(words): the longest prefix, taken from the first word, that every word begins with
// without regard to case; a single word whole; "" for no words or an empty first word.
char *function_prefix(char *input);

#endif
