// Server input: one protocol line per call from the descriptor to the parser.
#include "server_input.h"

#include <cstring>

#include "alloc.h"
#include "hook.h"
#include "newio.h"
#include "output.h"
#include "parse.h"
#include "server.h"
#include "xdebug.h"

namespace {

constexpr size_t kInputBuffer = 8193;

}  // namespace

int server_input_read(int refnum, int fd) {
  Server *s = get_server(refnum);
  last_server = refnum;

  char buffer[kInputBuffer];
  size_t limit = s->line_length > 0 && static_cast<size_t>(s->line_length) < kInputBuffer
                     ? static_cast<size_t>(s->line_length)
                     : kInputBuffer - 1;
  ssize_t got = dgets(fd, buffer, limit, 1);
  if (got < 0) return -1;
  if (got == 0) return 0;

  // "line\r\n" and "line\n" arrive alike; a lone final CR goes too.
  size_t len = strlen(buffer);
  if (len && buffer[len - 1] == '\n') {
    buffer[--len] = 0;
    if (len && buffer[len - 1] == '\r') buffer[--len] = 0;
  } else if (len && buffer[len - 1] == '\r') {
    buffer[--len] = 0;
  }

  // The hook gets the bytes as they came; the parser the UTF-8 form.
  char raw[kInputBuffer];
  memcpy(raw, buffer, len + 1);
  char *converted = nullptr;
  rfc1459_any_to_utf8(buffer, sizeof buffer, &converted);
  char *line = converted ? converted : buffer;

  if (x_debug & kXdebugInbound) yell("[%d] <- [%s]", fd, line);
  s->any_data = 1;

  parsing_server_index = refnum;
  if (do_hook(kHookRawIrcBytes, "%s", raw)) parse_server(line, kInputBuffer);
  parsing_server_index = -2;
  new_free(&converted);
  return 1;
}
