// func_sort.h: the built-in functions that sort a word list and remove its duplicates. Handlers
// follow the function convention of functions.h: words in mode 3 (double-quoted words only while
// XDEBUG DWORD is on), written back requoted. Equal words come out in no particular order.
//
// Engine thread only.
#ifndef ZELK_FUNC_SORT_H
#define ZELK_FUNC_SORT_H

// Compares two words as $numsort() orders them: runs of digits (with a sign just before them) by
// their value, read with strtoimax in base 0; other characters without regard to case. Returns a
// value below, equal to or above zero. Requires: a and b not null.
int num_sort_it(const char *a, const char *b);

// $sort(list): the words sorted without regard to case. $numsort(list): sorted by num_sort_it.
char *function_sort(char *input);
char *function_numsort(char *input);

// $uniq(list): the words in their order, each later duplicate (without regard to case) left out.
char *function_uniq(char *input);

#endif
