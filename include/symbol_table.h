// symbol_table.h: the script interpreter's global symbol table, `globals`. One entry holds under a
// single upper-case name everything that name stands for at once: a user variable, a user command
// (alias) with its argument list, and the built-in command, function, expando and SET variable of
// that name. The statement runner asks for the command side, the function dispatcher for the
// function side and $-expansion for the variable side. Entries remember the script package that
// made their user sides, and a side may be a stub that loads a file on first use.
//
// Local variables live in the runtime stack's frames (runtime_stack.h), which reuse SymbolStru;
// loading the files of stubs is the script loader's; the ALIAS, ASSIGN and STACK commands and the
// control functions are thin layers over what is declared here.
//
// Names are upper-cased by every writer and every lookup of user-given text (through
// remove_brackets); the lookups that say "exact" do not fold case.
//
// Engine thread only.
#ifndef ZELK_SYMBOL_TABLE_H
#define ZELK_SYMBOL_TABLE_H

#include "alist.h"

struct ArgListT;
struct Bucket;
struct IrcVariable;

// The built-in handlers an entry may carry.
using BuiltinCommand = void (*)(const char *command, char *args, const char *subargs);
using BuiltinFunction = char *(*)(char *input);  // result: a new string, "" rather than null
using BuiltinExpando = char *(*)();              // result: a new string

// Which side a pushed snapshot holds (`saved_hint`).
inline constexpr int kSavedAssign = 1;
inline constexpr int kSavedAlias = 2;
inline constexpr int kSavedFunction = 8;
inline constexpr int kSavedExpando = 16;
inline constexpr int kSavedVariable = 32;

struct SymbolStru {
  char *name;                   // upper case (owned)
  char *user_variable;          // value of the variable; for a stub the file names (owned)
  int user_variable_stub;       // 1: user_variable holds a stub's file names
  char *user_variable_package;  // package that last set the variable (owned; may be null)
  char *user_command;           // body of the alias; for a stub the file names (owned)
  int user_command_stub;        // 1: user_command holds a stub's file names
  char *user_command_package;   // package that last set the alias (owned; may be null)
  ArgListT *arglist;            // the alias's parameters (owned); null when none
  BuiltinCommand builtin_command;
  BuiltinFunction builtin_function;
  BuiltinExpando builtin_expando;
  IrcVariable *builtin_variable;  // borrowed while registered; flush_all_symbols frees it
  SymbolStru *saved;              // newest pushed snapshot of this name (owned); null when none
  int saved_hint;                 // in a snapshot: the kSaved* side it holds
};

// The table: SymbolStru * items keyed by name, my_strncmp, case-insensitive hash.
extern alist globals;

// "ASSIGN", "ALIAS", "BUILTIN_COMMAND", "BUILTIN_FUNCTION", "BUILTIN_EXPANDO",
// "BUILTIN_VARIABLE", then a null entry.
extern const char *const symbol_types[];

// ---- Entries ------------------------------------------------------------------------------------

// A new entry (client allocator) holding a copy of name, every other field zero. It is in no table.
SymbolStru *make_new_Symbol(const char *name);

// The entry called exactly name, with its index in globals when location is not null; null when
// none. No stub is loaded.
SymbolStru *find_symbol(const char *name, int *location);
// The same, but an entry that does not exist is made empty and added first.
SymbolStru *find_or_add_symbol(const char *name);

// The entry whose name equals name exactly, or null. Stubs of the entry are loaded first; a stubbed
// variable whose file does not define it again gives null.
SymbolStru *lookup_symbol(const char *name);

// 1 when the entry was freed (and taken out of list at location, when list is given and location
// is not negative), 0 when it still holds a side or, with a list, snapshots. Without a list an
// entry with snapshots is freed too (the caller is discarding a snapshot, not its chain).
int GC_symbol(SymbolStru *symbol, alist *list, int location);

// Frees a snapshot taken off its entry's chain, with every side it holds (its copy of a SET
// variable included) and the snapshots chained below it.
void free_snapshot(SymbolStru *snapshot);

// Frees a SET variable record that no entry holds any more: its value and default cells and its
// script.
void free_set_variable(IrcVariable *variable);

// ---- Lookups (exact, upper-case names) ----------------------------------------------------------

// The alias body (borrowed; null when none). Stores the argument list when arglist is given, and
// the built-in command (null when there is no entry; then *arglist is left alone).
char *get_cmd_alias(const char *name, ArgListT **arglist, BuiltinCommand *builtin_command);
// The same for the function side.
char *get_func_alias(const char *name, ArgListT **arglist, BuiltinFunction *builtin_function);
// The variable's value (borrowed; null when none); stores the built-in expando and SET variable
// (nulls when there is no entry). Either out-pointer may be null.
char *get_var_alias(const char *name, BuiltinExpando *builtin_expando,
                    IrcVariable **builtin_variable);

// The value of a variable as a new string (the caller frees it), never null: a local, then a
// global, an expando, a SET variable, an environment variable of that name exactly as given, else
// "". "::NAME" skips locals; ":NAME" is looked up like NAME. Brackets in name are expanded against
// args (may be null).
char *get_variable(const char *name);
char *get_variable_with_args(const char *name, const char *args);

// A remembered lookup of one plain variable name (a letter or "_", then letters, digits, "_" and
// "."): the entry the name found, local or global, good while alist_generation is unchanged. The
// evaluator keeps one with each name of an expression it has seen, so that a loop's variable is
// found once and not on every pass. A zero-filled record has found nothing yet.
struct VariableHandle {
  SymbolStru *symbol;  // null: the full lookup decides
  bool local;
  uint64_t generation;  // 0: never resolved
};

// The value get_variable_with_args gives for a plain name, borrowed (good until the variable is
// next set); null when only the full lookup can tell (none, a stub, an expando, a SET or
// environment variable, or a traced lookup).
const char *plain_variable_value(const char *name, VariableHandle *handle);

// ---- User variables and aliases (all copy their text arguments) ---------------------------------

// Sets a variable: a local when one of that name is visible (or ":NAME", or FUNCTION_RETURN),
// else the global ("::NAME" forces it), whose empty or null value removes it. With noisy, says so.
// An invalid name is reported and changes nothing.
void add_var_alias(const char *name, const char *value, int noisy);
// add_var_alias(name, value, 0) for a plain name through its handle, when the handle settles
// where the value goes; false (nothing done) when only add_var_alias can.
bool assign_plain_variable(const char *name, const char *value, VariableHandle *handle);
// Creates or replaces an alias (loading a stub of that name first) and reports it. Takes ownership
// of arglist (may be null) and destroys the previous one.
void add_cmd_alias(const char *name, ArgListT *arglist, const char *body);
// Make the variable or alias side a stub of the blank-separated file list, and report it.
void add_var_stub_alias(const char *name, const char *files);
void add_cmd_stub_alias(const char *name, const char *files);
// Remove the variable or alias side of a name; with noisy, report the outcome.
void delete_var_alias(const char *name, int noisy);
void delete_cmd_alias(const char *name, int noisy);

// ---- Built-ins ----------------------------------------------------------------------------------

// Set one built-in slot of the entry called exactly name, creating it when needed and replacing an
// earlier handler. The handler (or variable record) is borrowed and must outlive its registration.
void add_builtin_cmd_alias(const char *name, BuiltinCommand handler);
void add_builtin_func_alias(const char *name, BuiltinFunction handler);
void add_builtin_expando(const char *name, BuiltinExpando handler);
void add_builtin_variable_alias(const char *name, IrcVariable *variable);
// Clear one built-in slot (the name is upper-cased first); a missing name is ignored.
void delete_builtin_command(const char *name);
void delete_builtin_function(const char *name);
void delete_builtin_expando(const char *name);
void delete_builtin_variable(const char *name);

// Appends (entry name, IrcVariable *) to bucket for every entry, in table order, whose name begins
// with prefix ignoring case and that holds a SET variable; "" takes all. The names are borrowed
// from the table.
void bucket_builtin_variables(Bucket *bucket, const char *prefix);

// ---- House-keeping ------------------------------------------------------------------------------

// Clears the variable side (value, stub, package) of every entry of list (a frame's table or
// &globals), freeing entries left empty.
void destroy_var_aliases(alist *list);

// Frees every entry of the table, with the SET variable records registered in it, and the table's
// array (the exit routine). Nothing registered before stays valid.
void flush_all_symbols();

// ---- Listings -----------------------------------------------------------------------------------
// Each returns a new null-terminated array (free it with new_free) and sets *count to its length;
// null and *count 0 when nothing qualifies. The range is walked in table order, or from its end
// with reverse; the first `start` qualifying names are skipped; maxret > 0 stops after that many.

// New copies of the names (free each with new_free) that begin with prefix ("" for all), have an
// alias (glob_cmd_alias) or a variable (glob_assign_alias) and have no "." after the prefix.
char **glob_cmd_alias(const char *prefix, int *count, int maxret, int start, int reverse);
char **glob_assign_alias(const char *prefix, int *count, int maxret, int start, int reverse);

// New copies (free each) of the distinct names one level below the structure root: entries
// ROOT.A, ROOT.A.X and ROOT.B give "ROOT.A" and "ROOT.B". kind 0 takes entries with an alias, 1
// entries with a variable, any other kind every entry.
char **get_subarray_elements(const char *root, int *count, int kind);

// The names themselves (borrowed from the table; free only the array) of the entries with that
// side whose name wild_matches pattern.
char **pmatch_assign_alias(const char *pattern, int *count, int maxret, int start, int reverse);
char **pmatch_cmd_alias(const char *pattern, int *count, int maxret, int start, int reverse);
char **pmatch_builtin_commands(const char *pattern, int *count, int maxret, int start, int reverse);
char **pmatch_builtin_functions(const char *pattern, int *count, int maxret, int start,
                                int reverse);
char **pmatch_builtin_expandos(const char *pattern, int *count, int maxret, int start, int reverse);
char **pmatch_builtin_variables(const char *pattern, int *count, int maxret, int start,
                                int reverse);

// ---- Seams --------------------------------------------------------------------------------------

// What stub resolution reaches outside this module: LOAD (load.h), run with the stub's file list.
// Tests put a stand-in here to see which files a stub loads.
struct SymbolTableOutside {
  void (*load)(const char *command, char *args, const char *subargs);
};
extern SymbolTableOutside symbol_table_outside;

#endif
