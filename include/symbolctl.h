// symbolctl.h: the control functions over the symbol table. $aliasctl() reads and writes aliases,
// global and local variables and lists their names; $symbolctl() works on whole entries, every
// side of them, and the pushed snapshots ("levels") of a name.
//
// The table and its listings are symbol_table.h's, locals runtime_stack.h's, SET variable records
// vars.h's. No messages: a malformed request gives "" (or "0" where a count or a truth is asked).
//
// Engine thread only.
#ifndef ZELK_SYMBOLCTL_H
#define ZELK_SYMBOLCTL_H

// The largest number of names the aliasctl listings return; 0 means no limit.
extern int maxret;

// Built-in function handlers: input belongs to the dispatcher and may be cut in place; the result
// is a new string, "" rather than null.
// aliasctl: (ASSIGN|ALIAS|LOCAL) [start] (GET|GETPACKAGE|SET|SETPACKAGE|EXISTS) name [text],
// (ASSIGN|ALIAS|LOCAL) [start] (MATCH|RMATCH|PMATCH|RPMATCH) pattern, MAXRET [n].
char *aliasctl(char *input);
// symbolctl: TYPES, PMATCH type pattern, CREATE/DELETE/CHECK name, GET name LEVELS,
// GET name level [type [attribute]], SET name level type attribute [value].
char *symbolctl(char *input);

#endif
