// expr.h: the script language's expression evaluator, used by "@" statements, the conditions and
// steps of the control-flow commands and every command that takes an expression. Expressions are
// C-like: the usual arithmetic, bitwise, comparison and logical operators, assignments to script
// variables, string concatenation and wildcard matching, word counts and lengths, "[...]",
// "\"...\"" and '...' literals, "{...}" blocks run as anonymous functions, and function calls.
// Every value is text; an operand is looked up, expanded or called only when its value is first
// needed, and only once.
//
// Looking variables up and expanding "$" is expand.h's, setting them symbol_table.h's, calling
// functions functions.h's and running blocks statement.h's. The legacy evaluator that SET
// OLD_MATH_PARSER selects is expr2.h's.
//
// Engine thread only. Only the lexed form of each text is kept between calls (lexing depends on the
// text alone), with where each plain variable name led last time and, for a text of plain
// variables, numbers and operators that neither short-circuit nor expand text, the order of its
// pushes and reductions, which later calls run without parsing (on typed values when its
// operators are the increments, comparisons, + - *, ! and the plain assignments); values are not
// kept, so an evaluation may start another one from inside itself (blocks, function calls,
// "${...}").
#ifndef ZELK_EXPR_H
#define ZELK_EXPR_H

#include <cstdint>

// Evaluates expr with args as $* (null counts as ""). Returns a new string the caller frees: the
// value of the expression, or "" when expr is null or empty or a syntax error was reported.
// Errors are reported with my_error (yell for an unusable operand) and never stop the caller.
// Requires: expr writable (it is read in place and left as it was).
char *matheval(char *expr, const char *args);

// The one entry for evaluating an expression: next_unit(str, args, 0) (expr2.h) while SET
// OLD_MATH_PARSER is on, else matheval(str, args). Returns a new string the caller frees.
// Requires: str writable (the legacy evaluator cuts it up).
char *parse_inline(char *str, const char *args);

// Whether the value parse_inline(expr, args) gives is true (check_val, numbers.h), without making
// its text. expr is only read.
bool expression_holds(const char *expr, const char *args);

// The condition a loop tests before or after each of its passes. The loop keeps the text as it is
// for as long as it runs; the evaluator keeps in the rest what it found for the text, so that the
// tests after the first find it again without looking the text up.
struct LoopCondition {
  const char *text;
  const void *found = nullptr;  // the evaluator's own
  uint64_t generation = 0;
};

// expression_holds(condition->text, args).
bool loop_condition_holds(LoopCondition *condition, const char *args);

// Shortens the "%f" text of a number in place and returns input: with SET FLOATING_POINT_MATH on
// the trailing zeros of the fraction go, and then a point left at the end; with it off the text is
// cut at its first point. What is left as "-0" becomes "0". An empty text is left alone.
// Requires: input writable, not null.
char *canon_number(char *input);

#endif
