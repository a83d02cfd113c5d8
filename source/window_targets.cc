// Window targets: a window's query targets with their stamps, its waiting channels, and the
// WINDOW options that change them.
#include "window_targets.h"

#include <cstring>
#include <string>

#include "alloc.h"
#include "channel_windows.h"
#include "channels.h"
#include "compare.h"
#include "display_list.h"
#include "dstring.h"
#include "hook.h"
#include "levels.h"
#include "list.h"
#include "outbound.h"
#include "output.h"
#include "output_context.h"
#include "panic.h"
#include "server.h"
#include "server_session.h"
#include "window.h"
#include "words.h"

// Keeps track of which nicks, DCC-style targets and channels belong to which window, and runs the
// options that add, switch, claim and join them. A window's query targets form a list in which
// every entry owns an integer stamp. This shared counter hands out rising stamps, and the entry
// whose stamp equals the window's query_counter is the current query; 0 marks a target that was
// added without being made current. Channels being joined sit on a waiting list until
// claim_waiting_channel says which window wanted them. Changes to either list should go through
// these functions, which keep a target from sitting in two windows of one server.
int32_t current_query_counter = 1;

namespace {

WindowStru *window_of(int refnum) {
  return get_window_by_refnum_direct(refnum);
}

// The window, panicking for a non-zero refnum that names none (0 without a current window: null).
WindowStru *window_or_die(int refnum) {
  WindowStru *win = window_of(refnum);
  if (!win && refnum != 0) panic(1, "get_echannel_by_refnum: invalid window [%d]", refnum);
  return win;
}

int refnum_of(const WindowStru *win) {
  return static_cast<int>(win->refnum);
}

// The list's untyped d field holds a heap integer made by new_stamp, so it can be read as one.
int *stamp_of(const list_stru *entry) {
  return static_cast<int *>(entry->d);
}

// The integer passes to the list entry it is stored in and is released by free_entry.
int *new_stamp(int value) {
  int *stamp = static_cast<int *>(new_malloc(sizeof(int)));
  *stamp = value;
  return stamp;
}

// For entries already unlinked from their list. Name and stamp go first, because they are reached
// through the entry.
void free_entry(list_stru *entry) {
  new_free(&entry->name);
  new_free(&entry->d);
  new_free(&entry);
}

void free_all(list_stru **list) {
  // The head moves on before the entry is freed, so next is never read from released memory. The
  // list ends up null and can be used again.
  while (list_stru *entry = *list) {
    *list = entry->next;
    free_entry(entry);
  }
}

// Says a line in the window, keeping the current sender and level.
template <typename... Args>
void say_in_window(const WindowStru *win, const char *format, Args... args) {
  int context = MESSAGE_SETALL(refnum_of(win), get_who_from(), get_who_level());
  say(format, args...);
  pop_message_from(context);
}

list_stru *current_entry(const WindowStru *win) {
  // A counter of 0 means no current query. Without this test, an entry that was merely added, with
  // stamp 0, would match it.
  if (!win->query_counter) return nullptr;
  for (list_stru *entry = win->nicks; entry; entry = entry->next)
    if (*stamp_of(entry) == win->query_counter) return entry;
  return nullptr;
}

// Target words that name no server's nick: DCC chats, processes, files and the like.
bool any_server_target(const char *target) {
  // The first test is needed because strchr also finds the terminating null character, so an empty
  // target would otherwise count as a match.
  return target[0] && std::strchr("%/=@", target[0]);
}

// The channel goes on the window's waiting list, off those of the other windows of its server.
void add_waiting_channel(WindowStru *win, const char *channel) {
  // The cursor starts at 0 and takes the refnum of each window in turn. Removing the channel
  // elsewhere leaves one window per server waiting for it, so a later claim has a single answer.
  for (int cursor = 0; traverse_all_windows2(&cursor);) {
    WindowStru *other = window_of(cursor);
    if (other == win || other->server != win->server) continue;
    if (list_stru *entry = remove_from_list(&other->waiting_chans, channel)) free_entry(entry);
  }
  // Asking twice for the same channel does not add a second entry. The stamp is not used for order
  // here, but it gives these entries the same shape as query targets, so free_entry serves both
  // lists.
  if (!find_in_list(win->waiting_chans, channel))
    add_to_list(&win->waiting_chans, channel, new_stamp(0));
}

// A channel list beginning with "-i" stands for the server's last invite channel.
bool take_invite(std::string *channels, int server) {
  // The comparison gives 0 on a match, so a non-zero result means an ordinary list, which is kept
  // as it is. On a match the whole string is replaced, including anything after the "-i".
  if (my_strnicmp(channels->c_str(), "-i", 2)) return true;
  const char *invited = get_server_invite_channel(server);
  if (!invited) {
    say("You have not been invited to a channel!");
    return false;
  }
  *channels = invited;
  return true;
}

std::string unescaped(const char *text) {
  char *copy = nullptr;
  // malloc_strcat_ues works on a malloc-style string, so the result is copied into a std::string
  // and the buffer freed. A null text is treated as empty.
  malloc_strcat_ues(&copy, text ? text : "", "");
  std::string result = copy ? copy : "";
  new_free(&copy);
  return result;
}

// A channel the user is on comes to the window; true when it did.
bool take_joined_channel(int refnum, int server, const char *channel) {
  // False means the channel still has to be joined. The callers use that to decide whether it goes
  // on the waiting list and into the JOIN.
  if (!im_on_channel(channel, server)) return false;
  move_channel_to_window(channel, server, 0, refnum);
  say("You are now talking to channel %s", channel);
  return true;
}

void send_join(int server, const std::string &channels, const char *keys) {
  // The list is empty when every item was refused or already joined, and then nothing is sent. An
  // empty or null key string leaves the key argument out of the JOIN.
  if (channels.empty()) return;
  int context = MESSAGE_FROM(channels.c_str(), LEVEL_OTHER);
  if (keys && *keys)
    send_to_aserver(server, "JOIN %s %s", channels.c_str(), keys);
  else
    send_to_aserver(server, "JOIN %s", channels.c_str());
  pop_message_from(context);
}

void append_item(std::string *list, const std::string &item) {
  if (!list->empty()) *list += ',';
  *list += item;
}

}  // namespace

// ---- Special target words -----------------------------------------------------------------------

const char *get_target_special(int window, int server, const char *word) {
  // Only one-character words can be special, so longer ones, null and the empty string come
  // straight back. A null result for '.', ',' or '*' means the user has already been told why, and
  // callers just skip the item.
  if (!word || !word[0] || word[1]) return word;
  switch (word[0]) {
    case '.': {
      const char *sent = get_server_sent_nick(server);
      if (!sent) say("You have not messaged anyone yet");
      return sent;
    }
    case ',': {
      const char *received = get_server_recv_nick(server);
      if (!received) say("You have not recieved a message yet");
      return received;
    }
    case '*': {
      const char *channel = get_window_echannel(window);
      if (!channel) say("You are not on a channel");
      return channel;
    }
    default:
      return word;
  }
}

// ---- The window's targets -----------------------------------------------------------------------

const char *get_window_echannel(int window) {
  WindowStru *win = window_or_die(window);
  // The window argument may be 0 for the current window, so the real refnum is taken from the
  // window before it is passed on.
  return win ? window_current_channel(refnum_of(win), win->server) : nullptr;
}

const char *get_window_equery(int window) {
  WindowStru *win = window_or_die(window);
  list_stru *entry = win ? current_entry(win) : nullptr;
  return entry ? entry->name : nullptr;
}

const char *get_window_target(int window) {
  WindowStru *win = window_or_die(window);
  if (!win) return nullptr;
  // The current query wins over the current channel. The result is null when the window has
  // neither.
  const char *query = get_window_equery(refnum_of(win));
  return query ? query : get_window_echannel(refnum_of(win));
}

char *get_nicklist_by_window(int window) {
  char *list = nullptr;
  // Starting from an empty string means the caller gets a string even for a missing window or one
  // without targets. The caller owns it and must free it.
  malloc_strcpy(&list, "");
  WindowStru *win = window_of(window);
  for (list_stru *entry = win ? win->nicks : nullptr; entry; entry = entry->next) {
    if (*list) malloc_strcat(&list, " ");
    malloc_strcat(&list, entry->name);
  }
  return list;
}

int get_window_for_target(int server, const char *target) {
  if (!target) return 0;
  // Targets such as a DCC chat do not depend on a server, so for them every window is searched.
  // For other targets only windows of the given server count.
  bool any_server = any_server_target(target);
  for (int cursor = 0; traverse_all_windows2(&cursor);) {
    WindowStru *win = window_of(cursor);
    if ((any_server || win->server == server) && find_in_list(win->nicks, target)) return cursor;
  }
  return 0;
}

void recheck_queries(int window) {
  WindowStru *win = window_of(window);
  if (!win) return;
  // The most recently used target becomes the current one: stamps 4, 9 and 6 give 9, and once that
  // entry is removed the next call gives 6. An empty list, or one with only zero stamps, gives 0,
  // which means no current query.
  int highest = 0;
  for (list_stru *entry = win->nicks; entry; entry = entry->next)
    if (*stamp_of(entry) > highest) highest = *stamp_of(entry);
  win->query_counter = highest;
  window_statusbar_needs_update(refnum_of(win));
}

void add_window_target(int window, const char *target, int server, int as_current) {
  WindowStru *win = window_of(window);
  // A target can only be added to a window of the same server; otherwise the call does nothing and
  // reports nothing.
  if (!win || !target || win->server != server) return;
  int refnum = refnum_of(win);
  list_stru *entry = find_in_list(win->nicks, target);
  if (!entry) {
    // The target is taken off each other window that holds it, so it lives in one place. The
    // holder of a server-independent target may be on another server, where removal returns 0. The
    // break is needed then, since the next search would find that same window again.
    for (int other; (other = get_window_for_target(server, target)) > 0 && other != refnum;)
      if (!remove_window_target(other, server, target)) break;
    // The two lookups disagree about whether the target is here already. Giving up avoids adding a
    // second entry for it.
    if (get_window_for_target(server, target) == refnum) {
      yell(
          "add_window_target: window %d, server %d, target %s, as_current %d: find_in_list says "
          "the target is not on this window but get_window_for_target says it is! -- Punting",
          static_cast<int>(win->user_refnum), server, target, as_current);
      return;
    }
    say_in_window(win, "Added %s to window target list", target);
    add_to_list(&win->nicks, target, new_stamp(0));
    entry = find_in_list(win->nicks, target);
  }
  if (as_current) {
    *stamp_of(entry) = current_query_counter++;
    // The new stamp is higher than any given out before, so recheck_queries settles on this same
    // entry. It also asks for the status bar update.
    win->query_counter = *stamp_of(entry);
    recheck_queries(refnum);
  } else {
    *stamp_of(entry) = 0;
  }
}

int remove_window_target(int window, int server, const char *target) {
  WindowStru *win = window_of(window);
  if (!win || !target || win->server != server) return 0;
  list_stru *entry = remove_from_list(&win->nicks, target);
  if (!entry) return 0;
  // The entry is off the list but still allocated, and its name is printed before it is freed.
  // recheck_queries comes last so that it sees the list without this entry and can fall back to
  // the query used before.
  say_in_window(win, "Removed %s from window target list", entry->name);
  free_entry(entry);
  recheck_queries(refnum_of(win));
  return 1;
}

void switch_query(uint32_t, char *) {
  WindowStru *win = window_of(0);
  if (!win || !win->nicks) return;
  // Picks the target with the lowest stamp below the current one and gives it the newest stamp, so
  // repeated calls go round the list. With stamps 3, 5 and 7 and 7 current, the entry with 3 is
  // chosen and restamped, and the next call takes 5. If no stamp is lower, nothing changes.
  list_stru *chosen = nullptr;
  for (list_stru *entry = win->nicks; entry; entry = entry->next)
    if (*stamp_of(entry) < win->query_counter && (!chosen || *stamp_of(entry) < *stamp_of(chosen)))
      chosen = entry;
  if (!chosen) return;
  // The previous query must be looked up before query_counter moves on, because afterwards the
  // search would find the chosen entry. Its name is passed to the hook as an empty string when
  // there was none.
  list_stru *previous = current_entry(win);
  std::string from = previous ? previous->name : "";
  *stamp_of(chosen) = current_query_counter++;
  win->query_counter = *stamp_of(chosen);
  window_statusbar_needs_update(refnum_of(win));
  do_hook(kHookSwitchQuery, "%d %s %s", static_cast<int>(win->user_refnum), from.c_str(),
          chosen->name);
}

// ---- Waiting channels ---------------------------------------------------------------------------

int claim_waiting_channel(const char *channel, int server) {
  // Stays at -1 when no window was waiting or channel is null. The channel is taken off every
  // window of the server, so a claim can succeed only once for each wait.
  int claimed = -1;
  for (int cursor = 0; channel && traverse_all_windows2(&cursor);) {
    WindowStru *win = window_of(cursor);
    if (win->server != server) continue;
    if (list_stru *entry = remove_from_list(&win->waiting_chans, channel)) {
      free_entry(entry);
      claimed = cursor;
    }
  }
  return claimed;
}

// Clears the waiting lists of all windows on this server and leaves those of other servers alone.
void destroy_waiting_channels(int server) {
  for (int cursor = 0; traverse_all_windows2(&cursor);)
    if (window_of(cursor)->server == server) free_all(&window_of(cursor)->waiting_chans);
}

void destroy_window_waiting_channels(int refnum) {
  if (WindowStru *win = window_of(refnum)) free_all(&win->waiting_chans);
}

char *get_window_waiting_channels(int window) {
  WindowStru *win = window_of(window);
  char *list = nullptr;
  // Returns null when nothing is waiting, unlike get_nicklist_by_window, which returns an empty
  // string. A list that is returned belongs to the caller.
  for (list_stru *entry = win ? win->waiting_chans : nullptr; entry; entry = entry->next) {
    if (list) malloc_strcat(&list, " ");
    malloc_strcat(&list, entry->name);
  }
  return list;
}

// ---- WINDOW options -----------------------------------------------------------------------------

int windowopt_add(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win || !args) return refnum;
  char *list = universal_next_arg_count(*args, args, 1, 0, 0, "\"");
  if (!list || !*list) {
    say("ADD: Add nicknames to be redirected to this window");
    return refnum;
  }
  int server = win->server;
  for_each_comma_item(list, [&](const char *item) {
    // The name may point into storage owned elsewhere, so a copy is passed on that stays valid
    // while targets are being moved between windows. The last argument of 0 adds the target
    // without making it the current query.
    const char *target = get_target_special(refnum, server, item);
    if (target) add_window_target(refnum, std::string(target).c_str(), server, 0);
  });
  return refnum;
}

int windowopt_query(int refnum, char **args) {
  return windowcmd_query(refnum, args);
}

int windowcmd_query(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return refnum;
  refnum = refnum_of(win);
  int server = win->server;
  // The minus form ends every query in the window. The name is copied for each call because
  // removal frees the entry that owns it, and the loop ends when the list is empty.
  if (!args) {
    while (win->nicks) remove_window_target(refnum, server, std::string(win->nicks->name).c_str());
    say_in_window(win, "All conversations in this window ended");
    recheck_queries(refnum);
    return refnum;
  }
  char *list = universal_next_arg_count(*args, args, 1, 1, 1, "\"");
  if (!list || !*list) {
    // A bare QUERY ends only the current query. Removal rechecks the stamps, so the query used
    // before it, if there is one, becomes current.
    if (list_stru *entry = current_entry(win))
      remove_window_target(refnum, server, std::string(entry->name).c_str());
    return refnum;
  }
  for_each_comma_item(list, [&](const char *item) {
    const char *target = get_target_special(refnum, server, item);
    if (target) add_window_target(refnum, std::string(target).c_str(), server, 1);
  });
  return refnum;
}

int windowopt_remove(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win || !args) return refnum;
  char *list = universal_next_arg_count(*args, args, 1, 0, 0, "\"");
  int server = win->server;
  // Items are matched as typed; the special words '.', ',' and '*' are not expanded here.
  for_each_comma_item(list, [&](const char *item) { remove_window_target(refnum, server, item); });
  window_statusbar_needs_update(refnum);
  return refnum;
}

int windowopt_claim(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win || !args) return refnum;
  char *channel = universal_next_arg_count(*args, args, 1, 0, 0, "\"");
  if (!channel || !*channel) return refnum;
  // A negative result is the failure sign; it is reported, but the command still goes on with this
  // window.
  if (window_claims_channel(refnum, win->server, channel) < 0)
    yell("Window %d could not successfully claim channel %s", static_cast<int>(win->user_refnum),
         channel);
  return refnum;
}

// CHANNEL "#a,#b key1,key2": channels already joined come here, the others are joined for it.
int windowopt_channel(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win || !args) return refnum;
  // From here on the window's own refnum is used, since the one passed in may be 0 for the current
  // window.
  refnum = refnum_of(win);
  int server = win->server;
  if (server == -2) {
    say("This window is not connected to a server.");
    return 0;
  }
  char *word = universal_next_arg_count(*args, args, 1, 1, 1, "\"");
  if (!word || !*word) {
    const char *current = window_current_channel(refnum, server);
    // This string is owned here and is freed below on both paths, including when it is null.
    char *all = window_all_channels(refnum, server);
    if (current || all) {
      say("The current channel is %s", current ? current : "<None>");
      say("All channels in this window: %s", all ? all : "<None>");
    } else {
      say("There are no channels in this window");
    }
    new_free(&all);
    return refnum;
  }
  char *keys = nullptr;
  // The quoted argument is split again: its first word is the channel list, and what remains in
  // keys is the key list.
  char *first = universal_next_arg_count(word, &keys, 1, 0, 0, "\"");
  if (!first || !*first) {
    say("Huh?");
    return refnum;
  }
  std::string channels = first;
  if (!take_invite(&channels, server)) return refnum;

  std::string key_list = keys ? keys : "";
  // Points into key_list, which therefore has to outlive the loop. It moves forward as the keys
  // are taken.
  char *next_key = key_list.data();
  std::string join_list, join_keys;
  for_each_comma_item(channels.c_str(), [&](const char *item) {
    // A key is taken for every item, even one that is then refused or already joined, so that the
    // rest stay in step. For "#a,#b k1,k2" with #a already joined, k1 is dropped and the JOIN
    // carries #b with k2.
    char *key = next_key && *next_key ? next_in_comma_list(next_key, &next_key) : nullptr;
    if (!is_channel(item)) {
      say("CHANNEL: %s is not a valid channel name", item);
      return;
    }
    std::string channel = unescaped(item);
    if (take_joined_channel(refnum, server, channel.c_str())) return;
    // The window is put on record before the JOIN goes out below, so claim_waiting_channel can
    // already name it when the server answers.
    add_waiting_channel(win, channel.c_str());
    append_item(&join_list, channel);
    if (key && *key) append_item(&join_keys, unescaped(key));
  });
  send_join(server, join_list, join_keys.c_str());
  return refnum;
}

int windowopt_rejoin(int refnum, char **args) {
  return windowcmd_rejoin(refnum, args);
}

int windowcmd_rejoin(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win || !args) return refnum;
  refnum = refnum_of(win);
  // Works on from_server, which need not be the server of this window. That is why the waiting
  // window is worked out separately below.
  int server = from_server;
  if (!is_server_registered(server)) {
    say("You are not connected to a server.");
    return refnum;
  }
  char *list = universal_next_arg_count(*args, args, 1, 1, 1, "\"");
  if (!list || !*list) {
    say("REJOIN: Must provide a channel argument");
    return refnum;
  }
  char *keys = universal_next_arg_count(*args, args, 1, 1, 1, "\"");

  // The window that waits: this one when it belongs to the server, else the server's first one.
  WindowStru *waiter = win->server == server ? win : nullptr;
  for (int cursor = 0; !waiter && traverse_all_windows2(&cursor);)
    if (window_of(cursor)->server == server) waiter = window_of(cursor);

  std::string join_list;
  for_each_comma_item(list, [&](const char *item) {
    // In IRC, JOIN 0 asks to leave all channels. It goes out at once, while the other items are
    // collected into one JOIN sent after the loop.
    if (!std::strcmp(item, "0")) {
      send_to_aserver(server, "JOIN 0");
      return;
    }
    std::string channel = item;
    if (!take_invite(&channel, server)) return;
    if (!is_channel(channel.c_str())) {
      say("CHANNEL: %s is not a valid channel name", channel.c_str());
      return;
    }
    if (take_joined_channel(refnum, server, channel.c_str())) return;
    // Tested only when a channel really has to wait, so a list of channels already joined never
    // gets here. add_waiting_channel reads the window's server and could not work with null.
    if (!waiter)
      panic(1, "window_rejoin: There are no windows for this server, and there should be.");
    add_waiting_channel(waiter, channel.c_str());
    append_item(&join_list, channel);
  });
  send_join(server, join_list, keys);
  return refnum;
}
