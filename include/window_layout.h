// window_layout.h: sharing a screen's rows among its windows, the current window (globally and
// per screen), and moving windows between a screen and the invisible list: hide, show, swap, move,
// resize, the window stack, and the operations the key bindings call. The window record and lists
// are window.h's; the screens and their slot lists screen.h's.
//
// The WINDOW option handlers here take the acted-on window's refnum and the argument cursor (null
// for the minus form) and return the refnum that later options act on, 0 to stop the command.
//
// Engine thread only.
#ifndef ZELK_WINDOW_LAYOUT_H
#define ZELK_WINDOW_LAYOUT_H

#include <cstdint>

// One entry of a screen's window stack (WINDOW PUSH and POP), newest first.
struct window_stack_stru {
  int refnum;
  window_stack_stru *next;
};

// ---- Layout -------------------------------------------------------------------------------------

// Shares the screen's rows among its windows, hiding a window when they cannot all fit. Nothing
// in dumb mode.
void recalculate_windows(int screen);
// Recomputes top and bottom rows from the sizes and marks every body and status for redraw.
// Nothing for a negative screen.
void recalculate_window_positions(int screen);
// Grows (how 1: by amount; how 2: to amount) the window, taking the rows from the next window
// below that has them; says why and changes nothing when no window can give them.
void resize_window(int how, int refnum, int amount);

// ---- The current window -------------------------------------------------------------------------

// Makes the window current (0: the current window of the screen that had input last); -1 does
// nothing, a refnum of no window is said and changes nothing. Raises SWITCH_WINDOWS on a change.
void make_window_current_by_refnum(int refnum);
// Sets the current window without hooks or bookkeeping (-1 for a refnum of no window).
void make_window_current_informally(int refnum);
// Makes the window (0 or a refnum of no window: the screen's last window, else its first) the
// screen's current window and the current window. Nothing for a negative screen; panics when the
// screen has no windows or the candidate is dead or elsewhere.
void set_screens_current_window(int screen, int refnum);

// ---- Hiding, showing, swapping, moving ----------------------------------------------------------

// 1 when the window was hidden, 0 when refused (said to the user).
int hide_window(int refnum);
// Shows a hidden window on the current window's screen and makes it current.
void show_window(int refnum);
// Swaps the hidden window (0 or below: the first swappable hidden one) in for the visible one.
void swap_window(int visible, int hidden);
// Moves the window to the position (1 = top) on its screen.
void move_window_to(int refnum, int position);
// Takes a visible window off its screen; with `hide` it goes onto the invisible list, with
// `relayout` the screen is laid out again. A new current window is chosen when it was current.
void window_remove_from_screen(int refnum, int hide, int relayout);

// ---- Key-binding operations (key, argument string; both ignored) --------------------------------

void next_window(uint32_t key, char *string);
void previous_window(uint32_t key, char *string);
void swap_last_window(uint32_t key, char *string);
void swap_next_window(uint32_t key, char *string);
void swap_previous_window(uint32_t key, char *string);
void toggle_stop_screen(uint32_t key, char *string);
void unstop_all_windows(uint32_t key, char *string);

// ---- The WINDOW options' argument cursor --------------------------------------------------------

// Whether a word is left at *args (false for a null cursor).
bool window_arg_present(char **args);
// The next plain word cut off *args; null when none is left.
char *window_arg_word(char **args);

// ---- WINDOW options
// ------------------------------------------------------------------------------

int windowopt_back(int refnum, char **args);
int windowopt_balance(int refnum, char **args);
int windowopt_double(int refnum, char **args);
int windowopt_goto(int refnum, char **args);
int windowopt_grow(int refnum, char **args);
int windowopt_hide(int refnum, char **args);
int windowopt_hide_others(int refnum, char **args);
int windowopt_last(int refnum, char **args);
int windowopt_move(int refnum, char **args);
int windowopt_move_to(int refnum, char **args);
int windowopt_new(int refnum, char **args);
int windowopt_new_hide(int refnum, char **args);
int windowopt_next(int refnum, char **args);
int windowopt_pop(int refnum, char **args);
int windowopt_previous(int refnum, char **args);
int windowopt_refnum(int refnum, char **args);
int windowopt_refnum_or_swap(int refnum, char **args);
int windowopt_show(int refnum, char **args);
int windowopt_show_all(int refnum, char **args);
int windowopt_shrink(int refnum, char **args);
int windowopt_size(int refnum, char **args);
int windowopt_swap(int refnum, char **args);
int windowopt_toplines(int refnum, char **args);

#endif
