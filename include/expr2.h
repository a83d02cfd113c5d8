// expr2.h: the legacy expression evaluator that SET OLD_MATH_PARSER selects in place of the
// default one (expr.h). It is not built yet: the entry point reports that and gives no value.
//
// Engine thread only.
#ifndef ZELK_EXPR2_H
#define ZELK_EXPR2_H

// Evaluates text with args as $* at binding level `level` (callers start at 0). Returns a new
// string the caller frees; for now always "" after a warning that the evaluator is missing.
// Requires: text writable.
char *next_unit(char *text, const char *args, int level);

#endif
