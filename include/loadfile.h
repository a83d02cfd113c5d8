// loadfile.h: reading script files. A zelk_loadfile wraps one C library stream, either a file
// opened by name or the read end of a decompressor's output pipe (files.h makes those). Loading
// reads a whole file into memory once (slurp_elf_file); the loaders then walk the text with the
// in-memory readers string_fgetc and string_fgets, which advance a cursor and a count of bytes
// left that the caller owns.
//
// Finding files along a path and starting decompressors are files.h's; what the text means is the
// loaders' (load.h). Engine thread only.
#ifndef ZELK_LOADFILE_H
#define ZELK_LOADFILE_H

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>

struct zelk_loadfile {
  FILE *fp;     // the stream; null once it could not be opened
  int32_t eof;  // 0 when made; the readers ask the stream instead
};

// ---- The handle ---------------------------------------------------------------------------------

// A new handle (client allocator; free it with new_free after zelk_fclose) with filename opened in
// the fopen mode, non-blocking and close-on-exec: a FIFO or device that has nothing now gives a
// failed read or write, never a wait. Null when the file cannot be opened: with do_error, "Cannot
// open file %s: %s" is yelled first.
zelk_loadfile *zelk_fopen(const char *filename, const char *mode, int do_error);

// The next byte of the stream; -1 at its end or when the handle has no stream.
int zelk_fgetc(zelk_loadfile *elf);
// fgets into s (at most n - 1 bytes and a zero byte); null at the end or without a stream.
char *zelk_fgets(char *s, int n, zelk_loadfile *elf);
// The stream's end-of-file state; 1 without a stream.
int zelk_feof(zelk_loadfile *elf);
// Closes the stream (the handle stays allocated and stream-less); fclose's result, -1 without a
// stream.
int zelk_fclose(zelk_loadfile *elf);

// stat of filename into statbuf: 0, or -1 when it cannot be examined.
int64_t zelk_stat(const char *filename, struct stat *statbuf);

// ---- Whole files in memory ----------------------------------------------------------------------

// Reads the rest of the stream into *file_contents (a client block, resized; it may start null),
// always followed by a zero byte, and stores the number of bytes read in *file_contents_size.
// Returns that count; -1 when elf or file_contents is null. A failed read stores a zero byte in
// place of the byte; reading gives up on a stream that keeps failing.
int64_t slurp_elf_file(zelk_loadfile *elf, char **file_contents, int64_t *file_contents_size);

// 1 when no byte is left (the count is 0 or less), else 0.
int string_feof(const char *file_contents, int64_t file_contents_size);

// The byte at the cursor as a signed char widened to int (0x80-0xFF give -128 to -1), cursor and
// count advanced; -1 when no byte is left.
int string_fgetc(const char **file_contents, int64_t *file_contents_size);

// Takes the next line (up to and including its newline; a byte 0xFF also ends it and is dropped)
// and stores at most buffer_size bytes of it and a zero byte; the rest of a longer line is
// consumed and dropped. Returns the bytes stored, the zero byte included; 0 when nothing was left.
// Requires: buffer holds buffer_size + 1 bytes.
int64_t string_fgets(char *buffer, int64_t buffer_size, const char **file_contents,
                     int64_t *file_contents_size);

#endif
