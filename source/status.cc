// Status bars: compiling templates, building the finished lines and drawing them.
#include "status.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "alloc.h"
#include "debuglog.h"
#include "display_line.h"
#include "dstring.h"
#include "expand.h"
#include "hook.h"
#include "irc.h"
#include "linebreak.h"
#include "panic.h"
#include "routing.h"
#include "screen.h"
#include "server.h"
#include "status_expandos.h"
#include "term.h"
#include "utf8.h"
#include "vars.h"
#include "window.h"
#include "words.h"

status_stuff main_status;
int status_updates_permitted = 0;
int defered_status_updates = 0;

namespace {

// Templates and sub-formats are built in 2 KB buffers; copying stops 5 bytes short so that one
// more "%s" (or a doubled "%") and the terminator always fit.
constexpr size_t kFormatBuffer = 2048;
constexpr size_t kFormatLimit = 2043;
constexpr size_t kLineBuffer = 2047;

bool main_status_ready = false;

// clang-format off
const status_formats status_expandos[] = {
    {0, 'A', status_away, nullptr, nullptr},
    {0, 'B', status_hold_lines, &hold_lines_format, &STATUS_HOLD_LINES_VAR},
    {0, 'C', status_channel, &channel_format, &STATUS_CHANNEL_VAR},
    {0, 'D', status_dcc, nullptr, nullptr},
    {0, 'E', status_activity, nullptr, nullptr},
    {0, 'F', status_notify_windows, &notify_format, &STATUS_NOTIFY_VAR},
    {0, 'G', status_network, nullptr, nullptr},
    {0, 'H', status_hold, nullptr, nullptr},
    {0, 'I', status_insert_mode, nullptr, &STATUS_INSERT_VAR},
    {0, 'K', status_scrollback, nullptr, &STATUS_SCROLLBACK_VAR},
    {0, 'L', status_cpu_saver_mode, &cpu_saver_format, &STATUS_CPU_SAVER_VAR},
    {0, 'M', status_mail, &mail_format, &STATUS_MAIL_VAR},
    {0, 'N', status_nickname, &nick_format, &STATUS_NICKNAME_VAR},
    {0, 'O', status_overwrite_mode, nullptr, &STATUS_OVERWRITE_VAR},
    {0, 'P', status_position, nullptr, nullptr},
    {0, 'Q', status_query_nick, &query_format, &STATUS_QUERY_VAR},
    {0, 'R', status_refnum, nullptr, nullptr},
    {0, 'S', status_server, &server_format, &STATUS_SERVER_VAR},
    {0, 'T', status_clock, &clock_format, &STATUS_CLOCK_VAR},
    {0, 'U', status_user, nullptr, nullptr},
    {0, 'V', status_version, nullptr, nullptr},
    {0, 'W', status_window, nullptr, nullptr},
    {0, 'X', status_user, nullptr, nullptr},
    {0, 'Y', status_user, nullptr, nullptr},
    {0, 'Z', status_user, nullptr, nullptr},
    {0, '0', status_user, nullptr, nullptr},
    {0, '1', status_user, nullptr, nullptr},
    {0, '2', status_user, nullptr, nullptr},
    {0, '3', status_user, nullptr, nullptr},
    {0, '4', status_user, nullptr, nullptr},
    {0, '5', status_user, nullptr, nullptr},
    {0, '6', status_user, nullptr, nullptr},
    {0, '7', status_user, nullptr, nullptr},
    {0, '8', status_user, nullptr, nullptr},
    {0, '9', status_user, nullptr, nullptr},
    {0, '#', status_umode, &umode_format, &STATUS_UMODE_VAR},
    {0, '%', status_percent, nullptr, nullptr},
    {0, '*', status_oper, nullptr, nullptr},
    {0, '+', status_mode, &mode_format, &STATUS_MODE_VAR},
    {0, '.', status_windowspec, nullptr, nullptr},
    {0, '=', status_voice, nullptr, nullptr},
    {0, '>', status_right_justify, nullptr, nullptr},
    {0, '@', status_chanop, nullptr, nullptr},
    {0, '|', status_ssl, nullptr, nullptr},

    {1, '0', status_user, nullptr, nullptr},
    {1, '1', status_user, nullptr, nullptr},
    {1, '2', status_user, nullptr, nullptr},
    {1, '3', status_user, nullptr, nullptr},
    {1, '4', status_user, nullptr, nullptr},
    {1, '5', status_user, nullptr, nullptr},
    {1, '6', status_user, nullptr, nullptr},
    {1, '7', status_user, nullptr, nullptr},
    {1, '8', status_user, nullptr, nullptr},
    {1, '9', status_user, nullptr, nullptr},
    {1, 'D', status_dcc_all, nullptr, nullptr},
    {1, 'F', status_notify_windows, &notify_format, &STATUS_NOTIFY_VAR},
    {1, 'H', status_holdmode, nullptr, nullptr},
    {1, 'K', status_scroll_info, nullptr, nullptr},
    {1, 'P', status_window_prefix, nullptr, nullptr},
    {1, 'R', status_refnum_real, nullptr, nullptr},
    {1, 'S', status_server, &server_format, &STATUS_SERVER_VAR},
    {1, 'T', status_test, nullptr, nullptr},
    {1, 'W', status_swappable, nullptr, nullptr},
    {1, '+', status_mode, &mode_format, &STATUS_MODE_VAR},

    {2, '0', status_user, nullptr, nullptr},
    {2, '1', status_user, nullptr, nullptr},
    {2, '2', status_user, nullptr, nullptr},
    {2, '3', status_user, nullptr, nullptr},
    {2, '4', status_user, nullptr, nullptr},
    {2, '5', status_user, nullptr, nullptr},
    {2, '6', status_user, nullptr, nullptr},
    {2, '7', status_user, nullptr, nullptr},
    {2, '8', status_user, nullptr, nullptr},
    {2, '9', status_user, nullptr, nullptr},
    {2, 'P', status_sequence_point, &sp_format, &STATUS_SEQUENCE_POINT_VAR},
    {2, 'S', status_server, nullptr, nullptr},
    {2, 'W', status_window, nullptr, nullptr},
    {2, '+', status_mode, nullptr, nullptr},

    {3, '0', status_user, nullptr, nullptr},
    {3, '1', status_user, nullptr, nullptr},
    {3, '2', status_user, nullptr, nullptr},
    {3, '3', status_user, nullptr, nullptr},
    {3, '4', status_user, nullptr, nullptr},
    {3, '5', status_user, nullptr, nullptr},
    {3, '6', status_user, nullptr, nullptr},
    {3, '7', status_user, nullptr, nullptr},
    {3, '8', status_user, nullptr, nullptr},
    {3, '9', status_user, nullptr, nullptr},
    {3, 'S', status_server, nullptr, nullptr},
    {3, 'W', status_window, nullptr, nullptr},
    {3, '+', status_mode, nullptr, nullptr},

    {4, 'S', status_server, nullptr, nullptr},
    {5, 'S', status_server_status, nullptr, nullptr},
};
// clang-format on

int user_refnum_of(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  return win ? static_cast<int>(win->user_refnum) : -1;
}

// " %C" with key 'C' becomes " %s": the value function later formats its value through it, so
// every other "%" must be doubled to stay literal.
char *convert_sub_format(const char *format, char key) {
  if (!format) return nullptr;
  std::string out;
  bool converted = false;
  for (const char *p = format; *p && out.size() < kFormatLimit; p++) {
    if (*p != '%') {
      out += *p;
    } else if (p[1] == key && !converted) {
      out += "%s";
      converted = true;
      p++;
    } else if (p[1] == '%') {
      out += "%%";
      p++;
    } else {
      out += "%%";
    }
  }
  char *result = nullptr;
  malloc_strcpy(&result, out.c_str());
  return result;
}

void clear_slot(status_line *line, int slot) {
  line->func[slot] = status_null_function;
  line->map[slot] = 0;
  line->key[slot] = 0;
}

// "%{1}T" -> map 1, key 'T'; "%{1T" drops the "%{" and goes on with "1T" as plain text.
void build_status_format(status_stuff *status, int line_number) {
  debuglog("build_status_format for status line %d", line_number);
  status_line *line = &status->line[line_number];
  std::string out;
  int count = 0;
  const char *p = line->raw_format;
  while (p && *p && out.size() < kFormatLimit) {
    if (*p != '%') {
      out += *p++;
      continue;
    }
    p++;
    short map = 0;
    if (*p == '{') {
      const char *digits = p + 1;
      const char *end = digits;
      int value = 0;
      while (*end >= '0' && *end <= '9') value = value * 10 + (*end++ - '0');
      if (end > digits && *end == '}') {
        map = static_cast<short>(value);
        p = end + 1;
      } else {
        p = digits;
        continue;
      }
    }
    if (!*p) break;
    char key = *p++;
    if (count >= kStatusExpandos) continue;
    const status_formats *row = nullptr;
    for (const status_formats &candidate : status_expandos)
      if (candidate.map == map && candidate.key == key) {
        row = &candidate;
        break;
      }
    if (!row) continue;
    if (row->format_var && row->format_set) {
      new_free(row->format_var);
      *row->format_var = convert_sub_format(get_string_var(*row->format_set), key);
    }
    out += "%s";
    line->func[count] = row->callback_function;
    line->map[count] = map;
    line->key[count] = key;
    count++;
  }
  line->count = count;
  malloc_strcpy(&line->format, out.c_str());
  for (int slot = count; slot < kStatusExpandos; slot++) clear_slot(line, slot);
}

void main_status_init() {
  if (main_status_ready) return;
  memset(&main_status, 0, sizeof main_status);
  main_status.number = 1;
  main_status_ready = true;
}

// The printf format holds exactly kStatusExpandos "%s" at most, and every other "%" is doubled by
// the compiler, so it can be filled from an array.
std::string fill_format(const status_line *line, const char *const values[kStatusExpandos]) {
  std::string out;
  int next = 0;
  for (const char *p = line->format; *p && out.size() < kLineBuffer - 1; p++) {
    if (*p == '%' && p[1] == 's' && next < kStatusExpandos) {
      out += values[next++];
      p++;
    } else if (*p == '%' && p[1] == '%') {
      out += '%';
      p++;
    } else {
      out += *p;
    }
  }
  if (out.size() > kLineBuffer - 1) out.resize(kLineBuffer - 1);
  return out;
}

// STATUS_DOES_EXPANDOS: the line is script text, run as if the window were current and its
// server the current server.
std::string expand_in_window(int window, const std::string &text) {
  int saved_window = current_window_;
  int saved_server = from_server;
  make_window_current_informally(window);
  from_server = get_window_server(window);
  char *expanded = expand_alias(text.c_str(), "");
  std::string result = expanded ? expanded : "";
  new_free(&expanded);
  from_server = saved_server;
  make_window_current_informally(saved_window);
  return result;
}

// Cuts the normalised line to the screen width, expands tabs, splits it at the first form feed
// and pads the gap with the last character of the left part.
std::string justify(const char *normal, int columns) {
  std::string left, right;
  std::string fill = " ";
  bool in_right = false;
  int width = 0;
  const char *p = normal;
  while (*p && width < columns) {
    std::string &part = in_right ? right : left;
    if (*p == kAttributeMark) {
      int bytes = 0;
      attributes a;
      if (read_internal_attribute(p, &a, &bytes) == 0) {
        part.append(p, static_cast<size_t>(bytes));
        p += bytes;
        continue;
      }
    }
    int offset = 0;
    int32_t cp = next_code_point2(p, &offset, 1);
    if (offset < 1) break;
    if (cp == '\t') {
      do {
        part += ' ';
        width++;
      } while (width % 8 && width < columns);
      if (!in_right) fill = " ";
    } else if (cp == 0x0C) {
      in_right = true;
    } else {
      int w = cp == 0x13 ? 1 : codepoint_numcolumns(cp);
      if (w < 0) w = 0;
      if (width + w > columns) break;
      part.append(p, static_cast<size_t>(offset));
      width += w;
      if (!in_right) fill = w > 0 ? std::string(p, static_cast<size_t>(offset)) : " ";
    }
    p += offset;
  }
  int fill_width = 1;
  if (get_int_var(STATUS_NO_REPEAT_VAR)) {
    fill = " ";
  } else {
    int offset = 0;
    fill_width = codepoint_numcolumns(next_code_point2(fill.c_str(), &offset, 1));
    if (fill_width < 1) {
      fill = " ";
      fill_width = 1;
    }
  }
  while (width + fill_width <= columns) {
    left += fill;
    width += fill_width;
  }
  return left + right + all_off();
}

// 1 when the line changed, 0 when not (or it has no format), -1 when a slot was never set up.
int build_one_line(int window, status_stuff *status, int number, int columns) {
  status_line *line = &status->line[number];
  int user = user_refnum_of(window);
  if (!line->format) {
    debuglog("make_status(%d/%d): no status format", user, number);
    return 0;
  }
  // Each function owns one buffer and a key may appear twice: keep a copy per slot at once.
  std::string copies[kStatusExpandos];
  const char *texts[kStatusExpandos];
  for (int slot = 0; slot < kStatusExpandos; slot++) {
    if (!line->func[slot]) {
      debuglog("make_status(%d/%d/%d): Not set up", user, number, slot);
      return -1;
    }
    const char *value = line->func[slot](window, line->map[slot], line->key[slot]);
    copies[slot] = value ? value : "";
    texts[slot] = copies[slot].c_str();
  }
  std::string text = fill_format(line, texts);
  if (get_int_var(STATUS_DOES_EXPANDOS_VAR)) text = expand_in_window(window, text);

  char *normal = new_normalize_string(text.c_str(), 3, display_line_mangler);
  std::string finished = justify(normal, columns);
  new_free(&normal);

  if (line->result && finished == line->result) return 0;
  malloc_strcpy(&line->result, finished.c_str());
  do_hook(kHookStatusUpdate, "%d %d %s", user, number, line->result);
  debuglog("Make_status(%d/%d/%d): changed", user, number, line->count);
  return 1;
}

int status_columns(WindowStru *win) {
  if (win->screen_ < 0) {
    debuglog("make_status(%d) -- updating hidden window", static_cast<int>(win->user_refnum));
    return get_screen_columns(main_screen);
  }
  return get_screen_columns(win->screen_);
}

}  // namespace

void compile_status(int window, status_stuff *status) {
  if (!status) return;
  if (window > 0)
    debuglog("compile_status for window %d", user_refnum_of(window));
  else
    debuglog("compile_status for global");
  const int sources[3] = {STATUS_FORMAT_VAR, STATUS_FORMAT1_VAR, STATUS_FORMAT2_VAR};
  for (int number = 0; number < 3; number++) {
    status_line *line = &status->line[number];
    new_free(&line->format);
    if (!line->own_format) {
      new_free(&line->raw_format);
      if (const char *value = get_string_var(sources[number]))
        malloc_strcpy(&line->raw_format, value);
    }
    build_status_format(status, number);
  }
}

int make_status(int window, status_stuff *status) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win || !status) {
    debuglog("make_status -- window is null or status is null");
    return -1;
  }
  int user = static_cast<int>(win->user_refnum);
  if (!status_updates_permitted) {
    debuglog("make_status(%d) -- no status updates right now", user);
    defered_status_updates++;
    return -1;
  }
  int columns = status_columns(win);
  if (status->number < 1) return 0;
  int first = 0, last = 0;
  if (status->number == 1) {
    first = last = 0;
  } else if (status->number == 2) {
    first = 1;
    last = 2;
  } else {
    panic(1,
          "make_status: for window [%d], status->number is [%d] and status_line is [%d] and "
          "that makes no sense!",
          user, status->number, 0);
  }
  int changes = 0;
  for (int number = first; number <= last; number++) {
    int changed = build_one_line(window, status, number, columns);
    if (changed < 0) return -1;
    changes += changed;
  }
  debuglog("make_status: made %d changes", changes);
  return changes;
}

int redraw_status(int window, status_stuff *status) {
  if (!status_updates_permitted) {
    defered_status_updates++;
    return -1;
  }
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win || !status) return -1;
  int first = status->number == 2 ? 1 : 0;
  for (int shown = 0; shown < status->number && shown < 2; shown++) {
    const status_line *line = &status->line[first + shown];
    if (!line->result) {
      debuglog("redraw_status(%d): no status bar", static_cast<int>(win->user_refnum));
      continue;
    }
    if (dumb_mode || background || win->screen_ < 0) {
      debuglog("redraw_status(%d): dumb/bg/hidden", static_cast<int>(win->user_refnum));
      continue;
    }
    output_screen = win->screen_;
    if (term_gotoxy) term_gotoxy(0, win->bottom + shown);
    if (pm_mark_status) pm_mark_status(1);
    output_with_count(line->result, 1, 1);
    if (pm_mark_status) pm_mark_status(0);
  }
  return 0;
}

int permit_status_update(int flag) {
  int previous = status_updates_permitted;
  status_updates_permitted = flag ? 1 : 0;
  debuglog("permit_status_update: %d -> %d", previous, status_updates_permitted);
  if (status_updates_permitted && defered_status_updates) {
    debuglog("permit_status_update: forcing update_all_*");
    defered_status_updates = 0;
    update_all_status();
    update_all_windows();
  }
  return previous;
}

void build_status(builtin_variable *) {
  main_status_init();
  compile_status(-1, &main_status);
  int cursor = 0;
  while (traverse_all_windows(&cursor)) {
    WindowStru *win = get_window_by_refnum_direct(cursor);
    compile_status(cursor, &win->status);
  }
  update_all_status();
}

char *function_status_oneoff(char *input) {
  char *result = nullptr;
  char *rest = input;
  char *desc = input ? universal_next_arg_count(input, &rest, 1, 0, 0, "\"") : nullptr;
  int window = desc ? lookup_window(desc) : -1;
  if (window < 1) {
    malloc_strcpy(&result, "");
    return result;
  }
  status_stuff oneoff;
  memset(&oneoff, 0, sizeof oneoff);
  oneoff.number = 1;
  malloc_strcpy(&oneoff.line[0].raw_format, rest ? rest : "");
  build_status_format(&oneoff, 0);
  if (make_status(window, &oneoff) > 0)
    malloc_strcpy(&result, oneoff.line[0].result);
  else
    malloc_strcpy(&result, "");
  new_free(&oneoff.line[0].raw_format);
  new_free(&oneoff.line[0].format);
  new_free(&oneoff.line[0].result);
  return result;
}
