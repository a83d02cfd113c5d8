// Server input: one protocol line per call from the descriptor to the parser.
#include "server_input.h"

#include <cstring>
#include <string>

#include "alloc.h"
#include "hook.h"
#include "newio.h"
#include "output.h"
#include "parse.h"
#include "server.h"
#include "xdebug.h"

namespace {

// A line may carry up to this many bytes of message tags ("@" to the blank after them) in front
// of a message of the server's line length.
constexpr size_t kTagBytes = 8191;
// The line length when the server's is unset, and the most any may be.
constexpr size_t kMessageBytes = 512;
constexpr size_t kLongestMessage = 8192;

// The length the line of len bytes keeps: its tags, then at most message_bytes - 1 bytes of
// message (the message's line end counted in the server's line length, as when the line is cut
// as it is read).
size_t kept_length(const char *line, size_t len, size_t message_bytes) {
  size_t tags = 0;
  if (line[0] == '@') {
    const char *blank = static_cast<const char *>(memchr(line, ' ', len));
    if (blank && static_cast<size_t>(blank - line) < kTagBytes) tags = blank - line + 1;
  }
  size_t message = len - tags;
  return tags + (message < message_bytes ? message : message_bytes - 1);
}

}  // namespace

int server_input_read(int refnum, int fd) {
  Server *s = get_server(refnum);
  last_server = refnum;

  size_t message_bytes = s->line_length > 0 ? static_cast<size_t>(s->line_length) : kMessageBytes;
  if (message_bytes > kLongestMessage) message_bytes = kLongestMessage;
  size_t size = kTagBytes + message_bytes + 1;
  // dgets ends what it copies with a NUL: nothing past it is read, so the buffer is not cleared.
  char buffer[kTagBytes + kLongestMessage + 1];
  ssize_t got = dgets(fd, buffer, size - 1, 1);
  if (got < 0) return -1;
  if (got == 0) return 0;
  size_t keep = kept_length(buffer, static_cast<size_t>(got), message_bytes);
  if (keep < static_cast<size_t>(got)) {
    buffer[keep] = '\n';
    buffer[keep + 1] = 0;
  }

  // "line\r\n" and "line\n" arrive alike; a lone final CR goes too.
  size_t len = strlen(buffer);
  if (len && buffer[len - 1] == '\n') {
    buffer[--len] = 0;
    if (len && buffer[len - 1] == '\r') buffer[--len] = 0;
  } else if (len && buffer[len - 1] == '\r') {
    buffer[--len] = 0;
  }

  // The hook gets the bytes as they came; the parser the UTF-8 form.
  std::string raw(buffer, len);
  char *converted = nullptr;
  rfc1459_any_to_utf8(buffer, size, &converted);
  char *line = converted ? converted : buffer;

  if (x_debug & kXdebugInbound) yell("[%d] <- [%s]", fd, line);
  s->any_data = 1;

  parsing_server_index = refnum;
  if (do_hook(kHookRawIrcBytes, "%s", raw.c_str())) parse_server(line, size);
  parsing_server_index = -2;
  new_free(&converted);
  return 1;
}
