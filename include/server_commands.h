// server_commands.h: the user's commands for the server list. SERVER lists, adds, updates,
// deletes and switches servers; DISCONNECT closes one; RECONNECT closes and connects it again.
// Handlers of the built-in command table (commands.h) with its (command, args, subargs) form;
// the WINDOW command's SERVER option reuses disconnectcmd.
//
// The descriptions and the list are server.h's, connecting and closing server_connect.h's. All
// failures are said with the messages the user knows and change nothing else.
//
// Engine thread only. args may be null or is cut up in place; subargs is not used.
#ifndef ZELK_SERVER_COMMANDS_H
#define ZELK_SERVER_COMMANDS_H

// SERVER [description | + | - | +description | -description | -ADD description |
//         -DELETE description | -UPDATE refnum description]; no argument lists the servers.
void servercmd(const char *command, char *args, const char *subargs);
// DISCONNECT or RECONNECT (by `command`) [-FORCE | -SAFE ...] [server [message]].
void disconnectcmd(const char *command, char *args, const char *subargs);
// RECONNECT: disconnectcmd under its own name.
void reconnectcmd(const char *command, char *args, const char *subargs);

#endif
