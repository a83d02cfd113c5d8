// function_args.h: how the built-in function families take their arguments off the input text,
// and how they write their results. The input is the handler's writable argument text
// (functions.h); every word returned points into it.
//
// Word kinds: a word is the next word in extended mode 3 (double quotes group and are removed only
// while XDEBUG DWORD is on); a quoted word always honours and removes double quotes; a plain word
// never does. An integer is a word read with strtoimax in base 0, a missing word reading as 0.
//
// Engine thread only.
#ifndef ZELK_FUNCTION_ARGS_H
#define ZELK_FUNCTION_ARGS_H

#include <cstddef>
#include <cstdint>

// The largest result a function builds by repetition, padding or precision ($repeat(), $center(),
// $pad(), $fix_width(), $trunc()): a count or width that would need more gives "" instead of a
// huge allocation.
inline constexpr size_t kMaxFunctionResultBytes = size_t{1} << 20;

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
// A new string holding word as one word of a list: while XDEBUG DWORD is on, a word that holds a
// blank comes back in double quotes (words.h, malloc_strcat_word in mode 3). "" for an empty word.
char *func_word_result(const char *word);

// A new string (client allocator) holding words first to last of text (from 0, words in mode 3,
// quotes kept), with the blanks between them as they stand and none around them. A negative first
// means the start of the text, a last of kWordEnd (wordpos.h) or more the end; a negative last,
// or one below first, gives "". A null text counts as "".
char *func_extract_words(const char *text, intmax_t first, intmax_t last);

#endif
