// exec.h: child processes started by EXEC.
//
// So far only the entry points that the main loop and the exit routine call exist.
// Engine thread only.
#ifndef ZELK_EXEC_H
#define ZELK_EXEC_H

// Reaps ended children without blocking (wanted -1: any). Returns the number reaped.
int get_child_exit(int wanted);
// Ends every child process (the exit routine).
void clean_up_processes();

#endif
