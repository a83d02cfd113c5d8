// word_stack.h: variables used as stacks of words. The built-in functions $push(), $pop(),
// $shift() and $unshift() add a word at either end of a variable's value or take one off,
// $shiftbrace() takes a {...} group off its front and $splice() replaces words inside it; the
// PUSH, POP, SHIFT and UNSHIFT commands run the function of the same name and drop its result.
// The variable is read and stored as any script variable is (a visible local, else the global:
// symbol_table.h); the word rules are words.h's.
//
// Engine thread only.
#ifndef ZELK_WORD_STACK_H
#define ZELK_WORD_STACK_H

// input is "VAR words" (PUSH, UNSHIFT) or "VAR" (POP, SHIFT); the dispatcher owns it and it may be
// cut in place. Each returns a new string, "" rather than null.
// PUSH/UNSHIFT: the words go at the end/front of the value as one word (quoted when the word mode
// calls for it); the new value is stored and returned. Without words, the current value.
char *function_push(char *input);
char *function_unshift(char *input);
// POP/SHIFT: the last/first word of the value (dequoted); the rest is stored, an empty rest
// removing the variable. "" and no change for an empty value.
char *function_pop(char *input);
char *function_shift(char *input);
// $shiftbrace(VAR): the inside (trimmed) of the {...} group at the start of the value; the text
// after the group, from its first non-blank, is stored. A value that does not begin with a
// balanced group is reported as next_expr reports it (control.h), and gives "" and no change.
char *function_shiftbrace(char *input);
// $splice(VAR START COUNT replacement): removes COUNT words from word START of the value, puts
// the replacement text (as it stands) in their place, stores the new value and returns the
// removed words. A negative START shortens COUNT by as much and starts at word 0; a COUNT that
// is then 0 or less, or any negative COUNT, changes nothing and gives "". A COUNT of 0 only puts
// the replacement in; START past the end appends it.
char *function_splice(char *input);

// The commands: run the function on args and discard the result.
void push_cmd(const char *command, char *args, const char *subargs);
void pop_cmd(const char *command, char *args, const char *subargs);
void shift_cmd(const char *command, char *args, const char *subargs);
void unshift_cmd(const char *command, char *args, const char *subargs);

#endif
