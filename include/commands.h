// commands.h: the table of built-in commands. Every built-in command word of the script language
// is one row {name, handler} of a static table in ASCII order of the names; init_commands registers
// each row in the symbol table, where the statement runner finds it after the aliases. Also the
// generic handlers that only pass a command on to the server, and the do-nothing comment handler.
//
// The handlers of the other rows belong to the modules that own their commands; a row whose module
// is not there yet answers as an unknown command does. Engine thread only.
#ifndef ZELK_COMMANDS_H
#define ZELK_COMMANDS_H

// Registers every row of the table as the built-in command of its name (row 0 under the empty
// name, for text typed without a command character). Called once at start-up before any statement
// runs.
void init_commands();

// ---- Handlers (command word in upper case, writable argument text, the caller's $* or null) -----

// ADMIN, CONNECT, STATS...: sends the word alone, or "%s %s" with the arguments as typed.
void send_comm(const char *command, char *args, const char *subargs);
// KILL, PART, SQUERY, WALLCHOPS: the first word is the target ("" or "*": the current window's
// channel, else "*"); the rest of args, recoded for the target, goes out as the trailing parameter.
void send_2comm(const char *command, char *args, const char *subargs);
// KNOCK, MODE: the first word is the channel ("*": the current window's channel); sends
// "%s %s %s" with the rest of args. A missing channel yells the usage.
void send_channel_com(const char *command, char *args, const char *subargs);
// "#", ":", COMMENT and the end row: does nothing.
void commentcmd(const char *command, char *args, const char *subargs);

// ---- Seams --------------------------------------------------------------------------------------

// What the generic handlers reach outside this module, so that tests can see what would be sent:
// send_to_server and send_to_server_with_payload (server.h).
struct CommandsOutside {
  void (*send)(const char *format, ...) __attribute__((format(printf, 1, 2)));
  void (*send_with_payload)(const char *payload, const char *format, ...)
      __attribute__((format(printf, 2, 3)));
};
extern CommandsOutside commands_outside;

#endif
