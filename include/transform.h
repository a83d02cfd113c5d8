// transform.h: the table of registered string transforms. A transform is a named conversion of a
// byte string with an encoder and a decoder of one calling convention (URL quoting, the ENC letter
// code, base64 and its FiSH variant, CTCP quoting, SHA-256, the keyed ciphers, character-set
// conversion), so that scripts and the encryption code can chain them by name.
//
// The coders themselves live in transform_coders.h (text encodings), cipher.h (the ciphers) and
// iconv_transform.h (ICONV); this module owns the table, the lookups and the two entry points.
//
// Engine thread only.
#ifndef ZELK_TRANSFORM_H
#define ZELK_TRANSFORM_H

#include <sys/types.h>

#include <cstddef>

// An encoder or decoder: reads orig_len bytes of orig (0: strlen(orig)) and writes at most
// dest_len bytes to dest, the meta_len bytes of meta being the key or argument of the transforms
// that take one. Returns the number of bytes written, -1 when orig, dest or dest_len (or a needed
// key) is missing; 0 or less is a failure for transform_string_dyn.
using transform_coder = ssize_t (*)(const char *orig, size_t orig_len, const char *meta,
                                    size_t meta_len, char *dest, size_t dest_len);

// Slots in the table.
inline constexpr int max_number_of_transforms = 256;

// Numbers of often-used transforms, set by init_transforms; -1 when the name is missing.
extern int NONE_xform, URL_xform, ENC_xform, B64_xform, FISH64_xform, CTCP_xform, SHA256_xform;

// Clears the table and registers the built-in transforms in their order; then sets the number
// globals. Called once at start-up (again only from tests).
void init_transforms();

// The number of the transform called name (case-insensitive), with its key flag, size factor and
// overhead (any of the three pointers may be null): an input of n bytes needs an output buffer of
// overhead + n * size bytes. -1 (outputs untouched) when no transform has that name.
int lookup_transform(const char *name, int *takes_meta, int *size, int *overhead);

// A new string (the caller frees it with new_free): the names of all registered transforms in
// slot order, joined by blanks.
char *valid_transforms();

// Empties dest and runs the encoder (encodingx 1) or the decoder (encodingx 0) of transform number
// type over orig, with meta (may be null) as its key. Returns the coder's result; 0 for a number
// no slot holds, and 0 after a syserr for any other encodingx.
ssize_t transform_string(int type, int encodingx, const char *meta, const char *orig,
                         size_t orig_len, char *dest, size_t dest_len);

// Runs the transform named type_name (a leading '-' asks for the decoder, a leading '+' or none
// for the encoder) without a key over orig_len bytes of orig (0: strlen(orig)). Returns a new
// block (the caller frees it with new_free) holding the result, its length in *dest_len, followed
// by a NUL when the buffer has room for one (it always has for the text transforms). Null
// (*dest_len 0) after a yell when no transform has that name or the transform fails; a plain copy
// (after a yell) when the transform's sizes give an empty buffer.
char *transform_string_dyn(const char *type_name, const char *orig, size_t orig_len,
                           size_t *dest_len);

#endif
