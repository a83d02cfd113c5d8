// ALIAS, ASSIGN, STUB, DUMP and UNLOAD, the alias and variable listings, and the saved copies of
// single definitions behind STACK PUSH, POP and LIST.
#include "alias.h"

#include <cstring>
#include <string>

#include "alloc.h"
#include "arglist.h"
#include "compare.h"
#include "dstring.h"
#include "hook.h"
#include "keys.h"
#include "output.h"
#include "symbol_table.h"
#include "timer.h"
#include "vars.h"
#include "words.h"

namespace {

// The first word of *rest (cut off in place, *rest moved past it); null when there is none.
char *take_word(char **rest) {
  return universal_next_arg_count(*rest, rest, 1, 1, 0, "\"");
}

const char *package_column(const char *package) {
  return package && *package ? package : "*";
}

// Shared by the alias and the variable listing: which side of an entry they show.
struct Side {
  const char *heading;
  // Pointers to members pick the alias fields or the variable fields of one SymbolStru, so the
  // same code serves both sides of an entry.
  char *SymbolStru::*value;
  int SymbolStru::*stub;
  char *SymbolStru::*package;
  bool with_arglist;
};
const Side kAliasSide = {"Aliases:", &SymbolStru::user_command, &SymbolStru::user_command_stub,
                         &SymbolStru::user_command_package, true};
const Side kAssignSide = {"Assigns:", &SymbolStru::user_variable, &SymbolStru::user_variable_stub,
                          &SymbolStru::user_variable_package, false};

// Walks the whole table and shows the entries whose side has a value and whose name starts with
// prefix, compared with case; a null prefix matches every name.
void list_side(const Side &side, const char *prefix) {
  say("%s", side.heading);
  char *upper_prefix = remove_brackets(prefix ? prefix : "", nullptr);
  size_t prefix_len = strlen(upper_prefix);
  std::string last_group;
  for (int i = 0; i < globals.max; i++) {
    auto *symbol = static_cast<SymbolStru *>(get_alist_item(&globals, i));
    const char *value = symbol->*side.value;
    if (!value || strncmp(symbol->name, upper_prefix, prefix_len)) continue;
    const char *package = package_column(symbol->*side.package);
    // A dot beyond the prefix folds the names sharing the part before it into one <Structure>
    // line. With an empty prefix FOO.A and FOO.B give a single FOO; with the prefix FOO. the
    // search starts after that dot, so both are shown in full.
    if (const char *dot = strchr(symbol->name + prefix_len, '.')) {
      std::string group(symbol->name, dot - symbol->name);
      // Just the previous group is remembered; this relies on the table's sorted order to bring
      // the names of a group together.
      if (group == last_group) continue;
      last_group = group;
      int len = static_cast<int>(group.size());
      say("[%s]\t%*.*s\t<Structure>", package, len, len, symbol->name);
      continue;
    }
    last_group.clear();
    char *shown = side.with_arglist ? print_arglist(symbol->arglist) : nullptr;
    if (symbol->*side.stub)
      say("[%s]\t%s STUBBED TO %s", package, symbol->name, value);
    else if (shown)
      say("[%s]\t%s (%s)\t%s", package, symbol->name, shown, value);
    else
      say("[%s]\t%s\t%s", package, symbol->name, value);
    new_free(&shown);
  }
  new_free(&upper_prefix);
}

// ALIAS and ASSIGN with a name and nothing after it: remove "-x", refuse "-", list the others.
void remove_or_list(const char *name, const Side &side, void (*remove)(const char *, int)) {
  if (name[0] == '-' && !name[1])
    say("You must specify an alias to be removed.");
  else if (name[0] == '-')
    remove(name + 1, 1);
  else
    list_side(side, name);
}

// ---- DUMP ---------------------------------------------------------------------------------------

void dump_variables() {
  say("Dumping your global variables");
  destroy_var_aliases(&globals);
}

void dump_aliases() {
  say("Dumping your global aliases");
  for (int i = 0; i < globals.max;) {
    auto *symbol = static_cast<SymbolStru *>(get_alist_item(&globals, i));
    if (!symbol->user_command && !symbol->user_command_stub && !symbol->arglist &&
        !symbol->user_command_package) {
      i++;
      continue;
    }
    new_free(&symbol->user_command);
    new_free(&symbol->user_command_package);
    symbol->user_command_stub = 0;
    destroy_arglist(&symbol->arglist);
    // A nonzero result means the entry left the table and the next one slid into slot i, so i
    // moves on only when the entry stays.
    if (!GC_symbol(symbol, &globals, i)) i++;
  }
}

void dump_hooks() {
  say("Dumping your ONs");
  flush_on_hooks();
}

// UNLOAD's sweep: deletes quietly every entry whose side belongs to exactly that package,
// starting again from the top after each deletion (a deletion may remove the entry).
void unload_side(const char *package, char *SymbolStru::*package_field,
                 void (*remove)(const char *, int)) {
  for (bool again = true; again;) {
    again = false;
    for (int i = 0; i < globals.max; i++) {
      auto *symbol = static_cast<SymbolStru *>(get_alist_item(&globals, i));
      const char *owner = symbol->*package_field;
      if (!owner || strcmp(owner, package)) continue;
      // The name is copied because remove may free the symbol that owns it while still using its
      // argument.
      std::string name(symbol->name);
      remove(name.c_str(), 0);
      again = true;
      break;
    }
  }
}

// ---- Saved copies -------------------------------------------------------------------------------

// A new snapshot of kind hint at the head of the name's chain (the entry is made first if needed).
SymbolStru *push_snapshot(const char *name, int hint, SymbolStru **entry) {
  *entry = find_or_add_symbol(name);
  SymbolStru *snapshot = make_new_Symbol(name);
  // Alias, assign and variable snapshots share one chain per name; this tag is what tells them
  // apart on pop and list.
  snapshot->saved_hint = hint;
  snapshot->saved = (*entry)->saved;
  (*entry)->saved = snapshot;
  return snapshot;
}

// Takes the newest snapshot of kind hint out of the entry's chain; null when there is none.
SymbolStru *unlink_snapshot(SymbolStru *entry, int hint) {
  // link addresses the pointer that leads to the current snapshot, so the head and the middle of
  // the chain are unlinked alike. In a chain of variable, alias, assign, a pop of the alias leaves
  // variable, assign.
  for (SymbolStru **link = &entry->saved; *link; link = &(*link)->saved) {
    if ((*link)->saved_hint != hint) continue;
    SymbolStru *snapshot = *link;
    *link = snapshot->saved;
    snapshot->saved = nullptr;
    return snapshot;
  }
  return nullptr;
}

// A null source frees the target instead of being copied as a string, which keeps "not set"
// distinct from an empty value.
void copy_string(char **to, const char *from) {
  if (from)
    malloc_strcpy(to, from);
  else
    new_free(to);
}

// Shows the snapshots of one kind, newest first; -1 when the name has none of them.
template <typename Show>
int list_snapshots(const char *name, int hint, Show show) {
  SymbolStru *entry = lookup_symbol(name);
  if (!entry) return -1;
  int shown = 0;
  for (SymbolStru *snapshot = entry->saved; snapshot; snapshot = snapshot->saved) {
    if (snapshot->saved_hint != hint) continue;
    show(snapshot);
    shown++;
  }
  return shown ? 0 : -1;
}

// Copies the side into a new snapshot and leaves the live side as it was. A name without a value
// still gets a snapshot; its null value is listed as <Placeholder>, and popping it takes away
// whatever was defined since.
int push_user_side(const char *name, const Side &side, int hint) {
  SymbolStru *entry = nullptr;
  SymbolStru *snapshot = push_snapshot(name, hint, &entry);
  copy_string(&(snapshot->*side.value), entry->*side.value);
  snapshot->*side.stub = entry->*side.stub;
  copy_string(&(snapshot->*side.package), entry->*side.package);
  if (side.with_arglist) snapshot->arglist = clone_arglist(entry->arglist);
  return 0;
}

// Replaces the live side with the newest snapshot of this kind, moving the strings over rather
// than copying them. Without a snapshot it returns -1 and leaves the live side alone.
int pop_user_side(const char *name, const Side &side, int hint) {
  SymbolStru *entry = find_symbol(name, nullptr);
  SymbolStru *snapshot = entry ? unlink_snapshot(entry, hint) : nullptr;
  if (!snapshot) return -1;
  new_free(&(entry->*side.value));
  new_free(&(entry->*side.package));
  entry->*side.value = snapshot->*side.value;
  entry->*side.package = snapshot->*side.package;
  entry->*side.stub = snapshot->*side.stub;
  // The entry now owns these pointers; clearing them here keeps free_snapshot from reaching them.
  snapshot->*side.value = nullptr;
  snapshot->*side.package = nullptr;
  if (side.with_arglist) {
    destroy_arglist(&entry->arglist);
    entry->arglist = snapshot->arglist;
    snapshot->arglist = nullptr;
  }
  free_snapshot(snapshot);
  // Popping a placeholder can leave the entry with nothing in it, so GC_symbol gets the chance to
  // drop it. It comes last because entry may be gone afterwards.
  GC_symbol(entry, &globals, -1);
  return 0;
}

int list_user_side(const char *name, const Side &side, int hint) {
  return list_snapshots(name, hint, [&](SymbolStru *snapshot) {
    const char *value = snapshot->*side.value;
    if (!value)
      say("\t%s\t<Placeholder>", name);
    else if (snapshot->*side.stub)
      say("\t%s STUBBED TO %s", name, value);
    else
      say("\t%s\t%s", name, value);
  });
}

}  // namespace

// ---- Commands -----------------------------------------------------------------------------------

// ALIAS name (a, b) {body}
void aliascmd(const char *, char *args, const char *) {
  char *rest = args;
  char *word = args ? take_word(&rest) : nullptr;
  if (!word || !*word) {
    list_cmd_alias(nullptr);
    return;
  }
  if (!my_strnicmp(word, "/S", 2)) {
    say("Sorry, this ZELK does not have caches");
    return;
  }
  BracketFreeName name(word);
  // rest may be null when the name was the last word; the end of that word then serves as an empty
  // string.
  rest = skip_spaces(rest ? rest : endstr(word));
  // A name alone does not define an empty alias: it lists the aliases beginning with it or, with a
  // leading '-', removes one.
  if (!*rest) {
    remove_or_list(name.text, kAliasSide, delete_cmd_alias);
    return;
  }

  ArgListT *arglist = nullptr;
  if (*rest == '(') {
    // close counts from the character after the bracket. For "(a, b) {x}" it is 4, so list becomes
    // "a, b" and rest goes on at "{x}".
    ssize_t close = MatchingBracket(rest + 1, '(', ')');
    if (close < 0) {
      say("Unmatched lparen in ALIAS %s", name.text);
    } else {
      char *list = rest + 1;
      list[close] = '\0';
      rest = skip_spaces(list + close + 1);
      if (!*rest) say("Missing alias body in ALIAS %s", name.text);
      arglist = parse_arglist(skip_spaces(list));
    }
  }

  // Braces are optional: text without them is the body as it stands. With a matched pair, the part
  // between them is kept and anything after it is reported as junk.
  if (*rest == '{') {
    ssize_t close = MatchingBracket(rest + 1, '{', '}');
    if (close < 0) {
      say("Unmatched brace in ALIAS %s", name.text);
      rest++;
    } else {
      char *body = rest + 1;
      body[close] = '\0';
      char *junk = skip_spaces(body + close + 1);
      if (*junk) say("Junk [%s] after closing brace in ALIAS %s", junk, name.text);
      rest = skip_spaces(body);
    }
  }
  add_cmd_alias(name.text, arglist, rest);
}

// ASSIGN name value
void assigncmd(const char *, char *args, const char *) {
  char *rest = args;
  char *word = args ? take_word(&rest) : nullptr;
  if (!word || !*word) {
    list_var_alias(nullptr);
    return;
  }
  BracketFreeName name(word);
  rest = skip_spaces(rest ? rest : endstr(word));
  if (*rest)
    add_var_alias(name.text, rest, 1);
  else
    remove_or_list(name.text, kAssignSide, delete_var_alias);
}

// STUB ALIAS name1,name2 file1 file2
void stubcmd(const char *, char *args, const char *) {
  char *rest = args;
  char *type = args ? take_word(&rest) : nullptr;
  const char *problem = nullptr;
  bool alias_side = false;
  char *names = nullptr;
  if (!type || !*type) {
    problem = "Missing stub type";
  } else {
    upper(type);
    size_t len = strlen(type);
    // Any leading part of the word will do and ALIAS is tried first, so A means ALIAS while AS
    // means ASSIGN. An empty type would match at length 0, which the test above rules out.
    alias_side = !strncmp(type, "ALIAS", len) && len <= 5;
    if (!alias_side && !(len <= 6 && !strncmp(type, "ASSIGN", len))) {
      my_error("[%s] is an Unrecognized stub type", type);
      say("%s", "Usage: STUB (alias|assign) <name> <file> [<file> ...]");
      return;
    }
    names = take_word(&rest);
    if (!names || !*names)
      problem = "Missing alias name";
    else if (!rest || !*(rest = skip_spaces(rest)))
      problem = "Missing file name";
  }
  if (problem) {
    my_error("%s", problem);
    say("%s", "Usage: STUB (alias|assign) <name> <file> [<file> ...]");
    return;
  }
  // Each name in the list is stubbed to the same text, the complete file list left in rest.
  while (names && *names) {
    char *one = next_in_comma_list(names, &names);
    if (!one || !*one) continue;
    BracketFreeName name(one);
    if (alias_side)
      add_cmd_stub_alias(name.text, rest);
    else
      add_var_stub_alias(name.text, rest);
  }
}

// Without an argument, or with one starting with ALL, dumps all three kinds. Otherwise each word
// picks one kind and may be shortened: AL fails the three-letter ALL test and then matches ALIAS.
void dumpcmd(const char *, char *args, const char *) {
  char *rest = args ? upper(args) : nullptr;
  rest = rest ? skip_spaces(rest) : nullptr;
  if (!rest || !*rest || !strncmp(rest, "ALL", 3)) {
    dump_variables();
    dump_aliases();
    dump_hooks();
    return;
  }
  while (char *word = take_word(&rest)) {
    if (!*word) break;
    size_t len = strlen(word);
    if (!strncmp(word, "VAR", len) && len <= 3)
      dump_variables();
    else if (!strncmp(word, "ALIAS", len) && len <= 5)
      dump_aliases();
    else if (!strncmp(word, "ON", len) && len <= 2)
      dump_hooks();
    else
      say("Dump what? ('%s' is unrecognized)", word);
    if (!rest || !*rest) break;
  }
}

void unloadcmd(const char *, char *args, const char *) {
  char *rest = args;
  char *package = args ? take_word(&rest) : nullptr;
  if (!package || !*package) {
    my_error("You must supply a filename for /UNLOAD.");
    return;
  }
  // The hook runs first, while the package's own ONs and aliases are still there to answer it.
  do_hook(kHookUnload, "%s", package);
  say("Removing aliases from %s ...", package);
  // The field and the delete function must belong to the same side: unload_side loops until no
  // entry's field names the package, so a delete that left the field set would keep it from
  // finishing.
  unload_side(package, &SymbolStru::user_command_package, delete_cmd_alias);
  say("Removing assigns from %s ...", package);
  unload_side(package, &SymbolStru::user_variable_package, delete_var_alias);
  say("Removing hooks from %s ...", package);
  unload_on_hooks(package);
  say("Removing keybinds from %s ...", package);
  unload_bindings(package);
  say("Removing timers from %s ...", package);
  unload_timers(package);
  say("Done.");
}

// ---- Listings -----------------------------------------------------------------------------------

void list_cmd_alias(const char *prefix) {
  list_side(kAliasSide, prefix);
}

void list_var_alias(const char *prefix) {
  list_side(kAssignSide, prefix);
}

// ---- Saved copies -------------------------------------------------------------------------------

int stack_push_var_alias(const char *name) {
  return push_user_side(name, kAssignSide, kSavedAssign);
}

int stack_pop_var_alias(const char *name) {
  return pop_user_side(name, kAssignSide, kSavedAssign);
}

int stack_list_var_alias(const char *name) {
  return list_user_side(name, kAssignSide, kSavedAssign);
}

int stack_push_cmd_alias(const char *name) {
  return push_user_side(name, kAliasSide, kSavedAlias);
}

int stack_pop_cmd_alias(const char *name) {
  return pop_user_side(name, kAliasSide, kSavedAlias);
}

int stack_list_cmd_alias(const char *name) {
  return list_user_side(name, kAliasSide, kSavedAlias);
}

int stack_push_builtin_var_alias(const char *name) {
  SymbolStru *entry = nullptr;
  SymbolStru *snapshot = push_snapshot(name, kSavedVariable, &entry);
  snapshot->builtin_variable = clone_biv(entry->builtin_variable);
  return 0;
}

// Returns -1 in two cases: no snapshot was found, or one was found but the entry no longer has the
// variable; in the second the snapshot is used up all the same.
int stack_pop_builtin_var_alias(const char *name) {
  SymbolStru *entry = find_symbol(name, nullptr);
  SymbolStru *snapshot = entry ? unlink_snapshot(entry, kSavedVariable) : nullptr;
  if (!snapshot) return -1;
  // A saved copy whose variable has gone since the push (a script deleted it) has nowhere to go.
  bool restorable = !snapshot->builtin_variable || entry->builtin_variable;
  // restorable is worked out first, since the pointers it reads are handed over or cleared from
  // here on. A placeholder skips this call and leaves the live variable alone.
  if (snapshot->builtin_variable) unclone_biv(name, snapshot->builtin_variable);
  snapshot->builtin_variable = nullptr;
  free_snapshot(snapshot);
  GC_symbol(entry, &globals, -1);
  return restorable ? 0 : -1;
}

int stack_list_builtin_var_alias(const char *name) {
  return list_snapshots(name, kSavedVariable, [&](SymbolStru *snapshot) {
    if (!snapshot->builtin_variable) {
      say("\t%s\t<Placeholder>", name);
      return;
    }
    // The string is made for this line and freed below; null and empty both show as <EMPTY>,
    // distinct from <Placeholder>, which means no variable was saved.
    char *value = make_string_var_bydata(snapshot->builtin_variable);
    say("\t%s\t%s", name, value && *value ? value : "<EMPTY>");
    new_free(&value);
  });
}
