// cipher.h: enciphering and deciphering message bytes for one correspondent's cipher setting: the
// SED cipher (a keyed XOR chain of our own), four block ciphers of OpenSSL's EVP interface
// (CAST5-CBC, Blowfish-CBC and -ECB, AES-256-CBC) and the hand-over to an external program. Also
// the coders of the SED, BF, CAST, AES, AESSHA and FISH transforms (transform.h).
//
// Keeping the settings per nickname, preparing keys and wrapping the bytes in CTCP are the
// encryption command's. The first use of a block cipher loads libcrypto (openssl_lib.h) and the
// OpenSSL "legacy" provider that Blowfish and CAST5 need (ssl_load_providers, ssl.h); when the
// library cannot be loaded, the cipher fails after a yell.
//
// Block-cipher layout: the IV (8 or 16 random bytes; none for ECB) followed by the ciphertext of
// the message with PKCS #7 padding. Deciphering checks the padding: a bad pad is a failure.
//
// Engine thread only (the messages go through the output layer).
#ifndef ZELK_CIPHER_H
#define ZELK_CIPHER_H

#include <openssl/types.h>

#include <cstddef>

#include "list.h"
#include "transform.h"

// One correspondent's cipher setting, reached through a list_stru node whose d points to it.
struct CryptStru {
  char *serv;     // server description, null for any server
  char *passwd;   // the key bytes
  int passwdlen;  // their number
  int sed_type;   // 0 program, 1-2 SED, 3 CAST5-CBC, 4 BF-CBC, 5-6 AES-256-CBC, 7 BF-ECB
  char *prog;     // the external program of type 0
  int refnum;
};

// Enciphers len bytes of message with the setting of cryptl. Returns a new block (client
// allocator; the caller frees it) and its length in *retlen; null (*retlen 0) after a yell when
// enciphering fails. An unknown sed_type panics. Requires: cryptl->d a CryptStru.
char *cipher_message(const char *message, size_t len, list_stru *cryptl, size_t *retlen);

// The inverse: a new block holding the message and a NUL (not counted in *retlen); null after a
// yell when the length is wrong for the cipher; null with "bummer" in the debug log (a message
// under another key) when deciphering fails or the padding is bad. An unknown sed_type panics.
// Requires: cryptl->d a CryptStru.
char *decipher_message(const char *message, size_t len, list_stru *cryptl, size_t *retlen);

// Enciphers len bytes with cipher (padding on) under keylen bytes of key, behind ivsize fresh
// random bytes used as the IV. A cipher with a fixed key length gets the key cut or padded with
// NULs to that length. Returns a new block of ivsize + ciphertext bytes (*retlen), with room for
// 100 bytes more than len; null after printing the library's errors when the random source, the
// context or the cipher fails, and null (after a yell) when the library cannot be loaded.
char *cipher_evp(const char *key, int keylen, const char *plaintext, int len,
                 const EVP_CIPHER *cipher, int *retlen, int ivsize);

// Deciphers len bytes (the IV in the first ivsize bytes) with padding off. Returns a new block of
// len + 1 bytes that mirrors the input: the IV, then the *retlen deciphered bytes (padding still
// on). Null after a yell when a step fails.
char *decipher_evp(const char *key, int keylen, const char *ciphertext, int len,
                   const EVP_CIPHER *cipher, int *retlen, int ivsize);

// The SED cipher in place over len bytes of buf, keyed by the key up to its first NUL (at most
// keylen bytes); both write a NUL at buf[len], so buf needs len + 1 bytes. A null or empty key
// leaves the bytes as they are.
void encrypt_sed(char *buf, int len, const char *key, int keylen);
void decrypt_sed(char *buf, int len, const char *key, int keylen);

// Transform coders (transform_coder convention; meta is the key, -1 when it is null or empty).
// SED: min(orig_len, dest_len - 1) bytes copied and enciphered in place, no NUL counted.
ssize_t sed_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);
ssize_t sed_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);
// Block ciphers: an encoder writes the IV and ciphertext and a NUL, and fails (0) rather than cut
// the ciphertext when dest is too small; a decoder writes the text and a NUL. Failure: 0. BF is
// Blowfish-CBC, CAST CAST5-CBC, AES AES-256-CBC with the key cut or NUL-padded to 32 bytes,
// AESSHA AES-256-CBC keyed by the key's SHA-256 digest, FISH Blowfish-ECB.
ssize_t blowfish_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                         char *dest, size_t dest_len);
ssize_t blowfish_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                         char *dest, size_t dest_len);
ssize_t cast5_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                      char *dest, size_t dest_len);
ssize_t cast5_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                      char *dest, size_t dest_len);
ssize_t aes_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);
ssize_t aes_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);
ssize_t aessha_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                       char *dest, size_t dest_len);
ssize_t aessha_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                       char *dest, size_t dest_len);
ssize_t fish_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                     char *dest, size_t dest_len);
ssize_t fish_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                     char *dest, size_t dest_len);

#endif
