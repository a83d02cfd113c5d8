// Channels and their nick lists.
#include "channels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "channel_windows.h"
#include "compare.h"
#include "display_list.h"
#include "dstring.h"
#include "hook.h"
#include "isupport.h"
#include "levels.h"
#include "mode_string.h"
#include "output.h"
#include "output_context.h"
#include "panic.h"
#include "parse.h"
#include "server.h"
#include "server_session.h"
#include "window.h"
#include "xdebug.h"

// Keeps the joined channels of all servers in one doubly linked list, newest first, each record
// owning its sorted nick list, modes, key and limit. A join enters through add_channel, which
// replaces an older record and lets channel_bind_new choose the window. Names then fill the nick
// list, and mode changes update both the channel and its nicks. Lookups by name go through
// find_channel, and several functions work on from_server, so that global must name the right
// connection before they are called.
Channel *channel_list = nullptr;
// Source of the stamps: set_channel_window gives this value to a channel made current and raises
// it, so a later switch outranks an earlier one.
int current_channel_counter = 0;

// Kept sorted by nick under the server's case mapping, fixed when the channel is created.
struct ChannelNicks {
  bool rfc1459 = true;
  std::vector<nick_stru *> list;

  int compare(const char *a, const char *b) const {
    return rfc1459 ? rfc1459_stricmp(a, b) : my_stricmp(a, b);
  }
  int ncompare(const char *a, const char *b, size_t n) const {
    return rfc1459 ? rfc1459_strnicmp(a, b, n) : my_strnicmp(a, b, n);
  }
  // Finds the first nick that does not sort before the given one: the match if there is one,
  // otherwise the place to insert. The binary search relies on the order, so a nick must not be
  // altered while its record is in the list.
  std::vector<nick_stru *>::iterator lower(const char *nick) {
    return std::lower_bound(list.begin(), list.end(), nick, [this](nick_stru *n, const char *k) {
      return compare(n->nick, k) < 0;
    });
  }
  nick_stru *find(const char *nick) {
    auto it = lower(nick);
    return it != list.end() && compare((*it)->nick, nick) == 0 ? *it : nullptr;
  }
  // Takes the record out (the caller owns it); null when not listed.
  nick_stru *take(const char *nick) {
    auto it = lower(nick);
    if (it == list.end() || compare((*it)->nick, nick) != 0) return nullptr;
    nick_stru *found = *it;
    list.erase(it);
    return found;
  }
  // Puts the record in, freeing one of the same nick.
  void put(nick_stru *record);
};

namespace {

// The strings come from the malloc family and the record from new, so each is released in its own
// way.
void free_nick(nick_stru *n) {
  new_free(&n->nick);
  new_free(&n->userhost);
  delete n;
}

}  // namespace

// Equality follows the case mapping, so a record for "Bob" takes the slot of "bob" and the list
// holds each nick once. The list owns the new record from here on; the userhost and status of the
// replaced one are lost.
void ChannelNicks::put(nick_stru *record) {
  auto it = lower(record->nick);
  if (it != list.end() && compare((*it)->nick, record->nick) == 0) {
    free_nick(*it);
    *it = record;
  } else {
    list.insert(it, record);
  }
}

namespace {

// Turns -1 into from_server and -2 into primary_server. Functions for which -2 means no server
// have to test for it before calling this.
int resolve_server(int server) {
  if (server == -1) return from_server;
  if (server == -2) return primary_server;
  return server;
}

// The lengths are compared too, because the bounded comparison alone would take "#chan" for
// "#channel".
bool channel_names_equal(const char *a, const char *b, int server) {
  size_t la = std::strlen(a), lb = std::strlen(b);
  return la == lb && server_strnicmp(a, b, la, server) == 0;
}

// Unlinks and clears the record; the caller deletes it. With `announce`, a window losing its
// current channel raises SWITCH_CHANNELS.
void destroy_channel(Channel *chan, bool announce) {
  // Asked before unlinking, because is_current_channel searches channel_list for the name.
  bool was_current = announce && is_current_channel(chan->name, chan->server);
  // Only the head has no prev, so a record without one must be channel_list itself.
  if (chan->prev) {
    chan->prev->next = chan->next;
  } else {
    if (chan != channel_list) panic(1, "chan != channel_list, but chan->prev is NULL");
    channel_list = chan->next;
  }
  if (chan->next) chan->next->prev = chan->prev;
  if (channel_list && channel_list->prev) panic(1, "channel_list->prev is not NULL");

  int window = chan->window;
  int server = chan->server;
  chan->window = -1;  // so that the window's new current channel is another one
  // The message context and the hook text use chan->name, so this has to come before the strings
  // are freed below.
  if (was_current && window_is_valid(window)) {
    window_statusbar_needs_update(window);
    update_all_windows();
    const char *now_current = window_current_channel(window, server);
    int ctx = MESSAGE_FROM(chan->name, LEVEL_OTHER);
    do_hook(kHookSwitchChannels, "%d %s %s", get_window_user_refnum(window), chan->name,
            now_current ? now_current : "0");
    pop_message_from(ctx);
  }

  new_free(&chan->name);
  // The list holds plain pointers, so its records are freed one by one before the list itself
  // goes.
  for (nick_stru *n : chan->nicks->list) free_nick(n);
  delete chan->nicks;
  chan->nicks = nullptr;
  new_free(&chan->mode_string);
  new_free(&chan->key);
  chan->server = -2;
  chan->window = chan->claimable = chan->claimed_by = -1;
  chan->limit = 0;
  chan->am_op = chan->am_voiced = chan->am_halfop = 0;
}

// The lost hook runs first, while the record is still linked and intact, so a script can still
// query the channel. destroy_channel then announces the window's new current channel, and only
// after that is the record deleted.
void lose_channel(Channel *chan) {
  int user_refnum = chan->window > 0 ? get_window_user_refnum(chan->window) : -1;
  do_hook(kHookChannelLost, "%d %s %d", chan->server, chan->name, user_refnum);
  destroy_channel(chan, true);
  delete chan;
}

nick_stru *find_nick(Channel *chan, const char *nick) {
  return chan && nick ? chan->nicks->find(nick) : nullptr;
}

// The status prefix characters of the server's PREFIX, in order.
std::string prefix_chars() {
  // "(ohv)@%+" yields "@%+". A value without an opening parenthesis is taken whole; a missing
  // value, or one with nothing after the closing parenthesis, falls back to the default.
  const char *prefix = get_server_005(from_server, "PREFIX");
  if (!prefix || !*prefix) return "@%+";
  if (*prefix != '(') return prefix;
  const char *close = std::strchr(prefix, ')');
  if (!close || !close[1]) return "@%+";
  return close + 1;
}

// Mode arguments are blank-separated words; double quotes group.
std::vector<std::string> mode_words(const char *text) {
  std::vector<std::string> words;
  const char *p = text;
  while (*p) {
    while (*p == ' ') p++;
    if (!*p) break;
    std::string word;
    // Quotes count only at the start of a word: +k "a b" gives the words +k and a b, without the
    // quotes. A quote that is not closed stays as an ordinary character of its word.
    if (*p == '"') {
      const char *end = std::strchr(p + 1, '"');
      if (end) {
        word.assign(p + 1, end);
        p = end + 1;
        words.push_back(word);
        continue;
      }
    }
    while (*p && *p != ' ') word += *p++;
    words.push_back(word);
  }
  return words;
}

std::string rest_of(const std::vector<std::string> &words, size_t from) {
  std::string rest;
  for (size_t i = from; i < words.size(); i++) {
    if (!rest.empty()) rest += ' ';
    rest += words[i];
  }
  return rest;
}

// The status letters 'o', 'v', 'h' given to (or taken from) a nick.
void set_status(Channel *chan, char letter, const char *nick, int adding) {
  // Our own status is kept twice, in the channel's flags and in our nick record. The flags are set
  // even when our nick is not listed yet.
  if (is_me(from_server, nick)) {
    if (letter == 'o') chan->am_op = adding;
    if (letter == 'v') chan->am_voiced = adding;
    if (letter == 'h') chan->am_halfop = adding;
  }
  nick_stru *n = find_nick(chan, nick);
  if (!n) return;
  if (letter == 'o') n->chanop = adding;
  if (letter == 'v') n->voice = adding;
  if (letter == 'h') n->half_assed = adding;
}

// Zero means no limit. The letter l is added or removed along with the number so that the two
// agree.
void set_limit(Channel *chan, int limit) {
  chan->limit = limit;
  if (limit)
    add_mode_to_str(chan->modes, sizeof chan->modes - 1, 'l');
  else
    remove_mode_from_str(chan->modes, sizeof chan->modes - 1, 'l');
}

// A letter used with its argument (classes 2-5).
void mode_with_argument(Channel *chan, char letter, const char *arg, int adding) {
  // Other letters that arrive here, such as b with its mask, have used up their argument but leave
  // nothing behind.
  if (letter == 'o' || letter == 'v' || letter == 'h') {
    set_status(chan, letter, arg, adding);
  } else if (letter == 'k') {
    if (adding) {
      malloc_strcpy(&chan->key, arg);
      add_mode_to_str(chan->modes, sizeof chan->modes - 1, 'k');
    } else {
      new_free(&chan->key);
      remove_mode_from_str(chan->modes, sizeof chan->modes - 1, 'k');
    }
  } else if (letter == 'l') {
    set_limit(chan, adding ? std::atoi(arg) : 0);
  }
}

// A letter without argument (classes 1 and 6, unknown letters, a broken server's letters).
void mode_without_argument(Channel *chan, char letter, int adding, int type, bool fallback) {
  switch (letter) {
    case 'h':
      yell(
          "Channel %s got a mode +h without an argument.  This server broke backwards "
          "compatability",
          chan->name);
      return;
    case 'v':
      yell(
          "Channel %s got a mode +v without an argument.  This server broke backwards "
          "compatability",
          chan->name);
      return;
    case 'k':
      yell("Channel %s is +k, but has no key.  This server broke backwards compatability",
           chan->name);
      return;
    case 'o':
      // Without an argument, o is taken to be about our own nick.
      set_status(chan, 'o', get_server_nickname(from_server), adding);
      return;
    case 'l':
      set_limit(chan, 0);
      return;
  }
  // A letter that lacked its required argument is not recorded, so a bare +b does not show up
  // among the channel's modes.
  if (fallback && type >= 2 && type <= 4) return;
  if (adding)
    add_mode_to_str(chan->modes, sizeof chan->modes - 1, letter);
  else
    remove_mode_from_str(chan->modes, sizeof chan->modes - 1, letter);
}

// Applies one mode change. The first word holds signs and letters, the rest are arguments, used up
// from left to right by the letters that need one. With "+ok-l bob key" and the default CHANMODES,
// o takes bob, k takes key, and l, being removed, takes none. Letters ahead of the first sign
// count as removed.
void decifer_mode(const char *text, Channel *chan) {
  std::vector<std::string> words = mode_words(text);
  if (words.empty()) return;
  const std::string &letters = words[0];
  size_t next_arg = 1;
  int adding = 0;
  for (char letter : letters) {
    char sign = adding ? '+' : '-';
    int type = chanmodetype(letter);
    if (type == 1) {
      adding = letter == '+';
      continue;
    }
    // Types 2 to 4 (status letters and the first two CHANMODES groups) take an argument both ways,
    // type 5 only when being set. A wrong answer here would hand the later arguments to the wrong
    // letters.
    bool needs_arg = type >= 2 && type <= 4 ? true : type == 5 ? adding != 0 : false;
    if (needs_arg) {
      if (next_arg < words.size()) {
        const std::string &arg = words[next_arg++];
        // Type 5 letters without a field of their own: the letter is recorded and its argument
        // dropped.
        if (type == 5 && letter != 'o' && letter != 'v' && letter != 'h' && letter != 'k' &&
            letter != 'l')
          add_mode_to_str(chan->modes, sizeof chan->modes - 1, letter);
        else
          mode_with_argument(chan, letter, arg.c_str(), adding);
        continue;
      }
      yell("WARNING:  Mode parser or server is BROKE.  Mode=%c%c args: %s", sign, letter,
           rest_of(words, next_arg).c_str());
      yell("Defaulting %c%c to CHANMODE type D", sign, letter);
      mode_without_argument(chan, letter, adding, type, true);
      continue;
    }
    if (type == 5) {  // removing: no argument
      if (letter == 'l')
        set_limit(chan, 0);
      else if (letter == 'k')
        mode_with_argument(chan, letter, "", 0);
      else
        remove_mode_from_str(chan->modes, sizeof chan->modes - 1, letter);
      continue;
    }
    if (type == 0) yell("Defaulting %c%c to CHANMODE type D", sign, letter);
    mode_without_argument(chan, letter, adding, 6, false);
  }
  // Arguments left over mean that the letter types and the server's message disagree; they are
  // reported and ignored.
  if (next_arg < words.size())
    yell("WARNING:  Extra unhandled arguments found in MODE: %s", rest_of(words, next_arg).c_str());

  char buffer[2048];
  // The display text is rebuilt as a whole after each change: letters nkl, key abc and limit 25
  // give "nkl abc 25".
  int len = std::snprintf(buffer, sizeof buffer, "%s", chan->modes);
  if (chan->key) len += std::snprintf(buffer + len, sizeof buffer - len, " %s", chan->key);
  // snprintf returns the length it wanted, not what it wrote, so a long key can push len past the
  // buffer. The size left would then wrap to a huge value, so the limit is left out instead.
  if (chan->limit && len < static_cast<int>(sizeof buffer))
    std::snprintf(buffer + len, sizeof buffer - len, " %d", chan->limit);
  malloc_strcpy(&chan->mode_string, buffer);
}

// Returns null when no nick qualifies or the channel is unknown; otherwise the caller owns the
// string.
char *join_nicks(Channel *chan, int which) {  // which: 0 all, 1 chops, 2 non-chops
  char *result = nullptr;
  if (chan) {
    for (nick_stru *n : chan->nicks->list) {
      if ((which == 1 && !n->chanop) || (which == 2 && n->chanop)) continue;
      if (result) malloc_strcat(&result, " ");
      malloc_strcat(&result, n->nick);
    }
  }
  return result;
}

}  // namespace

// ---- Records ------------------------------------------------------------------------------------

Channel *find_channel(const char *name, int server) {
  // A null, empty or "*" name is replaced by the channel of get_window_echannel(0), so a caller
  // with a missing name acts on that channel rather than getting null.
  server = resolve_server(server);
  if (!name || !*name || !std::strcmp(name, "*")) name = get_window_echannel(0);
  if (!name) return nullptr;
  for (Channel *chan = channel_list; chan; chan = chan->next)
    if (chan->server == server && channel_names_equal(chan->name, name, server)) return chan;
  return nullptr;
}

void add_channel(const char *name, int server) {
  server = resolve_server(server);
  int old_window = -1;
  if (Channel *old = find_channel(name, server)) {
    // A repeated join starts from a fresh record but remembers the window, which is handed to
    // channel_bind_new below.
    old_window = old->window;
    destroy_channel(old, true);
    delete old;
  }
  Channel *chan = new Channel();
  chan->name = nullptr;
  malloc_strcpy(&chan->name, name);
  chan->server = server;
  chan->window = -1;
  chan->claimed_by = -1;
  chan->nicks = new ChannelNicks();
  chan->nicks->rfc1459 = get_server_stricmp_table(server) == 1;
  // Stays set until channel_not_waiting clears it; that function also measures the elapsed time
  // from join_time.
  chan->syncing = 1;
  gettimeofday(&chan->join_time, nullptr);
  // Linked in before the binding, because channel_bind_new finds the record by searching the list.
  chan->next = channel_list;
  if (channel_list) channel_list->prev = chan;
  channel_list = chan;
  channel_bind_new(chan->name, server, old_window);
}

// A null channel empties the list for all servers without raising the lost or switch hooks; a name
// removes one record and raises them.
void remove_channel(const char *channel, int server) {
  if (!channel) {
    while (channel_list) {
      Channel *chan = channel_list;
      destroy_channel(chan, false);
      delete chan;
    }
  } else if (Channel *chan = find_channel(channel, server)) {
    lose_channel(chan);
  }
  update_all_windows();
}

void destroy_server_channels(int server) {
  // Tested first, because resolve_server would turn -2 into primary_server and drop that server's
  // channels.
  if (server == -2) return;
  server = resolve_server(server);
  for (Channel *chan = channel_list, *next; chan; chan = next) {
    next = chan->next;
    if (chan->server == server) {
      lose_channel(chan);
      next = channel_list;  // a hook may have changed the list
    }
  }
  window_check_channels();
}

int im_on_channel(const char *channel, int server) {
  return find_channel(channel, server) ? 1 : 0;
}

// ---- Nick lists ---------------------------------------------------------------------------------

void add_to_channel(const char *channel, const char *nick, int server, int suspicious, int oper,
                    int voice, int ha) {
  Channel *chan = find_channel(channel, server);
  if (!chan || !nick) return;
  std::string prefixes = prefix_chars();
  // The word's own nick follows all its prefixes ("@+me" with multi-prefix NAMES is ours too); a
  // prefix other than + @ % ends the scan.
  const char *bare = nick;
  while (*bare && prefixes.find(*bare) != std::string::npos)
    if (std::strchr("+@%", *bare++) == nullptr) break;
  // Whether the word is about us has to be known before the next loop, which sets our channel
  // flags as it reads each prefix.
  bool mine = is_me(chan->server, bare) != 0;
  while (*nick && prefixes.find(*nick) != std::string::npos) {
    char status = *nick++;
    if (status == '+') {
      voice = 1;
      if (mine) chan->am_voiced = 1;
    } else if (status == '@') {
      oper = 1;
      if (mine) {
        chan->am_op = 1;
      } else {
        // Here -1 marks a status as unknown, since an @ may hide a lower one. "@bob" is stored
        // with voice -1, while in "@+bob" the following + raises it to 1. A status already known
        // is left as it is.
        if (!voice) voice = -1;
        if (!ha) ha = -1;
      }
    } else if (status == '%') {
      ha = 1;
      if (mine)
        chan->am_halfop = 1;
      else if (!voice)
        voice = -1;
    } else {
      break;
    }
  }
  // A word made only of prefixes names nobody and adds no record.
  if (!*nick) return;
  nick_stru *record = new nick_stru();
  record->nick = nullptr;
  malloc_strcpy(&record->nick, nick);
  record->userhost = nullptr;
  record->suspicious = static_cast<int16_t>(suspicious);
  record->chanop = static_cast<int16_t>(oper);
  record->voice = static_cast<int16_t>(voice);
  record->half_assed = static_cast<int16_t>(ha);
  // Replaces a record of the same nick, so listing a nick again also drops the userhost stored
  // earlier.
  chan->nicks->put(record);
}

// Stores the userhost on the nick's record. Without such a record the list is repaired and the
// search starts again: a suspicious entry that is a shorter beginning of the nick, such as
// "longni" for "longnick", is renamed to it, and failing that the nick is added with no status.
void add_userhost_to_channel(const char *channel, const char *nick, int server, const char *uh) {
  Channel *chan = find_channel(channel, server);
  if (!chan || !nick || !*nick) return;
  for (;;) {
    if (nick_stru *n = chan->nicks->find(nick)) {
      malloc_strcpy(&n->userhost, uh);
      return;
    }
    nick_stru *cut = nullptr;
    for (nick_stru *n : chan->nicks->list)
      if (n->suspicious == 1 && std::strlen(n->nick) < std::strlen(nick) &&
          chan->nicks->ncompare(n->nick, nick, std::strlen(n->nick)) == 0) {
        cut = n;
        break;
      }
    if (cut) {
      // Taken out under the old text and put back under the new one, since the longer nick may
      // sort elsewhere. The record keeps its status flags.
      chan->nicks->take(cut->nick);
      malloc_strcpy(&cut->nick, nick);
      chan->nicks->put(cut);
      if (x_debug & kXdebugChannels) {
        yell("Detected and corrected a nickname mangled by server-side truncation bug");
        yell("Server [%d] Channel [%s] Nickname [%s]", chan->server, chan->name, nick);
      }
      continue;
    }
    yell("User [%s!%s] was not on the names list for channel [%s] on server [%d] -- adding them",
         nick, uh ? uh : "", chan->name, chan->server);
    add_to_channel(chan->name, nick, chan->server, 0, 0, 0, 0);
    if (!chan->nicks->find(nick)) return;  // a nick made only of status prefixes
  }
}

// A null channel removes the nick from each channel of the server. Names are compared directly
// rather than through find_channel, so an empty name or "*" does not turn into the window's
// channel.
void remove_from_channel(const char *channel, const char *nick, int server) {
  if (server == -2 || !nick) return;
  server = resolve_server(server);
  for (Channel *chan = channel_list; chan; chan = chan->next) {
    if (chan->server != server) continue;
    if (channel && !channel_names_equal(chan->name, channel, server)) continue;
    if (nick_stru *n = chan->nicks->take(nick)) free_nick(n);
  }
}

void rename_nick(const char *old_nick, const char *new_nick, int server) {
  server = resolve_server(server);
  for (Channel *chan = channel_list; chan; chan = chan->next) {
    if (chan->server != server) continue;
    // The record leaves the list before its nick changes, or the sort order would break. Putting
    // it back frees a record that already holds the new nick. Status flags survive, while the
    // userhost is refreshed from FromUserHost.
    nick_stru *n = chan->nicks->take(old_nick);
    if (!n) continue;
    malloc_strcpy(&n->nick, new_nick);
    malloc_strcpy(&n->userhost, FromUserHost);
    chan->nicks->put(n);
  }
}

int is_on_channel(const char *channel, const char *nick) {
  return find_nick(find_channel(channel, from_server), nick) ? 1 : 0;
}
int is_chanop(const char *channel, const char *nick) {
  nick_stru *n = find_nick(find_channel(channel, from_server), nick);
  return n ? n->chanop : 0;
}
// Can return -1, for a voice that may be hidden behind @ or %, so compare with 1 where it has to
// be certain.
int is_chanvoice(const char *channel, const char *nick) {
  nick_stru *n = find_nick(find_channel(channel, from_server), nick);
  return n ? n->voice : 0;
}
// Can return -1, when an @ may be hiding the half-op status.
int is_halfop(const char *channel, const char *nick) {
  nick_stru *n = find_nick(find_channel(channel, from_server), nick);
  return n ? n->half_assed : 0;
}

int number_on_channel(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan ? static_cast<int>(chan->nicks->list.size()) : 0;
}

// Gives null for an empty or unknown channel, unlike the two functions below, which turn that into
// an empty string.
char *create_nick_list(const char *channel, int server) {
  return join_nicks(find_channel(channel, server), 0);
}
char *create_chops_list(const char *channel, int server) {
  char *list = join_nicks(find_channel(channel, server), 1);
  return list ? list : malloc_strcpy(&list, "");
}
char *create_nochops_list(const char *channel, int server) {
  char *list = join_nicks(find_channel(channel, server), 2);
  return list ? list : malloc_strcpy(&list, "");
}

// Writes two status marks before each nick: "@?bob" is an operator whose voice is unknown, "%+amy"
// a half-op with voice, "..joe" has neither. An unknown channel gives an empty string, and the
// caller owns the result.
char *scan_channel(const char *channel) {
  char *result = nullptr;
  malloc_strcpy(&result, "");
  Channel *chan = find_channel(channel, from_server);
  if (!chan) return result;
  for (nick_stru *n : chan->nicks->list) {
    // Two marks, at most 32 characters of nick and the terminator need 35 bytes, so a longer nick
    // is cut to fit.
    char word[40];
    char first = n->chanop ? '@' : n->half_assed == 1 ? '%' : '.';
    char second = n->voice == 1 ? '+' : n->voice == -1 ? '?' : '.';
    std::snprintf(word, sizeof word, "%c%c%.32s", first, second, n->nick);
    if (*result) malloc_strcat(&result, " ");
    malloc_strcat(&result, word);
  }
  return result;
}

char *channels_with_nick(const char *nick) {
  char *result = nullptr;
  for (Channel *chan = channel_list; chan; chan = chan->next) {
    if (chan->server != from_server || !find_nick(chan, nick)) continue;
    if (result) malloc_strcat(&result, " ");
    malloc_strcat(&result, chan->name);
  }
  return result;
}

// The list runs from the newest record, so the latest joined channel that lists the nick is
// returned. The name still belongs to that record.
const char *what_channel(const char *nick, int server) {
  server = resolve_server(server);
  for (Channel *chan = channel_list; chan; chan = chan->next)
    if (chan->server == server && find_nick(chan, nick)) return chan->name;
  return nullptr;
}

// Call with init nonzero to start from the head, then with zero for each further channel until
// null comes back. The position is a single static one, so starting a second walk abandons the
// first.
const char *walk_channels(int init, const char *nick) {
  static Channel *position = nullptr;
  if (init) position = channel_list;
  for (; position; position = position->next) {
    if (position->server == from_server && find_nick(position, nick)) {
      const char *name = position->name;
      position = position->next;
      return name;
    }
  }
  return nullptr;
}

// The named channel is asked first; if the nick is on it, its userhost is the answer even when
// null. Otherwise the first channel of the server that has a userhost for the nick supplies it.
const char *fetch_userhost(int server, const char *channel, const char *nick) {
  if (server == -2) return nullptr;
  server = resolve_server(server);
  if (channel) {
    Channel *chan = find_channel(channel, server);
    if (nick_stru *n = find_nick(chan, nick)) return n->userhost;
  }
  for (Channel *chan = channel_list; chan; chan = chan->next) {
    if (chan->server != server) continue;
    nick_stru *n = find_nick(chan, nick);
    if (n && n->userhost) return n->userhost;
  }
  return nullptr;
}

// Negative server numbers are not resolved here as elsewhere but give an empty string.
char *create_channel_list(int server) {
  char *result = nullptr;
  malloc_strcpy(&result, "");
  if (server < 0) return result;
  for (Channel *chan = channel_list; chan; chan = chan->next) {
    if (chan->server != server) continue;
    if (*result) malloc_strcat(&result, " ");
    malloc_strcat(&result, chan->name);
  }
  return result;
}

// ---- Modes --------------------------------------------------------------------------------------

int get_channel_oper(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan ? chan->am_op : 0;
}
int get_channel_voice(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan ? chan->am_voiced : 0;
}
int get_channel_halfop(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan ? chan->am_halfop : 0;
}
// Returns -1 for an unknown channel and 0 for one without a limit.
int get_channel_limit(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan ? chan->limit : -1;
}
const char *get_channel_key(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan && chan->key ? chan->key : "";
}
const char *get_channel_mode(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan ? chan->mode_string : "";
}
int is_channel_private(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan && (std::strchr(chan->modes, 'p') || std::strchr(chan->modes, 's')) ? 1 : 0;
}
int is_channel_nomsgs(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan && std::strchr(chan->modes, 'n') ? 1 : 0;
}
int is_channel_anonymous(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan && std::strchr(chan->modes, 'a') ? 1 : 0;
}

const char *check_channel_type(const char *name) {
  return name;
}

// The letter types are looked up on from_server, so it has to be the server that the mode change
// came from.
void update_channel_mode(const char *channel, const char *modes) {
  Channel *chan = find_channel(channel, from_server);
  if (!chan || !modes) return;
  decifer_mode(modes, chan);
  update_all_status();
}

// "(qaohv)~&@%+" gives the status letters qaohv; CHANMODES "b,k,l,imnpst" the groups A-D.
int chanmodetype(char letter) {
  // Results: 1 for a sign, 2 for a status letter, 3 to 6 for the CHANMODES groups A to D, 0 for a
  // letter not found. With the defaults, b is 3, k is 4, l is 5 and n is 6.
  if (letter == '+' || letter == '-') return 1;
  const char *prefix = get_server_005(from_server, "PREFIX");
  std::string status = "ohv";
  if (prefix && *prefix == '(') {
    const char *close = std::strchr(prefix, ')');
    status.assign(prefix + 1, close ? close : prefix + std::strlen(prefix));
  }
  // Checked before CHANMODES, so a letter listed in both counts as a status letter.
  if (status.find(letter) != std::string::npos) return 2;
  const char *chanmodes = get_server_005(from_server, "CHANMODES");
  if (!chanmodes) chanmodes = "b,k,l,imnpst";
  if (!*chanmodes) return 0;
  int group = 3;
  for (const char *p = chanmodes; *p; p++) {
    if (*p == ',') {
      group++;
    } else if (*p == letter) {
      // Letters in groups after the fourth count as unknown.
      return group <= 6 ? group : 0;
    }
  }
  return 0;
}

// ---- Synchronisation and listing ----------------------------------------------------------------

int channel_is_syncing(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan ? chan->syncing : 0;
}

void channel_not_waiting(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  if (!chan) {
    yell("Channel_sync -- didn't find [%s:%d]", channel ? channel : "", server);
    return;
  }
  chan->syncing = 0;
  struct timeval now;
  gettimeofday(&now, nullptr);
  // The microsecond part may be negative and the sum still comes out right: from 10.9 to 12.1
  // seconds gives 2 - 0.8 = 1.2.
  double seconds = static_cast<double>(now.tv_sec - chan->join_time.tv_sec) +
                   static_cast<double>(now.tv_usec - chan->join_time.tv_usec) / 1e6;
  int ctx = MESSAGE_FROM(chan->name, LEVEL_OTHER);
  do_hook(kHookChannelSync, "%s %f %d", chan->name, seconds, chan->server);
  pop_message_from(ctx);
}

namespace {

void list_one_channel(Channel *chan) {
  std::string nicks;
  for (nick_stru *n : chan->nicks->list) {
    std::string word = n->nick;
    if (n->userhost) word += std::string("!") + n->userhost;
    // Stops at the first word that would bring the text to 20480 characters, counting one for the
    // blank; the nicks after it are not shown.
    if (nicks.size() + word.size() + 1 >= 20480) break;
    if (!nicks.empty()) nicks += ' ';
    nicks += word;
  }
  int user_refnum = chan->window > 0 ? get_window_user_refnum(chan->window) : -1;
  say("\t%s +%s (%s) (Win: %d): %s", chan->name, chan->mode_string ? chan->mode_string : "",
      get_server_name(chan->server), user_refnum, nicks.c_str());
}

}  // namespace

void list_channels() {
  if (!channel_list) {
    say("You are not on any channels");
    return;
  }
  if (const char *current = get_window_echannel(0))
    say("Current channel %s", current);
  else
    say("No current channel for this window");
  say("You are on the following channels:");
  for (Channel *chan = channel_list; chan; chan = chan->next)
    if (chan->server == from_server) list_one_channel(chan);
  // Channels of other servers are listed only when more than one server is registered, but the
  // list then covers unregistered servers too.
  int connected = 0;
  for (int i = 0; i < number_of_servers; i++)
    if (is_server_registered(i)) connected++;
  if (connected > 1) {
    say("Other servers:");
    for (Channel *chan = channel_list; chan; chan = chan->next)
      if (chan->server != from_server) list_one_channel(chan);
  }
}
