// The built-in functions over script file handles.
#include "func_files.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "file_handles.h"
#include "function_args.h"
#include "numbers.h"
#include "words.h"

namespace {

// A number too large for a refnum, cut to 32 bits, would name another handle (4294967297 would be
// 1): it names none.
bool fits_refnum(long value) {
  return value >= INT32_MIN && value <= INT32_MAX;
}

// The next word read with my_atol (base detection); 0 when there is none, -1 (no handle) when it
// does not fit a refnum.
int32_t next_refnum(char **rest) {
  char *word = next_func_word(rest);
  if (!word) return 0;
  long value = my_atol(word);
  return fits_refnum(value) ? static_cast<int32_t>(value) : -1;
}

constexpr int kOutOfRange = -2;

// A target word is a number, or W or L (any case) and a number. Kind 0 a handle, 1 a window, 2 a
// log; -1 when the word is no target, kOutOfRange for a number that fits no refnum.
int target_kind(const char *word, int32_t *refnum) {
  int kind = 0;
  int letter = toupper(static_cast<unsigned char>(*word));
  if (letter == 'W' || letter == 'L') {
    kind = letter == 'W' ? 1 : 2;
    word++;
  }
  if (!is_number(word)) return -1;
  long value = strtol(word, nullptr, 10);
  if (!fits_refnum(value)) return kOutOfRange;
  *refnum = static_cast<int32_t>(value);
  return kind;
}

bool blank(const char *input) {
  return !*skip_spaces(static_cast<const char *>(input));
}

// The handlers that take one refnum and give a number.
char *refnum_call(char *input, int (*call)(int32_t)) {
  if (blank(input)) return func_empty();
  return func_integer(call(next_refnum(&input)));
}

}  // namespace

char *function_open(char *input) {
  char *path = next_func_qword(&input);
  char *mode = next_func_word(&input);
  if (!path || !*path || !mode || !*mode) return func_empty();
  if (!strcasecmp(mode, "R")) return func_integer(open_file_for_read(path));
  return func_integer(open_file_for_write(path, !strcasecmp(mode, "W") ? "a" : mode));
}

char *function_read(char *input) {
  if (blank(input)) return func_empty();
  int32_t refnum = next_refnum(&input);
  char *count = next_func_word(&input);
  if (!count) return file_read(refnum);
  return file_readb(refnum, static_cast<int>(my_atol(count)));
}

char *function_write(char *input) {
  char *word = next_func_word(&input);
  int32_t refnum;
  int kind = word ? target_kind(word, &refnum) : -1;
  if (kind == kOutOfRange) return func_integer(-1);  // names no handle
  if (kind < 0) return func_empty();
  std::string target = std::string("@") + word;
  return func_integer(target_file_write(target.c_str(), input ? input : ""));
}

char *function_writeb(char *input) {
  char *word = next_func_word(&input);
  int32_t refnum;
  int kind = word ? target_kind(word, &refnum) : -1;
  if (kind == kOutOfRange) return func_integer(-1);
  if (kind < 0) return func_empty();
  return func_integer(file_writeb(kind, refnum, input ? input : ""));
}

char *function_close(char *input) {
  return refnum_call(input, file_close);
}

char *function_eof(char *input) {
  return refnum_call(input, file_eof);
}

char *function_error(char *input) {
  return refnum_call(input, file_error);
}

char *function_rewind(char *input) {
  return refnum_call(input, file_rewind);
}

char *function_isfilevalid(char *input) {
  return refnum_call(input, file_valid);
}

char *function_tell(char *input) {
  if (blank(input)) return func_empty();
  return func_integer(file_tell(next_refnum(&input)));
}

char *function_seek(char *input) {
  if (blank(input)) return func_empty();
  int32_t refnum = static_cast<int32_t>(next_func_integer(&input));
  bool has_offset = false;
  intmax_t offset = next_func_integer(&input, &has_offset);
  char *whence = next_func_word(&input);
  if (!has_offset || !whence) return func_empty();
  return func_integer(file_seek(refnum, offset, whence));
}

char *function_skip(char *input) {
  if (blank(input)) return func_empty();
  int32_t refnum = static_cast<int32_t>(next_func_integer(&input));
  bool has_count = false;
  intmax_t count = next_func_integer(&input, &has_count);
  return func_integer(file_skip(refnum, has_count ? static_cast<int>(count) : 1));
}

char *function_ftruncate(char *input) {
  if (blank(input)) return func_empty();
  intmax_t length = next_func_integer(&input);
  const char *path = input ? input : "";
  errno = 0;
  if (truncate(path, static_cast<off_t>(length)) == 0) return func_empty();
  return func_result(errno ? strerror(errno) : "");
}

char *function_exec(char *input) {
  char **words = nullptr;
  int count = split_wordlist(input, &words, 1);
  if (count == 0) return func_empty();
  char **argv = static_cast<char **>(new_malloc(sizeof(char *) * (count + 1)));
  for (int i = 0; i < count; i++) argv[i] = words[i];
  argv[count] = nullptr;
  int32_t *refnums = open_exec_for_in_out_err(argv[0], argv);
  new_free(&argv);
  new_free(&words);
  if (!refnums) return func_empty();
  char *result = nullptr;
  malloc_sprintf(&result, "%d %d %d", refnums[0], refnums[1], refnums[2]);
  return result;
}
