// fit_width.h: fitting a text to a number of display columns, padding or cutting it on the side
// its justification leaves free. Used by $[N] widths in expansion and the width functions.
//
// Measuring and cutting normalised text is linebreak.h's, normalising display_line.h's, the width
// of one character utf8.h's.
//
// Engine thread only (the breaker's measuring state is not shared).
#ifndef ZELK_FIT_WIDTH_H
#define ZELK_FIT_WIDTH_H

// A new string (the caller frees it): str fitted to numcols display columns. justify -1 keeps the
// start (pads or cuts on the right), 0 centres, any other value keeps the end (pads or cuts on the
// left). fillchar is the pad code point; one that is not exactly one column wide pads with blanks.
// Without chop a text that is too wide stays whole. Attribute changes survive as control
// characters. Requires: str not null.
char *fix_string_width(const char *str, int justify, int fillchar, int numcols, int chop);

#endif
