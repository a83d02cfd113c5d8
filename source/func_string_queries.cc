// $twiddle(), $convert(), $curpos(), $sequence_point().
#include "func_string_queries.h"

#include <sys/socket.h>

#include <cstdint>

#include "files.h"
#include "function_args.h"
#include "input.h"
#include "mainloop.h"
#include "network.h"
#include "window.h"

namespace {

// The result buffer of $convert(): a host name is at most 255 bytes.
constexpr int kConvertBufferSize = 256;

}  // namespace

// An empty input returns before any expansion, and a nonzero status from expand_twiddle gives the
// same empty result, so path is read only after success.
char *function_twiddle(char *input) {
  if (!*input) return func_empty();
  char path[kPathBufferSize];
  if (expand_twiddle(input, path) != 0) return func_empty();
  return func_result(path);
}

// Only the first word is converted; whatever follows it is ignored.
char *function_convert(char *input) {
  char *host = next_func_word(&input);
  if (!host) return func_empty();
  char converted[kConvertBufferSize] = {};
  // A nonzero status means no conversion, and the buffer is then left unread.
  if (one_to_another(AF_INET, host, converted, sizeof converted) != 0) return func_empty();
  return func_result(converted);
}

char *function_curpos(char *) {
  return func_integer(cursor_position(get_window_screennum(0)));
}

char *function_sequence_point(char *) {
  return func_integer(static_cast<intmax_t>(sequence_point));
}
