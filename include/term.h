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

#include <cstddef>
#include <cstdint>

// Cursor to column 0.
void term_cr() __attribute__((weak));
// Blanks the row from the cursor to its end; the cursor stays.
void term_clreol() __attribute__((weak));
// Current attributes off.
void term_reset() __attribute__((weak));
// Does nothing: the handler for the continue signal.
void term_cont() __attribute__((weak));
// Cursor to the cell (column and row clamped to the grid).
void term_gotoxy(int col, int row) __attribute__((weak));
// Moves the rows top..bottom up by n (down for negative n), blanking the rows freed.
void term_scroll(int top, int bottom, int n) __attribute__((weak));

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
// Writes len bytes of output at the cursor as putchar_x would, one byte after another, under one
// lock of the grid.
void term_write(const char *bytes, size_t len) __attribute__((weak));
// term_hold(1) keeps the grid locked for the calling thread until the matching term_hold(0), so
// that the operations in between (a whole line: scroll, clear, text, attributes) take the lock
// once. Holds nest. Nothing in between may wait for the front-end thread or resize the grid.
void term_hold(int on) __attribute__((weak));

// Used by the status bars (status.h).
// Sets (non-zero) or clears the mark that makes the cells written next status-bar cells; returns
// the new setting.
int pm_mark_status(int on) __attribute__((weak));

// Used by the screens (screen.h).
// Hands the front end the writing ends of the key and wake-up socket pairs (-1 for a pair that
// could not be made); the front end owns them from then on.
void pm_set_channels(int key_wr, int wake_wr) __attribute__((weak));
// The read callback of the wake-up socket's reading end.
void pm_wake_drain(int fd) __attribute__((weak));

// The change callback of SET AUTOMARGIN_OVERRIDE (the front end's).
struct builtin_variable;
void set_automargin_override(builtin_variable *value) __attribute__((weak));

// Used by the output layer's full-screen start and redraw (output.h).
// -1 when the front end has no terminal; otherwise term_resize's result.
int term_init() __attribute__((weak));
// Measures the client area in cells; 1 when the grid changed size (and was cleared), else 0.
int term_resize() __attribute__((weak));
// Clears every cell and puts the cursor at (0, 0).
void term_clrscr() __attribute__((weak));
// Why the program's real window cannot be seen (a static string such as "DISPLAY is not set"),
// null when it can or when no real window was asked for.
const char *pm_display_missing() __attribute__((weak));
// Tells the front end that the engine's main screen exists: keys and resizes flow from now on.
void pm_mark_ready() __attribute__((weak));

// Used by WINDOW MENU (window_options.h): asks the front end to install the named menu.
int pm_request_menu(const char *name) __attribute__((weak));

// Used by the exit routine (irc.h).
// Stops the front end and waits until its window is down, so that the exit handlers never run
// while it can still paint. Returns at once when no front end runs.
void pm_stop_front_end() __attribute__((weak));

// Used by the input line (input.h) and the terminal input (term_input.h).
// Writes one byte of the input line at the cursor; returns the byte.
int term_inputline_putchar(uint8_t byte) __attribute__((weak));
// Asks the front end to repaint the dirty rows.
void term_flush() __attribute__((weak));
// Sets whether typed text is echoed; returns the previous setting (always 1 here).
int term_echo(int flag) __attribute__((weak));
// Writes raw terminal output (the bytes go through the terminal's decoder); returns 0.
int tputs_x(const char *s) __attribute__((weak));

// Used by the key bindings (keys.h) and $getcap().
// The terminal's capability `name`: query_type 0 asks for the capability's text, output_type 1
// for it as the terminal would be sent it (the only forms asked for). The front end knows the
// line-drawing map under "acs_chars", "acsc" and "ac" (a static string); null for any other name
// and for null.
const char *get_term_capability(const char *name, int query_type, int output_type)
    __attribute__((weak));

#endif
