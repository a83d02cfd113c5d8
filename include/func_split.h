// func_split.h: the built-in functions that turn text into word lists and back: splitting at a
// delimiter character, joining with a delimiter, blanking a set of characters, and counting from
// one number to another. Handlers follow the function convention of functions.h; the delimiter
// and character-set arguments are one word in mode 1 (double quotes always recognised and
// removed), and characters are code points.
//
// Engine thread only.
#ifndef ZELK_FUNC_SPLIT_H
#define ZELK_FUNC_SPLIT_H

// $splitw(delim text): the pieces of text between occurrences of the first character of delim,
// as a word list in which a piece holding a blank is in double quotes. "" for no pieces.
char *function_splitw(char *input);

// $unsplit(delim words): the words (mode 1, dequoted) joined with delim between them.
char *function_unsplit(char *input);

// $split(chars text): text with every character that is in chars (not in it, when chars begins
// with "^") replaced by a blank.
char *function_split(char *input);

// $jot(start end [step]): the numbers from start towards end by step (1 by default, its sign
// ignored), each in the form canon_number gives (expr.h). "" without end or for a step of 0.
char *function_jot(char *input);

#endif
