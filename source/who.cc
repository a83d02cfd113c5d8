// The WHO request queue, so far only requests made with C callbacks (channel synchronisation).
#include "who.h"

#include <deque>
#include <map>
#include <string>

#include "numerics.h"
#include "outbound.h"
#include "output.h"
#include "parse.h"
#include "server.h"

namespace {

struct WhoRequest {
  std::string target;
  WhoCallback line;
  WhoCallback end;
};

// Servers answer WHO requests in the order they were sent, so the head of a server's queue owns
// every reply until its end reply.
std::map<int, std::deque<WhoRequest>> who_queues;

WhoRequest *head_request(int refnum) {
  auto it = who_queues.find(refnum);
  if (it == who_queues.end() || it->second.empty()) return nullptr;
  return &it->second.front();
}

void show_unrequested(char **ArgList) {
  const char *text = PasteArgs(ArgList, 0);
  put_it("%s %s", banner(), text ? text : "");
}

}  // namespace

void whobase(int refnum, const char *args, WhoCallback line, WhoCallback end) {
  if (!args || !*args || !is_server_open(refnum)) return;
  who_queues[refnum].push_back({args, line, end});
  send_to_aserver(refnum, "WHO %s", args);
}

void whoreply(int refnum, const char *from, const char *comm, char **ArgList) {
  WhoRequest *head = head_request(refnum);
  if (head && head->line)
    head->line(refnum, from, comm, ArgList);
  else
    show_unrequested(ArgList);
}

void xwhoreply(int, const char *, const char *, char **ArgList) {
  show_unrequested(ArgList);
}

void who_end(int refnum, const char *from, const char *comm, char **ArgList) {
  WhoRequest *head = head_request(refnum);
  if (!head) {
    show_unrequested(ArgList);
    return;
  }
  // Popped before the callback runs: it may well queue the next request itself.
  WhoRequest done = *head;
  who_queues[refnum].pop_front();
  if (done.end)
    done.end(refnum, from, comm, ArgList);
  else
    show_unrequested(ArgList);
}

int fake_who_end(int, const char *, const char *, const char *) {
  return 0;
}
