// dbhandle.h: the hashed databases (sdbm.h) that scripts open, by refnum, and $dbmctl(). Refnums
// count up from 0 and are never reused.
//
// Results of the stores and deletes: 0 when done, -1 when no database has the refnum, and
// otherwise a positive system error number that says why nothing changed: EEXIST (ADD of a key
// that is there), ENOENT (DELETE of a key that is not), EPERM (a read-only database), EINVAL (an
// empty key, or key and value over the database's limit), or the error of a failed page read or
// write.
//
// Engine thread only.
#ifndef ZELK_DBHANDLE_H
#define ZELK_DBHANDLE_H

#include <cstdint>

// Opens path (NAME.dir and NAME.pag) read-only or read-write (created when absent, mode 0660).
// The refnum, or -1 after yelling "open_dbm(%s) failed: %s".
int32_t open_dbm(const char *path, int readonly);
// 0, or -1 when no database has the refnum.
int close_dbm(int32_t refnum);
// Stores value under key (replace 0: an existing key stays as it is). See above for the result.
int write_to_dbm(int32_t refnum, const char *key, const char *value, int replace);
// $dbmctl(OPEN|OPEN_READ|CLOSE|ADD|CHANGE|DELETE|READ|NEXT_KEY|ALL_KEYS|ERROR ...): a new string.
char *dbmctl(char *input);
// Closes every open database (the exit routine).
void close_all_dbms();

#endif
