// server.h: the server list and the connections to IRC servers. Other modules name a server by its
// refnum (an index into the server list); accessors given a bad refnum return 0, -1, a null
// pointer or the empty string.
//
// So far only the accessors that lower layers need exist; the list itself comes with the server
// code.
// Engine thread only.
#ifndef ZELK_SERVER_H
#define ZELK_SERVER_H

// The server's case mapping (-1 = the current server): 0 after CASEMAPPING=ascii, 1 after
// "rfc1459", any other value, and for a new server; -1 for a bad refnum.
int get_server_stricmp_table(int server);

// The server on whose behalf the current operation runs (-2 none); the primary server (-2 none);
// the server whose input is being parsed (-2 none).
extern int from_server;
extern int primary_server;
extern int parsing_server_index;

// Non-zero when a server with that refnum exists.
int is_server_valid(int server);
// Non-zero when the server has completed registration (it may be sent commands).
int is_server_registered(int server);
// The refnum of the server that a description or refnum text names; -2 when none matches.
int str_to_servref(const char *text);

// Sends the formatted line to the current server (from_server; the primary server when it is -2),
// with payload (when not null) appended as the trailing parameter after " :". Nothing is sent to a
// server that does not exist.
void send_to_server(const char *format, ...) __attribute__((format(printf, 1, 2)));
void send_to_server_with_payload(const char *payload, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Adds the servers of a blank-separated list of server descriptions (group null or a group name).
void add_servers(const char *descriptions, const char *group);
// Adds the servers of the default server list file.
void read_default_server_file();
// The number of server slots.
int server_list_size();
// Prints the server list.
void display_server_list();
// Sends QUIT with the message to every connected server and closes them.
void close_all_servers(const char *message);
// Frees every server.
void destroy_server_list();

#endif
