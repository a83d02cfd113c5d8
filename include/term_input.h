// term_input.h: what reaches a screen's input descriptor. For the main screen that is the bytes
// the front end writes into the key socket (characters as UTF-8, Up and Down as Ctrl-P and
// Ctrl-N, the other cursor keys as ESC [ sequences), decoded here from the console's encoding
// into code points and handed one at a time to the key bindings, or to a prompt waiting for one
// key. The same read callback takes the control lines of an extra screen, and in the plain
// standard-output mode (dumb_mode) reads whole lines and runs them. Prompts let a command ask for
// a line or a key and go on in a callback with the answer.
//
// What a key does is keys.h's, editing the line input.h's, the screen records screen.h's.
//
// Engine thread only; the front end (another thread) only writes into the sockets.
#ifndef ZELK_TERM_INPUT_H
#define ZELK_TERM_INPUT_H

#include <sys/time.h>

#include <cstdint>

struct Key;

// The read callback of every screen's input descriptor and of extra screens' control
// connections. End of input on the main screen ends the client; on another screen it kills that
// screen.
void do_screens(int fd);

// Feeds one byte typed at the terminal to the key handling. Bytes are collected until they form
// one character of the console's encoding; a wrong encoding is reported and the bytes dropped.
void translate_user_input(unsigned char byte);

// Delivers one code point to the last input screen: to a prompt waiting for a key, else to the
// key bindings.
void edit_codepoint(uint32_t cp);

// Pushes a prompt on the current window's screen (the main screen when the window is hidden)
// with a new input line showing `prompt`: `type` 1 reads a line, 2 one key, 4 takes the next key
// before it is processed further; `echo` 0 hides what is typed and keeps the answer out of every
// record. `func(data, answer)` later gets a copy of `data` (null: "") and the answer (a borrowed
// text). Nothing without a screen.
void add_wait_prompt(const char *prompt, void (*func)(char *data, const char *answer),
                     const char *data, int type, int echo);

// Answers the newest prompt of the last input screen with one key (its UTF-8 text) or with a
// whole typed line. Nothing when no prompt waits.
void fire_wait_prompt(uint32_t key);
void fire_normal_prompt(const char *line);

// ---- Seams --------------------------------------------------------------------------------------

// What this module reaches outside that tests stand in for: the key bindings (handle_keypress,
// keys.h), the console's encoding name (find_recoding, recode.h), ending the client (irc_exit,
// irc.h) and running a typed line in the plain mode (parse_statement, statement.h).
struct TermInputOutside {
  Key *(*keypress)(Key *last_key, struct timeval last_press, uint32_t key, int quote);
  const char *(*console_encoding)();
  void (*end_client)(const char *reason);
  void (*run_line)(const char *line);
};
extern TermInputOutside term_input_outside;

#endif
