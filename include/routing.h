// routing.h: where a finished output line goes. add_to_screen picks the window from the innermost
// output context (its target window, else its sender and level, else the server's windows);
// add_to_window carries the line through the WINDOW hook, SET OUTPUT_REWRITE, the window log and
// the LOG files, the lastlog, normalisation and line breaking into the window's display list and
// onto the terminal, and tells the user about output in hidden windows. In the plain
// standard-output mode (dumb_mode) lines go to standard output instead.
//
// Keeping the display lines is display_list.h's, the cells the terminal's (term.h); what a line
// says and the session log are the output layer's (output.h).
// Engine thread only.
#ifndef ZELK_ROUTING_H
#define ZELK_ROUTING_H

#include <cstdint>

// The mangle mask (display_line.h) every display line is normalised with; SET MANGLE_DISPLAY sets
// it.
extern int display_line_mangler;

// Routes one finished output line to its window and shows it. With no window at all, the line
// and a newline go to standard output. The text is not kept.
void add_to_screen(const char *text);
// Shows one line in the window (a refnum; 0 = the current window): hooks, rewrite, logs,
// lastlog, display list and terminal. The text is not kept.
void add_to_window(int window, const char *text);
// Draws one display line at the window's cursor, scrolling the window's rows first when it is
// full, and advances the cursor. Panics when the window is full while holding or scrolled back.
void rite(int window, const char *line);
// Breaks the line for the window's columns and appends its display lines without drawing them
// (a rebuild from the lastlog); each carries lastlog_refnum.
void add_to_window_scrollback(int window, const char *text, int64_t lastlog_refnum);
// Redraws the body of a visible window from the view that lies farthest back, with its top
// lines; nothing for a hidden window, a refnum of no window or in dumb mode.
void repaint_window_body(int window);

// What routing reaches outside this module that tests stand in for: the WINDOW and
// WINDOW_NOTIFIED hooks (do_hook).
struct RoutingOutside {
  int (*hook)(int which, const char *format, ...);
};
extern RoutingOutside routing_outside;

#endif
