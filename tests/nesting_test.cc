// The nesting bound: texts that nest without end (most of them sent by a peer into a hook body)
// stop with a report at the limit, on the engine thread's stack and on a small one, and the next
// statement runs normally.
#include "nesting.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "alloc.h"
#include "control.h"
#include "irc.h"
#include "pmstart.h"
#include "runtime_stack.h"
#include "statement.h"
#include "symbol_table.h"
#include "test_output.h"
#include "vars.h"

namespace {

std::vector<std::string> shown;

void lecho(const char *, char *args, const char *) {
  shown.emplace_back(args ? args : "");
}

// Runs body on a thread with a stack of stack_size bytes.
void on_stack(size_t stack_size, const std::function<void()> &body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_size);
  pthread_t thread;
  auto trampoline = [](void *arg) -> void * {
    (*static_cast<const std::function<void()> *>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()> *>(&body)),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

class Nesting : public testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    if (!is_var_builtin("DEBUG")) init_variables_stage1();
    add_builtin_cmd_alias("LECHO", lecho);
    add_builtin_cmd_alias("IF", ifcmd);
    add_builtin_cmd_alias("RETURN", returncmd);
    depth_ = wind_index;
    ASSERT_EQ(make_local_stack("LT_BASE"), 1);
    shown.clear();
    system_exception = 0;
  }
  void TearDown() override {
    while (wind_index > depth_) destroy_local_stack();
    delete_builtin_command("LECHO");
    system_exception = 0;
  }
  // Runs the statement with $* as a hook body would, then "LECHO after" as the next line; returns
  // what was printed.
  std::string run(const std::string &statement, const std::string &args) {
    return stdout_of([&] {
      on_stack(GetParam(), [&] {
        parse_block(statement.c_str(), args.c_str(), 0);
        system_exception = 0;  // the main loop's pass ends here
        parse_block("LECHO after", "", 0);
      });
    });
  }
  int depth_ = -1;
};

constexpr size_t kSmallStack = size_t{2} << 20;

struct Nested {
  const char *name;
  std::string statement;
  std::string args;
  size_t largest_stack;  // texts that take long to nest deep enough for a large stack are
                         // tried on the small one only
};

// "IF (1) {" n times, the text, then the n closing braces.
std::string nested_conditions(int n, const char *text) {
  std::string nested;
  for (int i = 0; i < n; i++) nested += "IF (1) {";
  return nested + text + std::string(n, '}');
}

TEST_P(Nesting, EndlessNestingStopsWithAReportAndTheClientRunsOn) {
  add_cmd_alias("LT_SELF", nullptr, "RETURN $LT_SELF()");
  const size_t any = kEngineStackSize;
  const Nested cases[] = {
      {"indirection that names itself", "LECHO X $($1)", "nick $($1)", any},
      {"indirection to itself", "LECHO X $($1)", "nick $1", any},
      {"indirection that doubles", "LECHO X $($1)", "nick $1$1", any},
      {"indirection that grows", "LECHO X $($1)", "nick $01x", any},
      {"indirections inside each pass", "LECHO X $($1*:m )", "x $1-$(1$$q$($1)", any},
      {"expression that expands itself", "LECHO X ${**}", "${**}", any},
      {"unclosed subscript", "LECHO X ${t[$1}", "nick ${t[$1}", any},
      {"function calling itself", "LECHO X $LT_SELF()", "", any},
      {"parenthesised expression", "LECHO X ${" + std::string(25000, '(') + "1}", "", any},
      {"counts of counts", "LECHO X $" + std::string(25000, '#'), "", any},
      {"nested blocks", std::string(25000, '{') + "LECHO X" + std::string(25000, '}'), "",
       kSmallStack},
      {"nested conditions", nested_conditions(4000, "LECHO X"), "", kSmallStack},
  };
  for (const Nested &c : cases) {
    if (GetParam() > c.largest_stack) continue;
    shown.clear();
    std::string out = run(c.statement, c.args);
    EXPECT_NE(out.find("Too much recursion; abandoning ["), std::string::npos) << c.name;
    // A report that every level would make again is made once.
    std::vector<std::string> lines = split_lines(out);
    std::sort(lines.begin(), lines.end());
    auto again = std::adjacent_find(lines.begin(), lines.end());
    EXPECT_EQ(again, lines.end()) << c.name << ": " << *again;
    ASSERT_FALSE(shown.empty()) << c.name;
    EXPECT_EQ(shown.back(), "after") << c.name;
    EXPECT_EQ(nesting_depth(), 0) << c.name;
    EXPECT_EQ(wind_index, depth_ + 1) << c.name;
  }
  delete_cmd_alias("LT_SELF", 0);
}

// The legacy evaluator nests through subscripts whose words come from $*. It takes long to reach
// the count on a large stack, so it is tried on the small one only.
TEST_P(Nesting, TheLegacyEvaluatorStopsToo) {
  if (GetParam() > kSmallStack) return;
  struct Legacy {
    const char *statement;
    const char *args;
  };
  const Legacy cases[] = {
      {"LECHO X ${#[$*] [)}", "]$x#[$*] #[$*]o"},
      // The name grows at every level, and each level holds its own.
      {"LECHO X ${*#[$*] `T[q$*]]>> `#]]>> `#[$1}",
       "x$*]o[$*q=^*#[$*] `#[$*] `T[$*]]>> `#]]>> `#[$*]o[$"},
  };
  set_var_value(OLD_MATH_PARSER_VAR, "ON", 0);
  for (const Legacy &c : cases) {
    shown.clear();
    std::string out = run(c.statement, c.args);
    EXPECT_NE(out.find("Too much recursion; abandoning ["), std::string::npos) << c.statement;
    ASSERT_FALSE(shown.empty()) << c.statement;
    EXPECT_EQ(shown.back(), "after") << c.statement;
    EXPECT_EQ(nesting_depth(), 0) << c.statement;
  }
  set_var_value(OLD_MATH_PARSER_VAR, "OFF", 0);
}

// The engine thread's stack, and a small one where the stack runs out before the count does.
INSTANTIATE_TEST_SUITE_P(Stacks, Nesting, testing::Values(kEngineStackSize, kSmallStack));

}  // namespace
