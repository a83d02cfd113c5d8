// The runtime stack: frames and their locals, shadowing through named and unnamed frames, the
// depth limit, locked and blessed frames, the dumps and the LOCAL command.
#include "runtime_stack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "irc.h"
#include "output.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"
#include "xdebug.h"

namespace {

// Looks the name up as code running in the current frame would. Null comes back when the lookup
// finds no local, and that is how the tests below state that a name is out of sight.
const char *local_value(const char *name) {
  SymbolStru *local = find_local_alias(name, nullptr);
  return local ? nonull(local->user_variable) : nullptr;
}

// localcmd takes a writable char *, so the text is copied to the heap first and the copy is
// released once the command has returned.
void run_local(const char *text) {
  char *args = malloc_strcdup(1, text);
  localcmd("LOCAL", args, nullptr);
  new_free(&args);
}

// Puts the stack back to the depth it had, whatever a test left on it.
class RuntimeStack : public testing::Test {
 protected:
  // The depth is recorded before KT_BASE is pushed, so TearDown pops that frame too. The base is
  // named, which keeps the locals of frames further down out of the tests.
  void SetUp() override {
    depth_ = wind_index;
    ASSERT_EQ(make_local_stack("KT_BASE"), 1);
  }
  // Popping down to a recorded depth, not a fixed number of times, also clears the frames of a
  // test that an ASSERT cut short.
  void TearDown() override {
    while (wind_index > depth_) destroy_local_stack();
    // One test points this at a frame index that is popped by now.
    last_function_call_level = -1;
  }
  int depth_ = -1;
};

// Names are added in lower case and looked up in upper case here, so the test also relies on
// lookups ignoring case.
TEST_F(RuntimeStack, NamedFramesHideTheCallersLocals) {
  add_local_alias("kt_x", "caller", 0);
  ASSERT_STREQ(local_value("KT_X"), "caller");

  // An unnamed frame (a block run inside the call) sees through to the frame below.
  ASSERT_EQ(make_local_stack(nullptr), 1);
  // The lookup goes on from a frame to its parent, here the index directly below.
  EXPECT_EQ(call_stack[wind_index].parent, wind_index - 1);
  EXPECT_STREQ(local_value("kt_x"), "caller");
  destroy_local_stack();

  // A called alias does not, and assigning the name there sets the global.
  ASSERT_EQ(make_local_stack("KT_CALLEE"), 1);
  // A parent of -1 ends the walk, so a named frame sees its own locals and not those of its
  // caller.
  EXPECT_EQ(call_stack[wind_index].parent, -1);
  EXPECT_EQ(local_value("kt_x"), nullptr);
  // With no local in sight the assignment falls through to the global table. The caller's local of
  // the same name is untouched, as the checks after the pop show.
  add_var_alias("kt_x", "global", 0);
  EXPECT_EQ(local_value("kt_x"), nullptr);
  destroy_local_stack();

  EXPECT_STREQ(local_value("kt_x"), "caller");
  SymbolStru *global = lookup_symbol("KT_X");
  ASSERT_NE(global, nullptr);
  EXPECT_STREQ(global->user_variable, "global");
  // Globals outlive the frames, so TearDown would not remove this one.
  delete_var_alias("kt_x", 0);
}

TEST_F(RuntimeStack, PoppedFramesLeaveNothingForTheNextFrame) {
  ASSERT_EQ(make_local_stack("KT_FIRST"), 1);
  add_local_alias("kt_kept", "1", 0);
  add_local_alias("kt_cleared", "1", 0);
  // Assigning null to an existing local keeps the entry, which is why the lookup on the next line
  // still finds it.
  add_local_alias("kt_cleared", nullptr, 0);  // a local without a value
  ASSERT_NE(find_local_alias("kt_cleared", nullptr), nullptr);
  destroy_local_stack();

  // This frame takes the index KT_FIRST had, so entries left behind by the pop would show up in
  // it.
  ASSERT_EQ(make_local_stack("KT_SECOND"), 1);
  EXPECT_EQ(find_local_alias("kt_kept", nullptr), nullptr);
  EXPECT_EQ(find_local_alias("kt_cleared", nullptr), nullptr);
  EXPECT_EQ(call_stack[wind_index].alias.max, 0);
}

// The highest usable index is kMaxStackFrames - 1. Starting from index 0, for instance,
// kMaxStackFrames - 1 pushes succeed and the next one returns 0.
TEST_F(RuntimeStack, DepthLimitLeavesTheStackAsItWas) {
  int before = wind_index;
  int saved_exception = system_exception;
  // Cleared first, so that a non-zero value after the loop must come from the refused push.
  system_exception = 0;
  int pushed = 0;
  while (make_local_stack("KT_DEEP")) pushed++;
  EXPECT_EQ(wind_index, kMaxStackFrames - 1);
  EXPECT_EQ(pushed, kMaxStackFrames - 1 - before);
  EXPECT_NE(system_exception, 0);
  // An unnamed frame is refused at the limit as well, and the refusal leaves wind_index where it
  // was.
  EXPECT_EQ(make_local_stack(nullptr), 0);
  EXPECT_EQ(wind_index, kMaxStackFrames - 1);
  while (pushed--) destroy_local_stack();
  EXPECT_EQ(wind_index, before);
  system_exception = saved_exception;
}

// The trailing dot declares a structure. While it is visible, assigning to one of its members
// makes a local instead of a global.
TEST_F(RuntimeStack, StructureLocalsAdoptTheirMembers) {
  stdout_of([] { run_local("kt_st."); });
  add_var_alias("kt_st.bar", "1", 0);
  EXPECT_STREQ(local_value("KT_ST.BAR"), "1");
  EXPECT_EQ(lookup_symbol("KT_ST.BAR"), nullptr);

  // The named frame hides the structure, so the very same assignment now ends up in the global
  // table.
  ASSERT_EQ(make_local_stack("KT_NO_STRUCT"), 1);
  add_var_alias("kt_st.bar", "2", 0);
  EXPECT_EQ(local_value("KT_ST.BAR"), nullptr);
  SymbolStru *global = lookup_symbol("KT_ST.BAR");
  ASSERT_NE(global, nullptr);
  EXPECT_STREQ(global->user_variable, "2");
  delete_var_alias("kt_st.bar", 0);
}

TEST_F(RuntimeStack, FunctionReturnLandsInTheFunctionsFrame) {
  ASSERT_EQ(make_local_stack("KT_FUNCTION"), 1);
  int function_level = wind_index;
  // Marks which frame holds the function's result. Without it the named frame pushed below would
  // cut the assignment off from FUNCTION_RETURN.
  last_function_call_level = function_level;
  add_local_alias("FUNCTION_RETURN", "", 0);

  // RETURN 3 inside a command alias called by the function.
  ASSERT_EQ(make_local_stack("KT_COMMAND"), 1);
  add_var_alias("function_return", "3", 0);
  destroy_local_stack();

  // Searches the function frame's own table directly, so a value stored in some other frame cannot
  // satisfy the check.
  SymbolStru *result = static_cast<SymbolStru *>(
      alist_lookup(&call_stack[function_level].alias, "FUNCTION_RETURN", 0, 0));
  ASSERT_NE(result, nullptr);
  EXPECT_STREQ(result->user_variable, "3");
}

// The cases share one frame and run in order. The first listing shows what the earlier rows added,
// with kt_m.one and kt_m.two folded into the single entry KT_M, and -DUMP then empties the frame
// for the last listing.
TEST_F(RuntimeStack, LocalCommand) {
  struct Case {
    const char *args;
    const char *expected;
  } cases[] = {
      {"kt_a,kt_b,kt_c 5",
       "Assign kt_a (local) added [5]\nAssign kt_b (local) added [5]\n"
       "Assign kt_c (local) added [5]\n"},
      {"kt_e", "Assign kt_e (local) added []\n"},
      {"kt_m.one 1", "Assign kt_m.one (local) added [1]\n"},
      {"kt_m.two 2", "Assign kt_m.two (local) added [2]\n"},
      {"kt$bad 1", "LOCAL names may not contain '$' (You asked for [KT$BAD])\n"},
      {"",
       "Visible Local Assigns:\n\tKT_A\t5\n\tKT_B\t5\n\tKT_C\t5\n\tKT_E\t\n"
       "\tKT_M\t<Structure>\n"},
      {"-DUMP", ""},
      {"", "Visible Local Assigns:\n"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(stdout_of([&] { run_local(c.args); }), c.expected) << c.args;
}

TEST_F(RuntimeStack, LocalListingFollowsUnnamedFrames) {
  add_local_alias("kt_outer", "o", 0);
  ASSERT_EQ(make_local_stack(nullptr), 1);
  add_local_alias("kt_inner", "i", 0);
  EXPECT_EQ(stdout_of([] { run_local(""); }),
            "Visible Local Assigns:\n\tKT_INNER\ti\n\tKT_OUTER\to\n");
}

// Blessing a frame makes the locked frame its parent and blanks its name, so a hook can read the
// locals of the code that is waiting.
TEST_F(RuntimeStack, BlessReachesTheLockedFrame) {
  add_local_alias("kt_waiting", "w", 0);
  lock_stack_frame();
  int locked = wind_index;
  ASSERT_EQ(make_local_stack("KT_HOOK"), 1);
  EXPECT_EQ(local_value("kt_waiting"), nullptr);
  bless_local_stack();
  EXPECT_STREQ(call_stack[wind_index].name, "");
  EXPECT_EQ(call_stack[wind_index].parent, locked);
  EXPECT_STREQ(local_value("kt_waiting"), "w");

  // Called from a deeper frame, yet it releases the locked frame below. Blessing the next frame
  // then finds nothing to attach to, and its parent stays -1.
  unlock_stack_frame();
  EXPECT_EQ(call_stack[locked].locked, 0);
  ASSERT_EQ(make_local_stack("KT_LATER"), 1);
  bless_local_stack();
  EXPECT_EQ(call_stack[wind_index].parent, -1);
  EXPECT_EQ(local_value("kt_waiting"), nullptr);
}

TEST_F(RuntimeStack, DumpsShowStatementsOrAsync) {
  char statement[] = "echo hello";
  ASSERT_EQ(make_local_stack("KT_DUMP"), 1);
  set_current_command(statement);
  std::string frames;
  // The dump runs from the top frame down to 0. Only the top one has a statement set; with
  // wind_index 2 its line is "[  2] echo hello" and the lines below it say <async>.
  for (int i = wind_index; i >= 0; i--) {
    char line[64];
    snprintf(line, sizeof line, "[%3d] %s\n", i, i == wind_index ? statement : "<async>");
    frames += line;
  }
  testing::internal::CaptureStderr();
  panic_dump_call_stack();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Call stack\n" + frames + "End of call stack\n");
  EXPECT_EQ(stdout_of(dump_call_stack), "Call stack\n" + frames + "End of call stack\n");

  unset_current_command();
  EXPECT_EQ(call_stack[wind_index].current, nullptr);

  int saved = wind_index;
  // Puts the index out of range just for this one dump. It is restored before the result is
  // checked, because TearDown pops by it.
  wind_index = -1;
  testing::internal::CaptureStderr();
  panic_dump_call_stack();
  std::string corrupt = testing::internal::GetCapturedStderr();
  wind_index = saved;
  EXPECT_EQ(corrupt, "Stack is corrupted [wind_index is -1], sorry.\n");
}

// The trace has one line for each level searched. With the base at 0 the walk prints level 1, then
// level 0, then the find at level 0.
TEST_F(RuntimeStack, LocalVarsTraceTheWalk) {
  int base = wind_index;
  add_local_alias("kt_t", "v", 0);
  ASSERT_EQ(make_local_stack(nullptr), 1);
  uint32_t saved = x_debug;
  x_debug |= kXdebugLocalVars;
  std::string trace = stdout_of([] { find_local_alias("kt_t", nullptr); });
  std::string missing = stdout_of([] { find_local_alias("kt_none", nullptr); });
  x_debug = saved;
  int top = base + 1;
  EXPECT_EQ(trace, "Looking for [KT_T] in level [" + std::to_string(top) +
                       "]\nLooking for [KT_T] in level [" + std::to_string(base) +
                       "]\nI found [KT_T] in level [" + std::to_string(base) + "] (v)\n");
  EXPECT_NE(missing.find("I didnt find [KT_NONE], stopped at level [" + std::to_string(base) + "]"),
            std::string::npos)
      << missing;
}

}  // namespace
