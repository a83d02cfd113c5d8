// server_session.h: the user's session on each server, kept in the server's record: the nickname
// the server confirmed, the one asked for and the one to register with next, the user modes, the
// away message and flag, our user@host, and the plain per-server values that other modules read
// and write (queue limits, the last nicknames seen, the redirect target, the quit message, the
// cookie, the version text, the realname, the channel-listing filter, the kind of message being
// handled, and the addresses of the connection).
//
// Conventions of every accessor: the refnum comes first; -1 means from_server; an invalid refnum
// makes a setter do nothing and a getter return its neutral value. String setters store a copy
// (null frees the stored text); string getters return the stored text itself, borrowed from the
// record until the next change or the server's removal, or null.
//
// Driving the connection and registration is server_connect.h's; this module only sends the lines
// its operations name (NICK, AWAY, COOKIE).
//
// Engine thread only.
#ifndef ZELK_SERVER_SESSION_H
#define ZELK_SERVER_SESSION_H

#include "network.h"

struct UserhostItemT;

// ---- Integer fields (getters: -1 for an invalid refnum) -----------------------------------------

void set_server_sent(int refnum, int value);
int get_server_sent(int refnum);
void set_server_line_length(int refnum, int value);
int get_server_line_length(int refnum);
void set_server_max_cached_chan_size(int refnum, int value);
int get_server_max_cached_chan_size(int refnum);
void set_server_ison_len(int refnum, int value);
int get_server_ison_len(int refnum);
void set_server_ison_max(int refnum, int value);
int get_server_ison_max(int refnum);
void set_server_userhost_max(int refnum, int value);
int get_server_userhost_max(int refnum);
// The case mapping of names from the server: 0 ASCII (after CASEMAPPING=ascii), 1 RFC 1459 (after
// any other CASEMAPPING value, and for a new server).
void set_server_stricmp_table(int refnum, int value);
int get_server_stricmp_table(int refnum);
// Non-zero closes the connection once no window uses the server.
void set_server_autoclose(int refnum, int value);
int get_server_autoclose(int refnum);
void set_server_funny_min(int refnum, int value);
int get_server_funny_min(int refnum);
void set_server_funny_max(int refnum, int value);
int get_server_funny_max(int refnum);
void set_server_funny_flags(int refnum, int value);
int get_server_funny_flags(int refnum);

// ---- String fields (getters: null for an invalid refnum or when unset) --------------------------

void set_server_funny_match(int refnum, const char *value);
const char *get_server_funny_match(int refnum);
void set_server_invite_channel(int refnum, const char *value);
const char *get_server_invite_channel(int refnum);
void set_server_joined_nick(int refnum, const char *value);
const char *get_server_joined_nick(int refnum);
void set_server_public_nick(int refnum, const char *value);
const char *get_server_public_nick(int refnum);
void set_server_recv_nick(int refnum, const char *value);
const char *get_server_recv_nick(int refnum);
void set_server_sent_nick(int refnum, const char *value);
const char *get_server_sent_nick(int refnum);
void set_server_sent_body(int refnum, const char *value);
const char *get_server_sent_body(int refnum);
void set_server_redirect(int refnum, const char *value);
const char *get_server_redirect(int refnum);
// The getter falls back to SET QUIT_MESSAGE (null when that is unset).
void set_server_quit_message(int refnum, const char *value);
const char *get_server_quit_message(int refnum);
void set_server_cookie(int refnum, const char *value);
const char *get_server_cookie(int refnum);
void set_server_version_string(int refnum, const char *value);
const char *get_server_version_string(int refnum);
// The getter falls back to SET DEFAULT_REALNAME.
void set_server_default_realname(int refnum, const char *value);
const char *get_server_default_realname(int refnum);
// The realname sent at the last registration.
const char *get_server_realname(int refnum);
const char *get_server_unique_id(int refnum);

// Sets funny_min, funny_max, funny_flags and the pattern funny_match at once.
void set_server_funny_stuff(int refnum, int min, int max, int flags, const char *stuff);

// ---- The kind of message being handled ----------------------------------------------------------

// value 1 sets, 0 clears; any other value is reported with a yell and changes nothing.
void set_server_doing_privmsg(int refnum, int value);
void set_server_doing_notice(int refnum, int value);
void set_server_doing_ctcp(int refnum, int value);
// The flag (0 or 1); -1 for an invalid refnum.
int get_server_doing_privmsg(int refnum);
int get_server_doing_notice(int refnum);
int get_server_doing_ctcp(int refnum);
// The three flags as a number 0-7 (bit 0 PRIVMSG, 1 NOTICE, 2 CTCP); -1 for an invalid refnum.
int get_server_protocol_state(int refnum);
// Sets the three flags from bits 0-2 of state; a negative state is reported and changes nothing.
void set_server_protocol_state(int refnum, int state);

// ---- Connection details -------------------------------------------------------------------------

// While open, the port connected to; else the described port; 0 for an invalid refnum.
int get_server_port(int refnum);
// The local port while open, else 0.
int get_server_local_port(int refnum);
// A copy of the local address. Requires: a valid refnum (panics otherwise).
SSu get_server_local_addr(int refnum);
// Our IPv4 address as the server sees it, worked out from the userhost on first use. Requires: a
// valid refnum (panics otherwise).
SSu get_server_uh_addr(int refnum);
// 1 when the connection is a TLS session, else 0.
int get_server_ssl_enabled(int refnum);
// The TLS session's cipher name (borrowed); "" without TLS or for an invalid refnum.
const char *get_server_ssl_cipher(int refnum);

// ---- Nicknames ----------------------------------------------------------------------------------

// The confirmed nickname; "<not registered yet>" before there is one, "<invalid server>" for an
// invalid refnum. Never null.
const char *get_server_nickname(int refnum);
// The nickname asked for and not yet confirmed, or null.
const char *get_pending_nickname(int refnum);
// 1 when the server has a nickname and nick equals it (my_stricmp), else 0.
int is_me(int refnum, const char *nick);
// Asks for a nickname (nick null: asks again for the pending one); sends NICK when open.
void change_server_nickname(int refnum, const char *nick);
// Records the nickname the server confirmed.
void accept_server_nickname(int refnum, const char *nick);
// The server refused a nickname; mynick is the name it addressed us by.
void nickname_change_rejected(int refnum, const char *mynick);
// The server refused the nickname during registration: offers NEW_NICKNAME, else tells the user.
void reset_nickname(int refnum);
void set_server_unique_id(int refnum, const char *id);
// Sends "COOKIE %s" when the server has a cookie.
void use_server_cookie(int refnum);

// ---- User modes ---------------------------------------------------------------------------------

void add_user_mode(int refnum, char mode);
void remove_user_mode(int refnum, char mode);
// Applies a mode text such as "+iw-s".
void update_user_mode(int refnum, const char *modes);
// The user mode letters (borrowed); "" for an invalid refnum.
const char *get_umode(int refnum);
// 1 when the user modes hold 'o' or 'O', else 0.
int get_server_operator(int refnum);

// ---- Away state ---------------------------------------------------------------------------------

// Stores (or, null or empty, clears) the away message and tells a registered server.
void set_server_away_message(int refnum, const char *message);
// The away message or null; refnum -2: that of the first registered server which has one.
const char *get_server_away_message(int refnum);
void set_server_away_status(int refnum, int flag);
// 1 while away, else 0 (also for an invalid refnum).
int get_server_away_status(int refnum);

// ---- User and host ------------------------------------------------------------------------------

// The USERHOST callback that stores our own user@host; nick and stuff are not used.
void got_my_userhost(int refnum, UserhostItemT *item, const char *nick, const char *stuff);
// userhost, else "DEFAULT_USERNAME@hostname" in a static buffer overwritten by the next call.
const char *get_server_userhost(int refnum);

#endif
