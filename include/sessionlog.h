// sessionlog.h: the session log, one file that receives every line the client shows, opened and
// closed with SET LOG and named by SET LOGFILE. The same open, close and write operations serve
// the window logs and the LOG files, which pass their own file slot and options.
//
// What reaches the log is the output layer's choice (output.h); a log's targets, levels and
// refnums belong to the LOG files. Every line is flushed as it is written, so nothing is lost
// when the client ends.
// Engine thread only.
#ifndef ZELK_SESSIONLOG_H
#define ZELK_SESSIONLOG_H

#include <cstdio>

struct builtin_variable;

// The open session log; null while SET LOG is off.
extern FILE *irclog_fp;
// The refnum of the LOG whose line is being written (for $logctl(CURRENT)); -1 outside.
extern int current_log_refnum;
// Non-zero while a command prints without logging: add_to_log then writes nothing.
extern int inhibit_logging;
// The mangle mask of SET MANGLE_LOGFILES (its change callback sets it); 0 for none.
extern int logfile_line_mangler;

// Opens `name` for appending into the empty slot *fp (the file only ever readable by its owner),
// writes the started banner and says "Starting logfile %s"; a banner that cannot be written says
// "Couldn't write to logfile %s: %s" and the file is not kept. A name wrapped in double quotes
// loses them. Every refusal is said and leaves *fp null; an occupied slot says "Logging is already
// on" and is kept. Requires: name not null.
void open_log(const char *name, FILE **fp);
// Writes the ended banner, closes *fp, clears it and says "Logfile ended". Nothing when *fp is
// null.
void close_log(FILE **fp);
// Writes the ended banner to every open log with only async-signal-safe calls (the names of days
// and months are the C locale's), for a process that ends without its exit routine.
void write_closing_lines();
// open_log when flag is non-zero, else close_log.
void do_log(int flag, const char *name, FILE **fp);

// The change callbacks of SET LOG (opens or closes the session log; a failed open turns the cell
// back to OFF) and SET LOGFILE (moves an open session log to the new name; unset, turns LOG off).
void logger(builtin_variable *value);
void set_logfile(builtin_variable *value);

// Writes one line and a newline to the open log `fp` and flushes it. `refnum` is the LOG's (-1
// for none), `window_refnum` the window the line belongs to, `mangle` a mangle mask (0: the
// session log's), `rewrite` an expression whose expansion is written instead (null: SET
// LOG_REWRITE). Does nothing when fp is null, while inhibit_logging is set, or for output made
// while a line is being written (a rewrite that prints). A failed write closes the log it was made
// to (the session log turns LOG off, a window's log its LOG switch, a LOG file its STATUS) and
// says once
// "Couldn't write to logfile %s: %s -- logging turned off" with the name and the system's reason.
void add_to_log(int refnum, FILE *fp, int window_refnum, const char *line, int mangle,
                const char *rewrite);

#endif
