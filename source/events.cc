// Channel and user event handlers: so far the PING/PONG exchange and ERROR.
#include "events.h"

#include "hook.h"
#include "output.h"
#include "parse.h"
#include "server.h"

namespace {

constexpr int kErrorHook = kFirstNamedHook + 21;  // ERROR
constexpr int kPingHook = kFirstNamedHook + 57;   // PING

bool shows_as_sender(const char *from) {
  unsigned char first = static_cast<unsigned char>(from ? from[0] : 0);
  return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') ||
         (first >= '0' && first <= '9');
}

}  // namespace

// "PING :irc.example" or "PING irc.example"
void p_ping(const char *from, const char *comm, char **ArgList) {
  (void)comm;
  const char *token = PasteArgs(ArgList, 0);
  if (!token) token = "";
  if (do_hook(kPingHook, "%s %s", from, token)) send_to_server("PONG %s", token);
}

// "ERROR :Closing Link: me (Quit: bye)"
void p_error(const char *from, const char *comm, char **ArgList) {
  (void)comm;
  const char *text = PasteArgs(ArgList, 0);
  if (!text) text = "";
  const char *sender = shows_as_sender(from) ? from : "*";
  if (do_hook(kErrorHook, "%s %s", sender, text)) say("%s %s", sender, text);
}
