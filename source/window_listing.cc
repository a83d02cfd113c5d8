// Showing windows: the one-line listing, LIST and LISTER, and the description of a window.
#include "window_listing.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "channel_windows.h"
#include "output.h"
#include "screen.h"
#include "server.h"
#include "server_session.h"
#include "term.h"
#include "vars.h"
#include "window.h"
#include "window_options.h"
#include "window_targets.h"
#include "words.h"

namespace {

constexpr char kListFormat[] = "%-4s %*.*s %*.*s %*.*s %-9.9s %-10.10s %s%s";
constexpr int kNickWidth = 12;

WindowStru *window_of(int refnum) {
  return get_window_by_refnum_direct(refnum);
}

int channel_width() {
  int width = get_int_var(CHANNEL_NAME_WIDTH_VAR);
  return width ? width : 12;
}

const char *or_none(const char *text) {
  return text && *text ? text : "<None>";
}

int name_width_of(const std::vector<int> &refnums, int least) {
  int width = least;
  for (int refnum : refnums)
    if (WindowStru *win = window_of(refnum); win && win->name)
      width = std::max(width, static_cast<int>(std::strlen(win->name)));
  return width;
}

void list_header(int name_width) {
  int channels = channel_width();
  say(kListFormat, "Ref", kNickWidth, kNickWidth, "Nick", name_width, name_width, "Name", channels,
      channels, "Channel", "Query", "Server", "Level", "");
}

void list_windows(const std::vector<int> &refnums, bool header) {
  int width = name_width_of(refnums, 6);
  if (header) list_header(width);
  for (int refnum : refnums) list_a_window(refnum, width);
}

}  // namespace

void list_a_window(int refnum, int name_width) {
  WindowStru *win = window_of(refnum);
  if (!win) {
    say("Window %d does not exist", refnum);
    return;
  }
  int channels = channel_width();
  int internal = static_cast<int>(win->refnum);
  std::string number = std::to_string(win->user_refnum);
  // A window without a server has no nickname: "<None>" fits the column where the server
  // module's "<invalid server>" would be cut.
  const char *nick = is_server_valid(win->server) ? get_server_nickname(win->server) : nullptr;
  say(kListFormat, number.c_str(), kNickWidth, kNickWidth, or_none(nick), name_width, name_width,
      or_none(win->name), channels, channels, or_none(get_window_echannel(internal)),
      or_none(get_window_equery(internal)), get_server_name(win->server),
      mask_to_str(&win->window_mask), win->screen_ < 0 ? " Hidden" : "");
}

void windowcmd_describe(int refnum) {
  WindowStru *win = window_of(refnum);
  if (!win) return;
  int internal = static_cast<int>(win->refnum);
  auto flag = [](int value) { return onoff[value ? 1 : 0]; };

  if (win->name)
    say("Window %s (%u)", win->name, win->user_refnum);
  else
    say("Window %u", win->user_refnum);
  say("\tServer: %d - %s", win->server, get_server_name(win->server));
  say("\tScreen: %d", win->screen_);
  say("\tGeometry Info: [%hd %hd %hd %d %d %hd %d %d %d]", win->toplines_showing, win->top,
      win->bottom, 0, win->display_lines, win->cursor, win->scrolling_distance_from_display_ip,
      win->holding_distance_from_display_ip, win->scrollback_distance_from_display_ip);
  int columns = win->screen_ >= 0 ? get_screen_columns(win->screen_) : current_term->TI_cols;
  int lines = win->screen_ >= 0 ? get_screen_lines(win->screen_) : current_term->TI_lines;
  say("\tCO, LI are [%d %d]", columns, lines);
  say("\tCurrent channel: %s", or_none(get_window_echannel(internal)));
  char *all = window_all_channels(internal, win->server);
  say("\tChannels in this window: %s", or_none(all));
  new_free(&all);
  if (char *waiting = get_window_waiting_channels(internal)) {
    say("\tWaiting channels list: %s", waiting);
    new_free(&waiting);
  }
  say("\tQuery User: %s", or_none(get_window_equery(internal)));
  if (win->nicks) {
    char *names = get_nicklist_by_window(internal);
    say("\tName list: %s", names);
    new_free(&names);
  }
  say("\tStatus bars: %d", win->status.number);
  say("\tLogging is %s", flag(win->log));
  if (win->logfile)
    say("\tLogfile is %s", win->logfile);
  else
    say("\tNo logfile given");
  say("\tNotification is %s", flag(win->notify_when_hidden));
  say("\tNotify level is %s", mask_to_str(&win->notify_mask));
  say("\tWindow Level is %s", mask_to_str(&win->window_mask));
  say("\tLastlog level is %s", mask_to_str(&win->lastlog_mask));
  say("\tLastlog current size is %d", win->lastlog_size);
  say("\tLastlog maximum size is %d", win->lastlog_max);
  say("\tHold mode is %s", flag(win->holding_top_of_display != nullptr));
  say("\tHold Slider percentage is %hd", win->hold_slider);
  say("\tUpdate %%B on status bar every %hd lines", win->hold_interval);
  say("\tFixed mode is %s", flag(win->fixed_size));
  say("\tSkipped mode is %s", flag(win->skip));
  say("\tSwappable mode is %s", flag(win->swappable));
  say("\tBeep always mode is %s", flag(win->beep_always));
  say("\tAdjust Scrollback on Resize mode is %s", flag(win->scrolladj));
}

int windowopt_list(int refnum, char **args) {
  if (!args) return refnum;
  std::vector<int> all;
  for (int cursor = 0; traverse_all_windows(&cursor);) all.push_back(cursor);
  list_windows(all, true);
  return refnum;
}

int windowopt_lister(int refnum, char **args) {
  if (!args) return refnum;
  char *descs = universal_next_arg_count(*args, args, 1, 1, 1, "\"");
  std::vector<int> listed;
  int given = 0;
  for (char *rest = descs; rest && *rest;) {
    char *desc = universal_next_arg_count(rest, &rest, 1, 1, 1, "\"");
    if (!desc || !*desc) break;
    given++;
    int found = lookup_window(desc);
    if (found > 0) listed.push_back(found);
  }
  list_windows(listed, given >= 2);
  return refnum;
}
