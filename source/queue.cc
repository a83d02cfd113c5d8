// Command queues: the QUEUE command.
#include "queue.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "control.h"
#include "dstring.h"
#include "expand.h"
#include "output.h"
#include "statement.h"
#include "words.h"

// Keeps named lists of statement blocks and adds to, runs, prints, trims or flushes them on
// command. queuecmd first reads the options, the queue name and an optional number, then appends
// the block in braces if one follows, and last carries out the marked options in a fixed order,
// whatever order they were typed in. The queues hang in one linked list, and the steps look a
// queue up by name again each time, because a block that has just run may have changed or freed
// it. Running a block and expanding it early both go through the function pointers in
// queue_outside.
QueueOutside queue_outside = {call_lambda_command, expand_alias};

namespace {

// Entries hang in the order they were queued, which is also the order they run in. An entry has to
// be unlinked before it goes to free_entry, which does not touch the list.
struct CmdListT {
  CmdListT *next;
  char *what;     // the block of statements (owned)
  char *subargs;  // the $* it runs with (owned; null counts as "")
};

struct QueueT {
  QueueT *next;
  CmdListT *commands;  // null when empty
  char *name;          // owned
};

QueueT *queue_list = nullptr;  // in order of creation

QueueT *find_queue(const char *name) {
  // Names are compared without regard to case, so "Foo" and "foo" are one queue and keep the
  // spelling used first.
  for (QueueT *queue = queue_list; queue; queue = queue->next)
    if (!my_stricmp(queue->name, name)) return queue;
  return nullptr;
}

QueueT *find_or_create_queue(const char *name) {
  if (QueueT *queue = find_queue(name)) return queue;
  // Following the address of each link, not the node, lets the first queue and a later one be
  // appended by the same code.
  QueueT **end = &queue_list;
  while (*end) end = &(*end)->next;
  *end = static_cast<QueueT *>(new_malloc(sizeof(QueueT)));
  **end = {nullptr, nullptr, malloc_strcdup(1, name)};
  return *end;
}

int count_entries(const QueueT *queue) {
  int count = 0;
  for (const CmdListT *entry = queue->commands; entry; entry = entry->next) count++;
  return count;
}

void free_entry(CmdListT *entry) {
  new_free(&entry->what);
  new_free(&entry->subargs);
  new_free(&entry);
}

// Removes the queue and its entries.
void flush_queue(QueueT *queue) {
  for (QueueT **link = &queue_list; *link; link = &(*link)->next) {
    if (*link != queue) continue;
    *link = queue->next;
    break;
  }
  while (CmdListT *entry = queue->commands) {
    // The next pointer has to be read before the entry that holds it is freed.
    queue->commands = entry->next;
    free_entry(entry);
  }
  new_free(&queue->name);
  // This clears the local pointer; a caller's own copy dangles once the function returns.
  new_free(&queue);
}

void list_one_queue(const QueueT *queue) {
  int position = 1;
  // An entry without text prints nothing but still takes up a number, so the positions shown are
  // the ones delete_entry counts by.
  for (const CmdListT *entry = queue->commands; entry; entry = entry->next, position++)
    if (entry->what) say("<%s:%2d> %s", queue->name, position, entry->what);
  say("<%s> End of queue", queue->name);
}

// An entry's block may add to, run or flush any queue, this one included, so nothing of the queue
// is held across the run: the texts are copied first.
void run_entry(const CmdListT *entry) {
  std::string what = entry->what ? entry->what : "";
  std::string subargs = entry->subargs ? entry->subargs : "";
  queue_outside.run("QUEUE", what.c_str(), subargs.c_str());
}

void run_first(const char *name) {
  QueueT *queue = find_queue(name);
  if (!queue || !queue->commands) return;
  CmdListT *entry = queue->commands;
  // The entry leaves the list before it runs. A block that itself does -RUNONE on this queue thus
  // gets the next entry, and one that flushes the queue cannot free the entry still in use here.
  queue->commands = entry->next;
  run_entry(entry);
  free_entry(entry);
}

// Each step finds its place afresh, in the queue as the earlier entries left it.
void run_all(const char *name) {
  // Entries stay in the queue while they run, so progress is kept as a position and not as a
  // pointer. If the first of two entries appends a third, the loop reaches it at position 2; a
  // flush by a block ends the loop at the next lookup.
  for (int position = 0;; position++) {
    QueueT *queue = find_queue(name);
    if (!queue) return;
    CmdListT *entry = queue->commands;
    for (int i = 0; entry && i < position; i++) entry = entry->next;
    if (!entry) return;
    run_entry(entry);
  }
}

void delete_entry(QueueT *queue, int number) {
  if (number < 1) return;
  CmdListT **link = &queue->commands;
  // Numbers count from 1: for 2 the loop steps once and link is the first entry's next field. A
  // number past the end leaves *link null, and nothing is deleted.
  for (int i = 1; *link && i < number; i++) link = &(*link)->next;
  if (!*link) return;
  CmdListT *entry = *link;
  *link = entry->next;
  free_entry(entry);
}

void list_all_queues(const char *when_none) {
  if (!queue_list) {
    say("%s", when_none);
    return;
  }
  for (const QueueT *queue = queue_list; queue; queue = queue->next) list_one_queue(queue);
}

void show_help() {
  static const char *const lines[] = {
      "Usage: /QUEUE -SHOW",
      "       /QUEUE -DO [-NO_FLUSH] <name>",
      "       /QUEUE -RUNONE <name>",
      "       /QUEUE [-LIST] <name>",
      "       /QUEUE [-FLUSH] <name>",
      "       /QUEUE [-DELETE] <name> <number>",
      "       /QUEUE <name> { <commands> }",
  };
  for (const char *line : lines) say("%s", line);
}

// The values index the options array in queuecmd, which is sized by kHelp, so kHelp has to stay
// the last one.
enum QueueOption { kNoFlush, kShow, kList, kDo, kRunOne, kDelete, kFlush, kExpandNow, kHelp };

// The shortest prefix that selects each option, in the order they are tried.
struct OptionPrefix {
  const char *prefix;
  QueueOption option;
};
const OptionPrefix option_prefixes[] = {
    {"N", kNoFlush}, {"S", kShow},  {"L", kList},      {"DO", kDo},  {"RUNO", kRunOne},
    {"DE", kDelete}, {"F", kFlush}, {"E", kExpandNow}, {"H", kHelp},
};

// The option a word names (its "-" or "/" dropped), or -1.
int option_of(const char *word) {
  // Letters after the prefix are not looked at: "DE", "DEL" and "DELETE" all give kDelete, while
  // "D" or "RUN" is too short for its row and gives -1.
  for (const OptionPrefix &row : option_prefixes)
    if (!my_strnicmp(word, row.prefix, strlen(row.prefix))) return row.option;
  return -1;
}

// "QUEUE" on its own: how many entries each queue holds.
void count_all_queues() {
  if (!queue_list) {
    say("QUEUE: There are no queues pending.");
    return;
  }
  for (const QueueT *queue = queue_list; queue; queue = queue->next) {
    int count = count_entries(queue);
    if (count == 1)
      say("Queue '%s' has '%d' entry", queue->name, count);
    else
      say("Queue '%s' has '%d' entries", queue->name, count);
  }
}

}  // namespace

void queuecmd(const char *, char *args, const char *subargs) {
  if (is_string_empty(args)) {
    count_all_queues();
    return;
  }
  const std::string whole = args;  // the words below are cut out of args in place
  bool options[kHelp + 1] = {};
  char *name = nullptr;
  int number = -1;  // -1: none given

  char *rest = args;
  // Reading stops at the opening brace, so the block is left whole for next_expr.
  while (*(rest = skip_spaces(rest)) && *rest != '{') {
    char *word = universal_next_arg_count(rest, &rest, 1, 0, 0, "\"");
    if (!word) break;
    if (*word == '-' || *word == '/') {
      int option = option_of(word + 1);
      // -SHOW and -HELP act at once and end the command; the other options are only marked here
      // and carried out after the block has been queued.
      if (option == kShow) {
        list_all_queues("QUEUE: The are no queues pending.");
        return;
      }
      if (option == kHelp) {
        show_help();
        return;
      }
      if (option < 0) {
        yell("In '/QUEUE %s', I don't recognize '%s'. Use /QUEUE -HELP for syntax info.",
             whole.c_str(), word);
        return;
      }
      options[option] = true;
    } else if (!name) {
      name = word;
    } else if (!is_number(word)) {
      yell("In /QUEUE %s, I was expecting '%s' to be a number.", whole.c_str(), word);
    } else if (long value = strtol(word, nullptr, 10); value != -1) {
      // Values above INT_MAX are clamped so that the cast cannot wrap round to a valid position.
      // The number ends the word list: what follows it is taken as the block.
      number = value > INT_MAX ? INT_MAX : value < 0 ? 0 : static_cast<int>(value);
      break;
    }
  }
  if (!name) {
    yell("In /QUEUE %s, I couldn't find the queue name.", whole.c_str());
    return;
  }

  rest = skip_spaces(rest);
  if (*rest) {
    QueueT *queue = find_or_create_queue(name);
    if (*rest != '{') {
      say("QUEUE: The command body needs to be surrounded by curly braces");
      return;
    }
    char *block = next_expr(&rest, '{');
    if (!block) {
      say("QUEUE: I could not find a } to tell me where the commands end.");
      return;
    }
    // With kExpandNow the block is expanded now, using the present subargs; otherwise its text is
    // stored as it was typed. The subargs are stored with the entry in both cases.
    CmdListT *entry = static_cast<CmdListT *>(new_malloc(sizeof(CmdListT)));
    *entry = {nullptr,
              options[kExpandNow] ? queue_outside.expand(block, subargs) : malloc_strcdup(1, block),
              nullptr};
    malloc_strcpy(&entry->subargs, subargs);
    CmdListT **end = &queue->commands;
    while (*end) end = &(*end)->next;
    *end = entry;
    say("QUEUED: The queue '%s' now has %d entries", name, count_entries(queue));
  }

  auto not_in_use = [name]() { say("QUEUE: The queue '%s' is not in use.", name); };
  if (options[kRunOne]) {
    if (!find_queue(name) && options[kDo]) not_in_use();
    run_first(name);
  }
  if (options[kDo]) {
    if (!find_queue(name)) not_in_use();
    run_all(name);
  }
  // Deletion comes after the runs, so the number counts what they left: with -RUNONE and -DELETE 1
  // together, the entry that goes is the one that was second at the start.
  if (options[kDelete]) {
    if (QueueT *queue = find_queue(name)) {
      if (number < 0)
        say("QUEUE: You need to specify an entry to delete");
      else
        delete_entry(queue, number);
    } else {
      not_in_use();
    }
  }
  if (options[kList]) {
    if (QueueT *queue = find_queue(name))
      list_one_queue(queue);
    else
      not_in_use();
  }
  // -DO empties the queue afterwards unless -NO_FLUSH is given, and that includes entries its
  // blocks added meanwhile. An explicit -FLUSH wins over -NO_FLUSH.
  if (options[kFlush] || (options[kDo] && !options[kNoFlush])) {
    if (QueueT *queue = find_queue(name)) flush_queue(queue);
  }
}
