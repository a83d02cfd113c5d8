// Server waits: marker lines and their "unknown command" answers.
#include "server_wait.h"

#include <cstring>
#include <string>

#include "alloc.h"
#include "dstring.h"
#include "mainloop.h"
#include "outbound.h"
#include "output.h"
#include "runtime_stack.h"
#include "server.h"
#include "server_session.h"
#include "statement.h"

namespace {

// The two markers must differ: check_server_wait answers this one by raising a counter, and
// wait_nick by taking an entry off the list.
const char lame_wait_nick[] = "***LW***";
const char wait_nick[] = "***W***";

}  // namespace

// Blocks by running io() until waiting_in has caught up with waiting_out. Waits can nest: an inner
// one raises waiting_out to 2, so both loops end only after the second answer.
void server_hard_wait(int refnum) {
  if (!is_server_registered(refnum)) return;
  Server *s = get_server(refnum);
  int saved_state = get_server_protocol_state(refnum);
  int saved_server = from_server;

  s->waiting_out++;
  lock_stack_frame();
  send_to_aserver(refnum, "%s", lame_wait_nick);
  std::string reason = "WAIT on server " + std::to_string(refnum);
  // The server may go away inside the loop, so it is looked up afresh on every pass.
  while ((s = get_server(refnum)) && s->waiting_out > s->waiting_in) io(reason.c_str());

  if (get_server(refnum)) set_server_protocol_state(refnum, saved_state);
  // Restored even when the server is gone, so the caller keeps its own from_server.
  from_server = saved_server;
}

// Entries carry no id: answers are matched to them by order alone, so a null text still queues an
// entry for its answer to consume.
void server_passive_wait(int refnum, const char *text) {
  Server *s = get_server(refnum);
  if (!s) return;
  WaitCmdstru *wait = static_cast<WaitCmdstru *>(new_malloc(sizeof(WaitCmdstru)));
  wait->stuff = nullptr;
  wait->next = nullptr;
  if (text) malloc_strcpy(&wait->stuff, text);
  if (s->end_wait_list)
    s->end_wait_list->next = wait;
  else
    s->start_wait_list = wait;
  s->end_wait_list = wait;
  send_to_aserver(refnum, "%s", wait_nick);
}

int check_server_wait(int refnum, const char *nick) {
  Server *s = get_server(refnum);
  if (!s || !nick) return 0;
  if (s->waiting_in < s->waiting_out && strcmp(nick, lame_wait_nick) == 0) {
    s->waiting_in++;
    // Releases the lock that server_hard_wait took for this marker.
    unlock_stack_frame();
    return 1;
  }
  if (s->start_wait_list && strcmp(nick, wait_nick) == 0) {
    WaitCmdstru *wait = s->start_wait_list;
    // The entry is unlinked before its command runs, so a wait queued by that command finds a
    // consistent list.
    s->start_wait_list = wait->next;
    if (!s->start_wait_list) s->end_wait_list = nullptr;
    if (wait->stuff) {
      call_lambda_command("WAIT", wait->stuff, "");
      new_free(&wait->stuff);
    }
    new_free(&wait);
    return 1;
  }
  return 0;
}

int check_server_redirect(int refnum, const char *who) {
  if (!who || !is_server_valid(refnum)) return 0;
  const char *target = get_server_redirect(refnum);
  // With target "0", set by flush_server, only "***0" matches.
  if (!target || strncmp(who, "***", 3) != 0 || strcmp(who + 3, target) != 0) return 0;
  bool flushed = strcmp(target, "0") == 0;
  set_server_redirect(refnum, nullptr);
  if (flushed) say("Server flush done.");
  return 1;
}

void flush_server(int refnum) {
  if (!is_server_registered(refnum)) return;
  set_server_redirect(refnum, "0");
  send_to_aserver(refnum, "***0");
}
