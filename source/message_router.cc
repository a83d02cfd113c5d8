// The message router.
#include "message_router.h"

#include "output.h"

// Nothing can reach a server yet; the user is told rather than the text vanishing.
void send_text(int, const char *nick_list, const char *text, const char *, int, int) {
  if (text == nullptr) return;
  say("Cannot send to %s: messages cannot be sent yet", nick_list ? nick_list : "no target");
}

// No server output is redirected yet (get_server_redirect), so no line is ever taken here.
int redirect_text(int, const char *, const char *, const char *, int) {
  return 0;
}
