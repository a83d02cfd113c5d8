// screen.h: screens, that is terminals with their windows, input line and prompts, and the
// translation of typed bytes into key input. Screens are named by number; -1 means none.
//
// So far only the entry points that start-up and the main loop call exist; no screen is made.
// Engine thread only, except need_redraw (see there).
#ifndef ZELK_SCREEN_H
#define ZELK_SCREEN_H

// The main screen's number; -1 before it exists.
extern int main_screen;

// Set to 1 (by the front-end thread after a resize, or by a refresh request) to ask the main loop
// to redraw every screen; cleared by redraw_all_screens. A single word written by one thread and
// read by the other.
extern volatile int need_redraw;

// The mangle mask (display_line.h) every display line is normalised with; SET MANGLE_DISPLAY sets
// it.
extern int display_line_mangler;

// Routes one finished output line to its window (by the innermost output context) and shows it.
// With no window yet, the line and a newline go to standard output. The text is not kept.
void add_to_screen(const char *text);

// Creates a screen with its channels to the front end; returns its number, or -1 on failure.
int create_new_screen();

// Feeds one byte typed at the terminal to the key handling.
void translate_user_input(unsigned char byte);

// Pushes a prompt on the current screen: `type` 1 reads a line, 2 one key; `echo` 0 hides what is
// typed. `func(data, answer)` gets a copy of `data` and the answer.
void add_wait_prompt(const char *prompt, void (*func)(char *data, const char *answer),
                     const char *data, int type, int echo);

#endif
