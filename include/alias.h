// alias.h: the commands with which a user or a script defines, lists and removes aliases and
// global variables (ALIAS, ASSIGN), makes them load on first use (STUB), clears them wholesale
// (DUMP) or by the script package that made them (UNLOAD), and the saved copies of single
// definitions that STACK PUSH, POP and LIST keep for aliases, variables and SET variables.
//
// Everything here is a thin layer over the symbol table (symbol_table.h); local variables are the
// runtime stack's, the STACK command itself and its ON and BIND types are others'. Handlers take
// (command, argument text already expanded, the caller's $* or null).
//
// Engine thread only.
#ifndef ZELK_ALIAS_H
#define ZELK_ALIAS_H

// ALIAS [name [(parameters)] body | -name | prefix]
void aliascmd(const char *command, char *args, const char *subargs);
// ASSIGN [name [value] | -name | prefix]
void assigncmd(const char *command, char *args, const char *subargs);
// STUB (alias|assign) name[,name...] file [file ...]
void stubcmd(const char *command, char *args, const char *subargs);
// DUMP [ALL | VAR | ALIAS | ON ...]
void dumpcmd(const char *command, char *args, const char *subargs);
// UNLOAD package: removes the aliases, variables, hooks, key bindings and timers of the package.
void unloadcmd(const char *command, char *args, const char *subargs);

// Say "Aliases:" (or "Assigns:") and one line per alias (variable) whose name begins with prefix
// (null or "" for all; brackets resolved and upper-cased first).
void list_cmd_alias(const char *prefix);
void list_var_alias(const char *prefix);

// Saved copies for STACK; name is already upper case. Push saves the current definition (even
// "none") and returns 0. Pop restores the newest copy of its kind and returns 0, or -1 when there
// is none (nothing changes). List shows the copies of its kind, newest first, and returns 0, or -1
// when none was shown.
int stack_push_var_alias(const char *name);
int stack_pop_var_alias(const char *name);
int stack_list_var_alias(const char *name);
int stack_push_cmd_alias(const char *name);
int stack_pop_cmd_alias(const char *name);
int stack_list_cmd_alias(const char *name);
int stack_push_builtin_var_alias(const char *name);
int stack_pop_builtin_var_alias(const char *name);
int stack_list_builtin_var_alias(const char *name);

#endif
