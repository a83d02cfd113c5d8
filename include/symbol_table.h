// symbol_table.h: the script interpreter's global symbol table, `globals`, which holds under one
// upper-case name everything the name stands for (user variable, alias, built-in command, function,
// expando and SET variable), sorted as an alist with my_strncmp.
//
// So far only the SET-variable side exists: the SET variables register here, and SET lists and
// abbreviates through it. The other sides come with the interpreter.
// Engine thread only.
#ifndef ZELK_SYMBOL_TABLE_H
#define ZELK_SYMBOL_TABLE_H

struct Bucket;
struct IrcVariable;

// A built-in expando: returns a new string.
using BuiltinExpando = char *(*)();

// Registers the SET variable under name (exactly as given; the tables are upper case), creating
// the entry when needed and replacing an earlier variable of that name. The record is borrowed and
// must stay alive while it is registered.
void add_builtin_variable_alias(const char *name, IrcVariable *variable);

// Appends (entry name, IrcVariable *) to bucket for every entry, in table order, whose name begins
// with prefix ignoring case and that holds a SET variable; "" takes all. The names are borrowed
// from the table.
void bucket_builtin_variables(Bucket *bucket, const char *prefix);

// Looks the upper-case name up exactly. Returns the user variable's value (borrowed; null when
// none) and stores the entry's built-in expando and SET variable (nulls when there is no entry).
char *get_var_alias(const char *name, BuiltinExpando *builtin_expando,
                    IrcVariable **builtin_variable);

// Frees every alias, variable and built-in entry of the table (the exit routine).
void flush_all_symbols();

#endif
