// Channel windows: the binding of each joined channel to one window of its server.
#include "channel_windows.h"

#include <cstring>

#include "alloc.h"
#include "channels.h"
#include "compare.h"
#include "debuglog.h"
#include "display_list.h"
#include "dstring.h"
#include "hook.h"
#include "levels.h"
#include "output.h"
#include "output_context.h"
#include "panic.h"
#include "server.h"
#include "vars.h"
#include "window.h"
#include "window_targets.h"

namespace {

// Decides which window each channel belongs to and which channel is current there. The binding is
// the window number in the channel's record, -1 when unbound. The current channel is not stored:
// it is the one with the highest stamp among those sharing a window and server. A join passes
// through channel_bind_new, which picks a window and hands it to set_channel_window; moves and
// switches end there too, and it stamps the channel and raises the switch hook. The functions that
// reassign or merge windows rewrite the number directly and leave stamps alone, and
// channel_check_windows repairs or panics on broken bindings.
bool same_name(const char *a, const char *b, int server) {
  size_t la = std::strlen(a), lb = std::strlen(b);
  return la == lb && server_strnicmp(a, b, la, server) == 0;
}

// The current channel's record of a window on a server: the highest stamp, the first (newest)
// on equal stamps.
Channel *current_of(int window, int server) {
  Channel *best = nullptr;
  for (Channel *chan = channel_list; chan; chan = chan->next)
    if (chan->server == server && chan->window == window &&
        (!best || chan->current_stamp > best->current_stamp))
      best = chan;
  return best;
}

// A null name is sent as "0" in the hook text. The message context is set to the channel for the
// hook's duration and has to be popped afterwards.
void raise_switch(int window, const char *channel, const char *from, const char *to) {
  int ctx = MESSAGE_FROM(channel, LEVEL_OTHER);
  do_hook(kHookSwitchChannels, "%d %s %s", get_window_user_refnum(window), from ? from : "0",
          to ? to : "0");
  pop_message_from(ctx);
}

// The window that had the channel as its current one lost it.
void announce_lost_current(int window, int server, const char *channel) {
  window_statusbar_needs_update(window);
  update_all_windows();
  // By now the channel is bound elsewhere, so this lookup yields the window's new current channel,
  // or null if none is left.
  raise_switch(window, channel, channel, window_current_channel(window, server));
}

// A window that cannot be found counts as having neither flag.
int window_flag(int window, bool fixed) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return 0;
  return fixed ? win->fixed_size : win->skip;
}

}  // namespace

const char *window_current_channel(int window, int server) {
  if (server == -1) return nullptr;
  Channel *chan = current_of(get_window_refnum(window), server);
  return chan ? chan->name : nullptr;
}

// An unbound channel is not current anywhere. Otherwise the winner of its own window and server is
// looked up and the names compared, so a new stamp on a neighbouring channel can change the
// answer.
int is_current_channel(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  if (!chan || chan->window < 1) return 0;
  Channel *current = current_of(chan->window, chan->server);
  return current && same_name(current->name, chan->name, chan->server) ? 1 : 0;
}

// Builds a blank-separated list in memory that the caller must free; null, not an empty string,
// when nothing matches.
char *window_all_channels(int window, int server) {
  int refnum = get_window_refnum(window);
  char *result = nullptr;
  for (Channel *chan = channel_list; chan; chan = chan->next) {
    if (chan->server != server || chan->window != refnum) continue;
    if (result) malloc_strcat(&result, " ");
    malloc_strcat(&result, chan->name);
  }
  return result;
}

// Gives -1 both for an unknown channel and for a known one that is not bound to a window.
int get_channel_window(const char *channel, int server) {
  Channel *chan = find_channel(channel, server);
  return chan ? chan->window : -1;
}

void set_channel_window(const char *channel, int server, int window, int as_current) {
  (void)server;  // the channel is looked up on the window's own server
  window = get_window_refnum(window);
  if (!channel) panic(1, "channel == NULL in set_channel_window!");
  int win_server = get_window_server(window);
  Channel *chan = find_channel(channel, win_server);
  if (!chan) {
    yell(
        "WARNING! set_channel_window is acting on a channel that doesn't exist even though the "
        "window is expecting it.  This is probably a bug. [%s] [%d]",
        channel, win_server);
    return;
  }
  // Both values are read before the record changes, since they decide below whether the old window
  // is told of a loss.
  bool was_current = is_current_channel(chan->name, chan->server) != 0;
  int old_window = chan->window;
  // Already current here: asking for current again changes nothing, while asking for non-current
  // drops the stamp to 0, so a neighbour with a higher stamp takes over.
  if (was_current && old_window == window) {
    if (as_current)
      debuglog("%d:%s is already current window of %d", chan->server, chan->name,
               get_window_user_refnum(window));
    else
      chan->current_stamp = 0;
    return;
  }

  // Read before the rebinding, because afterwards the lookup could return chan itself, and copied
  // because the loss announcement below runs hooks before this text is used.
  const char *present = window_current_channel(window, chan->server);
  char *former = nullptr;
  malloc_strcpy(&former, present ? present : "0");
  chan->window = window;
  chan->current_stamp = as_current ? current_channel_counter++ : 0;
  if (was_current && old_window >= 1 && window_is_valid(old_window))
    announce_lost_current(old_window, chan->server, chan->name);
  if (as_current && window >= 1) {
    window_statusbar_needs_update(window);
    update_all_windows();
    raise_switch(window, chan->name, former, chan->name);
  }
  new_free(&former);
}

// Moves a channel and makes it current in the new window. A null name or "0" is ignored. An
// old_window of 0 or less means wherever the channel is now; a positive one must be on the given
// server, or nothing happens, and must match the record, or the client panics.
void move_channel_to_window(const char *channel, int server, int old_window, int new_window) {
  if (!channel || !std::strcmp(channel, "0")) return;
  Channel *chan = find_channel(channel, server);
  if (old_window <= 0) {
    if (!chan || chan->window < 1) return;
    old_window = chan->window;
  }
  old_window = get_window_refnum(old_window);
  if (new_window <= 0 || get_window_server(old_window) != server || !chan) return;
  if (chan->window != old_window)
    panic(1, "Channel [%s:%d] is on window [%d] not on window [%d] (moving to [%d])", chan->name,
          server, get_window_user_refnum(chan->window), get_window_user_refnum(old_window),
          get_window_user_refnum(new_window));
  set_channel_window(chan->name, server, new_window, 1);
}

// Finds another window for each channel of this one. The first other window on the channel's
// server wins unless it is both skipped and fixed-size; the first of those is kept as a fallback.
// With windows 1 (skipped and fixed) and 2 (plain), 1 is remembered and 2 taken; with 1 alone, 1
// is used and a notice printed. With no candidate the channel stays at -1, which
// channel_check_windows deals with.
void reassign_window_channels(int window) {
  int win_server = get_window_server(window);
  int refnum = get_window_refnum(window);
  for (Channel *chan = channel_list; chan; chan = chan->next) {
    if (chan->window != refnum) continue;
    if (win_server == -2)
      yell("Deleting channels for disconnected window [%d] -- caution!", refnum);
    if (chan->server != win_server)
      yell("Channel [%s:%d] is connected to window [%d] which is apparantly on another server",
           chan->name, chan->server, refnum);
    chan->window = -1;
    int taken = -1, remembered = -1;
    for (int cursor = 0; traverse_all_windows2(&cursor);) {
      if (cursor == refnum || get_window_server(cursor) != chan->server) continue;
      if (window_flag(cursor, false) && window_flag(cursor, true)) {
        if (remembered < 0) remembered = cursor;
        continue;
      }
      taken = cursor;
      break;
    }
    if (taken < 0 && remembered >= 0) {
      yell("Moving [%s:%d] to a skipped/fixed window [%d] -- not my first choice.", chan->name,
           chan->server, get_window_user_refnum(remembered));
      taken = remembered;
    }
    if (taken >= 0) chan->window = taken;
  }
}

void channels_merge_windows(int old_window, int new_window) {
  old_window = get_window_refnum(old_window);
  new_window = get_window_refnum(new_window);
  for (Channel *chan = channel_list; chan; chan = chan->next)
    if (chan->window == old_window) chan->window = new_window;
}

// Succeeds only while claimable is 1, which channel_bind_new sets around its claim hook. The claim
// is just recorded here; channel_bind_new applies it once the hook returns. Returns 0 on success
// and -1 when no such channel is up for claiming.
int window_claims_channel(int window, int server, const char *channel) {
  for (Channel *chan = channel_list; chan; chan = chan->next)
    if (chan->claimable == 1 && chan->server == server && !my_stricmp(chan->name, channel)) {
      chan->claimed_by = get_window_refnum(window);
      return 0;
    }
  return -1;
}

// Rotates through the channels by age. With stamps A 5, B 2 and C 7, B is made current and gets a
// fresh stamp above 7, so the next call picks A, then C.
void switch_channels(uint32_t, char *) {
  int window = get_window_refnum(0);
  int server = get_window_server(0);
  bool between = get_int_var(SWITCH_CHANNELS_BETWEEN_WINDOWS_VAR) != 0;
  Channel *lowest = nullptr;
  int highest = -1;
  bool any = false;
  for (Channel *chan = channel_list; chan; chan = chan->next) {
    if (chan->server != server) continue;
    bool here = chan->window == window;
    // Channels of other windows qualify only with the variable on and only when not current there,
    // so a switch does not take another window's current channel.
    if (!here && !(between && !is_current_channel(chan->name, chan->server))) continue;
    if (!any || chan->current_stamp > highest) highest = chan->current_stamp;
    if (!lowest || chan->current_stamp < lowest->current_stamp) lowest = chan;
    any = true;
  }
  // Equal lowest and highest stamps mean a single candidate, or no order among several, and
  // nothing is switched.
  if (lowest && lowest->current_stamp != highest)
    set_channel_window(lowest->name, server, window, 1);
}

// Makes the same claim that channel_bind_new makes on a join, but drops the window it returns.
void cant_join_channel(const char *channel, int server) {
  claim_waiting_channel(channel, server);
  update_all_windows();
}

// Works in three passes: unbound channels get the first window on their server, or are dropped
// when it has none; then each binding must agree with the window's server; then the window must
// exist. Claimable channels are left out, since they may still be unbound while the claim hook
// runs.
void channel_check_windows() {
  // Repair, starting over after each one because the list may have changed.
  for (bool repaired = true; repaired;) {
    repaired = false;
    for (Channel *chan = channel_list; chan; chan = chan->next) {
      if (chan->window >= 1 || chan->claimable) continue;
      int first = -1;
      for (int cursor = 0; traverse_all_windows2(&cursor);)
        if (get_window_server(cursor) == chan->server) {
          first = cursor;
          break;
        }
      if (first >= 0) {
        chan->window = first;
        yell(
            "Repaired referential integrity failure: channel [%s] on server [%d] was not "
            "connected to any window; moved to window refnum [%d]",
            chan->name, chan->server, get_window_user_refnum(first));
      } else {
        yell(
            "Repaired referential integrity failure: server [%d] has channels, but no windows -- "
            "throwing away all of these server's channels",
            chan->server);
        destroy_server_channels(chan->server);
        update_all_windows();
      }
      repaired = true;
      break;
    }
  }
  for (Channel *chan = channel_list; chan; chan = chan->next) {
    if (chan->claimable) continue;
    if (chan->window < 1) panic(1, "I thought we just checked for this! [1]");
    int win_server = get_window_server(chan->window);
    // A window whose server is -2 passes this test, and a closing server is exempt from both this
    // one and the next.
    if (win_server != -2 && win_server != chan->server &&
        get_server_state(chan->server) != SERVER_CLOSING)
      panic(1,
            "Referential integrity failure: Channel [%s] on server [%d] is connected to window "
            "[%d] on server [%d]",
            chan->name, chan->server, chan->window, win_server);
  }
  for (Channel *chan = channel_list; chan; chan = chan->next) {
    if (chan->claimable) continue;
    if (chan->window < 1) panic(1, "I thought we just checked for this! [2]");
    if (!window_is_valid(chan->window) && get_server_state(chan->server) != SERVER_CLOSING)
      panic(1,
            "Referential integrity failure: Channel [%s] on server [%d] is connected to window "
            "[%d] that doesn't exist any more!",
            chan->name, chan->server, chan->window);
  }
}

void channel_bind_new(const char *channel, int server, int window) {
  Channel *chan = find_channel(channel, server);
  if (!chan) return;
  // Order of choice: the window passed in (add_channel gives that of the record it replaced), then
  // a waiting claim, then the server's current window. A claim made during the hook overrides them
  // all.
  if (window < 1) window = claim_waiting_channel(chan->name, server);
  if (window < 1) window = get_server_current_window(server);
  // Opens the claim. Until this is cleared, window_claims_channel can set claimed_by, and
  // channel_check_windows leaves the record alone.
  chan->claimable = 1;
  chan->claimed_by = -1;
  do_hook(kHookChannelClaim, "%d %s %d", server, chan->name,
          window > 0 ? get_window_user_refnum(window) : window);
  // A hook may have parted or rejoined: look the record up again.
  chan = find_channel(channel, server);
  if (!chan) return;
  chan->claimable = 0;
  if (chan->claimed_by > 0) window = chan->claimed_by;
  chan->claimed_by = -1;
  if (window > 0) set_channel_window(chan->name, server, window, 1);
  update_all_windows();
}
