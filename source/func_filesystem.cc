// The built-in functions over files and directories by name.
#include "func_filesystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "bsd_glob.h"
#include "dstring.h"
#include "file_handles.h"
#include "files.h"
#include "function_args.h"
#include "transform.h"
#include "vars.h"

namespace {

// The expanded name; false when it cannot be expanded. The last element need not exist (a
// directory to make, a new name, a file that is gone).
bool expand(const char *name, char *full) {
  return name && *name && normalize_new_filename(name, full) == 0;
}

// The expanded name of the entry itself: a symbolic link names the link, not its target.
bool expand_entry(const char *name, char *full) {
  return name && *name && normalize_entry_filename(name, full) == 0;
}

// Calls call for each name of a name list (quoted words; an empty word takes the whole rest as the
// last name), expanded by expand_name; the number of names it failed for.
char *each_name(char *input, bool (*expand_name)(const char *name, char *full),
                bool (*call)(const char *full)) {
  int failures = 0;
  while (char *name = next_func_qword(&input)) {
    if (!*name) name = input ? input : name;
    char full[kPathBufferSize];
    if (!expand_name(name, full) || !call(full)) failures++;
    if (name == input) break;
  }
  return func_integer(failures);
}

// A name list word or the whole rest, as FTIME takes its one name.
char *one_name(char *input) {
  char *name = next_func_qword(&input);
  if (name && !*name) name = input;
  return name;
}

char *glob_patterns(char *input, int flags) {
  std::string out;
  while (char *word = next_func_qword(&input)) {
    bool last = !*word;
    const char *text = last ? (input ? input : "") : word;
    size_t len = 0;
    char *pattern = transform_string_dyn("-CTCP", text, strlen(text), &len);
    if (!pattern || !*pattern) {
      new_free(&pattern);
      return func_empty();
    }
    char expanded[kPathBufferSize];
    const char *subject = pattern;
    if (*pattern == '~' && expand_twiddle(pattern, expanded) == 0) subject = expanded;
    glob_t_ found;
    int result = bsd_glob(subject, kGlobMark | kGlobBrace | flags, nullptr, &found);
    new_free(&pattern);
    if (result < 0) {
      bsd_globfree(&found);
      return func_integer(result);
    }
    for (size_t i = 0; i < found.gl_pathc; i++) {
      const char *path = found.gl_pathv[i];
      if (!out.empty()) out += ' ';
      bool quote = strpbrk(path, " \"") != nullptr;
      if (quote) out += '"';
      out += path;
      if (quote) out += '"';
    }
    bsd_globfree(&found);
    if (last) break;
  }
  return func_result(out.c_str());
}

bool is_whole_number(const char *word) {
  char *end;
  strtoumax(word, &end, 0);
  return *word && !*end;
}

}  // namespace

char *function_stat(char *input) {
  char full[kPathBufferSize];
  char *name = next_func_qword(&input);
  if (!expand(name, full)) return func_integer(-1);
  struct stat sb;
  if (stat(full, &sb) != 0) return func_empty();
  char *result = nullptr;
  malloc_sprintf(&result, "%d %d %o %d %d %d %d %ju %ju %ju %jd %jd %jd",
                 static_cast<int>(sb.st_dev), static_cast<int>(sb.st_ino & 0xffffffffu),
                 static_cast<unsigned>(sb.st_mode), static_cast<int>(sb.st_nlink),
                 static_cast<int>(sb.st_uid), static_cast<int>(sb.st_gid),
                 static_cast<int>(sb.st_rdev), static_cast<uintmax_t>(sb.st_size),
                 static_cast<uintmax_t>(sb.st_blksize), static_cast<uintmax_t>(sb.st_blocks),
                 static_cast<intmax_t>(sb.st_atime), static_cast<intmax_t>(sb.st_mtime),
                 static_cast<intmax_t>(sb.st_ctime));
  return result;
}

char *function_fexist(char *input) {
  char full[kPathBufferSize];
  char *name = next_func_qword(&input);
  return func_integer(expand(name, full) && access(full, R_OK) == 0 ? 1 : -1);
}

char *function_fsize(char *input) {
  char *name = next_func_qword(&input);
  return func_integer(name && *name ? file_size(name) : -1);
}

char *function_ftime(char *input) {
  char full[kPathBufferSize];
  struct stat sb;
  if (!expand(one_name(input), full) || stat(full, &sb) != 0) return func_empty();
  return func_integer(static_cast<intmax_t>(sb.st_mtime));
}

char *function_unlink(char *input) {
  return each_name(input, expand_entry, [](const char *full) { return unlink(full) == 0; });
}

char *function_rmdir(char *input) {
  return each_name(input, expand_entry, [](const char *full) { return rmdir(full) == 0; });
}

char *function_mkdir(char *input) {
  return each_name(input, expand, [](const char *full) { return mkdir(full, 0777) == 0; });
}

char *function_rename(char *input) {
  char *from = next_func_qword(&input);
  char *to = next_func_qword(&input);
  if (!from || !to) return func_empty();
  char full_from[kPathBufferSize], full_to[kPathBufferSize];
  if (!expand_entry(from, full_from) || !expand_entry(to, full_to)) return func_integer(-1);
  return func_integer(rename(full_from, full_to) == 0 ? 0 : -1);
}

char *function_realpath(char *input) {
  char full[kPathBufferSize];
  return expand(input, full) ? func_result(full) : func_empty();
}

char *function_umask(char *input) {
  mode_t mask = static_cast<mode_t>(next_func_integer(&input));
  return func_integer(static_cast<intmax_t>(umask(mask)));
}

char *function_which(char *input) {
  char *name = next_func_qword(&input);
  if (!name) return func_empty();
  const char *path = input && *input ? input : get_string_var(LOAD_PATH_VAR);
  char found[kPathBufferSize];
  return path_search(name, path, found) == 0 ? func_result(found) : func_empty();
}

char *function_glob(char *input) {
  return glob_patterns(input, 0);
}

char *function_globi(char *input) {
  return glob_patterns(input, kGlobInsensitive);
}

char *function_chmod(char *input) {
  char *target = next_func_qword(&input);
  char *mode_word = next_func_word(&input);
  if (!target || !mode_word) return func_empty();
  mode_t mode = static_cast<mode_t>(strtoul(mode_word, nullptr, 8));
  if (is_whole_number(target)) {
    FILE *fp = file_stream(static_cast<int32_t>(strtoumax(target, nullptr, 0)));
    if (!fp) return func_empty();
    return func_integer(fchmod(fileno(fp), mode) == 0 ? 0 : -1);
  }
  char full[kPathBufferSize];
  if (!expand(target, full)) return func_integer(-1);
  return func_integer(chmod(full, mode) == 0 ? 0 : -1);
}
