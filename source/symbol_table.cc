// The global symbol table: entries with their six sides, stubs, the variable lookup that walks
// locals, globals, built-ins and the environment, house-keeping and the listings behind the
// control functions.
#include "symbol_table.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "arglist.h"
#include "bucket.h"
#include "compare.h"
#include "dstring.h"
#include "load.h"
#include "output.h"
#include "panic.h"
#include "runtime_stack.h"
#include "vars.h"
#include "wildcard.h"
#include "words.h"
#include "xdebug.h"

// Keeps one entry per name with a user variable, a user command and four built-in sides. Readers
// use lookup_symbol, which first loads the files of a stubbed side; deleters use find_symbol,
// clear a side and let GC_symbol drop an entry with nothing left. Both ways can free an entry, so
// a SymbolStru pointer must not be kept across a lookup or a delete. Prefix listings rely on the
// sorted order, which puts names with the same beginning side by side. Plain variables have a
// shorter path through a VariableHandle, good while alist_generation stands still.
alist globals = {nullptr, 0, 0, my_strncmp, HASH_INSENSITIVE};

// The order is fixed: symbolctl uses the index as the number of the side, ASSIGN being 0 and
// BUILTIN_VARIABLE 5, and its loops stop at the closing null.
const char *const symbol_types[] = {
    "ASSIGN",           "ALIAS", "BUILTIN_COMMAND", "BUILTIN_FUNCTION", "BUILTIN_EXPANDO",
    "BUILTIN_VARIABLE", nullptr};

SymbolTableOutside symbol_table_outside = {load};

namespace {

const char kFunctionReturn[] = "FUNCTION_RETURN";

// 1 while a stub's file is being loaded; a stub met meanwhile is only removed.
int unstub_in_progress = 0;

// The first character of name that cannot be part of a name to be assigned; null when none.
const char *bad_name_char(char *name) {
  // after_expando stops at the first character it cannot take, so ending on the terminator means
  // that the whole name is usable.
  int call = 0;
  char *end = after_expando(name, 1, &call);
  return *end ? end : nullptr;
}

// Records the package being loaded, if any, as the one that last set a side.
void note_package(char **package) {
  const char *current = current_package();
  // With no package loading the old record stays as it is; the comparison spares a copy when the
  // same package sets the side again.
  if (current && (!*package || strcmp(*package, current))) malloc_strcpy(package, current);
}

// Clears the raised flag even when the load is abandoned by a panic, so that later stubs load.
struct UnstubGuard {
  UnstubGuard() { unstub_in_progress = 1; }
  ~UnstubGuard() { unstub_in_progress = 0; }
  UnstubGuard(const UnstubGuard &) = delete;
  UnstubGuard &operator=(const UnstubGuard &) = delete;
};

// Replaces one stubbed side by what its files define. The entry may be freed on the way, so its
// name and file list are copied first.
SymbolStru *unstub(SymbolStru *symbol, bool variable_side) {
  std::string name(symbol->name);
  std::string files(variable_side ? nonull(symbol->user_variable) : nonull(symbol->user_command));
  // The stub goes before the load, so a file that does not define the name leaves no stub behind
  // to be loaded again at the next lookup.
  if (variable_side)
    delete_var_alias(name.c_str(), 0);
  else
    delete_cmd_alias(name.c_str(), 0);
  // A stub met during a load is not loaded in turn, which keeps two files that stub each other's
  // names from going round in circles.
  if (!unstub_in_progress) {
    UnstubGuard guard;
    symbol_table_outside.load("LOAD", files.data(), "");
  }
  return lookup_symbol(name.c_str());
}

// Frees an entry or a snapshot, with the snapshots pushed below it. A snapshot owns the copy of
// the SET variable it holds; an entry only borrows its registered one.
void free_symbol(SymbolStru *symbol) {
  // Each snapshot is unlinked and its own saved pointer cleared before it is freed, so the
  // recursion stays one level deep however many were pushed.
  while (SymbolStru *snapshot = symbol->saved) {
    symbol->saved = snapshot->saved;
    snapshot->saved = nullptr;
    free_snapshot(snapshot);
  }
  new_free(&symbol->user_variable);
  new_free(&symbol->user_variable_package);
  new_free(&symbol->user_command);
  new_free(&symbol->user_command_package);
  destroy_arglist(&symbol->arglist);
  new_free(&symbol->name);
  new_free(&symbol);
}

// A null-terminated array growing by five slots, as the listings return it.
struct NameArray {
  // Stays null until the first add, so an empty listing is a null array with a count of 0.
  char **names = nullptr;
  int count = 0;
  int slots = 0;

  void add(char *name) {
    // One slot is kept for the closing null: with 5 slots the fifth name finds 4 + 1 >= 5, and the
    // array grows to 10 before the name is stored.
    if (count + 1 >= slots) {
      slots += 5;
      new_realloc(&names, static_cast<uint32_t>(slots * sizeof(char *)));
    }
    names[count++] = name;
    names[count] = nullptr;
  }
  // Hands the array to the caller, which must free it; the struct has no destructor that would.
  char **finish(int *out_count) {
    *out_count = count;
    return names;
  }
};

// The index range [first, first + n) of the entries whose names begin with prefix.
void prefix_range(const char *prefix, int *first, int *n) {
  if (!*prefix) {
    *first = 0;
    *n = globals.max;
    return;
  }
  int cnt = 0, loc = 0;
  // A negative count marks an exact match among the hits: -3 means three entries from loc on, one
  // of them named exactly prefix.
  find_alist_item(&globals, prefix, &cnt, &loc);
  *first = loc;
  *n = cnt < 0 ? -cnt : cnt;
}

// Walks the indices [first, first + n) forward or backward, calling keep(symbol) for each; the
// first `start` kept ones are skipped and maxret > 0 stops after that many.
template <typename Keep, typename Emit>
void walk_range(int first, int n, int maxret, int start, int reverse, Keep keep, Emit emit) {
  // Skipping counts kept entries, not table positions. With five matches, start 1 and maxret 2,
  // the second and third are emitted, or in reverse the fourth and third. The callbacks must not
  // add or remove entries, since the range is fixed beforehand.
  int skipped = 0, emitted = 0;
  for (int k = 0; k < n; k++) {
    int index = reverse ? first + n - 1 - k : first + k;
    auto *symbol = static_cast<SymbolStru *>(get_alist_item(&globals, index));
    if (!keep(symbol)) continue;
    if (skipped < start) {
      skipped++;
      continue;
    }
    emit(symbol);
    if (maxret > 0 && ++emitted >= maxret) break;
  }
}

// Lists names without descending into structures: prefix FOO keeps FOOBAR but not FOOBAR.X, while
// prefix FOO. keeps FOO.X, as the dot is looked for after the prefix. The names are copies, so the
// caller frees each of them and the array.
char **glob_alias(const char *prefix, int *count, int maxret, int start, int reverse,
                  bool variable_side) {
  size_t prefix_len = strlen(prefix);
  int first = 0, n = 0;
  prefix_range(prefix, &first, &n);
  NameArray result;
  walk_range(
      first, n, maxret, start, reverse,
      [&](SymbolStru *symbol) {
        if (!(variable_side ? symbol->user_variable : symbol->user_command)) return false;
        return strchr(symbol->name + prefix_len, '.') == nullptr;
      },
      [&](SymbolStru *symbol) { result.add(malloc_strcdup(1, symbol->name)); });
  return result.finish(count);
}

// Tests the whole table, since a pattern may begin with a wildcard. The names are the entries' own
// strings: the caller frees the array alone and must be done with them before an entry goes.
template <typename HasSide>
char **pmatch(const char *pattern, int *count, int maxret, int start, int reverse,
              HasSide has_side) {
  NameArray result;
  walk_range(
      0, globals.max, maxret, start, reverse,
      [&](SymbolStru *symbol) { return has_side(symbol) && wild_match(pattern, symbol->name); },
      [&](SymbolStru *symbol) { result.add(symbol->name); });
  return result.finish(count);
}

}  // namespace

// ---- Entries ------------------------------------------------------------------------------------

void free_set_variable(IrcVariable *variable) {
  // The type decides whether a cell holds heap text, so the strings are freed first, while type
  // and cells can still be read.
  if (variable->type == kVarStr) {
    if (variable->data) new_free(&variable->data->string);
    if (variable->orig_data) new_free(&variable->orig_data->string);
  }
  new_free(&variable->data);
  new_free(&variable->orig_data);
  new_free(&variable->script);
  new_free(&variable);
}

// The SET variable is freed here because free_symbol, which also serves table entries, leaves that
// pointer alone.
void free_snapshot(SymbolStru *snapshot) {
  if (snapshot->builtin_variable) free_set_variable(snapshot->builtin_variable);
  free_symbol(snapshot);
}

// Searches without loading stubs, for callers that work on the entry itself. The index stored in
// location lets GC_symbol skip a second search.
SymbolStru *find_symbol(const char *name, int *location) {
  return static_cast<SymbolStru *>(find_exact_alist_item(&globals, name, location));
}

// A new entry has no side yet, so GC_symbol would free it: set a side before anything can collect
// it.
SymbolStru *find_or_add_symbol(const char *name) {
  SymbolStru *symbol = find_symbol(name, nullptr);
  if (!symbol) {
    symbol = make_new_Symbol(name);
    add_to_alist(&globals, name, symbol);
  }
  return symbol;
}

// Every field starts out empty, so later malloc_strcpy and new_free calls find either null or text
// the entry owns. The entry is not in a table yet.
SymbolStru *make_new_Symbol(const char *name) {
  auto *symbol = static_cast<SymbolStru *>(new_malloc(sizeof(SymbolStru)));
  *symbol = SymbolStru{};
  malloc_strcpy(&symbol->name, name);
  return symbol;
}

// Resolving the variable side may give another entry or none, so the command stub is tested on the
// new pointer. Null can also mean that a stub existed but its files defined nothing.
SymbolStru *lookup_symbol(const char *name) {
  auto *symbol = static_cast<SymbolStru *>(alist_lookup(&globals, name, 0, 0));
  if (!symbol) return nullptr;
  if (symbol->user_variable_stub) {
    symbol = unstub(symbol, true);
    if (!symbol) return nullptr;
  }
  if (symbol->user_command_stub) return unstub(symbol, false);
  return symbol;
}

// Returns 1 when the entry was freed, after which the caller's pointer is dead, and 0 when it
// stays. In a table, an entry with snapshots is kept even without a side, because they hang from
// it. With a null list the record stands outside a table and is freed along with its snapshots.
int GC_symbol(SymbolStru *symbol, alist *list, int location) {
  if (symbol->user_variable || symbol->user_command || symbol->builtin_command ||
      symbol->builtin_function || symbol->builtin_expando || symbol->builtin_variable)
    return 0;
  if (symbol->saved && list) return 0;
  if (list) {
    // Freeing an entry that stays in its table would leave the table pointing at freed memory, so
    // a caller that does not know the index still gets the entry taken out.
    if (location < 0 || get_alist_item(list, location) != symbol) {
      int cnt = 0;
      find_alist_item(list, symbol->name, &cnt, &location);
      // A count of 0 or more means that no name matched exactly. The identity check covers a list
      // that holds a different entry under the same name.
      if (cnt >= 0 || get_alist_item(list, location) != symbol) location = -1;
    }
    if (location >= 0) alist_pop(list, location);
  }
  free_symbol(symbol);
  return 1;
}

// ---- Lookups ------------------------------------------------------------------------------------

char *get_cmd_alias(const char *name, ArgListT **arglist, BuiltinCommand *builtin_command) {
  // This lookup may load a file, so even a read can run script code. The body and argument list
  // handed out still belong to the entry. Without an entry *arglist keeps what the caller put
  // there.
  SymbolStru *symbol = lookup_symbol(name);
  if (!symbol) {
    if (builtin_command) *builtin_command = nullptr;
    return nullptr;
  }
  if (arglist) *arglist = symbol->arglist;
  if (builtin_command) *builtin_command = symbol->builtin_command;
  return symbol->user_command;
}

// Functions and commands share the user_command side, so one alias body serves both and only the
// built-in fallback differs.
char *get_func_alias(const char *name, ArgListT **arglist, BuiltinFunction *builtin_function) {
  SymbolStru *symbol = lookup_symbol(name);
  if (!symbol) {
    if (builtin_function) *builtin_function = nullptr;
    return nullptr;
  }
  if (arglist) *arglist = symbol->arglist;
  if (builtin_function) *builtin_function = symbol->builtin_function;
  return symbol->user_command;
}

// Reports the global sides without evaluating the expando or formatting the SET variable; locals
// are not searched.
char *get_var_alias(const char *name, BuiltinExpando *builtin_expando,
                    IrcVariable **builtin_variable) {
  SymbolStru *symbol = lookup_symbol(name);
  if (builtin_expando) *builtin_expando = symbol ? symbol->builtin_expando : nullptr;
  if (builtin_variable) *builtin_variable = symbol ? symbol->builtin_variable : nullptr;
  return symbol ? symbol->user_variable : nullptr;
}

char *get_variable(const char *name) {
  return get_variable_with_args(name, nullptr);
}

// Returns new text that the caller frees, or an empty string when nothing answers. The order sets
// what hides what: local, global, expando, SET variable, environment. An expando or SET variable
// that gives null lets the next source answer.
char *get_variable_with_args(const char *name, const char *args) {
  BracketFreeName n(name, args);
  const char *key = n.text;
  bool global_only = false;
  // ::FOO becomes FOO and skips the frames. :FOO also becomes FOO but takes the usual walk, and a
  // lone colon is left as it is.
  if (key[0] == ':' && key[1] == ':') {
    key += 2;
    global_only = true;
  } else if (key[0] == ':' && key[1]) {
    key++;
  }

  if (!global_only) {
    SymbolStru *local = find_local_alias(key, nullptr);
    if (local && local->user_variable) return malloc_strcdup(1, local->user_variable);
  }
  if (SymbolStru *symbol = lookup_symbol(key)) {
    if (symbol->user_variable) return malloc_strcdup(1, symbol->user_variable);
    if (symbol->builtin_expando)
      if (char *value = symbol->builtin_expando()) return value;
    if (symbol->builtin_variable)
      if (char *value = make_string_var_bydata(symbol->builtin_variable)) return value;
  }
  if (const char *env = getenv(name)) return malloc_strcdup(1, env);
  if (x_debug & kXdebugUnknown) yell("Variable lookup to non-existant assign [%s]", n.text);
  return malloc_strcdup(1, "");
}

namespace {

// Where a plain name leads now: the local the frames give (valued or not), else the global entry.
// FUNCTION_RETURN, whose frame depends on the call level, and traced walks are never remembered.
void resolve_plain_name(const char *name, VariableHandle *handle) {
  BracketFreeName n(name);
  handle->symbol = nullptr;
  handle->local = false;
  if (strcmp(n.text, kFunctionReturn) != 0) {
    if (SymbolStru *local = find_local_alias(n.text, nullptr)) {
      handle->symbol = local;
      handle->local = true;
    } else {
      // find_symbol is used so that remembering a name loads no files; plain_variable_value turns
      // stubs away instead.
      handle->symbol = find_symbol(n.text, nullptr);
    }
  }
  handle->generation = alist_generation;  // the walk may have added a structure's member
}

// A remembered symbol counts only while its generation equals alist_generation, as it may have
// been freed since. Null is remembered too and means that the shortcut does not apply.
SymbolStru *current_entry(const char *name, VariableHandle *handle) {
  if (x_debug & kXdebugLocalVars) return nullptr;
  if (handle->generation != alist_generation) resolve_plain_name(name, handle);
  return handle->symbol;
}

// A variable's new text through its remembered lookup: written over the old text when it fits in
// the old block, which is the symbol's own and so known to be live; else malloc_strcpy's way.
void overwrite_value(char **text, const char *value) {
  size_t length = value ? strlen(value) : 0;
  // A block of 8 takes a length of 7 plus the terminator, while 8 needs a new block. memmove
  // allows value to point into the old text.
  if (value && *text && static_cast<int64_t>(length) < alloc_size(*text))
    memmove(*text, value, length + 1);
  else
    malloc_strcpy(text, value);
}

}  // namespace

// Null means that the shortcut has no answer, not that the variable is unset: the full lookup
// still has to load stubs and try the other sources. The text belongs to the entry and is good
// until its next change.
const char *plain_variable_value(const char *name, VariableHandle *handle) {
  SymbolStru *symbol = current_entry(name, handle);
  if (!symbol || !symbol->user_variable) return nullptr;  // a valueless local shows the global
  // A stubbed variable holds file names instead of a value. A command stub also counts, because
  // lookup_symbol would load it on the way.
  if (!handle->local && (symbol->user_variable_stub || symbol->user_command_stub)) return nullptr;
  return symbol->user_variable;
}

// False means that nothing was stored and add_var_alias has to do the work, as for an unknown name
// or the removal of a global, which change the table.
bool assign_plain_variable(const char *name, const char *value, VariableHandle *handle) {
  SymbolStru *symbol = current_entry(name, handle);
  if (!symbol) return false;
  if (handle->local) {
    overwrite_value(&symbol->user_variable, value);
    return true;
  }
  if (!value || !*value) return false;  // removes the variable
  note_package(&symbol->user_variable_package);
  overwrite_value(&symbol->user_variable, value);
  // Without this the next lookup would take the new value for a list of files to load.
  symbol->user_variable_stub = 0;
  return true;
}

// ---- User variables and aliases -----------------------------------------------------------------

void add_var_alias(const char *name, const char *value, int noisy) {
  // A single colon asks for a local and two for a global; with neither, an existing local is
  // assigned before a global is considered. FUNCTION_RETURN goes to the local side even when
  // written with two colons.
  BracketFreeName n(name);
  char *key = n.text;
  bool force_global = false, force_local = false;
  if (key[0] == ':' && key[1] == ':') {
    key += 2;
    force_global = true;
  } else if (key[0] == ':') {
    key++;
    force_local = true;
  }
  if (const char *bad = bad_name_char(key)) {
    my_error("ASSIGN names may not contain '%c' (You asked for [%s])", *bad, key);
    return;
  }
  if (!strcmp(key, kFunctionReturn) || force_local ||
      (!force_global && find_local_alias(key, nullptr))) {
    add_local_alias(key, value, noisy);
    return;
  }
  // Assigning nothing removes a global. The test comes after the local branch, so add_local_alias
  // receives an empty value unchanged.
  if (!value || !*value) {
    delete_var_alias(key, noisy);
    return;
  }
  // No lookup_symbol here: a stubbed variable is overwritten without loading its files.
  SymbolStru *symbol = find_or_add_symbol(key);
  note_package(&symbol->user_variable_package);
  malloc_strcpy(&symbol->user_variable, value);
  symbol->user_variable_stub = 0;
  if (noisy) say("Assign %s added [%s]", name, value);
}

// Takes over arglist, which may be null: the entry keeps it until the alias is redefined or
// deleted.
void add_cmd_alias(const char *name, ArgListT *arglist, const char *body) {
  BracketFreeName n(name);
  // Resolving a stub can end with no entry at all, hence the second step that adds one.
  SymbolStru *symbol = lookup_symbol(n.text);
  if (!symbol) symbol = find_or_add_symbol(n.text);
  note_package(&symbol->user_command_package);
  malloc_strcpy(&symbol->user_command, body);
  symbol->user_command_stub = 0;
  destroy_arglist(&symbol->arglist);
  symbol->arglist = arglist;

  char *shown = print_arglist(arglist);
  if (shown)
    say("Alias\t%s (%s) added [%s]", name, shown, body);
  else
    say("Alias\t%s added [%s]", name, body);
  new_free(&shown);
}

// The file list sits in the value field and the flag alone tells it from a value; lookup_symbol
// reads the flag and has the list loaded.
void add_var_stub_alias(const char *name, const char *files) {
  BracketFreeName n(name);
  if (const char *bad = bad_name_char(n.text)) {
    my_error("Assign names may not contain '%c' (You asked for [%s])", *bad, n.text);
    return;
  }
  // add_var_alias sends FUNCTION_RETURN to the local side, while a stub is set here on a global
  // entry.
  if (!strcmp(n.text, kFunctionReturn)) {
    my_error("You may not stub the FUNCTION_RETURN variable.");
    return;
  }
  SymbolStru *symbol = lookup_symbol(n.text);
  if (!symbol) symbol = find_or_add_symbol(n.text);
  note_package(&symbol->user_variable_package);
  malloc_strcpy(&symbol->user_variable, files);
  symbol->user_variable_stub = 1;
  say("Assign %s stubbed to file %s", name, files);
}

// An argument list from an earlier definition stays on the entry until delete_cmd_alias destroys
// it, which happens at the latest when the stub is resolved.
void add_cmd_stub_alias(const char *name, const char *files) {
  BracketFreeName n(name);
  SymbolStru *symbol = lookup_symbol(n.text);
  if (!symbol) symbol = find_or_add_symbol(n.text);
  note_package(&symbol->user_command_package);
  malloc_strcpy(&symbol->user_command, files);
  symbol->user_command_stub = 1;
  say("Alias %s stubbed to file %s", name, files);
}

// Finds the entry without loading, so deleting a stub does not run its files; unstub depends on
// this.
void delete_var_alias(const char *name, int noisy) {
  BracketFreeName n(name);
  int location = -1;
  SymbolStru *symbol = find_symbol(n.text, &location);
  if (!symbol) {
    if (noisy) say("No such assign: %s", name);
    return;
  }
  new_free(&symbol->user_variable);
  new_free(&symbol->user_variable_package);
  symbol->user_variable_stub = 0;
  // symbol may be freed by this call. The message below still prints name, so a caller must not
  // pass the entry's own string, which is why unstub passes a copy.
  GC_symbol(symbol, &globals, location);
  if (noisy) say("Assign %s removed", name);
}

void delete_cmd_alias(const char *name, int noisy) {
  BracketFreeName n(name);
  int location = -1;
  SymbolStru *symbol = find_symbol(n.text, &location);
  if (!symbol) {
    if (noisy) say("No such alias: %s", name);
    return;
  }
  new_free(&symbol->user_command);
  new_free(&symbol->user_command_package);
  symbol->user_command_stub = 0;
  // GC_symbol does not count the argument list as a side, so it has to go together with the
  // command.
  destroy_arglist(&symbol->arglist);
  GC_symbol(symbol, &globals, location);
  if (noisy) say("Alias %s removed", name);
}

// ---- Built-ins ----------------------------------------------------------------------------------

void add_builtin_cmd_alias(const char *name, BuiltinCommand handler) {
  find_or_add_symbol(name)->builtin_command = handler;
}

void add_builtin_func_alias(const char *name, BuiltinFunction handler) {
  find_or_add_symbol(name)->builtin_function = handler;
}

void add_builtin_expando(const char *name, BuiltinExpando handler) {
  find_or_add_symbol(name)->builtin_expando = handler;
}

// The entry only stores the pointer, and a variable registered earlier under the name is replaced
// without being freed.
void add_builtin_variable_alias(const char *name, IrcVariable *variable) {
  find_or_add_symbol(name)->builtin_variable = variable;
}

namespace {

// Clears one pointer and lets GC_symbol drop the entry if that was its last side. location still
// holds, as the clear callbacks do not alter the table.
template <typename Clear>
void delete_builtin(const char *name, Clear clear) {
  BracketFreeName n(name);
  int location = -1;
  SymbolStru *symbol = find_symbol(n.text, &location);
  if (!symbol) return;
  clear(symbol);
  GC_symbol(symbol, &globals, location);
}

}  // namespace

void delete_builtin_command(const char *name) {
  delete_builtin(name, [](SymbolStru *symbol) { symbol->builtin_command = nullptr; });
}

void delete_builtin_function(const char *name) {
  delete_builtin(name, [](SymbolStru *symbol) { symbol->builtin_function = nullptr; });
}

void delete_builtin_expando(const char *name) {
  delete_builtin(name, [](SymbolStru *symbol) { symbol->builtin_expando = nullptr; });
}

// Only unlinks the variable; its memory is left alone, unlike in flush_all_symbols.
void delete_builtin_variable(const char *name) {
  delete_builtin(name, [](SymbolStru *symbol) { symbol->builtin_variable = nullptr; });
}

void bucket_builtin_variables(Bucket *bucket, const char *prefix) {
  size_t len = strlen(prefix);
  for (int i = 0; i < globals.max; i++) {
    auto *symbol = static_cast<SymbolStru *>(get_alist_item(&globals, i));
    if (symbol->builtin_variable && my_strnicmp(symbol->name, prefix, len) == 0)
      add_to_bucket(bucket, symbol->name, symbol->builtin_variable);
  }
}

// ---- House-keeping ------------------------------------------------------------------------------

void destroy_var_aliases(alist *list) {
  // The index moves on only past entries that stay: when GC_symbol removes one, the next entry
  // slides into the same index.
  for (int i = 0; i < list->max;) {
    auto *symbol = static_cast<SymbolStru *>(get_alist_item(list, i));
    if (!symbol->user_variable && !symbol->user_variable_stub) {
      i++;
      continue;
    }
    new_free(&symbol->user_variable);
    new_free(&symbol->user_variable_package);
    symbol->user_variable_stub = 0;
    if (!GC_symbol(symbol, list, i)) i++;
  }
}

// Empties the table whatever the sides hold. GC_symbol would keep entries still in use, so it is
// bypassed, and pointers to the registered SET variables are dead afterwards.
void flush_all_symbols() {
  while (globals.max > 0) {
    auto *symbol = static_cast<SymbolStru *>(alist_pop(&globals, 0));
    if (symbol->builtin_variable) free_set_variable(symbol->builtin_variable);
    free_symbol(symbol);
  }
  new_free(&globals.list);
  globals.max = 0;
  globals.total_max = 0;
}

// ---- Listings -----------------------------------------------------------------------------------

char **glob_cmd_alias(const char *prefix, int *count, int maxret, int start, int reverse) {
  return glob_alias(prefix, count, maxret, start, reverse, false);
}

char **glob_assign_alias(const char *prefix, int *count, int maxret, int start, int reverse) {
  return glob_alias(prefix, count, maxret, start, reverse, true);
}

// Lists one level below root: with A.B.C, A.B.D and A.E in the table, root A gives A.B and A.E.
// kind 0 wants a command side, 1 a variable side, and another value filters nothing.
char **get_subarray_elements(const char *root, int *count, int kind) {
  std::string prefix = std::string(root) + ".";
  int first = 0, n = 0;
  prefix_range(prefix.c_str(), &first, &n);
  NameArray result;
  std::string last;
  for (int k = 0; k < n; k++) {
    auto *symbol = static_cast<SymbolStru *>(get_alist_item(&globals, first + k));
    if (kind == 0 && !symbol->user_command) continue;
    if (kind == 1 && !symbol->user_variable) continue;
    const char *end = strchr(symbol->name + prefix.size(), '.');
    std::string member(symbol->name, end ? end - symbol->name : strlen(symbol->name));
    // Comparing with the last name is enough to drop repeats, because the sorted table keeps the
    // entries of one member together.
    if (result.count && member == last) continue;
    last = member;
    result.add(malloc_strcdup(1, member.c_str()));
  }
  return result.finish(count);
}

// Stubbed variables are listed too, since their file list fills the value field.
char **pmatch_assign_alias(const char *pattern, int *count, int maxret, int start, int reverse) {
  return pmatch(pattern, count, maxret, start, reverse,
                [](SymbolStru *symbol) { return symbol->user_variable != nullptr; });
}

char **pmatch_cmd_alias(const char *pattern, int *count, int maxret, int start, int reverse) {
  return pmatch(pattern, count, maxret, start, reverse,
                [](SymbolStru *symbol) { return symbol->user_command != nullptr; });
}

char **pmatch_builtin_commands(const char *pattern, int *count, int maxret, int start,
                               int reverse) {
  return pmatch(pattern, count, maxret, start, reverse,
                [](SymbolStru *symbol) { return symbol->builtin_command != nullptr; });
}

char **pmatch_builtin_functions(const char *pattern, int *count, int maxret, int start,
                                int reverse) {
  return pmatch(pattern, count, maxret, start, reverse,
                [](SymbolStru *symbol) { return symbol->builtin_function != nullptr; });
}

char **pmatch_builtin_expandos(const char *pattern, int *count, int maxret, int start,
                               int reverse) {
  return pmatch(pattern, count, maxret, start, reverse,
                [](SymbolStru *symbol) { return symbol->builtin_expando != nullptr; });
}

char **pmatch_builtin_variables(const char *pattern, int *count, int maxret, int start,
                                int reverse) {
  return pmatch(pattern, count, maxret, start, reverse,
                [](SymbolStru *symbol) { return symbol->builtin_variable != nullptr; });
}
