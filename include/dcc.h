// dcc.h: DCC (direct client connections for chat and file transfer), which this client does not
// offer. Only the entry points that the message router, REDIRECT, WAIT, the exit routine and the
// status bar call exist, and they answer as for a client with no DCC connection at all.
// Engine thread only.
#ifndef ZELK_DCC_H
#define ZELK_DCC_H

// 0: no DCC CHAT is open to anyone.
int dcc_chat_active(const char *nick);
// Sends nothing: there is no DCC CHAT to send on.
void dcc_chat_transmit(const char *nick, const char *text, const char *orig, const char *command,
                       int hook);
// Closes every DCC connection (there are none).
void close_all_dcc();
// The text of the current transfer for the status bar: always null.
char *DCC_get_current_transfer();
// WAIT's DCC form: 0, there is nothing to wait for.
int wait_for_dcc(const char *args);
// The DCC command (not in the command table): says DCC is not supported.
void dcc_cmd(const char *command, char *args, const char *subargs);

#endif
