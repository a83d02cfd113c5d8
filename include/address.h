// address.h: splitting an IRC address text (nick!user@host and its shorter forms) into its parts,
// and the user@host that stands for ours before a server has told us.
//
// Matching addresses against patterns is the wildcard matcher's; channel names and bare host
// names are not addresses here. Engine thread only: the parts live in one static copy.
#ifndef ZELK_ADDRESS_H
#define ZELK_ADDRESS_H

// Splits nuh as nick!user@host, nick!user, user@host or a bare nick; missing parts are "". The
// parts point into a static copy of nuh that the next call replaces. Returns 0, or -1 (parts not
// set) for a text beginning with '#' or '&' and for a dotted name without '!' and '@'.
// Requires: nuh, nick, user and host not null.
int figure_out_address(const char *nuh, char **nick, char **user, char **host);

// "DEFAULT_USERNAME@hostname" (SET DEFAULT_USERNAME, "Unknown" when it is unset or empty; the
// local host name of irc.h), cut to 2047 bytes, in a static buffer that the next call overwrites.
const char *get_my_fallback_userhost();

#endif
