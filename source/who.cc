// The WHO queue: requests, their options and filters, the reply and end handlers, piggybacking,
// the "who.log" trace and its watchdog.
#include "who.h"

#include <sys/time.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "compare.h"
#include "control.h"
#include "hook.h"
#include "irc.h"
#include "levels.h"
#include "numerics.h"
#include "outbound.h"
#include "output.h"
#include "output_context.h"
#include "parse.h"
#include "server.h"
#include "sessionlog.h"
#include "statement.h"
#include "timer.h"
#include "timeutil.h"
#include "vars.h"
#include "wildcard.h"
#include "window.h"
#include "words.h"
#include "xdebug.h"

// Keeps a first-in, first-out list of WHO requests per server and credits incoming replies to the
// entry at its head. whobase parses the options into an entry, appends it and sends the request,
// or lets it share the request of the entry before it. whoreply and xwhoreply pass on the reply
// lines, and who_end retires what has been answered. Hooks, blocks and callbacks run in the middle
// of these steps and may empty the list, so still_queued is asked before an entry is used again.
// While the debug flag is on, a trace is written and a timer looks for stuck entries.
struct WhoEntryT {
  int refnum = 0;
  // Set by the first reply offered to the entry. From then on whobase lets no new request share
  // this one, since the newcomer would miss the lines already delivered.
  int dirty = 0;
  // Set on the earlier of two entries: it means that the next entry shares this one's request, so
  // walks and pops carry on to next while it is nonzero.
  int piggyback = 0;
  int undernet_extended = 0;
  std::string undernet_extended_args;
  int dalnet_extended = 0;
  std::string dalnet_extended_args;
  int who_mask = 0;
  // The target as sent to the server. who_end strikes answered names off it, and takes an empty
  // target to mean that the entry is finished.
  std::string who_target;
  std::string who_name, who_host, who_server, who_nick, who_real;
  // The -line block. When it is not empty it replaces both the hooks and the normal display for an
  // accepted reply.
  std::string who_stuff;
  std::string who_end;
  WhoEntryT *next = nullptr;
  // Callbacks of internal callers. They are looked at before the blocks and the hooks, so an entry
  // with line set bypasses the filters too.
  WhoCallback line = nullptr;
  WhoCallback end = nullptr;
  struct timeval request_time = {0, 0};
  struct timeval dirty_time = {0, 0};
};

namespace {

// Bits of who_mask. WHO_OPS works twice, adding "o" to the request and filtering the replies;
// WHO_INVISIBLE and WHO_OPERSPY only shape the request.
constexpr int WHO_OPS = 0x0001;
constexpr int WHO_NAME = 0x0002;
constexpr int WHO_CHOPS = 0x0008;
constexpr int WHO_HOST = 0x0020;
constexpr int WHO_SERVER = 0x0040;
constexpr int WHO_HERE = 0x0080;
constexpr int WHO_AWAY = 0x0100;
constexpr int WHO_NICK = 0x0200;
constexpr int WHO_LUSERS = 0x0400;
constexpr int WHO_REAL = 0x0800;
constexpr int WHO_NOCHOPS = 0x1000;
constexpr int WHO_INVISIBLE = 0x2000;
constexpr int WHO_OPERSPY = 0x4000;

// One counter serves all servers, so a refnum in the trace identifies an entry without naming its
// server. The first entry gets 1.
int who_refnum = 0;

// ---- The trace ----------------------------------------------------------------------------------

FILE *who_log = nullptr;
int last_reported_refnum = 0;

// Declared ahead because WHO_DEBUG installs it as a timer callback while its own body calls
// WHO_DEBUG.
int who_queue_debug(void *);

void WHO_DEBUG(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The log follows the debug flag lazily: the first call with the flag on opens the file and starts
// the watchdog timer, and the first call after it is cleared closes the file and removes the
// timer. Nothing happens at the moment the flag itself changes.
void WHO_DEBUG(const char *format, ...) {
  if (!(x_debug & kXdebugWhoQueue)) {
    if (who_log) {
      close_log(&who_log);
      if (timer_exists("WHOTIM") == 1) remove_timer("WHOTIM");
    }
    return;
  }
  if (!who_log) {
    open_log("who.log", &who_log);
    // If the file cannot be opened the line is dropped and no timer is started; the next call
    // tries again.
    if (!who_log) return;
    add_timer(0, "WHOTIM", 5, -1, who_queue_debug, nullptr, nullptr, kGeneralTimer, -1, 0, 0);
  }
  char stamp[16];
  time_t now = time(nullptr);
  strftime(stamp, sizeof stamp, "%H:%M:%S ", localtime(&now));
  va_list args;
  va_start(args, format);
  fputs(stamp, who_log);
  vfprintf(who_log, format, args);
  fputc('\n', who_log);
  // Flushed line by line, so the log is complete up to the last message even if the client dies
  // right after it.
  fflush(who_log);
  va_end(args);
}

const char *or_empty(const std::string &text) {
  return text.c_str();
}

std::string who_item_full_desc(const WhoEntryT *item) {
  if (!item) return "<none>";
  // Targets and blocks can be of any length; snprintf cuts the description at 4095 characters.
  char buffer[4096];
  snprintf(buffer, sizeof buffer,
           "refnum [%d] dirty [%d], piggyback [%d], unet [%d], unet_args [%s], dalnet [%d], "
           "dalnet_args [%s], who_mask [%d], who_target [%s], who_name [%s], who_host [%s], "
           "who_server [%s], who_nick [%s], who_real [%s], who_stuff [%s], who_end [%s], next "
           "[%p], line [%s], end [%s], requested [%jd], dirty [%jd]",
           item->refnum, item->dirty, item->piggyback, item->undernet_extended,
           or_empty(item->undernet_extended_args), item->dalnet_extended,
           or_empty(item->dalnet_extended_args), item->who_mask, or_empty(item->who_target),
           or_empty(item->who_name), or_empty(item->who_host), or_empty(item->who_server),
           or_empty(item->who_nick), or_empty(item->who_real), or_empty(item->who_stuff),
           or_empty(item->who_end), static_cast<void *>(item->next),
           item->line ? "<internal>" : "<none>", item->end ? "<internal>" : "<none>",
           static_cast<intmax_t>(item->request_time.tv_sec),
           static_cast<intmax_t>(item->dirty_time.tv_sec));
  return buffer;
}

// ---- The queue ----------------------------------------------------------------------------------

WhoEntryT **queue_of(int refnum) {
  Server *s = get_server(refnum);
  return s ? &s->who_queue : nullptr;
}

// Null both for an unknown server and for an empty queue. The entry stays linked and still belongs
// to the queue.
WhoEntryT *who_queue_top(int refnum) {
  WhoEntryT **queue = queue_of(refnum);
  WhoEntryT *top = queue ? *queue : nullptr;
  if (top) WHO_DEBUG("Returning top of who queue for server %d [%d]", refnum, top->refnum);
  return top;
}

// Appends at the tail and hands ownership to the queue. The walk moves a pointer to the link
// rather than to the entry, so an empty queue needs no case of its own. The server must exist,
// because *queue is read at once.
void who_queue_add(int refnum, WhoEntryT *item) {
  WhoEntryT **queue = queue_of(refnum);
  WHO_DEBUG("Adding item to who queue for server %d [%s]", refnum,
            who_item_full_desc(item).c_str());
  while (*queue) queue = &(*queue)->next;
  *queue = item;
}

void delete_who_item(WhoEntryT *item) {
  struct timeval now;
  get_time(&now);
  WHO_DEBUG("Final deletion of item [%d], alive for [%f] seconds", item->refnum,
            time_diff(item->request_time, now));
  delete item;
}

// Removes the head and, while the removed one piggybacked, the next one too.
void who_queue_pop(int refnum) {
  WhoEntryT **queue = queue_of(refnum);
  if (!queue) return;
  WHO_DEBUG("Popping first item off of server [%d]", refnum);
  // Declared outside the loop and read before the entry is deleted, because the loop condition
  // needs it afterwards. With A (piggyback 1), B (0) and C queued, A and B go and C becomes the
  // head.
  int piggyback;
  do {
    WhoEntryT *item = *queue;
    if (!item) break;
    piggyback = item->piggyback;
    *queue = item->next;
    delete_who_item(item);
  } while (piggyback);
  if (!*queue) WHO_DEBUG("WHO QUEUE for server [%d] is now empty", refnum);
}

// Compares addresses and never looks inside item, so it can be asked about an entry that a hook or
// callback may already have deleted.
bool still_queued(int refnum, const WhoEntryT *item) {
  WhoEntryT **queue = queue_of(refnum);
  for (WhoEntryT *e = queue ? *queue : nullptr; e; e = e->next)
    if (e == item) return true;
  return false;
}

// The entry is not queued yet and its request_time is still zero; the caller sets the time, then
// either queues the entry or deletes it.
WhoEntryT *new_who_item(WhoCallback line, WhoCallback end) {
  WhoEntryT *item = new WhoEntryT();
  item->refnum = ++who_refnum;
  item->line = line;
  item->end = end;
  WHO_DEBUG("Creating new who item with refnum [%d]", item->refnum);
  return item;
}

// ---- Requests -----------------------------------------------------------------------------------

enum class WhoOption {
  kAway,
  kChops,
  kDiagnose,
  kDx,
  kEnd,
  kFlush,
  kHere,
  kHosts,
  kLine,
  kLiteral,
  kLusers,
  kName,
  kNick,
  kNochops,
  kOper,
  kOperspy,
  kRealname,
  kServers,
  kUi,
  kUx,
};

// min is the smallest number of letters by which the option may be shortened.
struct WhoOptionRow {
  const char *name;
  size_t min;
  WhoOption option;
};

const WhoOptionRow who_options[] = {
    {"away", 1, WhoOption::kAway},
    {"chops", 2, WhoOption::kChops},
    {"diagnose", 1, WhoOption::kDiagnose},
    {"dx", 2, WhoOption::kDx},
    {"end", 3, WhoOption::kEnd},
    {"flush", 1, WhoOption::kFlush},
    {"here", 2, WhoOption::kHere},
    {"hosts", 2, WhoOption::kHosts},
    {"line", 4, WhoOption::kLine},
    {"literal", 3, WhoOption::kLiteral},
    {"lusers", 2, WhoOption::kLusers},
    {"name", 2, WhoOption::kName},
    {"nick", 2, WhoOption::kNick},
    {"nochops", 2, WhoOption::kNochops},
    {"oper", 1, WhoOption::kOper},
    {"operspy", 5, WhoOption::kOperspy},
    {"realname", 1, WhoOption::kRealname},
    {"servers", 1, WhoOption::kServers},
    {"u-i", 3, WhoOption::kUi},
    {"ux", 2, WhoOption::kUx},
};

// Compares as many letters as were typed, but at least min. "-o" finds oper (min 1), while "-h"
// finds nothing: here and hosts both need two letters, and the end of the typed word already
// differs from the second one. "operspy" passes over the oper row because all seven letters are
// compared.
const WhoOptionRow *find_who_option(const char *name) {
  size_t len = strlen(name);
  if (!len) return nullptr;
  for (const WhoOptionRow &row : who_options)
    if (my_strnicmp(name, row.name, len > row.min ? len : row.min) == 0) return &row;
  return nullptr;
}

// Null means that the words are used up, which also covers a rest that -dx or -ux set to null.
char *next_word(char **rest) {
  if (!*rest || !**rest) return nullptr;
  return universal_next_arg_count(*rest, rest, 1, 1, 1, "\"");
}

// A pattern option: the next word is the pattern and the target. False (after the message) when
// there is none. trace_missing and trace_set are the option's trace lines, the second taking the
// pattern.
bool take_pattern(char **rest, WhoEntryT *item, int bit, std::string *field, const char *missing,
                  const char *trace_missing, const char *trace_set) {
  char *word = next_word(rest);
  if (!word) {
    WHO_DEBUG("%s", trace_missing);
    say("%s", missing);
    return false;
  }
  item->who_mask |= bit;
  *field = word;
  // The pattern doubles as the target, and a later plain word replaces only the target. "-nick foo
  // #chan" asks the server about #chan and keeps the replies whose nick matches foo; "-nick foo"
  // alone asks about foo.
  item->who_target = word;
  WHO_DEBUG(trace_set, word);
  return true;
}

void set_flag(WhoEntryT *item, int bit, const char *trace) {
  WHO_DEBUG("%s", trace);
  item->who_mask |= bit;
}

// The text of the next {...} is copied into the entry, so it does not depend on the argument
// buffer. Without a block the message is shown and the whole request is dropped.
bool take_block(char **rest, std::string *field, const char *missing) {
  char *block = *rest ? next_expr_failok(rest, '{') : nullptr;
  if (!block) {
    say("%s", missing);
    return false;
  }
  *field = block;
  return true;
}

// Lists queued entries only. The entry being parsed for this very command is not among them, as it
// has not been added yet.
void diagnose_queue(int refnum) {
  WHO_DEBUG("Listing queue for server [%d]", refnum);
  int index = 0;
  WhoEntryT **queue = queue_of(refnum);
  for (WhoEntryT *e = queue ? *queue : nullptr; e; e = e->next)
    yell("[%d] %s", index++, who_item_full_desc(e).c_str());
}

// Fills the entry from the words; false when the request is dropped. *literal receives the text
// of -literal.
bool parse_who_options(int refnum, char *rest, WhoEntryT *item, const char **literal) {
  // Tells an empty command line, which is refused at the end, from one whose words have all been
  // consumed.
  bool any_word = false;
  while (char *word = next_word(&rest)) {
    any_word = true;
    if (*word != '-' && *word != '/') {
      // A lone * means the current window's channel, while ** falls through to the other branch
      // and is sent as it stands. When several plain words are given, the last one becomes the
      // target.
      if (std::strcmp(word, "*") == 0) {
        const char *channel = get_window_echannel(0);
        if (!channel) {
          WHO_DEBUG("WHOBASE: WHO *, but not on channel");
          say("You are not on a channel.  Use /WHO ** to see everybody.");
          return false;
        }
        WHO_DEBUG("WHOBASE: WHO * -> WHO %s", channel);
        item->who_target = channel;
      } else {
        WHO_DEBUG("WHOBASE: WHO %s", word);
        item->who_target = word;
      }
      continue;
    }
    // Only traced here: the empty name finds no row just below, and that is where the request is
    // refused.
    if (!word[1]) WHO_DEBUG("WHOBASE: empty argument. punting.");
    const WhoOptionRow *row = find_who_option(word + 1);
    if (!row) {
      WHO_DEBUG("WHOBASE: Unknown flag [%s]", word);
      say("Unknown or missing flag");
      return false;
    }
    switch (row->option) {
      case WhoOption::kAway:
        set_flag(item, WHO_AWAY, "WHOBASE: Setting WHO_AWAY flag");
        break;
      case WhoOption::kChops:
        set_flag(item, WHO_CHOPS, "WHOBASE: Setting WHO_CHOPS flag");
        break;
      case WhoOption::kDiagnose:
        WHO_DEBUG("WHOBASE: Listing the who queue");
        diagnose_queue(refnum);
        // Not an error: false also tells whobase that there is nothing to send, so it deletes the
        // unused entry.
        return false;
      case WhoOption::kDx: {
        item->dalnet_extended = 1;
        char *arg = next_word(&rest);
        item->dalnet_extended_args = arg ? arg : "";
        // The first word after -dx holds the flags and everything behind it is the target, so "-dx
        // +n foo" is sent as "WHO +n foo". Clearing rest afterwards ends the loop, and no option
        // after -dx is recognised.
        item->who_target = rest ? skip_spaces(rest) : "";
        WHO_DEBUG("WHOBASE: setting -dx flag [%s]", item->dalnet_extended_args.c_str());
        rest = nullptr;
        break;
      }
      case WhoOption::kEnd:
        if (!take_block(&rest, &item->who_end, "Need {...} argument for -END argument."))
          return false;
        WHO_DEBUG("WHOBASE: setting who_end [%s]", item->who_end.c_str());
        break;
      case WhoOption::kFlush:
        WHO_DEBUG("WHOBASE: flushing who queue [%d]", refnum);
        who_queue_flush(refnum);
        // The unfinished entry was never in the queue, so the flush did not touch it; whobase
        // deletes it on this false.
        return false;
      case WhoOption::kHere:
        set_flag(item, WHO_HERE, "WHOBASE: setting WHO_HERE flag");
        break;
      case WhoOption::kHosts:
        if (!take_pattern(&rest, item, WHO_HOST, &item->who_host, "WHO -HOST: missing argument",
                          "WHOBASE: -HOST missing argument",
                          "WHOBASE: Setting -HOST argument [%s]"))
          return false;
        break;
      case WhoOption::kLine:
        if (!take_block(&rest, &item->who_stuff, "Need {...} argument for -LINE argument."))
          return false;
        WHO_DEBUG("WHOBASE: setting -line [%s]", item->who_stuff.c_str());
        break;
      case WhoOption::kLiteral:
        *literal = rest ? rest : "";
        WHO_DEBUG("WHOBASE: Doing -LITERAL [%s]", *literal);
        // Parsing stops here and the remainder goes out unread. whobase then queues an entry
        // without any of the options given before -literal.
        return true;
      case WhoOption::kLusers:
        set_flag(item, WHO_LUSERS, "WHOBASE: Setting WHO_LUSERS flag");
        break;
      case WhoOption::kName:
        if (!take_pattern(&rest, item, WHO_NAME, &item->who_name, "WHO -NAME: missing arguement",
                          "WHOBASE: -NAME missing argument",
                          "WHOBASE: Setting -NAME argument [%s]"))
          return false;
        break;
      case WhoOption::kNick:
        if (!take_pattern(&rest, item, WHO_NICK, &item->who_nick, "WHO -NICK: missing arguement",
                          "WHOBASE: -NICK missing argument",
                          "WHOBASE: Setting -NICK argument [%s]"))
          return false;
        break;
      case WhoOption::kNochops:
        set_flag(item, WHO_NOCHOPS, "WHOBASE: Setting WHO_NOCHOPS flag");
        break;
      case WhoOption::kOper:
        set_flag(item, WHO_OPS, "WHOBASE: Setting WHO_OPS flag");
        break;
      case WhoOption::kOperspy:
        set_flag(item, WHO_OPERSPY, "WHOBASE: Setting WHO_OPERSPY flag");
        break;
      case WhoOption::kRealname:
        if (!take_pattern(&rest, item, WHO_REAL, &item->who_real,
                          "WHO -REALNAME: missing arguement", "WHOBASE: -REALNAME missing argument",
                          "WHOBASE: Setting -REALNAME [%s]"))
          return false;
        break;
      case WhoOption::kServers:
        if (!take_pattern(&rest, item, WHO_SERVER, &item->who_server,
                          "WHO -SERVER: missing arguement", "WHOBASE: -SERVERS missing argument",
                          "WHOBASE: Setting -SERVERS [%s]"))
          return false;
        break;
      case WhoOption::kUi:
        set_flag(item, WHO_INVISIBLE, "WHOBASE: Setting WHO_INVISIBLE flag");
        break;
      case WhoOption::kUx: {
        // The extended form is "WHO target flags%fields": without a target before -ux, the first
        // word after it is the target, so that -o and -u-i join the fields that follow.
        item->undernet_extended = 1;
        char *text = rest ? skip_spaces(rest) : nullptr;
        // "-o -ux #chan %nuh" takes #chan as target and leaves %nuh as the fields, sent as "WHO
        // #chan o%nuh". With "#chan -ux %nuh" the target is already there, so the whole remainder
        // is fields.
        if (item->who_target.empty() && text && *text) item->who_target = next_word(&text);
        item->undernet_extended_args = text ? skip_spaces(text) : "";
        WHO_DEBUG("WHOBASE: Setting undernet flag [%s]", item->undernet_extended_args.c_str());
        rest = nullptr;
        break;
      }
    }
  }
  if (!any_word) {
    WHO_DEBUG("WHOBASE: No arguments");
    say("No argument specified");
    return false;
  }
  return true;
}

// The entry queued just before item.
WhoEntryT *previous_item(int refnum, const WhoEntryT *item) {
  // The links only point forward, so the queue is walked from its head. Null means that item is
  // the head itself.
  WhoEntryT **queue = queue_of(refnum);
  WhoEntryT *previous = nullptr;
  for (WhoEntryT *e = queue ? *queue : nullptr; e && e != item; e = e->next) previous = e;
  return previous;
}

void send_who_request(int refnum, const WhoEntryT *item) {
  // Exactly one of the forms below is sent, tested in the order -ux, -dx, -operspy, plain. The two
  // letters are appended in all but the -dx form, whose flags come from the user.
  const char *o = (item->who_mask & WHO_OPS) ? "o" : "";
  const char *x = (item->who_mask & WHO_INVISIBLE) ? "x" : "";
  const char *target = item->who_target.c_str();
  if (item->undernet_extended) {
    WHO_DEBUG("UNET QUERY: [%d] WHO %s %s%s%s", item->refnum, target, o, x,
              item->undernet_extended_args.c_str());
    // Without a target the -ux text follows the command word directly.
    if (*target)
      send_to_aserver(refnum, "WHO %s %s%s%s", target, o, x, item->undernet_extended_args.c_str());
    else
      send_to_aserver(refnum, "WHO %s%s%s", o, x, item->undernet_extended_args.c_str());
  } else if (item->dalnet_extended) {
    WHO_DEBUG("DALNET QUERY: [%d] WHO %s %s", item->refnum, item->dalnet_extended_args.c_str(),
              target);
    send_to_aserver(refnum, "WHO %s %s", item->dalnet_extended_args.c_str(), target);
  } else if (item->who_mask & WHO_OPERSPY) {
    WHO_DEBUG("OPERSPY QUERY: [%d] OPERSPY WHO %s %s%s", item->refnum, target, o, x);
    send_to_aserver(refnum, "OPERSPY WHO %s %s%s", target, o, x);
  } else {
    WHO_DEBUG("STD WHO: [%d] WHO %s %s%s", item->refnum, target, o, x);
    send_to_aserver(refnum, "WHO %s %s%s", target, o, x);
  }
}

// ---- Replies ------------------------------------------------------------------------------------

// The reply format: the channel column padded and cut to CHANNEL_NAME_WIDTH, or a tab at 0.
const char *who_format() {
  static char format[50];
  static int last_width = -1;
  // The format is rebuilt only when the variable has changed since the last call. A width of 10
  // gives "%-10.10s" for the channel: padded to ten columns and cut at ten. The returned buffer is
  // static and is overwritten by the next rebuild.
  int width = get_int_var(CHANNEL_NAME_WIDTH_VAR);
  if (width != last_width) {
    unsigned columns = static_cast<unsigned>(width);
    if (columns)
      snprintf(format, sizeof format, "%%-%u.%us %%-9s %%-3s %%s@%%s (%%s)", columns, columns);
    else
      snprintf(format, sizeof format, "%s", "%s\t%-9s %-3s %s@%s (%s)");
    last_width = width;
  }
  return format;
}

// Looks for @ in the second to fourth characters, so both "H@" and "G*@" count. Testing status[i -
// 1] first keeps the read from going past the terminator of a short status.
bool status_has_chop(const char *status) {
  for (int i = 1; i <= 3 && status[i - 1]; i++)
    if (status[i] == '@') return true;
  return false;
}

// All of the entry's filters hold for the reply.
bool who_filters_pass(const WhoEntryT *item, const char *user, const char *host, const char *server,
                      const char *nick, const char *status, const char *last) {
  // The filters are joined by "and": the first one that fails rejects the reply. Options that were
  // not given have no bit set and are not tested.
  int mask = item->who_mask;
  // status[0] is tested first so that status[1] is not read behind an empty string. The * in
  // second place marks an operator.
  if ((mask & WHO_OPS) && (!status[0] || status[1] != '*')) return false;
  if ((mask & WHO_LUSERS) && status[0] && status[1] == '*') return false;
  if ((mask & WHO_HERE) && status[0] != 'H') return false;
  if ((mask & WHO_AWAY) && status[0] != 'G') return false;
  if ((mask & WHO_CHOPS) && !status_has_chop(status)) return false;
  if ((mask & WHO_NOCHOPS) && status_has_chop(status)) return false;
  if ((mask & WHO_NAME) && !wild_match(item->who_name.c_str(), user)) return false;
  if ((mask & WHO_NICK) && !wild_match(item->who_nick.c_str(), nick)) return false;
  if ((mask & WHO_HOST) && !wild_match(item->who_host.c_str(), host)) return false;
  if ((mask & WHO_SERVER) && !wild_match(item->who_server.c_str(), server)) return false;
  if (mask & WHO_REAL) {
    // last holds the hop count and the real name, as in "3 Some Name". The pattern may match
    // either the whole text or just "Some Name", and without a space both tests see the same text.
    const char *realname = strchr(last, ' ');
    realname = realname ? realname + 1 : last;
    if (!wild_match(item->who_real.c_str(), last) || !wild_match(item->who_real.c_str(), realname))
      return false;
  }
  return true;
}

// The bits that need a look at the reply. WHO_INVISIBLE and WHO_OPERSPY are left out because they
// act only on the request.
constexpr int kFilterMask = WHO_OPS | WHO_NAME | WHO_CHOPS | WHO_HOST | WHO_SERVER | WHO_HERE |
                            WHO_AWAY | WHO_NICK | WHO_LUSERS | WHO_REAL | WHO_NOCHOPS;

// Offers one 352 to one entry; false when processing of the line stops.
bool offer_who_reply(int refnum, WhoEntryT *item, const char *from, const char *comm,
                     char **ArgList, bool *ok) {
  // Marked before anything else, even a callback or a malformed line, so that whobase and the
  // watchdog know that an answer has begun.
  if (!item->dirty) {
    item->dirty = 1;
    get_time(&item->dirty_time);
    WHO_DEBUG("WHOREPLY: Server [%d], who_refnum [%d]: Reply is now dirty", refnum, item->refnum);
  }
  // A callback gets the raw arguments, ahead of the argument checks and filters, and must cope
  // with a short list itself.
  if (item->line) {
    WHO_DEBUG("WHOREPLY: Dispatching to callback");
    item->line(refnum, from, comm, ArgList);
    return true;
  }
  // Six fields plus the trailing text are required. Any gap sends the line to rfc1459_odd, and
  // false keeps it from being offered to the entries sharing this request.
  for (int i = 0; i < 6; i++)
    if (!ArgList[i]) {
      rfc1459_odd(from ? from : "", comm, ArgList);
      return false;
    }
  const char *channel = ArgList[0], *user = ArgList[1], *host = ArgList[2], *server = ArgList[3];
  const char *nick = ArgList[4], *status = ArgList[5];
  const char *pasted = ArgList[6] ? PasteArgs(ArgList, 6) : nullptr;
  if (!pasted) {
    rfc1459_odd(from ? from : "", comm, ArgList);
    return false;
  }
  std::string last = pasted;
  char text[1024];
  // A status beginning with S is treated as a heading row: it is shown under the word "Channel"
  // without filtering, and only when there is no -line block. False ends the walk, so sharing
  // entries do not repeat it.
  if (status[0] == 'S') {
    snprintf(text, sizeof text, "%s %s %s %s %s %s %s", "Channel", nick, status, user, host, server,
             last.c_str());
    if (item->who_stuff.empty() && do_hook(kHookWho, "%s", text))
      put_it(who_format(), "Channel", nick, status, user, host, last.c_str());
    return false;
  }
  if ((item->who_mask & kFilterMask) && *ok &&
      !who_filters_pass(item, user, host, server, nick, status, last.c_str()))
    *ok = false;
  if (!*ok) return true;
  snprintf(text, sizeof text, "%s %s %s %s %s %s %s", channel, nick, status, user, host, server,
           last.c_str());
  if (!item->who_stuff.empty()) {
    // Copied because the block may flush the queue, which deletes the entry and its who_stuff
    // while the block is still running.
    std::string block = item->who_stuff;
    call_lambda_command("WHO", block.c_str(), text);
  } else if (do_hook(kHookWho, "%s", text) && do_hook(current_numeric, "%s", text)) {
    // Reached only when the WHO hook and then the hook for the numeric both return nonzero; if the
    // first returns zero, the second is not run.
    put_it(who_format(), channel, nick, status, user, host, last.c_str());
  }
  *ok = true;
  return true;
}

// An entry's C callback learns that the request is over without its end reply: (its target, why).
void tell_end_callback(int refnum, const WhoEntryT *item, const char *from, const char *comm,
                       const char *why) {
  // The callback takes writable char pointers, so it gets local copies; they last only for the
  // duration of the call. The entry must have an end callback, which both callers check.
  std::string target = item->who_target;
  std::string reason = why;
  char *args[] = {target.data(), reason.data(), nullptr};
  item->end(refnum, from, comm, args);
}

}  // namespace

// ---- Interfaces ---------------------------------------------------------------------------------

void whocmd(const char *, char *args, const char *) {
  whobase(from_server, args ? args : "", nullptr, nullptr);
}

void whobase(int refnum, const char *args, WhoCallback line, WhoCallback end) {
  // Nothing is queued for a server that is not registered, and neither callback is ever called for
  // such a request.
  if (!is_server_registered(refnum)) {
    WHO_DEBUG("WHOBASE: server [%d] is not connected", refnum);
    return;
  }
  // Parsing needs a writable buffer. It must also outlive the send below, because literal comes
  // from the text being parsed and is not a copy of its own.
  std::string copy = args ? args : "";
  WhoEntryT *item = new_who_item(line, end);
  const char *literal = nullptr;
  if (!parse_who_options(refnum, copy.data(), item, &literal)) {
    delete_who_item(item);
    return;
  }
  if (literal) {
    // The fresh entry keeps the refnum and the callbacks and has an empty target, so who_end
    // retires it on its first end reply, whatever name that reply carries.
    WhoEntryT *bare = new WhoEntryT();
    bare->refnum = item->refnum;
    bare->line = line;
    bare->end = end;
    delete item;
    get_time(&bare->request_time);
    who_queue_add(refnum, bare);
    send_to_aserver(refnum, "WHO %s", literal);
    return;
  }
  // With -oper alone there is no target to send, so all names are asked for and the operator
  // filter sorts the replies.
  if (item->who_target.empty() && (item->who_mask & WHO_OPS)) {
    item->who_target = "*.*";
    WHO_DEBUG("WHOBASE: Fallback to WHO %s", item->who_target.c_str());
  }
  WHO_DEBUG("WHOBASE: Target is [%s]", item->who_target.c_str());
  get_time(&item->request_time);
  // Added first so that previous_item can find the entry just ahead of it.
  who_queue_add(refnum, item);
  WhoEntryT *previous = previous_item(refnum, item);
  if (previous) {
    WHO_DEBUG("Returning item previous to [%d(%d)] - [%d]", item->refnum, refnum, previous->refnum);
  }
  // Two WHO #a in a row send one request: the second entry waits behind the first and is given the
  // same lines. The first must still be untouched by replies, and the targets must be equal to the
  // letter. Only the entry directly ahead is considered.
  if (previous && !previous->dirty && previous->who_target == item->who_target) {
    WHO_DEBUG("WHOBASE: Piggybacking onto refnum [%d]", previous->refnum);
    previous->piggyback = 1;
    if (x_debug & kXdebugOutbound) yell("Piggybacking this WHO onto last one.");
    return;
  }
  send_who_request(refnum, item);
}

void whoreply(int refnum, const char *from, const char *comm, char **ArgList) {
  WhoEntryT *item = who_queue_top(refnum);
  if (!item) {
    WHO_DEBUG("WHOREPLY: server [%d] queue empty.", refnum);
    // A reply may come without a queued request. This entry gives it the usual hooks and display,
    // and leaves who_end something to take off the queue.
    item = new_who_item(nullptr, nullptr);
    item->who_target = "*";
    get_time(&item->request_time);
    who_queue_add(refnum, item);
  }
  if (item->undernet_extended) {
    WHO_DEBUG("WHOREPLY: Server [%d], who refnum [%d], Unet request, Std reply.", refnum,
              item->refnum);
    yell("### You asked for an extended undernet request but didn't get one back. ###");
  }
  // Copied because its text is used for the output context, while the entry may be deleted before
  // pop_message_from closes that context.
  std::string target = item->who_target;
  int context = MESSAGE_FROM(target.c_str(), LEVEL_OTHER);
  bool ok = true;
  while (item) {
    WHO_DEBUG("WHOREPLY: Server [%d], who_refnum [%d]: Processing", refnum, item->refnum);
    // After this call item may no longer exist, which is why the queue is asked about it before
    // its piggyback flag is read.
    bool go_on = offer_who_reply(refnum, item, from, comm, ArgList, &ok);
    // A hook or a block may have emptied the queue under our feet.
    if (!go_on || !still_queued(refnum, item) || !item->piggyback) break;
    item = item->next;
  }
  WHO_DEBUG("WHOREPLY: Done processing who reply server [%d]", refnum);
  pop_message_from(context);
}

void xwhoreply(int refnum, const char *from, const char *comm, char **ArgList) {
  if (!ArgList[0]) {
    rfc1459_odd(from ? from : "", comm, ArgList);
    return;
  }
  WhoEntryT *item = who_queue_top(refnum);
  if (!item) {
    // An extended reply without a request gets an entry already marked as extended, which keeps
    // the complaint below quiet.
    item = new_who_item(nullptr, nullptr);
    item->who_target = "*";
    item->undernet_extended = 1;
    get_time(&item->request_time);
    who_queue_add(refnum, item);
  }
  if (!item->undernet_extended)
    yell("### You got an extended undernet request back even though you didn't ask for one. ###");
  std::string target = item->who_target;
  // Both strings are copied before any block or hook runs, since either may delete the entry. It
  // is not used again after that.
  std::string block = item->who_stuff;
  int context = MESSAGE_FROM(target.c_str(), LEVEL_OTHER);
  // The fields of an extended reply depend on what the user asked for, so they are not taken apart
  // but handed on as one line.
  std::string text = PasteArgs(ArgList, 0);
  if (!block.empty())
    call_lambda_command("WHO", block.c_str(), text.c_str());
  else if (do_hook(current_numeric, "%s", text.c_str()))
    put_it("%s %s", banner(), text.c_str());
  pop_message_from(context);
}

void who_end(int refnum, const char *from, const char *comm, char **ArgList) {
  if (!ArgList[0]) {
    rfc1459_odd(from ? from : "", comm, ArgList);
    return;
  }
  // A head entry without a target (-literal, or -ux with nothing after it) ends all the same:
  // the end reply is the one the request had.
  WhoEntryT *head = who_queue_top(refnum);
  if (!head) {
    WHO_DEBUG("WHOEND: Server [%d], queue is empty.", refnum);
    // An end reply with nothing queued is dropped: no hook runs and nothing is displayed.
    return;
  }
  std::string named = ArgList[0];
  std::string pasted = PasteArgs(ArgList, 0);
  std::string text = std::string(from ? from : "") + " " + pasted;
  std::string context_target = head->who_target;
  int context = MESSAGE_FROM(context_target.c_str(), LEVEL_OTHER);
  // The last entry told about the end. It goes back to null when the queue was changed during the
  // walk, and then nothing is popped.
  WhoEntryT *last = nullptr;
  for (WhoEntryT *item = head; item; item = item->piggyback ? item->next : nullptr) {
    last = item;
    // One way of telling per entry: the callback, else the -end block, else the hook and the
    // default line.
    if (item->end) {
      item->end(refnum, from, comm, ArgList);
    } else if (!item->who_end.empty()) {
      std::string block = item->who_end;
      call_lambda_command("WHO", block.c_str(), text.c_str());
    } else if (do_hook(current_numeric, "%s", text.c_str())) {
      put_it("%s %s", banner(), text.c_str());
    }
    // The callback, block or hook took this entry away, so neither its target nor its next may be
    // read. What is queued now is newer and must not be popped for this reply.
    if (!still_queued(refnum, item)) {
      last = nullptr;
      break;
    }
    std::string &target = item->who_target;
    // A request for "#a,#b" may be answered by one end reply for each name. The end of #a leaves
    // "#b" and the entry stays; the end of #b finds no comma left and clears the target. A reply
    // that itself names a list with a comma ends the entry in one go.
    if (target.find(',') != std::string::npos && named.find(',') == std::string::npos) {
      WHO_DEBUG("WHOEND: Removing one response [%s] from comma-set [%s]", named.c_str(),
                target.c_str());
      std::string list = target;
      if (remove_from_comma_list(list.data(), named.c_str())) {
        // The removal is done in place inside list's buffer, whose std::string length does not
        // follow. Assigning from c_str() takes the text only up to its new terminator.
        target = list.c_str();
      } else {
        WHO_DEBUG(
            "WHOEND: Server [%d], end of who for refnum [%d]/[%s], (target was not included in "
            "comma-set: [%s])!",
            refnum, item->refnum, target.c_str(), named.c_str());
        // A name that is not in the set ends the entry all the same, so that a reply naming the
        // target differently cannot hold up the requests behind it.
        target.clear();
      }
    } else {
      if (target != named)
        WHO_DEBUG("WHOEND: Server [%d], end of who for refnum [%d]/[%s], (target was wrong: [%s])!",
                  refnum, item->refnum, target.c_str(), named.c_str());
      else
        WHO_DEBUG("WHOEND: Server [%d], end of who for refnum [%d]/[%s]", refnum, item->refnum,
                  target.c_str());
      // Cleared even when the names differ; the mismatch only goes to the trace. Position in the
      // queue decides which request has ended.
      target.clear();
    }
  }
  pop_message_from(context);
  if (!last) return;
  // Names are still unanswered, so the entries stay for the next end reply. Looking at the last
  // one is enough, because entries sharing a request had equal targets when they joined and each
  // has just had the same name removed.
  if (!last->who_target.empty()) {
    WHO_DEBUG(
        "NOT POPPING OFF FOR SERVER [%d] BECAUSE THE TOP OF THE WHO QUEUE HAS [%s] LEFT IN "
        "THE TARGET LIST",
        refnum, last->who_target.c_str());
    yell("WHOEND: Caution -- not popping off who queue -- [%s] is left on target list",
         last->who_target.c_str());
    return;
  }
  WHO_DEBUG("Popping off for server [%d]", refnum);
  // Takes off the head and the entries sharing its request, which are the ones the loop above has
  // just told.
  who_queue_pop(refnum);
}

int fake_who_end(int refnum, const char *from, const char *comm, const char *target) {
  WhoEntryT *head = who_queue_top(refnum);
  // Only a -dx request at the head can be ended this way. Zero tells the caller that nothing was
  // ended.
  if (!head || !head->dalnet_extended) return 0;
  if (target) {
    std::string given = target;
    while (!given.empty() && given.back() == ' ') given.pop_back();
    // Compares only as many letters as were given, without regard to case: "#chan " is trimmed to
    // five letters and fits a head whose target starts with #chan. A null target skips the test.
    if (my_strnicmp(head->who_target.c_str(), given.c_str(), given.size()) != 0) return 0;
  }
  std::string context_target = head->who_target;
  int context = MESSAGE_FROM(context_target.c_str(), LEVEL_OTHER);
  for (WhoEntryT *item = head; item; item = item->piggyback ? item->next : nullptr) {
    std::string entry_target = item->who_target;
    if (item->end) {
      tell_end_callback(refnum, item, from, comm, "fake_who_end");
    } else if (!item->who_end.empty()) {
      std::string block = item->who_end;
      // There is no real end reply to quote, so the block gets the sender and the entry's own
      // target. An entry with neither callback nor block ends without a word: no hook is run for
      // it.
      std::string text = std::string(from ? from : "") + " " + entry_target;
      call_lambda_command("WHO", block.c_str(), text.c_str());
    }
    if (!still_queued(refnum, item)) break;
  }
  pop_message_from(context);
  // The loop may have stopped because a callback or block removed entries. Popping is right only
  // while the original head is still there.
  if (still_queued(refnum, head)) who_queue_pop(refnum);
  return 1;
}

void who_queue_flush(int refnum) {
  WhoEntryT **queue = queue_of(refnum);
  if (!queue) return;
  WHO_DEBUG("Flushing who queue for server [%d]", refnum);
  // The C callbacks are told (a channel being joined stops waiting for its member list). They may
  // queue new requests, which stay: the entries flushed are taken off first.
  WhoEntryT *flushed = *queue;
  *queue = nullptr;
  while (WhoEntryT *item = flushed) {
    // Saved before the callback and the delete. The list is no longer reachable through the
    // server, so still_queued answers false for its entries and a walk that caused the flush
    // stops.
    flushed = item->next;
    WHO_DEBUG("Popping first item off of server [%d]", refnum);
    // Only C callbacks are told, with 315, the numeric for the end of WHO. The -end blocks of
    // flushed entries do not run.
    if (item->end)
      tell_end_callback(refnum, item, get_server_itsname(refnum), "315", "who_queue_flush");
    delete_who_item(item);
  }
  WHO_DEBUG("done");
  yell("Who queue for server [%d] purged", refnum);
}

// Drops the entries without telling the callbacks and without a message to the user, unlike
// who_queue_flush.
void clean_who_queue(int refnum) {
  WhoEntryT **queue = queue_of(refnum);
  if (!queue) return;
  while (WhoEntryT *item = *queue) {
    *queue = item->next;
    delete_who_item(item);
  }
}

namespace {

// The watchdog: a queue whose head waits too long is flushed.
int who_queue_debug(void *) {
  // Runs from the timer that WHO_DEBUG starts, so queues are watched only while the trace is open.
  // The loop looks at waiting entries behind the head as well.
  struct timeval now;
  get_time(&now);
  for (int refnum = 0; refnum < server_list_size(); refnum++) {
    WhoEntryT **queue = queue_of(refnum);
    for (WhoEntryT *item = queue ? *queue : nullptr; item; item = item->next) {
      // Puts a progress line in the log about every hundred requests: after 100 has been reported,
      // the next one comes at 200 or above.
      if (item->refnum >= last_reported_refnum + 100) {
        WHO_DEBUG("WATCHER: Who refnum is up to [%d]", item->refnum);
        last_reported_refnum = item->refnum;
      }
      double age = time_diff(item->request_time, now);
      const char *warning = nullptr;
      const char *trace = nullptr;
      // Three limits: 15 seconds without any reply, 30 seconds in all once replies have begun, or
      // 15 seconds since the first reply. An entry first answered after 4 seconds is therefore
      // caught from second 19 on, by the third test.
      if (!item->dirty && age >= 15) {
        warning = "Warning: who item [%d] (server %d) is not dirty and > 15 seconds old";
        trace = "WATCHER: Who item [%d] is not dirty, > 15 seconds old";
      } else if (item->dirty && age >= 30) {
        warning = "Warning: who item [%d] (server %d) is dirty and > 30 seconds old";
        trace = "WATCHER: Who item [%d] is dirty, > 30 seconds old";
      } else if (item->dirty && time_diff(item->dirty_time, now) >= 15) {
        warning = "Warning: who item [%d] (server %d) is dirty for > 15 seconds";
        trace = "WATCHER: Who item [%d] is dirty > 15 seconds";
      }
      if (!warning) continue;
      // The three warnings all take the refnum and then the server, while the traces take only the
      // refnum; a new text must keep to that order.
      yell(warning, item->refnum, refnum);
      WHO_DEBUG(trace, item->refnum);
      WHO_DEBUG("WATCHER: [%s]", who_item_full_desc(item).c_str());
      yell("Flushing who queue for server [%d] -- check logs", refnum);
      who_queue_flush(refnum);
      // The flush has deleted item along with the rest of the queue, so the loop must not go on to
      // item->next. Requests queued by the callbacks meanwhile are looked at on the next run.
      break;
    }
  }
  return 0;
}

}  // namespace
