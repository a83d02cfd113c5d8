// expand.h: $-expansion of script text. Before a script statement runs, every "$" sequence in it
// is replaced by its value (argument words and ranges, variables, function calls, expressions,
// prompted lines, counts and lengths) and the backslash escapes of the plain text are resolved.
// Expansion is one pass: an inserted value is never scanned again, and "(...)" and "{...}" groups
// are copied untouched for the commands that own them.
//
// Variable lookup is symbol_table.h's, function calls functions.h's, expressions expr.h's, word
// ranges wordpos.h's, prompts the screen's.
//
// Engine thread only. A prompt ($"...") runs the main loop until it is answered.
#ifndef ZELK_EXPAND_H
#define ZELK_EXPAND_H

// Returns a new string (the caller frees it): text expanded with args as $* (the argument words of
// the running alias or block; may be null). A null or empty text gives "". Never fails: malformed
// sequences are warned about and expansion goes on.
char *expand_alias(const char *text, const char *args);

// expand_alias of a text that is itself a value (an expression operator's operand made into a
// name or a text to expand). Such a text can feed on itself, each expansion bringing back the
// forms that expand it again, so these expansions share one budget of bytes with those nested in
// them and with the passes of $(...): past it the text is abandoned (nesting.h) and gives "".
char *expand_again(const char *text, const char *args);

// Whether expand_alias reports what it expands (SET DEBUG's expansion trace), so that a caller
// that skips it for a text it knows comes back unchanged must not.
bool expansion_traced();

// Appends to *out the value of the "$" sequence that begins at text (just behind the "$" and any
// caret pairs) and returns the text behind the sequence, or null when the sequence consumed the
// rest. escapes (may be null) are the characters to backslash in the value. Requires: text
// writable (groups are read in place and put back).
char *alias_special_char(char **out, char *text, const char *args, const char *escapes);

// Appends add to *out, first fitted to width display columns when width is not 0 (positive keeps
// the start, negative the end; padded with SET PAD_CHAR), then with a backslash before each
// character of escapes (may be null). Panics for a null add.
void TruncateAndEscape(char **out, const char *add, int width, const char *escapes);

// The prompt callback of $"..." and $'...': keeps a copy of line as the answer.
void do_alias_string(char *data, const char *line);

#endif
