// expr2.h: the legacy expression evaluator that SET OLD_MATH_PARSER selects in place of the
// default one (expr.h). It works on the text itself: at each of nine binding levels, loosest
// first (",", assignments, "?:", logical, bitwise, comparisons, "+ - ##", "* / % **", operands),
// it splits at the first operator of that level and evaluates both halves at the same level, so
// operators of one level group to the right. Every value is a string.
//
// Variables are the symbol table's, calls the function dispatcher's, blocks the statement
// runner's.
//
// Engine thread only.
#ifndef ZELK_EXPR2_H
#define ZELK_EXPR2_H

// Evaluates text with args as $* (null counts as "") at binding level `level` (callers start at
// 0). Returns a new string the caller frees; errors give an empty or zero value after a yell
// ("Division by zero!", "Invalid assignment: no lvalue"). Requires: text writable (it is cut).
char *next_unit(char *text, const char *args, int level);

#endif
