// func_regex.h: POSIX extended regular expressions of the C library for scripts. $regcomp()
// compiles an expression and gives a handle; $regexec(), $regmatches(), $regfree() and
// $regerror() take that handle as their first word. Handlers follow the function convention of
// functions.h.
//
// A handle is 64 capital letters from A to P (each byte of a 32-byte token written as two
// letters). The compiled expressions stay in this module's table under their handles, so a text
// that no $regcomp() gave out, or a handle after its $regfree(), names nothing: it is refused with
// the warning "First argument to $NAME() isn't proper length" and "" like a handle of the wrong
// length. Copies of a handle are the same expression. Handles are never reused within a run.
//
// Engine thread only.
#ifndef ZELK_FUNC_REGEX_H
#define ZELK_FUNC_REGEX_H

// $regcomp(expression) without regard to case, $regcomp_cs(expression) with it: a new handle,
// also when the expression does not compile (that shows through $regerror()).
char *function_regcomp(char *input);
char *function_regcomp_cs(char *input);

// $regexec(handle text): 0 when text matches, else the library's no-match or error code (an
// expression that did not compile gives its compile error code).
char *function_regexec(char *input);

// $regmatches(handle count text): for the whole match and each parenthesised subexpression, up to
// count records and until the first that did not take part, the number of characters before it
// and its length in characters, blank-separated; "" when nothing matches, count is 0, negative or
// missing.
char *function_regmatches(char *input);

// $regfree(handle): forgets the expression; "".
char *function_regfree(char *input);

// $regerror(handle): the library's text for the result code of the last $regcomp(),
// $regcomp_cs(), $regexec() or $regmatches(); "" when that code is 0.
char *function_regerror(char *input);

#endif
