// rng.h: random numbers and random (version 4) UUIDs for scripts and protocol cookies, drawn from
// the kernel's random-byte source (getrandom). Nothing here is seeded or repeatable; pseudo-random
// sequences that scripts seed themselves are the built-in functions' business.
//
// random_number may be called from any thread; the UUID functions allocate with the client
// allocator and are for the engine thread only.
#ifndef ZELK_RNG_H
#define ZELK_RNG_H

#include <cstdint>

// With l == 0, a non-zero 32-bit random number (drawn again while it is 0); 0 when the random
// source fails. Any other l gives 0.
uint32_t random_number(unsigned long l);

// A new string (client allocator, the caller frees it) holding a random version-4 UUID in the
// form "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", each x a lower-case hexadecimal digit and y one of
// "89ab"; null when the random source fails.
char *uuid4_generate();

// As uuid4_generate without the dashes: "xxxxxxxxxxxx4xxxyxxxxxxxxxxxxxxx".
char *uuid4_generate_no_dashes();

#endif
