// keys.h: key bindings. Typed keys arrive here one code point at a time; sequences of key bytes
// (0 to 127) are looked up in a tree of key maps, each a 128-entry array whose entries may be
// bound to a key function and may lead to a further map. A key function is either built in (a C++
// handler) or script text run as an anonymous command. A key that is both bound and the start of
// a longer sequence waits SET KEY_INTERVAL milliseconds for the rest. This module also keeps the
// BIND, RBIND and PARSEKEY commands, the bind stack of STACK, and $bindctl().
//
// What the key functions do is their owners' (the input line, the windows, the scrollback...);
// decoding terminal bytes into code points is the terminal input's, and the screen record keeps
// each screen's pending key, press time and quote flag.
//
// Engine thread only.
#ifndef ZELK_KEYS_H
#define ZELK_KEYS_H

#include <sys/time.h>

#include <cstdint>

struct Key;  // one entry of a key map; private to this module
struct builtin_variable;
struct list_stru;

// Every bindable operation: the key (a code point or key byte) and the argument text stored with
// the binding (null when none; the handler may change it but not keep it).
using KeyFunction = void (*)(uint32_t key, char *string);

// ---- Start-up and exit --------------------------------------------------------------------------

// Registers the built-in key functions.
void init_binds();
// Creates the root key map and the default bindings.
void init_keys();
// Binds the terminal's own sequences for paging, home, end, insert and delete, where the terminal
// reports them.
void init_termkeys();
// Removes every key function and frees the key maps and the bind stack (the exit routine).
void remove_bindings();
// Removes every script key function made while `package` (any case) was loading and unbinds every
// key bound from it. A null package does nothing.
void unload_bindings(const char *package);

// ---- Key functions and bindings -----------------------------------------------------------------

// Adds a key function: a built-in handler or script text (copied), never both. Returns the list
// element (owned by this module), or null for a null name, for both given, and (after yelling)
// for a name that is taken.
list_stru *add_binding(const char *name, KeyFunction handler, const char *script);

// Binds the sequence written as text ("^A", "^[[A", "\e", "\033"...) to the key function called
// `function` ("NOTHING" unbinds) with the argument text args (copied; may be null). Returns 1, or
// 0 after saying why.
int bind_string(const char *text, const char *function, const char *args);
// The same for a sequence of len bytes already compressed.
int bind_compressed_string(const unsigned char *seq, int len, const char *function,
                           const char *args);

// The bytes that text stands for, as a new NUL-terminated string (the caller frees it with
// new_free), and their number in *len. Null for a null text or one that stands for nothing.
// Requires: len not null.
unsigned char *bind_string_compress(const char *text, int *len);
// Writes the printable form of len bytes ("^A", "^?") into dst and returns dst.
// Requires: dst holds 2 * len + 1 bytes.
char *bind_string_decompress(char *dst, const unsigned char *src, int len);

// ---- Typed keys ---------------------------------------------------------------------------------

// Handles one typed code point given the screen's pending key (null when none), the time of the
// previous key press and the screen's quote flag (non-zero: the key is inserted literally; clearing
// the flag is the caller's). Returns the new pending key (borrowed; a binding change that frees
// its map also clears it from every screen), or null when nothing is pending.
Key *handle_keypress(Key *last_key, struct timeval last_press, uint32_t key, int quote);
// Runs what the entry is bound to; an unbound end of a sequence is resolved into the bound
// sequences it is made of. Null does nothing.
void key_exec(Key *key);
// The timer callback that runs the pending keys whose interval has passed, on every screen.
// Returns 0.
int do_input_timeouts(void *ignored);
// SET KEY_INTERVAL: values below 10 become 10, with a warning.
void set_key_interval(builtin_variable *value);

// ---- Commands and $bindctl() --------------------------------------------------------------------

// STACK PUSH (type 1), POP (0) and LIST (3) BIND sequence. sequence may be null.
void do_stack_bind(int type, const char *sequence);

// BIND [-DEFAULTS | -SYMBOLIC name | -RECURSIVE sequence | sequence] [function [args]].
// RBIND function. PARSEKEY function [args]. Requires: args writable or null.
void bindcmd(const char *command, char *args, const char *subargs);
void rbindcmd(const char *command, char *args, const char *subargs);
void parsekeycmd(const char *command, char *args, const char *subargs);

// $bindctl(FUNCTION name op ... | SEQUENCE sequence op ... | MAP [sequence [CLEAR]]). Returns a new
// string the caller frees; "" for anything not understood, never null. Requires: input writable
// or null.
char *bindctl(char *input);

// ---- Tables (keys_table.cc) ---------------------------------------------------------------------

struct KeyFunctionRow {
  const char *name;
  KeyFunction handler;
};
inline constexpr int kKeyFunctionCount = 51;
// The built-in key functions in registration order.
extern const KeyFunctionRow key_function_table[kKeyFunctionCount];

struct DefaultBindingRow {
  const char *sequence;  // as bind_string reads it
  const char *function;
};
// The default bindings after the printable bytes, in binding order; ends with a null sequence.
extern const DefaultBindingRow default_bindings[];

// ---- Seams --------------------------------------------------------------------------------------

// What running keys reaches outside this module: the KEYBINDING hook (do_hook), the runner of
// script key functions (call_lambda_command), the literal insertion of a quoted or non-ASCII key
// (SELF_INSERT's handler) and the package being loaded (current_package). Tests put stand-ins here.
struct KeysOutside {
  int (*hook)(int which, const char *format, ...);
  void (*lambda)(const char *name, const char *body, const char *args);
  void (*insert)(uint32_t key, char *string);
  const char *(*package)();
};
extern KeysOutside keys_outside;

#endif
