// The interpreter: a counting loop typed as one statement, the cost of each iteration.
#include <benchmark/benchmark.h>

#include "commands.h"
#include "functions.h"
#include "runtime_stack.h"
#include "statement.h"
#include "vars.h"

namespace {

// The static flag limits the setup to the first call, since each benchmark function comes through
// here and the library may run one several times.
void interpreter_ready() {
  static bool ready = false;
  if (ready) return;
  init_variables_stage1();
  init_commands();
  init_functions();
  make_local_stack("TOP");
  ready = true;
}

void run_loop(benchmark::State &state, const char *loop) {
  interpreter_ready();
  for (auto _ : state) {
    // The first while loop leaves j at 1001, so without this reset later passes would stop at
    // their first test.
    parse_statement("@ j = 0", 0, "");
    parse_statement(loop, 0, "");
  }
  // Counts 1000 items per pass, so a loop text given here must make exactly 1000 rounds.
  state.SetItemsProcessed(state.iterations() * 1000);
}

}  // namespace

static void BM_WhileLoop(benchmark::State &state) {
  run_loop(state, "while (j++ < 1000) {}");
}
BENCHMARK(BM_WhileLoop);

static void BM_WhileLoopCountingInItsBody(benchmark::State &state) {
  run_loop(state, "while (j < 1000) {@ j++}");
}
BENCHMARK(BM_WhileLoopCountingInItsBody);

static void BM_ForLoop(benchmark::State &state) {
  run_loop(state, "for i from 1 to 1000 {}");
}
BENCHMARK(BM_ForLoop);
