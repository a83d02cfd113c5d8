// commands.h: the table of built-in commands.
//
// So far only the entry point that start-up calls exists.
// Engine thread only.
#ifndef ZELK_COMMANDS_H
#define ZELK_COMMANDS_H

// Registers the built-in commands; called once at start-up before any statement runs.
void init_commands();

#endif
