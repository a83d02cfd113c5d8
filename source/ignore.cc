// Ignore rules: the IGNORE command, the decision the inbound handlers ask for, and $ignorectl().
#include "ignore.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "address.h"
#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "levels.h"
#include "list.h"
#include "numbers.h"
#include "output.h"
#include "timer.h"
#include "timeutil.h"
#include "wildcard.h"
#include "words.h"

// Keeps a list of patterns with level masks and decides from it whether a message from a given
// sender or channel is dropped. The command and the script function both change rules through one
// description parser, and ignore_change then reports the rule or removes it when both masks are
// empty. A pointer to a rule may therefore be dead once ignore_change returns, and callers read
// what they need beforehand. Expiry works by one-shot timers that rescan the whole list instead of
// holding a rule. The list, the suspend count and the last reference number are shared by all of
// these paths.
struct IgnoreRule {
  int refnum;
  Mask type;    // levels ignored
  Mask dont;    // levels explicitly let through
  int counter;  // decisions made
  struct timeval creation;
  struct timeval last_used;   // 0 until the first decision
  struct timeval expiration;  // 0 = never
  char *reason;               // null = none
  int enabled;
};

namespace {

list_stru *ignored_nicks = nullptr;  // name: the pattern in upper case; d: the IgnoreRule
// A count, not a flag: two SUSPEND calls need two UNSUSPEND calls, or one RESET_SUSPEND. While it
// is not 0, check_ignore_channel lets everything through.
int ignores_are_suspended = 0;
// The last number given out. It only goes up, so the number of a removed rule does not pass to the
// next new one.
int ignore_refnum = 0;

constexpr size_t kMaxPattern = 512;
constexpr size_t kMaxSenderText = 510;

// The levels in the order the level text names them, under the names it uses.
struct IgnoreLevel {
  const char *name;
  // An address, so the level is read at the time of use and the table does not depend on the value
  // it had when the table was initialised.
  const int *level;
};
const IgnoreLevel ignore_levels[] = {
    {"PUBLIC", &LEVEL_PUBLIC}, {"MSG", &LEVEL_MSG},           {"NOTICE", &LEVEL_NOTICE},
    {"WALL", &LEVEL_WALL},     {"WALLOP", &LEVEL_WALLOP},     {"OPNOTE", &LEVEL_OPNOTE},
    {"SNOTE", &LEVEL_SNOTE},   {"ACTION", &LEVEL_ACTION},     {"DCC", &LEVEL_DCC},
    {"CTCP", &LEVEL_CTCP},     {"INVITE", &LEVEL_INVITE},     {"JOIN", &LEVEL_JOIN},
    {"NICK", &LEVEL_NICK},     {"TOPIC", &LEVEL_TOPIC},       {"PART", &LEVEL_PART},
    {"QUIT", &LEVEL_QUIT},     {"KICK", &LEVEL_KICK},         {"MODE", &LEVEL_MODE},
    {"OTHER", &LEVEL_OTHER},   {"OPERWALL", &LEVEL_OPERWALL}, {"SYSERR", &LEVEL_SYSERR},
    {"USER1", &LEVEL_USER1},   {"USER2", &LEVEL_USER2},       {"USER3", &LEVEL_USER3},
    {"USER4", &LEVEL_USER4},   {"USER5", &LEVEL_USER5},       {"USER6", &LEVEL_USER6},
    {"USER7", &LEVEL_USER7},   {"USER8", &LEVEL_USER8},       {"USER9", &LEVEL_USER9},
    {"USER10", &LEVEL_USER10},
};

struct timeval now() {
  struct timeval tv;
  timer_clock(&tv);
  return tv;
}

// An all-zero time stands for unset, which for expiration means the rule stays until it is
// removed.
bool is_set(const struct timeval &tv) {
  return tv.tv_sec || tv.tv_usec;
}

// ignore_change removes a rule when this holds for both of its masks.
bool mask_empty(const Mask &mask) {
  return !mask.__bits[0] && !mask.__bits[1];
}

IgnoreRule *rule_of(list_stru *item) {
  return static_cast<IgnoreRule *>(item->d);
}

// "nick" -> "nick!*@*", "user@host" -> "*!user@host"; channels and host names stay as they are.
std::string normalize_pattern(const char *text) {
  char *nick, *user, *host;
  if (figure_out_address(text, &nick, &user, &host) != 0) return text;
  char buffer[kMaxPattern + 1];
  // Missing parts widen to *, and a result longer than kMaxPattern characters is cut off there.
  std::snprintf(buffer, sizeof buffer, "%s!%s@%s", *nick ? nick : "*", *user ? user : "*",
                *host ? host : "*");
  return buffer;
}

IgnoreRule *find_rule_by_refnum(int refnum) {
  for (list_stru *item = ignored_nicks; item; item = item->next)
    if (rule_of(item)->refnum == refnum) return rule_of(item);
  return nullptr;
}

// Finds the list item by the rule's address, so it works even when several rules share one
// pattern. A rule that was never put in the list gives null.
list_stru *find_item_of(const IgnoreRule *rule) {
  for (list_stru *item = ignored_nicks; item; item = item->next)
    if (item->d == rule) return item;
  return nullptr;
}

// The new rule is listed at once with both masks empty, so it ignores nothing until ignore_change
// has applied a description to it. Clearing the struct also sets the reason to null and the
// expiration to never.
IgnoreRule *new_ignore(const std::string &pattern) {
  IgnoreRule *rule = static_cast<IgnoreRule *>(new_malloc(sizeof(IgnoreRule)));
  *rule = IgnoreRule{};
  rule->refnum = ++ignore_refnum;
  rule->creation = now();
  rule->enabled = 1;
  char *name = nullptr;
  malloc_strcpy(&name, pattern.c_str());
  upper(name);
  add_to_list(&ignored_nicks, name, rule);
  new_free(&name);
  return rule;
}

// The item must already be out of the list. The reason goes before the rule that points to it, and
// the name before the item.
void free_item(list_stru *item) {
  IgnoreRule *rule = rule_of(item);
  new_free(&rule->reason);
  new_free(&rule);
  new_free(&item->name);
  new_free(&item);
}

void unlink_and_free(list_stru *item) {
  // The message needs the name and the refnum, so it comes before the item is freed.
  say("%s removed from ignorance list (ignore refnum %d)", item->name, rule_of(item)->refnum);
  remove_item_from_list(&ignored_nicks, item);
  free_item(item);
}

// Takes no rule as argument: a timer may outlive its rule or a later change of the time-out, and
// the rescan then simply finds nothing due for it.
int expire_callback(void *) {
  do_expire_ignores();
  return 0;
}

// A time already past gives a negative delay, which is raised to 0 so the timer runs as soon as it
// can.
void add_expiry_timer(double seconds) {
  add_timer(0, "", seconds < 0 ? 0 : seconds, 1, expire_callback, nullptr, nullptr, kGeneralTimer,
            -1, 0, 0);
}

// ---- Descriptions -------------------------------------------------------------------------------

// "PUBLIC,^MSG -JOIN REASON \"go away\"" -> its words; commas separate like blanks and a double-
// quoted word may hold either.
std::vector<std::string> description_words(const char *desc) {
  std::vector<std::string> words;
  const char *cursor = desc ? desc : "";
  while (*cursor) {
    while (*cursor == ' ' || *cursor == ',') ++cursor;
    if (!*cursor) break;
    std::string word;
    // Quotes count only at the start of a word. Without a closing quote the word runs to the end
    // of the text, and a pair with nothing between gives an empty word.
    if (*cursor == '"') {
      const char *close = std::strchr(cursor + 1, '"');
      const char *end = close ? close : cursor + std::strlen(cursor);
      word.assign(cursor + 1, end);
      cursor = close ? close + 1 : end;
    } else {
      const char *end = cursor + std::strcspn(cursor, " ,");
      word.assign(cursor, end);
      cursor = end;
    }
    words.push_back(word);
  }
  return words;
}

// Accepts any non-empty beginning of the keyword, so R is enough for REASON and T for TIMEOUT.
bool keyword_is(const std::string &word, const char *keyword) {
  return !word.empty() && my_strnicmp(word.c_str(), keyword, word.size()) == 0 &&
         word.size() <= std::strlen(keyword);
}

void show_level_help() {
  char *all = get_all_levels();
  say("You must specify one of the following:");
  say("\tALL %s NONE REASON \"<reason>\" TIMEOUT <seconds>", all ? all : "");
  // The level text was allocated for this call and is released here.
  new_free(&all);
}

// Applies the description to the rule's masks, reason and time-out.
void change_ignore_mask_by_desc(IgnoreRule *rule, const char *desc) {
  // Words apply from left to right, so a later one overrides an earlier one: in "PUBLIC -PUBLIC"
  // the level ends up in neither mask.
  std::vector<std::string> words = description_words(desc);
  for (size_t i = 0; i < words.size(); ++i) {
    std::string word = words[i];
    // An empty word is allowed here, since word[0] of an empty std::string is the null character;
    // it is skipped below.
    char prefix = word[0];
    if (prefix == '^' || prefix == '!' || prefix == '-') word.erase(0, 1);
    if (word.empty()) continue;
    bool clears = prefix == '-';

    if (keyword_is(word, "REASON") || keyword_is(word, "TIMEOUT")) {
      bool is_reason = keyword_is(word, "REASON");
      // Advancing i consumes the value, so it is not read again as a level. In PUBLIC REASON "go
      // away" the keyword is word 1 and takes word 2. With a leading - no value is taken, and the
      // next word is handled by itself.
      std::string value = !clears && i + 1 < words.size() ? words[++i] : "";
      bool removes = clears || value.empty() || value == "-";
      if (is_reason) {
        if (removes)
          new_free(&rule->reason);
        else
          malloc_strcpy(&rule->reason, value.c_str());
      } else if (removes) {
        rule->expiration = {0, 0};
      } else if (is_real_number(value.c_str())) {
        double seconds = std::strtod(value.c_str(), nullptr);
        rule->expiration = time_add(now(), double_to_timeval(seconds));
        add_expiry_timer(seconds);
      }
      continue;
    }

    int level;
    // The keywords are tried before the level names, so a short word goes to them: N means NONE,
    // not NICK or NOTICE, and A means ALL, not ACTION.
    if (keyword_is(word, "NONE")) {
      rule->type = Mask{};
      rule->dont = Mask{};
      continue;
    } else if (keyword_is(word, "ALL")) {
      level = LEVEL_ALL;
    } else if ((level = str_to_level(word.c_str())) < 0) {
      // An unknown word costs only itself; the words around it still take effect.
      show_level_help();
      continue;
    }
    // Setting a level in one mask unsets it in the other, and - unsets it in both. "PUBLIC,^MSG"
    // thus leaves PUBLIC in type and MSG in dont.
    if (clears) {
      mask_unset(&rule->type, level);
      mask_unset(&rule->dont, level);
    } else if (prefix == '^' || prefix == '!') {
      mask_set(&rule->dont, level);
      mask_unset(&rule->type, level);
    } else {
      mask_set(&rule->type, level);
      mask_unset(&rule->dont, level);
    }
  }
}

// Applies the description, then reports the rule, or removes it when it ignores nothing.
void ignore_change(IgnoreRule *rule, const char *desc) {
  change_ignore_mask_by_desc(rule, desc);
  list_stru *item = find_item_of(rule);
  // A rule that only lets levels through is kept as well. A new rule whose description names no
  // level, for instance just a REASON, ends up in the removal below.
  if (!mask_empty(rule->type) || !mask_empty(rule->dont)) {
    if (rule->reason)
      say("Now ignoring %s from %s (refnum %d) because %s", get_ignore_types(rule, 1), item->name,
          rule->refnum, rule->reason);
    else
      say("Now ignoring %s from %s (refnum %d)", get_ignore_types(rule, 1), item->name,
          rule->refnum);
    return;
  }
  // A copy, because remove_ignore frees the item that owns the name while it still uses the
  // pattern. Afterwards rule is no longer valid.
  std::string pattern = item->name;
  remove_ignore(pattern.c_str());
}

void list_ignores() {
  say("Ignorance List:");
  for (list_stru *item = ignored_nicks; item; item = item->next) {
    IgnoreRule *rule = rule_of(item);
    // time_diff counts from its first argument to its second, so this is positive while the rule
    // still has time to run.
    double left = is_set(rule->expiration) ? time_diff(now(), rule->expiration) : 0;
    const char *types = get_ignore_types(rule, 1);
    if (is_set(rule->expiration) && rule->reason)
      say("[%d] %s:\t%s (%s) (%f seconds left)", rule->refnum, item->name, types, rule->reason,
          left);
    else if (is_set(rule->expiration))
      say("[%d] %s:\t%s (%f seconds left)", rule->refnum, item->name, types, left);
    else if (rule->reason)
      say("[%d] %s:\t%s (%s)", rule->refnum, item->name, types, rule->reason);
    else
      say("[%d] %s:\t%s", rule->refnum, item->name, types);
  }
}

}  // namespace

// ---- Deciding -----------------------------------------------------------------------------------

namespace {

// 1 ignored, 0 let through, -1 the rule says nothing about the level.
int rule_decides(const IgnoreRule *rule, int level) {
  // The let-through mask is asked first and wins if both masks hold the level. The answer -1 lets
  // the caller turn to another rule.
  if (mask_isset(&rule->dont, level) == 1) return 0;
  if (mask_isset(&rule->type, level) == 1) return 1;
  return -1;
}

}  // namespace

// Finds the best rule for the sender and the best for the channel, then lets the first of them
// that covers the level decide. The result is 1 for ignored and 0 otherwise, whether a rule let
// the message through or none applied.
int check_ignore_channel(const char *nick, const char *userhost, const char *channel, int level) {
  if (!ignored_nicks || ignores_are_suspended) return 0;
  if (!nick) nick = "*";
  if (!userhost) userhost = "*";

  char text[kMaxSenderText + 1];
  // A name with a dot and an empty userhost is matched bare, in the form normalize_pattern leaves
  // host names. A null userhost has become * by now and takes the other branch, giving nick!*.
  if (std::strchr(nick, '.') && !*userhost)
    std::snprintf(text, sizeof text, "%s", nick);
  else
    std::snprintf(text, sizeof text, "%s!%s", nick, userhost);

  IgnoreRule *sender_rule = nullptr;
  IgnoreRule *channel_rule = nullptr;
  int sender_score = 0, channel_score = 0;
  for (list_stru *item = ignored_nicks; item; item = item->next) {
    IgnoreRule *rule = rule_of(item);
    if (!rule->enabled) continue;
    // A pattern equal to the sender text beats every wildcard score, so the search ends here.
    if (std::strcmp(item->name, text) == 0) {
      sender_rule = rule;
      break;
    }
    int score = wild_match(item->name, text);
    // Only a higher score replaces the choice, so of two equal matches the one earlier in the list
    // stays. A score of 0 is no match and never gets chosen.
    if (score > sender_score) {
      sender_score = score;
      sender_rule = rule;
    }
    if (channel) {
      score = wild_match(item->name, channel);
      if (score > channel_score) {
        channel_score = score;
        channel_rule = rule;
      }
    }
  }

  // The sender's rule comes before the channel's. If the sender's rule covers only MSG and the
  // channel's covers PUBLIC, a PUBLIC message gets -1 from the first and 1 from the second. Only
  // the rule that decides has its counter and time updated.
  for (IgnoreRule *rule : {sender_rule, channel_rule}) {
    if (!rule) continue;
    int decision = rule_decides(rule, level);
    if (decision < 0) continue;
    rule->counter++;
    rule->last_used = now();
    return decision;
  }
  return 0;
}

int check_ignore(const char *nick, const char *userhost, int level) {
  return check_ignore_channel(nick, userhost, nullptr, level);
}

// ---- The IGNORE command -------------------------------------------------------------------------

void ignore(const char *, char *args, const char *) {
  char *rest = nullptr;
  char *targets = args ? universal_next_arg_count(args, &rest, 1, 1, 1, "\"") : nullptr;
  if (!targets || !*targets) {
    list_ignores();
    return;
  }
  // Kept as a copy because the same description is applied to every target in the comma list.
  std::string desc = rest ? rest : "";
  while (targets && *targets) {
    char *next = nullptr;
    char *target = next_in_comma_list(targets, &next);
    targets = next;
    if (!target || !*target) continue;
    IgnoreRule *rule;
    // A number can only name a rule that exists; a pattern may also create one.
    if (is_number(target)) {
      int refnum = static_cast<int>(my_atol(target));
      if (!(rule = find_rule_by_refnum(refnum))) {
        say("Ignore refnum [%d] is not in use!", refnum);
        continue;
      }
    } else {
      std::string pattern = normalize_pattern(target);
      list_stru *item = find_in_list(ignored_nicks, pattern.c_str());
      // A pattern already listed has its rule amended, so levels add up over several commands. The
      // ADD verb of $ignorectl() differs: it makes a new rule each time.
      rule = item ? rule_of(item) : new_ignore(pattern);
    }
    ignore_change(rule, desc.c_str());
  }
}

// Returns how many rules went. A refnum removes at most one, a pattern every rule listed under it,
// since ADD can list the same pattern more than once.
int remove_ignore(const char *desc) {
  if (is_number(desc)) {
    int refnum = static_cast<int>(my_atol(desc));
    IgnoreRule *rule = find_rule_by_refnum(refnum);
    if (!rule) {
      say("Ignore refnum [%d] is not in use!", refnum);
      return 0;
    }
    unlink_and_free(find_item_of(rule));
    return 1;
  }
  std::string pattern = normalize_pattern(desc);
  int removed = 0;
  while (list_stru *item = find_in_list(ignored_nicks, pattern.c_str())) {
    unlink_and_free(item);
    removed++;
  }
  if (!removed) say("%s is not in the ignorance list!", pattern.c_str());
  return removed;
}

void do_expire_ignores() {
  struct timeval right_now = now();
  // The names are collected first, because removing a rule frees the item the walk would need to
  // go on.
  std::vector<std::string> expired;
  for (list_stru *item = ignored_nicks; item; item = item->next) {
    const IgnoreRule *rule = rule_of(item);
    if (is_set(rule->expiration) && time_diff(rule->expiration, right_now) > 0)
      expired.push_back(item->name);
  }
  for (const std::string &pattern : expired) remove_ignore(pattern.c_str());
}

const char *get_ignore_types(const IgnoreRule *rule, int style) {
  // The text lives in one static buffer that the next call may overwrite, so use or copy it before
  // asking about another rule.
  static char buffer[2049];
  // ALL is answered alone, without listing levels, and in dont it takes precedence over type.
  if (mask_isset(&rule->dont, LEVEL_ALL) == 1) return style == 1 ? "DONT-ALL" : "^ALL";
  if (mask_isset(&rule->type, LEVEL_ALL) == 1) return style == 1 ? "ALL" : "/ALL";
  std::string text;
  // With PUBLIC in type and MSG in dont, style 1 gives "PUBLIC DONT-MSG" and other styles give
  // "/PUBLIC ^MSG". Each part brings its own leading blank, and the first blank is dropped
  // afterwards.
  for (const IgnoreLevel &entry : ignore_levels) {
    if (mask_isset(&rule->dont, *entry.level) == 1)
      text += std::string(style == 1 ? " DONT-" : " ^") + entry.name;
    if (mask_isset(&rule->type, *entry.level) == 1)
      text += std::string(style == 1 ? " " : " /") + entry.name;
  }
  size_t start = text.find_first_not_of(' ');
  std::snprintf(buffer, sizeof buffer, "%s",
                start == std::string::npos ? "" : text.c_str() + start);
  return buffer;
}

// ---- $ignorectl() -------------------------------------------------------------------------------

namespace {

char *new_string(const std::string &text) {
  char *result = nullptr;
  malloc_strcpy(&result, text.c_str());
  return result;
}

// The first of names (in their order) that word begins, ignoring case; -1 when none.
int pick(const char *word, const char *const *names) {
  // An empty word would begin every name and so select the first one.
  if (!word || !*word) return -1;
  // The order of the names settles short forms: among the verbs S gives SUSPEND and SE gives SET,
  // among the fields EX gives EXCEPT and EXP gives EXPIRATION.
  for (int i = 0; names[i]; ++i)
    if (my_strnicmp(word, names[i], std::strlen(word)) == 0 &&
        std::strlen(word) <= std::strlen(names[i]))
      return i;
  return -1;
}

// Moves rest past the word. The result is never null: at the end it is an empty literal, which
// callers may read but must not write to.
char *take_word(char **rest) {
  char *word = universal_next_arg_count(*rest, rest, 1, 1, 1, "\"");
  return word ? word : const_cast<char *>("");
}

// Runs the change with ordinary output switched off, as scripts expect of these verbs.
class QuietOutput {
 public:
  // The previous setting is kept and put back on every way out of the scope, early returns
  // included.
  QuietOutput() : saved_(swap_window_display(0)) {}
  ~QuietOutput() { swap_window_display(saved_); }
  // A copy would restore the saved setting a second time, so copying is ruled out.
  QuietOutput(const QuietOutput &) = delete;
  QuietOutput &operator=(const QuietOutput &) = delete;

 private:
  int saved_;
};

// Seconds and microseconds separated by a blank, the form timeval_of reads, so a time obtained
// with GET can be passed back to SET.
std::string timeval_text(const struct timeval &tv) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%ld %ld", static_cast<long>(tv.tv_sec),
                static_cast<long>(tv.tv_usec));
  return buffer;
}

struct timeval timeval_of(char **rest) {
  struct timeval tv;
  tv.tv_sec = my_atol(take_word(rest));
  tv.tv_usec = my_atol(take_word(rest));
  return tv;
}

// The flag chooses which side holds the wildcards: the rule names for RPATTERN, the given words
// for PATTERN.
std::string names_matching(char *rest, bool rule_is_pattern) {
  std::string result;
  std::vector<std::string> words;
  // Reading the words consumes rest, so they are gathered once and then tried against each rule.
  for (char *word; *(word = take_word(&rest));) words.push_back(word);
  for (list_stru *item = ignored_nicks; item; item = item->next) {
    for (const std::string &word : words) {
      int score = rule_is_pattern ? wild_match(item->name, word.c_str())
                                  : wild_match(word.c_str(), item->name);
      if (score) {
        result += (result.empty() ? "" : " ") + std::string(item->name);
        // One matching word is enough; stopping here keeps a name from being listed twice for the
        // same rule.
        break;
      }
    }
  }
  return result;
}

// True when mask has at least the wanted bits: wanted 3 accepts 7 but not 1. An empty wanted
// accepts everything, so rules_with_types returns early when both probe masks are empty.
bool holds_all(const Mask &mask, const Mask &wanted) {
  return (mask.__bits[0] & wanted.__bits[0]) == wanted.__bits[0] &&
         (mask.__bits[1] & wanted.__bits[1]) == wanted.__bits[1];
}

std::string rules_with_types(const char *desc) {
  // A scratch rule that is never listed, used to turn the text into masks. It goes through
  // change_ignore_mask_by_desc and not ignore_change, which would look for its list item.
  IgnoreRule probe{};
  change_ignore_mask_by_desc(&probe, desc);
  // The description may have held a REASON, whose text the probe would otherwise leak.
  new_free(&probe.reason);
  if (mask_empty(probe.type) && mask_empty(probe.dont)) return "";
  std::string result;
  for (list_stru *item = ignored_nicks; item; item = item->next) {
    const IgnoreRule *rule = rule_of(item);
    if (holds_all(rule->type, probe.type) && holds_all(rule->dont, probe.dont))
      result += (result.empty() ? "" : " ") + std::string(item->name);
  }
  return result;
}

// pick returns an index into this table that is used as a Field, so the names and the enum must
// keep the same order. The closing null ends the search.
const char *const kFields[] = {"NICK",       "LEVELS",  "SUPPRESS", "EXCEPT",
                               "EXPIRATION", "REASON",  "COUNTER",  "CREATION",
                               "LAST_USED",  "ENABLED", nullptr};
enum Field {
  kNick,
  kLevels,
  kSuppress,
  kExcept,
  kExpiration,
  kReason,
  kCounter,
  kCreation,
  kLastUsed,
  kEnabled
};

std::string get_field(const IgnoreRule *rule, int field) {
  switch (field) {
    case kNick:
      return find_item_of(rule)->name;
    case kLevels:
      return get_ignore_types(rule, 0);
    case kSuppress:
      // SUPPRESS and EXCEPT give the first word of a mask as a plain number, the same word
      // set_field stores.
      return std::to_string(rule->type.__bits[0]);
    case kExcept:
      return std::to_string(rule->dont.__bits[0]);
    case kExpiration:
      return timeval_text(rule->expiration);
    case kReason:
      return rule->reason ? rule->reason : "";
    case kCounter:
      return std::to_string(rule->counter);
    case kCreation:
      return timeval_text(rule->creation);
    case kLastUsed:
      return timeval_text(rule->last_used);
    case kEnabled:
      return std::to_string(rule->enabled);
  }
  return "";
}

void set_field(IgnoreRule *rule, int field, char *rest) {
  switch (field) {
    // The item leaves the list before its name changes and is added again afterwards, so the list
    // places it under the new name. The rule itself, with its refnum and counters, stays as it
    // was.
    case kNick: {
      list_stru *item = find_item_of(rule);
      remove_item_from_list(&ignored_nicks, item);
      malloc_strcpy(&item->name, normalize_pattern(take_word(&rest)).c_str());
      upper(item->name);
      add_item_to_list(&ignored_nicks, item);
      break;
    }
    case kLevels:
      // Clearing both masks first makes the new levels replace the old ones, where CHANGE adds to
      // them. If the text names no level, ignore_change removes the rule.
      rule->type = Mask{};
      rule->dont = Mask{};
      ignore_change(rule, rest);
      break;
    case kSuppress:
      rule->type.__bits[0] = static_cast<uint32_t>(my_atol(take_word(&rest)));
      break;
    case kExcept:
      rule->dont.__bits[0] = static_cast<uint32_t>(my_atol(take_word(&rest)));
      break;
    case kExpiration:
      rule->expiration = timeval_of(&rest);
      // Setting "0 0" means never: the difference is negative, the timer runs at once, and the
      // scan passes the rule over because its expiration is unset.
      add_expiry_timer(time_diff(now(), rule->expiration));
      break;
    case kReason:
      // The reason is all the remaining text, blanks included, not just one word. Nothing left
      // clears it.
      if (rest && *rest)
        malloc_strcpy(&rule->reason, rest);
      else
        new_free(&rule->reason);
      break;
    case kCounter:
      rule->counter = static_cast<int>(my_atol(take_word(&rest)));
      break;
    case kCreation:
      rule->creation = timeval_of(&rest);
      break;
    case kLastUsed:
      rule->last_used = timeval_of(&rest);
      break;
    case kEnabled:
      rule->enabled = static_cast<int>(my_atol(take_word(&rest)));
      break;
  }
}

// Tied to the Verb enum by position, as kFields is to Field; a new verb has to go in the same
// place in both.
const char *const kVerbs[] = {"REFNUM",     "REFNUMS", "SUSPEND", "UNSUSPEND", "RESET_SUSPEND",
                              "ADD",        "CHANGE",  "DELETE",  "PATTERN",   "RPATTERN",
                              "WITH_TYPES", "GET",     "SET",     nullptr};
enum Verb {
  kRefnum,
  kRefnums,
  kSuspend,
  kUnsuspend,
  kResetSuspend,
  kAdd,
  kChange,
  kDelete,
  kPattern,
  kRpattern,
  kWithTypes,
  kGet,
  kSet
};

std::string run_ignorectl(char *rest) {
  int verb = pick(take_word(&rest), kVerbs);
  switch (verb) {
    case kRefnum: {
      list_stru *item = find_in_list(ignored_nicks, take_word(&rest));
      return item ? std::to_string(rule_of(item)->refnum) : "";
    }
    case kRefnums: {
      std::string result;
      for (list_stru *item = ignored_nicks; item; item = item->next)
        result += (result.empty() ? "" : " ") + std::to_string(rule_of(item)->refnum);
      return result;
    }
    case kSuspend:
      ignores_are_suspended++;
      return "";
    case kUnsuspend:
      ignores_are_suspended--;
      return "";
    case kResetSuspend:
      ignores_are_suspended = 0;
      return "";
    case kAdd: {
      std::string pattern = normalize_pattern(take_word(&rest));
      QuietOutput quiet;
      IgnoreRule *rule = new_ignore(pattern);
      // Read before ignore_change, which frees the rule if the description leaves it empty. The
      // number is returned in that case too, though it no longer names a rule.
      int refnum = rule->refnum;
      ignore_change(rule, rest);
      return std::to_string(refnum);
    }
    case kChange: {
      IgnoreRule *rule = find_rule_by_refnum(static_cast<int>(my_atol(take_word(&rest))));
      if (!rule) return "";
      QuietOutput quiet;
      int refnum = rule->refnum;
      ignore_change(rule, rest);
      return std::to_string(refnum);
    }
    case kDelete: {
      QuietOutput quiet;
      // The result is the number of rules removed, 0 when nothing fitted.
      return std::to_string(remove_ignore(take_word(&rest)));
    }
    case kPattern:
      return names_matching(rest, false);
    case kRpattern:
      return names_matching(rest, true);
    case kWithTypes:
      return rules_with_types(rest);
    case kGet:
    case kSet: {
      // Both words are taken before either is checked, so rest already stands at the new value
      // when set_field gets it.
      IgnoreRule *rule = find_rule_by_refnum(static_cast<int>(my_atol(take_word(&rest))));
      int field = pick(take_word(&rest), kFields);
      if (!rule || field < 0) return "";
      if (verb == kGet) return get_field(rule, field);
      // Setting LEVELS can remove the rule, so the number is saved before the change.
      int refnum = rule->refnum;
      set_field(rule, field, rest);
      return std::to_string(refnum);
    }
  }
  return "";
}

}  // namespace

char *ignorectl(char *input) {
  // A null input gives an allocated empty string, so the result has the same form as for an
  // unknown verb.
  if (!input) return new_string("");
  return new_string(run_ignorectl(input));
}
