// logfiles.h: the LOG log files, each collecting the displayed lines that concern its targets
// (nicks and channels), windows or servers, filtered by level.
//
// So far only the entry point that the window output path calls exists; no log file can be made.
// Writing a line to an open file is the session log's (sessionlog.h).
// Engine thread only.
#ifndef ZELK_LOGFILES_H
#define ZELK_LOGFILES_H

// Offers one displayed line (of window, on behalf of server, from target at level) to every log
// file. Nothing is kept; target may be null.
void add_to_logs(int window, int server, const char *target, int level, const char *line);

#endif
