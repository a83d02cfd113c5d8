// status_expandos.h: the values the status-bar expandos stand for. Each value function takes
// (window refnum, map, key) and returns the text that the expando of that map and key inserts
// into the line: the nickname, channel, modes, server, away and hold marks, the clock, the
// activity of the window, the user's own STATUS_USER texts and so on. Many of them fill a
// sub-format (a STATUS_* SET variable whose own "%" key the compiler turned into "%s").
//
// Compiling templates, the expando table that binds keys to these functions and building and
// drawing the finished line are status.h's; the values themselves come from the window, screen,
// server, channel and timer modules. Status bars are part of the window layer, so the functions
// read the window record directly.
//
// Returned texts are never null ("" for nothing) and are borrowed: a text stays valid until the
// next call of the same function (most return a SET variable's value or a buffer of their own).
//
// Engine thread only.
#ifndef ZELK_STATUS_EXPANDOS_H
#define ZELK_STATUS_EXPANDOS_H

// ---- Sub-formats --------------------------------------------------------------------------------

// The sub-formats as the compiler last converted them (client allocator; null = unset, which
// makes the value function that fills it show nothing). Owned by the status compiler.
extern char *notify_format;
extern char *sp_format;
extern char *server_format;
extern char *nick_format;
extern char *mail_format;
extern char *cpu_saver_format;
extern char *channel_format;
extern char *hold_lines_format;
extern char *clock_format;
extern char *query_format;
extern char *umode_format;
extern char *mode_format;

// ---- Value functions ----------------------------------------------------------------------------
// Each: (window refnum, map, key) -> borrowed text, "" when the expando shows nothing. While SET
// STATUS_DOES_EXPANDOS is on, every value that did not come from the user's own settings is
// escaped so that the expansion of the finished line shows it literally.

const char *status_nickname(int window, short map, char key);
const char *status_sequence_point(int window, short map, char key);
const char *status_server(int window, short map, char key);
const char *status_server_status(int window, short map, char key);
const char *status_network(int window, short map, char key);
const char *status_query_nick(int window, short map, char key);
const char *status_insert_mode(int window, short map, char key);
const char *status_overwrite_mode(int window, short map, char key);
const char *status_user(int window, short map, char key);
const char *status_version(int window, short map, char key);
const char *status_window_prefix(int window, short map, char key);
const char *status_notify_windows(int window, short map, char key);
const char *status_refnum(int window, short map, char key);
const char *status_refnum_real(int window, short map, char key);
const char *status_clock(int window, short map, char key);
const char *status_mode(int window, short map, char key);
const char *status_umode(int window, short map, char key);
const char *status_chanop(int window, short map, char key);
const char *status_ssl(int window, short map, char key);
const char *status_hold_lines(int window, short map, char key);
const char *status_hold(int window, short map, char key);
const char *status_channel(int window, short map, char key);
const char *status_voice(int window, short map, char key);
const char *status_mail(int window, short map, char key);
const char *status_away(int window, short map, char key);
const char *status_holdmode(int window, short map, char key);
const char *status_oper(int window, short map, char key);
const char *status_window(int window, short map, char key);
const char *status_dcc_all(int window, short map, char key);
const char *status_cpu_saver_mode(int window, short map, char key);
const char *status_position(int window, short map, char key);
const char *status_scrollback(int window, short map, char key);
const char *status_swappable(int window, short map, char key);
const char *status_dcc(int window, short map, char key);
const char *status_windowspec(int window, short map, char key);
const char *status_scroll_info(int window, short map, char key);
const char *status_activity(int window, short map, char key);
// The fixed texts: "%", "TEST", and the form feed that marks where the right-justified part of
// the line begins.
const char *status_percent(int window, short map, char key);
const char *status_test(int window, short map, char key);
const char *status_right_justify(int window, short map, char key);
// The filler of unused slots: "".
const char *status_null_function(int window, short map, char key);

#endif
