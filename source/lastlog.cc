// The lastlog: entries, their bounds and expiry, moves between windows, the global level masks.
// The LASTLOG command and $lastlog()/$line() are in the second half of the file.
#include "lastlog.h"

#include <regex.h>
#include <sys/time.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "display_line.h"
#include "display_list.h"
#include "dstring.h"
#include "expand.h"
#include "files.h"
#include "output.h"
#include "output_context.h"
#include "panic.h"
#include "routing.h"
#include "timer.h"
#include "vars.h"
#include "wildcard.h"
#include "window.h"
#include "words.h"
#include "xdebug.h"

// Keeps the logged lines of all windows in one doubly linked list, ordered from oldest to newest,
// where each entry carries the refnum of its window. Adding, trimming, expiring, clearing and
// moving walk that list and keep each window's count of visible entries in step, since trimming
// relies on it. Changes that can alter what a window shows mark it for a rebuild, and
// reconstitute_scrollback feeds the entries back into its scrollback. The LASTLOG command parses
// its words into a query, collects a range of entries and prints the matching ones, while
// $lastlog() and $line() number a window's visible entries from the newest.
double output_expires_after = 0;
Mask lastlog_mask;
Mask notify_mask;
Mask current_window_mask;
// A null pointer means that no level list is set for this case, which differs from a mask that
// exists but is empty. set_optional_mask allocates and frees both of these masks.
Mask *new_server_lastlog_mask = nullptr;
Mask *old_server_lastlog_mask = nullptr;

namespace {

// The two ends of the list: both are null when it is empty, and both point to the same entry when
// it holds one. The oldest entry has no older neighbour and the newest no newer one;
// remove_lastlog_item panics when an end breaks this.
lastlog_stru *lastlog_oldest = nullptr;
lastlog_stru *lastlog_newest = nullptr;
// Only ever counts up, so a refnum is not handed out again after its entry is gone, and a higher
// refnum means a later entry.
int64_t global_lastlog_refnum = 0;

// Whole seconds from timer_clock. Entries are stamped and expired through this one function, so
// the two times can be compared.
time_t time_now() {
  struct timeval tv;
  timer_clock(&tv);
  return tv.tv_sec;
}

// A compiled POSIX expression that frees itself; `ok` is false when it did not compile, and then
// `error` holds the compiler's message.
class Regex {
 public:
  // REG_NOSUB suits matches(), which asks only whether the text matches, and REG_ICASE makes every
  // expression here ignore case. On failure the message is copied into a std::string at once,
  // because buf ends with this block.
  explicit Regex(const char *expr) {
    code_ = regcomp(&re_, expr, REG_EXTENDED | REG_ICASE | REG_NOSUB);
    if (code_ != 0) {
      char buf[1024];
      regerror(code_, &re_, buf, sizeof buf);
      error = buf;
    }
  }
  // Only a successful regcomp leaves something for regfree to release. Copying is deleted because
  // two objects holding the same re_ would both free it.
  ~Regex() {
    if (code_ == 0) regfree(&re_);
  }
  Regex(const Regex &) = delete;
  Regex &operator=(const Regex &) = delete;

  bool ok() const { return code_ == 0; }
  int code() const { return code_; }
  bool matches(const char *text) const { return regexec(&re_, text, 0, nullptr, 0) == 0; }

  std::string error;

 private:
  regex_t re_;
  int code_;
};

// An entry may name a window that no longer exists, so the lookup comes before the rebuild
// request.
void mark_rebuild(int window) {
  if (get_window_by_refnum_direct(window)) window_scrollback_needs_rebuild(window);
}

// Gives one entry to another window, carrying its visible count along.
void move_item(lastlog_stru *item, int newwin) {
  // Only visible entries are part of a window's lastlog size. Moving an invisible one must leave
  // both counts alone, or trim_lastlog would later work from a wrong total.
  if (item->visible) {
    set_window_lastlog_size_decr(item->window);
    set_window_lastlog_size_incr(newwin);
  }
  item->window = newwin;
}

// Moves the old window's entries that `wanted` picks; both windows are rebuilt afterwards.
template <typename Pred>
void move_lastlog_items(int oldwin, int newwin, Pred wanted) {
  // Entries store the internal refnum, so both arguments are resolved to that form once, before
  // the walk compares them. Moving changes only the owner and not the position in the list, so the
  // entries stay in age order among those the new window already had.
  int from = get_window_refnum(oldwin), to = get_window_refnum(newwin);
  for (lastlog_stru *item = lastlog_oldest; item; item = item->newer)
    if (item->window == from && wanted(item)) move_item(item, to);
  mark_rebuild(from);
  mark_rebuild(to);
}

// Removes the window's entries that `unwanted` picks and, when any went, has the window rebuilt.
template <typename Pred>
void clear_lastlog_items(int window, Pred unwanted) {
  int refnum = get_window_refnum(window);
  bool removed = false;
  for (lastlog_stru *item = lastlog_oldest; item;) {
    // The successor is read first because remove_lastlog_item frees the entry, after which its
    // newer pointer can't be followed.
    lastlog_stru *next = item->newer;
    if (item->window == refnum && unwanted(item)) {
      remove_lastlog_item(item);
      removed = true;
    }
    item = next;
  }
  if (removed) mark_rebuild(refnum);
}

// Parses a level-list SET value into mask and writes its normalised text back.
void set_mask_from_var(builtin_variable *value, Mask *mask, const char *who) {
  // The text is parsed before it is replaced: mask_to_str writes the accepted levels back over
  // value->string, so the variable shows what is in force and not what was typed. Words that
  // str_to_mask refuses are collected in rejects and reported under the name in who.
  char *rejects = nullptr;
  str_to_mask(mask, value->string, &rejects);
  standard_level_warning(who, &rejects);
  malloc_strcpy(&value->string, mask_to_str(mask));
}

void set_optional_mask(builtin_variable *value, Mask **mask, const char *who) {
  // An unset variable drops the mask altogether. The allocation further down is chosen by a null
  // pointer, so *mask has to be null again before a later value arrives.
  if (!value->string) {
    new_free(mask);
    return;
  }
  if (!*mask) {
    *mask = static_cast<Mask *>(new_malloc(sizeof(Mask)));
    // new_malloc is asked only for raw bytes, so the mask is set to a known empty state before the
    // level list is parsed into it.
    mask_set(*mask, LEVEL_NONE);
  }
  set_mask_from_var(value, *mask, who);
}

}  // namespace

// ---- Entries ------------------------------------------------------------------------------------

int64_t add_to_lastlog(int window, const char *line) {
  // Appends the line at the newest end and returns its refnum, the key that dont_need_lastlog_item
  // later looks up. Level and target come from the current output context, so that context must be
  // set before the call. The entry is stored whatever its level; the window's mask decides only
  // whether it is visible and counted.
  int refnum = get_window_refnum(window);
  auto *item = static_cast<lastlog_stru *>(new_malloc(sizeof(lastlog_stru)));
  std::memset(item, 0, sizeof *item);
  item->refnum = global_lastlog_refnum++;
  item->older = lastlog_newest;
  item->level = get_who_level();
  malloc_strcpy(&item->msg, line);
  malloc_strcpy(&item->target, get_who_from());
  item->window = refnum;
  time_t now = time_now();
  item->created = static_cast<int32_t>(now);
  // Zero turns expiry off and leaves expires at 0 from the memset, which do_expire_lastlog_entries
  // skips. Otherwise the entry gets a timer with the same delay. The cast drops the fraction: with
  // now at 1000 and a delay of 2.5, expires is 1002, so the entry is already due when a timer
  // fires at 1002.5.
  if (output_expires_after != 0) {
    item->expires = static_cast<int32_t>(static_cast<double>(now) + output_expires_after);
    add_timer(0, "", output_expires_after, 1, do_expire_lastlog_entries, nullptr, nullptr,
              kGeneralTimer, -1, 0, 0);
  }

  // The old newest entry is linked forward before lastlog_newest moves on, since that pointer is
  // the only way to reach it here. In an empty list there is nothing to link, and the new entry
  // becomes both ends.
  if (lastlog_newest) {
    if (lastlog_newest->dead) panic(1, "Lastlog_newest is dead");
    lastlog_newest->newer = item;
  }
  lastlog_newest = item;
  if (!lastlog_oldest) lastlog_oldest = item;

  WindowStru *win = get_window_by_refnum_direct(refnum);
  // An entry outside the window's mask stays in the list with visible at 0. It does not add to
  // lastlog_size and starts no trimming, which is how the LASTLOG command keeps its own output
  // from pushing out the lines it searches.
  if (win && mask_isset(&win->lastlog_mask, item->level) == 1) {
    item->visible = 1;
    win->lastlog_size++;
    trim_lastlog(refnum);
  }
  item->needed = 1;
  return item->refnum;
}

// The one place where entries leave the list. The ends are moved first, the window's count is
// lowered while window and visible can still be read, then the neighbours are joined and the
// memory goes last. The pointer is invalid afterwards, so callers save item->newer beforehand.
void remove_lastlog_item(lastlog_stru *item) {
  if (item->dead) panic(1, "Lastlog item is already dead.");
  if (item == lastlog_oldest) {
    if (item->older)
      panic(1, "Oldest lastlog item %jd has older item %jd", static_cast<intmax_t>(item->refnum),
            static_cast<intmax_t>(item->older->refnum));
    lastlog_oldest = item->newer;
  }
  if (item == lastlog_newest) {
    if (item->newer)
      panic(1, "Newest lastlog item %jd has newer item %jd", static_cast<intmax_t>(item->refnum),
            static_cast<intmax_t>(item->newer->refnum));
    lastlog_newest = item->older;
  }
  if (item->visible) set_window_lastlog_size_decr(item->window);
  if (item->older) item->older->newer = item->newer;
  if (item->newer) item->newer->older = item->older;
  item->older = item->newer = nullptr;
  item->dead = 1;
  new_free(&item->msg);
  new_free(&item->target);
  new_free(&item);
}

void trim_lastlog(int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return;
  int refnum = static_cast<int>(win->refnum);
  // Walks from the oldest entry and stops as soon as the count fits. Invisible entries of the
  // window met on the way go too, without lowering the count: with a size of 5, a maximum of 3 and
  // the entries visible, invisible, visible, and three more visible, the first three are removed
  // and the size ends at 3.
  for (lastlog_stru *item = lastlog_oldest; item && win->lastlog_size > win->lastlog_max;) {
    lastlog_stru *next = item->newer;
    if (item->window == refnum) remove_lastlog_item(item);
    item = next;
  }
}

void truncate_lastlog(int window) {
  int refnum = get_window_refnum(window);
  for (lastlog_stru *item = lastlog_oldest; item;) {
    lastlog_stru *next = item->newer;
    if (item->window == refnum) remove_lastlog_item(item);
    item = next;
  }
}

// Keeps the entry in the lastlog, where it can still be searched, but stops
// reconstitute_scrollback from putting it back on the window. An unknown refnum changes nothing.
void dont_need_lastlog_item(int window, int64_t refnum) {
  int win = get_window_refnum(window);
  for (lastlog_stru *item = lastlog_oldest; item; item = item->newer) {
    if (item->window == win && item->refnum == refnum) {
      item->needed = 0;
      return;
    }
  }
}

void clear_level_from_lastlog(int window, const Mask *levels) {
  clear_lastlog_items(
      window, [levels](lastlog_stru *item) { return mask_isset(levels, item->level) == 1; });
}

void clear_regex_from_lastlog(int window, const char *regex) {
  if (!regex) return;
  Regex re(regex);
  // An expression that did not compile must not reach regexec, so this returns before any entry is
  // looked at and the lastlog stays as it was.
  if (!re.ok()) {
    yell("clear_regex_from_lastlog: could not compile regex regcomp(%s) returned %d (%s)", regex,
         re.code(), re.error.c_str());
    return;
  }
  clear_lastlog_items(window, [&re](lastlog_stru *item) { return re.matches(item->msg); });
}

// Derives the count from the entries themselves, by the same rule that add_to_lastlog uses for
// lastlog_size: owned by the window and visible. It only reports the number and stores nothing.
int recount_window_lastlog(int window) {
  int refnum = get_window_refnum(window), count = 0;
  for (lastlog_stru *item = lastlog_oldest; item; item = item->newer)
    if (item->window == refnum && item->visible) count++;
  return count;
}

void move_all_lastlog(int oldwin, int newwin) {
  move_lastlog_items(oldwin, newwin, [](lastlog_stru *) { return true; });
}

// A result of 0 or more from stristr counts as found, so text at the very start of the line,
// position 0, matches too. A null string returns before either window is marked for a rebuild.
void move_lastlog_item_by_string(int oldwin, int newwin, const char *str) {
  if (!str) return;
  move_lastlog_items(oldwin, newwin,
                     [str](lastlog_stru *item) { return stristr(item->msg, str) >= 0; });
}

void move_lastlog_item_by_target(int oldwin, int newwin, const char *target) {
  // An entry without a target is never picked, and a null target picks none at all, though both
  // windows are still marked for a rebuild.
  move_lastlog_items(oldwin, newwin, [target](lastlog_stru *item) {
    return item->target && target && my_stricmp(item->target, target) == 0;
  });
}

void move_lastlog_item_by_level(int oldwin, int newwin, const Mask *levels) {
  move_lastlog_items(oldwin, newwin,
                     [levels](lastlog_stru *item) { return mask_isset(levels, item->level) == 1; });
}

void move_lastlog_item_by_regex(int oldwin, int newwin, const char *regex) {
  if (!regex) return;
  Regex re(regex);
  if (!re.ok()) {
    say("Regular expression [%s] does not compile: %s", regex, re.error.c_str());
    return;
  }
  move_lastlog_items(oldwin, newwin, [&re](lastlog_stru *item) { return re.matches(item->msg); });
}

// Goes from oldest to newest so that the lines are added in the order they were logged. It asks
// for needed and not for visible, so lines outside the lastlog mask return as well. Each line is
// passed on with its entry's refnum.
void reconstitute_scrollback(int window) {
  int refnum = get_window_refnum(window);
  for (lastlog_stru *item = lastlog_oldest; item; item = item->newer)
    if (item->window == refnum && item->needed)
      add_to_window_scrollback(refnum, item->msg, item->refnum);
}

int do_expire_lastlog_entries(void *) {
  time_t now = time_now();
  for (lastlog_stru *item = lastlog_oldest; item;) {
    lastlog_stru *next = item->newer;
    // An expires of 0 means that the entry has no end. The window is marked before the removal
    // because item->window can't be read once the entry is freed. One call removes every entry
    // that is due, so a later timer may find nothing left to do.
    if (item->expires > 0 && item->expires <= now) {
      mark_rebuild(item->window);
      remove_lastlog_item(item);
    }
    item = next;
  }
  return 0;
}

Mask real_lastlog_mask() {
  return lastlog_mask;
}

Mask real_notify_mask() {
  return notify_mask;
}

// ---- SET callbacks ------------------------------------------------------------------------------

void set_lastlog_mask(builtin_variable *value) {
  set_mask_from_var(value, &lastlog_mask, "/SET LASTLOG_LEVEL");
  // The global mask and the mask of the window found under 0 are set together, so the new levels
  // apply to that window at once; the masks of other windows are not changed here.
  if (WindowStru *win = get_window_by_refnum_direct(0)) win->lastlog_mask = lastlog_mask;
}

void set_notify_mask(builtin_variable *value) {
  set_mask_from_var(value, &notify_mask, "/SET NOTIFY_LEVEL");
  if (WindowStru *win = get_window_by_refnum_direct(0)) win->notify_mask = notify_mask;
}

void set_current_window_mask(builtin_variable *value) {
  set_mask_from_var(value, &current_window_mask, "/SET CURRENT_WINDOW_LEVEL");
}

void set_new_server_lastlog_mask(builtin_variable *value) {
  set_optional_mask(value, &new_server_lastlog_mask, "/SET NEW_SERVER_LASTLOG_LEVEL");
}

void set_old_server_lastlog_mask(builtin_variable *value) {
  set_optional_mask(value, &old_server_lastlog_mask, "/SET OLD_SERVER_LASTLOG_LEVEL");
}

// The bound is raised to twice the body before trimming: trimming to the smaller requested value
// first would throw away lines that the raised bound keeps room for.
void set_lastlog_size(builtin_variable *value) {
  int cursor = 0;
  while (traverse_all_windows2(&cursor)) {
    WindowStru *win = get_window_by_refnum_direct(cursor);
    if (!win) continue;
    // Example: a body of 24 lines gives a floor of 48, so a request of 10 sets lastlog_max to 48
    // and the variable is raised to 48 as well. A request of 500 is above the floor and is taken
    // as it is.
    int floor = 2 * win->display_lines;
    win->lastlog_max = value->integer < floor ? floor : value->integer;
    trim_lastlog(cursor);
    window_scrollback_needs_rebuild(cursor);
    if (value->integer < floor) value->integer = floor;
  }
}

// ---- The LASTLOG command ------------------------------------------------------------------------

namespace {

constexpr int kAllLines = 2147483647;

// The defaults stand for options that were not given. -1 is used where 0 has a meaning of its own:
// a maximum of 0 prints nothing, while -1 sets no limit.
struct LastlogQuery {
  bool header = true;
  int number = kAllLines;  // how many eligible entries back to look
  int skip = -1;           // -1: no skip count given
  int maximum = -1;        // -1: no limit
  int before = -1, after = 0;
  const char *separator = "----";
  bool reverse = false;
  Mask mask{};  // empty: every level
  const char *pattern = nullptr, *regex = nullptr, *ignore = nullptr, *regignore = nullptr;
  const char *target = nullptr;
  int mangler = 0;
  const char *rewrite = nullptr;
  const char *file = nullptr;
  int window = 0;  // internal refnum searched
  bool this_server = false, global = false;
};

// Puts the window's lastlog mask and the output context back on every way out of the command.
class LastlogRun {
 public:
  // Takes the copy of the mask before clearing it. With the mask at LEVEL_NONE, the lines that the
  // command prints are logged as invisible, so they neither turn up in the search nor trim older
  // entries.
  explicit LastlogRun(WindowStru *win)
      : refnum_(static_cast<int>(win->refnum)),
        mask_(win->lastlog_mask),
        context_(MESSAGE_SETALL(refnum_, nullptr, LEVEL_OTHER)) {
    mask_set(&win->lastlog_mask, LEVEL_NONE);
  }
  // While a panic unwinds, contexts pushed inside the command may still be open above ours;
  // popping then would panic again, so the recovery point releases them all instead.
  ~LastlogRun() {
    // The window is looked up again by refnum and not through a saved pointer, since it may have
    // gone while the command ran.
    if (WindowStru *win = get_window_by_refnum_direct(refnum_)) win->lastlog_mask = mask_;
    if (std::uncaught_exceptions() == 0) pop_message_from(context_);
  }
  LastlogRun(const LastlogRun &) = delete;
  LastlogRun &operator=(const LastlogRun &) = delete;

 private:
  int refnum_;
  Mask mask_;
  int context_;
};

// A numeric option's argument: false after saying why it is missing or bad.
bool numeric_arg(char **args, const char *option, int *out) {
  char *word = universal_next_arg_count(*args, args, 1, 1, 1, "\"");
  if (!word || !is_number(word)) {
    say("LASTLOG %s requires a numerical argument.", option);
    return false;
  }
  long n = std::strtol(word, nullptr, 10);
  if (n < 0) {
    say("LASTLOG %s argument must be a positive number.", option);
    return false;
  }
  *out = n > kAllLines ? kAllLines : static_cast<int>(n);
  return true;
}

// "-CONTEXT 2,3" or "-CONTEXT 2": false after saying why it is bad.
bool context_arg(char **args, LastlogQuery *q) {
  char *word = universal_next_arg_count(*args, args, 1, 1, 1, "\"");
  char *end = nullptr;
  long before = word ? std::strtol(word, &end, 10) : 0;
  long after = before;
  bool ok = word && end != word;
  // For "2,3" strtol stops at the comma and the second call reads 3, giving 2 before and 3 after.
  // For "2" the value serves both sides. "2," fails because no digits follow the comma, and "2x"
  // fails because text is left over. Negative counts become 0.
  if (ok && *end == ',') {
    char *second = end + 1;
    after = std::strtol(second, &end, 10);
    ok = end != second;
  }
  if (!ok || *end) {
    say("LASTLOG -CONTEXT requires a numeric argument.");
    return false;
  }
  q->before = before < 0 ? 0 : static_cast<int>(std::min<long>(before, kAllLines));
  q->after = after < 0 ? 0 : static_cast<int>(std::min<long>(after, kAllLines));
  return true;
}

// A text option's argument; false after saying "LASTLOG %s requires an argument." when `needed`.
bool text_arg(char **args, const char *option, const char **out, bool needed) {
  // With needed false, a missing word leaves *out as it was, so -SEPARATOR keeps "----" and
  // -REWRITE keeps the value taken from the LASTLOG_REWRITE variable.
  char *word = universal_next_arg_count(*args, args, 1, 1, 1, "\"");
  if (!word && needed) {
    say("LASTLOG %s requires an argument.", option);
    return false;
  }
  if (word) *out = word;
  return true;
}

// "-NAME" or "--NAME" with a level name: adds it to (removes it from) the mask. Adding NONE
// empties the mask and adding ALL fills it; removing them does the reverse.
bool level_flag(const char *word, LastlogQuery *q) {
  // For "--NAME" both dashes are skipped and the level is removed. A bare name part, as in "--"
  // alone, would give an empty string, which is turned into -1 and not looked up.
  bool remove = word[1] == '-';
  const char *name = word + (remove ? 2 : 1);
  int level;
  if (!my_stricmp(name, "NONE"))
    level = LEVEL_NONE;
  else if (!my_stricmp(name, "ALL"))
    level = LEVEL_ALL;
  else
    level = *name ? str_to_level(name) : -1;
  if (level < 0) {
    say("Unknown flag: %s", word);
    return false;
  }
  if (remove)
    mask_unset(&q->mask, level);
  else
    mask_set(&q->mask, level);
  return true;
}

enum LastlogOption {
  kLiteral,
  kRegex,
  kIgnore,
  kRegignore,
  kTarget,
  kMaximum,
  kMangle,
  kSkip,
  kNumber,
  kContext,
  kFile,
  kSeparator,
  kReverse,
  kAll,
  kNoneLevels,
  kRewrite,
  kWindow,
  kThisServer,
  kGlobal,
};

// In this order a word picks the first option it is a prefix of ("-R" is -REGEX).
// clang-format off
const struct {
  // The order of the rows settles ambiguous prefixes: "-RE" picks -REGEX, "-REGI" reaches
  // -REGIGNORE and "-REV" reaches -REVERSE. A new row placed early can take over a short form from
  // those after it.
  const char *name;
  LastlogOption option;
} lastlog_options[] = {
    {"-LITERAL", kLiteral}, {"-REGEX", kRegex}, {"-IGNORE", kIgnore},
    {"-REGIGNORE", kRegignore}, {"-TARGET", kTarget}, {"-MAXIMUM", kMaximum},
    {"-MANGLE", kMangle}, {"-SKIP", kSkip}, {"-NUMBER", kNumber}, {"-CONTEXT", kContext},
    {"-FILE", kFile}, {"-SEPARATOR", kSeparator}, {"-REVERSE", kReverse}, {"-ALL", kAll},
    {"--ALL", kNoneLevels}, {"-REWRITE", kRewrite}, {"-WINDOW", kWindow},
    {"-THIS_SERVER", kThisServer}, {"-GLOBAL", kGlobal},
};
// clang-format on

// One option word (and its argument); false when the command is to end.
bool lastlog_option(const char *word, char **args, LastlogQuery *q) {
  size_t len = std::strlen(word);
  for (const auto &row : lastlog_options) {
    // The length test keeps a word longer than the option from counting as its prefix. Words that
    // match no row fall through to level_flag, so an option name also hides any level whose flag
    // is a prefix of it.
    if (my_strnicmp(word, row.name, len) != 0 || len > std::strlen(row.name)) continue;
    switch (row.option) {
      case kLiteral:
        return text_arg(args, "-LITERAL", &q->pattern, true);
      case kRegex:
        return text_arg(args, "-REGEX", &q->regex, true);
      case kIgnore:
        return text_arg(args, "-IGNORE", &q->ignore, true);
      case kRegignore:
        return text_arg(args, "-REGIGNORE", &q->regignore, true);
      case kTarget:
        return text_arg(args, "-TARGET", &q->target, true);
      case kMaximum:
        return numeric_arg(args, "-MAXIMUM", &q->maximum);
      case kSkip:
        return numeric_arg(args, "-SKIP", &q->skip);
      case kNumber:
        return numeric_arg(args, "-NUMBER", &q->number);
      case kContext:
        return context_arg(args, q);
      case kMangle: {
        const char *keywords = nullptr;
        text_arg(args, "-MANGLE", &keywords, false);
        q->mangler = parse_mangle(keywords, q->mangler, nullptr);
        return true;
      }
      case kFile:
        return text_arg(args, "-FILE", &q->file, false);
      case kSeparator:
        return text_arg(args, "-SEPARATOR", &q->separator, false);
      case kRewrite:
        return text_arg(args, "-REWRITE", &q->rewrite, false);
      case kReverse:
        q->reverse = true;
        return true;
      case kAll:
        mask_set(&q->mask, LEVEL_ALL);
        return true;
      case kNoneLevels:
        mask_set(&q->mask, LEVEL_NONE);
        return true;
      case kThisServer:
        q->this_server = true;
        return true;
      case kGlobal:
        q->global = true;
        return true;
      case kWindow: {
        char *name = universal_next_arg_count(*args, args, 1, 1, 1, "\"");
        int refnum = name ? lookup_window(name) : -1;
        // q->window is set only from a refnum of at least 1, so a missing or unknown window ends
        // the command and never reaches the lookup of the searched window.
        if (refnum < 1) {
          say("LASTLOG -WINDOW %s is not a valid window name or number", name ? name : "");
          return false;
        }
        q->window = refnum;
        return true;
      }
    }
  }
  return level_flag(word, q);
}

// A word without a leading "-": the number of lines, then the skip count, else the pattern.
bool lastlog_plain_word(char *word, bool *have_number, LastlogQuery *q) {
  // For "10 5 foo" the number becomes 10, the skip 5 and the pattern foo. Once both counts are
  // taken, a further number is a pattern. A skip given earlier by -SKIP counts as taken, but
  // -NUMBER does not set have_number, so a plain number after it replaces its value. The last
  // pattern wins.
  if (!is_number(word) || (*have_number && q->skip != -1)) {
    q->pattern = word;
    return true;
  }
  long n = std::strtol(word, nullptr, 10);
  if (n < 0) {
    yell("LASTLOG requires a positive number argument.");
    return false;
  }
  int value = n > kAllLines ? kAllLines : static_cast<int>(n);
  if (!*have_number) {
    q->number = value;
    *have_number = true;
  } else {
    q->skip = value;
  }
  return true;
}

void lastlog_summary(const LastlogQuery &q) {
  auto shown = [](const char *s) { return s ? s : "<none>"; };
  yell("Lastlog summary status:");
  yell("Pattern: [%s]", shown(q.pattern));
  yell("Regex: [%s]", shown(q.regex));
  yell("Ignore: [%s]", shown(q.ignore));
  yell("Target: [%s]", shown(q.target));
  yell("Header: %d", q.header ? 1 : 0);
  yell("Reverse: %d", q.reverse ? 1 : 0);
  yell("Skip: %d", q.skip);
  yell("Number: %d", q.number);
  yell("Max: %d", q.maximum);
  yell("Mask: %s", mask_to_str(&q.mask));
  yell("Before/After: %d/%d", q.before, q.after);
  yell("Separator: %s", q.separator);
  yell("All Windows This Server: %d", q.this_server ? 1 : 0);
  yell("All Windows Globally: %d", q.global ? 1 : 0);
}

// The search and display of one run, over the entries in the order they are shown.
class LastlogSearch {
 public:
  // Keeps a reference to the query, which must outlive the search. Pattern and ignore text are
  // wrapped in stars, so they match anywhere in a line: "foo" is searched as "*foo*".
  explicit LastlogSearch(const LastlogQuery &q) : q_(q) {
    server_ = get_window_server(q.window);
    if (q.pattern) pattern_ = std::string("*") + q.pattern + "*";
    if (q.ignore) ignore_ = std::string("*") + q.ignore + "*";
  }

  // Compiles the two expressions; false after yelling the compiler's message.
  bool compile() {
    // Must run before run(): matches() treats an empty slot as no filter, so an expression that
    // was never compiled would be left out of the search. emplace builds each Regex in place
    // because it can't be copied.
    for (auto [expr, slot] : {std::pair{q_.regex, &regex_}, std::pair{q_.regignore, &regignore_}}) {
      if (!expr) continue;
      slot->emplace(expr);
      if (!(*slot)->ok()) {
        yell("%s", (*slot)->error.c_str());
        return false;
      }
    }
    return true;
  }

  // Shows the selected lines through file_put_it on fp (null: the screen).
  void run(FILE *fp) {
    fp_ = fp;
    std::vector<lastlog_stru *> range = select_range();
    int skip = q_.skip, maximum = q_.maximum;
    bool context = q_.before > 0 || q_.after > 0;
    long last_printed = -1, after_left = 0;
    // Prints range[i] unless the maximum is used up; false when the walk is to stop.
    auto print = [&](long i) {
      if (maximum == 0) return false;
      if (maximum > 0) maximum--;
      if (context && last_printed >= 0 && i != last_printed + 1)
        file_put_it(fp_, "%s", q_.separator);
      show(range[static_cast<size_t>(i)]);
      last_printed = i;
      return true;
    };
    for (long i = 0; i < static_cast<long>(range.size()); i++) {
      if (skip > 0) {
        skip--;
        last_printed = i;  // context never reaches back into skipped lines
        continue;
      }
      if (matches(range[static_cast<size_t>(i)])) {
        if (maximum == 0) return;
        if (q_.before > 0) {
          long first = i, found = 0;
          for (long j = i - 1; j > last_printed && found < q_.before; j--) {
            if (!level_ok(range[static_cast<size_t>(j)])) continue;
            first = j;
            found++;
          }
          for (long j = first; j < i; j++)
            if (level_ok(range[static_cast<size_t>(j)]) && !print(j)) return;
        }
        if (!print(i)) return;
        after_left = q_.after;
      } else if (after_left > 0) {
        after_left--;
        if (!print(i)) return;
      }
    }
  }

 private:
  // Visible, and of the window searched (or of its server, or of any).
  bool belongs(const lastlog_stru *item) const {
    if (!item->visible) return false;
    if (q_.global || item->window == q_.window) return true;
    return q_.this_server && get_window_by_refnum_direct(item->window) &&
           get_window_server(item->window) == server_;
  }
  bool level_ok(const lastlog_stru *item) const {
    // A mask that reports LEVEL_NONE is empty and accepts every level, so a query without level
    // flags is not limited by level.
    return mask_isset(&q_.mask, LEVEL_NONE) == 1 || mask_isset(&q_.mask, item->level) == 1;
  }

  // The entries passed over never enter the range: another window's and invisible ones.
  std::vector<lastlog_stru *> select_range() const {
    std::vector<lastlog_stru *> range;
    int counted = 0;
    for (lastlog_stru *item = lastlog_newest; item; item = item->older) {
      if (!belongs(item)) continue;
      range.push_back(item);
      // Only entries of an accepted level count towards the number, but the others stay in the
      // range. With a number of 3 and the newest levels being wanted, wanted, other, wanted, the
      // range holds four entries.
      if (level_ok(item) && ++counted == q_.number) break;
    }
    // Entries are collected from the newest back and turned round for normal display. With
    // -REVERSE the order stays newest first, so the context "before" a match is then made of newer
    // lines.
    if (!q_.reverse) std::reverse(range.begin(), range.end());
    return range;
  }

  std::string text_of(const lastlog_stru *item) const {
    if (!q_.mangler) return item->msg;
    char *mangled = new_normalize_string(item->msg, 1, q_.mangler);  // text, as the window takes it
    std::string text = mangled;
    new_free(&mangled);
    return text;
  }

  bool matches(const lastlog_stru *item) const {
    if (!level_ok(item)) return false;
    std::string text = text_of(item);
    if (q_.pattern && !wild_match(pattern_.c_str(), text.c_str())) return false;
    if (q_.ignore && wild_match(ignore_.c_str(), text.c_str())) return false;
    if (regex_ && !regex_->matches(text.c_str())) return false;
    if (regignore_ && regignore_->matches(text.c_str())) return false;
    // The target is not wrapped in stars like the pattern, so it has to match as a whole unless
    // the user writes wildcards. An entry without a target fails whenever one is asked for.
    if (q_.target && (!item->target || !wild_match(q_.target, item->target))) return false;
    return true;
  }

  void show(const lastlog_stru *item) const {
    std::string text = text_of(item);
    if (!q_.rewrite) {
      file_put_it(fp_, "%s", text.c_str());
      return;
    }
    char *args = nullptr;
    // Builds the words that the rewrite text sees as its arguments: refnum, creation time, window,
    // level, three dots, target and then the text. Words are counted by position, so a missing
    // target or an empty text is given as "." to keep those behind it in place.
    malloc_sprintf(&args, "%" PRId64 " %ld %ld %ld . . . %s %s", item->refnum,
                   static_cast<long>(item->created),
                   static_cast<long>(get_window_user_refnum(item->window)),
                   static_cast<long>(item->level), item->target ? item->target : ".",
                   text.empty() ? "." : text.c_str());
    char *expanded = expand_alias(q_.rewrite, args);
    file_put_it(fp_, "%s", expanded);
    new_free(&expanded);
    new_free(&args);
  }

  const LastlogQuery &q_;
  FILE *fp_ = nullptr;
  int server_;
  std::string pattern_, ignore_;
  std::optional<Regex> regex_, regignore_;
};

}  // namespace

void lastlog(const char *, char *args, const char *) {
  WindowStru *win = get_window_by_refnum_direct(0);
  if (!win) return;
  // Created before any word is parsed, so that every early return below restores the mask and the
  // output context.
  LastlogRun run(win);

  LastlogQuery q;
  q.window = static_cast<int>(win->refnum);
  // The variable supplies the default rewrite and is read before the options, so that -REWRITE can
  // override it.
  q.rewrite = get_string_var(LASTLOG_REWRITE_VAR);
  bool have_number = false;
  while (char *word = universal_next_arg_count(args, &args, 1, 1, 1, "\"")) {
    if (!std::strcmp(word, "-")) {
      q.header = false;
    } else if (word[0] == '-') {
      if (!lastlog_option(word, &args, &q)) return;
    } else if (!lastlog_plain_word(word, &have_number, &q)) {
      return;
    }
  }

  WindowStru *searched = get_window_by_refnum_direct(q.window);
  if (q.skip != -1 && (q.skip > searched->lastlog_size || q.number <= 0)) return;
  if (q.maximum == 0) return;

  LastlogSearch search(q);
  if (!search.compile()) return;
  if (x_debug & kXdebugLastlog) lastlog_summary(q);

  // Closed on every way out, also when a rewrite's script panics.
  std::unique_ptr<FILE, int (*)(FILE *)> file(nullptr, std::fclose);
  if (q.file) {
    char path[kPathBufferSize];
    if (normalize_new_filename(q.file, path) != 0) {
      say("LASTLOG: %s contains an invalid path", q.file);
      return;
    }
    file.reset(std::fopen(path, "ae"));
    if (!file) {
      say("Couldn't open output file");
      return;
    }
  }

  char *banner_text = output_banner();
  std::string banner = banner_text;
  new_free(&banner_text);
  if (q.header) file_put_it(file.get(), "%s Lastlog:", banner.c_str());
  search.run(file.get());
  if (q.header) file_put_it(file.get(), "%s End of Lastlog", banner.c_str());
}

// ---- $lastlog() and $line() ---------------------------------------------------------------------

char *function_lastlog(char *input) {
  char *rest = input;
  char *window = universal_next_arg_count(rest, &rest, 1, 1, 0, "\"");
  char *pattern = universal_next_arg_count(rest, &rest, 1, 1, 1, "\"");
  int refnum = window ? lookup_window(window) : -1;
  if (!pattern || !rest || !*rest || refnum < 1) return malloc_strcdup(1, "");

  Mask levels;
  char *rejects = nullptr;
  str_to_mask(&levels, rest, &rejects);
  standard_level_warning("$lastlog()", &rejects);

  char *result = nullptr;
  int counter = 0;
  for (lastlog_stru *item = lastlog_newest; item; item = item->older) {
    if (item->window != refnum || !item->visible) continue;
    // Counts each visible entry of the window, matching or not, with the newest as 1. $line()
    // counts the same way, so a number returned here names the same line there until the window's
    // visible entries change. The numbers come out in rising order, newest line first.
    counter++;
    if (mask_isset(&levels, item->level) == 1 && wild_match(pattern, item->msg)) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", counter);
      malloc_strcat_word(&result, " ", number, 0);
    }
  }
  return result ? result : malloc_strcdup(1, "");
}

char *function_line(char *input) {
  char *rest = input;
  char *count = universal_next_arg_count(rest, &rest, 1, 1, 0, "\"");
  bool want_level = false, want_time = false;
  const char *window = "0";
  while (char *word = universal_next_arg_count(rest, &rest, 1, 1, 1, "\"")) {
    if (!my_stricmp(word, "-LEVEL"))
      want_level = true;
    else if (!my_stricmp(word, "-TIME"))
      want_time = true;
    else
      window = word;
  }
  long n = count && is_number(count) ? std::strtol(count, nullptr, 10) : 0;
  int refnum = lookup_window(window);
  if (n < 1 || refnum < 1) return malloc_strcdup(1, "");

  for (lastlog_stru *item = lastlog_newest; item; item = item->older) {
    // The tests run from left to right, so n drops only for visible entries of this window. With n
    // at 2, the newest entry lowers it to 1 and is passed over, and the next lowers it to 0 and is
    // returned. If n exceeds the number of such entries, the walk ends and the result is empty.
    if (item->window != refnum || !item->visible || --n > 0) continue;
    char *result = malloc_strcdup(1, item->msg);
    if (want_level) malloc_strcat_word(&result, " ", level_to_str(item->level), 0);
    if (want_time) {
      char when[24];
      std::snprintf(when, sizeof when, "%ld", static_cast<long>(item->created));
      malloc_strcat_word(&result, " ", when, 0);
    }
    return result;
  }
  return malloc_strcdup(1, "");
}
