// wordpos.h: the word engine. Finds word boundaries inside a string without copying it: steps a
// cursor forward or back by words, finds the start of word N, counts words and copies out a range
// of words. Taking arguments off a string, dequoting and joining words is left to words.h.
//
// A word is a run of characters without white space (as the C runtime classifies it). In extended
// mode a word that begins with one of `quotes` runs to the next unescaped occurrence of that quote
// that is followed by white space or the end of the text; the quotes stay part of the word and a
// backslash inside it protects the next character. Without such a closing quote it is an ordinary
// word. `extended`: 0 plain words, 1 extended words, 2 extended only while XDEBUG EXTRACTW is on,
// 3 extended only while XDEBUG DWORD is on. A null `quotes` means no quote characters.
//
// Engine thread only: the modes read x_debug and the traces go through yell.
#ifndef ZELK_WORDPOS_H
#define ZELK_WORDPOS_H

#include <sys/types.h>

// Word numbers that stand for the end and the start of the text in real_extract2.
inline constexpr int kWordEnd = 32767;
inline constexpr int kWordStart = -32767;

// Moves *cursor past the word it is in (or the white space before it) and the white space that
// follows, to the start of the next word or the end of the text. Returns 0 when *cursor already
// was at the end (or the text is empty), else 1. `start` is the beginning of the text.
int move_to_next_word(const char **cursor, const char *start, int extended, const char *quotes);

// Moves *cursor back to the start of the word before it, never before `start`. Returns 0 when
// *cursor already was at `start`, else 1.
int move_to_prev_word(const char **cursor, const char *start, int extended, const char *quotes);

// The start of word number `word` (from 0) of start: `start` itself for a word of 0 or less, the
// end of the text when there are fewer words. The result is also stored in *mark when mark is not
// null. A null start gives null.
const char *real_move_to_abs_word(const char *start, const char **mark, int word, int extended,
                                  const char *quotes);

// The number of words of str; 0 for null or a text of white space only.
int count_words(const char *str, int extended, const char *quotes);

// Moves *cursor `count` words forward (count > 0) or -count words back (count < 0, never before
// start). Returns the new offset of *cursor from start; 0 without moving for an empty start.
ssize_t move_word_rel(const char *start, const char **cursor, int count, int extended,
                      const char *quotes);

// Moves *cursor to the count-th character at or after it (count > 0), or before it (count < 0),
// that is one of chars (of none of them when chars begins with '^'). Returns the new offset of
// *cursor from start; -1 when there is no such character (or count is 0), *cursor unchanged.
ssize_t search_for(const char *start, const char **cursor, const char *chars, int count);

// A new string (the caller frees it with new_free) holding words firstword to lastword of start,
// the white space between them as it stands and the words never dequoted; the quote set is the
// double quote. firstword kWordEnd is the last word, kWordStart the start of the text, another
// negative number that many words back from the end; lastword kWordEnd is the end of the text, a
// negative number that many words back from the end. "" when the range is empty; null only for a
// null start.
char *real_extract2(const char *start, int firstword, int lastword, int extended);

// real_extract2 of *start.
char *real_extract(char **start, int firstword, int lastword, int extended);

#endif
