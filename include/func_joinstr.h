// func_joinstr.h: $joinstr(), which zips the word lists of several variables into one list.
// The handler follows the function convention of functions.h. Engine thread only.
#ifndef ZELK_FUNC_JOINSTR_H
#define ZELK_FUNC_JOINSTR_H

// $joinstr(delim var1 var2 ...): for k = 0, 1, ... the k-th words of the variables' values joined
// by delim (a value that has run out gives ""), each joined text one word of the result (quoted as
// the DWORD switch asks). The rounds end when no value has a word left; "" without a variable.
char *function_joinstr(char *input);

#endif
