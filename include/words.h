// words.h: taking arguments off word lists. Script values, command arguments and most lists of
// the engine are strings of blank-separated words; this module takes the next argument off such a
// string, takes quotes off a word, splits a string into words or fields and joins words back,
// keeps comma-separated lists, escapes words so that they survive a later split, finds matching
// brackets and finds where a '$' reference ends. Where words begin and end in each mode is the
// word engine's (wordpos.h).
//
// Unless a declaration says it returns a new string, every function works in place on the
// caller's writable string, and the words it returns point into it (cut by a zero byte behind
// them). Word modes (`extended`): 0 plain, 1 double-quoted words may hold blanks, 2 as 1 while
// XDEBUG EXTRACTW is on, 3 as 1 while XDEBUG DWORD is on. Dequote modes: 0 never, 1 always, -1
// exactly when the word mode is in force.
//
// Engine thread only.
#ifndef ZELK_WORDS_H
#define ZELK_WORDS_H

#include <sys/types.h>

#include <cstddef>
#include <string>

// ---- Taking words off a list -------------------------------------------------------------------

// The first `count` words of str (normally 1: the next argument) as one string cut in place, with
// trailing white space removed (a blank escaped by a backslash stays) and quotes taken off as
// `dequote` says; *rest is set to the text behind them (the next word or the end). Null for a
// null str, and for an empty str (then *rest is left alone). `delims` are the quote characters.
char *universal_next_arg_count(char *str, char **rest, int count, int extended, int dequote,
                               const char *delims);

// Takes the quotes off *str in place: *str moves past the opening quote and the closing one is
// overwritten. With `full`, every word of the string is dequoted and the words are joined by one
// blank (*str keeps pointing at its start). Nothing happens for a null pointer or an empty string.
void dequoter(char **str, int full, int extended, const char *delims);

// The next argument of str, where a single or a double quote may open an extended word; *quote
// receives the quote character that applied. Null when str is null or white space only.
char *new_new_next_arg_count(char *str, char **rest, char *quote);

// Takes the last word off *str (dequoted) and returns it. When it was the only word (or *str was
// empty), *str becomes null. Null when str or *str is null.
char *last_arg(char **str, int extended);

// Splits str into at most maxargs - 1 arguments stored in to[], ended by a null entry; an argument
// that begins with '{' or '(' is the whole bracketed group (with its opening bracket, without its
// closing one); a bracket that never closes starts an ordinary word. Returns the count.
// Requires: to holds maxargs entries (none for a maxargs of 0).
int split_args(char *str, char **to, int maxargs);

// Splits str into its words (dequoted) and stores a new array of their pointers in *array (no end
// entry; the caller frees the array with new_free, the words stay in str). Returns the count; 0
// (and a null *array) for no words.
int split_wordlist(char *str, char ***array, int extended);

// Joins the non-empty entries among the first howmany of *array into a new word list (quoting as
// malloc_strcat_word does), frees the array and nulls *array. Returns the new string, null when
// nothing was joined. When the first entry is null, nothing is done and null is returned.
char *unsplitw(char ***array, int howmany, int extended);

// Splits str at every code point equal to delimiter into a new array of count + 1 pointers into
// str (the caller frees the array); an empty last part stays null, empty middle parts are "".
// Returns count + 1; 0 when the parts do not add up. Requires: str not null.
int new_split_string(char *str, char ***array, int delimiter);

// ---- Comma and delimiter lists -----------------------------------------------------------------

// The first element of str, cut at the first comma (or delimiter code point); *rest is set
// behind it, or to the end of str when there is none.
char *next_in_comma_list(char *str, char **rest);
char *next_in_div_list(char *str, char **rest, int delimiter);

// Calls each(item) for every non-empty element of the comma list, in order, on a copy (list may
// be null; the items live until each returns).
template <typename Each>
void for_each_comma_item(const char *list, Each each) {
  std::string copy = list ? list : "";
  char *rest = copy.data();
  while (rest && *rest) {
    char *item = next_in_comma_list(rest, &rest);
    if (item && *item) each(item);
  }
}

// Removes every element equal to `what` (ignoring case) and every empty element from the comma
// list str, in place. Returns 1 when an element equal to `what` was removed, else 0 (0 for null).
int remove_from_comma_list(char *str, const char *what);

// ---- Growing word lists (dynamic strings of the client allocator) ------------------------------

// Appends `word` to *list, after word_delim when the list holds text. In an extended mode that is
// in force, a word holding a character of word_delim is appended inside double quotes with its
// double quotes escaped. Returns *list; null when list is null.
char *really_malloc_strcat_word(char **list, const char *word_delim, const char *word, int extended,
                                const char *file, int line);
// As malloc_strcat_word in mode 0: words is appended as it stands.
char *really_malloc_strcat_wordlist(char **list, const char *word_delim, const char *words,
                                    const char *file, int line);
// Appends src to *dest with backslash escapes removed (those before characters of special, or all
// of them for ""; a null special appends src as it is). Returns *dest.
char *really_malloc_strcat_ues(char **dest, const char *src, const char *special, const char *file,
                               int line);

#define malloc_strcat_word(list, delim, word, extended) \
  really_malloc_strcat_word((list), (delim), (word), (extended), __FILE_NAME__, __LINE__)
#define malloc_strcat_wordlist(list, delim, words) \
  really_malloc_strcat_wordlist((list), (delim), (words), __FILE_NAME__, __LINE__)
#define malloc_strcat_ues(dest, src, special) \
  really_malloc_strcat_ues((dest), (src), (special), __FILE_NAME__, __LINE__)

// ---- Escaping and scanning ---------------------------------------------------------------------

// Copies input into output (size bytes with the terminator) with a backslash before each
// character of stuff ('$' doubled instead); a stuff beginning with '*' escapes every character but
// ASCII letters and digits, copying bracketed groups unchanged. Returns the length the whole
// escaped text needs, whether it fit or not; 0 (and output untouched) when input or output is
// null or size is 0.
size_t escape_chars(const char *input, const char *stuff, char *output, size_t size);

// The offset from start (which points just behind an opening bracket) of the closing bracket that
// ends the nesting; -1 when there is none. left '(' and '[' imply their own closing bracket;
// backslashes make the next character ordinary.
ssize_t MatchingBracket(const char *start, int left, int right);

// The offset of the first c in str that does not follow a backslash; -1 when there is none.
ssize_t findchar_honor_escapes(const char *str, int c);

// Where the '$' reference that begins at start ends (a pointer into start). For a reading
// (lvalue 0) followed by a parenthesised argument list, *call is set to 1. An unmatched bracket
// yells and gives the end of the text.
char *after_expando(char *start, int lvalue, int *call);

// A new string (the caller frees it): name with each subscript [x] replaced by "." and x (x
// expanded against args first when args is not null), upper-cased; a[b][c] gives A.B.C.
char *remove_brackets(const char *name, const char *args);

// Owns remove_brackets(name, args) for one scope: the upper-case, bracket-free form of a name that
// a user or a script gave. A short name without subscripts is held in place, without a new string.
struct BracketFreeName {
  char *text;
  char inline_text[64];
  explicit BracketFreeName(const char *name, const char *args = nullptr);
  ~BracketFreeName();
  BracketFreeName(const BracketFreeName &) = delete;
  BracketFreeName &operator=(const BracketFreeName &) = delete;
};

// Moves bytes from..to of buffer into the dynamic string *cut and removes them from buffer.
// Nothing happens unless from < to and from lies within buffer.
void strext2(char **cut, char *buffer, size_t from, size_t to);

#endif
