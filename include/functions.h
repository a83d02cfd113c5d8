// functions.h: the table of built-in script functions.
//
// So far only the entry point that start-up calls exists.
// Engine thread only.
#ifndef ZELK_FUNCTIONS_H
#define ZELK_FUNCTIONS_H

// Registers the built-in script functions; called once at start-up.
void init_functions();

#endif
