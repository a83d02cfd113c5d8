// isupport.h: the ISUPPORT (005) tokens each server announced, kept per server in its a005 list
// with names compared case-sensitively, and the one token that changes the client's behaviour:
// CASEMAPPING, which sets the server's name comparison (server_session.h's stricmp_table).
//
// Splitting the 005 reply into tokens is the numerics' (a "-NAME" word removes, "NAME=value" sets,
// a bare "NAME" sets the value " "); the readers are the channel code, the description matcher,
// the status bar and $serverctl().
//
// Engine thread only.
#ifndef ZELK_ISUPPORT_H
#define ZELK_ISUPPORT_H

// Sets the token `setting` to a copy of value; a null or empty value removes it. Marks every
// status bar for redraw. Nothing for an invalid refnum.
void set_server_005(int refnum, const char *setting, const char *value);
// The token's value (borrowed until the token changes), or null when it is not set or the refnum
// is invalid.
const char *get_server_005(int refnum, const char *name);
// Removes every token and leaves the list empty. Nothing for an invalid refnum.
void destroy_005(int refnum);

#endif
