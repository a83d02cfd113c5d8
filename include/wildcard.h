// wildcard.h: the client's one wildcard matcher. It scores how specific a match is, so that
// callers (the hook dispatcher above all) can pick the best of several matching patterns: 0 means
// no match, a match scores 1 plus the number of literal pattern characters it matched.
//
// Pattern language: '*' any run of characters, '%' any run without white space, '?' one
// character, '\' makes the next character literal (a lone '\' at the end never matches), "\[a b\]"
// a list of alternatives (blank-separated, a double-quoted alternative may hold blanks). Letters
// match ignoring case.
//
// Engine thread only: total_explicit is shared state and the folds follow the C runtime's locale.
#ifndef ZELK_WILDCARD_H
#define ZELK_WILDCARD_H

// The literal characters matched by old_match in its last run; reset by every wild_match.
extern int total_explicit;

// The score of string against pattern (0: no match). Null arguments never match. Uses old_match
// while XDEBUG REGEX is on, else new_match; expands "\[...\]" alternatives itself.
int wild_match(const char *pattern, const char *string);

// The iterative matcher; returns the score. Gives up with 0 (and a yell) after 100000 steps.
int new_match(const char *pattern, const char *string);

// The older recursive matcher: non-zero for a match; adds each literal character it matched to
// total_explicit (the caller resets it).
int old_match(const char *pattern, const char *string);

#endif
