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

// Sends one line of text to the standard input of the process named by target (show: echo it).
// Returns 0, or -1 when there is no such process: until EXEC starts processes there is none, and
// "Cannot send text to invalid process %s" is said.
int text_to_process(const char *target, const char *text, int show);

#endif
