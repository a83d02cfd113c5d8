// function_args.h: how the built-in functions of the maths, time, regular-expression, JSON and
// array families take their arguments off the input text, and how they write their results. The
// input is the handler's writable argument text (functions.h); every word returned points into it.
//
// Word kinds: a word is the next word in extended mode 3 (double quotes group and are removed only
// while XDEBUG DWORD is on); a quoted word always honours and removes double quotes; a plain word
// never does. An integer is a word read with strtoimax in base 0, a missing word reading as 0.
//
// Engine thread only.
#ifndef ZELK_FUNCTION_ARGS_H
#define ZELK_FUNCTION_ARGS_H

#include <cstdint>

// The next word, quoted word or plain word of *rest, advancing *rest past it; null when no word is
// left, also in a text of blanks only (then *rest is left alone).
char *next_func_word(char **rest);
char *next_func_qword(char **rest);
char *next_func_plain_word(char **rest);

// The next word of *rest read as an integer (base 0); 0 when no word is left. *found, when given,
// says whether there was a word.
intmax_t next_func_integer(char **rest, bool *found = nullptr);

// New strings (client allocator) for a handler's result: text copied, "", or n in decimal.
char *func_result(const char *text);
char *func_empty();
char *func_integer(intmax_t n);

#endif
