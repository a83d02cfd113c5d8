// The outbound formatter: one protocol line per call, handed to the descriptor layer's queue.
#include "outbound.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "alloc.h"
#include "debuglog.h"
#include "display_line.h"
#include "hook.h"
#include "irc.h"
#include "newio.h"
#include "output.h"
#include "recode.h"
#include "server.h"
#include "ssl.h"
#include "utf8.h"
#include "vars.h"
#include "xdebug.h"

namespace {

// 510 bytes of line, CR LF: the 512 bytes a server accepts.
constexpr size_t kMaxLine = 510;
// Bounds the formatted part, terminator included. The rest of the buffer, 22529 - 2048 = 20481
// bytes, is left for a payload.
constexpr size_t kFormatLimit = 2048;
constexpr size_t kLineBuffer = 22529;
// A server that has taken none of the queued bytes for this long is said not to be reading.
constexpr double kStallSeconds = 10;

// Replaces buf by a copy of text (at most cap - 1 bytes).
void store(char *buf, size_t cap, const char *text) {
  // The recoder's result may be buf itself, and snprintf with overlapping source and target is
  // undefined.
  if (text == buf) return;
  snprintf(buf, cap, "%s", text);
}

}  // namespace

void send_to_server(const char *format, ...) {
  va_list args;
  va_start(args, format);
  // A from_server of -2 stands for no current server here, and the line goes to the primary one.
  vsend_to_aserver_with_payload(from_server == -2 ? primary_server : from_server, nullptr, format,
                                args);
  va_end(args);
}

void send_to_server_with_payload(const char *payload, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsend_to_aserver_with_payload(from_server == -2 ? primary_server : from_server, payload, format,
                                args);
  va_end(args);
}

void send_to_aserver(int refnum, const char *format, ...) {
  va_list args;
  va_start(args, format);
  // Here the number is passed on as given; -1 is turned into from_server by the common function.
  vsend_to_aserver_with_payload(refnum, nullptr, format, args);
  va_end(args);
}

void send_to_aserver_with_payload(int refnum, const char *payload, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsend_to_aserver_with_payload(refnum, payload, format, args);
  va_end(args);
}

// Builds and sends one line: format, mangle, recode, add the payload, cut, end with CR LF, then
// ask the hook. It uses up args, so a caller cannot read them again and still has to call va_end.
void vsend_to_aserver_with_payload(int refnum, const char *payload, const char *format,
                                   va_list args) {
  if (refnum == -1) refnum = from_server;
  Server *s = get_server(refnum);
  if (!s) return;
  int des = s->des;
  if (des == -1) {
    if (do_hook(kHookDisconnect, "No Connection to %d", refnum))
      say("You are not connected to a server, use /SERVER to connect.");
    return;
  }
  if (!format) return;

  char buffer[kLineBuffer];
  // Text that is too long is cut to 2047 bytes and is no failure; only a negative result is.
  if (vsnprintf(buffer, kFormatLimit, format, args) < 0) buffer[312] = 0;

  if (outbound_line_mangler) {
    char *mangled = new_normalize_string(buffer, 1, outbound_line_mangler);
    store(buffer, kFormatLimit, mangled);
    new_free(&mangled);
  }

  char *converted = nullptr;
  const char *recoded = outbound_recode("0", refnum, buffer, &converted);
  // recoded may point into converted, so it has to be copied before converted is freed.
  if (recoded) store(buffer, kFormatLimit, recoded);
  new_free(&converted);

  if (payload) {
    // The payload is added after recoding, so it is mangled but not recoded. The " :" makes it the
    // last parameter, which may hold blanks.
    size_t used = strlen(buffer);
    char *mangled =
        outbound_line_mangler ? new_normalize_string(payload, 1, outbound_line_mangler) : nullptr;
    snprintf(buffer + used, sizeof buffer - used, " :%s", mangled ? mangled : payload);
    new_free(&mangled);
  }

  // A CR or LF would end the line early and turn the rest into a second command, so everything
  // from the first one on is dropped.
  size_t len = strcspn(buffer, "\r\n");
  if (buffer[len]) {
    if (x_debug & kXdebugOutbound) yell("[%d] -> Truncating outbound line at embedded CR/LF", des);
    buffer[len] = 0;
  }

  s->sent = 1;
  // The cut falls between characters: a two-byte one starting at byte 510 goes whole, leaving 509
  // bytes.
  len = utf8_cut_length(buffer, len, kMaxLine);
  buffer[len] = 0;

  // The server password and other secrets (OPER, IDENTIFY) never reach the screen.
  if ((x_debug & kXdebugOutbound) && !debuglog_line_has_secret(buffer))
    yell("[%d] -> [%s]", des, buffer);

  // Three bytes are copied to keep the terminator for the hook, but len grows by two because only
  // CR LF is sent.
  memcpy(buffer + len, "\r\n", 3);
  len += 2;

  int saved_from_server = from_server;
  // The hook runs with the target as current server, and a return of 0 drops the line.
  from_server = refnum;
  if (do_hook(kHookSendToServer, "%d %d %s", refnum, des, buffer))
    send_to_aserver_raw(refnum, len, buffer);
  from_server = saved_from_server;
}

void report_unsent(int refnum) {
  Server *s = get_server(refnum);
  if (!s || s->des == -1) return;
  // 0 means no stall; 1 means bytes are waiting, and 2 that lines are being dropped as well.
  int stall = new_write_stalled(s->des, kStallSeconds);
  if (!stall) return;
  int saved_from_server = from_server;
  from_server = refnum;  // told in the server's window
  switch (stall) {
    case 1:
      say("Server %s is not reading: %zu bytes wait to be sent", get_server_name(refnum),
          get_unsent_bytes(s->des));
      break;
    case 2:
      say("Server %s is not reading: %zu bytes wait to be sent, and lines are dropped until it "
          "has taken them",
          get_server_name(refnum), get_unsent_bytes(s->des));
      break;
  }
  from_server = saved_from_server;
}

void send_to_aserver_raw(int refnum, size_t len, const char *buffer) {
  if (refnum == -1) refnum = from_server;
  Server *s = get_server(refnum);
  if (!s || s->des == -1 || !buffer) return;
  int written = new_write(s->des, buffer, len, kUnsentBound);
  // errno has to be read before report_unsent, whose calls may change it.
  bool refused = written < 0 && errno == ENOBUFS;
  report_unsent(refnum);
  // A full queue (ENOBUFS) loses the line but keeps the connection; report_unsent has told the
  // user if the server is stalled.
  if (written == 0 || refused) return;
  if (get_int_var(NO_FAIL_DISCONNECT_VAR) || !is_server_registered(refnum)) return;
  say("Write to server failed.  Resetting connection.");
  // The error state is set before the hook, so a script it runs already finds the server failed,
  // and the connection is closed only afterwards.
  set_server_state(refnum, SERVER_ERROR);
  do_hook(kHookReconnectRequired, "%d", refnum);
  close_server(refnum, nullptr);
}
