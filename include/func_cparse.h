// func_cparse.h: the colour and attribute functions: $cparse() turns short "%" codes into colour
// control characters (the hook dispatcher formats implied hooks through it), and $stripansi(),
// $stripansicodes(), $stripc(), $stripcrap() and $nohighlight() make such characters harmless or
// remove them. Handlers follow the function convention of functions.h. What the control
// characters mean on screen is display_line.h's.
//
// Engine thread only.
#ifndef ZELK_FUNC_CPARSE_H
#define ZELK_FUNC_CPARSE_H

// $cparse(format) or $cparse("format" arguments): format with %r, %G, %3, %n... replaced by colour
// codes and, unless %N occurs, ^C "-1" appended; the quoted form is then $-expanded with the
// arguments as $*.
char *function_cparse(char *input);

// $stripansi(text): every byte 0x0E..0x1F except ^O and ^V moved up by 0x40 (ESC becomes "[").
char *function_stripansi(char *input);

// $stripansicodes(text): text normalised without its escape sequences. $stripc(text): without
// its colour codes. $stripcrap(mangle text): normalised under the mangle keywords of its first
// word (display_line.h's parse_mangle). All give control characters, not records.
char *function_stripansicodes(char *input);
char *function_stripc(char *input);
char *function_stripcrap(char *input);

// $nohighlight(text): each attribute control character shown instead of acting, as ^V, the
// character plus 0x40, ^V.
char *function_nohighlight(char *input);

#endif
