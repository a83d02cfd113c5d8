// expando.h: the one-character built-in expandos ($N, $C, $. ...). Each is computed on demand
// from the client's current state; $-expansion reaches them through the symbol table after local
// and global variables and before SET variables and the environment.
// Engine thread only.
#ifndef ZELK_EXPANDO_H
#define ZELK_EXPANDO_H

// Registers the built-in expandos in the symbol table; called once at start-up.
void init_expandos();

#endif
