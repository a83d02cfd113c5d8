// Key bindings: the key map tree, the key functions, typed sequences with their time-out, the
// listings, BIND, RBIND and PARSEKEY, the bind stack and $bindctl().
#include "keys.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "hook.h"
#include "input.h"
#include "list.h"
#include "load.h"
#include "output.h"
#include "screen.h"
#include "server.h"
#include "statement.h"
#include "term.h"
#include "timer.h"
#include "vars.h"
#include "wildcard.h"
#include "window.h"
#include "words.h"

KeysOutside keys_outside = {do_hook, call_lambda_command, input_add_character, current_package};

struct Key {
  uint8_t val;       // the byte this entry stands for (its index in its map)
  uint8_t changed;   // bind_post_init when last bound: 1 for bindings made after start-up
  list_stru *bound;  // the key function; null when unbound
  Key *map;          // the bytes that may follow; null when none
  Key *owner;        // the entry whose map holds this one; null in the root map
  char *stuff;       // argument text for the key function, owned; null when none
  char *filename;    // the package that made the binding, owned; null when none
};

namespace {

constexpr int kKeyMapSize = 128;

// What a key function's list element carries: a handler or script text, never both.
struct Binding {
  KeyFunction func;  // null for a script function
  char *alias;       // the script text, owned; null for a built-in
  char *filename;    // the package it was made in, owned; null when none
};

struct BindStack {
  BindStack *next;
  unsigned char *sequence;  // owned, NUL-terminated
  int slen;
  Key key;  // the saved changed, bound, stuff and filename
};

Key *head_keymap;
list_stru *binding_list;
BindStack *bind_stack;
int bind_post_init;

// Frees its text on the way out, also when a key function panics.
struct OwnedText {
  char *text = nullptr;
  ~OwnedText() { new_free(&text); }
};

Binding *binding_of(list_stru *fn) {
  return static_cast<Binding *>(fn->d);
}

list_stru *find_function(const char *name) {
  return name ? find_in_list(binding_list, name) : nullptr;
}

bool is_nothing(const char *name) {
  return my_stricmp(name, "NOTHING") == 0;
}

// The package being loaded; a LOAD without a PACKAGE counts as none.
const char *package_now() {
  const char *package = keys_outside.package();
  return package && *package ? package : nullptr;
}

// The next word of *args, dequoted; null when none is left.
char *next_word(char **args) {
  if (!args || !*args) return nullptr;
  char *word = universal_next_arg_count(*args, args, 1, 1, 1, "\"");
  return word && *word ? word : nullptr;
}

char *new_string(const std::string &text) {
  char *result = nullptr;
  malloc_strcpy(&result, text.c_str());
  return result;
}

std::string printable(const unsigned char *seq, int len) {
  std::vector<char> buffer(2 * len + 1);
  return bind_string_decompress(buffer.data(), seq, len);
}

// ---- The map tree -------------------------------------------------------------------------------

Key *new_keymap(Key *owner) {
  Key *map = static_cast<Key *>(new_malloc(sizeof(Key) * kKeyMapSize));
  for (int i = 0; i < kKeyMapSize; i++)
    map[i] = Key{static_cast<uint8_t>(i), 0, nullptr, nullptr, owner, nullptr, nullptr};
  return map;
}

// A screen may be waiting in a map that is about to go; it must not keep pointing there.
void forget_pending_keys(const Key *map) {
  for (int screen = 0; traverse_all_screens(&screen);) {
    Key *pending = get_screen_last_key(screen);
    for (int i = 0; pending && i < kKeyMapSize; i++)
      if (pending == &map[i]) set_screen_last_key(screen, nullptr);
  }
}

void free_keymap(Key **map) {
  if (!*map) return;
  forget_pending_keys(*map);
  for (int i = 0; i < kKeyMapSize; i++) {
    Key *entry = &(*map)[i];
    new_free(&entry->stuff);
    new_free(&entry->filename);
    free_keymap(&entry->map);
  }
  new_free(map);
}

// Frees the sub-maps below map that hold no binding. Returns whether map itself holds one.
bool clean_keymap(Key *map) {
  bool needed = false;
  for (int i = 0; i < kKeyMapSize; i++) {
    Key *entry = &map[i];
    if (entry->map && !clean_keymap(entry->map)) free_keymap(&entry->map);
    if (entry->bound || entry->map) needed = true;
  }
  return needed;
}

void prune_keymaps() {
  if (bind_post_init && head_keymap) clean_keymap(head_keymap);
}

void unbind_entry(Key *entry) {
  entry->bound = nullptr;
  new_free(&entry->stuff);
  new_free(&entry->filename);
}

// The entry a sequence leads to, without creating maps; null when a byte has the high bit set or
// a map on the way is missing.
Key *lookup_sequence(const unsigned char *seq, int len) {
  if (!head_keymap || !seq || len <= 0) return nullptr;
  Key *map = head_keymap;
  for (int i = 0;; i++) {
    if (seq[i] >= kKeyMapSize) return nullptr;
    Key *entry = &map[seq[i]];
    if (i == len - 1) return entry;
    if (!(map = entry->map)) return nullptr;
  }
}

// The same, creating the missing maps. Requires: no byte has the high bit set.
Key *walk_creating(const unsigned char *seq, int len) {
  Key *map = head_keymap;
  for (int i = 0;; i++) {
    Key *entry = &map[seq[i]];
    if (i == len - 1) return entry;
    if (!entry->map) entry->map = new_keymap(entry);
    map = entry->map;
  }
}

bool has_high_bit(const unsigned char *seq, int len) {
  for (int i = 0; i < len; i++)
    if (seq[i] >= kKeyMapSize) return true;
  return false;
}

template <typename Fn>
void each_entry(Key *map, Fn &&fn) {
  for (int i = 0; i < kKeyMapSize; i++) {
    fn(&map[i]);
    if (map[i].map) each_entry(map[i].map, fn);
  }
}

// Unlinks a key function and frees it. Keys and stacked bindings that name it are unbound first,
// so that nothing is left pointing at it.
void remove_binding(list_stru *fn) {
  remove_item_from_list(&binding_list, fn);
  if (head_keymap)
    each_entry(head_keymap, [fn](Key *entry) {
      if (entry->bound == fn) unbind_entry(entry);
    });
  for (BindStack *record = bind_stack; record; record = record->next)
    if (record->key.bound == fn) unbind_entry(&record->key);
  Binding *binding = binding_of(fn);
  new_free(&binding->alias);
  new_free(&binding->filename);
  new_free(&binding);
  new_free(&fn->name);
  new_free(&fn);
}

// ---- Listings -----------------------------------------------------------------------------------

void show_all_bindings(Key *map, const unsigned char *prefix, int length);

void show_key(Key *key, const unsigned char *seq, int len, int recursive) {
  static const unsigned char kFirst[1] = {0};
  if (!key && !(key = lookup_sequence(seq, len))) {
    yell("Can't find key sequence in show_key");
    key = &head_keymap[0];
    seq = kFirst;
    len = 1;
  }
  std::string text = printable(seq, len);
  if (key->bound) {
    say("[%s] \"%s\" is bound to %s%s%s", key->filename ? key->filename : "*", text.c_str(),
        key->bound->name, key->stuff ? " " : "", key->stuff ? key->stuff : "");
    if (recursive && key->map) show_all_bindings(key->map, seq, len);
  } else if (recursive && key->map) {
    show_all_bindings(key->map, seq, len);
  } else {
    say("[*] \"%s\" is bound to NOTHING", text.c_str());
  }
}

void show_all_bindings(Key *map, const unsigned char *prefix, int length) {
  std::vector<unsigned char> seq(prefix, prefix + length);
  seq.push_back(0);
  for (int i = 0; i < kKeyMapSize; i++) {
    Key *entry = &map[i];
    seq[length] = static_cast<unsigned char>(i);
    if (entry->map)
      show_key(entry, seq.data(), length + 1, 1);
    else if (entry->bound && my_stricmp(entry->bound->name, "SELF_INSERT") != 0)
      show_key(entry, seq.data(), length + 1, 0);
  }
}

void show_all_rbindings(Key *map, const unsigned char *prefix, int length, list_stru *fn) {
  std::vector<unsigned char> seq(prefix, prefix + length);
  seq.push_back(0);
  for (int i = 0; i < kKeyMapSize; i++) {
    Key *entry = &map[i];
    seq[length] = static_cast<unsigned char>(i);
    if (entry->bound == fn) show_key(entry, seq.data(), length + 1, 0);
    if (entry->map) show_all_rbindings(entry->map, seq.data(), length + 1, fn);
  }
}

// Appends every bound sequence below map (entries 1 to 127, depth first) to *list.
void list_bound_sequences(Key *map, std::vector<unsigned char> &seq, char **list) {
  seq.push_back(0);
  for (int i = 1; i < kKeyMapSize; i++) {
    Key *entry = &map[i];
    seq.back() = static_cast<unsigned char>(i);
    if (entry->bound) malloc_strcat_word(list, " ", printable(seq.data(), seq.size()).c_str(), 1);
    if (entry->map) list_bound_sequences(entry->map, seq, list);
  }
  seq.pop_back();
}

// ---- Running keys -------------------------------------------------------------------------------

// Milliseconds since the last key press, as the time-out counts them.
long ms_since(struct timeval last_press) {
  struct timeval right_now, elapsed;
  timer_clock(&right_now);
  timersub(&right_now, &last_press, &elapsed);
  return elapsed.tv_sec * 1000L + elapsed.tv_usec / 1000;
}

void arm_key_timer(double ms) {
  add_timer(0, "", ms / 1000.0, 1, do_input_timeouts, nullptr, nullptr, kGeneralTimer, -1, 0, 0);
}

// Runs a bound pending key once its interval has passed; returns what is still pending.
Key *timeout_keypress(Key *key, struct timeval last_press) {
  if (!key || !key->bound) return key;
  if (ms_since(last_press) < get_int_var(KEY_INTERVAL_VAR)) return key;
  key_exec(key);
  return nullptr;
}

// An unbound end of a sequence: runs the longest bound prefix of the typed bytes, then of what is
// left, dropping a leading byte that starts nothing bound. Each prefix is looked up afresh because
// a key function may change the maps.
void key_exec_bt(Key *key) {
  std::vector<unsigned char> seq;
  for (Key *entry = key; entry; entry = entry->owner) seq.insert(seq.begin(), entry->val);
  size_t start = 0;
  while (start < seq.size()) {
    size_t used = 1;
    for (size_t len = seq.size() - start; len > 0; len--) {
      Key *entry = lookup_sequence(seq.data() + start, static_cast<int>(len));
      if (entry && entry->bound) {
        key_exec(entry);
        used = len;
        break;
      }
    }
    start += used;
  }
}

}  // namespace

// ---- Key functions and bindings -----------------------------------------------------------------

list_stru *add_binding(const char *name, KeyFunction handler, const char *script) {
  if (!name || (handler && script)) return nullptr;
  if (find_function(name)) {
    yell("Binding %s already exists!", name);
    return nullptr;
  }
  Binding *binding = static_cast<Binding *>(new_malloc(sizeof(Binding)));
  *binding = Binding{handler, nullptr, nullptr};
  malloc_strcpy(&binding->alias, script);
  // Built-ins belong to no package: BIND -DEFAULTS inside a LOAD must not hand them to a package
  // whose UNLOAD would then take them away.
  if (!handler) malloc_strcpy(&binding->filename, package_now());
  list_stru *fn = static_cast<list_stru *>(new_malloc(sizeof(list_stru)));
  *fn = list_stru{nullptr, nullptr, binding};
  malloc_strcpy(&fn->name, name);
  add_item_to_list(&binding_list, fn);
  return fn;
}

int bind_string(const char *text, const char *function, const char *args) {
  int len = 0;
  unsigned char *seq = bind_string_compress(text, &len);
  if (!seq) {
    yell("bind_string(): couldn't compress sequence %s", text ? text : "");
    return 0;
  }
  int result = bind_compressed_string(seq, len, function, args);
  new_free(&seq);
  return result;
}

int bind_compressed_string(const unsigned char *seq, int len, const char *function,
                           const char *args) {
  if (!seq || len <= 0 || !function) {
    yell("bind_compressed_string(): called without sequence or bind function!");
    return 0;
  }
  list_stru *fn = nullptr;
  if (!is_nothing(function) && !(fn = find_function(function))) {
    say("No such function %s", function);
    return 0;
  }
  // Checked before the walk so that a refused sequence leaves no empty maps behind.
  if (has_high_bit(seq, len)) {
    yell("Cannot bind sequences containing high bit chars");
    return 0;
  }
  Key *entry = walk_creating(seq, len);
  unbind_entry(entry);
  entry->changed = static_cast<uint8_t>(bind_post_init);
  entry->bound = fn;
  if (fn) {
    malloc_strcpy(&entry->stuff, args);
    // The default bindings belong to no package, even when BIND -DEFAULTS runs inside a LOAD.
    if (bind_post_init) malloc_strcpy(&entry->filename, package_now());
  }
  prune_keymaps();
  return 1;
}

// "^?" is 127, "^X" a control character (any case), "\e" escape, "\NNN" octal; a "^" or "\" that
// starts nothing stands for itself.
unsigned char *bind_string_compress(const char *text, int *len) {
  if (!text) return nullptr;
  std::string bytes;
  for (const char *at = text; *at;) {
    if (at[0] == '^') {
      char up = (at[1] >= 'a' && at[1] <= 'z') ? static_cast<char>(at[1] - 32) : at[1];
      if (at[1] == '?') {
        bytes += '\177';
        at += 2;
      } else if (up >= '@' && up <= '_') {
        bytes += static_cast<char>(up - 64);
        at += 2;
      } else {
        bytes += *at++;
      }
    } else if (at[0] == '\\') {
      if (at[1] == 'e') {
        bytes += '\033';
        at += 2;
      } else if (at[1] >= '0' && at[1] <= '7') {
        int value = 0;
        at++;
        for (int digits = 0; digits < 3 && *at >= '0' && *at <= '7'; digits++)
          value = value * 8 + (*at++ - '0');
        bytes += static_cast<char>(value % 128);
      } else if (at[1]) {
        bytes += at[1];
        at += 2;
      } else {
        bytes += *at++;
      }
    } else {
      bytes += *at++;
    }
  }
  if (bytes.empty()) return nullptr;
  unsigned char *seq = static_cast<unsigned char *>(new_malloc(bytes.size() + 1));
  memcpy(seq, bytes.data(), bytes.size());
  seq[bytes.size()] = 0;
  *len = static_cast<int>(bytes.size());
  return seq;
}

char *bind_string_decompress(char *dst, const unsigned char *src, int len) {
  char *out = dst;
  for (int i = 0; i < len; i++) {
    if (src[i] < 32) {
      *out++ = '^';
      *out++ = static_cast<char>(src[i] + 64);
    } else if (src[i] == 127) {
      *out++ = '^';
      *out++ = '?';
    } else {
      *out++ = static_cast<char>(src[i]);
    }
  }
  *out = 0;
  return dst;
}

// ---- Start-up and exit --------------------------------------------------------------------------

void init_binds() {
  for (const KeyFunctionRow &row : key_function_table) add_binding(row.name, row.handler, nullptr);
}

void init_keys() {
  bind_post_init = 0;
  if (!head_keymap) head_keymap = new_keymap(nullptr);
  for (unsigned char byte = 32; byte < kKeyMapSize; byte++)
    bind_compressed_string(&byte, 1, "SELF_INSERT", nullptr);
  for (const DefaultBindingRow *row = default_bindings; row->sequence; row++)
    bind_string(row->sequence, row->function, nullptr);
  bind_post_init = 1;
}

void init_termkeys() {
  static const DefaultBindingRow kTermKeys[] = {
      {"key_ppage", "SCROLL_BACKWARD"}, {"key_npage", "SCROLL_FORWARD"},
      {"key_home", "SCROLL_START"},     {"key_end", "SCROLL_END"},
      {"key_ic", "TOGGLE_INSERT_MODE"}, {"key_dc", "DELETE_CHARACTER"},
  };
  bind_post_init = 0;
  for (const DefaultBindingRow &row : kTermKeys) {
    const char *seq = get_term_capability ? get_term_capability(row.sequence, 0, 1) : nullptr;
    if (seq) bind_string(seq, row.function, nullptr);
  }
  bind_post_init = 1;
}

void remove_bindings() {
  free_keymap(&head_keymap);
  while (binding_list) remove_binding(binding_list);
  while (BindStack *record = bind_stack) {
    bind_stack = record->next;
    unbind_entry(&record->key);
    new_free(&record->sequence);
    new_free(&record);
  }
}

void unload_bindings(const char *package) {
  if (!package) return;
  for (list_stru *fn = binding_list, *next; fn; fn = next) {
    next = fn->next;
    const char *owner = binding_of(fn)->filename;
    if (owner && my_stricmp(owner, package) == 0) remove_binding(fn);
  }
  if (head_keymap)
    each_entry(head_keymap, [package](Key *entry) {
      if (entry->filename && my_stricmp(entry->filename, package) == 0) unbind_entry(entry);
    });
  prune_keymaps();
}

// ---- Typed keys ---------------------------------------------------------------------------------

Key *handle_keypress(Key *last_key, struct timeval last_press, uint32_t key, int quote) {
  last_key = timeout_keypress(last_key, last_press);
  if (key >= kKeyMapSize || quote) {
    keys_outside.insert(key, nullptr);
    return nullptr;
  }
  Key *map = last_key ? last_key->map : head_keymap;
  if (!map) return nullptr;
  Key *entry = &map[key];
  if (!entry->map) {
    key_exec(entry);
    return nullptr;
  }
  if (entry->bound) arm_key_timer(get_int_var(KEY_INTERVAL_VAR));
  return entry;
}

void key_exec(Key *key) {
  if (!key) return;
  if (!key->bound) {
    if (key->owner) key_exec_bt(key);
    return;
  }
  // The hook or the function itself may rebind or destroy what is running, so everything needed
  // is copied first.
  const Binding *binding = binding_of(key->bound);
  std::string name = key->bound->name;
  KeyFunction handler = binding->func;
  std::string body = binding->alias ? binding->alias : "";
  OwnedText stuff;
  malloc_strcpy(&stuff.text, key->stuff);
  int val = key->val;

  if (keys_outside.hook(kHookKeybinding, "%s 0 %d", name.c_str(), val) == 0) return;
  if (handler) {
    handler(static_cast<uint32_t>(val), stuff.text);
    return;
  }
  if (stuff.text) body = body + " " + stuff.text;
  keys_outside.lambda("KEY", body.c_str(), "");
}

int do_input_timeouts(void *) {
  int saved_screen = last_input_screen;
  int saved_server = from_server;
  for (int screen = 0; traverse_all_screens(&screen);) {
    Key *pending = get_screen_last_key(screen);
    if (!get_screen_alive(screen) || !pending || pending == head_keymap) continue;
    last_input_screen = output_screen = screen;
    make_window_current_by_refnum(get_screen_input_window(screen));
    from_server = get_window_server(0);
    struct timeval last_press = get_screen_last_press(screen);
    Key *left = timeout_keypress(pending, last_press);
    set_screen_last_key(screen, left);
    // The timer may fire a hair before the interval counted from the press has passed (the press
    // time is taken after the timer was set); wait out the rest rather than leave the key hanging.
    if (left && left->bound)
      arm_key_timer(
          static_cast<double>(std::max(1L, get_int_var(KEY_INTERVAL_VAR) - ms_since(last_press))));
  }
  last_input_screen = output_screen = saved_screen;
  from_server = saved_server;
  return 0;
}

void set_key_interval(builtin_variable *value) {
  if (value->integer <= 9) {
    say("Setting KEY_INTERVAL below 10ms is not recommended.");
    value->integer = 10;
  }
}

// ---- The bind stack -----------------------------------------------------------------------------

void do_stack_bind(int type, const char *sequence) {
  if (type != 0 && type != 1 && type != 3) {
    say("Unknown STACK type ??");
    return;
  }
  if (type != 1 && !bind_stack) {
    say("BIND stack is empty!");
    return;
  }
  if (type == 3) {
    say("BIND STACK LISTING");
    for (BindStack *record = bind_stack; record; record = record->next)
      show_key(&record->key, record->sequence, record->slen, 0);
    say("END OF BIND STACK LISTING");
    return;
  }

  int len = 0;
  unsigned char *seq = bind_string_compress(sequence, &len);
  if (type == 1) {
    if (!seq) return;
    BindStack *record = static_cast<BindStack *>(new_malloc(sizeof(BindStack)));
    *record = BindStack{bind_stack, seq, len, Key{}};
    if (Key *entry = lookup_sequence(seq, len)) {
      record->key.changed = entry->changed;
      record->key.bound = entry->bound;
      malloc_strcpy(&record->key.stuff, entry->stuff);
      malloc_strcpy(&record->key.filename, entry->filename);
    }
    bind_stack = record;
    return;
  }

  BindStack **link = &bind_stack;
  while (*link && !(seq && (*link)->slen == len && memcmp((*link)->sequence, seq, len) == 0))
    link = &(*link)->next;
  if (!*link) {
    say("no bindings for %s are on the stack", sequence ? sequence : "");
    new_free(&seq);
    return;
  }
  BindStack *record = *link;
  *link = record->next;
  // A sequence with a high-bit byte has no entry to give the binding back to.
  if (!has_high_bit(seq, len)) {
    Key *entry = walk_creating(seq, len);
    unbind_entry(entry);
    entry->bound = record->key.bound;
    entry->changed = record->key.changed;
    entry->stuff = record->key.stuff;
    entry->filename = record->key.filename;
    record->key.stuff = record->key.filename = nullptr;
    prune_keymaps();
  }
  unbind_entry(&record->key);
  new_free(&record->sequence);
  new_free(&record);
  new_free(&seq);
}

// ---- Commands -----------------------------------------------------------------------------------

namespace {

// BIND -DEFAULTS: everything made since start-up goes, and start-up's bindings come back.
void bind_defaults() {
  free_keymap(&head_keymap);
  while (binding_list) remove_binding(binding_list);
  init_binds();
  init_keys();
  init_termkeys();
}

}  // namespace

void bindcmd(const char *, char *args, const char *) {
  char *word = next_word(&args);
  if (!word) {
    show_all_bindings(head_keymap, nullptr, 0);
    return;
  }
  const char *sequence = word;
  int recursive = 0;
  if (word[0] == '-') {
    char option = static_cast<char>(word[1] >= 'a' && word[1] <= 'z' ? word[1] - 32 : word[1]);
    if (option == 'D') {
      bind_defaults();
      return;
    }
    if (option == 'S') {
      char *name = next_word(&args);
      sequence = name && get_term_capability ? get_term_capability(name, 0, 1) : nullptr;
      if (!sequence) {
        say("Symbolic name [%s] is not supported in your TERM type.", name ? name : "");
        return;
      }
    } else if (option == 'R') {
      recursive = 1;
      sequence = next_word(&args);
    }
  }

  int len = 0;
  unsigned char *seq = bind_string_compress(sequence, &len);
  if (!seq) {
    yell("BIND: couldn't compress sequence %s", sequence ? sequence : "");
    return;
  }
  if (char *function = next_word(&args)) {
    if (!bind_compressed_string(seq, len, function, args && *args ? args : nullptr)) {
      show_key(nullptr, seq, len, 0);
      if (my_strnicmp(function, "meta", 4) == 0)
        yell(
            "Please note that the META binding functions are no longer available.  \t\t\tFor "
            "more information please see the bind(4) helpfile and the file \t\t\tdoc/keys "
            "distributed with the ZELK source.");
    }
  } else {
    show_key(nullptr, seq, len, recursive);
  }
  new_free(&seq);
}

void rbindcmd(const char *, char *args, const char *) {
  char *name = next_word(&args);
  if (name && is_nothing(name)) {
    say("You cannot list all unbound keys.");
    return;
  }
  list_stru *fn = find_function(name);
  if (!fn) {
    say("No such function %s", name ? name : "");
    return;
  }
  show_all_rbindings(head_keymap, nullptr, 0, fn);
}

void parsekeycmd(const char *, char *args, const char *) {
  char *name = next_word(&args);
  list_stru *fn = find_function(name);
  if (!fn) {
    say("No such function %s", name ? name : "");
    return;
  }
  Key temp{0, 0, fn, nullptr, nullptr, nullptr, nullptr};
  malloc_strcpy(&temp.stuff, args && *args ? args : nullptr);
  key_exec(&temp);
  new_free(&temp.stuff);
}

// ---- $bindctl() ---------------------------------------------------------------------------------

namespace {

bool first_letter_is(const char *word, char letter) {
  return word && (word[0] == letter || word[0] == letter + 32);
}

// FUNCTION name CREATE|DESTROY|EXISTS|GET|GETPACKAGE|MATCH|PMATCH|SETPACKAGE ...
std::string bindctl_function(char *input) {
  char *name = next_word(&input);
  char *op = next_word(&input);
  if (!name || !op) return "";
  list_stru *fn = find_function(name);
  Binding *binding = fn ? binding_of(fn) : nullptr;

  if (my_stricmp(op, "GET") == 0) {
    if (!binding) return "";
    return binding->func ? "internal" : std::string("alias ") + binding->alias;
  }
  if (first_letter_is(op, 'C')) {
    const char *text = input && *input == '"' ? next_word(&input) : input;
    if (binding && binding->func) return "0";
    if (binding) {
      malloc_strcpy(&binding->alias, text ? text : "");
      malloc_strcpy(&binding->filename, package_now());
      return "1";
    }
    return add_binding(name, nullptr, text ? text : "") ? "1" : "0";
  }
  if (first_letter_is(op, 'D')) {
    if (!binding || binding->func) return "0";
    remove_binding(fn);
    prune_keymaps();
    return "1";
  }
  if (first_letter_is(op, 'E')) return is_nothing(name) || fn ? "1" : "0";
  if (first_letter_is(op, 'G')) return binding && binding->filename ? binding->filename : "";
  if (first_letter_is(op, 'M') || first_letter_is(op, 'P')) {
    bool prefix = first_letter_is(op, 'M');
    char *names = nullptr;
    for (list_stru *item = binding_list; item; item = item->next)
      if (prefix ? my_strnicmp(item->name, name, strlen(name)) == 0 : wild_match(name, item->name))
        malloc_strcat_word(&names, " ", item->name, 1);
    std::string result = names ? names : "";
    new_free(&names);
    return result;
  }
  if (first_letter_is(op, 'S')) {
    if (!binding) return "0";
    malloc_strcpy(&binding->filename, next_word(&input));
    return "1";
  }
  return "";
}

// SEQUENCE sequence SET function [args] | GET | GETPACKAGE | SETPACKAGE package
std::string bindctl_sequence(char *input) {
  char *text = next_word(&input);
  char *op = next_word(&input);
  if (!text || !op) return "";
  if (my_stricmp(op, "SET") == 0) {
    char *function = next_word(&input);
    return bind_string(text, function, input && *input ? input : nullptr) ? "1" : "0";
  }
  int len = 0;
  OwnedText seq;
  seq.text = reinterpret_cast<char *>(bind_string_compress(text, &len));
  Key *entry = lookup_sequence(reinterpret_cast<unsigned char *>(seq.text), len);
  if (my_stricmp(op, "GET") == 0) {
    if (!entry || !entry->bound) return "";
    std::string result = entry->bound->name;
    if (entry->stuff) result = result + " " + entry->stuff;
    return result;
  }
  if (my_strnicmp(op, "GETPACKAGE", 4) == 0) return entry && entry->filename ? entry->filename : "";
  if (my_strnicmp(op, "SETPACKAGE", 4) == 0) {
    if (!entry || !entry->bound) return "0";
    malloc_strcpy(&entry->filename, next_word(&input));
    return "";
  }
  return "";
}

// MAP [sequence [CLEAR]]
std::string bindctl_map(char *input) {
  std::vector<unsigned char> prefix;
  Key *map = head_keymap;
  Key *entry = nullptr;
  if (char *text = next_word(&input)) {
    int len = 0;
    OwnedText seq;
    seq.text = reinterpret_cast<char *>(bind_string_compress(text, &len));
    entry = lookup_sequence(reinterpret_cast<unsigned char *>(seq.text), len);
    if (entry) prefix.assign(seq.text, seq.text + len);
    map = entry ? entry->map : nullptr;
    if (char *more = next_word(&input)) {
      if (!first_letter_is(more, 'C')) return "";
      if (!map) return "0";
      free_keymap(&entry->map);
      prune_keymaps();
      return "1";
    }
  }
  if (!map) return "";
  char *list = nullptr;
  list_bound_sequences(map, prefix, &list);
  std::string result = list ? list : "";
  new_free(&list);
  return result;
}

}  // namespace

char *bindctl(char *input) {
  char *kind = next_word(&input);
  if (first_letter_is(kind, 'F')) return new_string(bindctl_function(input));
  if (first_letter_is(kind, 'S')) return new_string(bindctl_sequence(input));
  if (first_letter_is(kind, 'M')) return new_string(bindctl_map(input));
  return new_string("");
}
