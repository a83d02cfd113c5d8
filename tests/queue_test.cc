// QUEUE: adding blocks with the $* of the moment, running them all or one at a time, deleting,
// listing, flushing, and blocks that change their own queue while it runs.
#include "queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "alloc.h"
#include "commands.h"
#include "dstring.h"
#include "output.h"
#include "statement.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"

namespace {

// Each run of an entry, as "frame:block:$*".
std::vector<std::string> runs;

// Hands queuecmd a writable copy and frees it on return, so entries must not keep pointers into
// the text. A null text is passed on as null.
void queue(const char *text, const char *subargs = nullptr) {
  char *args = text ? malloc_strcdup(1, text) : nullptr;
  queuecmd("QUEUE", args, subargs);
  new_free(&args);
}

// A block that is a QUEUE command runs it, so entries can change queues while they run.
void stand_in_run(const char *name, const char *body, const char *args) {
  // Recorded before the nested command runs, so a block stands ahead of whatever it sets off.
  runs.push_back(std::string(name) + ":" + body + ":" + args);
  // Skips the six characters of "QUEUE " and passes the block's own $* on, which an entry added
  // from here then keeps.
  if (!strncmp(body, "QUEUE ", 6)) queue(body + 6, args);
}

// Expands nothing but marks the text with the arguments it was given: "x $0" with "arg" becomes "x
// $0<arg>". A listing thus shows whether and with what the expansion was called.
char *stand_in_expand(const char *text, const char *args) {
  return malloc_sprintf(nullptr, "%s<%s>", text, args ? args : "");
}

class Queue : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = queue_outside;
    queue_outside = {stand_in_run, stand_in_expand};
    runs.clear();
  }
  void TearDown() override {
    // Queues outlive the fixture, so what a test leaves would show up in the next one. A test that
    // uses another queue name must add it to this list.
    for (const char *name : {"q", "r"})
      stdout_of([name] { queue(("-FLUSH " + std::string(name)).c_str()); });
    // The script test at the end needs the real functions back.
    queue_outside = saved_;
  }
  QueueOutside saved_{};
};

// Also used just to keep a command's output off the terminal, with the result ignored.
std::string shown(const char *text, const char *subargs = nullptr) {
  return stdout_of([&] { queue(text, subargs); });
}

TEST_F(Queue, EntriesRunLaterWithTheirOwnArguments) {
  EXPECT_EQ(shown(nullptr), "QUEUE: There are no queues pending.\n");
  EXPECT_EQ(shown("q {echo $0}", "hi"), "QUEUED: The queue 'q' now has 1 entries\n");
  EXPECT_EQ(shown("q {echo two}", "there"), "QUEUED: The queue 'q' now has 2 entries\n");
  EXPECT_EQ(shown("Q"), "");  // a name alone with no option does nothing
  // Still one queue with two entries, so the bare 'Q' neither added to it nor made another.
  EXPECT_EQ(shown(""), "Queue 'q' has '2' entries\n");
  EXPECT_EQ(shown("-list q"), "<q: 1> echo $0\n<q: 2> echo two\n<q> End of queue\n");

  EXPECT_EQ(shown("-DO q"), "");
  // Entries run in the order added, each with the $* from its own QUEUE call, although -DO was
  // given none.
  EXPECT_EQ(runs, (std::vector<std::string>{"QUEUE:echo $0:hi", "QUEUE:echo two:there"}));
  EXPECT_EQ(shown(""), "QUEUE: There are no queues pending.\n");
}

TEST_F(Queue, RunningOptions) {
  shown("q {a}");
  shown("q {b}");
  shown("-DO -NO_FLUSH q");
  // Options may also begin with a slash, be in lower case and be shortened. Both runs keep the
  // queue, so its two entries run twice, giving 4.
  shown("/do /n q");
  EXPECT_EQ(runs.size(), 4u);

  runs.clear();
  shown("-RUNONE q");
  shown("-RUNONE q");
  EXPECT_EQ(runs, (std::vector<std::string>{"QUEUE:a:", "QUEUE:b:"}));
  // -RUNONE removes the entry that it ran but leaves the queue in place when empty, unlike -DO,
  // which removes it.
  EXPECT_EQ(shown(""), "Queue 'q' has '0' entries\n");
  shown("-RUNONE q");  // an empty queue runs nothing
  EXPECT_EQ(runs.size(), 2u);

  runs.clear();
  // Given a block as well, -DO adds it first and then runs the queue, so 'r' comes and goes in one
  // command while 'q' is untouched.
  EXPECT_EQ(shown("-DO r {x}"), "QUEUED: The queue 'r' now has 1 entries\n");
  EXPECT_EQ(runs, (std::vector<std::string>{"QUEUE:x:"}));
  EXPECT_EQ(shown(""), "Queue 'q' has '0' entries\n");

  shown("-FLUSH q");
  EXPECT_EQ(shown(""), "QUEUE: There are no queues pending.\n");
}

TEST_F(Queue, DeletingListingAndExpanding) {
  for (const char *block : {"q {a}", "q {b}", "q {c}"}) shown(block);
  EXPECT_EQ(shown("-DELETE q"), "QUEUE: You need to specify an entry to delete\n");
  EXPECT_EQ(shown("-DELETE q 2"), "");
  // Entries count from 1. Numbers outside the queue, 0 and 9 here, are passed over in silence.
  EXPECT_EQ(shown("-DELETE q 0"), "");
  EXPECT_EQ(shown("-DELETE q 9"), "");
  // Of a and c, entry 1 goes before the list is printed, and c moves up from 2 to 1.
  EXPECT_EQ(shown("-DELETE -LIST q 1"), "<q: 1> c\n<q> End of queue\n");
  EXPECT_EQ(shown("q"), "");
  EXPECT_EQ(shown("-SHOW"), "<q: 1> c\n<q> End of queue\n");
  EXPECT_EQ(shown("q"), "");

  // -E expands the block as it is added, so the listing shows the expanded text. The listing
  // follows the adding, whatever the order of the options.
  EXPECT_EQ(shown("-E -L r {x $0}", "arg"),
            "QUEUED: The queue 'r' now has 1 entries\n<r: 1> x $0<arg>\n<r> End of queue\n");
  shown("-flush q");
  shown("-flush r");
  EXPECT_EQ(shown("-SHOW"), "QUEUE: The are no queues pending.\n");
}

TEST_F(Queue, Mistakes) {
  struct Case {
    const char *text;
    const char *printed;
  };
  // None of these lines may create a queue, as later rows and the check on runs depend on it. "-D"
  // begins both -DO and -DELETE and is refused.
  const Case cases[] = {
      {"-D q", "In '/QUEUE -D q', I don't recognize '-D'. Use /QUEUE -HELP for syntax info.\n"},
      {"-DO", "In /QUEUE -DO, I couldn't find the queue name.\n"},
      {"{x}", "In /QUEUE {x}, I couldn't find the queue name.\n"},
      {"q x", "In /QUEUE q x, I was expecting 'x' to be a number.\n"},
      {"-DO nope", "QUEUE: The queue 'nope' is not in use.\n"},
      {"-LIST nope", "QUEUE: The queue 'nope' is not in use.\n"},
      {"-DELETE nope 1", "QUEUE: The queue 'nope' is not in use.\n"},
      {"-RUNONE -DO nope",
       "QUEUE: The queue 'nope' is not in use.\nQUEUE: The queue 'nope' is not in use.\n"},
      {"-RUNONE nope", ""},
      {"-FLUSH nope", ""},
      {"q 3 echo", "QUEUE: The command body needs to be surrounded by curly braces\n"},
      {"r {echo",
       "Unmatched '{' around [echo]\nQUEUE: I could not find a } to tell me where the commands "
       "end.\n"},
      {"-HELP",
       "Usage: /QUEUE -SHOW\n       /QUEUE -DO [-NO_FLUSH] <name>\n       /QUEUE -RUNONE <name>\n"
       "       /QUEUE [-LIST] <name>\n       /QUEUE [-FLUSH] <name>\n"
       "       /QUEUE [-DELETE] <name> <number>\n       /QUEUE <name> { <commands> }\n"},
  };
  for (const Case &c : cases) EXPECT_EQ(shown(c.text), c.printed) << c.text;
  EXPECT_TRUE(runs.empty());
}

TEST_F(Queue, BlocksMayChangeTheirQueueWhileItRuns) {
  shown("q {first}");
  shown("q {QUEUE q {added}}");
  shown("q {third}");
  shown("-DO q");
  // The second block appends "added" behind "third" during the run, and the same -DO still reaches
  // it. The run therefore goes on until the queue is empty and not for the three entries it began
  // with.
  EXPECT_EQ(runs, (std::vector<std::string>{
                      "QUEUE:first:", "QUEUE:QUEUE q {added}:", "QUEUE:third:", "QUEUE:added:"}));
  EXPECT_EQ(shown(""), "QUEUE: There are no queues pending.\n");

  // A block that flushes its own queue ends the run there.
  runs.clear();
  shown("q {QUEUE -FLUSH q}");
  shown("q {never}");
  shown("-DO q");
  // The flush takes the queue away under the running entry, so the run must not step on from it to
  // "never".
  EXPECT_EQ(runs, (std::vector<std::string>{"QUEUE:QUEUE -FLUSH q:"}));
  shown("q {QUEUE -FLUSH q}");
  shown("-RUNONE q");
  EXPECT_EQ(shown(""), "QUEUE: There are no queues pending.\n");
}

}  // namespace

namespace {

std::vector<std::string> recorded;

// Receives its arguments after the statement runner has expanded them, so recorded holds the final
// text.
void ptest(const char *, char *args, const char *) {
  recorded.emplace_back(args ? args : "");
}

// Through the statement runner: the entry keeps the $* of the moment it was queued.
TEST(QueueScripts, EntriesRunWithTheArgumentsTheyWereQueuedWith) {
  init_variables_stage1();
  init_commands();
  add_builtin_cmd_alias("PTEST", ptest);
  stdout_of([] {
    parse_statement("QUEUE sq {PTEST $0}", 0, "hi");
    // Expanded twice: when added, $0 becomes "now" and $$0 becomes $0, leaving "PTEST now $0".
    // When run with the kept $*, that gives "now now".
    parse_statement("QUEUE -EXPAND_NOW sq {PTEST $0 $$0}", 0, "now");
    parse_statement("QUEUE -DO sq", 0, "later");
  });
  // The "later" passed to -DO must not appear in either entry.
  EXPECT_EQ(recorded, (std::vector<std::string>{"hi", "now now"}));
  EXPECT_EQ(stdout_of([] { parse_statement("QUEUE", 0, ""); }),
            "QUEUE: There are no queues pending.\n");
  // The command table is shared by the whole process, so the test's command is taken out again.
  delete_builtin_command("PTEST");
}

}  // namespace
