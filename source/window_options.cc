// The display-side WINDOW options: flags, scrolling, hold, lastlog, logging, notification, status
// formats, top lines, the window number and the screen options.
#include "window_options.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "display_line.h"
#include "display_list.h"
#include "dstring.h"
#include "irc.h"
#include "lastlog.h"
#include "levels.h"
#include "numbers.h"
#include "output.h"
#include "output_context.h"
#include "screen.h"
#include "screen_create.h"
#include "sessionlog.h"
#include "status.h"
#include "term.h"
#include "vars.h"
#include "window.h"
#include "window_layout.h"
#include "window_listing.h"
#include "window_targets.h"
#include "words.h"

// Carries out the WINDOW options that affect how a window shows, holds, scrolls, logs and labels
// its text. Each windowopt_ function gets a window refnum and a pointer to the rest of the command
// line, which the argument readers advance as they take words. Where a function tests args, a null
// pointer is the minus form of the option. The result is the refnum the command goes on with, or 0
// when the window is missing or the argument is refused. Families of similar options share a
// private helper, while get_boolean and get_number parse and report for them. State lives in
// WindowStru, so a handler looks the window up first.
const char *const onoff[2] = {"OFF", "ON"};

namespace {

// A bit of the window's update field. It is OR-ed in, so other redraw requests already pending
// there survive.
inline constexpr int kStatusRedraw = 4;
inline constexpr int kFarAway = 999999;  // lines: as far as the scrollback goes

// The result can be null, so handlers test it before touching a field.
WindowStru *window_of(int refnum) {
  return get_window_by_refnum_direct(refnum);
}

int refnum_of(const WindowStru *win) {
  return static_cast<int>(win->refnum);
}

// The next word, a double-quoted one taken whole without its quotes; null when none.
char *take_dequoted(char **args) {
  // With nothing left to read the caller gets null. What that means depends on the option: show
  // the value, clear it, or leave it alone.
  if (!window_arg_present(args)) return nullptr;
  return universal_next_arg_count(*args, args, 1, 1, 1, "\"");
}

// The boolean options on a plain flag: the minus form does nothing.
int flag_option(int refnum, char **args, const char *name, int16_t WindowStru::*field) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  // The pointer to member selects which int16_t of the window get_boolean reads and writes. Its 0
  // covers a bad word and also a bare option that only shows the flag, so both give 0 here.
  return get_boolean(name, args, &(win->*field)) ? refnum : 0;
}

// The notification flags: the minus form clears the flag.
int clearable_flag_option(int refnum, char **args, const char *name, int16_t WindowStru::*field) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) {
    // The minus form clears the field without printing anything, unlike a change made through
    // get_boolean.
    win->*field = 0;
    return refnum;
  }
  return get_boolean(name, args, &(win->*field)) ? refnum : 0;
}

// A level list word parsed into a mask, the rejected names reported for `who`.
void parse_levels(Mask *mask, const char *text, const char *who) {
  // Starts null so that the warning receives a defined pointer even when str_to_mask rejects
  // nothing.
  char *rejects = nullptr;
  str_to_mask(mask, text, &rejects);
  standard_level_warning(who, &rejects);
}

// Sets or drops the window's own format for one status line, with line as the index into
// status.line. The callers pass 0, 1 and 2.
int status_format_option(int refnum, char **args, int line) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  // The window's own format stays through later compiles; none goes back to the SET value.
  char *format = take_dequoted(args);
  status_line &own = win->status.line[line];
  own.own_format = format != nullptr;
  if (format) malloc_strcpy(&own.raw_format, format);
  // Compile only after own_format and raw_format are both in place, because the compile works from
  // them. The redraw bit then gets the new result shown.
  compile_status(refnum_of(win), &win->status);
  win->update |= kStatusRedraw;
  return refnum;
}

// Replaces one of the status strings selected by the member pointer, or frees it when no text is
// given. These strings need no compile_status call here, only a redraw.
int status_text_option(int refnum, char **args, char *status_stuff::*field) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  char *text = take_dequoted(args);
  if (text)
    malloc_strcpy(&(win->status.*field), text);
  else
    new_free(&(win->status.*field));
  win->update |= kStatusRedraw;
  return refnum;
}

// SCROLL_BACKWARD and SCROLL_FORWARD: a page without a number, else that many lines.
int scroll_option(int refnum, char **args, const char *name, bool backward) {
  if (!window_of(refnum)) return 0;
  if (!args) return refnum;
  // Zero doubles as "no number given", so a missing word and a typed 0 both scroll by a page. A
  // word that is not a number ends the option with 0 before any scrolling.
  long number = 0;
  if (window_arg_present(args) && !get_number(name, args, &number)) return 0;
  // More lines than an int holds goes as far as the largest count does.
  int lines = static_cast<int>(std::clamp(number, long{-INT_MAX}, long{INT_MAX}));
  // The count was clamped before narrowing. Where long has 64 bits, 4294967296 arrives here as
  // 2147483647; a bare cast would have made it 0 and scrolled a single page.
  if (lines == 0)
    backward ? window_scrollback_backward(refnum) : window_scrollback_forward(refnum);
  else if (backward)
    window_scrollback_backwards_lines(refnum, lines);
  else
    window_scrollback_forwards_lines(refnum, lines);
  return refnum;
}

int search_option(int refnum, char **args, bool backward) {
  if (!window_of(refnum)) return 0;
  // A given expression must be accepted by new_search_term before the search runs. Without one no
  // new term is set and the search is started directly.
  if (char *expr = take_dequoted(args))
    if (new_search_term(expr) < 0) return 0;
  backward ? window_search_backwards(refnum) : window_search_forwards(refnum);
  return refnum;
}

// A name part made from a channel or nick stays a plain file name in the log directory: no '/'
// anywhere and no leading '.'.
std::string safe_name_part(std::string part) {
  // Slashes go first, then the leading dot: "../x" becomes ".._x" and then "_._x". A dot further
  // in is kept, and an empty part stays empty because the length is tested before part[0] is read.
  std::replace(part.begin(), part.end(), '/', '_');
  if (!part.empty() && part[0] == '.') part[0] = '_';
  return part;
}

// The window log's file: its LOGFILE, else SET LOGFILE "." and what the window talks to.
std::string window_log_name(const WindowStru *win) {
  // An explicit LOGFILE is used exactly as set. Otherwise the current channel wins over the
  // current query, and a window with neither is named by its user number.
  if (win->logfile) return win->logfile;
  int refnum = refnum_of(win);
  std::string part;
  if (const char *channel = get_window_echannel(refnum))
    part = channel;
  else if (const char *query = get_window_equery(refnum))
    part = query;
  else
    part = "Window_" + std::to_string(win->user_refnum);
  part = safe_name_part(part);
  const char *base = get_string_var(LOGFILE_VAR);
  // With a base of "irc.log", channel "#c" gives "irc.log.#c" and an idle window 3 gives
  // "irc.log.Window_3". An unset or empty base leaves the part alone as the name.
  return base && *base ? std::string(base) + "." + part : part;
}

}  // namespace

// ---- Shared argument readers --------------------------------------------------------------------

int get_boolean(const char *name, char **args, int16_t *flag) {
  if (!args) return 0;
  char *word = window_arg_word(args);
  // No word means the user only asked for the state. The 0 returned tells callers that nothing
  // changed, so they skip the work that follows a change.
  if (!word) {
    say("Window %s is %s", name, onoff[*flag ? 1 : 0]);
    return 0;
  }
  // A copy reduced to exactly 0 or 1 gives TOGGLE a current state to flip and keeps onoff[value]
  // inside its two entries. do_boolean returns non-zero for a word it does not know, and *flag
  // then keeps its old value.
  int value = *flag ? 1 : 0;
  if (do_boolean(word, &value)) {
    say("Value for %s must be ON, OFF, or TOGGLE", name);
    return 0;
  }
  say("Window %s is %s", name, onoff[value]);
  *flag = static_cast<int16_t>(value);
  return 1;
}

// Reads one word as a long and complains when it is missing or not numeric. On failure *value is
// not written, so callers must test the result or preset the variable. Range checks are left to
// the caller.
int get_number(const char *name, char **args, long *value) {
  char *word = window_arg_word(args);
  if (!word || !is_number(word)) {
    say("%s: You must specify a number", name);
    return 0;
  }
  *value = my_atol(word);
  return 1;
}

// ---- Flags --------------------------------------------------------------------------------------

int windowopt_beep_always(int refnum, char **args) {
  return flag_option(refnum, args, "BEEP_ALWAYS", &WindowStru::beep_always);
}

int windowopt_fixed(int refnum, char **args) {
  return flag_option(refnum, args, "FIXED", &WindowStru::fixed_size);
}

int windowopt_indent(int refnum, char **args) {
  return flag_option(refnum, args, "INDENT", &WindowStru::indent);
}

int windowopt_killable(int refnum, char **args) {
  return flag_option(refnum, args, "KILLABLE", &WindowStru::killable);
}

int windowopt_scrolladj(int refnum, char **args) {
  return flag_option(refnum, args, "SCROLLADJ", &WindowStru::scrolladj);
}

int windowopt_skip(int refnum, char **args) {
  return flag_option(refnum, args, "SKIP", &WindowStru::skip);
}

int windowopt_swappable(int refnum, char **args) {
  // The status bar is refreshed only when the flag was set or args was null. Showing the flag or
  // refusing a word gives 0 and skips it.
  int result = flag_option(refnum, args, "SWAPPABLE", &WindowStru::swappable);
  if (result) window_statusbar_needs_update(refnum);
  return result;
}

int windowopt_notify(int refnum, char **args) {
  return clearable_flag_option(refnum, args, "NOTIFY", &WindowStru::notify_when_hidden);
}

int windowopt_notified(int refnum, char **args) {
  return clearable_flag_option(refnum, args, "NOTIFIED", &WindowStru::notified);
}

// Scratch mode comes from the window's change line; these two only answer.
int windowopt_scroll(int refnum, char **args) {
  if (!window_of(refnum)) return 0;
  // A throwaway flag for get_boolean to parse into. The word is checked and answered, but no
  // window field changes; because it starts at 0, a bare SCROLL reports OFF.
  int16_t scratch = 0;
  return !args || get_boolean("SCROLL", args, &scratch) ? refnum : 0;
}

int windowopt_scratch(int refnum, char **args) {
  if (!window_of(refnum)) return 0;
  int16_t scratch = 0;
  return !args || get_boolean("SCRATCH", args, &scratch) ? refnum : 0;
}

// ---- Hold ---------------------------------------------------------------------------------------

int windowopt_hold_mode(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  // The present state is derived from whether holding_top_of_display is set, so that TOGGLE and
  // the bare form work from it. The change itself goes through window_hold_mode instead of a plain
  // field write.
  int16_t holding = win->holding_top_of_display ? 1 : 0;
  if (!get_boolean("HOLD_MODE", args, &holding)) return 0;
  window_hold_mode(refnum, holding);
  return refnum;
}

int windowopt_hold_slider(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  // Showing the value counts as success and returns the refnum, in contrast to the boolean flags,
  // where a bare option gives 0.
  if (!window_arg_present(args)) {
    say("Window hold slider is %d", win->hold_slider);
    return refnum;
  }
  long value;
  if (!get_number("HOLD_SLIDER", args, &value)) return 0;
  // The range is tested on the long, before the cast to int16_t. Afterwards 65586 would have
  // wrapped to 50 and passed.
  if (value < 0 || value > 100) {
    say("Hold slider must be 0 to 100!");
    return 0;
  }
  win->hold_slider = static_cast<int16_t>(value);
  say("Window hold slider is %d", win->hold_slider);
  return refnum;
}

int windowopt_hold_interval(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!window_arg_present(args)) {
    say("Window hold interval notification is %d", win->hold_interval);
    return refnum;
  }
  long value;
  if (!get_number("HOLD_INTERVAL", args, &value)) return 0;
  // Zero is refused as well as negative numbers. The upper bound is the largest value the int16_t
  // field can hold.
  if (value <= 0 || value > INT16_MAX) {
    say("Hold interval must be a positive value!");
    return 0;
  }
  win->hold_interval = static_cast<int16_t>(value);
  say("Window hold interval notification is %d", win->hold_interval);
  return refnum;
}

int windowopt_flush(int refnum, char **) {
  if (!window_of(refnum)) return 0;
  window_flush_held(refnum);
  return refnum;
}

// ---- Scrolling and scrollback -------------------------------------------------------------------

int windowopt_scroll_lines(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  // Shared by the query and the change, so both print the same wording. A negative setting stands
  // for the default.
  auto say_value = [win] {
    if (win->scroll_lines < 0)
      say("Window SCROLL_LINES is <default>");
    else
      say("Window SCROLL_LINES is %d", win->scroll_lines);
  };
  if (!window_arg_present(args)) {
    say_value();
    return 0;
  }
  long value;
  if (!get_number("SCROLL_LINES", args, &value)) return refnum;
  // Of the values below 1 only -1 is accepted, as the way back to the default.
  if (value == 0 || value < -1) {
    say("Window SCROLL_LINES must be -1 or a positive value");
    return 0;
  }
  // A request beyond the window's height is reduced instead of refused: 50 in a window of 20
  // display lines is reported and stored as 20. The message needs the original value, so it comes
  // before the assignment.
  if (value > win->display_lines) {
    say("Maximum lines that may be scrolled is %d [%ld]", win->display_lines, value);
    value = win->display_lines;
  }
  win->scroll_lines = static_cast<int16_t>(value);
  say_value();
  return refnum;
}

int windowopt_scrollback(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  long value;
  // The size is held between twice the display height and INT32_MAX. With 24 display lines, a
  // request of 10 gives 48. A missing or bad number leaves the size as it was, and the current
  // size is still printed.
  if (window_arg_present(args) && get_number("SCROLLBACK", args, &value))
    win->display_buffer_max =
        static_cast<int32_t>(std::clamp(value, 2L * win->display_lines, long{INT32_MAX}));
  say("Window scrollback size set to %d", win->display_buffer_max);
  return refnum;
}

int windowopt_scroll_backward(int refnum, char **args) {
  return scroll_option(refnum, args, "SCROLL_BACKWARD", true);
}

int windowopt_scroll_forward(int refnum, char **args) {
  return scroll_option(refnum, args, "SCROLL_FORWARD", false);
}

int windowopt_scroll_start(int refnum, char **args) {
  if (!window_of(refnum)) return 0;
  // Jumping to the start is an ordinary backward scroll with a count meant to exceed the
  // scrollback. The minus form does nothing.
  if (args) window_scrollback_backwards_lines(refnum, kFarAway);
  return refnum;
}

int windowopt_scroll_end(int refnum, char **args) {
  if (!window_of(refnum)) return 0;
  if (args) window_scrollback_forwards_lines(refnum, kFarAway);
  return refnum;
}

int windowopt_search_back(int refnum, char **args) {
  return search_option(refnum, args, true);
}

int windowopt_search_forward(int refnum, char **args) {
  return search_option(refnum, args, false);
}

int windowopt_flush_scrollback(int refnum, char **) {
  if (!window_of(refnum)) return 0;
  flush_scrollback(refnum, 1);
  return refnum;
}

int windowopt_unclear(int refnum, char **args) {
  if (!window_of(refnum)) return 0;
  // Nothing is done for the minus form or in dumb mode, though the refnum is still returned so the
  // command can go on.
  if (args && !dumb_mode) unclear_window(refnum);
  return refnum;
}

int windowopt_rebuild_scrollback(int refnum, char **) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  // This only marks the window; no rebuilding happens in this call.
  win->rebuild_scrollback = 1;
  return refnum;
}

// ---- Lastlog and levels -------------------------------------------------------------------------

int windowopt_lastlog(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  if (char *word = window_arg_word(args)) {
    if (!is_number(word)) {
      say("/WINDOW LASTLOG takes a number (you said %s)", word);
      return 0;
    }
    long size = my_atol(word);
    // Tested as a long so that a number too big for the int32_t field is refused instead of being
    // cut down by the cast.
    if (size < 0 || size > INT32_MAX) {
      say("Lastlog size must be non-negative");
      return 0;
    }
    win->lastlog_max = static_cast<int32_t>(size);
    trim_lastlog(refnum);
    window_scrollback_needs_rebuild(refnum);
  }
  // Applies with or without a number: the limit never ends up below twice the display height. With
  // 24 display lines a request of 10 leaves 48, and a bare LASTLOG also raises a smaller limit
  // before printing it.
  win->lastlog_max = std::max(win->lastlog_max, 2 * static_cast<int32_t>(win->display_lines));
  say("Lastlog size is %d", win->lastlog_max);
  return refnum;
}

int windowopt_lastlog_level(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  // Without a word the mask is only printed. With one, the mask is printed after parsing, so the
  // user sees what was really accepted.
  if (char *levels = window_arg_word(args))
    parse_levels(&win->lastlog_mask, levels, "/WINDOW LASTLOG_LEVEL");
  say("Lastlog level is %s", mask_to_str(&win->lastlog_mask));
  return refnum;
}

// The minus form copies the global notify_mask into the window, a word is parsed into the window's
// own mask, and a bare option changes nothing. The resulting mask is printed in each case.
int windowopt_notify_level(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args)
    win->notify_mask = notify_mask;
  else if (char *levels = window_arg_word(args))
    parse_levels(&win->notify_mask, levels, "/WINDOW NOTIFY_LEVEL");
  say("Window notify level is %s", mask_to_str(&win->notify_mask));
  return refnum;
}

int windowopt_clearlevel(int refnum, char **args) {
  if (!window_of(refnum)) return 0;
  char *levels = window_arg_word(args);
  if (!levels) return refnum;
  // Starts empty, so just the levels named in the word are handed on for clearing. The window's
  // own lastlog_mask is not involved.
  Mask mask{};
  parse_levels(&mask, levels, "/WINDOW CLEARLEVEL");
  clear_level_from_lastlog(refnum, &mask);
  return refnum;
}

int windowopt_clearregex(int refnum, char **args) {
  if (!window_of(refnum)) return 0;
  if (char *expr = take_dequoted(args)) clear_regex_from_lastlog(refnum, expr);
  return refnum;
}

int windowopt_notify_name(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  // Three outcomes follow: no word shows the name, while the minus form or "-" unsets it, and any
  // other word sets it.
  char *name = args ? take_dequoted(args) : nullptr;
  if (args && !name) {
    if (win->notify_name)
      say("Window NOTIFY NAME is %s", win->notify_name);
    else
      say("Window NOTIFY NAME is unset");
    return refnum;
  }
  // The test of args must come first, since name is null for the minus form and strcmp may not be
  // given null.
  if (!args || !std::strcmp(name, "-")) {
    new_free(&win->notify_name);
    window_statusbar_needs_update(refnum);
    say("Window NOTIFY NAME unset");
    return refnum;
  }
  // Compared before malloc_strcpy replaces the old name. The test ignores case, so "Work" over
  // "work" is stored and the status bar updated, but the message does not call it a change.
  bool same = win->notify_name && !my_stricmp(win->notify_name, name);
  malloc_strcpy(&win->notify_name, name);
  window_statusbar_needs_update(refnum);
  if (same)
    say("Window NOTIFY NAME is %s", win->notify_name);
  else
    say("Window NOTIFY NAME changed to %s", win->notify_name);
  return refnum;
}

// ---- The window's own log -----------------------------------------------------------------------

int windowopt_log(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  if (!get_boolean("LOG", args, &win->log)) return 0;
  // get_boolean has already stored the new state in win->log, and do_log then brings log_fp into
  // line with it. A bare LOG returned earlier, so asking for the state does not touch the file.
  do_log(win->log, window_log_name(win).c_str(), &win->log_fp);
  // Keeps the flag honest: without an open file, log goes back to 0 even if the user asked for ON.
  if (!win->log_fp) win->log = 0;
  return refnum;
}

int windowopt_logfile(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) {
    new_free(&win->logfile);
    say("Window LOGFILE unset");
  } else if (char *name = window_arg_word(args)) {
    malloc_strcpy(&win->logfile, name);
    say("Window LOGFILE set to %s", win->logfile);
  } else {
    if (win->logfile)
      say("Window LOGFILE is %s", win->logfile);
    else
      say("Window LOGFILE is not set.");
    return refnum;
  }
  // Only a running log is affected; setting LOGFILE does not start one. The old file is closed
  // first and then the new name is opened through the same log_fp.
  if (win->log_fp) {
    do_log(0, "", &win->log_fp);
    if (win->logfile) {
      do_log(1, win->logfile, &win->log_fp);
    } else {
      say("Unsetting WINDOW LOGFILE turns off logging");
    }
    // Covers both a name that could not be opened and a LOGFILE that was just unset, so log is not
    // left at 1 without a file.
    if (!win->log_fp) win->log = 0;
  }
  return refnum;
}

int windowopt_log_mangle(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  char *spec = take_dequoted(args);
  if (!spec) return refnum;
  char *text = nullptr;
  // The old mask is passed in so the spec can be applied to it. The text produced belongs to the
  // window from here on, which is why the old string is freed before the pointer is replaced.
  win->log_mangle = parse_mangle(spec, win->log_mangle, &text);
  new_free(&win->log_mangle_str);
  win->log_mangle_str = text;
  return refnum;
}

int windowopt_log_rewrite(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (char *rewrite = take_dequoted(args))
    malloc_strcpy(&win->log_rewrite, rewrite);
  else
    new_free(&win->log_rewrite);
  return refnum;
}

// ---- Status bars and top lines ------------------------------------------------------------------

int windowopt_status_format(int refnum, char **args) {
  return status_format_option(refnum, args, 0);
}

int windowopt_status_format1(int refnum, char **args) {
  return status_format_option(refnum, args, 1);
}

int windowopt_status_format2(int refnum, char **args) {
  return status_format_option(refnum, args, 2);
}

int windowopt_status_special(int refnum, char **args) {
  return status_text_option(refnum, args, &status_stuff::special);
}

int windowopt_status_prefix_when_current(int refnum, char **args) {
  return status_text_option(refnum, args, &status_stuff::prefix_when_current);
}

int windowopt_status_prefix_when_not_current(int refnum, char **args) {
  return status_text_option(refnum, args, &status_stuff::prefix_when_not_current);
}

int windowopt_topline(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  char *word = window_arg_word(args);
  if (!word || !is_number(word)) {
    say("Usage: /WINDOW TOPLINE <number> \"<string>\"");
    return 0;
  }
  long line = my_atol(word);
  if (line < 1 || line > 9) {
    say("/WINDOW TOPLINE number must be 1 to 9.");
    return 0;
  }
  // User numbers 1 to 9 map to slots 0 to 8, so TOPLINE 1 is topline[0]. The range check above
  // keeps the index inside.
  char *&slot = win->topline[line - 1];
  // Only "-" frees the slot and leaves it null. A missing text stores an empty string, which is a
  // different state from null.
  char *text = take_dequoted(args);
  if (text && !std::strcmp(text, "-"))
    new_free(&slot);
  else
    malloc_strcpy(&slot, text ? text : "");
  win->cursor = -1;
  return refnum;
}

// ---- The window's number, echo and menu ---------------------------------------------------------

int windowopt_number(int refnum, char **args) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (!args) return refnum;
  char *word = window_arg_word(args);
  if (!word) {
    say("Window number missing");
    return 0;
  }
  // A word that is not a number becomes 0 and fails the same range check. The bounds in the
  // message are exclusive, so 1 to kMaxUserRefnum are accepted.
  long number = is_number(word) ? my_atol(word) : 0;
  if (number < 1 || number > kMaxUserRefnum) {
    say("Window number must be between 0 and %d", kMaxUserRefnum + 1);
    return 0;
  }
  int old_number = static_cast<int>(win->user_refnum);
  WindowStru *other = windows[number];
  // When another window holds the number, the two swap: if window 2 asks for 5, the old 5 becomes
  // 2. Both user_refnum and the windows table must change together, as the table is indexed by
  // that number.
  if (other && other != win) {
    other->user_refnum = static_cast<uint32_t>(old_number);
    windows[old_number] = other;
    window_statusbar_needs_update(refnum_of(other));
  } else {
    // Also reached when the window asks for the number it already has. The slot is cleared here
    // and filled again just below, so the order of the two writes matters.
    windows[old_number] = nullptr;
  }
  win->user_refnum = static_cast<uint32_t>(number);
  windows[number] = win;
  window_statusbar_needs_update(refnum_of(win));
  return refnum;
}

int windowopt_echo(int refnum, char **args) {
  if (!window_of(refnum)) return 0;
  if (!args || !*args) return refnum;
  char *text;
  char *start = skip_spaces(*args);
  // A quoted text is taken as one argument and later options can follow it. An unquoted text runs
  // to the end of the line, and *args is moved there so that none of it is read as further
  // options.
  if (*start == '"') {
    text = take_dequoted(args);
  } else {
    text = start;
    *args = endstr(start);
  }
  // Sends the echo to this window while keeping the current sender and level. The pop must follow
  // on the same path, or later output would go here too.
  int context = MESSAGE_SETALL(refnum, get_who_from(), get_who_level());
  put_echo(text ? text : "");
  pop_message_from(context);
  return refnum;
}

int windowopt_menu(int refnum, char **args) {
  if (!window_of(refnum)) return 0;
  char *name = take_dequoted(args);
  // pm_request_menu is a function pointer that may be null; the request is then dropped without a
  // message.
  if (name && *name && pm_request_menu) pm_request_menu(name);
  return refnum;
}

// ---- Screens ------------------------------------------------------------------------------------

// The command goes on with the new screen's first window.
int windowopt_create(int refnum, char **) {
  if (!window_of(refnum)) return 0;
  int window = create_additional_screen();
  if (window > 0) return window;
  say("Cannot create new screen!");
  return 0;
}

int windowopt_delete(int refnum, char **) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  // Only a window on a screen has a screen to kill; a hidden one has a negative screen_.
  if (win->screen_ >= 0) kill_screen(win->screen_);
  // The given window may no longer be on a screen, so the command goes on with the refnum looked
  // up for 0 instead of the one passed in.
  return get_window_refnum(0);
}

int windowopt_push(int refnum, char **) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (win->screen_ < 0) {
    say("Cannot push a hidden window onto the window stack");
    return refnum;
  }
  // The entry goes in front of the screen's list. It stores the refnum and not a pointer, so a
  // window that later goes away leaves no dangling address in the stack.
  auto *entry = static_cast<window_stack_stru *>(new_malloc(sizeof(window_stack_stru)));
  entry->refnum = refnum_of(win);
  entry->next = get_screen_window_stack(win->screen_);
  set_screen_window_stack(win->screen_, entry);
  return refnum;
}

int windowopt_stack(int refnum, char **) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  if (win->screen_ < 0) return refnum;
  // A first pass finds the longest name so that the columns line up, with 4 as the least width.
  // Entries whose window no longer exists or has no name do not count: names of 3 and 9 characters
  // give 9.
  int width = 4;
  for (window_stack_stru *e = get_screen_window_stack(win->screen_); e; e = e->next)
    if (WindowStru *stacked = window_of(e->refnum); stacked && stacked->name)
      width = std::max(width, static_cast<int>(std::strlen(stacked->name)));
  say("Window stack:");
  for (window_stack_stru *e = get_screen_window_stack(win->screen_); e; e = e->next)
    list_a_window(e->refnum, width);
  return refnum;
}

int windowopt_screen_debug(int refnum, char **) {
  WindowStru *win = window_of(refnum);
  if (!win) return 0;
  // A hidden window has no screen to dump, so it gets a message, and the command goes on in both
  // cases.
  if (win->screen_ >= 0)
    screen_window_dump(win->screen_);
  else
    yell("invisible window screen dump not supported (yet)");
  return refnum;
}

int windowopt_describe(int refnum, char **) {
  if (!window_of(refnum)) return 0;
  windowcmd_describe(refnum);
  return refnum;
}
