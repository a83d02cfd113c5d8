// misc_commands.h: the small commands of the client's surroundings and diagnostics: the working
// directory (CD), environment variables (SETENV), the local host names for outgoing connections
// (HOSTNAME), running detached (BOTMODE), and ABORT, BLESS, CALL, BEEP, HOOK and LICENSE.
// What they act on belongs to others: the host names to vhost.h, frames to runtime_stack.h, the
// HOOK event to hook.h. Handlers take (command, argument text, the caller's $* or null).
//
// Engine thread only.
#ifndef ZELK_MISC_COMMANDS_H
#define ZELK_MISC_COMMANDS_H

// CD [directory]: changes the working directory, then shows it.
void cd(const char *command, char *args, const char *subargs);
// SETENV [-]name [value]: sets (possibly to "") or removes an environment variable.
void setenvcmd(const char *command, char *args, const char *subargs);
// HOSTNAME [names | -]: sets or resets the local host names, or shows them.
void e_hostname(const char *command, char *args, const char *subargs);
// BOTMODE: from dumb mode only, detaches: no standard input or output, the parent exits.
void botmodecmd(const char *command, char *args, const char *subargs);
// ABORT: abnormal termination at once, with no clean-up.
void abortcmd(const char *command, char *args, const char *subargs);
// BLESS: the current frame's lookups continue in the waiting (locked) frame.
void blesscmd(const char *command, char *args, const char *subargs);
// CALL: yells the script call stack.
void e_call(const char *command, char *args, const char *subargs);
// BEEP: the terminal's alarm.
void beepcmd(const char *command, char *args, const char *subargs);
// HOOK text: raises the HOOK event with the text.
void hookcmd(const char *command, char *args, const char *subargs);
// LICENSE: yells the client's licence, one line at a time.
void license(const char *command, char *args, const char *subargs);

// The licence text that LICENSE shows (the same as the LICENSE file of the source tree), one
// entry per line, ended by a null entry.
extern const char *const license_text[];

#endif
