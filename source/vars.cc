// The SET variables: registration, reading, changing from text, and the SET command.
#include "vars.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "bucket.h"
#include "compare.h"
#include "display_line.h"
#include "dstring.h"
#include "hook.h"
#include "irc.h"
#include "output.h"
#include "panic.h"
#include "parse.h"
#include "screen.h"
#include "sessionlog.h"
#include "statement.h"
#include "symbol_table.h"
#include "utf8.h"
#include "window.h"
#include "words.h"

// Holds the client's SET variables and carries every change of one from text to its cell, its
// callback and its script. setcmd picks the variable and runs the hooks, set_variable stores the
// value, run_change_actions lets the callback rewrite it, and the result is shown last. var_bucket
// and cells run in parallel: a variable has the same index in both, and that index is what the
// fast readers take. init_variables_stage1 has to come before any read by index, and
// init_variables_stage2 after it. The pending count on a variable keeps a change made from within
// its own hook, callback or script from setting these off again.
VarsOutside vars_outside = {do_hook, call_lambda_command};

namespace {

// (name, IrcVariable *) in registration order; an item's position is the variable's index.
Bucket *var_bucket = nullptr;

// The index is not checked, and var_bucket must exist, so registration has to come first.
IrcVariable *var_at(int index) {
  return static_cast<IrcVariable *>(var_bucket->list[index].stuff);
}

// var_at(index)->data by index, kept whenever a variable's cell is replaced: get_int_var and
// get_string_var run on every line, and this is two loads fewer for them.
std::vector<builtin_variable *> cells;

// A variable that is not in var_bucket matches no position, and nothing changes.
void note_cell(const IrcVariable *var) {
  for (size_t i = 0; i < cells.size(); i++)
    if (var_at(static_cast<int>(i)) == var) cells[i] = var->data;
}

// Copies the string too, so each cell owns its text and can be freed by itself.
builtin_variable *new_cell(const builtin_variable &from) {
  auto *cell = static_cast<builtin_variable *>(new_malloc(sizeof(builtin_variable)));
  // malloc_strcpy is handed this pointer's address, so it must not still hold whatever the fresh
  // memory contained.
  cell->string = nullptr;
  malloc_strcpy(&cell->string, from.string);
  cell->integer = from.integer;
  return cell;
}

// Accepts a null cell, which unclone_biv relies on after it has moved the clone's cells away. The
// string goes first, while the cell can still be read.
void free_cell(builtin_variable **cell) {
  if (!*cell) return;
  new_free(&(*cell)->string);
  new_free(cell);
}

IrcVariable *new_var(int32_t type, VarCallback func, const builtin_variable &value,
                     const builtin_variable &dflt) {
  auto *var = static_cast<IrcVariable *>(new_malloc(sizeof(IrcVariable)));
  var->type = type;
  var->data = new_cell(value);
  // A separate cell even when value and default are equal, so changing the variable leaves its
  // default alone.
  var->orig_data = new_cell(dflt);
  var->func = func;
  var->script = nullptr;
  // A count, not a flag: above zero, changes are stored but start no callback, script or hook.
  var->pending = 0;
  return var;
}

// Enters the variable in the symbol table, the bucket and cells. The last two must grow together,
// since the returned position is used for both.
int register_var(const char *name, IrcVariable *var) {
  if (!var_bucket) var_bucket = new_bucket();
  add_builtin_variable_alias(name, var);
  add_to_bucket(var_bucket, name, var);
  cells.push_back(var->data);
  return var_bucket->numitems - 1;
}

// The first word of text, or "" when there is none.
std::string first_word(const char *text) {
  // The parser works on a writable buffer, so it gets a copy and the caller's text stays as it
  // was.
  std::string copy(text);
  char *rest = nullptr;
  const char *word = universal_next_arg_count(copy.data(), &rest, 1, 3, -1, "\"");
  return word ? word : "";
}

// After a change: the callback, then the user script with the (possibly rewritten) value, both
// under `pending` so that whatever they set on this variable changes it silently.
void run_change_actions(IrcVariable *var) {
  // A nested change of the same variable returns here with its value already stored, which stops
  // endless recursion.
  if (var->pending || (!var->func && !var->script)) return;
  var->pending++;
  // Comes before the script because it may rewrite or drop the value, and the script is to see the
  // outcome.
  if (var->func) var->func(var->data);
  if (var->script) {
    // A script may replace itself; run the text it had when the change happened.
    std::string body(var->script);
    char *value = make_string_var_bydata(var);
    // Window display is switched for the script's run, and the earlier setting is put back
    // afterwards.
    int old_display = swap_window_display(0);
    vars_outside.lambda("SET", body.c_str(), value ? value : "");
    swap_window_display(old_display);
    new_free(&value);
  }
  var->pending--;
}

// kChanged alone starts the change actions, and kRefused alone makes set_variable return -1.
// kUnchanged is a success that shows the current value.
enum class Outcome { kUnchanged, kChanged, kRefused };

Outcome set_int(const char *name, builtin_variable *cell, const char *value) {
  if (!*value) return Outcome::kUnchanged;
  // Only the first word counts: "10 20" sets 10.
  std::string word = first_word(value);
  if (word.empty()) return Outcome::kUnchanged;
  if (!is_number(word.c_str())) {
    say("Value of %s must be numeric!", name);
    return Outcome::kRefused;
  }
  // strtol sets errno on overflow but never clears it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  long number = strtol(word.c_str(), nullptr, 10);
  if (number < 0) {
    say("Value of %s must be a non-negative number", name);
    return Outcome::kRefused;
  }
  // A number the cell cannot hold would come back as some other value.
  if (errno == ERANGE || number > INT32_MAX) {
    say("Value of %s must be numeric!", name);
    return Outcome::kRefused;
  }
  cell->integer = static_cast<int32_t>(number);
  return Outcome::kChanged;
}

Outcome set_char(const char *name, builtin_variable *cell, const char *value) {
  // An empty value stores a blank, unlike the other types, which leave the variable as it was.
  if (!*value) {
    cell->integer = ' ';
    return Outcome::kChanged;
  }
  int offset = 0;
  // Only the first character is used, and text after it is ignored. With skip_invalid 0, bytes
  // that are not UTF-8 give -1 and are refused below.
  int32_t code_point = next_code_point2(value, &offset, 0);
  if (code_point <= 0) {
    say("New value of %s could not be determined", name);
    return Outcome::kRefused;
  }
  // Refuses control characters (-1), combining marks (0) and wide characters (2).
  if (codepoint_numcolumns(code_point) != 1) {
    say("New value of %s must be exactly 1 column wide", name);
    return Outcome::kRefused;
  }
  cell->integer = code_point;
  return Outcome::kChanged;
}

Outcome set_bool(builtin_variable *cell, const char *value) {
  if (!*value) return Outcome::kUnchanged;
  std::string word = first_word(value);
  if (word.empty()) return Outcome::kUnchanged;
  // Starts from the current value because TOGGLE turns around what it finds there.
  int flag = cell->integer;
  if (do_boolean(word.data(), &flag)) {
    say("Value must be either ON, OFF, or TOGGLE");
    return Outcome::kRefused;
  }
  cell->integer = flag;
  return Outcome::kChanged;
}

// A null value means unset and an empty one means no value given. The cell is written only when
// the result is kChanged.
Outcome set_from_text(const char *name, IrcVariable *var, const char *value) {
  builtin_variable *cell = var->data;
  if (!value) {  // SET -NAME
    switch (var->type) {
      case kVarStr:
        new_free(&cell->string);
        return Outcome::kChanged;
      case kVarChar:
        cell->integer = ' ';
        return Outcome::kChanged;
      // Numbers and booleans have no unset state, so they keep their value.
      default:
        return Outcome::kUnchanged;
    }
  }
  switch (var->type) {
    case kVarStr:
      if (!*value) return Outcome::kUnchanged;
      malloc_strcpy(&cell->string, value);
      return Outcome::kChanged;
    case kVarInt:
      return set_int(name, cell, value);
    case kVarChar:
      return set_char(name, cell, value);
    case kVarBool:
      return set_bool(cell, value);
    default:
      panic(0, "set_variable: unrecognized type [%d] of %s", var->type, name);
  }
}

// SET with a selected variable: the SET hooks under `pending`, then the change or the display.
void set_selected(const char *typed, const char *full, IrcVariable *var, const char *value) {
  // While the variable is pending the hooks are skipped, and a SET made inside its own hook goes
  // straight to the change.
  if (!var->pending) {
    const char *shown = value ? value : "<unset>";
    var->pending++;
    int go_on = vars_outside.hook(kHookSet, "%s %s", typed, shown);
    // A shortened name is offered to the hooks twice, as typed and in full. The second call is
    // made only if the first let the change go on.
    if (go_on && strcmp(typed, full) != 0)
      go_on = vars_outside.hook(kHookSet, "%s %s", full, shown);
    // Must come down before set_variable, because run_change_actions does nothing while the count
    // is raised.
    var->pending--;
    if (!go_on) return;
  }
  // Empty text asks for the current value; null goes on to set_variable and unsets.
  if (value && !*value)
    show_var_value(full, var, 0);
  else
    set_variable(full, var, value, 1);
}

// Either hook can return 0 to suppress the message, and the second is asked only if the first did
// not.
void set_unknown(const char *typed, const char *value) {
  if (!vars_outside.hook(kHookUnknownSet, "%s %s", typed, value ? value : "<unset>")) return;
  if (!vars_outside.hook(kHookSet, "set-error No such variable \"%s\"", typed)) return;
  say("No such variable \"%s\"", typed);
}

void set_ambiguous(const char *typed, const Bucket *candidates) {
  if (!vars_outside.hook(kHookSet, "set-error %s is ambiguous", typed)) return;
  say("%s is ambiguous", typed);
  for (int i = 0; i < candidates->numitems; i++)
    show_var_value(candidates->list[i].name,
                   static_cast<const IrcVariable *>(candidates->list[i].stuff), 0);
}

}  // namespace

// ---- Registration -------------------------------------------------------------------------------

void init_variables_stage1() {
  // Start-up calls it once; the test binary may reach it from several suites.
  if (var_bucket) return;
  // Callers read variables by fixed index, so every row must be registered at its own position in
  // var_defaults.
  for (int i = 0; i < kVarCount; i++) {
    const VarDefault &row = var_defaults[i];
    int index = row.type == kVarStr ? add_biv(row.name, row.type, row.func, row.string)
                                    : add_biv(row.name, row.type, row.func, row.integer);
    if (index != i)
      panic(0, "init_variables_stage1: %s registered as %d, not %d", row.name, index, i);
  }
}

int add_biv(const char *name, int32_t type, VarCallback func, const char *dflt) {
  if (type != kVarStr) panic(0, "add_biv: %s has a string default but type %d", name, type);
  // The const_cast is harmless because new_cell only copies the text; both cells get their own
  // copy.
  builtin_variable cell = {const_cast<char *>(dflt), 0};
  return register_var(name, new_var(type, func, cell, cell));
}

int add_biv(const char *name, int32_t type, VarCallback func, int32_t dflt) {
  if (type == kVarStr) panic(0, "add_biv: %s has a number default but is a string", name);
  builtin_variable cell = {nullptr, dflt};
  return register_var(name, new_var(type, func, cell, cell));
}

// Matches var_defaults to the bucket by position, so it must run before anything beyond the
// default rows is registered.
void init_variables_stage2() {
  for (int i = 0; i < var_bucket->numitems; i++) {
    IrcVariable *var = var_at(i);
    // Variables without a callback are passed over, and so are those whose callback only redraws.
    if (!var->func || var_defaults[i].redraw_only) continue;
    // Raised so that a callback setting its own variable does not start itself again.
    var->pending++;
    var->func(var->data);
    var->pending--;
  }
}

// ---- Reading ------------------------------------------------------------------------------------

int get_int_var(int index) {
  return cells[static_cast<size_t>(index)]->integer;
}

// The text still belongs to the variable: callers must not free it, and it may be gone after the
// next change. It is null for an unset string.
char *get_string_var(int index) {
  return cells[static_cast<size_t>(index)]->string;
}

// The caller frees the result. For an unset string it can be null, which run_change_actions and
// show_var_value both test for.
char *make_string_var_bydata_internal(int type, const builtin_variable *cell) {
  if (!cell) return malloc_strcdup(1, "");
  char *text = nullptr;
  switch (type) {
    case kVarStr:
      malloc_strcpy(&text, cell->string);
      return text;
    case kVarInt:
      return malloc_sprintf(nullptr, "%d", cell->integer);
    case kVarChar: {
      // Four bytes for the longest UTF-8 character and one for the NUL.
      char utf8[5];
      ucs_to_utf8(cell->integer, utf8, sizeof(utf8));
      return malloc_strcdup(1, utf8);
    }
    case kVarBool:
      return malloc_strcdup(1, cell->integer ? "ON" : "OFF");
    default:
      panic(0, "make_string_var_bydata_internal: unrecognized type [%d]", type);
  }
}

char *make_string_var_bydata(const IrcVariable *var) {
  if (!var) return malloc_strcdup(1, "");
  return make_string_var_bydata_internal(var->type, var->data);
}

char *make_string_var_by_orig_data(const IrcVariable *var) {
  if (!var) return malloc_strcdup(1, "");
  return make_string_var_bydata_internal(var->type, var->orig_data);
}

char *make_string_var(const char *name) {
  // Works on an upper-case copy, so the lookup accepts any case and the caller's name is not
  // altered. A null name is looked up as "".
  std::string upper_name(name ? name : "");
  upper(upper_name.data());
  BuiltinExpando expando = nullptr;
  IrcVariable *var = nullptr;
  get_var_alias(upper_name.c_str(), &expando, &var);
  // Null tells the caller there is no such variable, unlike the "" that a null variable gives
  // elsewhere.
  if (!var) return nullptr;
  return make_string_var_bydata(var);
}

int is_var_builtin(const char *name) {
  // The test of var_bucket makes this answer 0 before registration instead of following a null
  // pointer.
  for (int i = 0; var_bucket && i < var_bucket->numitems; i++)
    if (!my_stricmp(name, var_bucket->list[i].name)) return 1;
  return 0;
}

// ---- Changing -----------------------------------------------------------------------------------

int set_variable(const char *name, IrcVariable *var, const char *value, int noisy) {
  // Store, act, show: the order matters, as the callback may rewrite the value and the message is
  // to report the final one.
  Outcome outcome = set_from_text(name, var, value);
  if (outcome == Outcome::kChanged) run_change_actions(var);
  // After a refusal this prints the value that stayed in force, as "Current".
  if (noisy) show_var_value(name, var, outcome == Outcome::kChanged);
  return outcome == Outcome::kRefused ? -1 : 0;
}

int set_var_value(int index, const char *value, int noisy) {
  return set_variable(var_bucket->list[index].name, var_at(index), value, noisy);
}

// Upper-cases word in place, so it needs a writable buffer. For an unknown word it returns 1 and
// leaves *value untouched.
int do_boolean(char *word, int *value) {
  upper(word);
  if (!strcmp(word, "ON"))
    *value = 1;
  else if (!strcmp(word, "OFF"))
    *value = 0;
  else if (!strcmp(word, "TOGGLE"))
    *value = *value ? 0 : 1;
  else
    return 1;
  return 0;
}

// The clone has its own copies of both cells and the script, so later changes to the original do
// not reach it. Its pending count starts at 0.
IrcVariable *clone_biv(const IrcVariable *var) {
  if (!var) return nullptr;
  IrcVariable *clone = new_var(var->type, var->func, *var->data, *var->orig_data);
  malloc_strcpy(&clone->script, var->script);
  return clone;
}

// Puts a clone's state back into the named variable and always consumes the clone; the caller must
// not use it afterwards.
void unclone_biv(const char *name, IrcVariable *clone) {
  // The symbol table holds every SET variable, the ones made by scripts as well as the client's.
  IrcVariable *var = nullptr;
  get_var_alias(name, nullptr, &var);
  // If the name no longer leads to a variable, nothing is restored and the clone is simply freed.
  if (var) {
    var->type = clone->type;
    new_free(&var->script);
    var->script = clone->script;
    // Ownership has moved, so the clone's pointer is cleared; otherwise the clean-up at the end
    // would free text the variable now uses. The cells are handled likewise.
    clone->script = nullptr;
    var->pending = clone->pending;
    free_cell(&var->data);
    var->data = clone->data;
    clone->data = nullptr;
    free_cell(&var->orig_data);
    var->orig_data = clone->orig_data;
    clone->orig_data = nullptr;
    // The old cell is gone, so the fast index must point to the new one before the callback below
    // can read through get_int_var.
    note_cell(var);
    run_change_actions(var);
  }
  free_cell(&clone->data);
  free_cell(&clone->orig_data);
  new_free(&clone->script);
  new_free(&clone);
}

// ---- The SET command ----------------------------------------------------------------------------

void setcmd(const char *, char *args, const char *) {
  char *name = args ? skip_spaces(args) : nullptr;
  if (!name || !*name) {
    // With no name given, every variable is collected and shown.
    Bucket *all = new_bucket();
    bucket_builtin_variables(all, "");
    for (int i = 0; i < all->numitems; i++)
      show_var_value(all->list[i].name, static_cast<const IrcVariable *>(all->list[i].stuff), 0);
    free_bucket(&all);
    return;
  }

  // "SET NAME  x" keeps the second blank: only the first one ends the name.
  char *value = name + strcspn(name, " \t\n\r\f\v");
  // Cuts the name off in place. If no blank follows, value points to the NUL and is "", which
  // shows the variable instead of changing it.
  if (*value) *value++ = '\0';
  // "-NAME" unsets; the null value also discards any text after the name.
  if (*name == '-') {
    name++;
    value = nullptr;
  }
  // Needed for the exact strcmp against the stored names.
  upper(name);

  Bucket *candidates = new_bucket();
  bucket_builtin_variables(candidates, name);
  // A single candidate is taken even if the name is shortened. With several, the first wins if it
  // equals the typed name, so a full name that begins longer ones still works.
  if (candidates->numitems == 0)
    set_unknown(name, value);
  else if (candidates->numitems == 1 || !strcmp(candidates->list[0].name, name))
    set_selected(name, candidates->list[0].name,
                 static_cast<IrcVariable *>(candidates->list[0].stuff), value);
  else
    set_ambiguous(name, candidates);
  free_bucket(&candidates);
}

// Only displays. changed picks the word "New" or "Current", and an unset string appears as
// <EMPTY>.
void show_var_value(const char *name, const IrcVariable *var, int changed) {
  char *value = make_string_var_bydata(var);
  say("%s value of %s is %s", changed ? "New" : "Current", name, value ? value : "<EMPTY>");
  new_free(&value);
}

// ---- Change callbacks of this module ------------------------------------------------------------

void update_all_windows_wrapper(builtin_variable *) {
  // Only raises a flag; nothing is drawn during the SET itself.
  need_redraw = 1;
}

void update_all_status_wrapper(builtin_variable *) {
  update_all_status();
}

void set_paneld_type(builtin_variable *value) {
  // An unset value is accepted, so SET -PANELD_TYPE causes no complaint.
  if (!value->string) return;
  if (!my_stricmp(value->string, "SCREEN") || !my_stricmp(value->string, "XTERM") ||
      !my_stricmp(value->string, "TMUX"))
    return;
  say("SET PANELD_TYPE must be either SCREEN, XTERM or TMUX");
  // A rejected value is dropped and the earlier one does not come back: the variable ends up
  // unset, and the message that follows shows <EMPTY>.
  new_free(&value->string);
}

namespace {

// The old flags go into parse_mangle and the new ones replace them. The user's text then gives way
// to the canonical string, which the cell owns from here on.
void set_mangle(builtin_variable *value, int *mangler) {
  char *canonical = nullptr;
  *mangler = parse_mangle(value->string, *mangler, &canonical);
  new_free(&value->string);
  value->string = canonical;
}

}  // namespace

// This and the three callbacks below differ only in the global they update, one for each path a
// line can take.
void set_mangle_display(builtin_variable *value) {
  set_mangle(value, &display_line_mangler);
}

void set_mangle_inbound(builtin_variable *value) {
  set_mangle(value, &inbound_line_mangler);
}

void set_mangle_logfiles(builtin_variable *value) {
  set_mangle(value, &logfile_line_mangler);
}

void set_mangle_outbound(builtin_variable *value) {
  set_mangle(value, &outbound_line_mangler);
}

void set_indent(builtin_variable *value) {
  // Starts the traversal at 0; the function moves it on through the pointer, so every window it
  // visits gets the new indent.
  int window = 0;
  while (traverse_all_windows2(&window)) set_window_indent(window, value->integer);
}
