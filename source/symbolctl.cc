// $aliasctl() and $symbolctl(): scripts' access to aliases, variables, whole symbol entries and
// their pushed snapshots.
#include "symbolctl.h"

#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "arglist.h"
#include "compare.h"
#include "dstring.h"
#include "numbers.h"
#include "runtime_stack.h"
#include "symbol_table.h"
#include "vars.h"
#include "wildcard.h"
#include "words.h"

// Cuts script text into words, turns them into symbol table calls and answers with a newly
// allocated string, empty for a malformed request. aliasctl picks a kind and an operation and uses
// the ordinary functions, so its lookups load stubs. symbolctl finds entries with find_symbol,
// shows stubs as they stand and also reaches the snapshots saved below an entry. Words are cut
// from the caller's buffer in order, each parser passing on the rest. maxret lasts from call to
// call and limits the aliasctl listings.
int maxret = 0;

namespace {

// Null becomes an empty allocated string, so callers can pass an unset field and still return
// something that can be freed.
char *new_string(const char *text) {
  return malloc_strcdup(1, text ? text : "");
}

char *new_number(intmax_t n) {
  return new_string(intmaxtoa(n));
}

// The next word of *rest (double-quoted words kept whole and dequoted), or null.
char *next_word(char **rest) {
  // Null is accepted, so calls can follow one another after the text has run out. An empty word is
  // reported as none, leaving callers one case to test.
  if (!*rest) return nullptr;
  char *word = universal_next_arg_count(*rest, rest, 1, 3, -1, "\"");
  return word && *word ? word : nullptr;
}

// What is left of the argument text, without leading blanks; "" when nothing is.
char *remainder(char *rest) {
  // Static, so that the pointer outlives the call; callers must not free what this function
  // returns.
  static char empty[] = "";
  return rest ? skip_spaces(rest) : empty;
}

// word equals the first `min` characters of name or more of it: "G" and "GETP" against
// GETPACKAGE with min 4 give false and true.
bool abbreviates(const char *word, const char *name, size_t min) {
  // A word shorter than min fails, because its terminator is compared with a letter of name.
  return my_strnicmp(word, name, min) == 0;
}

// word is a prefix of name over the word's own length.
bool prefix_of(const char *word, const char *name) {
  // There is no minimum length, so one letter is enough and the order in which names are tried
  // decides. An empty word would match every name, but next_word does not return one.
  return my_strnicmp(word, name, strlen(word)) == 0;
}

// Names joined by single blanks.
template <typename Each>
char *join(char **names, int count, Each each) {
  // Takes over the array and frees it; the callback decides what becomes of each name once it has
  // been copied.
  char *result = new_string("");
  for (int i = 0; i < count; i++) {
    if (i) malloc_strcat(&result, " ");
    malloc_strcat(&result, names[i]);
    each(names[i]);
  }
  new_free(&names);
  return result;
}

// For the glob_ listings, whose names are copies that belong to the caller.
char *join_copies(char **names, int count) {
  return join(names, count, [](char *&name) { new_free(&name); });
}

// For the pmatch_ listings, whose names are the entries' own strings; freeing them would leave the
// table with dead pointers.
char *join_borrowed(char **names, int count) {
  return join(names, count, [](char *&) {});
}

// ---- aliasctl -----------------------------------------------------------------------------------

enum Kind { kAssignKind, kAliasKind, kLocalKind };

// Returns the limit in force before the call, so without a number it is a plain query. Base 0
// accepts prefixes: 0x10 sets 16 and 010 sets 8. A limit of 0 lists everything.
char *aliasctl_maxret(char *rest) {
  int old = maxret;
  if (char *word = next_word(&rest)) maxret = static_cast<int>(strtoimax(word, nullptr, 0));
  return new_number(old);
}

// Both global kinds go through lookup_symbol, so GET on a stub returns the loaded definition and
// not the file list.
SymbolStru *find_kind(Kind kind, const char *name) {
  return kind == kLocalKind ? find_local_alias(name, nullptr) : lookup_symbol(name);
}

// SET comes before the search, so that a name without an entry can be set, and takes the unsplit
// rest as its value, which keeps inner blanks and quotes.
char *aliasctl_named(Kind kind, const std::string &op, char *rest) {
  char *name = next_word(&rest);
  if (!name) return new_string("");
  upper(name);
  if (op == "SET") {
    const char *value = remainder(rest);
    if (kind == kLocalKind)
      add_local_alias(name, value, 0);
    else if (kind == kAssignKind)
      add_var_alias(name, value, 0);
    else
      add_cmd_alias(name, nullptr, value);
    return new_string("1");
  }
  SymbolStru *symbol = find_kind(kind, name);
  bool alias = kind == kAliasKind;
  if (op == "GET")
    return new_string(symbol ? (alias ? symbol->user_command : symbol->user_variable) : nullptr);
  if (op == "GETPACKAGE")
    return new_string(
        symbol ? (alias ? symbol->user_command_package : symbol->user_variable_package) : nullptr);
  // The two GETs above answer a missing name with an empty string; the operations from here on
  // answer "0".
  if (!symbol) return new_string("0");
  if (op == "SETPACKAGE")
    malloc_strcpy(alias ? &symbol->user_command_package : &symbol->user_variable_package,
                  remainder(rest));
  return new_string("1");  // SETPACKAGE, EXISTS
}

// Locals have no listing. A leading R in the operation's name selects the backward walk, in which
// start counts from the end of the matches.
char *aliasctl_listing(Kind kind, const std::string &op, char *rest, int start) {
  char *pattern = next_word(&rest);
  if (!pattern || kind == kLocalKind) return new_string("");
  int count = 0;
  bool reverse = op[0] == 'R';
  if (op == "MATCH" || op == "RMATCH") {
    // A lone * becomes the empty prefix, which covers the whole table. MATCH FO lists FOO and
    // FOOBAR but not FOO.X, as glob_alias leaves out names with a dot after the prefix.
    upper(pattern);
    const char *prefix = strcmp(pattern, "*") ? pattern : "";
    char **names = kind == kAliasKind ? glob_cmd_alias(prefix, &count, maxret, start, reverse)
                                      : glob_assign_alias(prefix, &count, maxret, start, reverse);
    return join_copies(names, count);
  }
  // The wildcard pattern is tried on whole names, so dotted names can match here.
  char **names = kind == kAliasKind ? pmatch_cmd_alias(pattern, &count, maxret, start, reverse)
                                    : pmatch_assign_alias(pattern, &count, maxret, start, reverse);
  return join_borrowed(names, count);
}

// The operations in matching order, each with the characters a word must match.
struct Operation {
  const char *name;
  size_t min;
};
// GETPACKAGE must stand before GET, which needs one letter and would claim GETP as well. In this
// order GETP gives GETPACKAGE, while G and GET fall through to GET; the SET pair works alike.
const Operation kOperations[] = {
    {"GETPACKAGE", 4}, {"GET", 1},    {"SETPACKAGE", 4}, {"SET", 1},    {"MATCH", 1},
    {"RMATCH", 2},     {"PMATCH", 1}, {"RPMATCH", 2},    {"EXISTS", 1},
};

// ---- symbolctl: levels and sides ----------------------------------------------------------------

// The record of level (1 or less: the entry; N: the snapshot N-1 steps down); null when the chain
// is shorter.
SymbolStru *at_level(SymbolStru *entry, long level) {
  // Level 3 goes through steps 1 and 2 and ends two records down. Level 1, 0 or a negative one
  // takes no step.
  SymbolStru *record = entry;
  for (long step = 1; record && step < level; step++) record = record->saved;
  return record;
}

// Pointers to members let the same code serve the variable and the command side. The argument list
// is left out, as it belongs to aliases alone.
struct UserSide {
  char *SymbolStru::*value;
  int SymbolStru::*stub;
  char *SymbolStru::*package;
};
const UserSide kAssignSide = {&SymbolStru::user_variable, &SymbolStru::user_variable_stub,
                              &SymbolStru::user_variable_package};
const UserSide kAliasSide = {&SymbolStru::user_command, &SymbolStru::user_command_stub,
                             &SymbolStru::user_command_package};

// The index of type in symbol_types; -1 when none.
int type_index(const char *type) {
  // The index is the side number used below, so has_side, get_attribute and the matcher table must
  // follow the order of symbol_types. Names are needed in full, in either case.
  for (int i = 0; symbol_types[i]; i++)
    if (!my_stricmp(type, symbol_types[i])) return i;
  return -1;
}

// A raised stub flag counts as a side even with no text. The default case stands for 5, so callers
// check the range first.
bool has_side(const SymbolStru *record, int type) {
  switch (type) {
    case 0:
      return record->user_variable || record->user_variable_stub;
    case 1:
      return record->user_command || record->user_command_stub;
    case 2:
      return record->builtin_command;
    case 3:
      return record->builtin_function;
    case 4:
      return record->builtin_expando;
    default:
      return record->builtin_variable;
  }
}

// Leaves the argument list to the caller and may leave the record without a side, which is for
// GC_symbol to settle.
void clear_user_side(SymbolStru *record, const UserSide &side) {
  new_free(&(record->*side.value));
  new_free(&(record->*side.package));
  record->*side.stub = 0;
}

// A number that identifies a handler: 0 for none, distinct otherwise.
template <typename Function>
char *handler_number(Function function) {
  // The number is the handler's address, so it is good for comparing within one run of the
  // program.
  return new_number(static_cast<intmax_t>(reinterpret_cast<uintptr_t>(function)));
}

// Optional blanks, an optional '-', digits.
bool is_integer_text(const char *text) {
  // "-3" and " 12" pass, while an empty text, "-", "+3" and "12 " do not. atoi, which follows in
  // the callers, would turn bad text into a number without complaint.
  text = skip_spaces(text);
  if (*text == '-') text++;
  if (!*text) return false;
  for (; *text; text++)
    if (*text < '0' || *text > '9') return false;
  return true;
}

const char *type_name(int32_t type) {
  switch (type) {
    case kVarStr:
      return "STR";
    case kVarInt:
      return "INT";
    case kVarChar:
      return "CHAR";
    case kVarBool:
      return "BOOL";
    default:
      return "???";
  }
}

char *get_user_attribute(const SymbolStru *record, const UserSide &side, bool alias,
                         const char *attribute) {
  // VALUE of a stubbed side is its file list. An unknown attribute gives an empty string, just as
  // an unset field does.
  if (!my_stricmp(attribute, "VALUE")) return new_string(record->*side.value);
  if (!my_stricmp(attribute, "STUB")) return new_number(record->*side.stub);
  if (!my_stricmp(attribute, "PACKAGE")) return new_string(record->*side.package);
  if (alias && !my_stricmp(attribute, "ARGLIST")) {
    char *shown = print_arglist(record->arglist);
    return shown ? shown : new_string("");
  }
  return new_string("");
}

char *get_variable_attribute(const IrcVariable *var, const char *attribute) {
  if (!var) return new_string("");
  if (!my_stricmp(attribute, "TYPE")) return new_string(type_name(var->type));
  if (!my_stricmp(attribute, "DATA") || !my_stricmp(attribute, "ORIG_DATA")) {
    // my_stricmp gives 0 on a match, so the first branch is the one for ORIG_DATA.
    char *text = my_stricmp(attribute, "DATA") ? make_string_var_by_orig_data(var)
                                               : make_string_var_bydata(var);
    return text ? text : new_string("");
  }
  if (!my_stricmp(attribute, "FUNC")) return handler_number(var->func);
  if (!my_stricmp(attribute, "SCRIPT")) return new_string(var->script);
  if (!my_stricmp(attribute, "FLAGS") || !my_stricmp(attribute, "PENDING"))
    return new_number(var->pending);
  return new_string("");
}

// The three handler sides have a single number to show, so attribute is ignored for them.
char *get_attribute(const SymbolStru *record, int type, const char *attribute) {
  switch (type) {
    case 0:
      return get_user_attribute(record, kAssignSide, false, attribute);
    case 1:
      return get_user_attribute(record, kAliasSide, true, attribute);
    case 2:
      return handler_number(record->builtin_command);
    case 3:
      return handler_number(record->builtin_function);
    case 4:
      return handler_number(record->builtin_expando);
    default:
      return get_variable_attribute(record->builtin_variable, attribute);
  }
}

bool set_user_attribute(SymbolStru *record, const UserSide &side, bool alias, const char *attribute,
                        char *value) {
  // One branch serves both fields: a match with VALUE gives 0 and picks the value. Empty text
  // frees the field, which then reads as not set.
  if (!my_stricmp(attribute, "VALUE") || !my_stricmp(attribute, "PACKAGE")) {
    char **field = &(record->*(my_stricmp(attribute, "VALUE") ? side.package : side.value));
    if (*value)
      malloc_strcpy(field, value);
    else
      new_free(field);
    return true;
  }
  if (!my_stricmp(attribute, "STUB")) {
    // A refusal leaves the flag as it was. A non-zero flag turns the present VALUE into a file
    // list for the next lookup_symbol.
    if (!is_integer_text(value)) return false;
    record->*side.stub = atoi(value);
    return true;
  }
  if (alias && !my_stricmp(attribute, "ARGLIST")) {
    // The old list goes even when the new text is empty, which is how an argument list is removed.
    destroy_arglist(&record->arglist);
    if (*value) record->arglist = parse_arglist(value);
    return true;
  }
  return false;
}

// A SET variable of a script's own: BOOL, value and default 0, no callback, script or pending.
IrcVariable *new_script_variable() {
  // Both cells are allocated at once, because a change of type resets the two of them without a
  // null check.
  auto *var = static_cast<IrcVariable *>(new_malloc(sizeof(IrcVariable)));
  *var = IrcVariable{};
  var->type = kVarBool;
  var->data = static_cast<builtin_variable *>(new_malloc(sizeof(builtin_variable)));
  var->orig_data = static_cast<builtin_variable *>(new_malloc(sizeof(builtin_variable)));
  *var->data = builtin_variable{};
  *var->orig_data = builtin_variable{};
  return var;
}

void reset_cell(builtin_variable *cell, int32_t type) {
  // type is the one the cell had before the change: the string must be freed while the cell is
  // still known to hold one.
  if (type == kVarStr) new_free(&cell->string);
  cell->integer = 0;
}

// Returns the result text, or null for a refusal.
char *set_variable_attribute(SymbolStru *record, bool entry_level, const char *attribute,
                             char *value) {
  // The client's own SET variables are changed through SET, never behind its back.
  if (is_var_builtin(record->name)) return nullptr;
  if (record->builtin_variable && record->builtin_variable->func) return nullptr;
  if (!record->builtin_variable) {
    // A snapshot only holds what was pushed: a variable is made on the entry itself.
    if (!entry_level) return nullptr;
    // Registration goes by name and finds this same entry, so record->builtin_variable is set when
    // it is read below.
    add_builtin_variable_alias(record->name, new_script_variable());
  }
  IrcVariable *var = record->builtin_variable;
  if (!my_stricmp(attribute, "TYPE")) {
    const char *const names[] = {"STR", "INT", "CHAR", "BOOL"};
    // The index is stored as the type, so the names must stand in the order of the kVar constants.
    for (int32_t type = 0; type < 4; type++) {
      if (my_stricmp(value, names[type])) continue;
      // Both cells are reset on every change: a default left from the old type would be read as
      // the new one (a string's pointer as a number).
      reset_cell(var->data, var->type);
      reset_cell(var->orig_data, var->type);
      var->type = type;
      return new_string("1");
    }
    return nullptr;
  }
  // Empty text is passed on as null, and the answer is the number set_variable returns.
  if (!my_stricmp(attribute, "DATA"))
    return new_number(set_variable(record->name, var, *value ? value : nullptr, 0));
  if (!my_stricmp(attribute, "SCRIPT")) {
    if (*value)
      malloc_strcpy(&var->script, value);
    else
      new_free(&var->script);
    return new_string("1");
  }
  if (!my_stricmp(attribute, "FLAGS") || !my_stricmp(attribute, "PENDING")) {
    if (!is_integer_text(value)) return nullptr;
    // The cast keeps 16 bits: 65537 becomes 1 and -1 becomes 65535.
    var->pending = static_cast<uint16_t>(atoi(value));
    return new_string("1");
  }
  return nullptr;
}

// ---- symbolctl: verbs ---------------------------------------------------------------------------

char *symbolctl_pmatch(char *rest) {
  char *type = next_word(&rest);
  char *pattern = next_word(&rest);
  if (!type || !pattern) return new_string("");
  using Matcher = char **(*)(const char *, int *, int, int, int);
  // Indexed by type_index, so the order must follow symbol_types.
  const Matcher matchers[] = {pmatch_assign_alias,     pmatch_cmd_alias,
                              pmatch_builtin_commands, pmatch_builtin_functions,
                              pmatch_builtin_expandos, pmatch_builtin_variables};
  int count = 0;
  if (!strcmp(type, "*")) {
    char *result = new_string("");
    for (int i = 0; i < globals.max; i++) {
      auto *symbol = static_cast<SymbolStru *>(get_alist_item(&globals, i));
      if (!wild_match(pattern, symbol->name)) continue;
      // Skipped entries make the index useless as a sign for the separator, so the result itself
      // is tested.
      if (*result) malloc_strcat(&result, " ");
      malloc_strcat(&result, symbol->name);
    }
    return result;
  }
  int index = type_index(type);
  if (index < 0) return new_string("");
  // The zeros mean no limit, no offset and a forward walk; maxret has no effect here.
  char **names = matchers[index](pattern, &count, 0, 0, 0);
  return join_borrowed(names, count);
}

// DELETE name [type]: "1" when something was removed, "0" when nothing was (no entry) or when a
// SET variable of the client's own was asked for (it stays).
char *symbolctl_delete(const char *name, char *rest) {
  // Found without loading, so a stub can be deleted without running its files.
  int location = -1;
  SymbolStru *symbol = find_symbol(name, &location);
  if (!symbol) return new_string("0");
  const char *type = remainder(rest);
  bool changed = false, kept_own_variable = false;
  int only = *type ? type_index(type) : -1;
  auto clear = [&](int side) {
    if (only >= 0 && only != side) return;
    switch (side) {
      case 0:
      case 1: {
        const UserSide &user = side ? kAliasSide : kAssignSide;
        // Read before clear_user_side empties the fields. A left-over package or argument list
        // counts as something removed too.
        changed |= has_side(symbol, side) || symbol->*user.package || (side && symbol->arglist);
        clear_user_side(symbol, user);
        if (side) destroy_arglist(&symbol->arglist);
        break;
      }
      case 2:
        changed |= symbol->builtin_command != nullptr;
        symbol->builtin_command = nullptr;
        break;
      case 3:
        changed |= symbol->builtin_function != nullptr;
        symbol->builtin_function = nullptr;
        break;
      case 4:
        changed |= symbol->builtin_expando != nullptr;
        symbol->builtin_expando = nullptr;
        break;
      default:
        // The variable is freed here, since clearing the pointer alone would leave its memory
        // without an owner.
        if (symbol->builtin_variable && !is_var_builtin(symbol->name)) {
          free_set_variable(symbol->builtin_variable);
          symbol->builtin_variable = nullptr;
          changed = true;
        } else if (symbol->builtin_variable) {
          kept_own_variable = true;
        }
        break;
    }
  };
  bool names_a_side = !*type || only >= 0;  // a word that names no side clears nothing
  for (int side = 0; names_a_side && side < 6; side++) clear(side);
  // Called once, after the loop, because it may free the entry the loop works on. location still
  // holds, as clearing sides does not shift the table.
  GC_symbol(symbol, &globals, location);
  return new_string(!kept_own_variable && (*type || changed) ? "1" : "0");
}

char *symbolctl_get_or_set(bool set, const char *name, char *rest) {
  // find_symbol leaves stubs unloaded, so the flag and the file list can be read and changed as
  // they are.
  SymbolStru *entry = find_symbol(name, nullptr);
  if (!entry) return new_string("");
  char *level_word = next_word(&rest);
  if (!level_word) return new_string("");
  // The entry itself is level 1, so two snapshots give 3.
  if (!set && !my_stricmp(level_word, "LEVELS")) {
    int levels = 1;
    for (SymbolStru *snapshot = entry->saved; snapshot; snapshot = snapshot->saved) levels++;
    return new_number(levels);
  }
  // Text that is not a number gives 0, which at_level takes as the entry itself.
  long level = strtol(level_word, nullptr, 10);
  SymbolStru *record = at_level(entry, level);
  if (!record) return new_string("");
  char *type_word = next_word(&rest);
  if (!type_word) {
    if (set) return new_string("");
    char *result = new_string("");
    // GET with a level alone names the sides present: a record with a value and an expando answers
    // ASSIGN BUILTIN_EXPANDO.
    for (int side = 0; side < 6; side++) {
      if (!has_side(record, side)) continue;
      if (*result) malloc_strcat(&result, " ");
      malloc_strcat(&result, symbol_types[side]);
    }
    return result;
  }
  int type = type_index(type_word);
  if (type < 0) return new_string("");
  char *attribute = next_word(&rest);
  if (!set) {
    if (type == 5 && !record->builtin_variable) return new_string("");
    // A missing attribute becomes an empty word, which is enough for the handler sides and gives
    // an empty answer for the others.
    return get_attribute(record, type, attribute ? attribute : "");
  }
  if (!attribute) return new_string("");
  char *value = remainder(rest);
  if (type < 2) {
    bool done =
        set_user_attribute(record, type ? kAliasSide : kAssignSide, type == 1, attribute, value);
    return new_string(done ? "1" : "");
  }
  // Built-in command, function and expando handlers can be read as numbers but not set.
  if (type < 5) return new_string("");
  // record == entry tells whether a missing variable may be created; a null result is a refusal
  // and becomes an empty string.
  char *result = set_variable_attribute(record, record == entry, attribute, value);
  return result ? result : new_string("");
}

}  // namespace

// ---- Entry points -------------------------------------------------------------------------------

char *aliasctl(char *input) {
  char *rest = input;
  char *word = next_word(&rest);
  if (!word) return new_string("");
  if (abbreviates(word, "MAXRET", 4)) return aliasctl_maxret(rest);
  Kind kind;
  // Two letters are needed to tell ASSIGN from ALIAS, so A alone selects neither.
  if (abbreviates(word, "ASSIGN", 2))
    kind = kAssignKind;
  else if (abbreviates(word, "ALIAS", 2))
    kind = kAliasKind;
  else if (abbreviates(word, "LOCAL", 2))
    kind = kLocalKind;
  else
    return new_string("");

  char *op_word = next_word(&rest);
  if (!op_word) return new_string("");
  int start = 0;
  // A number before the operation is how many matches to skip: ASSIGN 10 MATCH FOO starts with the
  // eleventh.
  if (long number = my_atol(op_word)) {
    start = static_cast<int>(number);
    op_word = next_word(&rest);
    if (!op_word) return new_string("");
  }
  for (const Operation &op : kOperations) {
    if (!abbreviates(op_word, op.name, op.min)) continue;
    // The full name from the table is passed on, so the functions called compare whole names
    // whatever abbreviation was typed.
    std::string name = op.name;
    if (name.find("MATCH") != std::string::npos) return aliasctl_listing(kind, name, rest, start);
    return aliasctl_named(kind, name, rest);
  }
  return new_string("");
}

char *symbolctl(char *input) {
  char *rest = input;
  char *verb = next_word(&rest);
  if (!verb) return new_string("");
  if (prefix_of(verb, "TYPES")) {
    char *result = new_string("");
    for (int i = 0; symbol_types[i]; i++) {
      if (i) malloc_strcat(&result, " ");
      malloc_strcat(&result, symbol_types[i]);
    }
    return result;
  }
  if (prefix_of(verb, "PMATCH")) return symbolctl_pmatch(rest);

  const char *const named_verbs[] = {"CREATE", "DELETE", "CHECK", "GET", "SET"};
  int which = -1;
  // The first match wins: C means CREATE, and CHECK needs at least CH. The switch below relies on
  // these positions, 4 being SET.
  for (int i = 0; i < 5 && which < 0; i++)
    if (prefix_of(verb, named_verbs[i])) which = i;
  if (which < 0) return new_string("");
  char *name = next_word(&rest);
  if (!name) return new_string("");
  upper(name);

  switch (which) {
    case 0:
      // An existing stub counts as taken and is not loaded. A created entry has no side and stays
      // until GC_symbol is run on it, as CHECK does.
      if (find_symbol(name, nullptr)) return new_string("0");
      find_or_add_symbol(name);
      return new_string("1");
    case 1:
      return symbolctl_delete(name, rest);
    case 2: {
      int location = -1;
      SymbolStru *symbol = find_symbol(name, &location);
      if (!symbol) return new_string("0");
      // Drops the entry if it has neither a side nor a snapshot. The "1" says that the entry was
      // there, not that it was dropped.
      GC_symbol(symbol, &globals, location);
      return new_string("1");
    }
    default:
      return symbolctl_get_or_set(which == 4, name, rest);
  }
}
