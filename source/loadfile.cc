// Script file reading: the stream handle and the in-memory line and byte readers.
#include "loadfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "alloc.h"
#include "output.h"

namespace {

constexpr int64_t kSlurpStep = 8192;

// A stream that fails this many reads in a row without reaching its end is given up on, so that a
// broken pipe or device cannot keep the loader spinning.
constexpr int kMaxFailedReads = 8;

}  // namespace

// ---- The handle ---------------------------------------------------------------------------------

namespace {

// The open flags of an fopen mode ("r", "w", "a", each with "+"; other letters are ignored).
int open_flags(const char *mode) {
  bool both = strchr(mode, '+') != nullptr;
  switch (*mode) {
    case 'w':
      return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
    case 'a':
      return (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default:
      return both ? O_RDWR : O_RDONLY;
  }
}

}  // namespace

zelk_loadfile *zelk_fopen(const char *filename, const char *mode, int do_error) {
  auto *elf = static_cast<zelk_loadfile *>(new_malloc(sizeof(zelk_loadfile)));
  elf->eof = 0;
  // Never waiting: a FIFO without a peer or a device opens (or fails) at once, and reads and
  // writes that would wait fail instead. Not inherited by the programs the client starts.
  int fd = open(filename, open_flags(mode) | O_NONBLOCK | O_CLOEXEC, 0666);
  elf->fp = fd < 0 ? nullptr : fdopen(fd, mode);
  if (!elf->fp) {
    int error = errno;
    if (fd >= 0) close(fd);
    errno = error;
    if (do_error) yell("Cannot open file %s: %s", filename, strerror(errno));
    new_free(&elf);
    return nullptr;
  }
  return elf;
}

int zelk_fgetc(zelk_loadfile *elf) {
  if (!elf || !elf->fp) return -1;
  return fgetc(elf->fp);
}

char *zelk_fgets(char *s, int n, zelk_loadfile *elf) {
  if (!elf || !elf->fp) return nullptr;
  return fgets(s, n, elf->fp);
}

int zelk_feof(zelk_loadfile *elf) {
  if (!elf || !elf->fp) return 1;
  return feof(elf->fp) ? 1 : 0;
}

int zelk_fclose(zelk_loadfile *elf) {
  if (!elf || !elf->fp) return -1;
  int result = fclose(elf->fp);
  elf->fp = nullptr;
  return result;
}

int64_t zelk_stat(const char *filename, struct stat *statbuf) {
  return stat(filename, statbuf) == 0 ? 0 : -1;
}

// ---- Whole files in memory ----------------------------------------------------------------------

int64_t slurp_elf_file(zelk_loadfile *elf, char **file_contents, int64_t *file_contents_size) {
  if (!elf || !file_contents) return -1;
  int64_t capacity = kSlurpStep;
  new_realloc(file_contents, static_cast<uint32_t>(capacity));
  char *buffer = *file_contents;
  int64_t count = 0;
  int failed = 0;
  // The growth check comes before every store, so the closing zero byte always has its slot: a
  // file of exactly 8192 bytes ends in a buffer of 16384.
  for (;;) {
    if (count >= capacity) {
      capacity += kSlurpStep;
      new_realloc(file_contents, static_cast<uint32_t>(capacity));
      buffer = *file_contents;
    }
    int c = elf->fp ? fgetc(elf->fp) : EOF;
    if (c != EOF) {
      buffer[count++] = static_cast<char>(c);
      failed = 0;
      continue;
    }
    if (!elf->fp || feof(elf->fp) || ++failed >= kMaxFailedReads) {
      buffer[count] = '\0';
      break;
    }
    clearerr(elf->fp);
    buffer[count++] = '\0';
  }
  if (file_contents_size) *file_contents_size = count;
  return count;
}

int string_feof(const char *, int64_t file_contents_size) {
  return file_contents_size <= 0 ? 1 : 0;
}

int string_fgetc(const char **file_contents, int64_t *file_contents_size) {
  if (*file_contents_size <= 0) return -1;
  int c = static_cast<signed char>(**file_contents);
  (*file_contents)++;
  (*file_contents_size)--;
  return c;
}

int64_t string_fgets(char *buffer, int64_t buffer_size, const char **file_contents,
                     int64_t *file_contents_size) {
  if (*file_contents_size <= 0) return 0;
  int64_t stored = 0;
  while (*file_contents_size > 0) {
    unsigned char byte = static_cast<unsigned char>(**file_contents);
    (*file_contents)++;
    (*file_contents_size)--;
    if (byte == 0xFF) break;
    // At most buffer_size bytes of text, so that the zero byte behind them always fits.
    if (stored < buffer_size) buffer[stored++] = static_cast<char>(byte);
    if (byte == '\n') break;
  }
  buffer[stored++] = '\0';
  return stored;
}
