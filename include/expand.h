// expand.h: $-expansion of script text.
// Engine thread only.
#ifndef ZELK_EXPAND_H
#define ZELK_EXPAND_H

// Returns a new string (the caller frees it) holding `text` with its $-references expanded against
// the argument text `args`.
char *expand_alias(const char *text, const char *args);

#endif
