// server.h: the server list. Every IRC server the client knows, connected or not, is a Server
// record in one growable array; other modules name a server only by its refnum (its index in that
// array). This module parses server descriptions into ServerInfo records, creates, updates, finds,
// lists and removes servers, and reads the server list file.
//
// Refnums: -1 stands for from_server in every call that takes one; -2 is "no server", and lookups
// return -2 when nothing matches. An invalid refnum makes an operation do nothing and return its
// neutral value (0, -1, null or "", as each declaration says).
//
// Driving a connection is server_connect.h's, the ISUPPORT tokens isupport.h's, the session
// fields (nicknames, modes, away state, limits) server_session.h's; the records are defined here
// so that those modules can reach their fields through get_server().
//
// Engine thread only.
#ifndef ZELK_SERVER_H
#define ZELK_SERVER_H

#include <cstddef>
#include <cstdint>

#include "alist.h"
#include "bucket.h"
#include "network.h"
#include "outbound.h"
#include "server_commands.h"
#include "server_connect.h"
#include "server_session.h"

struct WhoEntryT;
struct IsonEntryT;
struct UserhostEntryT;
struct WaitCmdstru;

// A parsed server description. The string fields point into `freestr` once the record is
// preserved (preserve_serverinfo; every field is then non-null, "" when not given), or into the
// caller's text right after a parse (null when not given).
struct ServerInfo {
  int clean;         // 1 when cleared and ready for a parse; the parser refuses 0
  char *freestr;     // the text the fields point into, owned; null while they point at caller text
  char *fulldesc;    // owned copy of the canonical description; null until preserved
  int refnum;        // the refnum the description named (-1 kept as -1); -2 = none
  const char *host;  // inside the brackets when it was given in brackets
  int port;          // never negative; 0 = not given
  const char *password;  // backslash escapes kept as written
  const char *nick;
  const char *group;
  const char *server_type;  // "IRC" or "IRC-SSL"; other text counts as plain TCP
  const char *proto_type;   // address family wanted (server_connect.h reads the words)
  const char *vhost;
  const char *cert;  // client certificate file for TLS
};

// One server. Every string field is owned by the record (client allocator).
struct Server {
  int des;                 // descriptor of the connection or of the name lookup; -1 = none
  int state;               // ServerState
  ServerInfo *info;        // owned
  Bucket *altnames;        // names (owned strings) under which a description matches
  struct addrinfo *addrs;  // the lookup block (client allocator) made a list in place; null = none
  struct addrinfo *next_addr;  // into addrs; null when none is left
  int addr_counter;            // addresses tried since the lookup, the one in use included
  int addr_len;                // bytes of the lookup reply being received
  int addr_offset;             // bytes of it received so far
  SSu local_sockname;
  SSu remote_sockname;
  char *remote_paddr;      // printable remote_sockname
  int accept_cert;         // TLS verdict: -1 undecided, 0 refused, 1 accepted
  char *nickname;          // confirmed by the server
  char *s_nickname;        // asked for, not confirmed yet
  char *d_nickname;        // to register with next time
  char *realname;          // sent at the last registration
  char *default_realname;  // overrides DEFAULT_REALNAME
  int any_data;            // 1 once a line was read on this connection
  char *itsname;           // the name the server gave itself
  char *version_string;
  alist a005;                // ISUPPORT tokens, case-sensitive names (isupport.h)
  int stricmp_table;         // case mapping of names: 1 RFC 1459, 0 ASCII
  int line_length;           // longest line read, in bytes
  int max_cached_chan_size;  // -1 = no limit
  char *unique_id;
  char *cookie;
  SSu uh_addr;      // our IPv4 address as the server sees it
  int uh_addr_set;  // 1 once uh_addr was worked out
  char umode[54];   // our user modes, ascending, at most 53 letters
  char *userhost;   // user@host as the server reported it
  char *away_message;
  int away_status;  // 1 while the server reports us away
  int sent;         // 1 after any line was sent
  char *quit_message;
  int autoclose;  // close when no window uses the server
  char *redirect;
  char *invite_channel;
  char *last_notify_nick;
  char *joined_nick;
  char *public_nick;
  char *recv_nick;
  char *sent_nick;
  char *sent_body;
  int who_max;
  WhoEntryT *who_queue;
  int ison_len;
  int ison_max;
  IsonEntryT *ison_in_flight;  // sent, waiting for the reply (server_queues.h)
  IsonEntryT *ison_waiting;    // not sent yet
  int userhost_max;
  UserhostEntryT *userhost_in_flight;
  UserhostEntryT *userhost_waiting;
  alist notify_list;  // notify.h's
  char *ison;         // the notify nicks as one ISON text
  int funny_min;
  int funny_max;
  int funny_flags;
  char *funny_match;
  int waiting_in;   // "***LW***" markers answered
  int waiting_out;  // "***LW***" markers sent
  WaitCmdstru *start_wait_list;
  WaitCmdstru *end_wait_list;
  uint32_t protocol_metadata;  // bit 0 PRIVMSG, bit 1 NOTICE, bit 2 CTCP being handled
  int doing_privmsg;           // kept 0; the accessors use protocol_metadata
  int doing_notice;
  int doing_ctcp;
};

// ---- Globals ------------------------------------------------------------------------------------

extern Server **server_list;      // one slot per refnum; a null slot is a free refnum
extern int number_of_servers;     // slots in server_list, free ones included
extern int from_server;           // the current server; -2 = none
extern int primary_server;        // -2 = none
extern int last_server;           // the server a protocol line was last read from; -2 = none
extern int parsing_server_index;  // the server whose line is being parsed; -2 = none
extern int connected_to_server;   // servers that have a window; recounted by every server check

// ---- Descriptions -------------------------------------------------------------------------------

// Parses str in place into si (separators become NUL bytes; the fields point into str). Returns
// 0. Requires: str not null and si clean (both are panics otherwise). Unknown FIELD=value words
// are reported and skipped.
int str_to_serverinfo(char *str, ServerInfo *si);
// Sets every field to null/0, refnum to -2 and clean to 1 (does not free). Returns 0.
int clear_serverinfo(ServerInfo *si);
// Rebuilds si from its canonical description so that it owns the text its fields point into;
// frees the record's previous freestr and fulldesc.
void preserve_serverinfo(ServerInfo *si);

// ---- Creation and update ------------------------------------------------------------------------

// Creates a server from si (which stays the caller's) and returns its refnum (never fails).
int serverinfo_to_newserv(ServerInfo *si);
// Creates a server from a private copy of desc; returns its refnum.
int str_to_newserv(const char *desc);
// Merges the fields si gives (all but host) into the server. Nothing for an invalid refnum.
void update_refnum_serverinfo(int refnum, ServerInfo *si);
// Parses desc and merges it into the server; refnum, or -2 when it is invalid.
int update_server_from_raw_desc(int refnum, const char *desc);
// Adds or updates one server per word of list (null: nothing); group (may be null) is the group
// of every word that names none.
void add_servers(const char *list, const char *group);
// Overwrites in place, with '*', the password of every description in the first length bytes of
// list: a command line's arguments then keep their length but show no password.
void hide_server_passwords(char *list, size_t length);

// ---- Lookups ------------------------------------------------------------------------------------

// 1 when the description names or matches the server, else 0.
int serverinfo_matches_servref(ServerInfo *si, int refnum);
// The first server (open ones first, each set in refnum order) that si matches; -2 when none.
int serverinfo_to_servref(ServerInfo *si);
// The refnum that a refnum text or a description names; -2 when none matches.
int str_to_servref(const char *desc);
// As str_to_servref, and merges the description into the server found.
int str_to_servref_with_update(const char *desc);
// The next valid server (direction +1 or -1, wrapping) in refnum's group; refnum when none.
int next_server_in_group(int refnum, int direction);

// ---- The list -----------------------------------------------------------------------------------

// number_of_servers.
int server_list_size();
// The record (borrowed; valid until the server is removed), or null for an invalid refnum.
Server *get_server(int refnum);
// 1 when the refnum names an existing server, else 0.
int is_server_valid(int refnum);
// A new string (caller frees): the itsname (else host) of every server with a descriptor, joined
// by blanks; "" when there is none.
char *create_server_list();
// Prints the server list. Passwords are never shown.
void display_server_list();
// Removes the server (refusing the last one while the client runs). Does not close it.
void remove_from_server_list(int refnum);
// Removes every server and frees the array.
void destroy_server_list();
// Adds the servers of a server list file. 0, or -1 when it cannot be opened (nothing printed).
int read_server_file(const char *path);
// Reads IRC_SERVERS_FILE, else "Quend.servers" in the library directory.
void read_default_server_file();

// ---- Names and alternate names ------------------------------------------------------------------
// Returned strings are borrowed from the record unless a declaration says otherwise.

// host; "<none>" when it is null or the refnum is invalid.
const char *get_server_name(int refnum);
// itsname, else host; "<none>" for an invalid refnum.
const char *get_server_itsname(int refnum);
// group; "<default>" when empty or the refnum is invalid.
const char *get_server_group(int refnum);
// Sets the group (a copy; null clears it).
void set_server_group(int refnum, const char *group);
// server_type; "IRC" when empty or the refnum is invalid.
const char *get_server_type(int refnum);
// vhost; "<none>" when empty or the refnum is invalid.
const char *get_server_vhost(int refnum);
// cert, or null when empty or the refnum is invalid.
const char *get_server_cert(int refnum);
// The which-th alternate name (0 first); null when out of range or the refnum is invalid.
const char *get_server_altname(int refnum, int which);
// A new string (caller frees) of all alternate names as words; null when none or invalid.
char *get_server_altnames(int refnum);
// Replaces the alternate names by copies of the words of words (null: no names).
void reset_server_altnames(int refnum, const char *words);

// ---- Connection states (driven by server_connect.h) ---------------------------------------------

// The server states in the order of their numbers.
enum ServerState {
  SERVER_CREATED,
  SERVER_RECONNECT,
  SERVER_DNS,
  SERVER_CONNECTING,
  SERVER_SSL_CONNECTING,
  SERVER_REGISTERING,
  SERVER_SYNCING,
  SERVER_ACTIVE,
  SERVER_EOF,
  SERVER_ERROR,
  SERVER_CLOSING,
  SERVER_CLOSED,
  SERVER_DELETED
};
// Stores the server's new state, raises SERVER_STATE and SERVER_STATUS ("%d %s %s": refnum, old
// and new state names) and marks the status bars for redraw. Nothing for an invalid refnum.
void set_server_state(int server, int state);
// The server's state (ServerState); -1 for a bad refnum.
int get_server_state(int server);
// The name of the server's state ("CREATED" ... "DELETED"); "" for a bad refnum.
const char *get_server_state_str(int server);
// Non-zero when the server has completed registration (it may be sent commands).
int is_server_registered(int server);
// Non-zero when the server's socket is open.
int is_server_open(int server);

#endif
