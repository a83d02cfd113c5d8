// ON hooks: the event table, the hook lists and array, running an event, ON, SHOOK, STACK ON.
#include "hook.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "alloc.h"
#include "arglist.h"
#include "compare.h"
#include "dstring.h"
#include "expand.h"
#include "functions.h"
#include "hook_records.h"
#include "irc.h"
#include "load.h"
#include "output.h"
#include "panic.h"
#include "statement.h"
#include "symbol_table.h"
#include "wildcard.h"
#include "words.h"

// Keeps the ON hooks of each event, picks which of them run when the event is raised, and carries
// out the ON, SHOOK and STACK ON commands. A hook sits in two places: the sorted chain of its
// event in hook_functions, which decides when it runs, and the hooklist slot given by its userial,
// by which it is found again. oncmd() parses a command and ends in add_hook() or remove_hook();
// do_hook() and do_hook_with_result() both go through do_hook_internal(), which walks the chain
// one serial group at a time. Bodies can add, remove or stack hooks while an event runs, so that
// walk holds numbers and copies across a body, not hook pointers. The tables are built on first
// use by initialize_hook_functions(), which has to run before hook_functions is indexed.
HookOutside hook_outside = {call_user_command, call_user_function, expand_alias, call_function};

// ---- State shared with HOOKCTL (hook_records.h)
// --------------------------------------------------

std::vector<Hookables> hook_functions;
std::vector<NoiseInfo> noise_info;
// Row count of noise_info, set when the tables are built. Until then it is 0, so
// noise_by_identifier() finds nothing.
int noise_level_num = 0;
int default_noise = 0;
// Indexed by userial; a null entry is a free slot. Hooks moved to the STACK ON stack keep their
// slots, so their numbers are not given out again while they are stacked.
std::vector<hook_stru *> hooklist;
// -2 means that no hook has been made since the start or since the last flush_on_hooks().
int last_created_hook = -2;
// The innermost event being run, or null. The record lives in the stack frame of
// do_hook_internal(), which puts the outer record back before it returns.
Current_hook *current_hook = nullptr;
int deny_all_hooks = 0;
const char *current_implied_on_hook = nullptr;

// Shows a hook with the mark that would recreate it: an apostrophe for a flexible pattern, a
// double quote for a fixed one.
char quote_of(const hook_stru *hook) {
  return hook->flexible ? '\'' : '"';
}

// Keeps a chain sorted by serial, then by pattern without regard to case. do_hook_internal()
// relies on this: hooks of one serial must be adjacent to form a group, and groups run from the
// lowest serial up, for example -5, then 0, then 5.
void insert_in_order(Hookables *row, hook_stru *hook) {
  hook_stru **link = &row->list;
  while (*link) {
    const hook_stru *here = *link;
    if (here->sernum > hook->sernum) break;
    if (here->sernum == hook->sernum && my_stricmp(here->nick, hook->nick) >= 0) break;
    link = &(*link)->next;
  }
  hook->next = *link;
  *link = hook;
}

// Rows whose identifier is 0, such as NORMAL, are passed over, so the NUL of an empty event word
// matches no level. Returns -1 when no level has that character.
int noise_by_identifier(char identifier) {
  for (int i = 0; i < noise_level_num; i++)
    if (noise_info[i].identifier && noise_info[i].identifier == identifier) return i;
  return -1;
}

namespace {

// One pushed list. The stack is shared by all events, so entries of different events can be
// interleaved, and an entry owns the hooks of its chain.
struct onstacklist {
  int which;
  hook_stru *list;
  onstacklist *next;
};

// Upper limit, in bytes, on the event text that show_implied() hands to a format.
constexpr size_t kImpliedMax = 20480;
// Slots added at a time: with three slots in use, the fourth hook gets slot 3 and the array grows
// to six.
constexpr int kHookArrayStep = 3;

// Fixed part of a named event's row. kNoRecursion in flags makes do_hook_internal() refuse the
// event while it is already being run or shown.
struct HookTemplate {
  const char *name;
  int params;
  unsigned flags;
};

// The named events, in ASCII order (the prefix lookup depends on it); row n is hook 1000 + n.
// clang-format off
const HookTemplate hook_function_templates[] = {
    {"ACTION", 3, 0},              {"CHANNEL_CLAIM", 2, 0},       {"CHANNEL_LOST", 2, 0},
    {"CHANNEL_NICK", 3, 0},        {"CHANNEL_SIGNOFF", 3, 0},     {"CHANNEL_SYNC", 3, 0},
    {"CONNECT", 2, 0},             {"CTCP", 4, 0},                {"CTCP_REPLY", 4, 0},
    {"CTCP_REQUEST", 4, 0},        {"DCC_ACTIVITY", 1, 0},        {"DCC_CHAT", 2, 0},
    {"DCC_CONNECT", 2, 0},         {"DCC_LIST", 8, 0},            {"DCC_LOST", 2, 0},
    {"DCC_OFFER", 2, 0},           {"DCC_RAW", 3, 0},             {"DCC_REQUEST", 4, 0},
    {"DISCONNECT", 1, 0},          {"ENCRYPTED_NOTICE", 3, 0},    {"ENCRYPTED_PRIVMSG", 3, 0},
    {"ERROR", 1, 0},               {"EXEC", 2, 0},                {"EXEC_ERRORS", 2, 0},
    {"EXEC_EXIT", 3, 0},           {"EXEC_PROMPT", 2, 0},         {"EXIT", 1, 0},
    {"FLOOD", 5, 0},               {"GENERAL_NOTICE", 3, 0},      {"GENERAL_PRIVMSG", 3, 0},
    {"HELP", 2, 0},                {"HOOK", 1, 0},                {"IDLE", 1, 0},
    {"INPUT", 1, kNoRecursion},    {"INVITE", 3, 0},              {"JOIN", 4, 0},
    {"KEYBINDING", 3, 0},          {"KICK", 3, 0},                {"KILL", 5, 0},
    {"LIST", 3, 0},                {"MAIL", 2, 0},                {"MODE", 3, 0},
    {"MODE_STRIPPED", 3, 0},       {"MSG", 2, 0},                 {"MSG_GROUP", 3, 0},
    {"NAMES", 2, 0},               {"NEW_NICKNAME", 2, kNoRecursion}, {"NICKNAME", 2, 0},
    {"NOTE", 3, 0},                {"NOTICE", 2, 0},              {"NOTIFY_SIGNOFF", 1, 0},
    {"NOTIFY_SIGNON", 2, 0},       {"NUMERIC", 3, 0},             {"ODD_SERVER_STUFF", 3, 0},
    {"OPERWALL", 2, 0},            {"OPER_NOTICE", 2, 0},         {"PART", 2, 0},
    {"PING", 2, 0},                {"PONG", 2, 0},                {"PUBLIC", 3, 0},
    {"PUBLIC_MSG", 3, 0},          {"PUBLIC_NOTICE", 3, 0},       {"PUBLIC_OTHER", 3, 0},
    {"RAW_IRC", 1, 0},             {"RAW_IRC_BYTES", 1, 0},       {"RECONNECT_REQUIRED", 1, 0},
    {"REDIRECT", 2, kNoRecursion}, {"SEND_ACTION", 2, kNoRecursion}, {"SEND_CTCP", 3, kNoRecursion},
    {"SEND_DCC_CHAT", 2, kNoRecursion}, {"SEND_EXEC", 2, kNoRecursion},
    {"SEND_MSG", 2, kNoRecursion}, {"SEND_NOTICE", 2, kNoRecursion},
    {"SEND_PUBLIC", 2, kNoRecursion}, {"SEND_TO_SERVER", 3, kNoRecursion},
    {"SERVER_ESTABLISHED", 2, 0},  {"SERVER_LOST", 2, 0},         {"SERVER_NOTICE", 1, 0},
    {"SERVER_SSL_EVAL", 6, 0},     {"SERVER_STATE", 3, 0},        {"SERVER_STATUS", 3, 0},
    {"SET", 2, 0},                 {"SIGNAL", 1, 0},              {"SIGNOFF", 1, 0},
    {"SILENCE", 2, 0},             {"SSL_SERVER_CERT", 9, 0},     {"STATUS_UPDATE", 3, 0},
    {"SWITCH_CHANNELS", 3, 0},     {"SWITCH_QUERY", 3, 0},        {"SWITCH_WINDOWS", 4, 0},
    {"TIMER", 1, 0},               {"TOPIC", 2, 0},               {"UNKNOWN_COMMAND", 2, kNoRecursion},
    {"UNKNOWN_SET", 2, kNoRecursion}, {"UNLOAD", 1, 0},           {"WALL", 2, 0},
    {"WALLOP", 3, 0},              {"WHO", 6, 0},                 {"WINDOW", 2, kNoRecursion},
    {"WINDOW_REBUILT", 1, 0},      {"WINDOW_COMMAND", 1, 0},      {"WINDOW_CREATE", 1, 0},
    {"WINDOW_BEFOREKILL", 1, 0},   {"WINDOW_KILL", 2, 0},         {"WINDOW_NOTIFIED", 2, kNoRecursion},
    {"WINDOW_SERVER", 3, 0},       {"YELL", 1, 0},
};

// The character column is what a user types before the event name. '^' selects SILENT, whose
// suppress value of 1 cancels the default action; '?' selects UNKNOWN, whose -1 leaves that
// decision to the result of the body. run_hook() applies suppress for serial 0 only.
const NoiseInfo noise_info_templates[] = {
    {"UNKNOWN", 0, 0, -1, 0, '?', 0},
    {"SILENT",  0, 0,  1, 1, '^', 0},
    {"QUIET",   0, 0,  0, 2, '-', 0},
    {"NORMAL",  0, 1,  0, 3, 0,   0},
    {"NOISY",   1, 1,  0, 4, '+', 0},
    {"SYSTEM",  1, 0,  1, 5, '%', 0},
};
// clang-format on

static_assert(kFirstNamedHook +
                  sizeof hook_function_templates / sizeof hook_function_templates[0] ==
              kNumberOfLists);
// The last named event has to be the last row, so an event added to the table without its constant
// in the header stops the build.
static_assert(kHookYell + 1 == kNumberOfLists);  // hook.h names every row

// ---- State --------------------------------------------------------------------------------------

bool hook_functions_initialized = false;
onstacklist *on_stack = nullptr;  // newest first

// True for numeric and named events alike. Negative numbers are refused too, as the value is used
// as an index.
bool valid_hook_number(int which) {
  return which >= 0 && which < kNumberOfLists;
}

// ---- The hook array -----------------------------------------------------------------------------

int take_free_slot() {
  // Returns the lowest free number but does not mark it as taken: the caller must store its hook
  // in the slot before asking for another.
  for (size_t i = 0; i < hooklist.size(); i++)
    if (!hooklist[i]) return static_cast<int>(i);
  size_t slot = hooklist.size();
  hooklist.resize(slot + kHookArrayStep, nullptr);
  return static_cast<int>(slot);
}

// Releasing the last slot shrinks the array to one past the highest slot still in use.
void release_slot(int userial) {
  // Numbers outside the array are ignored, which allows for an array that has already shrunk.
  if (userial < 0 || static_cast<size_t>(userial) >= hooklist.size()) return;
  hooklist[userial] = nullptr;
  if (static_cast<size_t>(userial) != hooklist.size() - 1) return;
  // With hooks in slots 0 and 2 of three, releasing slot 2 leaves an array of size 1. The hole at
  // slot 1 goes as well.
  size_t size = hooklist.size();
  while (size > 0 && !hooklist[size - 1]) size--;
  hooklist.resize(size);
}

// The hook must already be unlinked from its chain, or the chain would keep a dangling pointer.
// The slot is released first because that needs userial, which goes away with the hook.
void free_hook(hook_stru *hook) {
  release_slot(hook->userial);
  new_free(&hook->nick);
  new_free(&hook->stuff);
  new_free(&hook->filename);
  destroy_arglist(&hook->arglist);
  delete hook;
}

void free_chain(hook_stru *list) {
  while (list) {
    // The link is read before the hook that holds it is deleted.
    hook_stru *next = list->next;
    free_hook(list);
    list = next;
  }
}

// Takes the hooks for which take() holds off a chain and returns them, in order.
template <typename Predicate>
std::vector<hook_stru *> unlink_if(hook_stru **chain, Predicate take) {
  // The hooks are only unlinked here. The caller owns what is returned and has to free it or link
  // it in again, as add_hook() does. The rest of the chain keeps its order.
  std::vector<hook_stru *> taken;
  for (hook_stru **link = chain; *link;) {
    if (take(*link)) {
      taken.push_back(*link);
      *link = (*link)->next;
    } else {
      // The link advances only past a hook that stays. After a removal it already points at the
      // next hook, so neighbours that both match are both taken.
      link = &(*link)->next;
    }
  }
  return taken;
}

// ---- Listing ------------------------------------------------------------------------------------

void show_hook(const hook_stru *hook) {
  // A hook that was made outside any package is shown as "*".
  const char *package = hook->filename && *hook->filename ? hook->filename : "*";
  const char *event = hook_functions[hook->type].name.c_str();
  const char *body = hook->not_ ? "nothing" : hook->stuff;
  const char *disabled = hook->skip ? "/DISABLED" : "";
  char quote = quote_of(hook);
  if (char *arglist = print_arglist(hook->arglist)) {
    say("[%s] On %s from %c%s%c (%s) do %s [%s%s] <%d/#%d>", package, event, quote, hook->nick,
        quote, arglist, body, noise_info[hook->noisy].name, disabled, hook->sernum, hook->userial);
    new_free(&arglist);
  } else {
    say("[%s] On %s from %c%s%c do %s [%s%s] <%d/#%d>", package, event, quote, hook->nick, quote,
        body, noise_info[hook->noisy].name, disabled, hook->sernum, hook->userial);
  }
}

// Shows every hook of a chain; false when there was none.
bool show_chain(const hook_stru *list) {
  for (const hook_stru *hook = list; hook; hook = hook->next) show_hook(hook);
  return list != nullptr;
}

void show_list(int which) {
  if (!show_chain(hook_functions[which].list))
    say("The %s list is empty.", hook_functions[which].name.c_str());
}

// ---- Running an event ---------------------------------------------------------------------------

// Shows the event's implied format applied to its argument text.
void show_implied(int which, const char *buffer) {
  // mark is raised here as well as in do_hook_internal(), so a kNoRecursion event raised while its
  // own format is being expanded is turned away. The name of the event is saved and restored
  // because one implied format can lead to another.
  Hookables &row = hook_functions[which];
  std::string text(buffer, strnlen(buffer, kImpliedMax));
  row.mark++;
  const char *saved = current_implied_on_hook;
  current_implied_on_hook = row.name.c_str();
  char *line = nullptr;
  // A protected format goes straight to the CPARSE handler, so nothing in the format or in the
  // event text is expanded first. The other branch makes a function call with the event text as
  // $*, and that call expands its arguments.
  if (row.implied_protect) {
    BuiltinFunction cparse = nullptr;
    get_func_alias("CPARSE", nullptr, &cparse);
    char *input = malloc_sprintf(nullptr, "\"%s\" %s", row.implied, text.c_str());
    line = cparse ? cparse(input) : nullptr;
    new_free(&input);
  } else {
    char *call = malloc_sprintf(nullptr, "cparse(\"%s\" $*)", row.implied);
    line = hook_outside.call(call, text.c_str());
    new_free(&call);
  }
  // Without a CPARSE handler there is no line, and an empty one is put out.
  put_echo(line ? line : "");
  new_free(&line);
  current_implied_on_hook = saved;
  row.mark--;
}

// 1 when a function body's result asks to suppress the default action: a non-zero number.
bool result_suppresses(const char *result) {
  if (!result || !*result) return false;
  char *end = nullptr;
  double value = strtod(result, &end);
  // The whole result has to be a number, apart from blanks around it: "1" and " 2 " suppress the
  // default action, while "0", "", "yes" and "1x" do not.
  return end != result && !*skip_spaces(end) && value != 0;
}

// What the group scan keeps of a hook: the hook itself may go away while a flexible pattern is
// expanded (a function in it may remove hooks), so it is found again by number before use.
struct Candidate {
  int userial;
  std::string nick;
  bool flexible;
};

// The number of the best-matching hook of the serial group that starts at first, or -1. A
// disabled hook ends the group's scan.
int best_of_group(const hook_stru *first, const char *buffer) {
  // The whole group is copied before any pattern is expanded, since the expansion may free the
  // very hook whose next link would be followed.
  std::vector<Candidate> group;
  for (const hook_stru *hook = first; hook && hook->sernum == first->sernum; hook = hook->next) {
    if (hook->skip) break;
    group.push_back({hook->userial, hook->nick, hook->flexible != 0});
  }
  int best = -1;
  int best_score = 0;
  for (const Candidate &candidate : group) {
    int score;
    if (candidate.flexible) {
      // A flexible pattern is expanded for each event with the event text as its arguments, so the
      // text it is matched with can differ from one event to the next.
      char *pattern = hook_outside.expand(candidate.nick.c_str(), buffer);
      score = wild_match(pattern, buffer);
      new_free(&pattern);
    } else {
      score = wild_match(candidate.nick.c_str(), buffer);
    }
    // The comparison is strict and starts from 0: a pattern that scores 0 cannot win, and of equal
    // scores the first in the chain is kept, which is the first in pattern order.
    if (score > best_score) {
      best = candidate.userial;
      best_score = score;
    }
  }
  return best;
}

// The hook of that number if it is still the one that was chosen from list which and serial.
hook_stru *still_there(int userial, int which, int serial) {
  if (userial < 0 || static_cast<size_t>(userial) >= hooklist.size()) return nullptr;
  hook_stru *hook = hooklist[userial];
  if (!hook || hook->type != which || hook->sernum != serial) return nullptr;
  return hook;
}

// Runs one winning hook's body in the run `run`.
void run_hook(hook_stru *hook, Current_hook *run, int display_at_call) {
  const NoiseInfo &noise = noise_info[hook->noisy];
  // Only a serial 0 hook lets its noise level decide about the default action. A '?' hook with
  // serial 5 therefore runs as a plain command and its result is not asked for.
  if (hook->sernum == 0) {
    if (noise.suppress == 1) run->retval = kSuppressDefault;
    if (noise.suppress == -1) run->retval = kResultPending;
  }
  const char *event = hook_functions[hook->type].name.c_str();
  if (noise.alert)
    say("%s #%d activated by %c%s%c", event, hook->userial, quote_of(hook), run->buffer,
        quote_of(hook));
  run->userial = hook->userial;

  // The body may remove this hook or replace the buffer while it runs: it gets copies.
  std::string body = hook->stuff ? hook->stuff : "";
  std::string args = run->buffer;
  ArgListT *arglist = clone_arglist(hook->arglist);
  // The display setting of the noise level holds for the body alone. The alert above is said
  // before the switch, under the caller's setting, and display_at_call is put back afterwards.
  set_window_display(noise.display);
  // Saved around the body so that an exception raised in it does not carry on into the code that
  // raised the event.
  int saved_exception = system_exception;
  // Pending means that the body runs as a function and its return value settles retval. The value
  // is resolved at once, so later groups run as commands.
  if (run->retval == kResultPending) {
    char *result = hook_outside.run_function(event, body.c_str(), args.c_str(), arglist);
    run->retval = result_suppresses(result) ? kSuppressDefault : kDontSuppressDefault;
    new_free(&result);
  } else {
    hook_outside.run_command(event, body.c_str(), args.c_str(), arglist);
  }
  system_exception = saved_exception;
  set_window_display(display_at_call);
  destroy_arglist(&arglist);
}

// Returns -1 when the event is refused or there is nothing to run or show, 0 when the default
// action is suppressed or an implied format was shown, and otherwise the retval of the run. A
// caller that passes result gets the event text in it on every path that formats the text, and
// must free it.
int do_hook_internal(int which, char **result, const char *format, va_list args) {
  if (!format) panic(1, "do_hook: format is NULL (hook type %d)", which);
  initialize_hook_functions();
  // With nothing to run or show and no result wanted, the event's text is never formatted.
  if (!result && (deny_all_hooks || !valid_hook_number(which) ||
                  (!hook_functions[which].list && !hook_functions[which].implied)))
    return -1;
  char *buffer = malloc_vsprintf(nullptr, format, args);
  // Every return below goes through here, so the buffer is either given to the caller or freed,
  // exactly once.
  auto hand_over = [&](int value) {
    if (result)
      *result = buffer;
    else
      new_free(&buffer);
    return value;
  };
  if (deny_all_hooks || !valid_hook_number(which)) return hand_over(-1);
  Hookables &row = hook_functions[which];
  // mark counts the runs in progress, so a kNoRecursion event such as INPUT gets -1 when a body
  // run for INPUT raises it again. Other events may nest.
  bool busy = (row.flags & kNoRecursion) && row.mark;
  if (!row.list) {
    if (!row.implied || busy) return hand_over(-1);
    show_implied(which, buffer);
    return hand_over(0);
  }
  if (busy) return hand_over(-1);

  // The run starts on top of the current one, without a halt, and with the default action not
  // suppressed.
  Current_hook run = {current_hook, -1, 0, kDontSuppressDefault, buffer, 0, nullptr};
  current_hook = &run;
  row.mark++;
  int display_at_call = get_window_display();

  // Each group is found again by serial: a body may have changed the list meanwhile.
  long long threshold = LLONG_MIN;
  // halt is looked at between groups, so a body that sets it still finishes, and groups with
  // higher serials are skipped.
  while (!run.halt) {
    const hook_stru *first = row.list;
    while (first && first->sernum < threshold) first = first->next;
    if (!first) break;
    int serial = first->sernum;
    int winner = best_of_group(first, run.buffer);
    hook_stru *hook = still_there(winner, which, serial);
    // A hook made with '!' wins its group like any other but runs nothing. With "bob*" negated and
    // "*" present in the same serial, a better match on "bob*" keeps the body of "*" from running.
    if (hook && !hook->not_) run_hook(hook, &run, display_at_call);
    // Computed as long long, since adding 1 to a serial of INT_MAX would overflow an int.
    threshold = static_cast<long long>(serial) + 1;
  }

  row.mark--;
  current_hook = run.under;
  // A body may have replaced the text, so the run's pointer is the one to show, hand over or free
  // from here on.
  buffer = run.buffer;
  new_free(&run.user_supplied_info);
  // Suppression also holds back the implied format. Without it, the format is shown after the
  // hooks and the event is reported as handled.
  if (run.retval == kSuppressDefault) return hand_over(0);
  if (row.implied) {
    show_implied(which, buffer);
    return hand_over(0);
  }
  return hand_over(run.retval);
}

// ---- Event names --------------------------------------------------------------------------------

// A numeric event name: an optional sign and digits only. Sets *value, saturated to the int range.
bool numeric_name(const char *name, long *value) {
  // A lone sign leaves no digits and is refused.
  const char *digits = name + (*name == '-' || *name == '+');
  if (!*digits) return false;
  for (const char *c = digits; *c; c++)
    if (!isdigit(static_cast<unsigned char>(*c))) return false;
  *value = strtol(name, nullptr, 10);
  return true;
}

// The numeric value of a serial word, 0 for a word that is not a number; saturated to the int
// range.
int serial_value(const char *word) {
  // strtol stops at the first character that is not a digit, so "12x" gives 12 and "abc" gives 0,
  // the serial that ON uses when none is given.
  long value = strtol(word, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// kHookNotFound as the event means that the serial is looked for in every list. Stacked hooks are
// not counted.
bool serial_used(int serial, int which) {
  for (int list = 0; list < kNumberOfLists; list++) {
    if (which != kHookNotFound && list != which) continue;
    for (const hook_stru *hook = hook_functions[list].list; hook; hook = hook->next)
      if (hook->sernum == serial) return true;
  }
  return false;
}

// ---- ON -----------------------------------------------------------------------------------------

// ON with no pattern: the hooks of the event ("0" stands for every numeric).
void list_event(int which) {
  if (which != 0) {
    show_list(which);
    return;
  }
  bool any = false;
  // The |= matters: a short-circuiting || would stop calling show_chain() after the first list
  // that has hooks.
  for (int i = 0; i <= kLastNumeric; i++) any |= show_chain(hook_functions[i].list);
  if (!any) say("All numeric ON lists are empty.");
}

// ON SEND: the hooks of every event whose name begins with the prefix.
void list_ambiguous(int first, const char *prefix) {
  size_t length = strlen(prefix);
  for (int i = first; i < kNumberOfLists; i++) {
    // Names that share a prefix are adjacent in the table, so the first mismatch ends the listing.
    if (strncmp(hook_functions[i].name.c_str(), prefix, length)) break;
    show_list(i);
  }
}

void list_everything() {
  say("ON listings:");
  bool any = false;
  for (int i = kFirstNamedHook; i < kNumberOfLists; i++) any |= show_chain(hook_functions[i].list);
  for (int i = 0; i < kFirstNamedHook; i++) any |= show_chain(hook_functions[i].list);
  if (!any) say("All ON lists are empty.");
}

// ON's pattern word: quotes taken off; an apostrophe makes it flexible. Null when there is none.
char *take_pattern(char **rest, int *flexible) {
  char quote = '"';
  char *pattern = new_new_next_arg_count(*rest, rest, &quote);
  *flexible = quote == '\'';
  return pattern;
}

// What follows the pattern: an optional "(arglist)" and the body, braced or the rest of the line.
// False (after saying why) when a bracket does not close.
bool take_arglist_and_body(char *rest, ArgListT **arglist, const char **body) {
  rest = skip_spaces(rest);
  if (*rest == '(') {
    // The offset counts from just after the bracket. In "(a b) {echo hi}" close is 3, so rest[4]
    // is the ")" that becomes NUL and the scan goes on at rest + 5.
    ssize_t close = MatchingBracket(rest + 1, '(', ')');
    if (close < 0) {
      say("Unmatched lparen in HOOK <-> to be fixed");
      return false;
    }
    rest[1 + close] = 0;
    *arglist = parse_arglist(rest + 1);
    rest = skip_spaces(rest + 2 + close);
  }
  if (*rest == '{') {
    ssize_t close = MatchingBracket(rest + 1, '{', '}');
    if (close < 0) {
      say("Unmatched brace in ON");
      // The declaration was parsed above and has no hook to own it yet, so it is freed before
      // failing.
      destroy_arglist(arglist);
      return false;
    }
    // Cuts the line at the closing brace: the braces are not part of the stored body, and whatever
    // follows them is dropped.
    rest[1 + close] = 0;
    rest++;
  }
  *body = rest;
  return true;
}

}  // namespace

// ---- Tables -------------------------------------------------------------------------------------

void initialize_hook_functions() {
  // Runs once. A second pass would overwrite the rows and lose their chains and implied formats.
  if (hook_functions_initialized) return;
  hook_functions.resize(kNumberOfLists);
  for (int i = 0; i < kFirstNamedHook; i++) {
    char name[8];
    snprintf(name, sizeof name, "%03d", i);
    hook_functions[i] = {name, nullptr, 1, 0, 0, nullptr, 0};
  }
  // Templates start at 0 and events at kFirstNamedHook, hence the subtraction. The order of the
  // table thus fixes the event numbers.
  for (int i = kFirstNamedHook; i < kNumberOfLists; i++) {
    const HookTemplate &row = hook_function_templates[i - kFirstNamedHook];
    hook_functions[i] = {row.name, nullptr, row.params, 0, row.flags, nullptr, 0};
  }
  noise_info.assign(std::begin(noise_info_templates), std::end(noise_info_templates));
  noise_level_num = static_cast<int>(noise_info.size());
  for (int i = 0; i < noise_level_num; i++)
    if (!strcmp(noise_info[i].name, "NORMAL")) default_noise = i;
  hook_functions_initialized = true;
}

// Takes a full name, a prefix that fits one event only, or a number, and upper-cases name in
// place. "AC" finds ACTION, while "CTCP_R" fits CTCP_REPLY and CTCP_REQUEST and is ambiguous. On
// failure *first still gives the first row with that prefix, or -1, and oncmd() uses it to list
// the candidates.
int find_hook(char *name, int *first, int quiet) {
  initialize_hook_functions();
  if (first) *first = -1;
  if (!name || !*name) {
    if (!quiet) say("You must specify an event type!");
    return kHookNotFound;
  }
  upper(name);
  size_t length = strlen(name);
  int matches = 0;
  int match = kHookNotFound;
  for (int i = kFirstNamedHook; i < kNumberOfLists; i++) {
    const std::string &row = hook_functions[i].name;
    if (strncmp(row.c_str(), name, length)) {
      if (matches) break;
      continue;
    }
    if (!matches && first) *first = i;
    // A full name wins over longer names that begin with it: "CTCP" is found although CTCP_REPLY
    // follows. This works because the shorter name comes first in the table.
    if (row.size() == length) return i;
    matches++;
    match = i;
  }
  if (matches == 1) return match;
  if (matches > 1) {
    if (!quiet) say("Ambiguous ON function: %s", name);
    return kHookNotFound;
  }
  long value;
  // Reached only when no named event begins with the word. Leading zeros do not matter: "7" and
  // "007" are the same event.
  if (numeric_name(name, &value)) {
    if (value >= 0 && value <= kLastNumeric) return static_cast<int>(value);
    if (!quiet) say("Numerics must be between 001 and %3d", kLastNumeric);
  } else if (!quiet) {
    say("No such ON function: %s", name);
  }
  return kHookNotFound;
}

// which must be a valid event number. The hook takes over arglist, whereas nick and stuff are
// copied. Returns the userial of the hook.
int add_hook(int which, const char *nick, ArgListT *arglist, const char *stuff, int noisy, int not_,
             int sernum, int flexible) {
  initialize_hook_functions();
  Hookables &row = hook_functions[which];
  std::vector<hook_stru *> same = unlink_if(&row.list, [&](const hook_stru *hook) {
    return hook->sernum == sernum && !my_stricmp(hook->nick, nick);
  });
  hook_stru *hook;
  // Same serial and same pattern, without regard to case, means redefinition: the old hook is
  // filled in again and keeps its number, so what refers to it by userial still works.
  if (!same.empty()) {
    hook = same.front();
    for (size_t i = 1; i < same.size(); i++) free_hook(same[i]);
    destroy_arglist(&hook->arglist);
    new_free(&hook->filename);
  } else {
    hook = new hook_stru{};
    hook->userial = take_free_slot();
  }
  hook->type = which;
  hook->sernum = sernum;
  malloc_strcpy(&hook->nick, nick);
  upper(hook->nick);
  hook->arglist = arglist;
  malloc_strcpy(&hook->stuff, stuff ? stuff : "");
  hook->not_ = not_;
  hook->noisy = noisy;
  hook->flexible = flexible;
  // Redefining a hook that was disabled enables it again.
  hook->skip = 0;
  if (const char *package = current_package()) malloc_strcpy(&hook->filename, package);
  hooklist[hook->userial] = hook;
  // Done after serial and pattern are set, since both decide the place in the chain.
  insert_in_order(&row, hook);
  last_created_hook = hook->userial;
  return hook->userial;
}

// With a pattern, at most one hook goes, and its serial must match exactly, 0 included. With a
// null pattern, serial 0 stands for all serials and empties the list, while any other serial
// removes just its own group.
void remove_hook(int which, const char *nick, int sernum, int quiet) {
  initialize_hook_functions();
  if (!valid_hook_number(which)) return;
  Hookables &row = hook_functions[which];
  if (nick) {
    bool found = false;
    std::vector<hook_stru *> taken = unlink_if(&row.list, [&](const hook_stru *hook) {
      // found stops the search after the first hit, so a single hook is unlinked and freeing the
      // front one is enough.
      if (found || hook->sernum != sernum || my_stricmp(hook->nick, nick)) return false;
      return found = true;
    });
    if (taken.empty()) {
      if (!quiet) say("\"%s\" is not on the %s list", nick, row.name.c_str());
      return;
    }
    char quote = quote_of(taken.front());
    if (!quiet) say("%c%s%c removed from %s list", quote, nick, quote, row.name.c_str());
    free_hook(taken.front());
    return;
  }
  std::vector<hook_stru *> taken = unlink_if(
      &row.list, [&](const hook_stru *hook) { return sernum == 0 || hook->sernum == sernum; });
  for (hook_stru *hook : taken) free_hook(hook);
  if (quiet) return;
  if (sernum)
    say("The %s <%d> list is empty", row.name.c_str(), sernum);
  else
    say("The %s list is empty", row.name.c_str());
}

void flush_on_hooks() {
  if (!hook_functions_initialized) return;
  // Window display is off while the hooks are freed and is put back at the end.
  int display = swap_window_display(0);
  for (Hookables &row : hook_functions) {
    free_chain(row.list);
    row.list = nullptr;
  }
  // Stacked hooks are freed too, because the slot array is emptied below. Implied formats belong
  // to the events, not to hooks, and stay.
  while (onstacklist *entry = on_stack) {
    on_stack = entry->next;
    free_chain(entry->list);
    delete entry;
  }
  hooklist.clear();
  hooklist.shrink_to_fit();
  last_created_hook = -2;
  set_window_display(display);
}

void unload_on_hooks(const char *package) {
  if (!hook_functions_initialized || !package) return;
  auto from_package = [package](const hook_stru *hook) {
    return hook->filename && !strcmp(hook->filename, package);
  };
  for (Hookables &row : hook_functions)
    for (hook_stru *hook : unlink_if(&row.list, from_package)) free_hook(hook);
  // Stacked hooks are searched as well; otherwise a later pop would bring back hooks of an
  // unloaded package.
  for (onstacklist *entry = on_stack; entry; entry = entry->next)
    for (hook_stru *hook : unlink_if(&entry->list, from_package)) free_hook(hook);
}

// Steps from `from`, or from 1 or -1 when it is 0, until a serial is free. With 1 and 2 in use,
// "+" gives 3. If none is free, the first number beyond kMaxSerial in that direction is returned,
// which also ends the loop.
int hook_find_free_serial(int dir, int from, int which) {
  initialize_hook_functions();
  dir = dir < 0 ? -1 : 1;
  for (int serial = from ? from : dir;; serial += dir)
    if (serial > kMaxSerial || serial < -kMaxSerial || !serial_used(serial, which)) return serial;
}

// A null or empty format removes the implied format. Returns 0 for an invalid event number and 1
// otherwise.
int hook_set_implied(int which, const char *format) {
  initialize_hook_functions();
  if (!valid_hook_number(which)) return 0;
  Hookables &row = hook_functions[which];
  if (!format || !*format) {
    new_free(&row.implied);
    return 1;
  }
  size_t length = strlen(format);
  if (*format == '{') {
    // Leaves out the opening brace and, if there is one, the closing brace: "{abc}" has length 5
    // and keeps 3 characters, "{abc" has length 4 and keeps 3 too. The length test stops a lone
    // "{" from counting as both.
    size_t inside = length - 1 - (length > 1 && format[length - 1] == '}');
    new_free(&row.implied);
    row.implied = malloc_strext(format + 1, static_cast<long>(inside));
    // "{}" has to leave an empty string, not null, because null means that the event has no
    // implied format.
    if (!row.implied) row.implied = malloc_strcdup(1, "");
    row.implied_protect = 1;
  } else {
    malloc_strcpy(&row.implied, format);
  }
  return 1;
}

// ---- Raising events -----------------------------------------------------------------------------

int do_hook(int which, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int retval = do_hook_internal(which, nullptr, format, args);
  va_end(args);
  return retval;
}

int do_hook_with_result(int which, char **result, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int retval = do_hook_internal(which, result, format, args);
  va_end(args);
  return retval;
}

// ---- Commands -----------------------------------------------------------------------------------

void oncmd(const char *, char *args, const char *) {
  initialize_hook_functions();
  if (is_string_empty(args)) {
    list_everything();
    return;
  }
  char *rest = args;
  char *event = universal_next_arg_count(rest, &rest, 1, 0, 0, "\"");
  const char *serial_word = nullptr;
  // The '#' comes before the noise character, and the serial is a word of its own: "#^MSG -5" is
  // SILENT, event MSG, serial -5.
  if (*event == '#') {
    event++;
    serial_word = universal_next_arg_count(rest, &rest, 1, 0, 0, "\"");
    if (!serial_word) {
      say("No serial number specified");
      return;
    }
  }
  int noisy = default_noise;
  if (int level = noise_by_identifier(*event); *event && level >= 0) {
    noisy = level;
    event++;
  }
  int first = -1;
  int which = find_hook(event, &first, 0);
  if (which == kHookNotFound) {
    // The event word was upper-cased by find_hook(), so it can be compared with the table names.
    // The listing is given only when nothing follows the word.
    if (first >= 0 && is_string_empty(rest)) list_ambiguous(first, event);
    return;
  }

  int sernum = 0;
  if (serial_word) {
    if (!strcmp(serial_word, "+"))
      sernum = hook_find_free_serial(1, 1, which);
    else if (!strcmp(serial_word, "-"))
      sernum = hook_find_free_serial(-1, -1, which);
    else
      sernum = serial_value(serial_word);
  }

  rest = skip_spaces(rest ? rest : const_cast<char *>(""));
  int flexible = 0;
  // This '-' stands after the event name and removes hooks; one directly before the name selects
  // the QUIET level. With no pattern after it, the null pointer makes remove_hook() clear the
  // whole list or serial.
  if (*rest == '-') {
    rest++;
    char *pattern = take_pattern(&rest, &flexible);
    if (pattern && !*pattern)
      say("No expression specified");
    else
      remove_hook(which, pattern, sernum, 0);
    return;
  }
  // '^' here makes a hook with an empty body and ignores the text after the pattern; '!' makes one
  // that matches but runs nothing.
  bool empty_body = *rest == '^';
  int not_ = *rest == '!';
  if (empty_body || not_) rest++;

  char *pattern = take_pattern(&rest, &flexible);
  if (!pattern) {
    list_event(which);
    return;
  }
  if (!*pattern) {
    say("No expression specified");
    return;
  }
  ArgListT *arglist = nullptr;
  const char *body = "";
  if (!empty_body && !take_arglist_and_body(rest ? rest : const_cast<char *>(""), &arglist, &body))
    return;

  int userial = add_hook(which, pattern, arglist, body, noisy, not_, sernum, flexible);
  // Read back from the array because add_hook() stores its own upper-cased pattern and its own
  // copy of the body.
  const hook_stru *hook = hooklist[userial];
  const char *event_name = hook_functions[which].name.c_str();
  const char *shown_body = not_ ? "nothing" : hook->stuff;
  char quote = quote_of(hook);
  if (char *declaration = print_arglist(hook->arglist)) {
    say("On %s from %c%s%c (%s) do %s [%s] <%d/#%d>", event_name, quote, hook->nick, quote,
        declaration, shown_body, noise_info[noisy].name, sernum, userial);
    new_free(&declaration);
  } else {
    say("On %s from %c%s%c do %s [%s] <%d/#%d>", event_name, quote, hook->nick, quote, shown_body,
        noise_info[noisy].name, sernum, userial);
  }
}

void shookcmd(const char *, char *args, const char *) {
  char *rest = args;
  char *event = universal_next_arg_count(rest, &rest, 1, 0, 0, "\"");
  int which = find_hook(event, nullptr, 0);
  if (which == kHookNotFound) return;
  // The text is passed as an argument of "%s", so a percent sign typed by the user is not read as
  // a conversion.
  do_hook(which, "%s", rest ? rest : "");
}

// verb 1 pushes the list of an event, 0 pops it and 3 shows what is stacked.
void do_stack_on(int verb, char *args) {
  initialize_hook_functions();
  if (!on_stack && (verb == 0 || verb == 3)) {
    say("ON stack is empty!");
    return;
  }
  char *rest = args;
  char *event = universal_next_arg_count(rest, &rest, 1, 0, 0, "\"");
  if (!event) {
    say("Missing event type for STACK ON");
    return;
  }
  int which = find_hook(event, nullptr, 0);
  if (which == kHookNotFound) return;
  Hookables &row = hook_functions[which];

  switch (verb) {
    case 1:
      // The chain moves as a whole and the event starts empty. Pushing an empty list is valid too,
      // and popping it empties the event again.
      on_stack = new onstacklist{which, row.list, on_stack};
      row.list = nullptr;
      return;
    case 0:
      // The newest entry for this event may lie below entries of other events, so the search goes
      // through the links and can unlink from the middle.
      for (onstacklist **link = &on_stack; *link; link = &(*link)->next) {
        onstacklist *entry = *link;
        if (entry->which != which) continue;
        *link = entry->next;
        // The hooks made since the PUSH go for good, with their numbers.
        free_chain(row.list);
        row.list = entry->list;
        delete entry;
        return;
      }
      say("No %s on the stack", row.name.c_str());
      return;
    case 3: {
      int level = 0;
      // Level 1 is the newest push of this event, the one that the next pop restores.
      for (const onstacklist *entry = on_stack; entry; entry = entry->next) {
        if (entry->which != which) continue;
        say("Level %d stack", ++level);
        show_chain(entry->list);
      }
      if (!level) say("The STACK ON %s list is empty", row.name.c_str());
      return;
    }
    default:
      say("Unknown STACK ON type ??");
  }
}
