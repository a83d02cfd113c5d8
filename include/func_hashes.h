// func_hashes.h: small hashes and identifiers for scripts: $hash_32bit(), $uuid4() and $crypt()
// (the C library's password hash, libcrypt). Handlers follow the function convention of
// functions.h.
//
// Engine thread only (crypt keeps its result in static storage).
#ifndef ZELK_FUNC_HASHES_H
#define ZELK_FUNC_HASHES_H

// $hash_32bit(text [length]): a hash from 0 to 65535 of the first length bytes (1 to 64, else 20)
// of text, letters folded to lower case; an empty first word hashes the rest of the input
// instead; "0" for nothing to hash.
char *function_hash_32bit(char *input);

// $uuid4([nodashes]): a new random version-4 UUID, 32 hexadecimal digits without dashes when the
// input is "NODASHES" in any case; "" when the random source fails.
char *function_uuid4(char *input);

// $crypt(password salt): crypt(3) of the password with the salt (both words with double quotes
// honoured); "" when either is missing or the hash fails.
char *function_crypt(char *input);

#endif
