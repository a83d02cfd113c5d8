// pmlog.h: the front end's diagnostic log "vintrel.log" in the current directory, one line per
// call, kept for finding out how far a start-up got. Best effort: a line that cannot be written
// is dropped.
//
// Any thread.
#ifndef ZELK_PMLOG_H
#define ZELK_PMLOG_H

// Appends the formatted text and a line feed to "vintrel.log"; opens and closes the file each time.
void pmlog(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
