// func_width.h: the functions that measure and shape text by the columns it takes on screen:
// $printlen(), $center(), $pad(), $fix_width() and $leftpc(). Width is that of the text's
// normalised display form, so colour and attribute codes take no columns and wide characters two
// (utf8.h's one width function). Handlers follow the function convention of functions.h.
//
// Engine thread only (the line breaker keeps state between calls).
#ifndef ZELK_FUNC_WIDTH_H
#define ZELK_FUNC_WIDTH_H

// $printlen(text): the display width of text.
char *function_printlen(char *input);

// $center(width text): text after half the columns it leaves free of width, as blanks; text
// unchanged when it is not narrower (also for a negative width); "" for an empty input and when
// the blanks would exceed kMaxFunctionResultBytes (function_args.h).
char *function_center(char *input);

// $pad(width char text): text padded to at least |width| columns with the first character of
// char (a blank for a byte that is not UTF-8 or a character not one column wide), after it for a
// positive width and before it for a negative one, never cut; "" without char and when the fill
// would exceed kMaxFunctionResultBytes.
char *function_pad(char *input);

// $fix_width(width justify char text): text padded with char and cut to exactly width columns,
// justify's first letter choosing l(eft), c(entre) or r(ight); "" for a negative width, another
// justify, a missing argument, or a fill over kMaxFunctionResultBytes.
char *function_fix_width(char *input);

// $leftpc(width text): the part of text that the display puts on the first line of a window width
// columns wide (SET WORD_BREAK and the indent settings apply), its attributes as control
// characters; "" for a negative width or an empty text.
char *function_leftpc(char *input);

#endif
