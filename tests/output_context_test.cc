// Output contexts: nesting, the DCC rule, growth, the out-of-order pop and the leak warning.
#include "output_context.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "levels.h"
#include "output.h"
#include "panic.h"
#include "test_output.h"
#include "xdebug.h"

namespace {

// What a context is expected to hold, field for field as the getters return it. A window of -1
// means that no particular window is chosen, which is what real_message_from() records.
struct Innermost {
  const char *who;
  int level;
  const char *file;
  int line;
  int window;
};

// Checks the top of the stack through the public getters only. EXPECT_STREQ compares the
// characters and accepts two null pointers as equal, so a context without a sender can be checked
// as well.
void expect_innermost(const Innermost &want) {
  EXPECT_STREQ(get_who_from(), want.who);
  EXPECT_EQ(get_who_level(), want.level);
  EXPECT_STREQ(get_who_file(), want.file);
  EXPECT_EQ(get_who_line(), want.line);
  EXPECT_EQ(get_to_window(), want.window);
}

// The stack is the process's: every case starts with only a base context, as after start-up.
class OutputContextTest : public testing::Test {
 protected:
  // Passing 1 to check_message_from_queue() drops leftover contexts without a warning and leaves
  // the base. Only the first test of the process finds no file recorded and pushes the base; later
  // ones find it in place, and nothing here pops it.
  void SetUp() override {
    init_levels();
    x_debug = 0;
    check_message_from_queue(1);
    if (!get_who_file()) real_message_from(nullptr, LEVEL_OTHER, "base.cc", 1);
  }
  // Some tests leave contexts open on purpose, and a failed ASSERT can do the same, so the stack
  // is cut back here and the debug flags are cleared for whatever runs next.
  void TearDown() override {
    x_debug = 0;
    check_message_from_queue(1);
  }
};

TEST_F(OutputContextTest, NestedContextsPopLastInFirstOut) {
  int outer = real_message_from("#chan", LEVEL_PUBLIC, "a.cc", 10);
  int inner = real_message_setall(5, "nick", LEVEL_MSG, "b.cc", 20);
  // The number returned is the context's position in the stack, so two pushes in a row differ by
  // one.
  EXPECT_EQ(inner, outer + 1);
  expect_innermost({"nick", LEVEL_MSG, "b.cc", 20, 5});
  pop_message_from(inner);
  expect_innermost({"#chan", LEVEL_PUBLIC, "a.cc", 10, -1});
  pop_message_from(outer);
  expect_innermost({nullptr, LEVEL_OTHER, "base.cc", 1, -1});
}

TEST_F(OutputContextTest, ShortFormsRecordTheCallersLocation) {
  // This must stay directly above the push: __LINE__ + 1 is the number of the very next line. A
  // line inserted between the two, even a comment, makes the expected location wrong.
  int line = __LINE__ + 1;
  int context = MESSAGE_SETALL(7, "x", LEVEL_NOTICE);
  expect_innermost({"x", LEVEL_NOTICE, __FILE_NAME__, line, 7});
  pop_message_from(context);
  // The same adjacency is needed here.
  line = __LINE__ + 1;
  context = MESSAGE_FROM("y", LEVEL_JOIN);
  expect_innermost({"y", LEVEL_JOIN, __FILE_NAME__, line, -1});
  pop_message_from(context);
}

// The sender must begin with "=" for the level to change; "peer=" keeps its own.
// real_message_setall() stores the level it is given even for "=peer", and a null sender must pass
// through unharmed.
TEST_F(OutputContextTest, OnlyPushBySenderTurnsADccPeerIntoLevelDcc) {
  struct Case {
    const char *who;
    bool setall;
    int level, expected;
  };
  const Case cases[] = {
      {"=peer", false, LEVEL_PUBLIC, LEVEL_DCC},
      {"=peer", true, LEVEL_PUBLIC, LEVEL_PUBLIC},
      {"peer=", false, LEVEL_PUBLIC, LEVEL_PUBLIC},
      {nullptr, false, LEVEL_MSG, LEVEL_MSG},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.who ? c.who : "<null>") + (c.setall ? " setall" : " from"));
    int context = c.setall ? real_message_setall(3, c.who, c.level, "t.cc", 1)
                           : real_message_from(c.who, c.level, "t.cc", 1);
    EXPECT_EQ(get_who_level(), c.expected);
    pop_message_from(context);
  }
}

// Deep nesting grows the array several times; every entry must survive the moves.
TEST_F(OutputContextTest, DeepNestingKeepsEveryEntry) {
  static const char *names[] = {"a", "b", "c", "d", "e"};
  std::vector<int> pushed;
  for (int i = 0; i < 200; i++)
    pushed.push_back(real_message_setall(i, names[i % 5], i % 30, "deep.cc", i));
  for (int i = 199; i >= 0; i--) {
    expect_innermost({names[i % 5], i % 30, "deep.cc", i, i});
    pop_message_from(pushed[i]);
  }
  expect_innermost({nullptr, LEVEL_OTHER, "base.cc", 1, -1});
}

// Asks to pop "left" while "open" still lies above it. The panic names later.cc:7, the context
// that is in the way, not the one that was to be popped.
TEST_F(OutputContextTest, PoppingPastAnOpenContextPanicsWithItsLocation) {
  real_message_from("left", LEVEL_OTHER, "leaky.cc", 42);
  int open = real_message_from("open", LEVEL_OTHER, "later.cc", 7);
  testing::internal::CaptureStderr();
  // Returns false when the function it runs ends in a panic instead of returning, which lets the
  // test go on. Both contexts are then still on the stack, and TearDown() removes them.
  bool finished = panic_recovery_point([open] { pop_message_from(open - 1); });
  std::string notice = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(finished);
  EXPECT_NE(notice.find("Output context from later.cc:7 was not released"), std::string::npos)
      << notice;
}

TEST_F(OutputContextTest, MainLoopWarnsOfEachLeakedContextAndCutsBackToTheBase) {
  std::vector<std::string> shown = shown_by([] {
    real_message_from("one", LEVEL_OTHER, "first.cc", 11);
    real_message_setall(2, "two", LEVEL_MSG, "second.cc", 22);
    // With 0 the leftovers are reported, outermost first, and then dropped; the base is not
    // counted as a leak.
    check_message_from_queue(0);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Warning: Output context from first.cc:11 was not released",
                       "Warning: Output context from second.cc:22 was not released",
                   }));
  expect_innermost({nullptr, LEVEL_OTHER, "base.cc", 1, -1});

  shown = shown_by([] {
    real_message_from("after", LEVEL_OTHER, "reset.cc", 1);
    // With 1 they are dropped silently, so the call with 0 that follows has nothing left to
    // report.
    check_message_from_queue(1);
    check_message_from_queue(0);
  });
  EXPECT_TRUE(shown.empty());
  expect_innermost({nullptr, LEVEL_OTHER, "base.cc", 1, -1});
}

TEST_F(OutputContextTest, DebugTraceOfPushesAndPops) {
  // Switched on only after SetUp(), so the base leaves no trace line. The base is context 0, hence
  // the numbering from 1. A window of -1 is printed as "-" and a null sender as "<null>".
  x_debug = kXdebugMessageFrom;
  std::vector<std::string> shown = shown_by([] {
    int from = real_message_from(nullptr, LEVEL_PUBLIC, "trace.cc", 3);
    int all = real_message_setall(4, "nick", LEVEL_MSG, "trace.cc", 4);
    pop_message_from(all);
    pop_message_from(from);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Setting context 1 [-:<null>:PUBLICS] {trace.cc:3}",
                       "Setting context 2 [4:nick:MSGS] {trace.cc:4}",
                       "popping message context 2",
                       "popping message context 1",
                   }));
}

// The context aimed at window 9 is changed although it is not the innermost one, and the context
// above it keeps window 8.
TEST_F(OutputContextTest, RetargetMovesOnlyContextsAimedAtTheWindow) {
  int to_gone = real_message_setall(9, "a", LEVEL_OTHER, "r.cc", 1);
  int to_other = real_message_setall(8, "b", LEVEL_OTHER, "r.cc", 2);
  output_context_retarget(9, 3);
  EXPECT_EQ(get_to_window(), 8);
  pop_message_from(to_other);
  EXPECT_EQ(get_to_window(), 3);
  pop_message_from(to_gone);
}

}  // namespace
