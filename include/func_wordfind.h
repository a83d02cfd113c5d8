// func_wordfind.h: the built-in functions that find words in a word list by their text: the
// position of a word, the words around it, and the best wildcard match. Picking words by position
// is func_words.h's. Handlers follow the function convention of functions.h; words are compared
// without regard to case (my_stricmp) and taken in mode 3 (double-quoted words only while XDEBUG
// DWORD is on); positions count from 0 except where $match() and $rmatch() say otherwise.
//
// Engine thread only.
#ifndef ZELK_FUNC_WORDFIND_H
#define ZELK_FUNC_WORDFIND_H

// The position of the first word of list equal to word without regard to case; -1 when none is.
// Takes list's words off in place. Requires: word and list not null.
int findw_position(const char *word, char *list);

// $findw(W list): the position of W in list, "-1" when it is not there; "" for no input.
// $findws(W list): the positions of every word equal to W, blank-separated; "" when none is.
char *function_findw(char *input);
char *function_findws(char *input);

// The words around the first W of list, as they stand: $beforew(W list) the words before it,
// $tow(W list) from the start through it, $afterw(W list) the words after it, $fromw(W list) from
// it to the end. "" when W is not in list.
char *function_beforew(char *input);
char *function_tow(char *input);
char *function_afterw(char *input);
char *function_fromw(char *input);

// $match(pattern words): the position, from 1, of the word that the pattern matches with the
// highest wild_match score (the first of equal scores); "0" when none matches. $rmatch(text
// patterns): the same for the pattern that matches text best. "" for no input.
char *function_match(char *input);
char *function_rmatch(char *input);

#endif
