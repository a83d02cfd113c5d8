// The LOG log files: the records, the LOG command, add_to_logs and $logctl().
#include "logfiles.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "display_line.h"
#include "dstring.h"
#include "levels.h"
#include "list.h"
#include "numbers.h"
#include "output.h"
#include "server.h"
#include "sessionlog.h"
#include "vars.h"
#include "wildcard.h"
#include "window.h"
#include "words.h"

namespace {

inline constexpr int kMaxLogServers = 32;
inline constexpr int kAllServers = -2;
inline constexpr int kEmptySlot = -1;

enum LogType { kTargets = 0, kWindows = 1, kServers = 2 };
const char *const logtype[] = {"TARGETS", "WINDOWS", "SERVERS"};

struct Logfile {
  Logfile *next;
  int refnum;
  char *name;                   // unique among logs; null once removed with NAME -
  char *filename;               // null until FILENAME
  FILE *log;                    // open while active
  int servref;                  // the server of a TARGETS log; -2 = every server
  int type;                     // LogType
  list_stru *targets;           // nicks, channels (TARGETS) or window descriptions (WINDOWS)
  int refnums[kMaxLogServers];  // servers of a SERVERS log; -1 = empty slot, -2 = every server
  Mask level;
  char *rewrite;
  int mangle;
  char *mangle_desc;
  int active;
  time_t activity;  // the last line written, or the last switch
};

Logfile *logfiles = nullptr;  // in creation order
int logref = 1;               // the next refnum; refnums start at 1
int last_created = -1;

// ---- Records ------------------------------------------------------------------------------------

Logfile *new_logfile() {
  auto *log = static_cast<Logfile *>(new_malloc(sizeof(Logfile)));
  std::memset(log, 0, sizeof *log);
  log->refnum = logref++;
  last_created = log->refnum;
  malloc_strcpy(&log->name, std::to_string(log->refnum).c_str());
  log->servref = from_server;
  log->type = kTargets;
  for (int &slot : log->refnums) slot = kEmptySlot;
  mask_set(&log->level, LEVEL_ALL);
  log->activity = time(nullptr);
  Logfile **end = &logfiles;
  while (*end) end = &(*end)->next;
  *end = log;
  return log;
}

void clear_targets(Logfile *log) {
  while (list_stru *item = log->targets) {
    log->targets = item->next;
    new_free(&item->name);
    new_free(&item);
  }
  for (int &slot : log->refnums) slot = kEmptySlot;
}

void delete_logfile(Logfile *log) {
  for (Logfile **link = &logfiles; *link; link = &(*link)->next)
    if (*link == log) {
      *link = log->next;
      break;
    }
  if (log->log) do_log(0, "", &log->log);
  clear_targets(log);
  for (char **text : {&log->name, &log->filename, &log->rewrite, &log->mangle_desc}) new_free(text);
  new_free(&log);
}

Logfile *log_by_refnum(int refnum) {
  for (Logfile *log = logfiles; log; log = log->next)
    if (log->refnum == refnum) return log;
  return nullptr;
}

Logfile *get_log_by_desc(const char *desc) {
  if (!desc || !*desc) return nullptr;
  if (is_number(desc)) return log_by_refnum(static_cast<int>(my_atol(desc)));
  for (Logfile *log = logfiles; log; log = log->next)
    if (log->name && !my_stricmp(log->name, desc)) return log;
  return nullptr;
}

std::string log_name(const Logfile *log) {
  return log->name ? log->name : std::to_string(log->refnum);
}

std::string server_text(const Logfile *log) {
  return log->servref == kAllServers ? "ALL" : std::to_string(log->servref);
}

std::string targets_text(const Logfile *log) {
  std::string text;
  auto add = [&text](const std::string &word) {
    if (!text.empty()) text += ',';
    text += word;
  };
  if (log->type == kServers) {
    for (int slot : log->refnums)
      if (slot != kEmptySlot) add(slot == kAllServers ? "ALL" : std::to_string(slot));
  } else {
    for (list_stru *item = log->targets; item; item = item->next) add(item->name);
  }
  return text;
}

const char *or_none(const std::string &text) {
  return text.empty() ? "<NONE>" : text.c_str();
}

void open_logfile(Logfile *log) {
  do_log(1, log->filename, &log->log);
  log->active = log->log != nullptr;
  log->activity = time(nullptr);
}

void close_logfile(Logfile *log) {
  if (log->log) do_log(0, "", &log->log);
  log->active = 0;
  log->activity = time(nullptr);
}

// Adds one item; false (said) when it was there already or there is no room.
void add_target(Logfile *log, const char *item) {
  if (log->type == kServers) {
    int server = !my_stricmp(item, "ALL") ? kAllServers : static_cast<int>(my_atol(item));
    for (int slot : log->refnums)
      if (slot == server) {
        say("%s already on log refnum list", item);
        return;
      }
    for (int &slot : log->refnums)
      if (slot == kEmptySlot) {
        slot = server;
        say("Added %d to log name list", server);
        return;
      }
    say("Could not add %d to log name list!", server);
    return;
  }
  if (find_in_list(log->targets, item)) {
    say("%s already on log name list", item);
    return;
  }
  add_to_list(&log->targets, item, nullptr);
  if (log->type == kWindows)
    say("Added %s to log window list", item);
  else
    say("Added %s to log name list", item);
}

void remove_target(Logfile *log, const char *item) {
  if (log->type == kServers) {
    int server = !my_stricmp(item, "ALL") ? kAllServers : static_cast<int>(my_atol(item));
    for (int &slot : log->refnums)
      if (slot == server) {
        slot = kEmptySlot;
        say("Removed %d to log refnum list", server);
        return;
      }
    say("%s is not on the refnum list for this log!", item);
    return;
  }
  list_stru *found = remove_from_list(&log->targets, item);
  if (!found) {
    say("%s is not on the list for this log!", item);
    return;
  }
  say("Removed %s from log target list", item);
  new_free(&found->name);
  new_free(&found);
}

// ---- The LOG options ----------------------------------------------------------------------------

char *take_word(char **args) {
  if (!args || !*args) return nullptr;
  char *word = universal_next_arg_count(*args, args, 1, 1, 1, "\"");
  return word && *word ? word : nullptr;
}

bool need_log(const Logfile *log, const char *option) {
  if (!log) say("%s: You need to specify a logfile first", option);
  return log != nullptr;
}

Logfile *logopt_activity(Logfile *log, char **) {
  if (need_log(log, "ACTIVITY")) log->activity = time(nullptr);
  return log;
}

Logfile *logopt_add(Logfile *log, char **args) {
  if (!need_log(log, "ADD")) return log;
  char *list = take_word(args);
  if (!list) {
    say("ADD: Add nicknames/channels to be logged to this file");
    return log;
  }
  for_each_comma_item(list, [log](const char *item) { add_target(log, item); });
  return log;
}

Logfile *logopt_describe(Logfile *log, char **) {
  if (!need_log(log, "DESCRIBE")) return log;
  say(" Logfile refnum %d is %s", log->refnum, log->active ? "ON" : "OFF");
  say("\t Logical name: %s", or_none(log->name ? log->name : ""));
  say("\t     Filename: %s", or_none(log->filename ? log->filename : ""));
  say("\t         Type: %s", logtype[log->type]);
  if (log->servref == kAllServers)
    say("\t       Server: ALL");
  else
    say("\t       Server: %d", log->servref);
  say("\tTarget/Refnum: %s", or_none(targets_text(log)));
  say("\t        Level: %s", mask_to_str(&log->level));
  say("\t Rewrite Rule: %s", or_none(log->rewrite ? log->rewrite : ""));
  say("\t Mangle rules: %s", or_none(log->mangle_desc ? log->mangle_desc : ""));
  return log;
}

Logfile *logopt_filename(Logfile *log, char **args) {
  if (!need_log(log, "FILENAME")) return log;
  char *name = take_word(args);
  if (!name) {
    if (log->filename)
      say("Log %s is attached to %s", log_name(log).c_str(), log->filename);
    else
      say("Log %s does not have a filename", log_name(log).c_str());
    return log;
  }
  malloc_strcpy(&log->filename, name);
  if (log->active) {
    close_logfile(log);
    open_logfile(log);
  }
  return log;
}

Logfile *logopt_kill(Logfile *log, char **) {
  if (need_log(log, "KILL")) delete_logfile(log);
  return nullptr;
}

Logfile *logopt_level(Logfile *log, char **args) {
  if (!need_log(log, "LEVEL")) return log;
  if (char *levels = take_word(args)) {
    char *rejects = nullptr;
    str_to_mask(&log->level, levels, &rejects);
    standard_level_warning("/LOG LEVEL", &rejects);
  }
  return log;
}

Logfile *logopt_list(Logfile *log, char **) {
  say("Logfiles:");
  for (Logfile *each = logfiles; each; each = each->next)
    say("Log %2d [%s] logging %s is %s, file %s server %s targets %s", each->refnum,
        log_name(each).c_str(), logtype[each->type], each->active ? "ON" : "OFF",
        or_none(each->filename ? each->filename : ""), server_text(each).c_str(),
        or_none(targets_text(each)));
  return log;
}

Logfile *logopt_mangle(Logfile *log, char **args) {
  if (!need_log(log, "MANGLE")) return log;
  char *spec = take_word(args);
  if (!spec) {
    say("MANGLE: This logfile mangles %s", or_none(log->mangle_desc ? log->mangle_desc : ""));
    return log;
  }
  char *desc = nullptr;
  log->mangle = parse_mangle(spec, log->mangle, &desc);
  new_free(&log->mangle_desc);
  log->mangle_desc = desc;
  say("MANGLE: Now mangling %s", or_none(desc ? desc : ""));
  return log;
}

Logfile *logopt_name(Logfile *log, char **args) {
  if (!need_log(log, "NAME")) return log;
  char *name = take_word(args);
  if (!name) {
    say("You must specify a name for the logfile!");
    return log;
  }
  if (!std::strcmp(name, "-")) {
    new_free(&log->name);
    return log;
  }
  Logfile *other = get_log_by_desc(name);
  if (other && other != log) {
    say("%s is not unique!", name);
    return log;
  }
  malloc_strcpy(&log->name, name);
  return log;
}

Logfile *logopt_new(Logfile *, char **) {
  return new_logfile();
}

Logfile *logopt_off(Logfile *log, char **) {
  if (!need_log(log, "OFF")) return log;
  if (!log->filename) {
    say("OFF: You need to specify a filename for this log first");
    return log;
  }
  close_logfile(log);
  return log;
}

Logfile *logopt_on(Logfile *log, char **) {
  if (!need_log(log, "ON")) return log;
  if (!log->filename) {
    say("ON: You need to specify a filename for this log first");
    return log;
  }
  open_logfile(log);
  return log;
}

Logfile *logopt_refnum(Logfile *log, char **args) {
  char *desc = take_word(args);
  Logfile *found = get_log_by_desc(desc);
  if (!found) {
    say("LOG: Invalid option: [%s]", desc ? desc : "");
    return log;
  }
  return found;
}

Logfile *logopt_remove(Logfile *log, char **args) {
  if (!need_log(log, "REMOVE")) return log;
  char *list = take_word(args);
  if (!list) {
    say("Remove: Remove nicknames/channels logged to this file");
    return log;
  }
  for_each_comma_item(list, [log](const char *item) { remove_target(log, item); });
  return log;
}

Logfile *logopt_rewrite(Logfile *log, char **args) {
  if (!need_log(log, "REWRITE")) return log;
  if (char *rewrite = take_word(args))
    malloc_strcpy(&log->rewrite, rewrite);
  else
    new_free(&log->rewrite);
  return log;
}

Logfile *logopt_server(Logfile *log, char **args) {
  if (!need_log(log, "SERVER")) return log;
  char *word = take_word(args);
  if (word && !my_stricmp(word, "ALL"))
    log->servref = kAllServers;
  else if (word && is_number(word))
    log->servref = static_cast<int>(my_atol(word));
  else
    say("/LOG SERVER: The log's server needs to be a number or ALL");
  return log;
}

Logfile *logopt_type(Logfile *log, char **args) {
  if (!need_log(log, "TYPE")) return log;
  char *word = take_word(args);
  char kind = word ? static_cast<char>(std::toupper(static_cast<unsigned char>(word[0]))) : 0;
  int type = kind == 'S' ? kServers : kind == 'W' ? kWindows : kind == 'T' ? kTargets : -1;
  if (type < 0) {
    say("TYPE: Unknown type of log");
    return log;
  }
  clear_targets(log);
  log->type = type;
  return log;
}

struct logfile_ops_T {
  const char *command;
  Logfile *(*func)(Logfile *log, char **args);
};

// clang-format off
const logfile_ops_T options[] = {
    {"ACTIVITY", logopt_activity},
    {"ADD", logopt_add},
    {"DESCRIBE", logopt_describe},
    {"FILENAME", logopt_filename},
    {"KILL", logopt_kill},
    {"LEVEL", logopt_level},
    {"LIST", logopt_list},
    {"MANGLE", logopt_mangle},
    {"NAME", logopt_name},
    {"NEW", logopt_new},
    {"OFF", logopt_off},
    {"ON", logopt_on},
    {"REFNUM", logopt_refnum},
    {"REMOVE", logopt_remove},
    {"REWRITE", logopt_rewrite},
    {"SERVER", logopt_server},
    {"TYPE", logopt_type},
    {nullptr, nullptr},
};
// clang-format on

// ---- Matching lines -----------------------------------------------------------------------------

bool names_window(const char *desc, int window) {
  WindowStru *win = get_window_by_refnum_direct(window);
  if (!win) return false;
  if (is_number(desc)) {
    long number = my_atol(desc);
    return number == static_cast<long>(win->refnum) ||
           number == static_cast<long>(win->user_refnum);
  }
  return (win->name && !my_stricmp(win->name, desc)) || (win->uuid && !my_stricmp(win->uuid, desc));
}

// How many times the line goes to the log.
int times_to_write(const Logfile *log, int window, int server, const char *target, int level) {
  if (mask_isset(&log->level, level) != 1) return 0;
  switch (log->type) {
    case kWindows:
      for (list_stru *item = log->targets; item; item = item->next)
        if (names_window(item->name, window)) return 1;
      return 0;
    case kServers: {
      int times = 0;
      for (int slot : log->refnums)
        if (slot == server || slot == kAllServers) times++;
      return times;
    }
    default:
      if (log->servref != server && log->servref != kAllServers) return 0;
      if (!log->targets) return target ? 0 : 1;
      return target && find_in_list(log->targets, target) ? 1 : 0;
  }
}

// ---- $logctl() ----------------------------------------------------------------------------------

char *result_of(const std::string &text) {
  return malloc_strcdup(1, text.c_str());
}

bool fits(const char *name, const char *word) {
  return !my_strnicmp(name, word, std::strlen(word));
}

std::string refnums_of(bool (*wanted)(const Logfile *)) {
  std::string text;
  for (Logfile *log = logfiles; log; log = log->next) {
    if (!wanted(log)) continue;
    if (!text.empty()) text += ' ';
    text += std::to_string(log->refnum);
  }
  return text;
}

std::string get_field(const Logfile *log, const char *field) {
  std::string name = field;
  if (name == "NAME") return log->name ? log->name : "";
  if (name == "FILENAME") return log->filename ? log->filename : "";
  if (name == "SERVER") return server_text(log);
  if (name == "TARGETS") return targets_text(log);
  if (name == "LEVEL") return mask_to_str(&log->level);
  if (name == "REWRITE") return log->rewrite ? log->rewrite : "";
  if (name == "MANGLE") return log->mangle_desc ? log->mangle_desc : "";
  if (name == "STATUS") return log->active ? "1" : "0";
  if (name == "TYPE") return logtype[log->type];
  if (name == "ACTIVITY") return std::to_string(static_cast<long>(log->activity));
  return "";
}

// The option handlers say what they do; $logctl() changes logs quietly.
template <typename Change>
bool quietly(Change change) {
  int old_display = swap_window_display(0);
  change();
  swap_window_display(old_display);
  return true;
}

bool set_field(Logfile *log, const char *field, char *value) {
  std::string name = field;
  char *cursor = value;
  if (name == "NAME") return quietly([&] { logopt_name(log, &cursor); });
  if (name == "FILENAME") return quietly([&] { logopt_filename(log, &cursor); });
  if (name == "SERVER") return quietly([&] { logopt_server(log, &cursor); });
  if (name == "TARGETS")
    return quietly([&] {
      clear_targets(log);
      for_each_comma_item(value, [log](const char *item) { add_target(log, item); });
    });
  if (name == "LEVEL") return quietly([&] { logopt_level(log, &cursor); });
  if (name == "REWRITE") {
    if (value && *value)
      malloc_strcpy(&log->rewrite, value);
    else
      new_free(&log->rewrite);
    return true;
  }
  if (name == "MANGLE") return quietly([&] { logopt_mangle(log, &cursor); });
  if (name == "TYPE") return quietly([&] { logopt_type(log, &cursor); });
  if (name == "STATUS") {
    int on = log->active;
    if (!value || do_boolean(value, &on)) return false;
    return quietly([&] { on ? logopt_on(log, &cursor) : logopt_off(log, &cursor); });
  }
  if (name == "ACTIVITY") return quietly([&] { log->activity = time(nullptr); });
  return false;
}

}  // namespace

// ---- Entry points -------------------------------------------------------------------------------

void close_all_logfiles() {
  for (Logfile *log = logfiles; log; log = log->next) close_logfile(log);
}

void add_to_logs(int window, int server, const char *target, int level, const char *line) {
  // A rewrite may run script code that removes logs: walk by refnum, not by pointer.
  std::vector<int> refnums;
  for (Logfile *log = logfiles; log; log = log->next) refnums.push_back(log->refnum);
  for (int refnum : refnums) {
    Logfile *log = log_by_refnum(refnum);
    if (!log || !log->log) continue;
    int times = times_to_write(log, window, server, target, level);
    for (int i = 0; i < times && (log = log_by_refnum(refnum)) && log->log; i++) {
      log->activity = time(nullptr);
      add_to_log(log->refnum, log->log, window, line, log->mangle, log->rewrite);
    }
  }
}

const char *logfile_give_up_file(FILE *fp) {
  for (Logfile *log = logfiles; log; log = log->next) {
    if (log->log != fp) continue;
    log->log = nullptr;
    log->active = 0;
    log->activity = time(nullptr);
    return log->filename ? log->filename : "";
  }
  return nullptr;
}

void logcmd(const char *, char *args, const char *) {
  Logfile *log = nullptr;
  char *rest = args;
  bool any_word = false;
  while (char *word = take_word(&rest)) {
    any_word = true;
    if (*word == '-' || *word == '/') word++;
    const logfile_ops_T *row = options;
    size_t length = std::strlen(word);
    while (row->command && (length == 0 || my_strnicmp(row->command, word, length))) row++;
    if (row->command) {
      log = row->func(log, &rest);
    } else if (Logfile *found = get_log_by_desc(word)) {
      log = found;
    } else {
      say("LOG: Invalid option: [%s]", word);
    }
  }
  if (!any_word) logopt_list(nullptr, nullptr);
}

char *logctl(char *input) {
  char *rest = input;
  char *verb = take_word(&rest);
  if (!verb) return result_of("");

  if (fits("NEW", verb)) return result_of(std::to_string(new_logfile()->refnum));
  if (fits("LAST_CREATED", verb)) return result_of(std::to_string(last_created));
  if (fits("REFNUM", verb)) {
    Logfile *log = get_log_by_desc(take_word(&rest));
    return result_of(log ? std::to_string(log->refnum) : "");
  }
  if (fits("REFNUMS", verb)) {
    char *which = take_word(&rest);
    if (!which) return result_of(refnums_of([](const Logfile *) { return true; }));
    if (fits("ACTIVE", which))
      return result_of(refnums_of([](const Logfile *log) { return log->active != 0; }));
    if (fits("INACTIVE", which))
      return result_of(refnums_of([](const Logfile *log) { return log->active == 0; }));
    return result_of("");
  }
  if (fits("ADD", verb) || fits("DELETE", verb)) {
    bool add = fits("ADD", verb);
    Logfile *log = get_log_by_desc(take_word(&rest));
    if (!log || !rest || !*rest) return result_of("");
    quietly([&] {
      for (char *rest_words = rest; char *list = take_word(&rest_words);)
        for_each_comma_item(list, [&](const char *item) {
          add ? add_target(log, item) : remove_target(log, item);
        });
    });
    return result_of("1");
  }
  if (fits("GET", verb)) {
    Logfile *log = get_log_by_desc(take_word(&rest));
    char *field = take_word(&rest);
    return result_of(log && field ? get_field(log, upper(field)) : "");
  }
  if (fits("SET", verb)) {
    Logfile *log = get_log_by_desc(take_word(&rest));
    char *field = take_word(&rest);
    return result_of(log && field && set_field(log, upper(field), rest) ? "1" : "");
  }
  if (fits("MATCH", verb) || fits("PMATCH", verb)) {
    bool pattern = fits("PMATCH", verb);
    char *text = take_word(&rest);
    std::string found;
    for (Logfile *log = logfiles; text && log; log = log->next)
      for (list_stru *item = log->targets; item; item = item->next)
        if (pattern ? wild_match(text, item->name) > 0 : !my_stricmp(text, item->name)) {
          if (!found.empty()) found += ' ';
          found += std::to_string(log->refnum);
          break;
        }
    return result_of(found);
  }
  if (fits("CURRENT", verb)) return result_of(std::to_string(current_log_refnum));
  return result_of("");
}
