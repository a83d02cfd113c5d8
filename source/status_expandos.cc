// The values of the status-bar expandos.
#include "status_expandos.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "alloc.h"
#include "channels.h"
#include "dcc.h"
#include "expand.h"
#include "isupport.h"
#include "lastlog.h"
#include "levels.h"
#include "mail.h"
#include "mainloop.h"
#include "screen.h"
#include "server.h"
#include "server_session.h"
#include "systimer.h"
#include "vars.h"
#include "window.h"
#include "window_targets.h"
#include "words.h"
#include "xdebug.h"

// Produces the text behind each status-bar expando: a function takes a window refnum, a map and a
// key, and returns a C string that is never null, with "" meaning there is nothing to show. Most
// look up the window, test whether the value belongs there, fetch it from the server, channel or
// window state, and pass it through fill() into one of the sub-formats below. A null sub-format
// leaves its expando empty. Composed results live in a static buffer owned by each function, so
// results of different functions can be held together, but a second call of the same function
// overwrites its earlier result.
char *notify_format = nullptr;
char *sp_format = nullptr;
char *server_format = nullptr;
char *nick_format = nullptr;
char *mail_format = nullptr;
char *cpu_saver_format = nullptr;
char *channel_format = nullptr;
char *hold_lines_format = nullptr;
char *clock_format = nullptr;
char *query_format = nullptr;
char *umode_format = nullptr;
char *mode_format = nullptr;

namespace {

// These two fixed texts are returned bare, without going through server_format, so they show even
// when that sub-format is null.
constexpr char kNoServerText[] = "No Server";
constexpr char kUnknownText[] = "Unknown";

// Gives null when the refnum finds no window, so callers test the result before they touch any
// field.
WindowStru *win_of(int window) {
  return get_window_by_refnum_direct(window);
}

bool has_server(const WindowStru *win) {
  // Only -2 counts as having no server. Other negative numbers pass this test and go on to the
  // server lookups.
  return win->server != -2;
}

// The window receives typed input on its screen.
bool is_input_window(const WindowStru *win) {
  // The sign test must come first: a window with a negative screen_ is on no screen, and that
  // number must not reach the screen lookup.
  return win->screen_ >= 0 &&
         get_screen_input_window(win->screen_) == static_cast<int>(win->refnum);
}

// Most per-user values are only worth showing where the user types, unless SHOW_STATUS_ALL.
bool input_window_rule(const WindowStru *win) {
  return is_input_window(win) || get_int_var(SHOW_STATUS_ALL_VAR);
}

// Values from a server or a message must stay text when the finished line is expanded as script:
// a "$" is doubled and a backslash escaped, so the expansion gives back exactly the value.
std::string literal(const char *value) {
  // When status lines are not expanded as script, nothing would remove the escapes again, so the
  // value goes out unchanged.
  if (!get_int_var(STATUS_DOES_EXPANDOS_VAR)) return value;
  // An escaped character takes at most two bytes, so twice the length plus a few spare bytes holds
  // the worst case with its terminator. For "$5" that is 2 * 2 + 6 = 10 bytes.
  size_t size = 2 * strlen(value) + 6;
  std::string escaped(size, '\0');
  escape_chars(value, "$\\", escaped.data(), size);
  // The string was created at full buffer size and filled with zeros. Cutting it at the first zero
  // drops the unused tail, which would otherwise be counted as part of the value: "$5" ends up 3
  // characters long, not 10.
  escaped.resize(strlen(escaped.c_str()));
  return escaped;
}

// The sub-format holds at most one "%s" (the value) and every other "%" doubled by the compiler.
const char *fill(std::string &my_buffer, const char *format, const char *value) {
  std::string text = literal(value);
  my_buffer.clear();
  bool filled = false;
  for (const char *p = format; *p; p++) {
    // Looking at p[1] is fine on the last character, where it reads the terminator. A second "%s"
    // fails the filled test and is copied as plain text, as is a lone "%" at the end.
    if (*p == '%' && p[1] == 's' && !filled) {
      my_buffer += text;
      filled = true;
      // Steps over the second character of the pair; the loop's own increment steps over the
      // percent sign.
      p++;
    } else if (*p == '%' && p[1] == '%') {
      my_buffer += '%';
      p++;
    } else {
      my_buffer += *p;
    }
  }
  return my_buffer.c_str();
}

// Turns a null string into "", which keeps null out of the std::string constructors here and out
// of the expandos' results.
const char *or_empty(const char *value) {
  return value ? value : "";
}

const char *var_or_empty(int index) {
  return or_empty(get_string_var(index));
}

// May be null when the window has no current channel, so callers check it before asking for modes
// or operator state.
const char *current_channel(const WindowStru *win) {
  return get_window_echannel(static_cast<int>(win->refnum));
}

// A window can be behind its newest output through hold mode or through scrollback. The larger of
// the two distances decides how much is out of sight.
int larger_distance(const WindowStru *win) {
  return std::max(win->holding_distance_from_display_ip, win->scrollback_distance_from_display_ip);
}

// Shortens text to at most max bytes without splitting a UTF-8 character.
void cut_bytes(std::string &text, size_t max) {
  if (text.size() <= max) return;
  // The byte at end is the first one to be dropped. If it is a UTF-8 continuation byte (10xxxxxx),
  // the cut would fall inside a character, so end moves back to that character's lead byte, which
  // is dropped too. With bytes 61 C3 A9 and max 2, end goes from 2 to 1 and only "a" remains.
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) end--;
  text.resize(end);
}

// One row ties a map and key pair to the variable holding its text. A row whose key is 0 ends the
// table, so new rows must go before it; the digit '0' is a nonzero character and does not end the
// search.
struct UserVariable {
  short map;
  char key;
  int var;
};

// clang-format off
const UserVariable user_variables[] = {
    {0, 'U', STATUS_USER_VAR}, {0, 'X', STATUS_USER1_VAR}, {0, 'Y', STATUS_USER2_VAR},
    {0, 'Z', STATUS_USER3_VAR}, {0, '0', STATUS_USER_VAR}, {0, '1', STATUS_USER1_VAR},
    {0, '2', STATUS_USER2_VAR}, {0, '3', STATUS_USER3_VAR}, {0, '4', STATUS_USER4_VAR},
    {0, '5', STATUS_USER5_VAR}, {0, '6', STATUS_USER6_VAR}, {0, '7', STATUS_USER7_VAR},
    {0, '8', STATUS_USER8_VAR}, {0, '9', STATUS_USER9_VAR},
    {1, '0', STATUS_USER10_VAR}, {1, '1', STATUS_USER11_VAR}, {1, '2', STATUS_USER12_VAR},
    {1, '3', STATUS_USER13_VAR}, {1, '4', STATUS_USER14_VAR}, {1, '5', STATUS_USER15_VAR},
    {1, '6', STATUS_USER16_VAR}, {1, '7', STATUS_USER17_VAR}, {1, '8', STATUS_USER18_VAR},
    {1, '9', STATUS_USER19_VAR},
    {2, '0', STATUS_USER20_VAR}, {2, '1', STATUS_USER21_VAR}, {2, '2', STATUS_USER22_VAR},
    {2, '3', STATUS_USER23_VAR}, {2, '4', STATUS_USER24_VAR}, {2, '5', STATUS_USER25_VAR},
    {2, '6', STATUS_USER26_VAR}, {2, '7', STATUS_USER27_VAR}, {2, '8', STATUS_USER28_VAR},
    {2, '9', STATUS_USER29_VAR},
    {3, '0', STATUS_USER30_VAR}, {3, '1', STATUS_USER31_VAR}, {3, '2', STATUS_USER32_VAR},
    {3, '3', STATUS_USER33_VAR}, {3, '4', STATUS_USER34_VAR}, {3, '5', STATUS_USER35_VAR},
    {3, '6', STATUS_USER36_VAR}, {3, '7', STATUS_USER37_VAR}, {3, '8', STATUS_USER38_VAR},
    {3, '9', STATUS_USER39_VAR},
    {0, 0, -1},
};
// clang-format on

}  // namespace

// ---- Server and session -------------------------------------------------------------------------

const char *status_nickname(int window, short, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  if (!win || !nick_format) return "";
  return fill(my_buffer, nick_format, get_server_nickname(win->server));
}

// Takes no account of the window: the value is global and appears only while the
// kXdebugSequencePoints flag is set and sp_format exists.
const char *status_sequence_point(int, short, char) {
  static std::string my_buffer;
  if (!(x_debug & kXdebugSequencePoints) || !sp_format) return "";
  char number[100];
  // The cast to uintmax_t matches %ju, whatever the integer type of sequence_point.
  snprintf(number, sizeof number, "%ju", static_cast<uintmax_t>(sequence_point));
  return fill(my_buffer, sp_format, number);
}

const char *status_server(int window, short map, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  if (!win) return "";
  // Map 0 hides the name while connected_to_server is 1. The other maps show it regardless.
  if (map == 0 && connected_to_server == 1) return "";
  if (!has_server(win)) return kNoServerText;
  const char *name = nullptr;
  switch (map) {
    case 0:
    case 1:
      // Maps 0 and 1 differ only in the early return above; both prefer the first alternate name.
      name = get_server_altname(win->server, 0);
      break;
    case 3:
      name = get_server_group(win->server);
      break;
    case 4:
      name = get_server_itsname(win->server);
      break;
    default:
      break;
  }
  // Covers both a preferred name that is null or empty and the maps that have none, such as 2,
  // which leave name null in the switch.
  if (!name || !*name) name = get_server_name(win->server);
  if (!name || !*name) return kUnknownText;
  if (!server_format) return "";
  return fill(my_buffer, server_format, name);
}

// A missing window and a null or empty state both end up as the unknown text, so this expando is
// never blank.
const char *status_server_status(int window, short, char) {
  WindowStru *win = win_of(window);
  const char *state = win ? get_server_state_str(win->server) : "";
  return state && *state ? state : kUnknownText;
}

// The NETWORK token is the server's text; unlike the values filled into sub-formats it is shown
// bare, so it needs the same protection from the line's expansion.
const char *status_network(int window, short, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  if (!win || !has_server(win)) return kUnknownText;
  const char *network = get_server_005(win->server, "NETWORK");
  if (!network) return kUnknownText;
  my_buffer = literal(network);
  return my_buffer.c_str();
}

const char *status_umode(int window, short, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  if (!win) return "";
  // With connected_to_server at 1 the mode is limited by input_window_rule. With any other value
  // each window shows the mode of its own server.
  if (connected_to_server == 1 && !input_window_rule(win)) return "";
  if (!has_server(win)) return "";
  std::string mode = or_empty(get_umode(win->server));
  if (mode.empty() || !umode_format) return "";
  // Caps the mode at 19 characters, so a mode of 25 letters loses its last 6.
  if (mode.size() > 19) mode.resize(19);
  return fill(my_buffer, umode_format, mode.c_str());
}

// A missing window or one without a server counts as having no SSL, so the off text is shown
// instead of nothing.
const char *status_ssl(int window, short, char) {
  WindowStru *win = win_of(window);
  const char *on = get_string_var(STATUS_SSL_ON_VAR);
  if (win && has_server(win) && get_server_ssl_enabled(win->server) == 1 && on) return on;
  return var_or_empty(STATUS_SSL_OFF_VAR);
}

const char *status_away(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win) return "";
  if (connected_to_server == 1 && !input_window_rule(win)) return "";
  if (!has_server(win) || !get_server_away_message(win->server)) return "";
  return var_or_empty(STATUS_AWAY_VAR);
}

// The operator test comes first, so non-operators get "" in every window; the input window rule
// then matters only for operators.
const char *status_oper(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win || !has_server(win) || get_server_operator(win->server) != 1) return "";
  if (connected_to_server == 1 && !input_window_rule(win)) return "";
  return var_or_empty(STATUS_OPER_VAR);
}

// ---- Channel and query --------------------------------------------------------------------------

const char *status_query_nick(int window, short, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  const char *query = win ? get_window_equery(static_cast<int>(win->refnum)) : nullptr;
  if (!query || !query_format) return "";
  return fill(my_buffer, query_format, query);
}

// Builds the text in a local string, shortens it and lets fill() copy it into the static buffer
// before the local string goes away. A hidden private channel goes through the same shortening as
// a real name.
const char *status_channel(int window, short, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  if (!win || !has_server(win) || !channel_format) return "";
  const char *channel = current_channel(win);
  if (!channel) return "";
  std::string text =
      get_int_var(HIDE_PRIVATE_CHANNELS_VAR) && is_channel_private(channel, win->server)
          ? "*private*"
          : channel;
  // A fixed ceiling that holds even when CHANNEL_NAME_WIDTH is 0 or negative and sets no limit.
  // Both limits count bytes, not screen columns, so names with multibyte characters may come out
  // narrower than the set width.
  cut_bytes(text, 512);
  int width = get_int_var(CHANNEL_NAME_WIDTH_VAR);
  if (width > 0) cut_bytes(text, static_cast<size_t>(width));
  return fill(my_buffer, channel_format, or_empty(check_channel_type(text.c_str())));
}

const char *status_mode(int window, short map, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  if (!win || !has_server(win)) return "";
  const char *channel = current_channel(win);
  std::string mode = channel ? or_empty(get_channel_mode(channel, win->server)) : "";
  // Maps 0 and 2 vanish when there is no mode. Map 1 goes on and fills mode_format with an empty
  // value, so the fixed text around it still shows.
  if ((map == 0 || map == 2) && mode.empty()) return "";
  if (map == 2 || map == 3) {
    char *rest = nullptr;
    // Maps 2 and 3 keep just the first word of the mode, which leaves out arguments: "+kl key 20"
    // becomes "+kl". The parser needs a writable string and works on the local copy, not on the
    // channel's own mode.
    char *word = universal_next_arg_count(mode.data(), &rest, 1, 1, 0, "\"");
    if (!word) return "";
    mode = word;
  }
  if (!mode_format) return "";
  return fill(my_buffer, mode_format, mode.c_str());
}

const char *status_chanop(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win || !has_server(win)) return "";
  const char *channel = current_channel(win);
  if (!channel) return "";
  const char *chanop = get_string_var(STATUS_CHANOP_VAR);
  // Operator is tested before half-operator, so someone who is both gets the operator text. If
  // that text is unset, the half-operator test still gets its turn.
  if (get_channel_oper(channel, win->server) && chanop) return chanop;
  const char *halfop = get_string_var(STATUS_HALFOP_VAR);
  if (get_channel_halfop(channel, win->server) && halfop) return halfop;
  return "";
}

const char *status_voice(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win || !has_server(win)) return "";
  const char *channel = current_channel(win);
  if (!channel || !get_channel_voice(channel, win->server)) return "";
  // An operator's voice is not shown. A half-operator's voice is, since only operator status is
  // tested here.
  if (get_channel_oper(channel, win->server)) return "";
  return var_or_empty(STATUS_VOICE_VAR);
}

// ---- Input line and user texts ------------------------------------------------------------------

const char *status_insert_mode(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win || !get_int_var(INSERT_MODE_VAR) || !input_window_rule(win)) return "";
  return var_or_empty(STATUS_INSERT_VAR);
}

// The counterpart of status_insert_mode: the same window rule with the INSERT_MODE test reversed,
// so at most one of the two gives text for a window.
const char *status_overwrite_mode(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win || get_int_var(INSERT_MODE_VAR) || !input_window_rule(win)) return "";
  return var_or_empty(STATUS_OVERWRITE_VAR);
}

const char *status_user(int window, short map, char key) {
  WindowStru *win = win_of(window);
  if (!win) return "";
  for (const UserVariable *row = user_variables; row->key; row++) {
    if (row->map != map || row->key != key) continue;
    // User texts of maps 0 and 1 follow the input window rule; those of maps 2 and 3 appear in
    // every window.
    if (map < 2 && !input_window_rule(win)) return "";
    return var_or_empty(row->var);
  }
  return "";
}

const char *status_version(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win || !input_window_rule(win)) return "";
  return "ZELK5-3.0.3";
}

// A prefix set on the window itself wins over the global variable. An empty but non-null one wins
// too, which lets a single window have no prefix.
const char *status_window_prefix(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win) return "";
  if (is_input_window(win)) {
    if (win->status.prefix_when_current) return win->status.prefix_when_current;
    return var_or_empty(STATUS_PREFIX_WHEN_CURRENT_VAR);
  }
  if (win->status.prefix_when_not_current) return win->status.prefix_when_not_current;
  return var_or_empty(STATUS_PREFIX_WHEN_NOT_CURRENT_VAR);
}

// Map 2 marks every window and map 3 only the input window. The other maps also want more than one
// visible window on the screen, because with a single window there is nothing to tell apart.
const char *status_window(int window, short map, char) {
  WindowStru *win = win_of(window);
  if (!win) return "";
  bool shown = false;
  switch (map) {
    case 2:
      shown = true;
      break;
    case 3:
      shown = is_input_window(win);
      break;
    default:
      // The input window test goes first because it also proves that screen_ is not negative
      // before it is used for the count.
      shown = is_input_window(win) && get_screen_visible_windows(win->screen_) > 1;
      break;
  }
  return shown ? var_or_empty(STATUS_WINDOW_VAR) : "";
}

const char *status_windowspec(int window, short, char) {
  WindowStru *win = win_of(window);
  return win ? or_empty(win->status.special) : "";
}

// ---- Windows ------------------------------------------------------------------------------------

const char *status_refnum(int window, short, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  if (!win) return "";
  std::string refnum = std::to_string(win->user_refnum);
  // The name replaces the number when there is one. The number is kept in a local string so that
  // its characters stay valid during the call.
  return fill(my_buffer, "%s", win->name ? win->name : refnum.c_str());
}

const char *status_refnum_real(int window, short, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  if (!win) return "";
  // The temporary string lives until the end of the full statement, by which time fill() has
  // copied it into my_buffer.
  return fill(my_buffer, "%s", std::to_string(win->user_refnum).c_str());
}

const char *status_notify_windows(int window, short map, char) {
  static std::string my_buffer;
  constexpr size_t kListBuffer = 2048;
  WindowStru *win = win_of(window);
  if (!win || !input_window_rule(win)) return "";
  std::string list;
  int cursor = 0;
  // The cursor doubles as the refnum of the window just visited, and starting from 0 begins the
  // walk.
  while (traverse_all_windows2(&cursor)) {
    WindowStru *other = win_of(cursor);
    if (!other || !other->notified) continue;
    std::string entry = std::to_string(other->user_refnum);
    // Map 1 prefers the window's notify name, then its name, then the number. The other maps list
    // numbers only.
    if (map == 1 && other->notify_name)
      entry = other->notify_name;
    else if (map == 1 && other->name)
      entry = other->name;
    if (!list.empty()) entry = "," + entry;
    // The comma is already part of entry, so it counts toward the limit. The first entry that does
    // not fit ends the list, which keeps whole entries and never cuts a name in half.
    if (list.size() + entry.size() >= kListBuffer) break;
    list += entry;
  }
  if (list.empty() || !notify_format) return "";
  return fill(my_buffer, notify_format, list.c_str());
}

const char *status_hold_lines(int window, short, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  if (!win) return "";
  // An interval of 0 would make the remainder below divide by zero, so it counts as 1.
  int step = win->hold_interval ? win->hold_interval : 1;
  int lines = larger_distance(win) - win->display_lines;
  if (lines <= 0) return "";
  // Rounds down to a multiple of the interval, so the number changes in steps. With distance 57,
  // 24 display lines and interval 10, 33 becomes 30; with distance 31 the 7 hidden lines become 0
  // and nothing is shown.
  lines -= lines % step;
  if (lines == 0 || !hold_lines_format) return "";
  return fill(my_buffer, hold_lines_format, std::to_string(lines).c_str());
}

const char *status_hold(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win || larger_distance(win) <= win->display_lines) return "";
  return var_or_empty(STATUS_HOLD_VAR);
}

const char *status_holdmode(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win || !win->holding_top_of_display) return "";
  // Hold mode is on, but neither distance has reached a full display. status_hold needs a distance
  // above display_lines, so the two texts never show together.
  if (win->holding_distance_from_display_ip >= win->display_lines ||
      win->scrollback_distance_from_display_ip >= win->display_lines)
    return "";
  return var_or_empty(STATUS_HOLDMODE_VAR);
}

const char *status_scrollback(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win || !win->scrollback_top_of_display) return "";
  return var_or_empty(STATUS_SCROLLBACK_VAR);
}

const char *status_swappable(int window, short, char) {
  WindowStru *win = win_of(window);
  // The text marks the exception: swappable windows show nothing.
  if (!win || win->swappable) return "";
  return var_or_empty(STATUS_NOSWAP_VAR);
}

const char *status_position(int window, short, char) {
  static char my_buffer[81];
  WindowStru *win = win_of(window);
  if (!win) return "";
  // The order is scrolling, holding and scrollback distance, then display lines and cursor.
  // snprintf cuts the text at 80 characters, so large numbers cannot run past the buffer.
  snprintf(my_buffer, sizeof my_buffer, "(%d/%d/%d-%d-%d)", win->scrolling_distance_from_display_ip,
           win->holding_distance_from_display_ip, win->scrollback_distance_from_display_ip,
           win->display_lines, win->cursor);
  return my_buffer;
}

const char *status_scroll_info(int window, short, char) {
  static char my_buffer[81];
  WindowStru *win = win_of(window);
  if (!win || !win->scrollback_top_of_display) return "";
  snprintf(my_buffer, sizeof my_buffer, " (Scroll: %d of %d)",
           win->scrollback_distance_from_display_ip, win->display_buffer_size - 1);
  return my_buffer;
}

// The activity format is the user's and was just expanded with the activity data (text from
// messages) as its arguments; the result is text now and must not be expanded a second time.
const char *status_activity(int window, short, char) {
  static std::string retval;
  WindowStru *win = win_of(window);
  if (!win || !win->current_activity) return "";
  // Keeps the index inside the activity arrays when current_activity is larger than the highest
  // level.
  int level = std::clamp<int>(win->current_activity, 0, kActivityLevels - 1);
  // Slot 0 is the default for levels without an entry. Format and data fall back separately, so a
  // level's own data can be shown with the default format.
  const char *format =
      win->activity_format[level] ? win->activity_format[level] : win->activity_format[0];
  const char *data = win->activity_data[level] ? win->activity_data[level] : win->activity_data[0];
  char *expanded = expand_alias(or_empty(format), or_empty(data));
  std::string text = or_empty(expanded);
  // The expanded string is ours to release, and its text has been copied by now.
  new_free(&expanded);
  // The cut must come before the escaping. Done afterwards, it could split an escaped pair at the
  // limit and leave half of it for the line's expansion to misread.
  cut_bytes(text, 79);
  retval = literal(text.c_str());
  return retval.c_str();
}

// ---- Clock, timers and absent services ----------------------------------------------------------

const char *status_clock(int window, short, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  if (!win || !get_int_var(CLOCK_VAR) || !input_window_rule(win) || !clock_format) return "";
  return fill(my_buffer, clock_format, get_clock());
}

// Depends only on the global cpu_saver flag, so it appears in all windows alike.
const char *status_cpu_saver_mode(int, short, char) {
  static std::string my_buffer;
  if (!cpu_saver || !cpu_saver_format) return "";
  return fill(my_buffer, cpu_saver_format, "CPU");
}

const char *status_mail(int window, short, char) {
  static std::string my_buffer;
  WindowStru *win = win_of(window);
  if (!win || !get_int_var(MAIL_VAR) || !input_window_rule(win)) return "";
  // Runs only after the variable and window tests pass, so windows that would not show the result
  // do not trigger a mail check.
  const char *mail = check_mail();
  if (!mail || !mail_format) return "";
  return fill(my_buffer, mail_format, mail);
}

const char *status_dcc(int window, short, char) {
  WindowStru *win = win_of(window);
  if (!win) return "";
  // Two ways to qualify: the input window when current_window_mask includes the DCC level, or any
  // window whose own mask includes it.
  bool wanted = (mask_isset(&current_window_mask, LEVEL_DCC) == 1 && is_input_window(win)) ||
                mask_isset(&win->window_mask, LEVEL_DCC) == 1;
  return wanted ? or_empty(DCC_get_current_transfer()) : "";
}

// Gives the same transfer text as status_dcc but without its window and level tests.
const char *status_dcc_all(int, short, char) {
  return or_empty(DCC_get_current_transfer());
}

// ---- Fixed texts --------------------------------------------------------------------------------

const char *status_percent(int, short, char) {
  // A single sign is enough because this text is returned bare; doubled percent signs are a rule
  // of the sub-formats that fill() reads.
  return "%";
}

const char *status_test(int, short, char) {
  return "TEST";
}

const char *status_right_justify(int, short, char) {
  return "\f";
}

const char *status_null_function(int, short, char) {
  return "";
}
