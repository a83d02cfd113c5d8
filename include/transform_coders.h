// transform_coders.h: the encoders and decoders of the text transforms of the transform table
// (transform.h): URL quoting, the ENC letter code, the length, base64, the FiSH base64 variant,
// CTCP quoting, the copy, the always-failing DEF, SHA-256 and the list of all names.
//
// Every coder has the transform_coder convention. Unless a coder says otherwise: a null orig, a
// null dest or a dest_len of 0 gives -1; orig_len 0 means strlen(orig) and an empty input gives ""
// and 0; output is written while room remains and always ended by a NUL (at dest_len - 1 when
// full); the result is the number of bytes written without the NUL. The meta string is ignored.
//
// No shared state except where noted: the engine thread calls them.
#ifndef ZELK_TRANSFORM_CODERS_H
#define ZELK_TRANSFORM_CODERS_H

#include "transform.h"

// Bytes outside A-Z a-z 0-9 "-._~" (NULs inside orig_len too) become '%' and two upper-case
// hexadecimal digits, never split by a full buffer.
ssize_t url_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);
// '%' and two hexadecimal digits (either case) become that byte; everything else ('+', a lone
// '%') is copied.
ssize_t url_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);

// Every byte becomes 'A' + its high four bits and 'A' + its low four bits.
ssize_t enc_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);
// Each pair of characters becomes one byte; an odd last character is ignored.
ssize_t enc_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);

// The input length in decimal (both directions).
ssize_t len_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);

// Standard base64 (RFC 4648) with '=' padding.
ssize_t b64_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);
// Groups of four characters while four remain; one or two '=' end the data. A character outside
// the alphabet, or a group with more '=', ends decoding with what was decoded so far.
ssize_t b64_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);

// FiSH base64: 8-byte blocks (the last one padded with NULs) become 12 characters each, the second
// half first, each half a 32-bit big-endian number written six bits at a time, lowest first.
// Only whole blocks are written.
ssize_t fish64_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                       char *dest, size_t dest_len);
// The inverse, 12 characters to 8 bytes, into dest_len rounded down to a multiple of 8; no NUL is
// added. A character outside the alphabet counts as 63, and is yelled about.
ssize_t fish64_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                       char *dest, size_t dest_len);

// CTCP quoting: NUL, 0x01, newline, carriage return and backslash become "\0", "\a", "\n", "\r"
// and "\\". Missing arguments are yelled about.
ssize_t ctcp_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                     char *dest, size_t dest_len);
// The inverse; a backslash before any other character is dropped and the character kept.
ssize_t ctcp_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                     char *dest, size_t dest_len);

// A copy of the input (both directions).
ssize_t null_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                     char *dest, size_t dest_len);

// DEF: writes nothing and returns 0, so it always fails.
ssize_t crypt_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                      char *dest, size_t dest_len);
ssize_t crypt_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                      char *dest, size_t dest_len);

// The SHA-256 digest as 64 lower-case hexadecimal digits (both directions). Unlike the others, an
// empty input (orig_len 0 and an empty orig) is hashed: the result is the empty text's digest.
ssize_t sha256_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                       char *dest, size_t dest_len);

// Ignores the input: the names of all transforms (as valid_transforms), cut to fit.
ssize_t all_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len);

#endif
