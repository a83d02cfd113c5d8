// wait_commands.h: the commands that make a script wait while the client keeps running.
// Handlers take (command, argument text, the caller's $* or null). Engine thread only.
#ifndef ZELK_WAIT_COMMANDS_H
#define ZELK_WAIT_COMMANDS_H

// WAIT [-cmd commands | for {block} | %process | =chat]: waits until the current server has
// answered what was sent so far (the main loop runs meanwhile), or queues commands for then.
void waitcmd(const char *command, char *args, const char *subargs);

#endif
