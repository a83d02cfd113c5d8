// Notify.
#include "notify.h"

#include "alloc.h"
#include "compare.h"
#include "server.h"
#include "systimer.h"

// There is no notify list yet.
void notify_systimer() {}

// Until notify entries exist, a server's list is only an empty array and its ISON text.
void notify_mark(int, const char *, int, int) {}

void make_notify_list(int refnum) {
  if (Server *s = get_server(refnum))
    s->notify_list = alist{nullptr, 0, 0, alist_stricmp, HASH_INSENSITIVE};
}

void destroy_notify_list(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return;
  new_free(&s->notify_list.list);
  s->notify_list.max = s->notify_list.total_max = 0;
  new_free(&s->ison);
}

void set_notify(builtin_variable *) { update_system_timer("NOTTIM"); }

void set_notify_interval(builtin_variable *) { update_system_timer("NOTTIM"); }
