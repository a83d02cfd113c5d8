// screen_term.h: the terminal operations for the extra screens. The main screen is the front
// end's character grid; a screen made by WINDOW CREATE is a real terminal at the far end of its
// data connection (screen_create.h). While the drawing goes to such a screen (output_screen), the
// front end's terminal operations (term.h) hand each call to the function of the same name here,
// which writes xterm control sequences (expanded with my_tparm, tparm.h) to the screen's output
// stream; term_flush sends them.
//
// Colours and attributes follow the grid's meaning: 16 colours, bold, underline, reverse, blink
// and italics; while a status bar is drawn (pm_mark_status) its cells are reverse video, as the
// grid paints them in fixed status colours. Alternate characters are left as plain text, as the
// grid shows them: the line-drawing map (get_term_capability) already gives UTF-8.
//
// Engine thread only.
#ifndef ZELK_SCREEN_TERM_H
#define ZELK_SCREEN_TERM_H

#include <cstdint>

// True while output_screen names a live screen other than the main screen that has an output
// stream of its own: the terminal operations then belong here.
bool screen_term_active();

// Each does for the extra screen what the operation without the prefix does for the grid:
// positions are clamped to the screen's size, and nothing is written while no extra screen is
// the output screen.
void screen_term_cr();
void screen_term_clreol();
void screen_term_clrscr();
void screen_term_reset();
void screen_term_gotoxy(int col, int row);
void screen_term_right(int n);
void screen_term_scroll(int top, int bottom, int n);
void screen_term_beep();
void screen_term_bold(bool on);
void screen_term_underline(bool on);
void screen_term_standout(bool on);
void screen_term_blink(bool on);
void screen_term_italics(bool on);
void screen_term_altcharset(bool on);
void screen_term_set_foreground(uint8_t c);
void screen_term_set_background(uint8_t c);
void screen_term_set_bold_foreground(uint8_t c);
void screen_term_set_bold_background(uint8_t c);
int screen_term_mark_status(int on);
int screen_term_putchar(int byte);
void screen_term_flush();

#endif
