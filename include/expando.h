// expando.h: the one-character built-in expandos.
//
// So far only the entry point that start-up calls exists.
// Engine thread only.
#ifndef ZELK_EXPANDO_H
#define ZELK_EXPANDO_H

// Registers the built-in expandos; called once at start-up.
void init_expandos();

#endif
