// func_pattern.h: the built-in functions that keep the words of a list that match, or do not
// match, a wildcard pattern (wild_match, wildcard.h: a match is a score above 0), and the "co"
// forms that walk two variables side by side, testing the words of the first and keeping the
// words of the second. Handlers follow the function convention of functions.h: words in mode 3
// (double-quoted words only while XDEBUG DWORD is on); kept words are requoted; "" when nothing
// is kept.
//
// Engine thread only.
#ifndef ZELK_FUNC_PATTERN_H
#define ZELK_FUNC_PATTERN_H

// $pattern(pattern words) the words that match; $filter(pattern words) the words that do not.
char *function_pattern(char *input);
char *function_filter(char *input);

// $rpattern(text patterns) the patterns that text matches; $rfilter(text patterns) the others.
char *function_rpattern(char *input);
char *function_rfilter(char *input);

// $copattern(pattern var1 var2): word K of var2's value wherever word K of var1's value matches
// pattern; $cofilter where it does not. $corpattern(text var1 var2): word K of var2 wherever text
// matches word K of var1 taken as a pattern; $corfilter where it does not. The first argument is
// one word in mode 1 (double quotes always removed); the walk stops at the end of the shorter
// value.
char *function_copattern(char *input);
char *function_cofilter(char *input);
char *function_corpattern(char *input);
char *function_corfilter(char *input);

#endif
