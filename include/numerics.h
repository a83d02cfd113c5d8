// numerics.h: the numeric server replies. Every server line whose command word is a number comes
// here: the reply keeps server and channel state in step (registration, ISUPPORT, away state,
// channel modes and member lists, refused nicknames, the ban-list counts), raises the hook of its
// own number and the NUMERIC hook, and is shown, either in a format of its own or generically
// behind the banner.
//
// The state itself belongs to the server session, channel, WHO and wait modules; parsing the line
// is the parser's (parse.h).
//
// Engine thread only.
#ifndef ZELK_NUMERICS_H
#define ZELK_NUMERICS_H

// The prefix of server output: the numeric being handled as three digits while SET SHOW_NUMERICS
// is on, else SET BANNER ($-expanded when SET BANNER_EXPAND is on), "" when unset. A static
// buffer of at most 79 characters, overwritten by the next call.
const char *banner();

// The handler of every server line whose command word is a number (the parser's handler
// signature: sender, command word, null-terminated arguments; the first argument is our own
// nick). A number above 998, or a reply lacking an argument its handling needs, is passed to
// rfc1459_odd. The arguments are cut up in place.
void numbered_command(const char *from, const char *comm, char **ArgList);

// The generic display: the arguments after our nick behind the banner, with "(from SENDER)" when
// a server other than ours sent it (unless SET SUPPRESS_FROM_REMOTE_SERVER). A reply with nothing
// after our nick goes to rfc1459_odd.
void display_msg(const char *from, const char *comm, char **ArgList);

// The WHO callbacks that fill a newly joined channel: add_user_who stores the user@host of one
// reply (channel, user, host, server, nick...), add_user_end ends the channel's synchronisation
// (its first argument's first word is the channel). A short reply goes to rfc1459_odd.
void add_user_who(int refnum, const char *from, const char *comm, char **ArgList);
void add_user_end(int refnum, const char *from, const char *comm, char **ArgList);

#endif
