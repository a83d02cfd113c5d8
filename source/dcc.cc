// DCC is not offered: the entry points that other modules call give the answers of a client with
// no DCC connection.
#include "dcc.h"

#include "output.h"

int dcc_chat_active(const char *) {
  return 0;
}

void dcc_chat_transmit(const char *, const char *, const char *, const char *, int) {}

void close_all_dcc() {}

char *DCC_get_current_transfer() {
  return nullptr;
}

int wait_for_dcc(const char *) {
  return 0;
}

void dcc_cmd(const char *, char *, const char *) {
  say("DCC is not supported in this build.");
}
