// linebreak.h: cutting a normalised line (display_line.h) into display lines that fit a width,
// and measuring, drawing, fitting and chopping normalised text by screen columns. Every display
// line starts with the attributes in force and ends with attributes off; the break honours SET
// WORD_BREAK, FIRST_LINE, CONTINUED_LINE and the window's (or SET INDENT's) hanging indent.
//
// Which window a line goes to and keeping display lines are the window layer's; normalising is
// display_line.h's.
//
// Engine thread only: the breaker keeps its result array between calls.
#ifndef ZELK_LINEBREAK_H
#define ZELK_LINEBREAK_H

// Breaks the normalised text `str` into display lines of at most max_cols columns. `window` is a
// window refnum (0 = current) whose indent flag applies, or below 0 for none (SET INDENT then
// decides). On entry *lused is the most lines wanted (below 1: no limit); on return the number
// produced. `flags` bit 0: break at the column limit, never at a word boundary.
// Returns a null-terminated array owned by the breaker: the lines stay valid until the next call.
// An empty text gives no line. A line always takes at least one character, so a prefix wider than
// the width cannot stall the break. Panics when called from inside itself.
char **prepare_display(int window, const char *str, int max_cols, int *lused, int flags);

// Returns a new string (the caller frees it): orig_str normalised and fitted to max_cols columns,
// cut there when allow_truncate is set, padded with the code point fillchar (when non-zero)
// otherwise; only its first line (up to a newline) and at most 2031 bytes are used. With
// `denormalize` the result is in quend control characters instead of records. A null orig_str
// counts as "".
char *prepare_display_fixed_size(const char *orig_str, int max_cols, int allow_truncate,
                                 int fillchar, int denormalize);

// Returns the display width of the normalised text str. With `output`, also draws it at the
// terminal's cursor (clearing the rest of the row first when clreol is set too), sounds the bell
// once for any bells in it and leaves the attributes off.
int output_with_count(const char *str, int clreol, int output);

// Moves *str past the first num columns of the normalised text (a wide character that straddles
// the cut is passed over whole).
void chop_columns(char **str, int num);
// Cuts the normalised text str, in place, so that at most its last num columns are removed.
void chop_final_columns(char *str, int num);

#endif
