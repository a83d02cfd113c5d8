// transform.h: the registered string transforms (encodings, ciphers, hashes).
//
// So far only the entry point that start-up calls exists.
// Engine thread only.
#ifndef ZELK_TRANSFORM_H
#define ZELK_TRANSFORM_H

// Fills the transform table; called once at start-up.
void init_transforms();

#endif
