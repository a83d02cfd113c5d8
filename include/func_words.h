// func_words.h: the built-in functions that pick words out of a word list by position, and that
// convert between word positions and character positions. Finding words by their text is
// func_wordfind.h's; editing lists is func_wordedit.h's. Handlers follow the function convention
// of functions.h: words in mode 3 (double-quoted words only while XDEBUG DWORD is on), positions
// from 0, numbers read in base 0 and cut to 32 bits, and a new string as the result.
//
// Engine thread only.
#ifndef ZELK_FUNC_WORDS_H
#define ZELK_FUNC_WORDS_H

// $word(N list): word N (dequoted); "" when N is negative or past the end. $qword(N list): the
// same word written back as one word of a list (in double quotes when DWORD calls for it).
char *function_word(char *input);
char *function_qword(char *input);

// Ranges as they stand in the list (inner blanks kept, quotes kept): $leftw(N list) words 0 to
// N-1, $rightw(N list) the last N, $midw(START N list) words START to START+N-1 (a negative START
// reads as 0), $restw(N list) words N to the end. "" for an empty range or a count below 1.
char *function_leftw(char *input);
char *function_rightw(char *input);
char *function_midw(char *input);
char *function_restw(char *input);

// $numwords(list): the number of words.
char *function_numwords(char *input);

// $wordtoindex(N text): the code-point position at which word N begins (the length of the text
// when it has fewer words). $indextoword(POS text): the number of the word that holds the code
// point at POS, counted after that character is written over with "x"; "" for a negative POS or
// one past the end of the text.
char *function_wordtoindex(char *input);
char *function_indextoword(char *input);

#endif
