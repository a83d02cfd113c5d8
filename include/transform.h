// transform.h: the registered string transforms (encodings, ciphers, hashes).
//
// So far the entry point that start-up calls exists, and transform_string_dyn knows only the URL
// encoder.
// Engine thread only.
#ifndef ZELK_TRANSFORM_H
#define ZELK_TRANSFORM_H

#include <cstddef>

// Fills the transform table; called once at start-up.
void init_transforms();

// Runs the transform named type_name (a leading '-' asks for the decoder, a leading '+' for the
// encoder, which is also the default) over orig_len bytes of orig (0: strlen(orig)). Returns a
// new block (the caller frees it) holding the result, its length in *dest_len; null (*dest_len 0)
// when the transform fails or gives nothing, and, with a yell, when no transform has that name.
char *transform_string_dyn(const char *type_name, const char *orig, size_t orig_len,
                           size_t *dest_len);

#endif
