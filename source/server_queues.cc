// The ISON and USERHOST request queues: options, batching, sending as replies come back, the 303
// and 302 handlers and the -cmd blocks.
#include "server_queues.h"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "channels.h"
#include "compare.h"
#include "control.h"
#include "hook.h"
#include "irc.h"
#include "numerics.h"
#include "outbound.h"
#include "output.h"
#include "parse.h"
#include "server.h"
#include "server_session.h"
#include "statement.h"
#include "symbol_table.h"
#include "timer.h"
#include "timeutil.h"
#include "who.h"
#include "words.h"

// Queues ISON and USERHOST requests per server and pairs the replies with them by order, since the
// code matches a reply to the oldest request in flight. Each kind has a waiting list and an
// in-flight list on the Server; isonbase and userhostbase split the nicks into batches and append
// them, and the queue_send functions move one entry across and send it when the limit allows. The
// 303 and 302 handlers take the head of the in-flight list, run its callback or blocks, delete it
// and send the next. USERHOST requests also carry a send time, so that a timer can drop one that
// goes unanswered. Entries are owned by the list that holds them, and by the handler once taken
// off.
struct IsonEntryT {
  std::string ison_asked;
  IsonEntryT *next = nullptr;
  IsonCallback line = nullptr;
  std::string oncmd;
  std::string offcmd;
  std::string endcmd;
};

// One batch of nicks for a USERHOST, USERIP or USRIP. The format is both the line to send and the
// record of which command was used: userhost_refused reads the word before its space, and the
// time-out message fills in its %s.
struct UserhostEntryT {
  const char *format = "USERHOST %s";
  std::string userhost_asked;
  std::string text;  // the -cmd block; empty for none
  std::string extra;
  UserhostEntryT *next = nullptr;
  UserhostCallback func = nullptr;
  struct timeval sent_time = {0, 0};  // when it went in flight
};

namespace {

// ---- The two queues of each kind ---------------------------------------------------------------

template <typename Entry>
int count(const Entry *queue) {
  int n = 0;
  for (; queue; queue = queue->next) n++;
  return n;
}

// Walks the links rather than the entries, so an empty queue needs no special case: the entry is
// written into the head pointer itself. The entry's next must already be null, or whatever it
// points to joins this queue too.
template <typename Entry>
void append(Entry **queue, Entry *entry) {
  while (*queue) queue = &(*queue)->next;
  *queue = entry;
}

template <typename Entry>
Entry *take_first(Entry **queue) {
  Entry *first = *queue;
  if (first) *queue = first->next;
  // Cuts the entry loose from its old queue. Without this, append would drag the rest of the
  // waiting list into the in-flight list along with it.
  if (first) first->next = nullptr;
  return first;
}

template <typename Entry>
void free_all(Entry **queue) {
  while (Entry *entry = take_first(queue)) delete entry;
}

// Moves the oldest waiting request to the end of the in-flight queue when there is room; the
// request that moved, or null.
template <typename Entry>
Entry *next_to_send(Entry **waiting, Entry **in_flight, int max) {
  if (!*waiting) return nullptr;
  // An empty in-flight queue lets a request through whatever max is, so a queue cannot stall on a
  // small or negative limit. A max of 0 means no limit; with max 2 and two requests in flight, the
  // third waits.
  if (*in_flight && max != 0 && count(*in_flight) >= max) return nullptr;
  Entry *entry = take_first(waiting);
  append(in_flight, entry);
  return entry;
}

// Splits off the next word and moves *rest past it; null at the end of the text or when *rest is
// already null. The splitter works on a mutable buffer, which is why callers hand it copies.
char *next_word(char **rest) {
  if (!*rest || !**rest) return nullptr;
  return universal_next_arg_count(*rest, rest, 1, 1, 1, "\"");
}

// The {...} block at *rest, or null after the message.
const char *take_block(char **rest, const char *missing) {
  char *block = *rest ? next_expr_failok(rest, '{') : nullptr;
  if (!block) say("%s", missing);
  return block;
}

// Leaves *value untouched on failure, which lets -max pass the server's own field directly without
// losing the old limit.
bool number_word(char **rest, int *value, const char *missing) {
  char *word = next_word(rest);
  if (!word || !is_number(word)) {
    say("%s", missing);
    return false;
  }
  *value = static_cast<int>(std::strtol(word, nullptr, 10));
  return true;
}

// ---- ISON ---------------------------------------------------------------------------------------

void ison_queue_send(int refnum) {
  // Sends at most one request per call. The queue keeps moving because it is called again after
  // each batch is made and after each reply.
  Server *s = get_server(refnum);
  if (!s) return;
  if (IsonEntryT *entry = next_to_send(&s->ison_waiting, &s->ison_in_flight, s->ison_max))
    send_to_aserver(refnum, "ISON %s", entry->ison_asked.c_str());
}

void diagnose_ison(const Server *s) {
  // The index runs on through both lists, so the numbers show the order in which the requests are
  // due to be answered and sent.
  int index = 0;
  for (const IsonEntryT *e = s->ison_in_flight; e; e = e->next)
    yell("[%d] [%s] [%jx]", index++, e->ison_asked.c_str(),
         static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(e->line)));
  for (const IsonEntryT *e = s->ison_waiting; e; e = e->next)
    yell("[%d] [%s] [%jx] (pending)", index++, e->ison_asked.c_str(),
         static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(e->line)));
}

struct IsonOptions {
  bool to_front = false;
  std::string oncmd, offcmd, endcmd;
};

// The options in front of the nicks; false when the request stops here.
bool parse_ison_options(int refnum, char **rest, IsonOptions *options) {
  Server *s = get_server(refnum);
  while (*rest && **rest == '-') {
    char *word = next_word(rest);
    if (!my_stricmp(word, "-d")) {
      diagnose_ison(s);
    } else if (!my_stricmp(word, "-f")) {
      // Deletes the requests without running their callbacks or blocks. Parsing goes on, so nicks
      // after -f are still asked about.
      free_all(&s->ison_in_flight);
      free_all(&s->ison_waiting);
    } else if (!my_stricmp(word, "-s")) {
      ison_queue_send(refnum);
    } else if (!my_stricmp(word, "-n")) {
      options->to_front = true;
    } else if (!my_stricmp(word, "-e")) {
      // Gives up the whole request, nicks included, when others are still waiting to be sent.
      if (s->ison_waiting) return false;
    } else if (!my_stricmp(word, "-len")) {
      int len = 0;
      if (!number_word(rest, &len, "Need numeric argument for -LEN argument.")) return false;
      // The floor of 100 applies to this option; set_server_ison_len stores its value as given.
      s->ison_len = len < 100 ? 100 : len;
    } else if (!my_stricmp(word, "-max")) {
      if (!number_word(rest, &s->ison_max, "Need numeric argument for -MAX argument."))
        return false;
    } else if (!my_stricmp(word, "-oncmd")) {
      const char *block = take_block(rest, "Need {...} argument for -ONCMD argument.");
      if (!block) return false;
      // The block points into the command line being parsed, so it is copied into the options
      // before parsing moves on.
      options->oncmd = block;
    } else if (!my_stricmp(word, "-offcmd")) {
      const char *block = take_block(rest, "Need {...} argument for -OFFCMD argument.");
      if (!block) return false;
      options->offcmd = block;
    } else if (!my_stricmp(word, "-end")) {
      const char *block = take_block(rest, "Need {...} argument for -END argument.");
      if (!block) return false;
      options->endcmd = block;
    }
    // The loop looks at the first character only, so a space left before the next option would end
    // the options early and turn that option into a nick. A word starting with - that matches
    // nothing above is consumed and ignored.
    if (*rest) *rest = skip_spaces(*rest);
  }
  return true;
}

// The asked nicks that the reply does not list; the server answers in the order asked.
std::string offline_nicks(const std::string &asked, const std::string &online) {
  std::vector<std::string> asked_words, online_words;
  for (const std::string *text : {&asked, &online}) {
    std::vector<std::string> &words = text == &asked ? asked_words : online_words;
    std::string copy = *text;
    char *rest = copy.data();
    while (char *word = next_word(&rest)) words.push_back(word);
  }
  // Walks both lists once. Asked "a b c d" with "b d" online: b is found at 1, so a is offline and
  // next becomes 2; d is found at 3, so c is offline and next becomes 4; the result is "a c".
  std::string offline;
  size_t next = 0;
  auto add = [&](const std::string &nick) {
    if (!offline.empty()) offline += ' ';
    offline += nick;
  };
  for (const std::string &on : online_words) {
    size_t found = next;
    while (found < asked_words.size() && my_stricmp(asked_words[found].c_str(), on.c_str()))
      found++;
    // A name that was not asked, or that comes out of order, is skipped without moving next;
    // otherwise the nicks after it would be reported as offline.
    if (found == asked_words.size()) continue;
    for (size_t i = next; i < found; i++) add(asked_words[i]);
    next = found + 1;
  }
  // The nicks after the last one found online. With an empty reply this adds the whole asked list.
  for (size_t i = next; i < asked_words.size(); i++) add(asked_words[i]);
  return offline;
}

// The text goes to the hook first, and the line is printed only when do_hook returns non-zero.
void show_online(const char *text) {
  if (do_hook(current_numeric, "%s", text)) put_it("%s Currently online: %s", banner(), text);
}

// ---- USERHOST -----------------------------------------------------------------------------------

const char *const kUserhostFormats[] = {"USERIP %s", "USERHOST %s", "USRIP %s"};
// Indexed by the same kind as the formats above: 0 for USERIP, 1 for USERHOST, 2 for USRIP. The
// two tables must stay in step.
const char *const kNoNicksMessages[] = {"USERIP -cmd with no nicks specified",
                                        "USERHOST -cmd with no nicks specified",
                                        "USRIP -cmd with no nicks specified"};

// A request the server has not answered in this time is dropped, so that the ones behind it (and
// notify's) are not held for ever.
constexpr double kUserhostAnswerSeconds = 30;

// One name per server, so that each server has its own timer and timer_exists can tell whether it
// is already set.
std::string userhost_timer_name(int refnum) {
  return "USERHOST_WAIT_" + std::to_string(refnum);
}

// Declared ahead because arming the timer needs the callback, and the callback arms the timer
// again.
int userhost_timed_out(void *data);

// A one-shot timer for the oldest request in flight, when there is one and no timer yet.
void arm_userhost_timer(int refnum) {
  Server *s = get_server(refnum);
  if (!s || !s->userhost_in_flight) return;
  std::string name = userhost_timer_name(refnum);
  // A timer set for an earlier request is left to run even if that request has since been
  // answered. Say A goes out at 0 s, B at 10 s, and A is answered at 12 s: the timer fires at 30
  // s, finds B only 20 s old, and is set again for 10 s.
  if (timer_exists(name.c_str()) == 1) return;
  struct timeval now;
  timer_clock(&now);
  // The time left for the oldest request, so one sent 12 seconds ago gets 18. The small minimum
  // keeps the interval positive when the request is already overdue.
  double left = kUserhostAnswerSeconds - time_diff(s->userhost_in_flight->sent_time, now);
  add_timer(0, name.c_str(), left > 0.001 ? left : 0.001, 1, userhost_timed_out,
            reinterpret_cast<void *>(static_cast<intptr_t>(refnum)), nullptr, kServerTimer, refnum,
            1, 0);
}

void userhost_queue_send(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return;
  if (UserhostEntryT *entry =
          next_to_send(&s->userhost_waiting, &s->userhost_in_flight, s->userhost_max)) {
    // Stamped as the request leaves the waiting list, since time spent waiting there does not
    // count against the server. The time-out code reads the same clock.
    timer_clock(&entry->sent_time);
    send_to_aserver(refnum, entry->format, entry->userhost_asked.c_str());
  }
  // Runs even when nothing was sent, because an older request may be in flight with no timer left
  // to watch it.
  arm_userhost_timer(refnum);
}

// Takes the request off the in-flight queue and sends the next.
void drop_userhost_request(int refnum, UserhostEntryT **link) {
  // The link is the pointer that leads to the entry, either the list head or a previous entry's
  // next, so a request can be removed from the middle of the list. It must not be used after this
  // returns, as the list may have changed.
  UserhostEntryT *entry = *link;
  *link = entry->next;
  delete entry;
  userhost_queue_send(refnum);
}

int userhost_timed_out(void *data) {
  // The server number itself travels in the pointer, so there is no memory to free and a server
  // that has gone is noticed by the lookup.
  int refnum = static_cast<int>(reinterpret_cast<intptr_t>(data));
  Server *s = get_server(refnum);
  // The queue may have been emptied by a reply, by -f or by clean_server_queues since the timer
  // was set.
  if (!s || !s->userhost_in_flight) return 0;
  struct timeval now;
  timer_clock(&now);
  UserhostEntryT *head = s->userhost_in_flight;
  // The head may be a younger request than the one the timer was set for, so its own age decides.
  if (time_diff(head->sent_time, now) >= kUserhostAnswerSeconds) {
    std::string line = head->format;
    line.replace(line.find("%s"), 2, head->userhost_asked);
    say("No answer from server [%d] to [%s] in %d seconds: the request is dropped", refnum,
        line.c_str(), static_cast<int>(kUserhostAnswerSeconds));
    drop_userhost_request(refnum, &s->userhost_in_flight);
  }
  // Covers the case where the head was too young to drop. After a drop, userhost_queue_send has
  // already tried to arm the timer, and the name check keeps this call from adding a second one.
  arm_userhost_timer(refnum);
  return 0;
}

bool starts_with(const char *word, const char *prefix) {
  return my_strnicmp(word, prefix, std::strlen(prefix)) == 0;
}

// Answers every nick from the channels' user@host memory.
void answer_locally(int refnum, const std::vector<std::string> &nicks, UserhostCallback func,
                    const std::string &text, const std::string &extra) {
  // Calls func before returning, with no request queued. The item points into copies that live for
  // one call, so func must copy what it wants to keep.
  for (const std::string &nick : nicks) {
    const char *known = fetch_userhost(refnum, nullptr, nick.c_str());
    std::string uh = known ? known : "";
    size_t at = uh.find('@');
    std::string user = at == std::string::npos ? uh : uh.substr(0, at);
    // A nick with nothing remembered gets an empty user and "<UNKNOWN>" as the host. The other
    // flags are fixed values, as the lookup yields only user@host text.
    std::string host = at == std::string::npos ? "<UNKNOWN>" : uh.substr(at + 1);
    std::string nick_copy = nick, extra_copy = extra;
    UserhostItemT item = {nick_copy.data(), 0, 1, 0, user.data(), host.data(), extra_copy.data()};
    func(refnum, &item, nick.c_str(), text.empty() ? nullptr : text.c_str());
  }
}

// One element of a 302 ("nick*=-user@host"); false when it does not parse.
bool parse_element(const std::string &element, std::string *nick, UserhostItemT *item,
                   std::string *user, std::string *host) {
  // For "nick*=-user@host", equals is 5 and at is 11: the * at 4 marks an operator and is cut from
  // the nick, the - at 6 means away, the user is the 4 characters from 7, and the host starts at
  // 12.
  size_t equals = element.find('=');
  if (equals == std::string::npos || equals + 1 >= element.size()) return false;
  size_t at = element.find('@', equals + 1);
  if (at == std::string::npos) return false;
  item->oper = equals > 0 && element[equals - 1] == '*';
  *nick = element.substr(0, item->oper ? equals - 1 : equals);
  item->away = element[equals + 1] != '+';
  *user = element.substr(equals + 2, at - equals - 2);
  *host = element.substr(at + 1);
  return true;
}

void show_userhost(const UserhostItemT &item, const char *extra) {
  if (do_hook(current_numeric, "%s %s %s %s %s %s", item.nick, item.oper ? "+" : "-",
              item.away ? "-" : "+", item.user, item.host, extra))
    put_it("%s %s is %s@%s%s%s %s", banner(), item.nick, item.user, item.host,
           item.oper ? " (Is an IRC operator)" : "", item.away ? " (away)" : "", extra);
}

}  // namespace

// ---- ISON interface -----------------------------------------------------------------------------

void isoncmd(const char *, char *args, const char *) {
  // With no arguments the question is about our own nickname.
  if (!args || !*skip_spaces(args)) {
    const char *me = get_server_nickname(from_server);
    isonbase(from_server, me ? me : "", nullptr);
    return;
  }
  isonbase(from_server, args, nullptr);
}

void isonbase(int refnum, const char *args, IsonCallback line) {
  if (!is_server_registered(refnum)) return;
  Server *s = get_server(refnum);
  std::string copy = args ? args : "";
  // The rest pointer and the words taken from it point into copy, so copy has to outlive the
  // parsing.
  char *rest = skip_spaces(copy.data());
  IsonOptions options;
  if (!parse_ison_options(refnum, &rest, &options)) return;
  ison_queue_send(refnum);
  std::vector<IsonEntryT *> made;
  std::string current;
  auto finish = [&] {
    if (current.empty()) return;
    // Gives the previous batch a chance to go out before the next is queued. This only moves
    // entries between lists, so the pointers in made stay valid.
    if (!made.empty()) ison_queue_send(refnum);
    IsonEntryT *entry = new IsonEntryT();
    entry->ison_asked = current;
    entry->line = line;
    entry->oncmd = options.oncmd;
    entry->offcmd = options.offcmd;
    if (options.to_front) {
      // With -n the batch goes ahead of those waiting, but not ahead of requests already in
      // flight, whose order must match the replies.
      entry->next = s->ison_waiting;
      s->ison_waiting = entry;
    } else {
      append(&s->ison_waiting, entry);
    }
    made.push_back(entry);
    current.clear();
  };
  // An exclusive limit on the length of the nick list, not counting the ISON word. A zero or
  // negative setting becomes 0, and then every nick is skipped.
  size_t limit = static_cast<size_t>(s->ison_len > 0 ? s->ison_len : 0);
  while (char *word = next_word(&rest)) {
    size_t len = std::strlen(word);
    if (len >= limit) continue;
    // The 1 is the joining space. With a limit of 100, a batch of 90 characters and a 9-character
    // nick give exactly 100, so the batch is closed and the nick starts a new one.
    if (!current.empty() && current.size() + 1 + len >= limit) finish();
    if (!current.empty()) current += ' ';
    current += word;
  }
  finish();
  // Given to the last batch alone, so that a long list split over several requests runs the -end
  // block once.
  if (!made.empty()) made.back()->endcmd = options.endcmd;
  ison_queue_send(refnum);
}

int ison_requests_waiting(int refnum) {
  Server *s = get_server(refnum);
  return s && s->ison_waiting ? 1 : 0;
}

void ison_returned(int refnum, const char *from, const char *comm, char **ArgList) {
  if (!ArgList[0]) {
    rfc1459_odd(from ? from : "", comm, ArgList);
    return;
  }
  Server *s = get_server(refnum);
  // Taken off the queue before any callback or block runs, so a block that uses -f or asks again
  // cannot free or reorder the entry in use here.
  IsonEntryT *entry = s ? take_first(&s->ison_in_flight) : nullptr;
  std::string text = PasteArgs(ArgList, 0);
  if (!entry) {
    show_online(text.c_str());
    return;
  }
  if (entry->line) {
    entry->line(refnum, entry->ison_asked.c_str(), text.c_str());
  } else {
    // Worked out only when there is a block to receive it. An empty reply makes all the asked
    // nicks offline.
    std::string offline = entry->offcmd.empty() ? "" : offline_nicks(entry->ison_asked, text);
    if (!entry->oncmd.empty() && !text.empty())
      call_lambda_command("ISON", entry->oncmd.c_str(), text.c_str());
    if (!entry->offcmd.empty() && !offline.empty())
      call_lambda_command("ISON", entry->offcmd.c_str(), offline.c_str());
    if (!entry->endcmd.empty()) call_lambda_command("ISON", entry->endcmd.c_str(), "");
    // An -end block alone does not hide the normal output; -oncmd or -offcmd does.
    if (entry->oncmd.empty() && entry->offcmd.empty()) show_online(text.c_str());
  }
  delete entry;
  ison_queue_send(refnum);
}

// ---- USERHOST interface -------------------------------------------------------------------------

void userhostcmd(const char *, char *args, const char *subargs) {
  userhostbase(from_server, args, subargs, nullptr, 1);
}

void useripcmd(const char *, char *args, const char *subargs) {
  userhostbase(from_server, args, subargs, nullptr, 0);
}

void usripcmd(const char *, char *args, const char *subargs) {
  userhostbase(from_server, args, subargs, nullptr, 2);
}

void userhostbase(int refnum, const char *args, const char *, UserhostCallback func, int kind) {
  if (!is_server_registered(refnum)) return;
  if (kind < 0 || kind > 2) kind = 1;
  Server *s = get_server(refnum);
  std::string copy = args ? args : "";
  char *rest = copy.data();
  std::vector<std::string> nicks;
  size_t list_size = 0;
  // Counts the reasons to ask the server: nicks with no remembered address, a -d option, or no
  // nicks at all. Local answers are given only while it is 0.
  int unknown = 0;
  int chunk = 5;
  std::string extra;
  bool cmd = false;
  while (char *word = next_word(&rest)) {
    std::string as_given = word;
    if (*word != '-') {
      if (is_number(word) || check_nickname(word)) {
        // Each nick counts one extra for its space. A nick that would pass 2048 is skipped, but a
        // shorter one after it may still fit: at 2040, nine characters need 10 and are refused,
        // while five need 6 and are taken.
        if (list_size + as_given.size() + 1 > 2048) continue;
        list_size += as_given.size() + 1;
        // A number is kept as it was typed; a nick is stored as check_nickname leaves it.
        nicks.push_back(is_number(as_given.c_str()) ? as_given : std::string(word));
        if (!fetch_userhost(refnum, nullptr, nicks.back().c_str())) unknown++;
      }
      continue;
    }
    if (starts_with(word, "-d")) {
      // Forces the question to go to the server even if all the nicks are known.
      unknown++;
    } else if (starts_with(word, "-co")) {
      char *number = next_word(&rest);
      chunk = number ? static_cast<int>(std::strtol(number, nullptr, 10)) : 0;
      if (chunk < 1) chunk = 5;
    } else if (starts_with(word, "-c")) {
      cmd = true;
      // Stops here so that rest still holds the command text, which is read after the loop.
      break;
    } else if (starts_with(word, "-e")) {
      char *name = next_word(&rest);
      if (!name) {
        say("Need argument to /userhost -extra");
        break;
      }
      char *value = get_variable(name);
      // The value is copied and the string from get_variable is freed here.
      extra = value;
      new_free(&value);
    } else if (starts_with(word, "-f")) {
      free_all(&s->userhost_in_flight);
      free_all(&s->userhost_waiting);
      return;
    }
  }
  std::string text;
  if (cmd) {
    if (nicks.empty()) {
      say("%s", kNoNicksMessages[kind]);
      return;
    }
    rest = rest ? skip_spaces(rest) : nullptr;
    const char *block = rest && *rest == '{' ? next_expr_failok(&rest, '{') : nullptr;
    // A braced block loses its braces; without one, the rest of the line is the command.
    text = block ? block : rest ? rest : "";
    if (!func && !unknown) func = userhost_cmd_returned;
  } else if (nicks.empty()) {
    const char *me = get_server_nickname(refnum);
    nicks.push_back(me ? me : "");
    // Our own address is always asked of the server, never answered from memory.
    unknown++;
  }
  if (!unknown && func) {
    answer_locally(refnum, nicks, func, text, extra);
    return;
  }
  if (cmd && !func) func = userhost_cmd_returned;
  // Twelve nicks with a chunk of 5 make three requests, of 5, 5 and 2. Each carries its own copy
  // of the text and extra, so they can be answered and deleted separately.
  for (size_t start = 0; start < nicks.size(); start += static_cast<size_t>(chunk)) {
    UserhostEntryT *entry = new UserhostEntryT();
    entry->format = kUserhostFormats[kind];
    for (size_t i = start; i < nicks.size() && i < start + static_cast<size_t>(chunk); i++) {
      if (i > start) entry->userhost_asked += ' ';
      entry->userhost_asked += nicks[i];
    }
    entry->text = text;
    entry->func = func;
    entry->extra = extra;
    append(&s->userhost_waiting, entry);
    userhost_queue_send(refnum);
  }
}

void userhost_returned(int refnum, const char *from, const char *comm, char **ArgList) {
  if (!ArgList[0]) {
    rfc1459_odd(from ? from : "", comm, ArgList);
    return;
  }
  Server *s = get_server(refnum);
  UserhostEntryT *entry = s ? take_first(&s->userhost_in_flight) : nullptr;
  if (!entry) {
    yell("### Please don't /quote a server command that returns the 302 numeric.");
    return;
  }
  std::string reply = PasteArgs(ArgList, 0);
  std::string elements_copy = reply;
  char *elements = elements_copy.data();
  // One element is held at a time and is used up only when a nick matches it. Asked "a b c" with
  // "a=+u@h c=+v@k" in reply: b does not match the c element and is reported as unknown, and the
  // same element then matches c.
  char *element = next_word(&elements);
  std::string asked_copy = entry->userhost_asked;
  char *asked = asked_copy.data();
  while (char *nick = next_word(&asked)) {
    size_t len = std::strlen(nick);
    std::string user = "<UNKNOWN>", host = "<UNKNOWN>", name = nick;
    UserhostItemT item = {nullptr, 0, 1, 0, nullptr, nullptr, nullptr};
    // The character after the nick must end the name, or "bob" would match "bobby=". The
    // comparison of len characters comes first and ensures that element[len] lies within the
    // string.
    bool matched = element && my_strnicmp(element, nick, len) == 0 &&
                   (element[len] == '*' || element[len] == '=');
    if (matched) {
      if (!parse_element(element, &name, &item, &user, &host)) {
        yell("Can't parse useless USERHOST reply [%s]", reply.c_str());
        // The remaining nicks of this request get no callback, but the queue still has to move on.
        delete entry;
        userhost_queue_send(refnum);
        return;
      }
      element = next_word(&elements);
    }
    std::string extra = entry->extra;
    item.nick = name.data();
    item.user = user.data();
    item.host = host.data();
    item.extra = extra.data();
    // A callback hears about unmatched nicks too, with "<UNKNOWN>" as user and host; the default
    // output leaves them out.
    if (entry->func)
      entry->func(refnum, &item, nick, entry->text.empty() ? nullptr : entry->text.c_str());
    else if (matched)
      show_userhost(item, extra.c_str());
  }
  delete entry;
  userhost_queue_send(refnum);
}

int userhost_refused(int refnum, const char *command) {
  Server *s = get_server(refnum);
  if (!s || !command) return 0;
  // Finds the oldest in-flight request that used this command, not simply the head, as USERIP,
  // USERHOST and USRIP share one queue. Returns 1 when a request was dropped.
  for (UserhostEntryT **link = &s->userhost_in_flight; *link; link = &(*link)->next) {
    std::string word = (*link)->format;
    word.resize(word.find(' '));
    if (my_stricmp(word.c_str(), command) == 0) {
      drop_userhost_request(refnum, link);
      return 1;
    }
  }
  return 0;
}

// The callback behind -cmd: the block sees the nick, two signs, the user, the host and the extra
// text as its arguments, in that order. With no text there is nothing to run.
void userhost_cmd_returned(int, UserhostItemT *item, const char *, const char *text) {
  if (!item || !text) return;
  std::string args = std::string(item->nick ? item->nick : "") + (item->oper ? " + " : " - ") +
                     (item->away ? "+ " : "- ") + (item->user ? item->user : "") + " " +
                     (item->host ? item->host : "") + " " + (item->extra ? item->extra : "");
  call_lambda_command("USERHOST", text, args.c_str());
}

// Discards the requests without calling their callbacks. A USERHOST timer still set finds nothing
// in flight and ends.
void clean_server_queues(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return;
  clean_who_queue(refnum);
  free_all(&s->ison_in_flight);
  free_all(&s->ison_waiting);
  free_all(&s->userhost_in_flight);
  free_all(&s->userhost_waiting);
}
