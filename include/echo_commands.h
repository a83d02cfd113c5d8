// echo_commands.h: the built-in commands that write to windows and to the terminal (ECHO, XECHO),
// feed keystrokes to the input line (TYPE, XTYPE, SENDLINE), clear windows (CLEAR, UNCLEAR), ask
// the user for input (INPUT, INPUT_CHAR) and start a query (QUERY). They are rows of the command
// table (commands.h).
//
// Printing is output.h's and routing's, the input line input.h's, the prompts term_input.h's,
// clearing the window layer's.
//
// Engine thread only. Handlers follow the command table's convention: the command word in upper
// case, the writable argument text (may be null; cut up in place) and the caller's $* (unused).
#ifndef ZELK_ECHO_COMMANDS_H
#define ZELK_ECHO_COMMANDS_H

#include <cstdint>

// ECHO text: shows the text as it stands, even while the window display is off.
void echocmd(const char *command, char *args, const char *subargs);
// XECHO [flags] text: ECHO with a choice of windows, sender, level, expiry, logging and mangling.
void xechocmd(const char *command, char *args, const char *subargs);
// TYPE text: feeds the characters to the key bindings as if typed ("^X" control characters,
// backslash quoting).
void typecmd(const char *command, char *args, const char *subargs);
// XTYPE [-LITERAL] text: TYPE, or with -LITERAL straight into the input line.
void xtypecmd(const char *command, char *args, const char *subargs);
// CLEAR and UNCLEAR [ALL|-ALL|-VISIBLE|-HIDDEN|-NOFORCE]: clear or restore windows.
void e_clear(const char *command, char *args, const char *subargs);
// INPUT and INPUT_CHAR [-noecho] [--] "prompt" commands: ask for a line or a key, then run the
// commands with the answer as $*.
void inputcmd(const char *command, char *args, const char *subargs);
// SENDLINE text: runs the text as if typed at the input line.
void sendlinecmd(const char *command, char *args, const char *subargs);
// QUERY [targets]: WINDOW QUERY on the current window.
void query(const char *command, char *args, const char *subargs);

// ---- Seams --------------------------------------------------------------------------------------

// What INPUT and XTYPE -LITERAL reach on the screen (add_wait_prompt, term_input.h;
// input_add_character, input.h); tests put stand-ins here.
struct EchoCommandsOutside {
  void (*prompt)(const char *prompt, void (*func)(char *data, const char *answer), const char *data,
                 int type, int echo);
  void (*insert)(uint32_t key, char *string);
};
extern EchoCommandsOutside echo_commands_outside;

#endif
