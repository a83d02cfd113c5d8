// output.h: the single door through which every module prints a line for the user. Each entry
// point formats printf-style and hands the text on to the session log and the windows.
//
// Until the window layer exists, lines go to standard output, one per call.
// Engine thread only.
#ifndef ZELK_OUTPUT_H
#define ZELK_OUTPUT_H

// Raised by one around the display step of privileged_yell; routing lets such output through.
extern int privileged_output;

// An ordinary message, after the banner prefix; shown while window_display is on.
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The formatted text only; shown while window_display is on.
void put_it(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A warning: offered to the YELL hook first, shown unless the hook suppresses it.
void yell(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Shown whatever suppresses ordinary output (internal reports such as allocator failures).
void privileged_yell(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A script error: shown always, after the YELL hook.
void my_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A failing system or network call, on behalf of `server` (-1 or -2 when none).
void syserr(int server, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Sets the window-display flag (non-zero: ordinary output is shown; initially 1) and returns its
// old value, so that a caller running commands silently can put it back.
int swap_window_display(int flag);

// The full-screen start of the terminal: the main screen and its first window. Returns 0, or -1
// when the terminal cannot start (the caller then runs on plain standard output).
int init_screen();
// Clears and redraws every screen and clears need_redraw (screen.h).
void redraw_all_screens();
// The window-change signal's function: asks the main loop for a redraw.
void sig_refresh_screen(int sig);

#endif
