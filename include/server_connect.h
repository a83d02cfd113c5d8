// server_connect.h: the life of a server connection, from wanting one to a registered session and
// back: the name lookup of the host, a non-blocking connect to each resolved address in turn, the
// TLS handshake and the verdict on the server's certificate, the registration lines (PASS, USER,
// NICK), the welcome numeric that completes it, the close with QUIT, and the end of a connection,
// including the one switch between TLS and plain TCP after a connection closed before any data.
//
// Nothing here runs on a timer: the window layer's server check (window_update.h) starts lookups
// and connects once per main-loop pass, and do_server, the read callback of every server
// descriptor, carries each step on when its result arrives. Reading protocol lines is
// server_input.h's; the state accessors and the records are server.h's; the lines are written by
// outbound.h. A lost session is not reconnected automatically: RECONNECT_REQUIRED tells scripts.
//
// Engine thread only. Every entry point resolves a refnum of -1 to from_server.
#ifndef ZELK_SERVER_CONNECT_H
#define ZELK_SERVER_CONNECT_H

// Always 0 (kept for scripts that ask).
int is_server_active(int refnum);
// 1 while resolved addresses of the server remain to be tried, else 0.
int server_more_addrs(int refnum);

// Starts the name lookup of the server's host (state DNS); its reply reaches do_server. 0, or -1
// (said) for an invalid server.
int grab_server_address(int refnum);
// Starts a non-blocking connect to the server's next address (state CONNECTING). 0 when one was
// started; -1 (said; the state is CLOSED then) when the server is invalid, already open, or no
// address could be used.
int connect_to_server(int refnum);
// Starts a connect to the next usable address. The new descriptor, or -1 when none is left (the
// addresses are then freed).
int connect_next_server_address(int refnum);
// Sends the registration lines (PASS when there is a password, USER, NICK with nick; null: the
// pending one). Only in state CONNECTING or SSL_CONNECTING; otherwise nothing.
void register_server(int refnum, const char *nick);
// The welcome numeric: itsname is the server's name for itself, ourname the nickname it gave us.
// Frees the remaining addresses and takes the session to ACTIVE. Nothing for an invalid server.
void server_is_registered(int refnum, const char *itsname, const char *ourname);

// Closes the server's connection: QUIT with message (null: its quit message, SET QUIT_MESSAGE,
// "Leaving"; the first "%s" is the client's version) when registered, then CLOSED. A server with
// no descriptor stays in CLOSING, which the server check leaves alone.
void close_server(int refnum, const char *message);
// Closes every server, giving each the message (null: its own quit message). Returns 0.
int close_all_servers(const char *message);
// The answer to the server-password prompt: data is the server's description, line the typed
// password. A non-empty password is stored in the description and the server is reconnected.
void password_sendline(char *data, char *line);

// The read callback of every server descriptor (name-lookup reply, connect result, handshake
// result, protocol lines). A descriptor no server owns is reported and closed.
void do_server(int fd);

#endif
