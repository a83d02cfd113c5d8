// The hashed database files.
//
// A page (1024 bytes, 16-bit little-endian fields):
//   [n][ino 1][ino 2] ... [ino n] free ... [value 2][key 2][value 1][key 1]
// n counts the offsets (two per pair); key k lies at [ino 2k-1, end of the pair before it) and its
// value at [ino 2k, ino 2k-1), packed from the page's end downward.
#include "sdbm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"

namespace {

constexpr int kPageSize = 1024;
constexpr int kDirBlockSize = 4096;
constexpr int kDirBlockBits = kDirBlockSize * 8;
constexpr int kMaxOffsets = kPageSize / 2;
constexpr int kMaxSplits = 10;
constexpr int kReadOnly = 1;

const int32_t masks[32] = {
    0x00000000, 0x00000001, 0x00000003, 0x00000007, 0x0000000F, 0x0000001F, 0x0000003F, 0x0000007F,
    0x000000FF, 0x000001FF, 0x000003FF, 0x000007FF, 0x00000FFF, 0x00001FFF, 0x00003FFF, 0x00007FFF,
    0x0000FFFF, 0x0001FFFF, 0x0003FFFF, 0x0007FFFF, 0x000FFFFF, 0x001FFFFF, 0x003FFFFF, 0x007FFFFF,
    0x00FFFFFF, 0x01FFFFFF, 0x03FFFFFF, 0x07FFFFFF, 0x0FFFFFFF, 0x1FFFFFFF, 0x3FFFFFFF, 0x7FFFFFFF,
};

const sdbm_datum nullitem = {nullptr, 0};

bool bad(sdbm_datum item) {
  return !item.dptr || item.dsize <= 0;
}

// ---- Page fields ----

int get16(const char *page, int index) {
  auto low = static_cast<unsigned char>(page[2 * index]);
  auto high = static_cast<unsigned char>(page[2 * index + 1]);
  return static_cast<int16_t>(low | high << 8);
}

void set16(char *page, int index, int value) {
  page[2 * index] = static_cast<char>(value & 0xFF);
  page[2 * index + 1] = static_cast<char>((value >> 8) & 0xFF);
}

int count_of(const char *page) {
  return get16(page, 0);
}

// Where pair k's key ends: the page's end for the first pair, else where the pair before starts.
int key_end(const char *page, int key_index) {
  return key_index > 1 ? get16(page, key_index - 1) : kPageSize;
}

}  // namespace

struct SDBM {
  int dir_fd;
  int pag_fd;
  int flags;          // kReadOnly
  int32_t max_bit;    // directory bits that exist
  int32_t cur_bit;    // the directory node where the last lookup stopped
  int32_t hash_mask;  // 2^depth - 1 of the page the last lookup chose
  int32_t walk_page;
  int32_t walk_pair;
  int32_t page_no;  // the page in page_buf; -1 = none
  char page_buf[kPageSize];
  int32_t dir_block_no;  // the block in dir_buf; -1 = none
  char dir_buf[kDirBlockSize];
  int last_errno;
};

namespace {

void record_io_failure(SDBM *db) {
  db->last_errno = errno;
}

// Reads size bytes at offset; what lies beyond the end of the file reads as zeros. Returns the
// bytes the file had there, -1 on a failure.
ssize_t read_block(int fd, char *buf, int size, off_t offset) {
  ssize_t got = pread(fd, buf, static_cast<size_t>(size), offset);
  if (got < 0) return -1;
  memset(buf + got, 0, static_cast<size_t>(size - got));
  return got;
}

bool write_block(int fd, const char *buf, int size, off_t offset) {
  ssize_t put = pwrite(fd, buf, static_cast<size_t>(size), offset);
  if (put == size) return true;
  if (put >= 0) errno = EIO;
  return false;
}

bool write_page(SDBM *db, const char *page, int32_t page_no) {
  return write_block(db->pag_fd, page, kPageSize, static_cast<off_t>(page_no) * kPageSize);
}

// The checks on a page read from the file: every pair lies inside the page, behind the offset
// table, and below the pair before it, and its key is not empty. An odd count or an offset into
// the table would have the pair code read outside the page; an empty key is no datum at all.
bool sdbm__chkpage(const char *page) {
  int n = static_cast<uint16_t>(count_of(page));
  if (n > kMaxOffsets || n % 2) return false;
  int off = kPageSize;
  int table_end = 2 * (n + 1);
  for (int i = 1; i < n; i += 2) {
    int key = get16(page, i), value = get16(page, i + 1);
    if (key >= off || value > key || value < table_end) return false;
    off = value;
  }
  return true;
}

// Reads page p into page_buf and checks it. Returns the bytes the file had there (0 past its end,
// where the page is empty), -1 on a read failure, a page the file holds only part of (pages are
// written whole) or a page that fails its checks (errno EIO, so that the recorded failure says
// what happened).
ssize_t read_page(SDBM *db, int32_t p) {
  ssize_t got = read_block(db->pag_fd, db->page_buf, kPageSize, static_cast<off_t>(p) * kPageSize);
  if (got > 0 && (got < kPageSize || !sdbm__chkpage(db->page_buf))) {
    errno = EIO;
    got = -1;
  }
  db->page_no = got < 0 ? -1 : p;  // a failed read leaves no page in the buffer
  return got;
}

// ---- Pairs in a page ----

// The index 2k - 1 of the key's pair, 0 when absent.
int sdbm__seepair(const char *page, sdbm_datum key) {
  int n = count_of(page);
  int off = kPageSize;
  for (int i = 1; i < n; i += 2) {
    int start = get16(page, i);
    if (key.dsize == off - start && !memcmp(key.dptr, page + start, static_cast<size_t>(key.dsize)))
      return i;
    off = get16(page, i + 1);
  }
  return 0;
}

sdbm_datum value_of(char *page, int key_index) {
  int start = get16(page, key_index + 1);
  return {page + start, get16(page, key_index) - start};
}

bool sdbm__fitpair(const char *page, int need) {
  int n = count_of(page);
  if (!n) return true;
  int free_bytes = get16(page, n) - 2 * (n + 1);
  return need + 4 <= free_bytes;
}

void sdbm__putpair(char *page, sdbm_datum key, sdbm_datum val) {
  int n = count_of(page);
  int off = n ? get16(page, n) : kPageSize;
  off -= key.dsize;
  memcpy(page + off, key.dptr, static_cast<size_t>(key.dsize));
  set16(page, n + 1, off);
  off -= val.dsize;
  if (val.dsize) memcpy(page + off, val.dptr, static_cast<size_t>(val.dsize));
  set16(page, n + 2, off);
  set16(page, 0, n + 2);
}

int sdbm__delpair(char *page, sdbm_datum key) {
  int n = count_of(page);
  int i = n ? sdbm__seepair(page, key) : 0;
  if (!i) return 0;
  if (i < n - 1) {
    // Close the gap: the later pairs move up by its size, their offsets with them.
    int dst = i == 1 ? kPageSize : get16(page, i - 1);
    int src = get16(page, i + 1);
    int gap = dst - src;
    int moved = src - get16(page, n);
    memmove(page + dst - moved, page + src - moved, static_cast<size_t>(moved));
    for (int j = i; j <= n - 2; j++) set16(page, j, get16(page, j + 2) + gap);
  }
  set16(page, 0, n - 2);
  return 1;
}

// ---- The directory ----

// Loads the directory block that holds bit dbit. False on a read failure.
bool load_dir_block(SDBM *db, int32_t dbit) {
  int32_t block = dbit / kDirBlockBits;
  if (block == db->dir_block_no) return true;
  if (read_block(db->dir_fd, db->dir_buf, kDirBlockSize,
                 static_cast<off_t>(block) * kDirBlockSize) < 0)
    return false;
  db->dir_block_no = block;
  return true;
}

// Whether node dbit has split; -1 on a read failure.
int get_dir_bit(SDBM *db, int32_t dbit) {
  if (!load_dir_block(db, dbit)) return -1;
  int byte = (dbit / 8) % kDirBlockSize;
  return (db->dir_buf[byte] & (1 << (dbit % 8))) != 0;
}

bool set_dir_bit(SDBM *db, int32_t dbit) {
  if (!load_dir_block(db, dbit)) return false;
  int byte = (dbit / 8) % kDirBlockSize;
  db->dir_buf[byte] = static_cast<char>(db->dir_buf[byte] | (1 << (dbit % 8)));
  if (dbit >= db->max_bit) db->max_bit += kDirBlockBits;
  return write_block(db->dir_fd, db->dir_buf, kDirBlockSize,
                     static_cast<off_t>(db->dir_block_no) * kDirBlockSize);
}

// Descends the directory to the page of hash h and reads it into page_buf. False on a read
// failure or a page that fails its checks.
bool sdbm__getpage(SDBM *db, uint32_t h) {
  int32_t dbit = 0;
  int hbit = 0;
  while (dbit < db->max_bit) {
    int split = get_dir_bit(db, dbit);
    if (split < 0) return false;
    if (!split) break;
    dbit = 2 * dbit + ((h & (1u << hbit)) ? 2 : 1);
    hbit++;
  }
  db->cur_bit = dbit;
  db->hash_mask = masks[hbit];
  auto page = static_cast<int32_t>(h & static_cast<uint32_t>(db->hash_mask));
  if (page == db->page_no) return true;
  ssize_t got = read_page(db, page);
  // A split writes both its pages: only the one page of a directory that never split may lie
  // past the end of the file. Any other is missing from a file cut short.
  if (got == 0 && hbit > 0) {
    db->page_no = -1;
    errno = EIO;
    return false;
  }
  return got >= 0;
}

// The highest page number that the directory gives a leaf; -1 when a directory block cannot be
// read.
int64_t last_leaf_page(SDBM *db) {
  struct Node {
    int64_t dbit;
    int depth;
    int64_t page;
  };
  std::vector<Node> todo = {{0, 0, 0}};
  int64_t highest = 0;
  while (!todo.empty()) {
    Node node = todo.back();
    todo.pop_back();
    int split = node.dbit < db->max_bit ? get_dir_bit(db, static_cast<int32_t>(node.dbit)) : 0;
    if (split < 0) return -1;
    if (!split) {
      highest = std::max(highest, node.page);
      continue;
    }
    todo.push_back({2 * node.dbit + 1, node.depth + 1, node.page});
    todo.push_back({2 * node.dbit + 2, node.depth + 1, node.page | int64_t{1} << node.depth});
  }
  return highest;
}

uint32_t key_hash(const char *page, int key_index) {
  int start = get16(page, key_index);
  return sdbm__hash(page + start, key_end(page, key_index) - start);
}

// Splits the page of hash h until a pair of need bytes fits it, at most 10 times.
bool sdbm__makroom(SDBM *db, uint32_t h, int need) {
  for (int pass = 0; pass < kMaxSplits; pass++) {
    char old_page[kPageSize], twin[kPageSize];
    memcpy(old_page, db->page_buf, kPageSize);
    memset(db->page_buf, 0, kPageSize);
    memset(twin, 0, kPageSize);
    auto split_bit = static_cast<uint32_t>(db->hash_mask) + 1;
    int n = count_of(old_page);
    for (int i = 1; i < n; i += 2) {
      int start = get16(old_page, i);
      sdbm_datum key = {old_page + start, key_end(old_page, i) - start};
      sdbm_datum val = value_of(old_page, i);
      sdbm__putpair(key_hash(old_page, i) & split_bit ? twin : db->page_buf, key, val);
    }

    auto new_page = static_cast<int32_t>((h & static_cast<uint32_t>(db->hash_mask)) | split_bit);
    if (h & split_bit) {
      if (!write_page(db, db->page_buf, db->page_no)) return false;
      db->page_no = new_page;
      memcpy(db->page_buf, twin, kPageSize);
    } else if (!write_page(db, twin, new_page)) {
      return false;
    }
    if (!set_dir_bit(db, db->cur_bit)) return false;
    if (sdbm__fitpair(db->page_buf, need)) return true;

    // Descend as a lookup would; the page in hand is written now, not at the end.
    db->cur_bit = 2 * db->cur_bit + ((h & split_bit) ? 2 : 1);
    db->hash_mask |= static_cast<int32_t>(split_bit);
    if (!write_page(db, db->page_buf, db->page_no)) return false;
  }
  errno = ERANGE;
  return false;
}

// The next key of the walk, reading the following pages as needed.
sdbm_datum sdbm__getnext(SDBM *db) {
  for (;;) {
    db->walk_pair++;
    int m = 2 * db->walk_pair - 1;
    int n = count_of(db->page_buf);
    if (n > 0 && m <= n) {
      int start = get16(db->page_buf, m);
      return {db->page_buf + start, key_end(db->page_buf, m) - start};
    }
    db->walk_pair = 0;
    db->walk_page++;
    ssize_t got = read_page(db, db->walk_page);
    if (got > 0) continue;
    // The end of the file is the walk's clean end, unless the directory has pages beyond it:
    // then the file was cut short and their keys are missing.
    if (got == 0) {
      int64_t last = last_leaf_page(db);
      if (last >= 0 && db->walk_page > last) return nullitem;
      if (last >= 0) errno = EIO;
    }
    record_io_failure(db);
    return nullitem;
  }
}

}  // namespace

uint32_t sdbm__hash(const char *bytes, int len) {
  uint32_t n = 0;
  for (int i = 0; i < len; i++)
    n = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(bytes[i]))) +
        65599u * n;
  return n;
}

SDBM *sdbm_open(const char *file, int flags, int mode) {
  if (!file || !*file) {
    errno = EINVAL;
    return nullptr;
  }
  std::string dir_name = std::string(file) + ".dir", pag_name = std::string(file) + ".pag";
  bool read_only = false;
  if (flags & O_WRONLY)
    flags = (flags & ~O_WRONLY) | O_RDWR;
  else if ((flags & O_ACCMODE) == O_RDONLY)
    read_only = true;

  int pag_fd = open(pag_name.c_str(), flags | O_CLOEXEC, mode);
  if (pag_fd < 0) return nullptr;
  int dir_fd = open(dir_name.c_str(), flags | O_CLOEXEC, mode);
  struct stat sb;
  if (dir_fd < 0 || fstat(dir_fd, &sb) < 0) {
    int saved = errno;
    if (dir_fd >= 0) close(dir_fd);
    close(pag_fd);
    errno = saved;
    return nullptr;
  }
  auto *db = static_cast<SDBM *>(new_malloc(sizeof(SDBM)));
  memset(db, 0, sizeof(SDBM));
  db->dir_fd = dir_fd;
  db->pag_fd = pag_fd;
  db->flags = read_only ? kReadOnly : 0;
  db->max_bit = static_cast<int32_t>(sb.st_size * 8);
  db->dir_block_no = sb.st_size ? -1 : 0;
  db->page_no = -1;
  return db;
}

void sdbm_close(SDBM *db) {
  if (!db) {
    errno = EINVAL;
    return;
  }
  close(db->dir_fd);
  close(db->pag_fd);
  new_free(&db);
}

sdbm_datum sdbm_fetch(SDBM *db, sdbm_datum key) {
  if (!db || bad(key)) {
    errno = EINVAL;
    return nullitem;
  }
  if (!sdbm__getpage(db, sdbm__hash(key.dptr, key.dsize))) {
    record_io_failure(db);
    return nullitem;
  }
  int i = sdbm__seepair(db->page_buf, key);
  return i ? value_of(db->page_buf, i) : nullitem;
}

namespace {

// The checks before a change: a handle, a good key (else EINVAL), a writable handle (else EPERM).
bool may_change(SDBM *db, sdbm_datum key) {
  if (!db || bad(key)) {
    errno = EINVAL;
    return false;
  }
  if (db->flags & kReadOnly) {
    errno = EPERM;
    return false;
  }
  return true;
}

// Puts back the pair that a replacement took out before it found no room for the new one; its
// page (the split pages included) has held it before, so it fits again. errno is kept.
void restore_pair(SDBM *db, uint32_t h, sdbm_datum key, const std::string &value) {
  int saved = errno;
  sdbm_datum val = {const_cast<char *>(value.data()), static_cast<int>(value.size())};
  if (sdbm__getpage(db, h) && !sdbm__seepair(db->page_buf, key) &&
      sdbm__fitpair(db->page_buf, key.dsize + val.dsize)) {
    sdbm__putpair(db->page_buf, key, val);
    write_page(db, db->page_buf, db->page_no);
  }
  errno = saved;
}

// Records the I/O failure that errno describes; -1 for the caller to return.
int failed(SDBM *db) {
  record_io_failure(db);
  return -1;
}

}  // namespace

int sdbm_store(SDBM *db, sdbm_datum key, sdbm_datum val, int flags) {
  if (!may_change(db, key)) return -1;
  int need = key.dsize + val.dsize;
  if (val.dsize < 0 || need > kSdbmPairMax) {
    errno = EINVAL;
    return -1;
  }
  uint32_t h = sdbm__hash(key.dptr, key.dsize);
  if (!sdbm__getpage(db, h)) return failed(db);
  int old_at = sdbm__seepair(db->page_buf, key);
  if (old_at && flags != SDBM_REPLACE) return 1;
  std::string old_value;
  if (old_at) {
    sdbm_datum old = value_of(db->page_buf, old_at);
    old_value.assign(old.dptr, static_cast<size_t>(old.dsize));
    sdbm__delpair(db->page_buf, key);
  }
  if (!sdbm__fitpair(db->page_buf, need) && !sdbm__makroom(db, h, need)) {
    if (old_at) restore_pair(db, h, key, old_value);
    return failed(db);
  }
  sdbm__putpair(db->page_buf, key, val);
  if (!write_page(db, db->page_buf, db->page_no)) return failed(db);
  return 0;
}

int sdbm_delete(SDBM *db, sdbm_datum key) {
  if (!may_change(db, key)) return -1;
  if (!sdbm__getpage(db, sdbm__hash(key.dptr, key.dsize))) return failed(db);
  if (!sdbm__delpair(db->page_buf, key)) return -1;
  if (!write_page(db, db->page_buf, db->page_no)) return failed(db);
  return 0;
}

sdbm_datum sdbm_firstkey(SDBM *db) {
  if (!db) {
    errno = EINVAL;
    return nullitem;
  }
  if (read_page(db, 0) < 0) {
    record_io_failure(db);
    return nullitem;
  }
  db->walk_page = 0;
  db->walk_pair = 0;
  return sdbm__getnext(db);
}

sdbm_datum sdbm_nextkey(SDBM *db) {
  if (!db) {
    errno = EINVAL;
    return nullitem;
  }
  return sdbm__getnext(db);
}

int sdbm_error(SDBM *db) {
  return db ? db->last_errno : -1;
}
