// file_handles.h: the files that scripts open, by refnum. A handle wraps one stream (a file opened
// by name, or one of a child process's three pipes); refnums count up from 1 and are never reused.
// The same write path serves the message targets "@N" (a handle), "@WN" (window N's log, -1 the
// session log) and "@LN" (refused).
//
// Texts of the byte-oriented calls are CTCP-quoted, so NUL and control bytes travel in a string.
// Engine thread only.
#ifndef ZELK_FILE_HANDLES_H
#define ZELK_FILE_HANDLES_H

#include <cstdint>
#include <cstdio>

struct zelk_loadfile;

// One open handle (the list is the module's).
struct FILE___ {
  int32_t id;          // the refnum given to scripts
  zelk_loadfile *elf;  // the stream; owned
  char *partial;       // the start of a line whose rest the stream did not have yet; owned
  FILE___ *next;
};

// Adds a handle for elf (which it then owns) and returns it.
FILE___ *new_file(zelk_loadfile *elf);

// Opens filename for reading in the current directory (compressed files are read through their
// decompressor); a file with any execute bit is refused. The refnum, or -1 after saying why.
int32_t open_file_for_read(const char *filename);
// Opens filename (~ expanded, made absolute when it exists) with the fopen mode. Refnum, or -1.
int32_t open_file_for_write(const char *filename, const char *mode);
// Starts path with argv (null-terminated, searched along PATH, no shell) on three pipes and gives
// each its handle. A static array of the three refnums (input, output, error), overwritten by the
// next call; null after saying why.
int32_t *open_exec_for_in_out_err(const char *path, char *const *argv);

// Writes text and a newline to a handle (window 0) or to window refnum's log (window 1; refnum
// -1 is the session log) and flushes. The characters written (strlen + 1), or -1.
int file_write(int window, int32_t refnum, const char *text);
// The same for a target "@N" or "@WN"; "@LN" and anything else give -1.
int target_file_write(const char *target, const char *text);
// Decodes the CTCP-quoted text and writes its bytes (kind 0 a handle, 1 a window log, 2 refused).
// The bytes written, or -1.
int file_writeb(int kind, int32_t refnum, const char *text);

// The next line without its newline, converted from the "scripts" encoding when it is not UTF-8.
// A new string: "" at the end, on a read error and for a refnum that names no handle.
char *file_read(int32_t refnum);
// Up to count bytes, CTCP-quoted; a new string, "" for no handle or a count below 0.
char *file_readb(int32_t refnum, int count);

// The stream's end-of-file and error indicators; -1 for no handle.
int file_eof(int32_t refnum);
int file_error(int32_t refnum);
// Back to the start; the error indicator afterwards, or -1.
int file_rewind(int32_t refnum);
// whence is "SET", "CUR" or "END" in any case. 0, or -1.
int file_seek(int32_t refnum, int64_t offset, const char *whence);
int64_t file_tell(int32_t refnum);
// Reads and drops up to count lines; the lines read, less one when at the end afterwards; -1 for
// no handle.
int file_skip(int32_t refnum, int count);
// Closes and forgets the handle: 0, or -1 for no handle.
int file_close(int32_t refnum);
// 1 when refnum is open, else 0.
int file_valid(int32_t refnum);
// The stream of an open handle, null when none (for fchmod and the like).
FILE *file_stream(int32_t refnum);

#endif
