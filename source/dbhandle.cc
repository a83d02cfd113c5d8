// The databases that scripts open.
#include "dbhandle.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "dstring.h"
#include "function_args.h"
#include "output.h"
#include "sdbm.h"

namespace {

// Keeps the databases that scripts open in a linked list and gives each one an integer, so that a
// script names a database by number. dbmctl reads an operation word, then the number, and hands
// the rest of the text to the function for that operation, which finds the entry by walking the
// list. A store, delete or close answers 0 for success and -1 for an unknown number; a refused
// store or delete answers an errno value.
struct DBM___ {
  SDBM *db;
  int32_t refnum;
  int32_t type;  // one kind of database only: 0
  DBM___ *next;
};

DBM___ *DtopEntry = nullptr;
int32_t db_refnum = 0;
int32_t last_failed_open_errno = 0;

DBM___ *lookup_dbm(int32_t refnum) {
  for (DBM___ *d = DtopEntry; d; d = d->next)
    if (d->refnum == refnum) return d;
  return nullptr;
}

sdbm_datum datum(const char *text) {
  return {const_cast<char *>(text), static_cast<int>(strlen(text))};
}

// Why a store or delete changed nothing: the failure's errno, else the database's recorded
// error, else the given reason.
int refusal(SDBM *db, int reason) {
  // The caller sets errno to 0 before the database call; otherwise a value left by earlier work
  // would be reported as this failure.
  if (errno) return errno;
  int recorded = sdbm_error(db);
  return recorded ? recorded : reason;
}

int delete_from_dbm(int32_t refnum, const char *key) {
  DBM___ *d = lookup_dbm(refnum);
  if (!d) return -1;
  errno = 0;
  if (sdbm_delete(d->db, datum(key)) == 0) return 0;
  return refusal(d->db, ENOENT);
}

char *read_from_dbm(int32_t refnum, const char *key) {
  DBM___ *d = lookup_dbm(refnum);
  if (!d) return func_empty();
  sdbm_datum value = sdbm_fetch(d->db, datum(key));
  if (!value.dptr || value.dsize <= 0) return func_empty();
  return malloc_strext(value.dptr, value.dsize);
}

char *key_text(sdbm_datum key) {
  return key.dptr ? malloc_strext(key.dptr, key.dsize) : func_empty();
}

char *all_keys(int32_t refnum) {
  DBM___ *d = lookup_dbm(refnum);
  if (!d) return func_empty();
  std::string keys;
  // The position of the walk is kept in the SDBM itself, so listing all keys also moves the place
  // from which a script's NEXT_KEY goes on.
  for (sdbm_datum key = sdbm_firstkey(d->db); key.dptr; key = sdbm_nextkey(d->db)) {
    if (!keys.empty()) keys += ' ';
    keys.append(key.dptr, static_cast<size_t>(key.dsize));
  }
  return func_result(keys.c_str());
}

// The operation word: its first n letters name the operation (any case).
bool is_operation(const char *word, const char *name, size_t n) {
  return strlen(word) >= n && strncasecmp(word, name, n) == 0;
}

}  // namespace

int32_t open_dbm(const char *path, int readonly) {
  SDBM *db = sdbm_open(path, readonly ? O_RDONLY : O_RDWR | O_CREAT, 0660);
  if (!db) {
    // Saved before yell() can change errno; dbmctl hands it out when ERROR is asked for number -1,
    // the answer of a failed open.
    last_failed_open_errno = errno;
    yell("open_dbm(%s) failed: %s", path, strerror(errno));
    return -1;
  }
  // Numbers count up and are not given out again after a close, so an old number does not reach a
  // database opened later.
  DBM___ *d = new DBM___{db, db_refnum++, 0, nullptr};
  DBM___ **tail = &DtopEntry;
  while (*tail) tail = &(*tail)->next;
  *tail = d;
  return d->refnum;
}

int close_dbm(int32_t refnum) {
  // link points at the pointer that leads to the entry, so removing the first entry needs no case
  // of its own.
  for (DBM___ **link = &DtopEntry; *link; link = &(*link)->next) {
    DBM___ *d = *link;
    if (d->refnum != refnum) continue;
    *link = d->next;
    sdbm_close(d->db);
    delete d;
    return 0;
  }
  return -1;
}

int write_to_dbm(int32_t refnum, const char *key, const char *value, int replace) {
  DBM___ *d = lookup_dbm(refnum);
  if (!d) return -1;
  errno = 0;
  int stored = sdbm_store(d->db, datum(key), datum(value), replace ? SDBM_REPLACE : SDBM_INSERT);
  if (stored == 0) return 0;
  // sdbm_store returns 1 when an insert meets an existing key, so ADD answers EEXIST there, while
  // CHANGE replaces the value.
  if (stored == 1) return EEXIST;
  return refusal(d->db, EINVAL);
}

char *dbmctl(char *input) {
  char *op = next_func_word(&input);
  if (!op) return func_empty();
  if (is_operation(op, "OPEN_READ", 5) || is_operation(op, "OPEN", 4)) {
    bool readonly = is_operation(op, "OPEN_READ", 5);
    if (!next_func_word(&input)) return func_empty();  // the type: one kind only
    return func_integer(open_dbm(input ? input : "", readonly));
  }
  bool found = false;
  int32_t refnum = static_cast<int32_t>(next_func_integer(&input, &found));
  if (!found) return func_empty();
  if (is_operation(op, "CLOSE", 2)) return func_integer(close_dbm(refnum));
  bool add = is_operation(op, "ADD", 2);
  if (add || is_operation(op, "CHANGE", 2)) {
    char *key = next_func_qword(&input);
    if (!key) return func_empty();
    return func_integer(write_to_dbm(refnum, key, input ? input : "", add ? 0 : 1));
  }
  if (is_operation(op, "DELETE", 1) || is_operation(op, "READ", 1)) {
    char *key = next_func_qword(&input);
    if (!key) return func_empty();
    if (is_operation(op, "DELETE", 1)) return func_integer(delete_from_dbm(refnum, key));
    return read_from_dbm(refnum, key);
  }
  if (is_operation(op, "NEXT_KEY", 1)) {
    bool has_restart = false;
    intmax_t restart = next_func_integer(&input, &has_restart);
    DBM___ *d = lookup_dbm(refnum);
    if (!has_restart || !d) return func_empty();
    return key_text(restart ? sdbm_firstkey(d->db) : sdbm_nextkey(d->db));
  }
  if (is_operation(op, "ALL_KEYS", 2)) return all_keys(refnum);
  if (is_operation(op, "ERROR", 1)) {
    if (refnum == -1) return func_integer(last_failed_open_errno);
    DBM___ *d = lookup_dbm(refnum);
    return func_integer(d ? sdbm_error(d->db) : -1);
  }
  return func_empty();
}

void close_all_dbms() {
  while (DtopEntry) close_dbm(DtopEntry->refnum);
}
