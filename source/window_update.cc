// The per-pass window update and server check, and operations on all windows at once.
#include "window_update.h"

#include "channels.h"
#include "debuglog.h"
#include "display_list.h"
#include "dstring.h"
#include "hook.h"
#include "input.h"
#include "irc.h"
#include "lastlog.h"
#include "levels.h"
#include "output.h"
#include "output_context.h"
#include "panic.h"
#include "routing.h"
#include "server.h"
#include "server_session.h"
#include "status.h"
#include "window.h"
#include "window_targets.h"
#include "words.h"
#include "xdebug.h"

namespace {

// Keeps windows' screens and servers up to date in two separate passes. Changes elsewhere only
// leave marks on a window, bits in its update field or a cursor of -1, and update_all_windows
// later walks the windows, does the marked work and clears the bits it has dealt with.
// window_check_servers ties each server to its highest-priority window and closes, reconnects or
// restarts servers accordingly. The window options at the end change a window's server or
// contents, then mark statuses for the next redraw pass.
inline constexpr int kStatusRebuild = 2;
// Unlike kStatusRebuild, this leads to a drawn status even when make_status reports no change.
inline constexpr int kStatusRedraw = 4;
// Set by the pass itself once the status text has been made. It survives a failed draw, so the
// next pass tries again.
inline constexpr int kStatusDraw = 8;

// update_all_windows' own state: a pass is running; a nested call was refused during it; the
// input line must be redrawn after it.
bool recursion = false;
bool restart = false;
bool do_input_too = false;

// A panic unwinds through the pass; the next pass must still be allowed to run.
struct PassGuard {
  PassGuard() { recursion = true; }
  ~PassGuard() { recursion = false; }
};

WindowStru *window_of(int refnum) {
  return get_window_by_refnum_direct(refnum);
}

int user_refnum_of(const WindowStru *win) {
  return static_cast<int>(win->user_refnum);
}

// The order matters: contents and size are settled first, then the status text is made, and only
// then is anything drawn. Hidden windows go through the first steps too, but leave before the
// drawing.
void update_one_window(int refnum) {
  WindowStru *win = window_of(refnum);
  int user = user_refnum_of(win);

  if (win->rebuild_scrollback) {
    debuglog("update_all_windows(%d), rebuild scrollback", user);
    rebuild_scrollback(refnum);
  }
  if (win->display_lines != win->old_display_lines) {
    debuglog("update_all_windows(%d), resize window display", user);
    if (!dumb_mode) resize_window_display(refnum);
  }
  if (win->update & (kStatusRebuild | kStatusRedraw)) {
    debuglog("update_all_windows(%d), regen status", user);
    int changed = make_status(refnum, &win->status);
    if ((win->update & kStatusRedraw) || changed > 0) {
      // Both request bits are swapped for the draw bit: an update of 6 becomes (6 & ~6) | 8 = 8.
      // With an update of 2 and no change in the text, this is skipped and the 2 stays.
      win->update =
          static_cast<int16_t>((win->update & ~(kStatusRebuild | kStatusRedraw)) | kStatusDraw);
      debuglog("update_all_windows(%d): FORCE_STATUS set", user);
    } else {
      debuglog("update_all_windows(%d), UPDATE_STATUS -> no action taken", user);
    }
  }
  // A negative screen_ means the window is hidden. Its status bits are dropped, but a cursor of -1
  // is left alone and still asks for a repaint once the window has a screen.
  if (win->screen_ < 0) {
    win->update =
        static_cast<int16_t>(win->update & ~(kStatusRebuild | kStatusRedraw | kStatusDraw));
    debuglog("update_all_windows(%d), hidden (not redrawn)", user);
    return;
  }
  // A cursor of -1 demands a full repaint. Otherwise the body is repainted when the cursor lags
  // behind the text and the display has room: with 20 display lines and a distance of 12, cursor
  // 10 repaints and cursor 12 does not. With cursor 20 the display is full, whatever the distance.
  if (win->cursor == -1 ||
      (win->cursor < win->scrolling_distance_from_display_ip && win->cursor < win->display_lines)) {
    repaint_window_body(refnum);
    debuglog("update_all_windows(%d), window repainted", user);
  }
  if (win->update & kStatusDraw) {
    if (redraw_status(refnum, &win->status) == 0) {
      win->update = static_cast<int16_t>(win->update & ~kStatusDraw);
      debuglog("update_all_windows(%d) status redrawn successfully", user);
    } else {
      debuglog(
          "update_all_windows(%d) (redraw_status), OK, status not redrawn -- lets try "
          "update later",
          user);
    }
    // Set whether or not the status draw succeeded. The input line is then redrawn once after the
    // walk, not once per window.
    do_input_too = true;
  }
}

// Only the pairs 1,0 and 0,1 narrow the choice; 0,0 and 1,1 both choose every window.
bool chosen(const WindowStru *win, int visible, int hidden) {
  if (visible == 1 && hidden == 0) return win->screen_ >= 0;
  if (visible == 0 && hidden == 1) return win->screen_ < 0;
  return true;
}

void clear_window(WindowStru *win) {
  int refnum = static_cast<int>(win->refnum);
  debuglog("clearing window: clearing window %d", user_refnum_of(win));
  // No line is deleted here. The top of the display moves to display_ip, the place where the next
  // line goes, so the existing lines end up above the view.
  win->scrolling_top_of_display = win->display_ip;
  win->clear_point = win->display_ip;
  if (win->notified) {
    win->notified = 0;
    update_all_status();
  }
  win->current_activity = 0;
  recalculate_window_cursor_and_display_ip(refnum);
  // Set after the recalculation, so that the recalculated cursor cannot overwrite this request for
  // a full repaint.
  win->cursor = -1;
  win->update |= kStatusRedraw;
}

// The window takes every level of the mask that no window holds.
void take_unheld_levels(WindowStru *win, const Mask *levels) {
  for (int level = 1; level <= 63; level++) {
    if (mask_isset(levels, level) != 1) continue;
    bool held = false;
    int cursor = 0;
    // The search covers windows of every server and the window itself. If the mask has levels 3
    // and 5 and some window holds 3, only 5 is taken.
    while (!held && traverse_all_windows(&cursor))
      held = mask_isset(&window_of(cursor)->window_mask, level) == 1;
    if (!held) mask_set(&win->window_mask, level);
  }
}

// The other windows of the window's server (of any server for DCC) lose the window's levels.
void remove_levels_from_others(WindowStru *win) {
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *other = window_of(cursor);
    // Without this the window would strip its own levels.
    if (other == win) continue;
    for (int level = 1; level <= 63; level++) {
      if (mask_isset(&win->window_mask, level) != 1) continue;
      if (other->server == win->server || level == LEVEL_DCC)
        mask_unset(&other->window_mask, level);
    }
  }
}

// Callers store the new server in the window first, so a hook handler that looks at the window
// finds new_server there already.
void raise_window_server(const WindowStru *win, int old_server, int new_server) {
  do_hook(kHookWindowServer, "%u %d %d", win->user_refnum, old_server, new_server);
}

}  // namespace

// ---- The redraw pass ----------------------------------------------------------------------------

void update_all_windows() {
  if (recursion) {
    restart = true;
    debuglog("update_all_windows: recursion");
    return;
  }
  PassGuard guard;
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    if (restart) {
      // The window at which the nested call was noticed waits for the next pass.
      restart = false;
      debuglog("update_all_windows: restarting");
      continue;
    }
    update_one_window(cursor);
  }
  // One redraw of the input line serves all the statuses drawn in this pass.
  if (do_input_too) {
    do_input_too = false;
    update_input(-1, 1);
  }
  cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *win = window_of(cursor);
    // A cursor equal to display_lines is legal and means a full display: with 20 lines, 20 passes
    // and 21 panics. The check waits until the walk is over, when pending repaints have had their
    // turn.
    if (win->cursor > win->display_lines)
      panic(1, "uaw: window [%d]'s cursor [%hd] is off the display [%d]", user_refnum_of(win),
            win->cursor, win->display_lines);
  }
}

// ---- Servers ------------------------------------------------------------------------------------

void window_check_servers() {
  // Counted afresh on each call. It counts servers that have a window, whatever their connection
  // state.
  connected_to_server = 0;
  // -2 stands for no server, as in windowopt_discon.
  int primary = -2;
  int count = server_list_size();
  for (int server = 0; server < count; server++) {
    int state = get_server_state(server);
    int window = get_server_current_window(server);
    if (window == -1) {
      // A server without a window is closed only if its state lies in this range and autoclose is
      // on; otherwise it is left as it is.
      if (state >= SERVER_DNS && state <= SERVER_ERROR && get_server_autoclose(server))
        close_server(server, "No windows for this server");
      continue;
    }
    connected_to_server++;
    // Output from the connection attempts below goes to this server's window. Every path from here
    // must reach pop_message_from, so no continue may be added in between.
    int context = MESSAGE_SETALL(window, nullptr, LEVEL_OTHER);
    if (state == SERVER_RECONNECT) {
      if (x_debug & kXdebugServerConnect)
        yell("window_check_servers() is bringing up server %d", server);
      grab_server_address(server);
    } else if (state == SERVER_ACTIVE) {
      // The first active server in list order becomes the candidate for primary.
      if (primary == -2) primary = server;
    } else if (state == SERVER_CLOSED && server_more_addrs(server)) {
      if (x_debug & kXdebugServerConnect)
        yell("window_check_servers() is restarting server %d", server);
      connect_to_server(server);
    }
    pop_message_from(context);
  }
  // A primary server that is still open is kept. Otherwise the candidate replaces it, or -2 if no
  // active server has a window.
  if (!is_server_open(primary_server)) primary_server = primary;
}

int get_server_current_window(int server) {
  WindowStru *best = nullptr;
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *win = window_of(cursor);
    // The strict comparison lets the window met first win a tie in priority.
    if (win->server == server && (!best || win->priority > best->priority)) best = win;
  }
  return best ? static_cast<int>(best->refnum) : -1;
}

// Moves every window of the old server, raising the hook for each one. The primary server follows
// even if no window was on the old server.
void change_window_server(int old_server, int new_server) {
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *win = window_of(cursor);
    if (win->server != old_server) continue;
    win->server = new_server;
    raise_window_server(win, old_server, new_server);
    update_all_status();
  }
  if (primary_server == old_server) primary_server = new_server;
}

// ---- All windows --------------------------------------------------------------------------------

void update_all_status() {
  // Only marks the windows; the text is made and drawn in the next redraw pass.
  int cursor = 0;
  while (traverse_all_windows(&cursor)) window_of(cursor)->update |= kStatusRebuild;
}

void update_all_status_kb(uint32_t, char *) {
  update_all_status();
}

void redraw_all_windows() {
  if (dumb_mode) return;
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *win = window_of(cursor);
    win->cursor = -1;
    win->update |= kStatusRedraw;
  }
}

void clear_window_by_refnum(int refnum) {
  if (dumb_mode) return;
  WindowStru *win = window_of(refnum);
  // A refnum that matches no window falls back to the current window, which refnum 0 stands for.
  if (!win) win = window_of(0);
  if (win) clear_window(win);
}

void clear_all_windows(int visible, int hidden) {
  if (dumb_mode) return;
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *win = window_of(cursor);
    if (chosen(win, visible, hidden)) clear_window(win);
  }
}

void unclear_all_windows(int visible, int hidden, int force) {
  if (dumb_mode) return;
  int cursor = 0;
  while (traverse_all_windows(&cursor))
    if (chosen(window_of(cursor), visible, hidden)) unclear_window_by_refnum(cursor, force);
}

// ---- WINDOW options -----------------------------------------------------------------------------

int windowopt_check(int refnum, char **args) {
  if (!args) return refnum;
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *win = window_of(cursor);
    int count = recount_window_lastlog(cursor);
    // A mismatch is only reported; lastlog_size keeps its value.
    if (count != win->lastlog_size)
      yell("window [%d]'s lastlog is wrong: should be [%d], is [%d]", user_refnum_of(win), count,
           win->lastlog_size);
  }
  return refnum;
}

int windowopt_clear(int refnum, char **args) {
  if (args) clear_window_by_refnum(refnum);
  return refnum;
}

int windowopt_discon(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!args || !win) return refnum;
  // Channels are dealt with while win->server still names the old server, hence before the -2 is
  // stored.
  reassign_window_channels(refnum);
  destroy_window_waiting_channels(refnum);
  int old_server = win->server;
  win->server = -2;
  raise_window_server(win, old_server, -2);
  update_all_status();
  return refnum;
}

int windowopt_refresh(int refnum, char **args) {
  if (!args) return refnum;
  update_all_status();
  update_all_windows();
  return refnum;
}

int windowopt_server(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win || !args) return refnum;
  char *word = universal_next_arg_count(*args, args, 1, 0, 0, "\"");
  if (!word || !*word) {
    display_server_list();
    return refnum;
  }
  int server = str_to_servref(word);
  // A word that matches no known server is tried as the description of a new one.
  if (server == -2) server = str_to_newserv(word);
  if (server == -2) return refnum;
  // Set before either RECONNECT below, since disconnectcmd gets no server in its arguments.
  from_server = server;

  // Choosing the server the window already has moves no channels and raises no hook; it only
  // reconnects a closed one.
  if (server == win->server) {
    if (get_server_state(server) == SERVER_CLOSED) disconnectcmd("RECONNECT", nullptr, nullptr);
    return refnum;
  }

  destroy_window_waiting_channels(refnum);
  reassign_window_channels(refnum);
  int old_server = win->server;
  win->server = server;
  raise_window_server(win, old_server, server);
  update_all_status();

  int state = get_server_state(server);
  // These tests depend on the numeric order of the SERVER_ constants. On a server in this range
  // the window claims its levels: if it holds level 5, other windows on the new server lose 5.
  if (state >= SERVER_DNS && state <= SERVER_ACTIVE) {
    if (old_server_lastlog_mask) take_unheld_levels(win, old_server_lastlog_mask);
    remove_levels_from_others(win);
  } else if (state >= SERVER_EOF) {
    disconnectcmd("RECONNECT", nullptr, nullptr);
  }
  malloc_strcpy(&win->original_server_string, word);
  return refnum;
}
