// debuglog.h: the debug log. The DEBUGLOG command opens and closes "debug.log" in the current
// directory, and debuglog() appends one time-stamped line to it while it is open, flushed at once
// so that the file is complete even if the client dies. Which switches make code trace is the
// debug switches' (xdebug.h).
//
// A typed password must never reach the file. debuglog() drops every line in which a word names a
// password-bearing command (debuglog_line_has_secret), and code that handles a secret where the
// text does not say so (an OPER command's arguments, the answer to a prompt with echo off, the
// server password) brackets that work with debuglog_hold_secret and debuglog_release_secret.
//
// Engine thread only.
#ifndef ZELK_DEBUGLOG_H
#define ZELK_DEBUGLOG_H

#include <cstdio>

// The open debug log; null while the log is off.
extern FILE *debuglogf;

// The DEBUGLOG command: DEBUGLOG [ON|OFF]; without an argument it says whether the log is on.
// Failure to open the file is yelled. Requires: args writable; subargs may be null.
void debuglogcmd(const char *command, char *args, const char *subargs);

// Appends "[YYYY-MM-DD HH:MM:SS.mmmm] " and the formatted text as one line. Returns -1 when the
// log is off, 0 when the line was written or held back as a secret.
int debuglog(const char *format, ...) __attribute__((format(printf, 1, 2)));

// 1 when line holds a word (a run of ASCII letters) that is PASS, OPER, IDENTIFY, REGISTER, GHOST
// or ENCRYPT in any case, so that what follows it may be a password or key ("PASS x", "/oper nick
// pw", "PRIVMSG NickServ :IDENTIFY pw", "NS GHOST nick pw", a trace "str [encrypt nick key]");
// else 0 (0 for null).
int debuglog_line_has_secret(const char *line);

// While at least one hold is open, debuglog() writes nothing. Every hold must be released once;
// a release without a hold panics.
void debuglog_hold_secret();
void debuglog_release_secret();

// Non-zero while a hold is open. The traces that show text on the screen (the debug switches)
// stay quiet then too.
int debuglog_secret_held();

// A hold for a scope, taken only when `hold` is true; released also when a panic unwinds.
struct DebuglogSecretHold {
  explicit DebuglogSecretHold(bool hold) : held(hold) {
    if (held) debuglog_hold_secret();
  }
  ~DebuglogSecretHold() {
    if (held) debuglog_release_secret();
  }
  DebuglogSecretHold(const DebuglogSecretHold &) = delete;
  DebuglogSecretHold &operator=(const DebuglogSecretHold &) = delete;
  bool held;
};

#endif
