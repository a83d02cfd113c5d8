// window_options.h: the WINDOW options that set a window's display, scrolling, hold, lastlog,
// log, notification, status-bar and top-line properties, plus ECHO, MENU, NUMBER and the screen
// options (CREATE, DELETE, PUSH, STACK, SCREEN_DEBUG). The WINDOW command's word loop and its
// option table are window_command.h's; the one-line listing and the description of a window are
// window_listing.h's.
//
// Every handler takes the acted-on window's refnum and a cursor into the remaining arguments (null
// for the option written with a leading "-"), consumes what it needs, and returns the refnum
// later options act on, 0 when it refused (the command then stops). Refusals are said.
// Engine thread only.
#ifndef ZELK_WINDOW_OPTIONS_H
#define ZELK_WINDOW_OPTIONS_H

#include <cstdint>

// "OFF" and "ON", indexed by a boolean: every "is" message shows a flag with them.
extern const char *const onoff[2];

// Takes ON, OFF or TOGGLE off *args into *flag, saying "Window NAME is ..." with the value. 1 when
// stored; 0 with no cursor, no word (the value is said) or another word (said).
int get_boolean(const char *name, char **args, int16_t *flag);
// Takes a number off *args into *value: 1, or 0 after "NAME: You must specify a number".
int get_number(const char *name, char **args, long *value);

int windowopt_beep_always(int refnum, char **args);
int windowopt_clearlevel(int refnum, char **args);
int windowopt_clearregex(int refnum, char **args);
int windowopt_create(int refnum, char **args);
int windowopt_delete(int refnum, char **args);
int windowopt_describe(int refnum, char **args);
int windowopt_echo(int refnum, char **args);
int windowopt_fixed(int refnum, char **args);
int windowopt_flush(int refnum, char **args);
int windowopt_flush_scrollback(int refnum, char **args);
int windowopt_hold_interval(int refnum, char **args);
int windowopt_hold_mode(int refnum, char **args);
int windowopt_hold_slider(int refnum, char **args);
int windowopt_indent(int refnum, char **args);
int windowopt_killable(int refnum, char **args);
int windowopt_lastlog(int refnum, char **args);
int windowopt_lastlog_level(int refnum, char **args);
int windowopt_log(int refnum, char **args);
int windowopt_logfile(int refnum, char **args);
int windowopt_log_mangle(int refnum, char **args);
int windowopt_log_rewrite(int refnum, char **args);
int windowopt_menu(int refnum, char **args);
int windowopt_notified(int refnum, char **args);
int windowopt_notify(int refnum, char **args);
int windowopt_notify_level(int refnum, char **args);
int windowopt_notify_name(int refnum, char **args);
int windowopt_number(int refnum, char **args);
int windowopt_push(int refnum, char **args);
int windowopt_rebuild_scrollback(int refnum, char **args);
int windowopt_scratch(int refnum, char **args);
int windowopt_screen_debug(int refnum, char **args);
int windowopt_scroll(int refnum, char **args);
int windowopt_scrolladj(int refnum, char **args);
int windowopt_scrollback(int refnum, char **args);
int windowopt_scroll_backward(int refnum, char **args);
int windowopt_scroll_end(int refnum, char **args);
int windowopt_scroll_forward(int refnum, char **args);
int windowopt_scroll_lines(int refnum, char **args);
int windowopt_scroll_start(int refnum, char **args);
int windowopt_search_back(int refnum, char **args);
int windowopt_search_forward(int refnum, char **args);
int windowopt_skip(int refnum, char **args);
int windowopt_stack(int refnum, char **args);
int windowopt_status_format(int refnum, char **args);
int windowopt_status_format1(int refnum, char **args);
int windowopt_status_format2(int refnum, char **args);
int windowopt_status_prefix_when_current(int refnum, char **args);
int windowopt_status_prefix_when_not_current(int refnum, char **args);
int windowopt_status_special(int refnum, char **args);
int windowopt_swappable(int refnum, char **args);
int windowopt_topline(int refnum, char **args);
int windowopt_unclear(int refnum, char **args);

#endif
