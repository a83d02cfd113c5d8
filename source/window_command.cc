// The WINDOW command: the word loop, the option table, and the options that kill, merge, name and
// set the levels of windows.
#include "window_command.h"

#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "channel_windows.h"
#include "compare.h"
#include "display_list.h"
#include "dstring.h"
#include "hook.h"
#include "lastlog.h"
#include "levels.h"
#include "list.h"
#include "output.h"
#include "output_context.h"
#include "screen.h"
#include "server.h"
#include "sessionlog.h"
#include "status.h"
#include "timer.h"
#include "window.h"
#include "window_layout.h"
#include "window_listing.h"
#include "window_options.h"
#include "window_targets.h"
#include "window_update.h"
#include "words.h"

namespace {

WindowStru *window_of(int refnum) {
  return get_window_by_refnum_direct(refnum);
}

int refnum_of(const WindowStru *win) {
  return static_cast<int>(win->refnum);
}

// Options return 0 or less on failure; such values become -1 here without a lookup.
int user_refnum_of(int refnum) {
  WindowStru *win = refnum > 0 ? window_of(refnum) : nullptr;
  return win ? static_cast<int>(win->user_refnum) : -1;
}

// Unlinks and deletes the window (its own log closed first); false when it had to stay.
bool kill_window(int refnum) {
  // Unlinking comes first because it can refuse, and then neither the log nor the contents have
  // been touched. The window can still be looked up after it is unlinked. The log must be closed
  // before delete_window_contents, since log_fp is a field of the window.
  if (!unlink_window(refnum)) return false;
  if (WindowStru *win = window_of(refnum); win && win->log_fp) do_log(0, "", &win->log_fp);
  delete_window_contents(refnum);
  return true;
}

// The killable windows of a list (a screen's, or the invisible list for a negative screen).
std::vector<int> killable_windows(int screen) {
  // The refnums are gathered before any window is killed. Killing unlinks windows, so a caller
  // that killed while following _next_ would lose its place in the list.
  std::vector<int> found;
  int first = screen < 0 ? _invisible_list : get_screen_window_list(screen);
  for (WindowStru *win = window_of(first); win; win = window_of(win->_next_))
    if (win->killable == 1) found.push_back(refnum_of(win));
  return found;
}

// ---- KILL and its kin ---------------------------------------------------------------------------

int windowopt_kill(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  // A minus before the option word arrives here as null args; the window is then left alone and
  // stays the one acted on.
  if (!args) return refnum;
  if (win->killable != 1) {
    say("You cannot kill an unkillable window");
    return 0;
  }
  kill_window(refnum);
  // The killed refnum can no longer be used, so the words that follow act on whichever window is
  // current now.
  return get_window_refnum(0);
}

int windowopt_killswap(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  if (win->killable != 1) {
    say("You cannot KILLSWAP an unkillable window");
    return 0;
  }
  // Has to be tested before the swap, which needs a hidden window to take over the place.
  if (_invisible_list == -1) {
    say("There are no hidden windows!");
    return get_window_refnum(0);
  }
  // Once swapped, the window to be killed is hidden and another one holds its rows, so the kill
  // itself leaves no gap on the screen.
  swap_window(refnum, _invisible_list);
  kill_window(refnum);
  return get_window_refnum(0);
}

// The window acted on may be hidden itself and die with the rest. Only then does the result change
// to the current window; otherwise later words stay with refnum.
int windowopt_kill_all_hidden(int refnum, char **args) {
  if (!args) return refnum;
  bool acted_on_killed = false;
  for (int hidden : killable_windows(-1)) {
    if (!kill_window(hidden)) continue;
    if (hidden == refnum) acted_on_killed = true;
  }
  return acted_on_killed ? get_window_refnum(0) : refnum;
}

// "Others" are the killable windows on the same list: those of win's screen, or the other hidden
// windows when win is hidden, because a negative screen selects the invisible list.
int windowopt_kill_others(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  for (int other : killable_windows(win->screen_))
    if (other != refnum_of(win)) kill_window(other);
  return refnum;
}

int windowopt_delete_kill(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  // The screen number is read from the window, so the screen has to go while the window still
  // exists. A hidden window has no screen to kill.
  if (win->screen_ >= 0) kill_screen(win->screen_);
  kill_window(refnum);
  return get_window_refnum(0);
}

// ---- LEVEL, MERGE, NAME -------------------------------------------------------------------------

// Each level of `added` is taken from the other windows of win's server (DCC from every window).
void take_levels_from_others(const WindowStru *win, const Mask &added) {
  // The walk starts from 0, and each call moves cursor on to the refnum of the next window.
  for (int cursor = 0; traverse_all_windows(&cursor);) {
    WindowStru *other = window_of(cursor);
    if (other == win) continue;
    // Levels run from 1 to 63. When a window of server 2 gains a level, other windows of server 2
    // lose it and those of server 1 keep it, unless the level is LEVEL_DCC, which is taken from
    // them too.
    for (int level = 1; level <= 63; level++)
      if (mask_isset(&added, level) == 1 && (other->server == win->server || level == LEVEL_DCC))
        mask_unset(&other->window_mask, level);
  }
}

}  // namespace

// Adds the levels to those the window already has and then takes them from the others, so that a
// level does not stay with two windows of one server. Null levels or a missing window change
// nothing.
void renormalize_window_levels(int window, const Mask *levels) {
  WindowStru *win = window_of(window);
  if (!win || !levels) return;
  for (int level = 1; level <= 63; level++)
    if (mask_isset(levels, level) == 1) mask_set(&win->window_mask, level);
  take_levels_from_others(win, *levels);
}

namespace {

// A word starting with + adds levels, one starting with - removes them, and a bare word replaces
// the whole set. Without a word the levels are just reported.
int windowopt_level(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  if (char *word = universal_next_arg_count(*args, args, 1, 0, 0, "\""); word && *word) {
    char op = (word[0] == '+' || word[0] == '-') ? word[0] : 0;
    Mask parsed{};
    char *rejects = nullptr;
    str_to_mask(&parsed, op ? word + 1 : word, &rejects);
    standard_level_warning("/WINDOW LEVEL", &rejects);
    Mask added{};
    // Take a window with levels 1 and 2 and a word that names 2 and 3: with + it ends with 1, 2
    // and 3, with - it ends with 1, and with neither it ends with 2 and 3.
    for (int level = 1; level <= 63; level++) {
      if (mask_isset(&parsed, level) != 1) {
        if (!op) mask_unset(&win->window_mask, level);
        continue;
      }
      if (op == '-') {
        mask_unset(&win->window_mask, level);
      } else {
        mask_set(&win->window_mask, level);
        mask_set(&added, level);
      }
    }
    // After a removal `added` is still empty, so the other windows keep what they have.
    take_levels_from_others(win, added);
  }
  say("Window level is %s", mask_to_str(&win->window_mask));
  return refnum;
}

int windowopt_merge(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  int into = get_window2("MERGE", args);
  WindowStru *target = window_of(into);
  if (!target) return 0;
  // This check and the killable one come before anything is moved, so a refused merge leaves both
  // windows as they were.
  if (target->server != win->server) {
    say("Cannot merge window %d into window %d - different server",
        static_cast<int>(win->user_refnum), static_cast<int>(target->user_refnum));
    return 0;
  }
  if (win->killable != 1) {
    say("You cannot kill an unkillable window");
    return 0;
  }
  int from = refnum_of(win);
  // Lastlog, channels, timers and nicks must all move before the kill, which deletes whatever the
  // window still holds.
  move_all_lastlog(from, into);
  channels_merge_windows(from, into);
  timers_merge_windows(from, into);
  // Works on the head until the list is empty, so it ends only because remove_window_target takes
  // that entry off. The name is copied first because it is needed again after its entry is gone.
  while (win->nicks) {
    std::string name = win->nicks->name;
    remove_window_target(from, win->server, name.c_str());
    add_window_target(into, name.c_str(), target->server, 0);
  }
  kill_window(from);
  // Comes after the kill so that `into` ends up current, whichever window the kill had picked as a
  // replacement.
  make_window_current_by_refnum(into);
  return into;
}

// Both a minus before the option and the argument "-" remove the name. Every refusal returns 0,
// which makes windowcmd drop the rest of the line.
int windowopt_name(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  char *name = args ? universal_next_arg_count(*args, args, 1, 1, 1, "\"") : nullptr;
  if (!args || (name && !std::strcmp(name, "-"))) {
    new_free(&win->name);
  } else if (!name || !*name) {
    say("You must specify a name for the window!");
    return 0;
  } else if (!win->name || my_stricmp(win->name, name)) {
    // Windows can also be given by number, so a name such as "3" would make that word ambiguous.
    if (is_number(name)) {
      say("You cannot name your window a number, that could confuse your script.");
      return 0;
    }
    // A match on the window itself is no conflict; only a different window makes the name taken.
    int other = get_window_by_desc(name);
    if (other > 0 && other != refnum_of(win)) {
      say("%s is not unique!", name);
      return 0;
    }
    malloc_strcpy(&win->name, name);
  } else {
    // Reached when the new name differs from the old one in case at most, as from "chat" to
    // "Chat". The window already owns that name, so the checks above are not needed.
    malloc_strcpy(&win->name, name);
  }
  window_statusbar_needs_update(refnum_of(win));
  return refnum;
}

// ---- The option table ---------------------------------------------------------------------------

struct window_ops_T {
  const char *command;
  // Takes the window acted on and the rest of the line, from which it removes its own arguments;
  // args is null after a minus. Returns the window the following words act on, or 0 or less to
  // stop the command.
  int (*func)(int refnum, char **args);
};

// Alphabetical but for KILL_ALL_HIDDEN and KILL_OTHERS before KILLABLE: the first row a word fits
// wins, so "KILL" is KILL, "KILL_" KILL_ALL_HIDDEN and "KILLA" KILLABLE.
// clang-format off
const window_ops_T options[] = {
    {"ADD", windowopt_add},
    {"BACK", windowopt_back},
    {"BALANCE", windowopt_balance},
    {"BEEP_ALWAYS", windowopt_beep_always},
    {"CHANNEL", windowopt_channel},
    {"CHECK", windowopt_check},
    {"CLAIM", windowopt_claim},
    {"CLEAR", windowopt_clear},
    {"CLEARLEVEL", windowopt_clearlevel},
    {"CLEARREGEX", windowopt_clearregex},
    {"CREATE", windowopt_create},
    {"DELETE", windowopt_delete},
    {"DELETE_KILL", windowopt_delete_kill},
    {"DESCRIBE", windowopt_describe},
    {"DISCON", windowopt_discon},
    {"DOUBLE", windowopt_double},
    {"ECHO", windowopt_echo},
    {"FIXED", windowopt_fixed},
    {"FLUSH", windowopt_flush},
    {"FLUSH_SCROLLBACK", windowopt_flush_scrollback},
    {"GOTO", windowopt_goto},
    {"GROW", windowopt_grow},
    {"HIDE", windowopt_hide},
    {"HIDE_OTHERS", windowopt_hide_others},
    {"HOLD_INTERVAL", windowopt_hold_interval},
    {"HOLD_MODE", windowopt_hold_mode},
    {"HOLD_SLIDER", windowopt_hold_slider},
    {"INDENT", windowopt_indent},
    {"KILL", windowopt_kill},
    {"KILL_ALL_HIDDEN", windowopt_kill_all_hidden},
    {"KILL_OTHERS", windowopt_kill_others},
    {"KILLABLE", windowopt_killable},
    {"KILLSWAP", windowopt_killswap},
    {"LAST", windowopt_last},
    {"LASTLOG", windowopt_lastlog},
    {"LASTLOG_LEVEL", windowopt_lastlog_level},
    {"LEVEL", windowopt_level},
    {"LIST", windowopt_list},
    {"LISTER", windowopt_lister},
    {"LOG", windowopt_log},
    {"LOGFILE", windowopt_logfile},
    {"LOG_MANGLE", windowopt_log_mangle},
    {"LOG_REWRITE", windowopt_log_rewrite},
    {"MENU", windowopt_menu},
    {"MERGE", windowopt_merge},
    {"MOVE", windowopt_move},
    {"MOVE_TO", windowopt_move_to},
    {"NAME", windowopt_name},
    {"NEW", windowopt_new},
    {"NEW_HIDE", windowopt_new_hide},
    {"NEXT", windowopt_next},
    {"NOSERV", windowopt_discon},
    {"NOTIFIED", windowopt_notified},
    {"NOTIFY", windowopt_notify},
    {"NOTIFY_LEVEL", windowopt_notify_level},
    {"NOTIFY_NAME", windowopt_notify_name},
    {"NUMBER", windowopt_number},
    {"POP", windowopt_pop},
    {"PREVIOUS", windowopt_previous},
    {"PUSH", windowopt_push},
    {"QUERY", windowopt_query},
    {"REBUILD_SCROLLBACK", windowopt_rebuild_scrollback},
    {"REFNUM", windowopt_refnum},
    {"REFNUM_OR_SWAP", windowopt_refnum_or_swap},
    {"REFRESH", windowopt_refresh},
    {"REJOIN", windowopt_rejoin},
    {"REMOVE", windowopt_remove},
    {"SCRATCH", windowopt_scratch},
    {"SCREEN_DEBUG", windowopt_screen_debug},
    {"SCROLL", windowopt_scroll},
    {"SCROLLADJ", windowopt_scrolladj},
    {"SCROLLBACK", windowopt_scrollback},
    {"SCROLL_BACKWARD", windowopt_scroll_backward},
    {"SCROLL_END", windowopt_scroll_end},
    {"SCROLL_FORWARD", windowopt_scroll_forward},
    {"SCROLL_LINES", windowopt_scroll_lines},
    {"SCROLL_START", windowopt_scroll_start},
    {"SEARCH_BACK", windowopt_search_back},
    {"SEARCH_FORWARD", windowopt_search_forward},
    {"SERVER", windowopt_server},
    {"SHOW", windowopt_show},
    {"SHOW_ALL", windowopt_show_all},
    {"SHRINK", windowopt_shrink},
    {"SIZE", windowopt_size},
    {"SKIP", windowopt_skip},
    {"STACK", windowopt_stack},
    {"STATUS_FORMAT", windowopt_status_format},
    {"STATUS_FORMAT1", windowopt_status_format1},
    {"STATUS_FORMAT2", windowopt_status_format2},
    {"STATUS_PREFIX_WHEN_CURRENT", windowopt_status_prefix_when_current},
    {"STATUS_PREFIX_WHEN_NOT_CURRENT", windowopt_status_prefix_when_not_current},
    {"STATUS_SPECIAL", windowopt_status_special},
    {"SWAP", windowopt_swap},
    {"SWAPPABLE", windowopt_swappable},
    {"TOPLINE", windowopt_topline},
    {"TOPLINES", windowopt_toplines},
    {"UNCLEAR", windowopt_unclear},
    {nullptr, nullptr},
};
// clang-format on
static_assert(sizeof options / sizeof options[0] == 97 + 1);

// A row fits when it begins with the whole word typed, so abbreviations depend on row order: "N"
// gives NAME and "SCROLL_" gives SCROLL_BACKWARD. A new row can take over abbreviations that used
// to reach a later one.
const window_ops_T *find_option(const char *word) {
  size_t length = std::strlen(word);
  for (const window_ops_T *row = options; row->command; row++)
    if (!my_strnicmp(row->command, word, length)) return row;
  return nullptr;
}

}  // namespace

// Turns an abbreviation into the full option name by the same rule the command uses, or gives null
// when nothing fits.
const char *window_option_for(const char *word) {
  const window_ops_T *row = word ? find_option(word) : nullptr;
  return row ? row->command : nullptr;
}

// WINDOW [description | option [arguments]] ...
void windowcmd(const char *, char *args, const char *) {
  int old_current = get_window_refnum(0);
  int old_from_server = from_server;
  // Status updates are held back while the words run, so half-finished changes are not drawn; the
  // previous setting returns after the loop.
  int old_permit = permit_status_update(0);
  // Copied before the loop takes words off args, so that the error message can quote the entire
  // command.
  std::string original = args ? args : "";
  int acted = old_current;
  bool any_word = false;

  char *rest = args;
  // Each word acts on the window the previous one returned. In "NEW NAME foo", NEW might return 5;
  // `acted` becomes 5, and NAME then takes "foo" from `rest` and names window 5.
  while (rest && *rest) {
    char *word = universal_next_arg_count(rest, &rest, 1, 0, 0, "\"");
    if (!word) break;
    any_word = true;
    bool minus = word[0] == '-';
    if (minus) word++;

    // Output goes to the window acted on, or to -1 when it no longer exists. The context is set
    // for each word because `acted` can change, and each branch below reaches the matching pop.
    int context = MESSAGE_SETALL(window_of(acted) ? acted : -1, get_who_from(), get_who_level());
    if (const window_ops_T *row = find_option(word)) {
      if (WindowStru *win = window_of(acted)) from_server = win->server;
      // Read before the option runs, because the option may kill the window and its user refnum
      // could then not be found.
      int acted_user = user_refnum_of(acted);
      int result = row->func(acted, minus ? nullptr : &rest);
      if (result <= 0) rest = nullptr;
      acted = result;
      do_hook(kHookWindowCommand, "%d %d %s", acted_user, result > 0 ? user_refnum_of(result) : -1,
              word);
    } else if (int found = get_window_by_desc(word); found > 0) {
      // A description only selects the window for the words after it and does not make it current.
      // Options are tried first, so a window named like an option or its abbreviation is not
      // reached this way.
      acted = found;
    } else {
      yell("WINDOW: Invalid window or option: [%s] (from [%s])", word, original.c_str());
      rest = nullptr;
    }
    pop_message_from(context);
  }

  if (!any_word) windowcmd_describe(0);
  int now_current = get_window_refnum(0);
  // While options ran, from_server followed the windows acted on. The caller's server comes back
  // unless the current window changed, in which case the new window's server is used.
  from_server = now_current != old_current ? get_window_server(0) : old_from_server;
  permit_status_update(old_permit ? 1 : 0);
  window_check_channels();
  update_all_windows();
}
