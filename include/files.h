// files.h: file names and outside programs. Expands a leading ~, makes names absolute and
// canonical, searches colon-separated paths, opens script files that may be compressed (through
// gunzip, uncompress or bunzip2 found on the PATH), and runs a program with pipes, either feeding
// it text and collecting its answer or handing back its three standard streams.
//
// Programs are started with fork and execv/execvp and an argument vector, never through a shell,
// so no file name is ever parsed as shell text. Paths are never cut short: a name that does not fit
// in kPathBufferSize bytes is an error. Reading the streams is loadfile.h's.
//
// Engine thread only.
#ifndef ZELK_FILES_H
#define ZELK_FILES_H

#include <dirent.h>
#include <sys/stat.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

struct zelk_loadfile;

// The size of every path buffer that the functions below fill.
inline constexpr size_t kPathBufferSize = PATH_MAX;

// ---- Names --------------------------------------------------------------------------------------

// Copies str into result with a leading "~" or "~/" replaced by the home directory and "~user/"
// (or "~user") by that user's home directory. Returns 0; -1 when the user is unknown or the result
// does not fit. Requires: result holds kPathBufferSize bytes.
int expand_twiddle(const char *str, char *result);

// expand_twiddle, then the canonical absolute path (realpath) of an existing name. 0, or -1.
// Requires: result holds kPathBufferSize bytes.
int normalize_filename(const char *str, char *result);
// The same for a file that may not exist yet: then its directory must normalise, and the result is
// that directory's path with the file's name. 0, or -1.
int normalize_new_filename(const char *str, char *result);
// The name of the directory entry itself, for calls that act on a link and not on its target:
// expand_twiddle, then only the directory part made canonical, the last element kept as given
// (trailing slashes dropped). 0, or -1 when the directory does not normalise or it does not fit.
int normalize_entry_filename(const char *str, char *result);

// A name holding "/" that exists is copied unchanged; otherwise each element of the colon-separated
// path is tried as element "/" name, expanded and made absolute, and the first that exists is
// copied. 0 on success; -1 when none exists or path is null. Requires: result holds
// kPathBufferSize bytes.
int path_search(const char *name, const char *path, char *result);

// 1 when the expanded, absolute name can be examined, else 0.
int file_exists(const char *name);
// The size in bytes of the expanded, absolute name; -1 when it cannot be examined.
int64_t file_size(const char *name);
// 1 when the expanded, absolute name is a directory, else 0.
int isdir(const char *name);

// 1 when the entry read from directory is a directory: from the entry's type when it says
// directory or regular file, else by examining directory/name (0 when that fails).
int isdir2(const char *directory, const struct dirent *entry);

// ---- Opening script files -----------------------------------------------------------------------

// Opens *name for reading: the name as given and then with ".gz", ".Z", ".z" and ".bz2" appended,
// each along path (path_search); a compressed one is read through its decompressor. On success
// *name (a dynamic string) is replaced by the full path found, statbuf (may be null) holds its
// status, and a new handle is returned (close with zelk_fclose, free with new_free). Null when it
// cannot be opened; with do_error the reason is yelled ("File not found: %s" and the others).
zelk_loadfile *uzfopen(char **name, const char *path, int do_error, struct stat *statbuf);

// Runs executable with the arguments "-d", "-c" and filename, its standard output piped back, and
// returns a new handle reading that output; null after yelling "Cannot start decompression: %s\n".
zelk_loadfile *open_compression(const char *executable, const char *filename);

// ---- Running programs ---------------------------------------------------------------------------

// In a child between fork and exec (both only make system calls): child_dup puts fd on the
// standard descriptor target, kept open across exec; child_close_descriptors has every descriptor
// from 3 up closed at exec, so that no socket, file or pipe of the client reaches the program;
// child_drop_privileges sets the group and user ids to the real ones, and ends the child with
// status 127 when it cannot.
void child_dup(int fd, int target);
void child_close_descriptors();
void child_drop_privileges();

// Runs executable (a path, or a name searched along PATH) with args (argv, null-terminated; args[0]
// is the program's own name), writes the *len bytes of input to its standard input and collects
// its standard output until it closes it. Returns a new block (client allocator) holding the
// output followed by a zero byte, its length without the zero byte in *len; null after saying why
// when the pipes, the process or the wait fail.
char *exec_pipe(const char *executable, const char *input, size_t *len, char *const *args);

// Starts executable (searched along PATH) with args (argv, null-terminated) on three pipes.
// Returns a static array (overwritten by the next call) of the child's standard input, open for
// writing without waiting (what the pipe cannot take now fails), and its standard output and
// error, open for reading; the caller closes them. Null after
// saying why. The child is not recorded anywhere.
FILE **open_exec(const char *executable, char *const *args);

#endif
