// function_table.h: the static table of built-in script functions, one row per script name. Its
// rows are what init_functions (functions.h) registers; how a call is dispatched is functions.h's
// and what each handler does is its family module's.
//
// Read-only; any thread may read it, the engine thread registers it.
#ifndef ZELK_FUNCTION_TABLE_H
#define ZELK_FUNCTION_TABLE_H

#include "symbol_table.h"

struct BuiltinFunctionRow {
  const char *name;      // upper-case script name; null ends the table
  BuiltinFunction func;  // never null
};

// 303 rows, roughly alphabetical, then a row whose name is null.
extern const BuiltinFunctionRow built_in_functions[];

#endif
