// keys.h: key bindings: the table of key functions and the map of bound key sequences.
//
// So far only the entry points that start-up and the exit routine call exist.
// Engine thread only.
#ifndef ZELK_KEYS_H
#define ZELK_KEYS_H

// Registers the built-in key functions.
void init_binds();
// Creates the root key map and the default bindings.
void init_keys();
// Binds the terminal's own key sequences.
void init_termkeys();
// Removes every key function and frees the key maps (the exit routine).
void remove_bindings();

#endif
