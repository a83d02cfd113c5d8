// bounded_regex.h: the C library's regular expressions with their cost bounded, for expressions
// and texts that come from scripts (and through them from peers).
//
// Compiling: the library's compiled form grows with the expression expanded (a{255} is 255
// copies) and its memory with the square of that, so an expression whose expanded size or group
// nesting is past a limit is refused with REG_ESIZE before the library sees it.
//
// Matching: with back-references the library's search is exponential in the text, and without
// them its failing search from every position is quadratic in the text times the expression's
// size. A match that could be long runs in a child process with a budget of processor time; past
// the budget or the longest wait, or when a signal that interrupts scripts arrives, the child is
// killed and the match fails with REG_ESPACE, the code regexec gives when it runs out of room.
// Short matches run in place.
//
// Engine thread only.
#ifndef ZELK_BOUNDED_REGEX_H
#define ZELK_BOUNDED_REGEX_H

#include <regex.h>

#include <cstddef>

// A compiled expression and what bounds its matching. `code` is regcomp's result (or REG_ESIZE for
// an expression refused before compiling); `record` holds a compiled expression only when it is 0.
struct BoundedRegex {
  regex_t record{};
  int code = REG_BADPAT;
  size_t weight = 0;  // the expression's size with its repetitions expanded
  bool back_references = false;
};

// The most nested groups, and the largest expanded size, an expression may have.
inline constexpr int kMaxRegexNesting = 100;
inline constexpr size_t kMaxRegexWeight = 2000;
// A match runs in place while the square of the text's bytes times the expression's weight stays
// under this (some tens of milliseconds at worst), and without back-references.
inline constexpr double kInPlaceMatchCost = 1e7;
// The processor time a match that runs apart may take, in seconds, and the longest it is waited
// for (a busy machine may give it its second slowly).
inline constexpr int kMatchBudgetSeconds = 1;
inline constexpr int kMatchWaitMs = 5000;

// Compiles `expression` with `flags` into *compiled (which must hold no compiled record) and
// returns the code it also stores there.
int bounded_regcomp(BoundedRegex *compiled, const char *expression, int flags);

// Frees the compiled record, when there is one.
void bounded_regfree(BoundedRegex *compiled);

// regexec of a compiled expression (code 0) on text, asking for count match records, without flags;
// REG_ESPACE when the match could not finish within its budget.
int bounded_regexec(const BoundedRegex &compiled, const char *text, size_t count,
                    regmatch_t *matches);

#endif
