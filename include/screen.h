// screen.h: screens. A screen is one terminal: the main screen is the front end's character grid,
// further screens are terminals hosted by the extra-screen program. A screen owns the ordered set
// of windows visible on it (kept here as slots, refnums from top to bottom), its input line with
// the prompts waiting for an answer, its input and output descriptors and its size. Everything
// outside the window layer names a screen by its number; -1 means none (a hidden window's
// screen).
//
// Laying windows out, drawing and editing the input line are the window, display and input
// modules'; the descriptor layer (newio.h) owns the waiting. The record is shared with the window
// and input layers only.
//
// Engine thread only, except need_redraw, current_term and the size setters, which the front end
// calls through pm_set_term_size before the engine marks itself ready.
#ifndef ZELK_SCREEN_H
#define ZELK_SCREEN_H

#include <sys/time.h>

#include <cstdio>

struct InputLine;          // input.h
struct Key;                // keys.h
struct window_stack_stru;  // the WINDOW PUSH/POP stack

// One prompt waiting for an answer; the screen's list is a stack, newest first.
struct PromptStru {
  PromptStru *next;                              // the prompt that was waiting before this one
  char *data;                                    // the caller's data, owned (client allocator)
  int type;                                      // 2 one key, 4 the next key first, else a line
  void (*func)(char *data, const char *answer);  // gets the data and the answer
  InputLine *my_input_line;                      // shown while the prompt waits
  InputLine *saved_input_line;                   // the screen's line before, restored after
};

inline constexpr int kScreenWindowSlots = 1001;

struct ScreenStru {
  ScreenStru *prev, *next;          // neighbours in screen_list; new screens are appended
  int alive;                        // 1 in use, 0 killed (the entry is reused by create_new_screen)
  int screennum;                    // given once from a counter starting at 1; kept on reuse
  int input_window;                 // refnum of the window receiving typed input; -1 none
  int last_window_refnum;           // the window current before the present one; -1 none
  int _window_list;                 // refnum of the top window of the screen's chain; -1 none
  int visible_windows;              // number of windows shown
  window_stack_stru *window_stack;  // null when empty
  FILE *fpin;
  int fdin;  // the key socket on the main screen; -1 none
  FILE *fpout;
  int fdout;               // 1 (standard output) unless an extra screen's connection
  int control;             // control connection of an extra screen; -1 none
  int paneld_version;      // what the extra-screen program announced; 0 none
  InputLine *il;           // the current input line (input.h), owned
  PromptStru *promptlist;  // newest first; null none
  int quote_hit;           // the next key is taken literally
  struct timeval last_press;
  Key *last_key;       // the key map entry reached by the keys typed so far; null none
  int co, li;          // columns and lines
  int old_co, old_li;  // the size before the last resize; 0 none
  int _windows[kScreenWindowSlots];  // window refnums top to bottom from slot 0; -1 free
};

// ---- Globals ------------------------------------------------------------------------------------

extern ScreenStru *screen_list;  // the head; null before the first screen
extern int main_screen;          // the number of the first screen made; -1 before
extern int last_input_screen;    // the screen that last received input; -1 before
extern int output_screen;        // the screen drawing goes to; -1 before

// The terminal: its size as the front end last reported it (pm_set_term_size); 0 before.
struct TermDescription {
  int TI_cols;
  int TI_lines;
};
extern TermDescription *current_term;  // never null

// Set to 1 (by the front-end thread after a resize, or by a refresh request) to ask the main loop
// to redraw every screen; cleared by redraw_all_screens. A single word written by one thread and
// read by the other.
extern volatile int need_redraw;

// Defined with the output routing (routing.h); declared here too for the modules that still take
// it from this header.
extern int display_line_mangler;

// ---- Making and killing -------------------------------------------------------------------------

// Reuses the first dead screen or appends a new one, and makes it last_input_screen (and
// main_screen when there is none yet). Only the screen that becomes the main screen gets the key
// and wake-up socket pairs to the front end; a later screen gets its descriptors from the
// extra-screen code, so it never takes the front end's keyboard away from the main screen. A
// failing socket pair leaves the screen without that channel (fdin -1), silently.
void create_new_screen();

// Closes the screen's descriptors, hides its windows and marks it dead; says why it refuses for
// the main screen or a number that names no screen. The process's standard streams and
// descriptors 0 to 2 are never closed.
void kill_screen(int screen);

// ---- Lookups ------------------------------------------------------------------------------------

// The last window of the screen's window chain. Panics for a number that names no screen and for
// a screen without windows.
int get_screen_bottom_window(int screen);
// The alive flag; 0 for a negative number or one that names no screen.
int screen_is_valid(int screen);
// *cursor 0 starts at the head, otherwise continues after that screen: stores the next screen's
// number and returns 1, or returns 0 at the end (also when the cursor names no screen).
// Requires: cursor not null.
int traverse_all_screens(int *cursor);
// The neighbour's number; -1 at either end or for a number that names no screen.
int get_screen_prev(int screen);
int get_screen_next(int screen);

// ---- Field accessors ----------------------------------------------------------------------------
// Getters of a number that names no screen (or -1) give -1 for integers, null for pointers and a
// zero time; setters do nothing then. Pointers are borrowed from the screen.

int get_screen_alive(int screen);
void set_screen_alive(int screen, int value);
int get_screen_screennum(int screen);
int get_screen_input_window(int screen);
void set_screen_input_window(int screen, int value);
int get_screen_last_window_refnum(int screen);
void set_screen_last_window_refnum(int screen, int value);
int get_screen_window_list(int screen);
void set_screen_window_list(int screen, int value);
int get_screen_visible_windows(int screen);
void set_screen_visible_windows(int screen, int value);
void set_screen_visible_windows_incr(int screen);
void set_screen_visible_windows_dec(int screen);
window_stack_stru *get_screen_window_stack(int screen);
void set_screen_window_stack(int screen, window_stack_stru *value);
// The setters of the streams close the previous stream when it differs, unless it is one of the
// process's standard streams. The screen owns the streams it is given.
FILE *get_screen_fpin(int screen);
void set_screen_fpin(int screen, FILE *value);
int get_screen_fdin(int screen);
void set_screen_fdin(int screen, int value);
FILE *get_screen_fpout(int screen);
void set_screen_fpout(int screen, FILE *value);
int get_screen_fdout(int screen);
void set_screen_fdout(int screen, int value);
int get_screen_control(int screen);
void set_screen_control(int screen, int value);
int get_screen_paneld_version(int screen);
InputLine *get_screen_input_line(int screen);
void set_screen_input_line(int screen, InputLine *value);
// The type of the newest waiting prompt; 0 when none waits.
int get_screen_prompt_list_type(int screen);
int get_screen_quote_hit(int screen);
void set_screen_quote_hit(int screen, int value);
struct timeval get_screen_last_press(int screen);
void set_screen_last_press(int screen, struct timeval value);
Key *get_screen_last_key(int screen);
void set_screen_last_key(int screen, Key *value);
int get_screen_columns(int screen);
void set_screen_columns(int screen, int value);
int get_screen_lines(int screen);
void set_screen_lines(int screen, int value);
int get_screen_old_columns(int screen);
void set_screen_old_columns(int screen, int value);
int get_screen_old_lines(int screen);
void set_screen_old_lines(int screen, int value);

// ---- Window slots -------------------------------------------------------------------------------
// The screen's windows from top to bottom, contiguous from slot 0. A screen of -1 or a number that
// names no screen does nothing and gives 0 (-1 where the result is a slot or a refnum).

// Shifts the used slots down by one and puts the window in slot 0; 0 when all slots are used.
int screen_add_window_first(int screen, int window);
// Puts the window in the first free slot; 0 when none is free.
int screen_add_window_last(int screen, int window);
// Puts the window at the existing window's slot (or the one after it), moving the rest down; 0
// when the existing window is absent or no slot is free.
int screen_add_window_before(int screen, int existing, int window);
int screen_add_window_after(int screen, int existing, int window);
// Frees every slot holding the window and closes the gaps; 1.
int screen_remove_window(int screen, int window);
// Closes the gaps so that the used slots are contiguous from slot 0; 1.
int screen_windows_squeeze(int screen);
// Shifts the slots from `location` down by one up to the first free slot and stores 0 at
// `location` for the caller to fill; 0 when no slot is free from `location` on.
int screen_windows_make_room_at(int screen, int location);
// The window's slot index; -1 when absent.
int screen_window_find(int screen, int window);
// Puts `new_window` in the slot of `old_window`; 0 when old_window is absent.
int screen_window_swap(int screen, int old_window, int new_window);
// Moves (or inserts) the window to slot `location`, keeping the others in order, then closes the
// gaps; 0, or -1 for a location outside 1..1000.
int screen_window_place(int screen, int location, int window);
// The refnum in the slot above (below); -1 at the top (bottom) or when the window is absent.
int screen_get_window_prev(int screen, int window);
int screen_get_window_next(int screen, int window);
// Yells the used slots; 1, or -1 for a number that names no screen.
int screen_window_dump(int screen);

// ---- Typed input --------------------------------------------------------------------------------

// The read callback do_screens, translate_user_input and add_wait_prompt live in term_input.h;
// callers that include this header see them.
#include "term_input.h"

#endif
