// functions.h: calling script functions. $NAME(...) in expanded text and NAME(...) in
// expressions both come through call_function, which finds the name in the symbol table, expands
// the arguments once and runs the built-in handler or the user function (an alias run as a
// function). Also the registration of the built-in function table, the introspection functions
// ($fnexist(), $getfunctions()...) and the reader of keyword arguments that a few functions take
// as one JSON object.
//
// What each other built-in function does is its family module's; the rows of the table live in
// function_table.h. The one-character expandos are expando.h's.
//
// Handler convention: `char *function_x(char *input)`. input is the expanded argument text, owned
// by call_function: the handler may cut it up in place but neither frees nor keeps it. The result
// is always a new block of the client allocator, "" rather than null. Numeric arguments are read
// with strtoimax in base 0.
//
// Engine thread only.
#ifndef ZELK_FUNCTIONS_H
#define ZELK_FUNCTIONS_H

// ---- Dispatch -----------------------------------------------------------------------------------

// Evaluates one call. name is the writable text "NAME(ARGUMENTS)", which is cut and upper-cased in
// place; text after the closing parenthesis is ignored. Leading colons choose the target: ":" the
// user function only, "::" the built-in only. args is the caller's $* for the expansion of the
// arguments (may be null). Returns a new string the caller frees, never null: "" for an unknown
// name, whose arguments are then not expanded. An unclosed "(" is yelled about and the rest of the
// text is the argument text. A handler that returns anything but a live block panics.
char *call_function(char *name, const char *args);

// 1 when the name (any case) has a built-in function, else 0 (also for a null or empty name); a
// user function does not count.
int func_exist(const char *name);

// The listings of $getfunctions(), $getcommands() and $getsets(): for each blank-separated word
// of patterns (writable; "" stands for "*"), the names that matcher (a pmatch_builtin_* of
// symbol_table.h) gives for it, quoted as the DWORD switch asks; the lists of all words joined by
// blanks. A new string the caller frees; "" when nothing matched.
using SymbolMatcher = char **(*)(const char *pattern, int *count, int maxret, int start,
                                 int reverse);
char *builtin_names_matching(char *patterns, SymbolMatcher matcher);

// ---- Registration -------------------------------------------------------------------------------

// Registers every row of built_in_functions in table order, then the front end's functions and
// commands. Called once at start-up, after the commands and before the expandos.
void init_functions();

// The front end's functions and commands, registered like the engine's own. Defined by the front
// end (src/pm/vlbuiltins.cc).
void vintrel_register_builtins();

// The compile-time options of this build, as $info() reports them.
extern const char compile_time_options[];

// ---- Keyword arguments --------------------------------------------------------------------------

// The kinds of value a keyword argument is stored as (`type` of a kwargs row).
inline constexpr int kKwargString = 1;   // data: char ** (a dynamic string)
inline constexpr int kKwargInteger = 2;  // data: int64_t *
inline constexpr int kKwargDouble = 3;   // data: long double *
inline constexpr int kKwargBoolean = 4;  // data: int *, stored as 0 or 1

// One keyword argument to read; an array of them ends with a row whose kwarg is null.
struct kwargs {
  const char *kwarg;  // the key looked up in the JSON object (any case)
  int type;           // kKwarg*
  void *data;         // the caller's variable of that type
  int required;       // non-zero: a missing or unusable value is reported
};

// Fills the variables of descriptors (may be null) from the JSON object in json. A key that is
// not given leaves its variable alone, so callers set defaults first. Returns 0, or -1 (after a
// yell, nothing changed) when json is not valid JSON.
int parse_kwargs(kwargs *descriptors, const char *json);

// ---- Introspection functions (handlers of the table) --------------------------------------------

char *function_builtin(char *input);       // $builtin_expando(name)
char *function_cexist(char *input);        // $cexist(command)
char *function_check_code(char *input);    // $check_code(text): 0, -1, -2 or -3
char *function_fix_arglist(char *input);   // $fix_arglist(declaration)
char *function_fnexist(char *input);       // $fnexist(function)
char *function_functioncall(char *input);  // $functioncall()
char *function_getcommands(char *input);   // $getcommands(patterns)
char *function_getfunctions(char *input);  // $getfunctions(patterns)

#endif
