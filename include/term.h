// term.h: the terminal operations the engine draws through. The front end implements them over
// its character-cell grid (src/pm/pmterm.h holds the definitions and says what each does); every
// one does nothing while the front end has no terminal.
//
// The references are weak: the engine library also links without a front end (benchmarks and
// engine-only tools), where these are null. Callers test the pointer before calling.
//
// Engine thread only.
#ifndef ZELK_TERM_H
#define ZELK_TERM_H

// Cursor to column 0.
void term_cr() __attribute__((weak));
// Blanks the row from the cursor to its end; the cursor stays.
void term_clreol() __attribute__((weak));
// Current attributes off.
void term_reset() __attribute__((weak));
// Does nothing: the handler for the continue signal.
void term_cont() __attribute__((weak));

#endif
