// ctcp.h: CTCP requests and replies.
//
// So far only the entry point that start-up calls exists.
// Engine thread only.
#ifndef ZELK_CTCP_H
#define ZELK_CTCP_H

// Sets up the CTCP tables; called once at start-up.
void init_ctcp();

// The cipher outcome of the last do_ctcp: the PRIVMSG and NOTICE handlers set it to 0 before the
// pass; 1 means a part was decrypted, 2 that an encrypted part had no key.
extern int sed;

// Handles and removes the CTCPs of a message (request 1 for a PRIVMSG, 0 for a NOTICE) from `from`
// to `to`, leaving the rest in str, and returns str. Until CTCPs are handled, nothing in the
// message is run: str is returned as it stands and shown as text. Requires: str is a writable
// buffer of at least 2048 bytes.
char *do_ctcp(int request, const char *from, const char *to, char *str);

#endif
