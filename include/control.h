// control.h: the control-flow commands of the script language (IF, UNLESS, DO, WHILE, UNTIL,
// FOREACH, FE, FEC, FOR, SWITCH, REPEAT) and the reader of balanced "(...)" and "{...}" groups
// that they, the statement runner, QUEUE and the word scanners share.
//
// The language has no control syntax of its own: conditions arrive as unexpanded "(...)" groups
// and bodies as unexpanded "{...}" groups, and are evaluated (expr.h) and run (statement.h) here,
// each time through, against the caller's $*. BREAK, CONTINUE and RETURN themselves, and the
// counters they travel in, are the statement runner's; every loop here declares that it catches
// BREAK and CONTINUE and consumes them.
//
// Engine thread only.
#ifndef ZELK_CONTROL_H
#define ZELK_CONTROL_H

// ---- The group reader ---------------------------------------------------------------------------
// Each takes the balanced group opened by `type` ('(' or '{'; the closing bracket is ')' for '('
// and '}' otherwise) at *args. On success the closing bracket is overwritten with a zero byte,
// *args moves to the first non-blank character behind it, and the inside is returned (blanks at
// its start skipped, unescaped blanks at its end removed) as a pointer into the same text. On
// failure (null *args, *args not beginning with type, no matching close) the result is null and
// *args is unchanged. Requires: *args writable.

// With report, a failure says "Expression syntax" or "Unmatched '%c' around [%-.20s]"; with
// keep_bracket the opening bracket is put back in the byte in front of the returned inside.
char *my_next_expr(char **args, char type, int report, int keep_bracket);
// Reports failures, drops the bracket.
char *next_expr(char **args, char type);
// Silent, drops the bracket.
char *next_expr_failok(char **args, char type);
// Silent, keeps the opening bracket in front of the inside.
char *next_expr_with_type(char **args, char type);

// ---- Command handlers (command word in upper case, writable argument text or null, the caller's
// $* or null, which counts as "") -----------------------------------------------------------------

// IF and UNLESS (expr) {block} [ELSIF (expr) {block}]... [ELSE {block}].
void ifcmd(const char *command, char *args, const char *subargs);
// DO {block} [WHILE (expr)], or DO commands.
void docmd(const char *command, char *args, const char *subargs);
// WHILE and UNTIL (expr) {block}.
void whilecmd(const char *command, char *args, const char *subargs);
// FOREACH [-]structure variable {block}.
void foreach (const char *command, char *args, const char *subargs);
// FE and FEC (list) variables {block}, or FE and FEC name variables {block}.
void fe(const char *command, char *args, const char *subargs);
// FOR (init, expr, step) {block}, FOR var FROM start TO end [STEP step] {block}, FOR var IN (list)
// {block}.
void forcmd(const char *command, char *args, const char *subargs);
// SWITCH (text) { (pattern) {block} ... }.
void switchcmd(const char *command, char *args, const char *subargs);
// REPEAT count commands, or REPEAT (expr) commands.
void repeatcmd(const char *command, char *args, const char *subargs);

// ---- Seams --------------------------------------------------------------------------------------

// What the commands reach outside this module: evaluating an expression (parse_inline, expr.h)
// or only a loop condition's truth (loop_condition_holds, expr.h), running a block (runcmds,
// statement.h) and
// expanding a list or label (expand_alias, expand.h). Tests put stand-ins here to drive the loops
// without the whole interpreter.
struct LoopCondition;  // expr.h

struct ControlOutside {
  char *(*evaluate)(char *expr, const char *args);  // result: a new string
  bool (*holds)(LoopCondition *condition, const char *args);
  void (*run)(const char *what, const char *subargs);
  char *(*expand)(const char *text, const char *args);  // result: a new string
};
extern ControlOutside control_outside;

#endif
