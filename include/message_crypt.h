// message_crypt.h: message encryption. The ENCRYPT command keeps the list of correspondents (a
// nick or channel, optionally on one server) with their cipher and key; the message router asks
// is_crypted for every PRIVMSG or NOTICE it sends and sends the wire form of crypt_msg instead of
// the text; the CTCP layer (ctcp.h) finds the entry for an incoming cipher CTCP and deciphers its
// argument with decrypt_msg.
//
// The ciphers themselves are cipher.h's; CTCP quoting is transform_coders.h's. Keys come only from
// the user: none is built in, none is ever shown or logged, and a removed entry's key bytes are
// overwritten before they are freed.
//
// Engine thread only.
#ifndef ZELK_MESSAGE_CRYPT_H
#define ZELK_MESSAGE_CRYPT_H

#include <cstddef>

#include "list.h"

// One row of the cipher table: the sed_type of CryptStru (cipher.h), the ENCRYPT option (null:
// cannot be chosen by name), the name shown to the user and the CTCP word on the wire.
struct ciphertypes {
  int sed_type;  // -2 ends the table
  const char *flagname;
  const char *username;
  const char *ctcpname;
};

// The table, in sed_type order, ended by a row with sed_type -2.
extern const ciphertypes ciphers[];

// The longest wire form crypt_msg makes (the cipher CTCP with its two 0x01 bytes), so that the
// server's relayed line, with our nick!user@host in front, still fits the protocol's 512 bytes.
inline constexpr size_t kCryptWireMax = 462;

// ENCRYPT [-REMOVE] [-CLEAR] [-SED|-SEDSHA|-CAST|-BLOWFISH|-AES|-AESSHA] [[server/]nick
// [passwd ["prog"]]]: lists, removes or sets entries (commands.h signature). The password's bytes
// in args are overwritten once they are copied. Requires: args writable or null.
void encrypt_cmd(const char *command, char *args, const char *subargs);

// The entry to use for nick (a nick or channel) on server (a refnum), optionally only entries of
// the cipher that the CTCP word ctcpname names (null: any cipher). Borrowed (still linked); null
// when none qualifies.
list_stru *is_crypted(const char *nick, int server, const char *ctcpname);

// The entry whose name is nick and whose server text is serv (both exactly; serv null: the entry
// for any server). Borrowed; null when none.
list_stru *internal_is_crypted(const char *nick, const char *serv);

// The wire form of text under entry: 0x01, the cipher's CTCP word, a blank, the CTCP-quoted
// ciphertext of the text and its NUL, 0x01. A new string (the caller frees it), never cut; null
// after a yell when enciphering fails.
char *crypt_msg(const char *text, list_stru *entry);

// As crypt_msg for the longest leading part of text (ending on a character boundary) whose wire
// form has at most room bytes: the wire form goes to *wire (a new string the caller frees) and the
// number of bytes of text it carries is returned. 0 (*wire null) when enciphering fails or not
// even one character fits. Requires: text not empty.
size_t crypt_msg_part(const char *text, list_stru *entry, size_t room, char **wire);

// The plaintext of the argument of a cipher CTCP (still CTCP-quoted) under entry: a new string the
// caller frees. Null after a yell when the argument does not dequote or does not decipher: such
// bytes are never to be taken for a message.
char *decrypt_msg(const char *ciphertext, list_stru *entry);

// Overwrites an entry's server text, key bytes and program text with zeros and frees them and the
// entry (record and name). Requires: entry unlinked.
void cleanse_crypto_item(list_stru *entry);

// Removes and cleanses every entry (as ENCRYPT -CLEAR does).
void clear_crypto_list();

#endif
