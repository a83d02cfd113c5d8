// Window layout, the current window, hiding, showing, swapping and moving.
#include "window_layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "display_list.h"
#include "dstring.h"
#include "hook.h"
#include "irc.h"
#include "output.h"
#include "panic.h"
#include "screen.h"
#include "server.h"
#include "vars.h"
#include "window.h"
#include "words.h"

namespace {

WindowStru *window_of(int refnum) {
  return get_window_by_refnum_direct(refnum);
}

// Null gives -1, the value that ends a list, so the result can be stored straight into a link.
int refnum_of(const WindowStru *win) {
  return win ? static_cast<int>(win->refnum) : -1;
}

// All rows a window takes up: status lines, toplines and body.
int height_of(const WindowStru *win) {
  return win->status.number + win->toplines_showing + win->display_lines;
}

// The windows of a screen from top to bottom.
std::vector<WindowStru *> screen_windows(int screen) {
  // The result is a snapshot. Callers may hide or relink windows while they hold it, but must
  // fetch a new one to see the effect.
  std::vector<WindowStru *> list;
  for (WindowStru *win = window_of(get_screen_window_list(screen)); win;
       win = window_of(win->_next_))
    list.push_back(win);
  return list;
}

// Says a message about a window by its name when it has one, else by its user refnum.
void say_about(const WindowStru *win, const char *by_name, const char *by_number) {
  // Two formats are needed because the name is a string and the refnum an integer.
  if (win->name)
    say(by_name, win->name);
  else
    say(by_number, static_cast<int>(win->user_refnum));
}

// The next word of the option's arguments when it is a number; the word is taken only then.
bool take_number(char **args, long *value) {
  // Null args, as after a minus, count as "no number", so callers need no check of their own.
  if (!args || !*args) return false;
  char *rest = *args;
  char *copy = nullptr;
  // The word is tried on a copy so that a word that is no number stays in place for the next
  // option. With "5 NAME x" the value is 5 and "NAME x" remains; with "NAME x" nothing is taken.
  malloc_strcpy(&copy, *args);
  char *scan = copy;
  char *word = universal_next_arg_count(scan, &scan, 1, 0, 0, "\"");
  bool number = word && is_number(word);
  if (number) {
    *value = strtol(word, nullptr, 10);
    universal_next_arg_count(rest, args, 1, 0, 0, "\"");
  }
  new_free(&copy);
  return number;
}

// Relinks a screen's windows in the given order (list_check is the caller's).
void relink_screen(int screen, const std::vector<WindowStru *> &order) {
  // The ends get -1 and an empty order leaves -1 as the list head. Only the links between windows
  // are rewritten; the screen's own record is updated separately by move_window_to.
  set_screen_window_list(screen, order.empty() ? -1 : refnum_of(order.front()));
  for (size_t i = 0; i < order.size(); i++) {
    order[i]->_prev_ = i ? refnum_of(order[i - 1]) : -1;
    order[i]->_next_ = i + 1 < order.size() ? refnum_of(order[i + 1]) : -1;
  }
}

// The hidden window NEXT (dir +1) or PREVIOUS (dir -1) swaps in for win; null when none.
WindowStru *hidden_neighbour(const WindowStru *win, int dir) {
  // `beyond` is the nearest user refnum in the chosen direction, `wrap` the first one when
  // starting over from the far end. With hidden windows 2, 5 and 7, NEXT from 3 gives 5, and NEXT
  // from 8 finds nothing beyond and wraps to 2.
  WindowStru *beyond = nullptr, *wrap = nullptr;
  for (WindowStru *w = window_of(_invisible_list); w; w = window_of(w->_next_)) {
    // Windows that cannot be swapped or are marked skip take no part, even when that leaves no
    // candidate.
    if (!w->swappable || w->skip) continue;
    bool ahead = dir > 0 ? w->user_refnum > win->user_refnum : w->user_refnum < win->user_refnum;
    auto better = [dir](WindowStru *a, WindowStru *b) {
      return !b || (dir > 0 ? a->user_refnum < b->user_refnum : a->user_refnum > b->user_refnum);
    };
    if (ahead && better(w, beyond)) beyond = w;
    if (better(w, wrap)) wrap = w;
  }
  return beyond ? beyond : wrap;
}

}  // namespace

bool window_arg_present(char **args) {
  if (!args || !*args) return false;
  const char *scan = *args;
  while (*scan == ' ' || *scan == '\t') scan++;
  return *scan != '\0';
}

// Takes the word off the arguments. An empty quoted word also gives null, although it has been
// taken.
char *window_arg_word(char **args) {
  if (!window_arg_present(args)) return nullptr;
  char *word = universal_next_arg_count(*args, args, 1, 0, 0, "\"");
  return word && *word ? word : nullptr;
}

// ---- Layout -------------------------------------------------------------------------------------

void recalculate_windows(int screen) {
  // The loop repeats only after a window was hidden for lack of room: the list and all sums are
  // then stale and are built again. Otherwise one pass gives out or collects the difference, sets
  // the positions and returns.
  for (;;) {
    if (dumb_mode) return;
    // One row of the screen is kept out of the window area.
    int lines = get_screen_lines(screen) - 1;
    std::vector<WindowStru *> list = screen_windows(screen);
    if (list.empty()) return;

    // The screen has no input window yet, so its first window simply gets the whole area and there
    // is nothing to share out.
    if (get_screen_input_window(screen) < 1) {
      WindowStru *first = list.front();
      first->top = 0;
      first->toplines_wanted = first->toplines_showing = 0;
      first->display_lines = static_cast<int16_t>(lines - first->status.number);
      first->bottom = first->display_lines;
      first->my_columns = static_cast<int16_t>(get_screen_columns(screen));
      return;
    }

    // A new width means the lines must be broken again.
    int columns = get_screen_columns(screen);
    for (WindowStru *win : list)
      if (win->my_columns != columns) {
        win->my_columns = static_cast<int16_t>(columns);
        win->rebuild_scrollback = 1;
      }

    // `used` is the height the windows have now; `required` is what cannot be taken away: status
    // lines, toplines and the bodies of fixed windows.
    int used = 0, required = 0;
    bool any_unfixed = false;
    for (WindowStru *win : list) {
      used += height_of(win);
      required += win->status.number + win->toplines_showing;
      if (win->fixed_size)
        required += win->display_lines;
      else
        any_unfixed = true;
    }
    int excess = lines - used;

    // Even with all unfixed bodies at 0 the windows would not fit, so one has to go. The tallest
    // unfixed window is preferred, and the second pass accepts fixed ones.
    if (excess != 0 && required > lines) {
      WindowStru *tallest = nullptr;
      for (int pass = 0; pass < 2 && !tallest; pass++)
        for (WindowStru *win : list) {
          if (pass == 0 && win->fixed_size) continue;
          if (!tallest || height_of(win) > height_of(tallest)) tallest = win;
        }
      if (!tallest) panic(1, "recalc_windows: Could not find window to hide");
      // Called without relayout because this loop does the layout itself on its next round; asking
      // for it would call this function from within itself.
      window_remove_from_screen(refnum_of(tallest), 1, 0);
      continue;
    }

    // Spare rows go out one at a time from the top. With 5 spare rows and two unfixed windows the
    // upper one gets 3 and the lower 2. Fixed windows are passed over while an unfixed one can
    // grow, but when all are fixed they have to stretch to fill the screen.
    if (excess > 0) {
      int given = 0;
      for (int round = 0; given < excess; round++) {
        if (round >= 10000) {
          yell("recalculate_windows: I'm having trouble. Handed out %d of %d excess lines", given,
               excess);
          break;
        }
        bool unfixed_only = any_unfixed && round < 1000;
        for (WindowStru *win : list) {
          if (given == excess) break;
          if (unfixed_only && win->fixed_size) continue;
          win->display_lines++;
          given++;
        }
      }
    } else if (excess < 0) {
      // The unfixed windows always hold the deficit: the rows the others need fit (see above).
      int deficit = -excess;
      // Take 23 rows and three unfixed windows with 1 status line and a body of 8: they use 27, so
      // 4 rows must go and the bodies become 6, 7 and 7. If all windows were fixed, `required`
      // would equal `used` and a shortage would have ended in the hiding branch above.
      while (deficit > 0)
        for (WindowStru *win : list) {
          if (deficit == 0) break;
          if (any_unfixed && win->fixed_size) continue;
          // A body may shrink to 0 but not below; the rows still owed come from the other windows
          // in the next round.
          if (win->display_lines == 0) continue;
          win->display_lines--;
          deficit--;
        }
    }
    recalculate_window_positions(screen);
    return;
  }
}

// Places the windows from their heights alone and changes no height. `top` is the first body row
// below the toplines and `bottom` is one past the last. Two windows with a body of 10 and one
// status line get 0 to 10 and 11 to 21. A negative screen is ignored, so callers may pass that of
// a hidden window.
void recalculate_window_positions(int screen) {
  if (screen < 0) return;
  int row = 0;
  for (WindowStru *win : screen_windows(screen)) {
    row += win->toplines_showing;
    win->top = static_cast<int16_t>(row);
    win->bottom = static_cast<int16_t>(row + win->display_lines);
    row += win->display_lines + win->status.number;
    // After a move the old cursor row means nothing, so it is reset along with the update mark.
    win->cursor = -1;
    win->update |= 4;
  }
}

// Rows are traded with a single partner, so the sum on the screen stays the same. With `how` 2 the
// amount is the wanted height and becomes a difference first: from 10 to 15 gives 5, and a partner
// with 12 rows drops to 7.
void resize_window(int how, int refnum, int amount) {
  WindowStru *win = window_of(refnum);
  if (!win || win->screen_ < 0) return;
  if (how == 2) amount -= win->display_lines;

  WindowStru *partner = nullptr;
  // Searches downwards from the next window and wraps to the top until it is back at win, so a
  // lone window finds no partner. A negative amount suits the first window met, since bodies are
  // not negative.
  for (WindowStru *w =
           window_of(win->_next_ != -1 ? win->_next_ : get_screen_window_list(win->screen_));
       w != win; w = window_of(w->_next_ != -1 ? w->_next_ : get_screen_window_list(w->screen_))) {
    if (!w) break;
    if (w->display_lines >= amount) {
      partner = w;
      break;
    }
  }
  if (!partner) {
    say("Can't change the size of this window!");
    return;
  }
  // When shrinking, the partner search cannot tell whether win has enough rows, so this is where
  // that is refused.
  if (win->display_lines + amount < 0 || partner->display_lines - amount < 0) {
    say("Not enough room to resize this window!");
    return;
  }
  win->display_lines = static_cast<int16_t>(win->display_lines + amount);
  partner->display_lines = static_cast<int16_t>(partner->display_lines - amount);
  recalculate_windows(win->screen_);
}

// ---- The current window -------------------------------------------------------------------------

void set_screens_current_window(int screen, int refnum) {
  if (screen < 0) return;
  // Refnum 0 or a window that is gone means "choose one": the screen's last window if it is still
  // on this screen and alive, otherwise the top one. The test is needed because swap_window
  // records a window as last just before hiding it.
  WindowStru *win = refnum ? window_of(refnum) : nullptr;
  if (!win) {
    WindowStru *last = window_of(get_screen_last_window_refnum(screen));
    if (last && last->screen_ == screen && !last->deceased)
      win = last;
    else
      win = window_of(get_screen_window_list(screen));
  }
  if (!win) panic(1, "sccw: The screen has no windows.");
  if (win->deceased) panic(1, "sccw: This window is dead.");
  if (win->screen_ != screen) panic(1, "sccw: The window is not on that screen.");

  int old = get_screen_input_window(screen);
  if (old != refnum_of(win)) {
    if (WindowStru *previous = window_of(old)) {
      // The replaced window becomes the last window, which LAST and BACK return to. If the old
      // input window is -1, as window_remove_from_screen arranges, no last window is recorded.
      set_screen_last_window_refnum(screen, old);
      previous->update |= 2;
    }
    set_screen_input_window(screen, refnum_of(win));
    win->update |= 2;
  }
  if (current_window_ != refnum_of(win)) make_window_current_by_refnum(refnum_of(win));
  // Stamped from a rising counter even when nothing else changed, so a higher priority means more
  // recent use.
  win->priority = current_window_priority++;
}

void make_window_current_by_refnum(int refnum) {
  // Refnum -1 does nothing, 0 picks a replacement, and a refnum that is gone is reported and
  // leaves the current window as it was.
  if (refnum == -1) return;
  WindowStru *win;
  if (refnum == 0) {
    // Before the first window exists there is nothing to choose from (the main loop asks on every
    // pass); once windows exist, failing to find one is a broken invariant.
    int any = 0;
    if (!traverse_all_windows(&any)) return;
    // Candidates in order: the input window of the last input screen, the top window of that
    // screen, then the top window of the main screen.
    win = window_of(get_screen_input_window(last_input_screen));
    if (!win) win = window_of(get_screen_window_list(last_input_screen));
    if (!win) win = window_of(get_screen_window_list(main_screen));
    if (!win) panic(1, "make_window_current_by_refnum(NULL) -- can't find another window");
  } else if (!(win = window_of(refnum))) {
    say("Window [%d] doesnt exist any more.  Punting.", refnum);
    return;
  }
  if (win->deceased) panic(1, "This window is dead and cannot be made current");
  // Leaving here keeps the hook for real changes, so repeated calls with the same window are
  // harmless.
  if (current_window_ == refnum_of(win)) return;

  // The old window's details are read before current_window_ is overwritten. The hook runs after
  // that, so whatever it triggers already sees the new current window.
  WindowStru *old_win = window_of(current_window_);
  int old_screen = old_win ? old_win->screen_ : -1;
  int old_user = get_window_user_refnum(current_window_);
  current_window_ = refnum_of(win);
  do_hook(kHookSwitchWindows, "%d %d %d %d", old_screen, old_user, win->screen_,
          static_cast<int>(win->user_refnum));
}

// Switches without the hook, the deceased check or any message; an unknown refnum leaves -1 as the
// current window.
void make_window_current_informally(int refnum) {
  current_window_ = refnum_of(window_of(refnum));
}

// ---- Hiding, showing, swapping, moving ----------------------------------------------------------

void window_remove_from_screen(int refnum, int hide, int relayout) {
  // Unlinks the window, then repairs whatever may still name it: the input window, the last window
  // and the current window. With `relayout` 0 the freed rows stay unassigned, and the caller has
  // to run the layout.
  WindowStru *win = window_of(refnum);
  if (!win || win->screen_ < 0) return;
  refnum = refnum_of(win);
  int screen = win->screen_;
  if (!screen_remove_window(screen, refnum))
    yell("screen_remove_window(%d, %d) failed!", screen, refnum);

  if (WindowStru *above = window_of(win->_prev_))
    above->_next_ = win->_next_;
  else
    set_screen_window_list(screen, win->_next_);
  if (WindowStru *below = window_of(win->_next_)) below->_prev_ = win->_prev_;
  // Cleared only after both neighbours have been joined, since they are reached through these
  // links, and before the window can be put on the invisible list.
  win->_next_ = win->_prev_ = -1;
  set_screen_visible_windows_dec(screen);
  // Hidden even when it was the screen's last window, so that it stays on a list.
  if (hide) add_to_invisible_list(refnum);
  // No window is left to take over any role, so neither a replacement nor a layout is possible.
  if (get_screen_window_list(screen) < 1) return;

  bool was_current = get_screen_input_window(screen) == refnum;
  bool was_last = get_screen_last_window_refnum(screen) == refnum;
  if (was_current) {
    // Set to -1 first, so that set_screens_current_window does not record the removed window as
    // the last one.
    set_screen_input_window(screen, -1);
    set_screens_current_window(screen, 0);
  }
  if (was_last) set_screen_last_window_refnum(screen, get_screen_input_window(screen));
  // Covers a window that was current without being its screen's input window; otherwise choosing
  // the new input window has normally moved current_window_ already.
  if (current_window_ == refnum) {
    int first = get_screen_window_list(last_input_screen);
    make_window_current_by_refnum(window_of(first) ? first : 0);
  }
  if (relayout) recalculate_windows(screen);
}

// Returns 1 only when the window was hidden, which windowopt_hide_others uses to decide whether to
// go round again.
int hide_window(int refnum) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (win->screen_ < 0) {
    say_about(win, "Window %s is already hidden", "Window %d is already hidden");
    return 0;
  }
  if (!win->swappable) {
    say_about(win, "Window %s can't be hidden", "Window %d can't be hidden");
    return 0;
  }
  // Fixed windows do not count as company: with 3 visible windows of which 2 are fixed, the
  // difference is 1 and hiding is refused.
  if (get_screen_visible_windows(win->screen_) - count_fixed_windows(win->screen_) <= 1) {
    say("You can't hide the last window.");
    return 0;
  }
  window_remove_from_screen(refnum_of(win), 1, 1);
  return 1;
}

void show_window(int refnum) {
  WindowStru *win = window_of(refnum);
  if (!win) return;
  if (!win->swappable) {
    say_about(win, "Window %s can't be made visible", "Window %d can't be made visible");
    return;
  }
  refnum = refnum_of(win);
  if (win->screen_ < 0) {
    remove_from_invisible_list(refnum);
    // A hidden window appears on the screen of the current window, or on the last input screen
    // when the current window is hidden too.
    int screen = get_window_screennum(0);
    if (screen < 0) screen = last_input_screen;
    // When the screen does not take the window it goes back on the invisible list, so that it is
    // never left on no list at all.
    if (!add_to_window_list(screen, refnum)) {
      add_to_invisible_list(refnum);
      return;
    }
  }
  make_window_current_by_refnum(refnum);
  set_screens_current_window(win->screen_, refnum);
}

// Puts a hidden window into the exact place of a visible one, taking over its rows, links and
// roles. All refusals come before the first change, so a refused swap alters nothing.
void swap_window(int visible, int hidden) {
  WindowStru *in = hidden > 0 ? window_of(hidden) : nullptr;
  bool head_unswappable = false;
  // Without a usable refnum the first swappable hidden window is taken. If none is swappable the
  // head of the list is used all the same, and head_unswappable lets it past the check below.
  if (!in) {
    for (WindowStru *w = window_of(_invisible_list); w && !in; w = window_of(w->_next_))
      if (w->swappable) in = w;
    if (!in) {
      in = window_of(_invisible_list);
      head_unswappable = in != nullptr;
    }
  }
  if (!in) {
    say("The window to be swapped in does not exist.");
    return;
  }
  WindowStru *out = window_of(visible);
  if (!out || in->screen_ >= 0 || out->screen_ < 0) {
    say("You can only SWAP a hidden window with a visible window.");
    return;
  }
  if (!out->swappable) {
    say_about(out, "Window %s is not swappable", "Window %d is not swappable");
    return;
  }
  if (!in->swappable && !head_unswappable) {
    say_about(in, "Window %s is not swappable", "Window %d is not swappable");
    return;
  }

  int screen = out->screen_;
  int out_refnum = refnum_of(out), in_refnum = refnum_of(in);
  // The window going out is kept as last although it is about to be hidden; windowopt_back uses
  // this to swap it in again.
  set_screen_last_window_refnum(screen, out_refnum);
  remove_from_invisible_list(in_refnum);

  // Subtracting the old toplines gives the first row of the place, and adding the new ones gives
  // the new body's start. If the old top is 2 with 2 toplines and the incoming window has none,
  // the new top is 0.
  in->top = static_cast<int16_t>(out->top - out->toplines_showing + in->toplines_showing);
  // The incoming window fills the same total height. If the old one had 19 body rows and 1 status
  // line, 20 in all, a window with 2 status lines and no toplines gets 18. When its fixed parts
  // alone need more than that, the body becomes 0 and the whole screen is laid out again.
  int body = height_of(out) - in->status.number - in->toplines_showing;
  bool relayout = body < 0;
  in->display_lines = static_cast<int16_t>(body < 0 ? 0 : body);
  in->bottom = static_cast<int16_t>(in->top + in->display_lines);
  in->screen_ = screen;
  in->my_columns = static_cast<int16_t>(get_screen_columns(screen));
  if (get_screen_input_window(screen) == out_refnum) {
    set_screen_input_window(screen, in_refnum);
    in->priority = current_window_priority++;
  }

  // The neighbours are found through the outgoing window's links, so those links are cleared only
  // after the new window is joined on both sides.
  in->_prev_ = out->_prev_;
  in->_next_ = out->_next_;
  if (WindowStru *above = window_of(out->_prev_))
    above->_next_ = in_refnum;
  else
    set_screen_window_list(screen, in_refnum);
  if (WindowStru *below = window_of(out->_next_)) below->_prev_ = in_refnum;
  screen_window_swap(screen, out_refnum, in_refnum);
  out->_next_ = out->_prev_ = -1;
  // A deceased window is on its way to deletion and must not turn up among the hidden ones, where
  // it could be chosen for a later swap.
  if (out->deceased)
    out->screen_ = -1;
  else
    add_to_invisible_list(out_refnum);

  if (relayout) recalculate_windows(screen);
  resize_window_display(in_refnum);
  in->cursor = -1;
  in->update |= 4;
  // The window is visible now, so its pending notification and activity no longer apply.
  in->notified = 0;
  in->current_activity = 0;
  // Comes last so that the switch hook runs when the new window is fully in place.
  if (current_window_ == out_refnum) make_window_current_by_refnum(in_refnum);
}

void move_window_to(int refnum, int position) {
  WindowStru *win = window_of(refnum);
  if (!win || !screen_is_valid(win->screen_)) return;
  int screen = win->screen_;
  int visible = get_screen_visible_windows(screen);
  // A lone window has nowhere to go, and leaving here also keeps it from the panic below, since it
  // rightly has no neighbours.
  if (visible <= 1) return;
  int head = get_screen_window_list(screen);
  refnum = refnum_of(win);
  if (head < 1)
    panic(1, "window_move_to: Screen for window %d has no windows?",
          static_cast<int>(win->user_refnum));
  if (win->_prev_ == -1 && win->_next_ == -1)
    panic(1,
          "window_move_to: window %d is has no prev or next; but its screen says it has %d "
          "windows",
          static_cast<int>(win->user_refnum), visible);
  if (win->_prev_ == -1 && head != refnum)
    panic(1, "window_move_to(top): Window %d prev is NULL, but s->_window_list is %d",
          static_cast<int>(win->user_refnum), head);

  std::vector<WindowStru *> order = screen_windows(screen);
  // Has no bound because the window must be in its own screen's list; the checks above stop on
  // several signs that the lists disagree.
  size_t from = 0;
  while (order[from] != win) from++;
  std::vector<WindowStru *> others = order;
  others.erase(others.begin() + static_cast<long>(from));
  size_t to;
  // Positions count from 1 at the top. Anything below 2 means the top and anything from `visible`
  // upwards the bottom, so callers may pass numbers that are too large.
  if (position <= 1)
    to = 0;
  else if (position >= visible)
    to = others.size();
  else
    to = static_cast<size_t>(position);  // right after the window now at that position
  if (to != from) {
    others.insert(others.begin() + static_cast<long>(to), win);
    // The links disagree with each other while they are rewritten one by one, so list_check is 0
    // for that time and then gets its former value back.
    int saved_check = list_check;
    list_check = 0;
    relink_screen(screen, others);
    list_check = saved_check;
    // The screen's own record has to follow the links. By now `others` contains the moved window
    // at index `to`, so others[to - 1] is the one directly above it.
    screen_remove_window(screen, refnum);
    if (to == 0)
      screen_add_window_first(screen, refnum);
    else
      screen_add_window_after(screen, refnum_of(others[to - 1]), refnum);
  }
  set_screens_current_window(screen, refnum);
  make_window_current_by_refnum(refnum);
  recalculate_window_positions(screen);
}

// ---- Key-binding operations ---------------------------------------------------------------------

namespace {

// Treats the windows of the last input screen as a ring and stops at the first one not marked
// skip. If all others are skipped it arrives back at the start, which ends the loop and leaves the
// same window current.
void step_window(int dir) {
  int screen = last_input_screen;
  if (get_screen_visible_windows(screen) > 1) {
    WindowStru *start = window_of(get_screen_input_window(screen));
    if (!start || start->screen_ < 0) start = window_of(0);
    // The start must be on this screen, because the loop ends by meeting it again.
    if (start && start->screen_ == screen) {
      WindowStru *win = start;
      do {
        int next = dir > 0 ? win->_next_ : win->_prev_;
        if (next == -1)
          next = dir > 0 ? get_screen_window_list(screen) : get_screen_bottom_window(screen);
        win = window_of(next);
      } while (win && win != start && win->skip);
      if (win) {
        make_window_current_by_refnum(refnum_of(win));
        set_screens_current_window(screen, refnum_of(win));
      }
    }
  }
  update_all_windows();
}

}  // namespace

void next_window(uint32_t, char *) {
  step_window(1);
}

void previous_window(uint32_t, char *) {
  step_window(-1);
}

void swap_last_window(uint32_t, char *) {
  WindowStru *current = window_of(0);
  if (_invisible_list != -1 && current && current->screen_ >= 0)
    swap_window(refnum_of(current), _invisible_list);
  update_all_windows();
}

void swap_next_window(uint32_t, char *) {
  // windowopt_next ignores its arguments, so null is enough here; the same goes for
  // windowopt_previous below.
  windowopt_next(get_window_refnum(0), nullptr);
  update_all_windows();
}

void swap_previous_window(uint32_t, char *) {
  windowopt_previous(get_window_refnum(0), nullptr);
  update_all_windows();
}

void toggle_stop_screen(uint32_t, char *) {
  if (WindowStru *current = window_of(0))
    window_hold_mode(refnum_of(current), current->holding_top_of_display == nullptr);
  update_all_windows();
}

void unstop_all_windows(uint32_t, char *) {
  // `cursor` serves both as the state of the walk and as the refnum of the window found.
  int cursor = 0;
  while (traverse_all_windows(&cursor)) window_hold_mode(cursor, 0);
  update_all_windows();
}

// ---- WINDOW options -----------------------------------------------------------------------------

int windowopt_back(int refnum, char **) {
  WindowStru *back = window_of(get_screen_last_window_refnum(last_input_screen));
  if (!back) back = window_of(get_screen_window_list(last_input_screen));
  if (!back) return refnum;
  int back_refnum = refnum_of(back);
  make_window_current_by_refnum(back_refnum);
  // The last window may have been hidden since, typically by a swap. It is then swapped into the
  // place of the window acted on.
  if (back->screen_ >= 0)
    set_screens_current_window(back->screen_, back_refnum);
  else
    swap_window(refnum, back_refnum);
  return back_refnum;
}

int windowopt_balance(int refnum, char **args) {
  if (!args) return refnum;
  WindowStru *win = window_of(refnum);
  if (!win) return refnum;
  if (win->screen_ < 0) {
    yell("Cannot balance invisible windows!");
    return refnum;
  }
  // No layout is kept in dumb mode, as in recalculate_windows, so there is nothing to balance.
  if (dumb_mode) return refnum;
  std::vector<WindowStru *> unfixed;
  int total = 0;
  for (WindowStru *w : screen_windows(win->screen_))
    if (!w->fixed_size) {
      unfixed.push_back(w);
      total += w->display_lines;
    }
  if (unfixed.empty()) {
    yell("All the windows on this screen are fixed!");
    return refnum;
  }
  int n = static_cast<int>(unfixed.size());
  // The unfixed windows share the rows they already hold, and the remainder goes to the upper
  // ones: 20 rows over 3 windows give 7, 7 and 6. The sum does not change, so only the positions
  // have to be computed again.
  for (int i = 0; i < n; i++)
    unfixed[static_cast<size_t>(i)]->display_lines =
        static_cast<int16_t>(total / n + (i < total % n ? 1 : 0));
  recalculate_window_positions(win->screen_);
  return refnum;
}

int windowopt_double(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win || !args) return refnum;
  // Starts from the present state, so that without a word the option only reports it and TOGGLE
  // has a value to reverse.
  int on = win->status.number == 2;
  if (char *word = window_arg_word(args)) {
    if (do_boolean(word, &on)) {
      say("Value for %s must be ON, OFF, or TOGGLE", "DOUBLE");
      return 0;
    }
  }
  say("Window %s is %s", "DOUBLE", on ? "ON" : "OFF");
  int old_number = win->status.number;
  int new_number = on ? 2 : 1;
  win->status.double_status = static_cast<int16_t>(on);
  win->status.number = static_cast<int16_t>(new_number);
  // The body pays for the status line so that the window's height stays the same: turning it on
  // with a body of 10 gives 10 + 1 - 2 = 9. A body of 0 cannot pay, so the screen is laid out
  // again.
  int body = win->display_lines + old_number - new_number;
  win->display_lines = static_cast<int16_t>(body < 0 ? 0 : body);
  if (body < 0 && win->screen_ >= 0) recalculate_windows(win->screen_);
  win->update |= 2;
  recalculate_window_positions(win->screen_);
  return refnum;
}

int windowopt_goto(int refnum, char **args) {
  // Windows are counted from 1 at the top of the screen, not by refnum. Without a number n stays
  // 0, which is neither an error nor a move.
  WindowStru *win = window_of(refnum);
  long n = 0;
  if (args) take_number(args, &n);
  if (win && win->screen_ >= 0) {
    int visible = get_screen_visible_windows(win->screen_);
    if (n < 0 || n > visible) {
      say("GOTO: Illegal value");
    } else if (n > 0) {
      std::vector<WindowStru *> list = screen_windows(win->screen_);
      if (static_cast<size_t>(n) <= list.size()) {
        int target = refnum_of(list[static_cast<size_t>(n - 1)]);
        set_screens_current_window(win->screen_, target);
        make_window_current_by_refnum(target);
      }
    }
  }
  // The target may belong to another server, so from_server has to follow it for the words that
  // come after.
  from_server = get_window_server(0);
  return get_window_refnum(0);
}

namespace {

// A body is 16 bits high: a bigger change is refused by the resize as this one is.
int size_change(long n) {
  // Bounds the number before it becomes an int, so that negating it or adding a body height cannot
  // overflow. For example, 100000 becomes 32767.
  return static_cast<int>(std::clamp(n, long{INT16_MIN}, long{INT16_MAX}));
}

// The two options differ only in sign. A missing number returns 0 and ends the command, whereas a
// hidden window is reported and the following words still run.
int grow_or_shrink(int refnum, char **args, const char *option, int sign) {
  long n;
  if (!take_number(args, &n)) {
    say("%s: You must specify a number", option);
    return 0;
  }
  WindowStru *win = window_of(refnum);
  if (!win || win->screen_ < 0) {
    say("You cannot change the size of hidden windows!");
    return refnum;
  }
  resize_window(1, refnum, sign * size_change(n));
  return refnum;
}

}  // namespace

int windowopt_grow(int refnum, char **args) {
  return grow_or_shrink(refnum, args, "GROW", 1);
}

int windowopt_shrink(int refnum, char **args) {
  return grow_or_shrink(refnum, args, "SHRINK", -1);
}

int windowopt_size(int refnum, char **args) {
  if (!args) return refnum;
  WindowStru *win = window_of(refnum);
  if (!win) return refnum;
  long n;
  // The number is taken before the check for a hidden window; otherwise it would stay in the line
  // and be read as the next option or window.
  bool have_number = take_number(args, &n);
  if (win->screen_ < 0) {
    say("You cannot change the size of hidden windows!");
    return refnum;
  }
  if (have_number)
    resize_window(2, refnum, size_change(n));
  else
    say("Window size is %d", win->display_lines);
  return refnum;
}

int windowopt_hide(int refnum, char **) {
  hide_window(refnum);
  // Hiding may have made another window current, so the following words go to that one.
  return get_window_refnum(0);
}

int windowopt_hide_others(int refnum, char **) {
  WindowStru *win = window_of(refnum);
  if (!win || win->screen_ < 0) return refnum;
  bool hid;
  // Each successful hide changes the list and the layout, so the search starts again from a new
  // snapshot. It ends because every round but the last takes a window off the screen; windows that
  // hide_window refuses are passed over.
  do {
    hid = false;
    for (WindowStru *w : screen_windows(win->screen_))
      if (w != win && w->swappable && hide_window(refnum_of(w))) {
        hid = true;
        break;
      }
  } while (hid);
  return refnum;
}

int windowopt_last(int refnum, char **) {
  WindowStru *win = window_of(refnum);
  // Refnum 0 lets the screen fall back to its last window. A hidden window has screen -1, for
  // which the call does nothing.
  set_screens_current_window(win ? win->screen_ : -1, 0);
  return get_window_refnum(0);
}

int windowopt_move(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  long n;
  if (!win || !take_number(args, &n) || win->screen_ < 0) return refnum;
  int visible = get_screen_visible_windows(win->screen_);
  if (visible < 1) return refnum;
  // The remainder keeps the sign of n, so the offset stays within one trip around the screen. With
  // 4 windows, MOVE 4 changes nothing, while MOVE -1 on the top window gives position 0, which
  // wraps to 4, the bottom.
  int offset = static_cast<int>(n % visible);
  if (offset == 0) return refnum;
  int position = 1;
  for (WindowStru *w = window_of(get_screen_window_list(win->screen_)); w && w != win;
       w = window_of(w->_next_))
    position++;
  position += offset;
  while (position < 1) position += visible;
  while (position > visible) position -= visible;
  move_window_to(refnum, position);
  return refnum;
}

int windowopt_move_to(int refnum, char **args) {
  long n;
  // Huge numbers are cut to what an int holds, which still means the bottom; zero and negative
  // ones are ignored.
  if (take_number(args, &n) && n > 0)
    move_window_to(refnum, static_cast<int>(std::min(n, long{INT_MAX})));
  return refnum;
}

int windowopt_new(int refnum, char **) {
  WindowStru *win = window_of(refnum);
  // The new window goes on the screen of the window acted on, or is created hidden when that one
  // is hidden or missing.
  int created = new_window(win ? win->screen_ : -1);
  if (created < 1) return 0;
  make_window_current_by_refnum(created);
  return created;
}

int windowopt_new_hide(int refnum, char **) {
  new_window(-1);
  // The new window is not selected, so the following words still act on the old one.
  return refnum;
}

int windowopt_next(int refnum, char **) {
  WindowStru *win = window_of(refnum);
  WindowStru *next = win ? hidden_neighbour(win, 1) : nullptr;
  // A hidden window can find itself as its only candidate, which also counts as having nothing to
  // swap in.
  if (!next || next == win) {
    say("There are no hidden windows");
    return 0;
  }
  swap_window(refnum, refnum_of(next));
  return get_window_refnum(0);
}

int windowopt_previous(int refnum, char **) {
  WindowStru *win = window_of(refnum);
  WindowStru *previous = win ? hidden_neighbour(win, -1) : nullptr;
  if (!previous || previous == win) {
    say("There are no hidden windows to swap in");
    return 0;
  }
  swap_window(refnum, refnum_of(previous));
  return refnum_of(previous);
}

int windowopt_pop(int refnum, char **) {
  WindowStru *win = window_of(refnum);
  if (!win || win->screen_ < 0) {
    say("Cannot pop the window stack from a hidden window");
    return refnum;
  }
  int screen = win->screen_;
  // Entries whose window has been deleted since the push are dropped on the way, until one still
  // exists or the stack is empty.
  while (window_stack_stru *entry = get_screen_window_stack(screen)) {
    // The next link and the refnum must both be read before the entry is freed.
    set_screen_window_stack(screen, entry->next);
    int popped = entry->refnum;
    new_free(&entry);
    WindowStru *target = window_of(popped);
    if (!target) continue;
    if (target->screen_ < 0)
      show_window(popped);
    else
      set_screens_current_window(target->screen_, popped);
    return refnum_of(target);
  }
  say("The window stack is empty!");
  return 0;
}

int windowopt_refnum(int, char **args) {
  int target = get_window2("REFNUM", args);
  if (!target) return 0;
  make_window_current_by_refnum(target);
  WindowStru *win = window_of(target);
  // A hidden window can become current, but it is not made the input window of a screen because it
  // has none.
  if (win->screen_ >= 0) set_screens_current_window(win->screen_, target);
  return target;
}

int windowopt_refnum_or_swap(int refnum, char **args) {
  int target = get_window2("REFNUM_OR_SWAP", args);
  if (!target) return 0;
  WindowStru *win = window_of(target);
  // A visible target simply becomes current where it stands; a hidden one takes the place of the
  // window acted on.
  if (win->screen_ >= 0) {
    make_window_current_by_refnum(target);
    set_screens_current_window(win->screen_, target);
  } else {
    swap_window(refnum, target);
  }
  return target;
}

int windowopt_show(int refnum, char **args) {
  // Looks for an argument first, so that SHOW without one quietly keeps the present window and
  // get_window2 is not called.
  int target = window_arg_present(args) ? get_window2("SHOW", args) : 0;
  if (!target) return refnum;
  show_window(target);
  return target;
}

int windowopt_show_all(int refnum, char **args) {
  if (!args) return refnum;
  // The head of the list is shown each time. show_window leaves a window hidden when it is not
  // swappable or finds no room, so the head might never change; the fixed number of tries ends the
  // loop in that case.
  for (int i = 0; i < 102 && _invisible_list != -1; i++) show_window(_invisible_list);
  return refnum;
}

int windowopt_swap(int refnum, char **args) {
  char *word = window_arg_word(args);
  if (!word) {
    say("%s: Please specify a window refnum or LAST", "SWAP");
    return refnum;
  }
  // Any beginning of LAST is accepted, so "L" works too, and such a word is never looked up as a
  // window name.
  if (!my_strnicmp(word, "LAST", strlen(word))) {
    if (_invisible_list == -1)
      say("%s: There are no hidden windows", "SWAP");
    else
      swap_window(refnum, _invisible_list);
    return get_window_refnum(0);
  }
  int target = lookup_window(word);
  WindowStru *win = window_of(target);
  if (target < 1 || !win) {
    say("%s: No such window: %s", "SWAP", word);
    return get_window_refnum(0);
  }
  if (win->screen_ >= 0) {
    if (win->name)
      say("%s: Window %s is not hidden!", "SWAP", win->name);
    else
      say("%s: Window %d is not hidden!", "SWAP", static_cast<int>(win->user_refnum));
    return get_window_refnum(0);
  }
  swap_window(refnum, target);
  return get_window_refnum(0);
}

int windowopt_toplines(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return refnum;
  long n;
  if (!take_number(args, &n)) {
    say("Window saved lines is %d", win->toplines_wanted);
    return refnum;
  }
  // Checked as a long before it is narrowed, so a huge number cannot slip into the range from 0 to
  // 9.
  if (n < 0 || n > 9) {
    say("Window saved lines must be < 10 for now.");
    return refnum;
  }
  int old = win->toplines_wanted;
  // The toplines are paid for by the body, keeping the height the same: going from 0 to 3 with a
  // body of 20 leaves 17 and moves the top down by 3. If the body is too small it becomes 0 and
  // the screen is laid out again.
  int body = win->display_lines + old - n;
  win->top = static_cast<int16_t>(win->top + n - old);
  win->toplines_wanted = win->toplines_showing = static_cast<int16_t>(n);
  bool relayout = body < 0;
  win->display_lines = static_cast<int16_t>(body < 0 ? 0 : body);
  if (win->top < n) {
    win->top = static_cast<int16_t>(n);
    relayout = true;
  }
  if (relayout && win->screen_ >= 0) recalculate_windows(win->screen_);
  // Also reached for a hidden window, whose negative screen makes the call return at once.
  recalculate_window_positions(win->screen_);
  return refnum;
}
