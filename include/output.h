// output.h: the single door through which every module prints a line for the user: protocol
// traffic, command results, warnings, script errors and failing system calls. Each entry point
// formats printf-style, writes the line to the session log (sessionlog.h) and hands it to
// add_to_screen (routing.h), which picks the window from the innermost output context
// (output_context.h). A formatted line holds at most 20480 bytes; longer text is cut there.
//
// Choosing the window and drawing are the window layer's; this module also keeps the switch that
// silences ordinary output, the full-screen start of the terminal and the MESG command.
// Engine thread only. Every entry point may be re-entered from the YELL hook it raises.
#ifndef ZELK_OUTPUT_H
#define ZELK_OUTPUT_H

#include <cstdarg>
#include <cstdio>
#include <string>

// Raised by one around the display step of privileged_yell; routing lets such output through.
extern int privileged_output;

// ---- Printing -----------------------------------------------------------------------------------
// A null format does nothing. No entry point fails or keeps its arguments.

// The text of a format and its arguments as the entry points make it, cut at the longest line.
std::string formatted(const char *format, va_list args);

// An ordinary message after the banner (SET BANNER and a blank, none when BANNER is unset); shown
// while window_display is on.
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The formatted text only; shown while window_display is on.
void put_it(const char *format, ...) __attribute__((format(printf, 1, 2)));
// With a file: the formatted text and a newline are written there, whatever window_display says.
// Without (null): as put_it.
void file_put_it(FILE *file, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Shows the caller's ready text as it stands (not formatted, not cut), always. Null does nothing.
void put_echo(const char *text);
// The banner say puts in front of its text, without the blank: a new string the caller frees,
// "" when SET BANNER is unset.
char *output_banner();
// A warning: offered to the YELL hook first, shown (always) unless the hook suppresses it.
void yell(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Shown whatever suppresses ordinary output (internal reports such as allocator failures).
void privileged_yell(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A script error: first where in the loaded scripts it arose, then the text, offered to the YELL
// hook and shown always, whatever the hook answers.
void my_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A failing system or network call, on behalf of `server` (a refnum; anything that is not a valid
// server leaves from_server alone). Printed after the banner and " INFO -- " at level SYSERR,
// offered to the YELL hook first; nothing at all while window_display is off.
void syserr(int server, const char *format, ...) __attribute__((format(printf, 2, 3)));

// ---- The window-display switch ------------------------------------------------------------------
// Non-zero means ordinary output (say, put_it, syserr, file_put_it without a file) is shown;
// initially 1.

int get_window_display();
// Sets the flag; returns 0.
int set_window_display(int flag);
// Sets the flag and returns its old value, so that a caller running commands silently can put it
// back.
int swap_window_display(int flag);

// ---- Screens ------------------------------------------------------------------------------------

// The full-screen start of the terminal: the main screen and its first window. Returns 0, or -1
// when the terminal cannot start (the caller then runs on plain standard output).
int init_screen();
// Clears and redraws every screen and clears need_redraw (screen.h).
void redraw_all_screens();
// The window-change signal's function and the REFRESH_SCREEN key action: both only ask the main
// loop for a redraw.
void sig_refresh_screen(int sig);
void refresh_screen();

// ---- The MESG command ---------------------------------------------------------------------------

// MESG [y|n]: shows or sets whether others may write to the terminal on descriptor 2 (its
// group-write bit). Failures are yelled. Requires: args may be null; nothing is kept.
void extern_write(const char *command, char *args, const char *subargs);

// ---- Seams --------------------------------------------------------------------------------------

// What printing reaches outside this module, for tests to stand in for: the ON hooks (do_hook)
// and the window layer (add_to_screen).
struct OutputOutside {
  int (*hook)(int which, const char *format, ...);
  void (*screen)(const char *text);
};
extern OutputOutside output_outside;

#endif
