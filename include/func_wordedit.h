// func_wordedit.h: the built-in functions that edit a word list given in their input and return
// the new list: insert, change or remove a word, remove a set of words, reverse the list. Nothing
// is stored; lists kept in variables are word_stack.h's. Handlers follow the function convention
// of functions.h: words in mode 3 (double-quoted words only while XDEBUG DWORD is on), compared
// without regard to case, positions from 0; a word written into a list is requoted (in double
// quotes when it holds a blank while DWORD is on) and list parts are joined with one blank.
//
// Engine thread only.
#ifndef ZELK_FUNC_WORDEDIT_H
#define ZELK_FUNC_WORDEDIT_H

// $insertw(N W list): W put in before word N (after the last word when N is past the end); for N
// of 0 or less the input after N as it stands; "" without W.
char *function_insertw(char *input);

// $chngw(N W list): word N replaced by W (W appended when N is past the end); the list unchanged
// for a negative N.
char *function_chngw(char *input);

// $notw(N list): the list without word N; unchanged for a negative N.
char *function_notw(char *input);

// $remw(W list): the list without its first word equal to W; unchanged when there is none.
char *function_remw(char *input);

// $remws(words / list): the words of list that are not among words, in order; "" without "/".
char *function_remws(char *input);

// $revw(list): the words in reverse order.
char *function_revw(char *input);

#endif
