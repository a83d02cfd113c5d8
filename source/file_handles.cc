// The files that scripts open, by refnum.
#include "file_handles.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "alloc.h"
#include "dstring.h"
#include "compare.h"
#include "files.h"
#include "function_args.h"
#include "loadfile.h"
#include "output.h"
#include "recode.h"
#include "sessionlog.h"
#include "transform.h"
#include "window.h"

namespace {

FILE___ *FtopEntry = nullptr;
int32_t id = 0;  // the last refnum given out
int32_t ret[3];  // open_exec_for_in_out_err's result

// Grows a line read with fgets in steps of this many bytes.
constexpr size_t kReadStep = 4096;

FILE___ *lookup_file(int32_t refnum) {
  for (FILE___ *f = FtopEntry; f; f = f->next)
    if (f->id == refnum) return f;
  return nullptr;
}

// The stream a write goes to: a handle's, or a window's log (-1: the session log). Null when none.
FILE *write_stream(int window, int32_t refnum) {
  if (!window) {
    FILE___ *f = lookup_file(refnum);
    return f && f->elf ? f->elf->fp : nullptr;
  }
  if (refnum == -1) return irclog_fp;
  if (get_window_refnum(refnum) < 1) return nullptr;
  WindowStru *w = get_window_by_refnum_direct(refnum);
  return w ? w->log_fp : nullptr;
}


int flushed(FILE *fp, int result) {
  return fflush(fp) == 0 && !ferror(fp) ? result : -1;
}

}  // namespace

FILE___ *new_file(zelk_loadfile *elf) {
  FILE___ *f = static_cast<FILE___ *>(new_malloc(sizeof(FILE___)));
  f->id = ++id;
  f->elf = elf;
  f->partial = nullptr;
  f->next = nullptr;
  FILE___ **tail = &FtopEntry;
  while (*tail) tail = &(*tail)->next;
  *tail = f;
  return f;
}

int32_t open_file_for_read(const char *filename) {
  char *name = nullptr;
  malloc_strcpy(&name, filename);
  struct stat sb;
  zelk_loadfile *elf = uzfopen(&name, ".", 1, &sb);
  int32_t refnum = -1;
  if (elf && (sb.st_mode & 0111)) {
    say("Cannot open %s -- executable file", name);
    zelk_fclose(elf);
    new_free(&elf);
  } else if (elf) {
    refnum = new_file(elf)->id;
  }
  new_free(&name);
  return refnum;
}

int32_t open_file_for_write(const char *filename, const char *mode) {
  char full[kPathBufferSize];
  if (normalize_new_filename(filename, full) < 0) {
    if (strlen(filename) >= sizeof full) {
      say("Cannot open file %s: %s", filename, strerror(ENAMETOOLONG));
      return -1;
    }
    strcpy(full, filename);
  }
  zelk_loadfile *elf = zelk_fopen(full, mode, 1);
  return elf ? new_file(elf)->id : -1;
}

int32_t *open_exec_for_in_out_err(const char *path, char *const *argv) {
  FILE **streams = open_exec(path, argv);
  if (!streams) return nullptr;
  for (int i = 0; i < 3; i++) {
    zelk_loadfile *elf = static_cast<zelk_loadfile *>(new_malloc(sizeof(zelk_loadfile)));
    elf->fp = streams[i];
    elf->eof = 0;
    ret[i] = new_file(elf)->id;
  }
  return ret;
}

int file_write(int window, int32_t refnum, const char *text) {
  FILE *fp = write_stream(window, refnum);
  if (!fp) return -1;
  fprintf(fp, "%s\n", text);
  return flushed(fp, static_cast<int>(strlen(text)) + 1);
}

int target_file_write(const char *target, const char *text) {
  if (*target != '@') return -1;
  const char *p = target + 1;
  int kind = toupper(static_cast<unsigned char>(*p));
  if (kind == 'W' || kind == 'L') p++;
  if (!is_number(p)) return -1;
  if (kind == 'L') return -1;
  return file_write(kind == 'W', static_cast<int32_t>(strtol(p, nullptr, 10)), text);
}

int file_writeb(int kind, int32_t refnum, const char *text) {
  if (kind == 2) return -1;
  FILE *fp = write_stream(kind, refnum);
  if (!fp) return -1;
  size_t len = 0;
  char *bytes = transform_string_dyn("-CTCP", text, strlen(text), &len);
  if (!bytes) {
    yell("$writeb(): Could not CTCP dequote [%s]", text);
    return -1;
  }
  size_t written = fwrite(bytes, 1, len, fp);
  new_free(&bytes);
  return flushed(fp, static_cast<int>(written));
}

char *file_read(int32_t refnum) {
  FILE___ *f = lookup_file(refnum);
  if (!f || !f->elf || !f->elf->fp) return malloc_strcdup(1, "");
  clearerr(f->elf->fp);
  size_t used = f->partial ? strlen(f->partial) : 0;
  size_t size = used + kReadStep;
  char *line = static_cast<char *>(new_malloc(size));
  memcpy(line, f->partial ? f->partial : "", used + 1);
  new_free(&f->partial);
  while (zelk_fgets(line + used, static_cast<int>(size - used), f->elf)) {
    used += strlen(line + used);
    if (used && line[used - 1] == '\n') {
      line[--used] = '\0';
      break;
    }
    // A line is at most a function result: the rest of a longer one is the next read's (and a
    // stream of NUL bytes, which adds nothing to the text, ends here too).
    if (size >= kMaxFunctionResultBytes) break;
    size += kReadStep;
    new_realloc(reinterpret_cast<void **>(&line), size);
  }
  if (ferror(f->elf->fp)) {
    // A stream that has nothing more for now (a FIFO whose writer is part way through a line)
    // keeps what came of the line for the read that gets the rest.
    if (used && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      f->partial = line;
      return malloc_strcdup(1, "");
    }
    *line = '\0';
    return line;
  }
  if (invalid_utf8str(line)) {
    size_t len = strlen(line);
    const char *from = find_recoding("scripts", nullptr, nullptr);
    if (from && recode_with_iconv(from, nullptr, &line, &len)) {
      new_realloc(reinterpret_cast<void **>(&line), len + 1);
      line[len] = '\0';
    }
  }
  return line;
}

char *file_readb(int32_t refnum, int count) {
  FILE___ *f = lookup_file(refnum);
  if (!f || !f->elf || !f->elf->fp || count < 0) return malloc_strcdup(1, "");
  if (static_cast<size_t>(count) > kMaxFunctionResultBytes) count = kMaxFunctionResultBytes;
  // The buffer grows with what the file gives, a piece at a time, never to a count that a script
  // asked for and the file does not hold.
  constexpr size_t kPiece = 64 * 1024;
  std::string bytes;
  clearerr(f->elf->fp);
  for (size_t wanted = static_cast<size_t>(count); bytes.size() < wanted;) {
    size_t have = bytes.size(), piece = std::min(kPiece, wanted - have);
    bytes.resize(have + piece);
    size_t got = fread(bytes.data() + have, 1, piece, f->elf->fp);
    bytes.resize(have + got);
    if (got < piece) break;
  }
  if (bytes.empty()) return malloc_strcdup(1, "");  // nothing to quote (at the end of the file)
  size_t len = 0;
  char *quoted = transform_string_dyn("+CTCP", bytes.data(), bytes.size(), &len);
  return quoted ? quoted : malloc_strcdup(1, bytes.c_str());
}

int file_eof(int32_t refnum) {
  FILE___ *f = lookup_file(refnum);
  if (!f) return -1;
  return f->elf && f->elf->fp ? (feof(f->elf->fp) ? 1 : 0) : 1;
}

int file_error(int32_t refnum) {
  FILE *fp = file_stream(refnum);
  return fp ? (ferror(fp) ? 1 : 0) : -1;
}

int file_rewind(int32_t refnum) {
  FILE *fp = file_stream(refnum);
  if (!fp) return -1;
  fseeko(fp, 0, SEEK_SET);
  return ferror(fp) ? 1 : 0;
}

int file_seek(int32_t refnum, int64_t offset, const char *whence) {
  FILE *fp = file_stream(refnum);
  if (!fp) return -1;
  int how;
  if (!strcasecmp(whence, "SET"))
    how = SEEK_SET;
  else if (!strcasecmp(whence, "CUR"))
    how = SEEK_CUR;
  else if (!strcasecmp(whence, "END"))
    how = SEEK_END;
  else
    return -1;
  return fseeko(fp, static_cast<off_t>(offset), how);
}

int64_t file_tell(int32_t refnum) {
  FILE *fp = file_stream(refnum);
  return fp ? static_cast<int64_t>(ftello(fp)) : -1;
}

int file_skip(int32_t refnum, int count) {
  if (!lookup_file(refnum)) return -1;
  int n = 0;
  for (; n < count && !file_eof(refnum); n++) {
    char *line = file_read(refnum);
    new_free(&line);
  }
  return file_eof(refnum) ? n - 1 : n;
}

int file_close(int32_t refnum) {
  for (FILE___ **link = &FtopEntry; *link; link = &(*link)->next) {
    FILE___ *f = *link;
    if (f->id != refnum) continue;
    *link = f->next;
    if (f->elf) {
      zelk_fclose(f->elf);
      new_free(&f->elf);
    }
    new_free(&f->partial);
    new_free(&f);
    return 0;
  }
  return -1;
}

int file_valid(int32_t refnum) {
  return lookup_file(refnum) ? 1 : 0;
}

FILE *file_stream(int32_t refnum) {
  FILE___ *f = lookup_file(refnum);
  return f && f->elf ? f->elf->fp : nullptr;
}
