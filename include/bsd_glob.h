// bsd_glob.h: file-name patterns expanded into paths, sorted within each pattern that the braces
// give ({a,b}), directories marked with a trailing "/", and matching without regard to case on
// request (the C library's glob has no such flag). *, ? and [...] match within one path element; a leading "."
// is matched only by a "." in the pattern; a backslash quotes the next character.
//
// Engine thread only.
#ifndef ZELK_BSD_GLOB_H
#define ZELK_BSD_GLOB_H

#include <cstddef>

// Flags.
inline constexpr int kGlobMark = 0x1;         // a "/" after each directory
inline constexpr int kGlobBrace = 0x2;        // {a,b} expands to a and b
inline constexpr int kGlobInsensitive = 0x4;  // letters match either case

// Results below 0.
inline constexpr int kGlobNoSpace = -1;  // out of memory
inline constexpr int kGlobAborted = -2;  // the error callback asked to stop
inline constexpr int kGlobNoMatch = -3;  // nothing matched

struct glob_t_ {
  size_t gl_pathc;  // number of paths
  char **gl_pathv;  // the paths (client allocator), gl_pathc of them and a null
};

// Called with a directory that cannot be read and its errno; non-zero stops the expansion.
using GlobErrorCallback = int (*)(const char *path, int error);

// Expands pattern into *result (which bsd_globfree releases, also after a failure). 0, or one
// of the negative results above.
int bsd_glob(const char *pattern, int flags, GlobErrorCallback error, glob_t_ *result);
void bsd_globfree(glob_t_ *result);

#endif
