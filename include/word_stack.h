// word_stack.h: variables used as stacks of words. The built-in functions $push(), $pop(),
// $shift() and $unshift() add a word at either end of a variable's value or take one off, and the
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

// The commands: run the function on args and discard the result.
void push_cmd(const char *command, char *args, const char *subargs);
void pop_cmd(const char *command, char *args, const char *subargs);
void shift_cmd(const char *command, char *args, const char *subargs);
void unshift_cmd(const char *command, char *args, const char *subargs);

#endif
