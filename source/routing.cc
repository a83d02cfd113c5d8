// Output routing: choosing a line's window, and the road of a line into a window and onto the
// terminal.
#include "routing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "alloc.h"
#include "channels.h"
#include "display_line.h"
#include "display_list.h"
#include "dstring.h"
#include "expand.h"
#include "hook.h"
#include "input.h"
#include "irc.h"
#include "lastlog.h"
#include "levels.h"
#include "linebreak.h"
#include "list.h"
#include "logfiles.h"
#include "message_router.h"
#include "output.h"
#include "output_context.h"
#include "panic.h"
#include "screen.h"
#include "server.h"
#include "sessionlog.h"
#include "term.h"
#include "utf8.h"
#include "vars.h"
#include "window.h"

int display_line_mangler = 0;
RoutingOutside routing_outside = {do_hook};

namespace {

constexpr int kMaxRewriteDepth = 4;

// Nesting depth of add_to_window's rewriting: a rewrite whose expansion prints nests.
int rewrite_depth = 0;

// Writes a shown line to the window's own log and offers it to the LOG files. False when a log
// rewrite, which may run script code, took the window away.
bool log_line(int refnum, const char *text) {
  WindowStru *w = get_window_by_refnum_direct(refnum);
  if (!w) return false;
  add_to_log(0, w->log_fp, refnum, text, w->log_mangle, w->log_rewrite);
  add_to_logs(refnum, from_server, get_who_from(), get_who_level(), text);
  return get_window_by_refnum_direct(refnum) != nullptr;
}

// Keeps the front end's grid locked while one line is written into it.
class TermHold {
 public:
  TermHold() {
    if (term_hold) term_hold(1);
  }
  ~TermHold() {
    if (term_hold) term_hold(0);
  }
  TermHold(const TermHold &) = delete;
  TermHold &operator=(const TermHold &) = delete;
};

void write_to_stdout(const char *text) {
  fputs(text, stdout);
  fputc('\n', stdout);
}

// Whether every byte of text is printable ASCII, which normalising leaves as it is.
bool plain_ascii(const char *text) {
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
    if (*p < 0x20 || *p >= 0x7F) return false;
  return true;
}

// The plain standard-output mode's terminal: the text as the window would show it, without its
// attribute changes (colour, bold, reverse...), which no terminal reads in the client's codes.
void write_plain_to_stdout(const char *text) {
  if (plain_ascii(text)) {
    write_to_stdout(text);
    return;
  }
  char *normalized = new_normalize_string(text, 0, display_line_mangler);
  char *plain = normalized_string_to_plain_text(normalized);
  write_to_stdout(plain);
  new_free(&plain);
  new_free(&normalized);
}

// The first window, in traversal order, for which `wanted` holds; 0 when none.
template <typename Pred>
int first_window(Pred wanted) {
  int cursor = 0;
  while (traverse_all_windows(&cursor))
    if (wanted(get_window_by_refnum_direct(cursor))) return cursor;
  return 0;
}

// The window a line goes to when the innermost context names none (or a window that is gone).
int choose_window(const char *text) {
  int level = get_who_level();
  const char *who = get_who_from();

  if (level == LEVEL_NONE) {
    int window = get_server_current_window(from_server);
    if (window > 0) return window;
  }
  if (who && is_channel(who)) {
    if (from_server == -2) panic(1, "Output to channel [%s:NOSERV]: %s", who, text);
    int window = get_channel_window(who, from_server);
    if (window > 0 && get_window_by_refnum_direct(window)) return window;
  } else if (who) {
    int window = first_window([&](WindowStru *w) {
      return (level == LEVEL_DCC || w->server == from_server) && find_in_list(w->nicks, who);
    });
    if (window) return window;
  }
  if (mask_isset(&current_window_mask, level)) {
    int window = get_server_current_window(from_server);
    if (window > 0) return window;
  }
  int window = first_window([&](WindowStru *w) {
    return (w->server == from_server || from_server == -2 || level == LEVEL_DCC) &&
           mask_isset(&w->window_mask, level);
  });
  if (window) return window;

  WindowStru *current = get_window_by_refnum_direct(0);
  if (!current) return 0;  // the update pass took the last window away: the line has nowhere to go
  if (current->server == from_server) return static_cast<int>(current->refnum);
  window = first_window([&](WindowStru *w) { return w->server == from_server; });
  return window ? window : static_cast<int>(current->refnum);
}

// Tells the user in the current window, under the line's sender and level, about output in a
// hidden one.
void say_in_current_window(const char *word, uint32_t user_refnum) {
  int context = MESSAGE_SETALL(get_window_refnum(0), get_who_from(), get_who_level());
  say("%s in window %d", word, static_cast<int>(user_refnum));
  pop_message_from(context);
}

// Output reached a hidden window: the bell of a beep-always window, and the first notification.
void notify_hidden_window(WindowStru *w, const char *text) {
  uint32_t user_refnum = w->user_refnum;
  int level = get_who_level();
  bool notify = !w->notified && mask_isset(&w->notify_mask, level);
  bool beep = w->beep_always && strchr(text, '\a');
  const char *word = beep ? "Beep" : "Activity";
  bool tell = beep;

  if (beep && term_beep) term_beep();
  if (notify) {
    w->notified = 1;
    if (w->notify_when_hidden) {
      word = "Activity";
      tell = true;
    }
    routing_outside.hook(kHookWindowNotified, "%u %s", user_refnum, level_to_str(level));
    update_all_status();
  }
  if (tell) say_in_current_window(word, user_refnum);
}

}  // namespace

void add_to_screen(const char *text) {
  WindowStru *current = get_window_by_refnum_direct(0);
  if (!current) {
    write_to_stdout(text);
    fflush(stdout);
    return;
  }
  if (dumb_mode) {
    int refnum = static_cast<int>(current->refnum);
    add_to_lastlog(refnum, text);
    // Standard output is flushed once per pass of the main loop, before it waits (mainloop.h):
    // a write for every line would cost more than the line itself.
    if (privileged_output ||
        routing_outside.hook(kHookWindow, "%u %s", current->user_refnum, text)) {
      log_line(refnum, text);
      write_plain_to_stdout(text);
    }
    return;
  }

  update_all_windows();
  int target = get_to_window();
  WindowStru *w = target > 0 ? get_window_by_refnum_direct(target) : nullptr;
  add_to_window(w ? static_cast<int>(w->refnum) : choose_window(text), text);
}

void add_to_window(int window, const char *text) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  // Hooks and rewrites run script code, which may kill the window: look it up again after each.
  int refnum = static_cast<int>(w->refnum);

  if (const char *redirect = get_server_redirect(w->server))
    if (redirect_text(w->server, redirect, text, nullptr, 1)) return;

  char *rewritten = nullptr;
  if (!privileged_output) {
    if (!routing_outside.hook(kHookWindow, "%u %s", w->user_refnum, text)) return;
    if (!(w = get_window_by_refnum_direct(refnum))) return;
    rewrite_depth++;
    const char *rewrite = get_string_var(OUTPUT_REWRITE_VAR);
    if (rewrite_depth <= kMaxRewriteDepth && rewrite) {
      char *args = nullptr;
      malloc_sprintf(&args, "%u %s", w->user_refnum, text);
      rewritten = expand_alias(rewrite, args);
      new_free(&args);
      if (rewritten) text = rewritten;
    }
    rewrite_depth--;
    if (!(w = get_window_by_refnum_direct(refnum))) {
      new_free(&rewritten);
      return;
    }
  }

  if (!log_line(refnum, text) || !(w = get_window_by_refnum_direct(refnum))) {
    new_free(&rewritten);
    return;
  }
  int64_t lastlog_refnum = add_to_lastlog(refnum, text);

  char *normalized = new_normalize_string(text, 0, display_line_mangler);
  int lines_used = 0;
  char **lines = prepare_display(refnum, normalized, w->my_columns, &lines_used, 0);
  for (int i = 0; lines && lines[i]; i++) {
    if (!add_to_scrollback(refnum, lines[i], lastlog_refnum)) continue;
    // A body waiting for its repaint (cursor -1) gets the line then; drawing it now would land
    // above the body.
    if (!window_is_scrolled_back(refnum) && !window_is_holding(refnum) && w->cursor >= 0)
      rite(refnum, lines[i]);
  }
  new_free(&normalized);
  trim_scrollback(refnum);
  cursor_to_input();

  if (w->screen_ < 0 && do_window_notifies) notify_hidden_window(w, text);
  new_free(&rewritten);
}

void rite(int window, const char *line) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  output_screen = w->screen_;
  bool shown = w->screen_ >= 0 && w->display_lines > 0;
  if (!dumb_mode) {
    if (w->cursor > w->display_lines)
      panic(1, "Window [%d]'s cursor [%d] is off the display [%d]", w->user_refnum, w->cursor,
            w->display_lines);
    if (w->cursor == w->display_lines) {
      if (w->holding_distance_from_display_ip > w->display_lines)
        panic(1, "Can't output to window [%d] because it is holding stuff: [%d] [%d]",
              w->user_refnum, w->holding_distance_from_display_ip, w->display_lines);
      if (w->scrollback_distance_from_display_ip > w->display_lines)
        panic(1, "Can't output to window [%d] because it is scrolling back: [%d] [%d]",
              w->user_refnum, w->scrollback_distance_from_display_ip, w->display_lines);
    }
  }
  // From here to the end the line is written into the grid under one lock.
  TermHold hold;
  if (!dumb_mode) {
    if (w->cursor == w->display_lines) {
      int amount =
          w->scroll_lines >= 1 ? w->scroll_lines : std::max(1, get_int_var(SCROLL_LINES_VAR));
      amount = std::min<int>(amount, w->display_lines);
      if (shown && foreground && term_scroll) term_scroll(w->top, w->top + w->cursor - 1, amount);
      w->cursor = static_cast<int16_t>(w->cursor - amount);
    }
    if (shown && term_gotoxy && term_clreol) {
      term_gotoxy(0, w->top + w->cursor);
      term_clreol();
    }
  }
  if (shown) output_with_count(line, 1, foreground);
  w->cursor++;
}

void add_to_window_scrollback(int window, const char *text, int64_t lastlog_refnum) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w) return;
  int refnum = static_cast<int>(w->refnum);
  char *normalized = new_normalize_string(text, 0, display_line_mangler);
  int lines_used = 0;
  char **lines = prepare_display(refnum, normalized, w->my_columns, &lines_used, 0);
  for (int i = 0; lines && lines[i]; i++) add_to_scrollback(refnum, lines[i], lastlog_refnum);
  new_free(&normalized);
}

void repaint_window_body(int window) {
  WindowStru *w = get_window_by_refnum_direct(window);
  if (!w || dumb_mode || w->screen_ < 0) return;
  int refnum = static_cast<int>(w->refnum);
  global_beep_ok = 0;

  DisplayStru *line;
  int32_t scrolling = w->scrolling_distance_from_display_ip;
  int32_t holding = w->holding_distance_from_display_ip;
  int32_t scrollback = w->scrollback_distance_from_display_ip;
  if (scrollback > holding && scrollback > scrolling)
    line = w->scrollback_top_of_display;
  else if (holding > scrolling)
    line = w->holding_top_of_display;
  else
    line = w->scrolling_top_of_display;

  output_screen = w->screen_;
  for (int i = 0; i < w->toplines_showing && term_gotoxy && term_clreol; i++) {
    term_gotoxy(0, w->top + i - w->toplines_showing);
    term_clreol();
    char *fitted =
        prepare_display_fixed_size(w->topline[i] ? w->topline[i] : "", w->my_columns, 1, ' ', 0);
    output_with_count(fitted, 1, foreground);
    new_free(&fitted);
  }

  w->cursor = 0;
  for (; line && w->cursor < w->display_lines; line = line->next) {
    rite(refnum, line->line ? line->line : "");
    if (line != w->display_ip) continue;
    // The rows below the newest line are blank; the cursor stays on the first of them, where
    // the next line goes.
    w->cursor--;
    const char *indicator = get_string_var(BLANK_LINE_INDICATOR_VAR);
    for (int row = w->cursor; row < w->display_lines && term_gotoxy && term_clreol; row++) {
      term_gotoxy(0, w->top + row);
      term_clreol();
      if (indicator && *indicator && putchar_x) {
        int bytes = 0;
        next_code_point2(indicator, &bytes, 1);
        for (int b = 0; b < bytes; b++) putchar_x(static_cast<unsigned char>(indicator[b]));
      }
    }
    break;
  }
  global_beep_ok = 1;
}
