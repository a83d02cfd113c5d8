// sha256.h: a self-contained SHA-256 (FIPS 180-4) for the SHA256 string transform and for the
// ciphers that derive a key from a pass phrase. It hashes whole buffers only; streaming, HMAC and
// key derivation beyond one digest are left to the callers.
//
// No shared state: any thread may call it.
#ifndef ZELK_SHA256_H
#define ZELK_SHA256_H

#include <cstddef>

inline constexpr size_t kSha256DigestSize = 32;
inline constexpr size_t kSha256HexSize = 65;  // 64 hexadecimal digits and a NUL

// Hashes len bytes of data (data may be null when len is 0) into the caller's 32-byte digest.
// Never fails; returns digest.
unsigned char *sha256(const void *data, size_t len, unsigned char *digest);

// As sha256, written as 64 lower-case hexadecimal digits and a NUL into the caller's 65-byte hex.
// Returns hex.
char *sha256str(const void *data, size_t len, char *hex);

#endif
