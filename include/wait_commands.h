// wait_commands.h: the commands that make a script wait. WAIT and PAUSE run passes of the main
// loop from inside the command, so servers, keys and timers are served meanwhile; SLEEP and USLEEP
// block the whole client. Handlers take (command, argument text, the caller's $* or null).
//
// Engine thread only.
#ifndef ZELK_WAIT_COMMANDS_H
#define ZELK_WAIT_COMMANDS_H

#include <cstdint>

// The number of key-press PAUSEs waiting: each raises it, its key lowers it.
extern int32_t e_pause_cb_throw;

// WAIT [-cmd commands | for {block} | %process | =chat]: waits until the current server has
// answered what was sent so far (the main loop runs meanwhile), or queues commands for then.
void waitcmd(const char *command, char *args, const char *subargs);
// PAUSE [seconds]: runs the main loop for that long (a decimal fraction), or until a key is
// pressed; without a screen a key-press PAUSE returns at once.
void e_pause(const char *command, char *args, const char *subargs);
// SLEEP seconds, USLEEP microseconds: block the client; nothing else is served meanwhile.
void sleepcmd(const char *command, char *args, const char *subargs);
void usleepcmd(const char *command, char *args, const char *subargs);

// The key prompt's callback of a key-press PAUSE, and the PAUSE timer's (which does nothing).
void e_pause_cb(char *data, const char *answer);
int e_pause_callback(void *data);

#endif
