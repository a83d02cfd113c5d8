// server_msg_commands.h: the built-in commands that speak to servers or end the session (JOIN,
// NICK, AWAY, QUIT and the like). Handlers take (command, argument text, the caller's $* or null).
// Engine thread only.
#ifndef ZELK_SERVER_MSG_COMMANDS_H
#define ZELK_SERVER_MSG_COMMANDS_H

// QUIT and EXIT [reason]: ends the client with the reason as the quit message, or with none.
void e_quit(const char *command, char *args, const char *subargs);

#endif
