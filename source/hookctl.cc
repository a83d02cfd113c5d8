// $hookctl(): scripts' direct access to the ON machinery: adding and removing hooks, reading and
// setting the fields of hooks, event lists and noise levels, and steering the running hooks.
#include "hookctl.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "arglist.h"
#include "compare.h"
#include "dstring.h"
#include "hook_records.h"
#include "numbers.h"
#include "output.h"
#include "wildcard.h"
#include "words.h"

namespace {

char *new_string(const char *text) {
  return malloc_strcdup(1, text ? text : "");
}

char *new_number(long n) {
  return new_string(intmaxtoa(n));
}

// The next word of *rest (a double-quoted word kept whole, its quotes taken off), or null.
char *next_word(char **rest) {
  if (!*rest) return nullptr;
  char *word = universal_next_arg_count(*rest, rest, 1, 1, 1, "\"");
  return word && *word ? word : nullptr;
}

char *remainder(char *rest) {
  static char empty[] = "";
  return rest ? skip_spaces(rest) : empty;
}

// A decimal number, optionally signed, and nothing else.
bool is_number_word(const char *word, long *value) {
  if (!word || !*word) return false;
  char *end = nullptr;
  *value = strtol(word, &end, 10);
  return end != word && !*end;
}

bool prefix_of(const char *word, const char *name) {
  return my_strnicmp(word, name, strlen(word)) == 0;
}

// Blank-separated numbers.
char *join_numbers(const std::vector<int> &numbers) {
  std::string text;
  for (int n : numbers) {
    if (!text.empty()) text += ' ';
    text += std::to_string(n);
  }
  return new_string(text.c_str());
}

char *join_names(const std::vector<std::string> &names) {
  std::string text;
  for (const std::string &name : names) {
    if (!text.empty()) text += ' ';
    text += name;
  }
  return new_string(text.c_str());
}

// The run `level` steps out from the innermost (0); null when fewer hooks run.
Current_hook *run_at(long level) {
  Current_hook *run = current_hook;
  for (long i = 0; run && i < level; i++) run = run->under;
  return level < 0 ? nullptr : run;
}

hook_stru *hook_by_number(long number) {
  if (number == -1) number = current_hook ? current_hook->userial : -1;
  if (number < 0 || static_cast<size_t>(number) >= hooklist.size()) return nullptr;
  return hooklist[number];
}

// The event a word names (quietly); kHookNotFound when none.
int event_of(const char *word) {
  if (!word) return kHookNotFound;
  std::string copy = word;
  return find_hook(copy.data(), nullptr, 1);
}

// A noise level by number (below noise_level_num) or name; -1 when none.
int noise_level_of(const char *word) {
  long number = 0;
  if (is_number_word(word, &number)) return number >= 0 && number < noise_level_num ? number : -1;
  for (int i = 0; i < noise_level_num; i++)
    if (!my_stricmp(word, noise_info[i].name)) return i;
  return -1;
}

// ---- ADD, LOOKUP, MATCH -------------------------------------------------------------------------

// ADD [#][']['!'][noise]type [serial] pattern body
char *hookctl_add(char *rest) {
  char *type = next_word(&rest);
  if (!type) return new_string("");
  bool has_serial = false, negated = false, flexible = false;
  int noisy = default_noise;
  for (;; type++) {
    if (*type == '#') {
      has_serial = true;
    } else if (*type == '\'') {
      flexible = true;
    } else if (*type == '!') {
      negated = true;
    } else if (int level = noise_by_identifier(*type); level >= 0) {
      noisy = level;
    } else {
      break;
    }
  }
  int which = event_of(type);
  if (which == kHookNotFound) return new_number(-1);
  int serial = 0;
  if (has_serial) {
    char *serial_word = next_word(&rest);
    if (!serial_word) return new_number(-1);
    if (!strcmp(serial_word, "+"))
      serial = hook_find_free_serial(1, 0, which);
    else if (!strcmp(serial_word, "-"))
      serial = hook_find_free_serial(-1, 0, which);
    else
      serial = atoi(serial_word);
  }
  char *pattern = next_word(&rest);
  if (!pattern) return new_number(-1);
  return new_number(
      add_hook(which, pattern, nullptr, remainder(rest), noisy, negated, serial, flexible));
}

char *hookctl_lookup(char *rest) {
  int which = event_of(next_word(&rest));
  char *pattern = next_word(&rest);
  if (which == kHookNotFound || !pattern) return new_string("");
  char *serial_word = next_word(&rest);
  int serial = serial_word ? atoi(serial_word) : 0;
  for (const hook_stru *hook = hook_functions[which].list; hook; hook = hook->next)
    if (hook->sernum == serial && !my_stricmp(hook->nick, pattern))
      return new_number(hook->userial);
  return new_number(-1);
}

int match_score(const hook_stru *hook, const char *text) {
  if (!hook->flexible) return wild_match(hook->nick, text);
  char *pattern = hook_outside.expand(hook->nick, "");
  int score = wild_match(pattern, text);
  new_free(&pattern);
  return score;
}

// MATCH type [text]: the hooks that would run, one per serial.
char *hookctl_match(char *rest) {
  int which = event_of(next_word(&rest));
  if (which == kHookNotFound) return new_string("");
  const char *text = remainder(rest);
  Hookables &row = hook_functions[which];
  if (!row.list || ((row.flags & kNoRecursion) && row.mark)) return new_string("");
  std::vector<int> found;
  for (const hook_stru *first = row.list; first;) {
    const hook_stru *best = nullptr;
    int best_score = 0;
    const hook_stru *hook = first;
    for (; hook && hook->sernum == first->sernum; hook = hook->next) {
      int score = match_score(hook, text);
      if (score > best_score) {
        best = hook;
        best_score = score;
      }
    }
    if (!best || best->not_) break;
    found.push_back(best->userial);
    first = hook;
  }
  return join_numbers(found);
}

// ---- Listings -----------------------------------------------------------------------------------

// COUNT / LIST [LISTS | POPULATED_LISTS | HOOKS] [pattern]
char *hookctl_lists(char *rest, bool count_only) {
  char *what = next_word(&rest);
  char *pattern = nullptr;
  enum { kLists, kPopulated, kHooks } kind = kLists;
  if (what && prefix_of(what, "POPULATED_LISTS"))
    kind = kPopulated;
  else if (what && prefix_of(what, "HOOKS"))
    kind = kHooks;
  else if (what && !prefix_of(what, "LISTS"))
    pattern = what;  // no keyword: the word is the pattern of the events' names
  if (!pattern) pattern = next_word(&rest);
  std::vector<std::string> names;
  for (int which = 0; which < kNumberOfLists; which++) {
    const Hookables &row = hook_functions[which];
    if (pattern && !wild_match(pattern, row.name.c_str())) continue;
    if (kind == kHooks) {
      for (const hook_stru *hook = row.list; hook; hook = hook->next)
        names.push_back(std::to_string(hook->userial));
    } else if (kind == kLists || row.list) {
      names.push_back(row.name);
    }
  }
  if (count_only) return new_number(static_cast<long>(names.size()));
  return join_names(names);
}

// PACKAGE package [type] / SERIAL serial [type]: hooks chosen by a field.
template <typename Keep>
char *hooks_where(char *rest, Keep keep) {
  char *type = next_word(&rest);
  int only = kHookNotFound;
  if (type) {
    only = event_of(type);
    if (only == kHookNotFound) return new_string("");
  }
  std::vector<int> found;
  for (const hook_stru *hook : hooklist)
    if (hook && (only == kHookNotFound || hook->type == only) && keep(hook))
      found.push_back(hook->userial);
  return join_numbers(found);
}

// ---- Running hooks ------------------------------------------------------------------------------

// "[level] text": a leading number is the level (0, the innermost run, when there is none).
Current_hook *run_and_text(char *rest, char **text) {
  char *start = remainder(rest);
  char *end = nullptr;
  long level = strtol(start, &end, 10);
  if (end != start && (!*end || *end == ' ' || *end == '\t')) {
    *text = skip_spaces(end);
    return run_at(level);
  }
  *text = start;
  return run_at(0);
}

const struct {
  const char *name;
  int value;
} kRetvalNames[] = {{"NO_ACTION_TAKEN", kNoActionTaken},
                    {"SUPPRESS_DEFAULT", kSuppressDefault},
                    {"DONT_SUPPRESS_DEFAULT", kDontSuppressDefault},
                    {"RESULT_PENDING", kResultPending}};

char *hookctl_retval(char *rest) {
  if (!current_hook) return new_string("");
  char *word = next_word(&rest);
  if (!word) return new_number(current_hook->retval);
  long value = 0;
  bool known = is_number_word(word, &value);
  for (const auto &row : kRetvalNames)
    if (!my_stricmp(word, row.name)) {
      value = row.value;
      known = true;
    }
  if (!known || value < kNoActionTaken || value > kResultPending) return new_string("0");
  current_hook->retval = static_cast<int>(value);
  return new_string("1");
}

// ---- GET and SET --------------------------------------------------------------------------------

// ON #^MSG 1 "pattern" (arglist) {body}
char *hook_string(const hook_stru *hook) {
  std::string text = "ON ";
  if (hook->sernum) text += '#';
  if (char id = noise_info[hook->noisy].identifier) text += id;
  text += hook_functions[hook->type].name;
  if (hook->sernum) text += " " + std::to_string(hook->sernum);
  text += ' ';
  if (hook->not_) text += '^';
  char quote = quote_of(hook);
  text += quote + std::string(hook->nick) + quote + ' ';
  if (char *arglist = print_arglist(hook->arglist)) {
    text += "(" + std::string(arglist) + ") ";
    new_free(&arglist);
  }
  if (!hook->not_) text += "{" + std::string(hook->stuff ? hook->stuff : "") + "}";
  return new_string(text.c_str());
}

// Takes the hook out of its list and puts it back in order (after its pattern or serial changed).
void resort(hook_stru *hook) {
  Hookables &row = hook_functions[hook->type];
  for (hook_stru **link = &row.list; *link; link = &(*link)->next)
    if (*link == hook) {
      *link = hook->next;
      break;
    }
  insert_in_order(&row, hook);
}

bool pattern_taken(const hook_stru *hook, const char *nick, int serial) {
  for (const hook_stru *other = hook_functions[hook->type].list; other; other = other->next)
    if (other != hook && other->sernum == serial && !my_stricmp(other->nick, nick)) return true;
  return false;
}

int *hook_flag(hook_stru *hook, const char *field) {
  if (!my_stricmp(field, "FLEXIBLE")) return &hook->flexible;
  if (!my_stricmp(field, "NOT")) return &hook->not_;
  if (!my_stricmp(field, "SKIP")) return &hook->skip;
  return nullptr;
}

char **hook_text(hook_stru *hook, const char *field) {
  if (!my_stricmp(field, "PACKAGE")) return &hook->filename;
  if (!my_stricmp(field, "STUFF")) return &hook->stuff;
  return nullptr;
}

char *get_hook_field(hook_stru *hook, const char *field) {
  if (!field) return new_string(hook->stuff);
  if (int *flag = hook_flag(hook, field)) return new_number(*flag);
  if (char **text = hook_text(hook, field)) return new_string(*text);
  if (!my_stricmp(field, "ARGUMENT_LIST")) {
    char *shown = print_arglist(hook->arglist);
    return shown ? shown : new_string("");
  }
  if (!my_stricmp(field, "NICK")) return new_string(hook->nick);
  if (!my_stricmp(field, "NOISE") || !my_stricmp(field, "NOISY"))
    return new_string(noise_info[hook->noisy].name);
  if (!my_stricmp(field, "SERIAL")) return new_number(hook->sernum);
  if (!my_stricmp(field, "TYPE")) return new_string(hook_functions[hook->type].name.c_str());
  if (!my_stricmp(field, "STRING")) return hook_string(hook);
  return new_string("");
}

// Returns "1", "0" (refused) or "" (no such field).
char *set_hook_field(hook_stru *hook, const char *field, char *value) {
  if (!field) return new_string("");
  if (int *flag = hook_flag(hook, field)) {
    *flag = atol(value) != 0;
    return new_string("1");
  }
  if (char **text = hook_text(hook, field)) {
    malloc_strcpy(text, value);
    return new_string("1");
  }
  if (!my_stricmp(field, "ARGUMENT_LIST")) {
    destroy_arglist(&hook->arglist);
    if (*value) hook->arglist = parse_arglist(value);
    return new_string("1");
  }
  if (!my_stricmp(field, "NICK")) {
    if (pattern_taken(hook, value, hook->sernum)) return new_string("0");
    malloc_strcpy(&hook->nick, value);
    upper(hook->nick);
    resort(hook);
    return new_string("1");
  }
  if (!my_stricmp(field, "NOISE") || !my_stricmp(field, "NOISY")) {
    int level = noise_level_of(value);
    if (level < 0) return new_string("0");
    hook->noisy = level;
    return new_string("1");
  }
  if (!my_stricmp(field, "SERIAL")) {
    int serial = atoi(value);
    if (pattern_taken(hook, hook->nick, serial)) return new_string("0");
    hook->sernum = serial;
    resort(hook);
    return new_string("1");
  }
  return new_string("");
}

// List fields; only IMPLIED can be set, the others answer SET as GET.
char *list_field(int which, const char *field, bool set, char *value) {
  Hookables &row = hook_functions[which];
  if (!field) return new_number(row.mark);
  if (!my_stricmp(field, "IMPLIED")) {
    if (!set) return new_string(row.implied);
    return new_number(hook_set_implied(which, value));
  }
  if (!my_stricmp(field, "FLAGS")) return new_number(static_cast<long>(row.flags));
  if (!my_stricmp(field, "MARK")) return new_number(row.mark);
  if (!my_stricmp(field, "NAME")) return new_string(row.name.c_str());
  if (!my_stricmp(field, "PARAMETRES") || !my_stricmp(field, "PARAMETERS") ||
      !my_stricmp(field, "PARAMS"))
    return new_number(row.params);
  return new_string("");
}

// Noise fields are read-only: SET answers as GET.
char *noise_field(int level, const char *field) {
  const NoiseInfo &noise = noise_info[level];
  if (!field) return new_string("");
  if (!my_stricmp(field, "ALERT")) return new_number(noise.alert);
  if (!my_stricmp(field, "CUSTOM")) return new_number(noise.custom);
  if (!my_stricmp(field, "DISPLAY")) return new_number(noise.display != 0);
  if (!my_stricmp(field, "IDENTIFIER"))
    return new_number(static_cast<unsigned char>(noise.identifier));
  if (!my_stricmp(field, "NAME")) return new_string(noise.name);
  if (!my_stricmp(field, "SUPPRESS")) return new_number(noise.suppress != 0);
  if (!my_stricmp(field, "VALUE")) return new_number(noise.value);
  return new_string("");
}

// GET|SET (number | HOOK number | LIST event | NOISE level) [field [value]]
char *hookctl_get_set(char *rest, bool set) {
  char *what = next_word(&rest);
  if (!what) return new_string("");
  long number = 0;
  hook_stru *hook = nullptr;
  if (is_number_word(what, &number)) {
    hook = hook_by_number(number);
    if (!hook) return new_string("");
  } else if (!my_stricmp(what, "HOOK")) {
    char *word = next_word(&rest);
    if (!is_number_word(word, &number) || !(hook = hook_by_number(number))) return new_string("");
  } else if (!my_stricmp(what, "LIST")) {
    char *word = next_word(&rest);
    int which = kHookNotFound;
    if (word && !strcmp(word, "-1")) {
      hook_stru *running = hook_by_number(-1);
      if (running) which = running->type;
    } else {
      which = event_of(word);
    }
    if (which == kHookNotFound) return new_string("");
    char *field = next_word(&rest);
    return list_field(which, field, set, remainder(rest));
  } else if (!my_stricmp(what, "NOISE") || !my_stricmp(what, "NOISY")) {
    char *word = next_word(&rest);
    int level = word ? noise_level_of(word) : -1;
    if (level < 0) return new_string("");
    return noise_field(level, next_word(&rest));
  } else {
    return new_string("");
  }
  char *field = next_word(&rest);
  if (!set) return get_hook_field(hook, field);
  return set_hook_field(hook, field, remainder(rest));
}

// ---- The table ----------------------------------------------------------------------------------

enum Operation {
  kAdd,
  kArgs,
  kCount,
  kCurrentImpliedHook,
  kDefaultNoiseLevel,
  kDenyAllHooks,
  kEmptySlots,
  kExecutingHooks,
  kFirstNamed,
  kGet,
  kHaltchain,
  kHooklistSize,
  kLastCreatedHook,
  kList,
  kLookup,
  kMatch,
  kMatches,
  kNoiseLevels,
  kNoiseLevelNum,
  kNumberOfListsOp,
  kPopulatedLists,
  kPackage,
  kRemove,
  kRetval,
  kSerial,
  kSet,
  kUserinfo,
};

const char *const kOperationNames[] = {
    "ADD",
    "ARGS",
    "COUNT",
    "CURRENT_IMPLIED_HOOK",
    "DEFAULT_NOISE_LEVEL",
    "DENY_ALL_HOOKS",
    "EMPTY_SLOTS",
    "EXECUTING_HOOKS",
    "FIRST_NAMED_HOOK",
    "GET",
    "HALTCHAIN",
    "HOOKLIST_SIZE",
    "LAST_CREATED_HOOK",
    "LIST",
    "LOOKUP",
    "MATCH",
    "MATCHES",
    "NOISE_LEVELS",
    "NOISE_LEVEL_NUM",
    "NUMBER_OF_LISTS",
    "POPULATED_LISTS",
    "PACKAGE",
    "REMOVE",
    "RETVAL",
    "SERIAL",
    "SET",
    "USERINFO",
};

int operation_of(const char *word) {
  int i = 0;
  for (const char *name : kOperationNames) {
    if (prefix_of(word, name)) return i;
    i++;
  }
  return -1;
}

}  // namespace

char *hookctl(char *input) {
  initialize_hook_functions();
  char *rest = input;
  char *word = next_word(&rest);
  if (!word) return new_string("");
  switch (operation_of(word)) {
    case kAdd:
      return hookctl_add(rest);
    case kArgs: {
      char *text = nullptr;
      Current_hook *run = run_and_text(rest, &text);
      if (!run) return new_string("0");
      malloc_strcpy(&run->buffer, text);
      run->buffer_changed = 1;
      return new_string("1");
    }
    case kCount:
    case kList:
      return hookctl_lists(rest, operation_of(word) == kCount);
    case kCurrentImpliedHook:
      return new_string(current_implied_on_hook);
    case kDefaultNoiseLevel:
      return new_string(noise_info[default_noise].name);
    case kDenyAllHooks:
      if (char *value = next_word(&rest)) deny_all_hooks = atol(value) != 0;
      return new_number(deny_all_hooks);
    case kEmptySlots: {
      std::vector<int> empty;
      for (size_t i = 0; i < hooklist.size(); i++)
        if (!hooklist[i]) empty.push_back(static_cast<int>(i));
      return join_numbers(empty);
    }
    case kExecutingHooks: {
      std::vector<int> running;
      for (Current_hook *run = current_hook; run; run = run->under) running.push_back(run->userial);
      return join_numbers(running);
    }
    case kFirstNamed:
      return new_number(kFirstNamedHook);
    case kGet:
    case kSet:
      return hookctl_get_set(rest, operation_of(word) == kSet);
    case kHaltchain: {
      long level = 0;
      char *value = next_word(&rest);
      if (value && !is_number_word(value, &level)) return new_string("0");
      Current_hook *run = run_at(level);
      if (!run) return new_string("0");
      run->halt = 1;
      return new_string("1");
    }
    case kHooklistSize:
      return new_number(static_cast<long>(hooklist.size()));
    case kLastCreatedHook:
      return new_number(last_created_hook);
    case kLookup:
      return hookctl_lookup(rest);
    case kMatch:
      return hookctl_match(rest);
    case kMatches:
      return new_string("");
    case kNoiseLevels: {
      char *pattern = next_word(&rest);
      std::vector<std::string> names;
      for (int i = 0; i < noise_level_num; i++)
        if (!pattern || wild_match(pattern, noise_info[i].name))
          names.emplace_back(noise_info[i].name);
      return join_names(names);
    }
    case kNoiseLevelNum:
      return new_number(noise_level_num);
    case kNumberOfListsOp:
      return new_number(kNumberOfLists);
    case kPopulatedLists:
      // The message counts the operations from 1.
      yell("In function hookctl: unknown go: %d", kPopulatedLists + 1);
      return new_string("");
    case kPackage: {
      char *package = next_word(&rest);
      if (!package) return new_string("");
      std::string wanted = package;
      return hooks_where(rest, [&](const hook_stru *hook) {
        return hook->filename && !my_stricmp(hook->filename, wanted.c_str());
      });
    }
    case kRemove: {
      long number = 0;
      if (!is_number_word(next_word(&rest), &number)) return new_string("");
      hook_stru *hook = hook_by_number(number);
      if (!hook) return new_number(-1);
      std::string nick = hook->nick;
      remove_hook(hook->type, nick.c_str(), hook->sernum, 1);
      return new_string("1");
    }
    case kRetval:
      return hookctl_retval(rest);
    case kSerial: {
      long serial = 0;
      if (!is_number_word(next_word(&rest), &serial)) return new_string("");
      return hooks_where(rest, [&](const hook_stru *hook) { return hook->sernum == serial; });
    }
    case kUserinfo: {
      char *text = nullptr;
      Current_hook *run = run_and_text(rest, &text);
      if (!*text) return new_string(run ? run->user_supplied_info : nullptr);
      if (!run) return new_string("0");
      malloc_strcpy(&run->user_supplied_info, text);
      return new_string("1");
    }
    default:
      return new_string("");
  }
}
