// ctcp.h: CTCP, the requests and replies carried inside PRIVMSG and NOTICE texts between two 0x01
// bytes. This module keeps the registry of known CTCPs, takes every CTCP out of an incoming
// message and handles it (the built-in ACTION and cipher CTCPs, script bodies set with
// $ctcpctl(), the CTCP hooks, the default display), sends requests and replies, and offers
// $ctcpctl().
//
// Only ACTION and the cipher CTCPs are built in: any answer to VERSION, PING and the like comes
// from scripts. The keys and ciphers are message_crypt.h's; what the rest of a message shows is the
// PRIVMSG and NOTICE handlers' (privmsg.h).
//
// Engine thread only.
#ifndef ZELK_CTCP_H
#define ZELK_CTCP_H

// Flag bits of a registry entry.
inline constexpr int kCtcpSpecial = 0x01;      // the message's later CTCPs are still handled, and
                                               // no generic hook or display is done for it
inline constexpr int kCtcpReplaceArgs = 0x04;  // the handler's result is the argument shown
inline constexpr int kCtcpActive = 0x08;       // request handlers run only when set
inline constexpr int kCtcpRaw = 0x20;          // the handler gets the argument as received
inline constexpr int kCtcpInline = 0x40;       // the result takes the CTCP's place in the message

// A handler: (from, to, name, argument). Returns a new string (client allocator) or null.
using CtcpHandler = char *(*)(const char *from, const char *to, const char *name, const char *args);

// Creates the registry with the built-in entries; called once at start-up.
void init_ctcp();

// The cipher outcome of the last do_ctcp: the PRIVMSG and NOTICE handlers set it to 0 before the
// pass; 1 means a part was decrypted, 2 that an encrypted part had no key or did not decipher.
extern int sed;

// Handles and removes the CTCPs of a message (request 1 for a PRIVMSG, 0 for a NOTICE) from `from`
// to `to` on from_server, writes the rest of the message back into str (at most 2047 characters)
// and returns str. At most one CTCP per message gets the generic hook and display; a message
// with more than eight 0x01 bytes, from an ignored sender or to a channel we are not on loses its
// CTCPs unhandled. Requires: str is a writable buffer of at least 2048 bytes.
char *do_ctcp(int request, const char *from, const char *to, char *str);

// Sends a CTCP request (request 1, as a PRIVMSG) or reply (0, as a NOTICE) to `to` on
// from_server: the name and, with a format, a blank and the formatted text, cut so that it still
// ends in 0x01. Nothing is sent to a target of 499 characters or more, and with SET NO_CTCP_FLOOD
// on no reply goes out within 2 seconds of the last one.
void send_ctcp(int request, const char *to, const char *name, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

// The built-in handlers: ACTION shows the action and returns null; the cipher CTCPs return the
// deciphered text (after its own CTCPs are handled) or "[ENCRYPTED MESSAGE]" (new strings).
char *do_atmosphere(const char *from, const char *to, const char *name, const char *args);
char *do_crypto(const char *from, const char *to, const char *name, const char *args);

// $ctcpctl(ALL | ACTIVE | INACTIVE | GET name field | SET name field value): a new string the
// caller frees; "" for anything not understood. Requires: input writable or null.
char *function_ctcpctl(char *input);

#endif
