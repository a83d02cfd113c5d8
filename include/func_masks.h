// func_masks.h: the built-in functions that turn addresses into patterns: completing a partial
// nick!user@host ($uhc()), taking the wildcards off the front of one ($deuhc()) and making ban
// masks of eleven kinds ($mask()). Pure text work; handlers follow the function convention of
// functions.h.
//
// Engine thread only (the address splitter keeps a static copy).
#ifndef ZELK_FUNC_MASKS_H
#define ZELK_FUNC_MASKS_H

// $uhc(nick) -> "nick!*@*", $uhc(u@h) -> "*!u@h"; a channel or a bare dotted name as it is.
char *function_uhc(char *input);
// $deuhc(*!*@host) -> "host", $deuhc(*!u@h) -> "u@h"; "" without both '!' and '@'.
char *function_deuhc(char *input);
// $mask(type address) or $mask(address type): the ban mask of type 0 to 10; "" for another type
// or an address without '@'.
char *function_mask(char *input);

#endif
