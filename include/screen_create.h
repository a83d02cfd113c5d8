// screen_create.h: further screens (WINDOW CREATE). The client starts the extra-screen program
// (SET PANELD_PATH, built here as zelk5-paneld4) inside screen, tmux or an X terminal (SET
// PANELD_TYPE, else the environment's STY, TMUX or DISPLAY); the program connects back twice to a
// listener on the loopback address, first the data connection (the screen's input and output),
// then the control connection ("version=", "geom=" and "tty=" lines, read by do_screens in
// term_input.h). Drawing on the new screen is screen_term.h's.
//
// Only the program the client started is let in: it is given a one-time random token in a file
// that only the client's user can read (mode 0600 in a private directory, named on its command
// line), and each connection must open with that token and a newline before anything else. A
// connection that does not is closed unanswered and the wait goes on for the right one.
//
// Engine thread only. The call waits for the program (at most 10 seconds per connection) with
// nothing else running.
#ifndef ZELK_SCREEN_CREATE_H
#define ZELK_SCREEN_CREATE_H

#include <string>

// Creates a new screen with its first window and returns the window's refnum; -1 after saying or
// yelling why it could not (a half-made screen is killed again).
int create_additional_screen();

// The program create_additional_screen starts for the configured SET PANELD_PATH: the configured
// path itself, except when it is the setting's default and nothing executable is there; then
// zelk5-paneld4 in `exe_dir` (the running executable's directory) when that one is executable.
std::string paneld_program(const char *configured, const std::string &exe_dir);

#endif
