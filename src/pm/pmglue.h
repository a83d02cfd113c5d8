// pmglue.h: the small calls through which the engine's screen code and the front end reach each
// other. The front end reports a new grid size, a resize, a click or a close; the engine asks for
// a title or a menu bar and writes strings through the terminal. The terminal operations proper
// are pmterm.h's; pm_mark_ready is pmstart.h's.
//
// Threads: pm_request_resize, pm_click and pm_quit run on the front-end thread; pm_set_term_size
// on whichever thread resized the grid; everything else on the engine thread. The shared words
// here are atomics written by one thread and read by the other.
#ifndef ZELK_PMGLUE_H
#define ZELK_PMGLUE_H

#include <atomic>

#include "vars.h"

// The terminal description of this build: the size of the grid.
struct my_term {
  int TI_cols;
  int TI_lines;
};
extern my_term vntl_term;  // written by pm_set_term_size, read by the screen code

// The front end's ends of the key and wake-up socket pairs; -1 until the engine's screen creation
// stores them (each new screen overwrites both).
extern std::atomic<int> pm_key_wr;
extern std::atomic<int> pm_wake_wr;

// The last click: grid row and column (-1 before any click) and button (0 before any click).
// Written one after the other by the front end, so a reader may mix two clicks.
extern std::atomic<int> pm_last_click_line;
extern std::atomic<int> pm_last_click_col;
extern std::atomic<int> pm_last_click_btn;

// Stores the grid size as the terminal's columns and lines (here and in the engine's
// current_term), and as the main screen's.
void pm_set_term_size(int cols, int rows);
// Engine thread, when the main screen is made: stores the writing ends of its two socket pairs.
void pm_set_channels(int key_wr, int wake_wr);
// Front-end thread (and pm_mark_ready): asks the engine to redraw after a resize (need_redraw and
// the byte 'R').
void pm_request_resize();
// Engine thread: the read callback of the wake-up socket. Discards what arrived; a 'Q' among it
// (written by pm_quit) ends the client with irc_exit on this thread.
void pm_wake_drain(int fd);
void pm_click(int line, int col, int button);
// Front-end thread, when the window is closed: asks the engine thread to end the client (the 'Q'
// byte; when the engine has not made its wake-up channel yet, pm_set_channels sends it). Returns
// 0 when it was asked, -1 when no engine thread runs to ask.
int pm_quit();

// Copies at most 255 bytes of the title, never half a character, and posts the title message;
// nothing for null.
void pm_set_titlebar(const char *title);
// Only while VNTL_MENU is set: copies at most 127 bytes of the name (never half a character) and
// posts the menu message.
// Returns 1 when it posted, else 0.
int pm_request_menu(const char *name);
// Writes the string byte by byte through putchar_x; nothing for null. Returns 0.
int tputs_x(const char *s);
// The key function STOP_IRC: this terminal cannot be suspended.
void term_pause(unsigned int key, unsigned char *string);
// The AUTOMARGIN_OVERRIDE callback: the grid never wraps by itself, so there is nothing to change.
void set_automargin_override(builtin_variable *value);

#endif
