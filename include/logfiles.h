// logfiles.h: the LOG log files. Each collects the displayed lines that concern its targets (nicks
// and channels, a TARGETS log), its windows (a WINDOWS log) or its servers (a SERVERS log),
// filtered by message level, each line optionally mangled and rewritten. Logs are made, changed,
// listed and removed with the LOG command and $logctl(); the window output path offers every
// displayed line to add_to_logs.
//
// Opening, closing and writing a file is the session log's (sessionlog.h); which window a line is
// shown in is the routing's. Engine thread only.
#ifndef ZELK_LOGFILES_H
#define ZELK_LOGFILES_H

#include <cstdio>

// Offers one displayed line (of window, an internal refnum, on behalf of server, from target at
// level) to every log file; target may be null. A rewrite that runs script code may change the
// logs meanwhile.
void add_to_logs(int window, int server, const char *target, int level, const char *line);

// Closes every open LOG file (each gets its closing line), at exit.
void close_all_logfiles();

// When fp is the open file of a LOG: forgets it (the caller closes it), turns the LOG off and
// returns its file name (borrowed; valid until the LOG changes). Else null.
const char *logfile_give_up_file(FILE *fp);

// The LOG command: options in order, each acting on the current log (NEW, REFNUM or a log's
// refnum or name chooses it); no words lists the logs. Requires: args writable or null.
void logcmd(const char *command, char *args, const char *subargs);

// $logctl(NEW | LAST_CREATED | REFNUMS [ACTIVE|INACTIVE] | REFNUM desc | ADD desc targets |
// DELETE desc targets | GET desc field | SET desc field value | MATCH text | PMATCH pattern |
// CURRENT). Returns a new string (the caller frees it), "" for anything not understood.
// Requires: input writable.
char *logctl(char *input);

#endif
