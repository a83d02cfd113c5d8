// Notify: each server's list of watched nicks, the periodic ISON check, sightings, the sign-on and
// sign-off reports, and the NOTIFY command.
#include "notify.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "alist.h"
#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "hook.h"
#include "irc.h"
#include "output.h"
#include "server.h"
#include "server_queues.h"
#include "systimer.h"
#include "vars.h"
#include "words.h"
#include "xdebug.h"

struct notify_stru {
  char *nick;
  int flag;  // 1 present, 0 absent or not known yet
};

namespace {

// The nicks waiting for a USERHOST request, per server: a sighting belongs to its own server.
std::map<int, std::string> batched_notify_userhosts;

bool tracing() {
  return (x_debug & kXdebugNotify) != 0;
}

alist *list_of(int refnum) {
  Server *s = get_server(refnum);
  return s ? &s->notify_list : nullptr;
}

notify_stru *entry_at(alist *list, int i) {
  return static_cast<notify_stru *>(get_alist_item(list, i));
}

notify_stru *find_entry(int refnum, const char *nick) {
  alist *list = list_of(refnum);
  return list && nick ? static_cast<notify_stru *>(alist_lookup(list, nick, 0, 0)) : nullptr;
}

void free_entry(notify_stru *entry) {
  if (!entry) return;
  new_free(&entry->nick);
  delete entry;
}

// Adds nick as an absent entry; false when the list has it already.
bool add_entry(int refnum, const char *nick) {
  alist *list = list_of(refnum);
  if (!list || find_entry(refnum, nick)) return false;
  notify_stru *entry = new notify_stru{nullptr, 0};
  malloc_strcpy(&entry->nick, nick);
  add_to_alist(list, nick, entry);
  return true;
}

bool remove_entry(int refnum, const char *nick) {
  alist *list = list_of(refnum);
  notify_stru *entry = list ? static_cast<notify_stru *>(remove_from_alist(list, nick)) : nullptr;
  free_entry(entry);
  return entry != nullptr;
}

void clear_list(int refnum) {
  alist *list = list_of(refnum);
  if (!list) return;
  while (list->max > 0) free_entry(static_cast<notify_stru *>(alist_pop(list, list->max - 1)));
}

void ison_notify(int refnum, const char *asked, const char *online);

void notify_userhost_reply(int server, const char *nick, const char *userhost) {
  if (!userhost) userhost = "";
  notify_stru *entry = find_entry(server, nick);
  if (!entry) return;
  if (do_hook(kHookNotifySignon, "%s %s", nick, userhost)) {
    if (*userhost)
      say("Signon by %s!%s detected", nick, userhost);
    else
      say("Signon by %s detected", nick);
  }
  // The hook may have changed the list.
  if ((entry = find_entry(server, nick))) malloc_strcpy(&entry->nick, nick);
  malloc_strcpy(&last_notify_nick, nick);
}

void notify_userhost_dispatch(int server, UserhostItemT *item, const char *, const char *) {
  char userhost[2049];
  snprintf(userhost, sizeof userhost, "%s@%s", item->user ? item->user : "",
           item->host ? item->host : "");
  notify_userhost_reply(server, item->nick, userhost);
}

void dispatch_notify_userhosts(int server) {
  auto it = batched_notify_userhosts.find(server);
  if (it == batched_notify_userhosts.end()) return;
  std::string nicks = it->second;
  batched_notify_userhosts.erase(it);
  if (nicks.empty()) return;
  if (tracing()) yell("Dispatching notifies to server [%d], [%s]", server, nicks.c_str());
  userhostbase(server, nicks.c_str(), nullptr, notify_userhost_dispatch, 1);
}

void batch_notify_userhost(int server, const char *nick) {
  std::string &batch = batched_notify_userhosts[server];
  if (!batch.empty()) batch += ' ';
  batch += nick;
}

// The reply to a notify ISON: the asked nicks the reply lists in order are present, the others
// absent.
void ison_notify(int refnum, const char *asked, const char *online) {
  if (tracing()) yell("Checking notify: we asked for [%s] and we got back [%s]", asked, online);
  std::string asked_copy = asked ? asked : "", online_copy = online ? online : "";
  char *asked_rest = asked_copy.data(), *online_rest = online_copy.data();
  char *on = universal_next_arg_count(online_rest, &online_rest, 1, 0, 0, "\"");
  while (char *nick = universal_next_arg_count(asked_rest, &asked_rest, 1, 0, 0, "\"")) {
    if (tracing()) yell("Looking for [%s]", on ? on : "<Nobody>");
    if (on && my_stricmp(nick, on) == 0) {
      if (tracing()) yell("OK.  Found [%s].", nick);
      notify_mark(refnum, on, 1, 1);
      on = universal_next_arg_count(online_rest, &online_rest, 1, 0, 0, "\"");
    } else {
      if (tracing()) yell("Well, [%s] doesnt look to be on.", nick);
      notify_mark(refnum, nick, 0, 1);
    }
  }
  if (on && tracing()) yell("Hrm.  There's stuff left in AreOn, and there shouldn't be. [%s]", on);
  dispatch_notify_userhosts(refnum);
}

void do_notify() {
  int count = server_list_size();
  if (!count) return;
  if (tracing()) yell("do_notify() was called...");
  int saved = from_server;
  for (int server = 0; server < count; server++) {
    Server *s = get_server(server);
    if (!s) continue;
    if (!is_server_registered(server)) {
      if (tracing())
        yell("Server [%d] is not connected so we will not issue an ISON for it.", server);
      continue;
    }
    from_server = server;
    if (s->ison && *s->ison && !ison_requests_waiting(server)) {
      std::string ison = s->ison;
      if (tracing()) yell("Notify ISON issued for server [%d] with [%s]", server, ison.c_str());
      isonbase(server, ison.c_str(), ison_notify);
    } else if (s->notify_list.max > 0) {
      if (tracing()) yell("Server [%d]'s notify list isempty and it shouldn't be.", server);
      rebuild_notify_ison(server);
    } else if (tracing()) {
      yell("Server [%d]'s notify list is empty.", server);
    }
  }
  from_server = saved;
  if (tracing()) yell("do_notify() is all done...");
}

// The nicks of the list whose flag is showon (every nick for -1), blank-separated.
std::string notify_nicks(int refnum, int showon) {
  alist *list = list_of(refnum);
  std::string nicks;
  for (int i = 0; list && i < list->max; i++) {
    notify_stru *entry = entry_at(list, i);
    if (showon != -1 && entry->flag != showon) continue;
    if (!nicks.empty()) nicks += ' ';
    nicks += entry->nick;
  }
  return nicks;
}

void show_notify_list(int refnum, bool present_only) {
  std::string present = notify_nicks(refnum, 1);
  if (!present.empty()) say("Currently present: %s", present.c_str());
  if (present_only) return;
  std::string absent = notify_nicks(refnum, 0);
  if (!absent.empty()) say("Currently absent: %s", absent.c_str());
}

}  // namespace

// ---- Interfaces ---------------------------------------------------------------------------------

void notify_systimer() {
  do_notify();
}

void set_notify(builtin_variable *) {
  update_system_timer("NOTTIM");
}

void set_notify_interval(builtin_variable *) {
  update_system_timer("NOTTIM");
}

void make_notify_list(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return;
  s->notify_list = alist{nullptr, 0, 0, alist_stricmp, HASH_INSENSITIVE};
  int count = server_list_size();
  for (int other = 0; other < count; other++) {
    alist *list = other == refnum ? nullptr : list_of(other);
    if (!list || list->max == 0) continue;
    for (int i = 0; i < list->max; i++) add_entry(refnum, entry_at(list, i)->nick);
    rebuild_notify_ison(refnum);
    if (!ison_requests_waiting(refnum)) isonbase(refnum, s->ison, ison_notify);
    return;
  }
}

void destroy_notify_list(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return;
  clear_list(refnum);
  new_free(&s->notify_list.list);
  s->notify_list.max = s->notify_list.total_max = 0;
  new_free(&s->ison);
  batched_notify_userhosts.erase(refnum);
}

void rebuild_notify_ison(int server) {
  Server *s = get_server(server);
  if (!s) return;
  std::string nicks = notify_nicks(server, -1);
  malloc_strcpy(&s->ison, nicks.c_str());
}

void notify_mark(int refnum, const char *nick, int flag, int doit) {
  notify_stru *entry = find_entry(refnum, nick);
  if (!entry) {
    if (tracing()) yell("Notify_mark called for [%s], they dont seem to exist!", nick ? nick : "");
    return;
  }
  if (!flag) {
    bool was_present = entry->flag == 1;
    entry->flag = 0;
    if (was_present && do_hook(kHookNotifySignoff, "%s", nick)) say("Signoff by %s detected", nick);
    return;
  }
  if (entry->flag != 1) {
    entry->flag = 1;
    if (get_int_var(NOTIFY_USERHOST_AUTOMATIC_VAR))
      batch_notify_userhost(refnum, nick);
    else
      notify_userhost_reply(refnum, nick, nullptr);
  }
  if (!doit) dispatch_notify_userhosts(refnum);
}

char *get_notify_nicks(int refnum, int showon) {
  return malloc_strcdup(1, notify_nicks(refnum, showon).c_str());
}

void notify(const char *, char *args, const char *) {
  int count = server_list_size();
  int first = 0, last = count - 1;  // the range of servers the pieces act on
  std::vector<std::string> added;
  bool any_piece = false;
  char *rest = args;
  while (char *word = rest ? universal_next_arg_count(rest, &rest, 1, 0, 0, "\"") : nullptr) {
    char *pieces = word;
    while (pieces && *pieces) {
      char *piece = next_in_comma_list(pieces, &pieces);
      if (!piece || !*piece) continue;
      any_piece = true;
      if (!std::strcmp(piece, ":")) {
        if (from_server >= 0) first = last = from_server;
      } else if (!std::strcmp(piece, "-")) {
        for (int server = first; server <= last; server++) clear_list(server);
        say("Notify list cleared");
      } else if (*piece == '-') {
        for (int server = first; server <= last; server++) {
          bool removed = remove_entry(server, piece + 1);
          if (server == first) {
            if (removed)
              say("%s removed from notify list", piece + 1);
            else
              say("%s is not on the notify list", piece + 1);
          }
        }
      } else if (!std::strcmp(piece, "+")) {
        show_notify_list(from_server, true);
      } else {
        const char *nick = *piece == '+' ? piece + 1 : piece;
        if (std::strchr(nick, '*')) {
          say("Wildcards not allowed in NOTIFY nicknames!");
          continue;
        }
        bool anywhere = false;
        for (int server = first; server <= last; server++)
          if (add_entry(server, nick)) anywhere = true;
        say("%s added to the notification list", nick);
        if (anywhere) added.push_back(nick);
      }
    }
  }
  if (!any_piece) {
    show_notify_list(from_server, false);
    return;
  }
  if (!added.empty() && get_int_var(DO_NOTIFY_IMMEDIATELY_VAR) && first <= last) {
    std::string nicks;
    for (const std::string &nick : added) nicks += (nicks.empty() ? "" : " ") + nick;
    for (int server = first; server <= last; server++)
      if (is_server_registered(server)) isonbase(server, nicks.c_str(), ison_notify);
  }
  for (int server = 0; server < count; server++) rebuild_notify_ison(server);
}
