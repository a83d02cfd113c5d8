// pmterm.h: the character-cell terminal that the engine's screen code draws on. Instead of writing
// escape sequences to a real terminal, the engine calls these operations; they fill a grid of
// cells in memory, decode the bytes written through putchar_x (ESC [ ... m colours and UTF-8),
// and mark the rows they touch dirty; a scroll records its move, so that the painter moves the
// pixels of the rows that stay instead of drawing them again. Painting the grid into the window
// is pmpaint.h's; asking for the paint is term_flush's message to the window procedure
// (pmwinproc.h).
//
// Threads: every operation runs on the engine thread, except term_resize, which the front-end
// thread also calls before the engine is ready. The grid, its dirty flags, the cursor and the
// current attributes are guarded by pm_grid_lock: every operation here takes it (once for a whole
// line between term_hold(1) and term_hold(0)), and so does the painter while it reads the grid; a
// resize can therefore never free a grid that is being painted.
// Every operation does nothing (or returns its value for "no terminal") while pm_active is null.
#ifndef ZELK_PMTERM_H
#define ZELK_PMTERM_H

#include <atomic>
#include <cstdint>
#include <mutex>

#include "pmwin.h"

// One character cell.
struct PmCell {
  uint32_t cp;    // code point; 0 = empty (painted as a blank)
  uint16_t attr;  // kAttr* bits
  uint8_t fg;     // palette index 0-15
  uint8_t bg;     // palette index 0-15
};

inline constexpr uint16_t kAttrBold = 0x01;
inline constexpr uint16_t kAttrUnderline = 0x02;
inline constexpr uint16_t kAttrReverse = 0x04;
inline constexpr uint16_t kAttrBlink = 0x08;
inline constexpr uint16_t kAttrItalics = 0x10;
inline constexpr uint16_t kAttrAltCharset = 0x20;
inline constexpr uint16_t kAttrWideRight = 0x40;  // second half of a double-width character
inline constexpr uint16_t kAttrStatus = 0x80;     // part of a status bar

// The terminal state. Window, font and buffer fields are the front-end thread's; the grid,
// dirty flags, cursor and current attributes are guarded by pm_grid_lock.
struct PmTerm {
  HWND hwndFrame;
  HWND hwndClient;      // receives the refresh, menu and title messages
  HPS hps;              // where drawing goes: the window's space, the off-screen one during a paint
  LONG cxCell, cyCell;  // cell size in pixels
  LONG cyDesc;          // the text baseline is this many pixels above a cell's bottom
  int cols, rows;
  int curx, cury;  // cursor column and row, row 0 at the top
  uint16_t cur_attr;
  uint8_t cur_fg, cur_bg;
  PmCell *grid;    // cols x rows, row-major; owned here (new[]), null before the first sizing
  uint8_t *dirty;  // one flag per row; 1 = changed since last painted
  // Rows that moved on the grid while their pixels have not followed yet: rows scroll_top to
  // scroll_bottom moved up by scroll_n rows (down when negative); 0 = none. The painter moves
  // the pixels; the dirty flags have moved with their rows already.
  int scroll_top, scroll_bottom, scroll_n;
  HAB hab;
  HDC hdcMem;
  HPS hpsMem;
  HBITMAP hbm;
  LONG bufW, bufH;  // pixel size of the off-screen bitmap
  int nobuffer;     // 1 = never draw off-screen (VNTL_NOBUFFER)
  FATTRS fa_r;
  SIZEF box_r;
  int box_set;  // 1 = outline font: box_r must be set on every space that uses it
};

extern PmTerm the_screen;
// Points at the_screen once the font and cell size are known; null before.
extern std::atomic<PmTerm *> pm_active;
// Guards the_screen's grid, dirty flags, cursor, attributes and decoder state.
extern std::mutex pm_grid_lock;

extern std::atomic<int> pm_status_active;    // 1 while the engine draws a status bar
extern std::atomic<int> pm_refresh_pending;  // 1 while a refresh message is outstanding
extern std::atomic<int> pm_caret_on;         // caret phase; front-end thread only

// -1 when the front end is not set up; else term_resize's result.
int term_init();
// Fits the grid to the client window: 1 when it was replaced by a blank one of the new size (and
// pm_set_term_size told), 0 when nothing changed or the allocation failed (old grid kept).
int term_resize();
void term_reset();
void term_all_off();
void term_cont();
int term_echo(int flag);  // 1: echo cannot be switched off
void term_beep();
void term_gotoxy(int col, int row);
void term_cr();
void term_newline();
void term_right(int n);
void term_clreol();
void term_clrscr();
void term_scroll(int top, int bottom, int n);
// Moves one flag per row as a scroll of rows top..bottom by n rows moves them (up when n is
// positive, |n| at most bottom - top + 1); the rows the move leaves behind get `left`.
void pm_shift_rows(uint8_t *flags, int top, int bottom, int n, uint8_t left);
void term_bold_on();
void term_bold_off();
void term_underline_on();
void term_underline_off();
void term_standout_on();
void term_standout_off();
void term_blink_on();
void term_blink_off();
void term_italics_on();
void term_italics_off();
void term_altcharset_on();
void term_altcharset_off();
void term_set_foreground(uint8_t c);
void term_set_background(uint8_t c);
void term_set_bold_foreground(uint8_t c);
void term_set_bold_background(uint8_t c);
// Sets the status-drawing mark (1 for non-zero); returns it.
int pm_mark_status(int on);
// Feeds one byte to the decoder; returns the byte.
int putchar_x(int byte);
// Feeds len bytes to the decoder under one lock.
void term_write(const char *bytes, size_t len);
// Holds the grid lock for the calling thread from term_hold(1) to the matching term_hold(0).
void term_hold(int on);
int term_inputline_putchar(uint8_t byte);
// Asks the front-end thread to repaint the dirty rows; at most one request is outstanding.
void term_flush();
// The line-drawing map for "acs_chars", "acsc" and "ac"; for "key_ppage", "key_npage",
// "key_home", "key_end", "key_ic" and "key_dc" the bytes the window sends for that key (both
// static strings); null otherwise, and before the terminal exists. The query and output types
// (term.h) do not change the answer.
const char *get_term_capability(const char *name, int query_type, int output_type);

// The 16 colours the cell colours index, as 0xRRGGBB.
extern const uint32_t pm_palette[16];

// The palette entry nearest to an RGB colour (ties to the lowest index).
int rgb_to_pal16(int r, int g, int b);

#endif
