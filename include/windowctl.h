// windowctl.h: $windowctl(), the text interface through which scripts list windows, create them
// and read or change single window attributes. Every failure gives the empty string.
// Engine thread only.
#ifndef ZELK_WINDOWCTL_H
#define ZELK_WINDOWCTL_H

// $windowctl(REFNUM desc | REFNUMS | REFNUMS_BY_PRIORITY | REFNUMS_ON_SCREEN refnum | NEW |
// NEW_HIDE | GET refnum item [index] | SET refnum item value): verbs and items match as prefixes
// in their documented order. Returns a new string (the caller frees it). Requires: input writable.
char *windowctl(char *input);

#endif
