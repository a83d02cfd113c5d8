// The global symbol table; for now only the SET-variable side of each entry.
#include "symbol_table.h"

#include <cstring>

#include "alist.h"
#include "alloc.h"
#include "bucket.h"
#include "compare.h"
#include "dstring.h"

namespace {

struct SymbolStru {
  char *name;  // upper case, owned
  IrcVariable *builtin_variable;
};

alist globals = {nullptr, 0, 0, my_strncmp, HASH_INSENSITIVE};

SymbolStru *lookup_symbol(const char *name) {
  return static_cast<SymbolStru *>(alist_lookup(&globals, name, 0, 0));
}

}  // namespace

void add_builtin_variable_alias(const char *name, IrcVariable *variable) {
  SymbolStru *symbol = lookup_symbol(name);
  if (!symbol) {
    symbol = static_cast<SymbolStru *>(new_malloc(sizeof(SymbolStru)));
    symbol->name = nullptr;
    malloc_strcpy(&symbol->name, name);
    symbol->builtin_variable = nullptr;
    add_to_alist(&globals, symbol->name, symbol);
  }
  symbol->builtin_variable = variable;
}

void bucket_builtin_variables(Bucket *bucket, const char *prefix) {
  size_t len = strlen(prefix);
  for (int i = 0; i < globals.max; i++) {
    SymbolStru *symbol = static_cast<SymbolStru *>(get_alist_item(&globals, i));
    if (symbol->builtin_variable && my_strnicmp(symbol->name, prefix, len) == 0)
      add_to_bucket(bucket, symbol->name, symbol->builtin_variable);
  }
}

char *get_var_alias(const char *name, BuiltinExpando *builtin_expando,
                    IrcVariable **builtin_variable) {
  SymbolStru *symbol = lookup_symbol(name);
  if (builtin_expando) *builtin_expando = nullptr;
  if (builtin_variable) *builtin_variable = symbol ? symbol->builtin_variable : nullptr;
  return nullptr;
}

// Until the interpreter owns its entries, the table is left for the process exit to reclaim.
void flush_all_symbols() {}
