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

#include <cstdint>

// Cursor to column 0.
void term_cr() __attribute__((weak));
// Blanks the row from the cursor to its end; the cursor stays.
void term_clreol() __attribute__((weak));
// Current attributes off.
void term_reset() __attribute__((weak));
// Does nothing: the handler for the continue signal.
void term_cont() __attribute__((weak));

// Used by the display-line drawing (display_line.h, linebreak.h).
// Cursor n columns right, at most to the last column.
void term_right(int n) __attribute__((weak));
// The alarm.
void term_beep() __attribute__((weak));
// Attribute switches of the current attributes; term_all_off clears flags and colours.
void term_all_off() __attribute__((weak));
void term_standout_on() __attribute__((weak));
void term_bold_on() __attribute__((weak));
void term_blink_on() __attribute__((weak));
void term_underline_on() __attribute__((weak));
void term_altcharset_on() __attribute__((weak));
void term_italics_on() __attribute__((weak));
// The current colour (0 to 15); the bold forms use the bright foreground (c AND 7) OR 8 and the
// background c AND 7.
void term_set_foreground(uint8_t c) __attribute__((weak));
void term_set_background(uint8_t c) __attribute__((weak));
void term_set_bold_foreground(uint8_t c) __attribute__((weak));
void term_set_bold_background(uint8_t c) __attribute__((weak));
// Writes one byte of output at the cursor (UTF-8 and ESC [ ... m sequences are decoded); returns
// the byte.
int putchar_x(int byte) __attribute__((weak));

#endif
