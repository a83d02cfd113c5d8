// sdbm.h: a small key/value database in two files with dynamic hashing. NAME.pag holds the hash
// buckets as 1024-byte pages of packed key/value pairs; NAME.dir is a bitmap of the buckets that
// have split. Keys and values are byte strings of a given length. The file format is fixed: files
// written by one build are read by another.
//
// Handing databases to scripts as numbered handles is dbhandle.h's. Every change is written
// through to both files at once. A handle caches one page: a datum returned by a fetch or a walk
// points into it and stays valid only until the next call on the handle, and a walk must not be
// interleaved with other calls on the same handle.
//
// Engine thread only (or one thread per handle).
#ifndef ZELK_SDBM_H
#define ZELK_SDBM_H

#include <cstdint>

// A byte string; the null datum has dptr null. A key is "bad" when dptr is null or dsize <= 0.
struct sdbm_datum {
  char *dptr;
  int dsize;
};

// An open database (private to the module).
struct SDBM;

// Store modes.
inline constexpr int SDBM_INSERT = 0;
inline constexpr int SDBM_REPLACE = 1;

// The longest key and value together.
inline constexpr int kSdbmPairMax = 1008;

// Opens (with open(2) flags and mode; O_WRONLY is taken as O_RDWR, O_RDONLY makes a read-only
// handle) file.pag and file.dir. Returns a new handle (release it with sdbm_close), or null with
// errno set: EINVAL for a null or empty name, else the open or stat failure's.
SDBM *sdbm_open(const char *file, int flags, int mode);

// Closes both files and releases the handle; a null db sets errno EINVAL.
void sdbm_close(SDBM *db);

// The value stored under key, pointing into the handle's page; the null datum when the key is
// absent, on a bad argument (errno EINVAL) or an I/O failure (recorded, see sdbm_error).
sdbm_datum sdbm_fetch(SDBM *db, sdbm_datum key);

// Stores val under key. Returns 0 when stored; 1 when flags is SDBM_INSERT and the key exists
// (nothing changes); -1 with errno EINVAL (null db, bad key, negative value size, key and value
// over kSdbmPairMax), EPERM (read-only), ERANGE (no room after 10 splits, recorded) or an I/O
// failure (recorded).
int sdbm_store(SDBM *db, sdbm_datum key, sdbm_datum val, int flags);

// Removes key. Returns 0, or -1: bad arguments (EINVAL), read-only (EPERM), an I/O failure
// (recorded), or the key is absent (errno unchanged).
int sdbm_delete(SDBM *db, sdbm_datum key);

// Start and continue a walk over all keys, in file order of the pages and page order of the
// pairs. A key points into the handle's page; the null datum at the end (an I/O failure on the
// way is recorded; a clean end records nothing) and for a null db (errno EINVAL).
sdbm_datum sdbm_firstkey(SDBM *db);
sdbm_datum sdbm_nextkey(SDBM *db);

// The errno of the handle's last recorded I/O failure, 0 when none; -1 for a null db.
int sdbm_error(SDBM *db);

// The hash of len bytes: n = c + 65599 * n over the bytes taken as signed 8-bit values, modulo
// 2^32; 0 for len <= 0.
uint32_t sdbm__hash(const char *bytes, int len);

#endif
