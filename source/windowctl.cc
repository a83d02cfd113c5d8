// $windowctl(): listing, creating, reading and changing windows from scripts.
#include "windowctl.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "channel_windows.h"
#include "compare.h"
#include "display_line.h"
#include "display_list.h"
#include "dstring.h"
#include "numbers.h"
#include "screen.h"
#include "status.h"
#include "window.h"
#include "window_targets.h"
#include "words.h"

namespace {

// Carries out one script request given as a line of words and returns the answer as a newly
// allocated string. windowctl takes the verb, and each further helper takes its words from the
// same moving rest pointer, so the order of these calls is the order of the syntax. GET and SET
// share the get_items table: find_item turns a possibly shortened name into an entry, GET calls
// that entry's function, and SET passes its full name to set_item. Bad input of any kind gives an
// empty string, with no message.
WindowStru *window_of(int refnum) {
  return get_window_by_refnum_direct(refnum);
}

int refnum_of(const WindowStru *win) {
  return static_cast<int>(win->refnum);
}

// The text is copied because the std::string passed in is usually a temporary that dies with the
// caller's expression.
char *result_of(const std::string &text) {
  return malloc_strcdup(1, text.c_str());
}

char *empty_result() {
  return malloc_strcdup(1, "");
}

// The next word, a double-quoted one whole; null when none.
char *take_word(char **rest) {
  // *rest may be null, both from the caller and once the words have run out, so further calls stay
  // harmless.
  if (!*rest) return nullptr;
  char *word = universal_next_arg_count(*rest, rest, 1, 1, 1, "\"");
  // A word that comes back empty counts as no word, so callers need to test only for null.
  return word && *word ? word : nullptr;
}

// True when word is a beginning of name, ignoring case: "ref" fits "REFNUM", but "REFNUMS" does
// not, being longer than the name.
bool fits(const char *name, const char *word) {
  return !my_strnicmp(name, word, std::strlen(word));
}

// A std::string must not be built from a null pointer, and many window strings are null when
// unset.
std::string text_of(const char *value) {
  return value ? value : "";
}

// Takes a new string: its text, or "" for null.
std::string owned_text(char *value) {
  // The copy has to be made before value is freed.
  std::string text = text_of(value);
  new_free(&value);
  return text;
}

std::string number(long value) {
  return std::to_string(value);
}

// Lists user refnums, not internal ones, with single spaces between them: "1 3" for two windows,
// "" for an empty list.
std::string refnum_list(const std::vector<WindowStru *> &list) {
  std::string text;
  for (const WindowStru *win : list) {
    if (!text.empty()) text += ' ';
    text += std::to_string(win->user_refnum);
  }
  return text;
}

// The pointers are borrowed from the window table, so the list is good only while no window is
// destroyed.
std::vector<WindowStru *> all_windows() {
  std::vector<WindowStru *> list;
  for (int cursor = 0; traverse_all_windows(&cursor);) list.push_back(window_of(cursor));
  return list;
}

// An index word in 0..last; -1 when missing or out of range.
int index_word(char **rest, int first, int last) {
  char *word = take_word(rest);
  if (!word || !is_number(word)) return -1;
  long value = my_atol(word);
  // The range is checked on the long value, before the cast, so a huge number cannot wrap into it.
  // Both ends count: with 1 and 9, the words 1 and 9 pass while 0 and 10 give -1. The word is used
  // up either way.
  return value >= first && value <= last ? static_cast<int>(value) : -1;
}

// The n-th display line counted back from the newest (1 = the newest), denormalised.
std::string display_line_back(const WindowStru *win, int n) {
  if (n < 1) return "";
  // display_ip is the slot for the next line, so the newest line is the one before it.
  DisplayStru *line = win->display_ip ? win->display_ip->prev : nullptr;
  // For n = 3 this steps back twice from the newest line. A count beyond the oldest line ends on
  // null and gives "".
  for (int i = 1; line && i < n; i++) line = line->prev;
  return line && line->line ? owned_text(denormalize_string(line->line)) : "";
}

// n is not checked here, so callers must pass a valid status line index; the table uses 0 to 2. A
// line whose result is null reads as "".
std::string status_line_text(const WindowStru *win, int n) {
  const char *result = win->status.line[n].result;
  return result ? owned_text(denormalize_string(result)) : "";
}

// ---- GET ----------------------------------------------------------------------------------------

// One readable item: its value for the window, taking an index word off *rest when it has one.
struct WindowItem {
  const char *name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get all they
  // need from the two arguments.
  std::string (*get)(WindowStru *win, char **rest);
};

// EXPR is pasted into the lambda's body, so entries must call the window win, after its parameter.
#define FIELD(NAME, EXPR)                                              \
  {                                                                    \
    NAME, [](WindowStru *win, char **) -> std::string { return EXPR; } \
  }
// The name stays readable, but gives the same text for every window.
#define CONSTANT(NAME, TEXT)                                        \
  {                                                                 \
    NAME, [](WindowStru *, char **) -> std::string { return TEXT; } \
  }
// FIELD_NAME is pasted after win->, so it must be a mask member of the window.
#define MASK(NAME, FIELD_NAME)                                                                  \
  {                                                                                             \
    NAME, [](WindowStru *win, char **) -> std::string { return mask_to_str(&win->FIELD_NAME); } \
  }

// clang-format off
const WindowItem get_items[] = {
    FIELD("REFNUM", number(win->user_refnum)),
    FIELD("NAME", text_of(win->name)),
    FIELD("SERVER", number(win->server)),
    CONSTANT("LAST_SERVER", "-2"),
    FIELD("PRIORITY", number(win->priority)),
    FIELD("VISIBLE", win->screen_ >= 0 ? "1" : "0"),
    FIELD("SAVED", number(win->toplines_wanted)),
    FIELD("TOP", number(win->top)),
    FIELD("BOTTOM", number(win->bottom)),
    FIELD("CURSOR", number(win->cursor)),
    CONSTANT("NOSCROLLCURSOR", "-1"),
    FIELD("FIXED", number(win->fixed_size)),
    CONSTANT("SCROLL", "-1"),
    FIELD("CHANGE_LINE", number(win->change_line)),
    FIELD("OLD_SIZE", number(win->old_display_lines)),
    FIELD("UPDATE", number(win->update)),
    CONSTANT("MISCFLAGS", "0"),
    FIELD("NOTIFY", number(win->notify_when_hidden)),
    FIELD("NOTIFY_NAME", text_of(win->notify_name)),
    FIELD("NOTIFIED", number(win->notified)),
    FIELD("BEEP_ALWAYS", number(win->beep_always)),
    MASK("NOTIFY_LEVEL", notify_mask),
    MASK("WINDOW_LEVEL", window_mask),
    FIELD("SKIP", number(win->skip)),
    FIELD("COLUMNS", number(win->my_columns)),
    FIELD("DOUBLE", number(win->status.number - 1)),
    FIELD("STATUS_FORMAT", text_of(win->status.line[0].raw_format)),
    FIELD("STATUS_FORMAT1", text_of(win->status.line[1].raw_format)),
    FIELD("STATUS_FORMAT2", text_of(win->status.line[2].raw_format)),
    FIELD("STATUS_LINE", status_line_text(win, 0)),
    FIELD("STATUS_LINE1", status_line_text(win, 1)),
    FIELD("STATUS_LINE2", status_line_text(win, 2)),
    FIELD("DISPLAY_BUFFER_SIZE", number(win->display_buffer_size)),
    FIELD("DISPLAY_BUFFER_MAX", number(win->display_buffer_max)),
    FIELD("SCROLLING_DISTANCE", number(win->scrolling_distance_from_display_ip)),
    FIELD("HOLDING_DISTANCE", number(win->holding_distance_from_display_ip)),
    FIELD("SCROLLBACK_DISTANCE", number(win->scrollback_distance_from_display_ip)),
    FIELD("DISPLAY_COUNTER", number(win->display_counter)),
    FIELD("HOLD_SLIDER", number(win->hold_slider)),
    FIELD("HOLD_INTERVAL", number(win->hold_interval)),
    FIELD("INDENT", number(win->indent)),
    CONSTANT("LAST_LINES_HELD", "-1"),
    FIELD("CHANNELS", owned_text(window_all_channels(refnum_of(win), win->server))),
    FIELD("CURRENT_CHANNEL", text_of(get_window_echannel(refnum_of(win)))),
    FIELD("WAITING_CHANNEL", owned_text(get_window_waiting_channels(refnum_of(win)))),
    FIELD("BIND_CHANNEL", text_of(win->claimed_channel)),
    FIELD("QUERY_NICK", text_of(get_window_equery(refnum_of(win)))),
    FIELD("NICKLIST", owned_text(get_nicklist_by_window(refnum_of(win)))),
    MASK("LASTLOG_LEVEL", lastlog_mask),
    FIELD("LASTLOG_SIZE", number(win->lastlog_size)),
    FIELD("LASTLOG_MAX", number(win->lastlog_max)),
    FIELD("LOGGING", number(win->log)),
    FIELD("LOGFILE", text_of(win->logfile)),
    FIELD("LOG_MANGLE", text_of(win->log_mangle_str)),
    FIELD("LOG_REWRITE", text_of(win->log_rewrite)),
    FIELD("SWAPPABLE", number(win->swappable)),
    FIELD("SCROLLADJ", number(win->scrolladj)),
    FIELD("SCROLL_LINES", number(win->scroll_lines)),
    FIELD("DECEASED", number(win->deceased)),
    {"TOPLINE", [](WindowStru *win, char **rest) -> std::string {
       int n = index_word(rest, 1, 9);
       // Scripts count toplines from 1 and the array from 0, so 1 reads topline[0] and 9 reads
       // topline[8].
       return n < 0 ? "" : text_of(win->topline[n - 1]);
     }},
    FIELD("TOPLINES", number(win->toplines_wanted)),
    {"ACTIVITY_FORMAT", [](WindowStru *win, char **rest) -> std::string {
       // Activity indexes start at 0 for scripts as well, so no shift is needed.
       int n = index_word(rest, 0, kActivityLevels - 1);
       return n < 0 ? "" : text_of(win->activity_format[n]);
     }},
    {"ACTIVITY_DATA", [](WindowStru *win, char **rest) -> std::string {
       int n = index_word(rest, 0, kActivityLevels - 1);
       return n < 0 ? "" : text_of(win->activity_data[n]);
     }},
    FIELD("CURRENT_ACTIVITY", number(win->current_activity)),
    FIELD("DISPLAY_SIZE", number(win->display_lines)),
    FIELD("SCREEN", number(win->screen_)),
    {"LINE", [](WindowStru *win, char **rest) -> std::string {
       char *word = take_word(rest);
       return word && is_number(word) ? display_line_back(win, static_cast<int>(my_atol(word))) : "";
     }},
    FIELD("SERVER_STRING", text_of(win->original_server_string)),
    FIELD("UUID", text_of(win->uuid)),
};
// clang-format on

#undef FIELD
#undef CONSTANT
#undef MASK

// The first fitting entry wins, so table order decides what a short name means, and a name that
// begins another must come first. "NOTIFY" finds NOTIFY only because that entry stands before
// NOTIFY_NAME.
const WindowItem *find_item(const char *word) {
  for (const WindowItem &item : get_items)
    if (fits(item.name, word)) return &item;
  return nullptr;
}

// ---- SET ----------------------------------------------------------------------------------------

// Stores an index-and-text pair into one of the window's string arrays.
bool set_indexed(char **array, int first, int last, char **rest) {
  int n = index_word(rest, first, last);
  if (n < 0) return false;
  char *text = *rest ? *rest : nullptr;
  // After the index word, all the remaining text is stored, not just one word: with first = 1, "3
  // hello world" puts "hello world" in array[2]. No text empties the slot.
  if (text && *text)
    malloc_strcpy(&array[n - first], text);
  else
    new_free(&array[n - first]);
  return true;
}

// name must be the full upper-case name from the table, as it is compared exactly. Items that can
// be read but have no branch here return false.
bool set_item(WindowStru *win, const char *name, char **rest) {
  int refnum = refnum_of(win);
  std::string item = name;
  // The whole remaining text, with no quotes handled. Items with an index ignore it and take their
  // words from rest.
  const char *value = *rest ? *rest : "";
  if (item == "NOTIFY_NAME") {
    malloc_strcpy(&win->notify_name, value);
    window_statusbar_needs_update(refnum);
  } else if (item == "INDENT") {
    if (!is_number(value)) return false;
    win->indent = static_cast<int16_t>(my_atol(value));
  } else if (item == "LOG_MANGLE") {
    char *text = nullptr;
    // parse_mangle also gives back a text for the new setting. The window keeps that pointer
    // itself, so the old string is freed first and no copy is made.
    win->log_mangle = parse_mangle(value, win->log_mangle, &text);
    new_free(&win->log_mangle_str);
    win->log_mangle_str = text;
  } else if (item == "LOG_REWRITE") {
    // An empty value removes the rewrite instead of storing an empty string.
    if (*value)
      malloc_strcpy(&win->log_rewrite, value);
    else
      new_free(&win->log_rewrite);
  } else if (item == "TOPLINE") {
    if (!set_indexed(win->topline, 1, 9, rest)) return false;
    // Toplines belong to the window body, so a full repaint is requested here, where the activity
    // items ask for a status update.
    win->cursor = -1;
  } else if (item == "ACTIVITY_FORMAT" || item == "ACTIVITY_DATA") {
    char **array = item == "ACTIVITY_FORMAT" ? win->activity_format : win->activity_data;
    if (!set_indexed(array, 0, kActivityLevels - 1, rest)) return false;
    window_statusbar_needs_update(refnum);
  } else if (item == "CURRENT_ACTIVITY") {
    // The same range as the two activity arrays, so current_activity remains a valid index into
    // them.
    int n = index_word(rest, 0, kActivityLevels - 1);
    if (n < 0) return false;
    win->current_activity = static_cast<int16_t>(n);
    window_statusbar_needs_update(refnum);
  } else {
    return false;
  }
  return true;
}

// The window a GET or SET names by number (user or internal; 0 = the current window).
WindowStru *numbered_window(char **rest) {
  char *word = take_word(rest);
  if (!word || !is_number(word)) return nullptr;
  long refnum = my_atol(word);
  // The bounds are tested while the number is still a long, before it is cast and looked up. A
  // number in range that has no window also gives null.
  return refnum >= 0 && refnum < kWindowTableSize ? window_of(static_cast<int>(refnum)) : nullptr;
}

// A new window made current (on the current window's screen) or hidden: its user refnum or -1.
std::string new_window_refnum(bool hidden) {
  // Status updates are held back while the window is created and made current. The old setting is
  // put back on every path, including a failed creation.
  int old_permit = permit_status_update(0);
  int made = new_window(hidden ? -1 : get_window_screennum(0));
  if (made > 0 && !hidden) make_window_current_by_refnum(made);
  permit_status_update(old_permit ? 1 : 0);
  // new_window returns an internal refnum, while scripts get the user one.
  return made > 0 ? number(get_window_user_refnum(made)) : "-1";
}

}  // namespace

char *windowctl(char *input) {
  char *rest = input;
  char *verb = take_word(&rest);
  if (!verb) return empty_result();

  // The verbs are tried in this order and may be shortened, so "REF" means REFNUM. A longer word
  // such as "REFNUMS" does not fit here and falls through to its own test.
  if (fits("REFNUM", verb)) {
    char *desc = take_word(&rest);
    int found = desc ? lookup_window(desc) : -1;
    return found > 0 ? result_of(number(get_window_user_refnum(found))) : empty_result();
  }
  if (fits("REFNUMS", verb)) return result_of(refnum_list(all_windows()));
  if (fits("REFNUMS_BY_PRIORITY", verb)) {
    std::vector<WindowStru *> list = all_windows();
    // Highest priority first, and the stable sort keeps windows of equal priority in walking
    // order: windows 1, 2, 3 with priorities 5, 9, 5 give "2 1 3".
    std::stable_sort(list.begin(), list.end(), [](const WindowStru *a, const WindowStru *b) {
      return a->priority > b->priority;
    });
    return result_of(refnum_list(list));
  }
  if (fits("REFNUMS_ON_SCREEN", verb)) {
    WindowStru *win = numbered_window(&rest);
    if (!win) return empty_result();
    std::vector<WindowStru *> list;
    // Hidden windows have no screen and are chained in a list of their own, so naming a hidden
    // window lists the hidden ones.
    int first = win->screen_ >= 0 ? get_screen_window_list(win->screen_) : _invisible_list;
    for (WindowStru *w = window_of(first); w; w = window_of(w->_next_)) list.push_back(w);
    return result_of(refnum_list(list));
  }
  if (fits("NEW", verb)) return result_of(new_window_refnum(false));
  if (fits("NEW_HIDE", verb)) return result_of(new_window_refnum(true));
  if (fits("GET", verb)) {
    WindowStru *win = numbered_window(&rest);
    char *name = take_word(&rest);
    // Both are tested before the search, because find_item needs a word that is not null.
    const WindowItem *item = win && name ? find_item(name) : nullptr;
    return item ? result_of(item->get(win, &rest)) : empty_result();
  }
  if (fits("SET", verb)) {
    WindowStru *win = numbered_window(&rest);
    char *name = take_word(&rest);
    const WindowItem *item = win && name ? find_item(name) : nullptr;
    // item->name is passed instead of the typed word, so a short form such as "topl" reaches
    // set_item as "TOPLINE". Success gives "1".
    return item && set_item(win, item->name, &rest) ? result_of("1") : empty_result();
  }
  return empty_result();
}
