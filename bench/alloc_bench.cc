// The client allocator and dynamic strings: every string field of the engine is set through them.
#include <benchmark/benchmark.h>

#include "alloc.h"
#include "dstring.h"

static void BM_MallocFree(benchmark::State &state) {
  for (auto _ : state) {
    void *p = new_malloc((uint32_t)state.range(0));
    benchmark::DoNotOptimize(p);
    new_free(&p);
  }
}
BENCHMARK(BM_MallocFree)->Arg(16)->Arg(512);

static void BM_StrcpyReuse(benchmark::State &state) {
  char *field = nullptr;
  malloc_strcpy(&field, "a longer first value for the field");
  for (auto _ : state) {
    malloc_strcpy(&field, "nick!user@host");
    benchmark::DoNotOptimize(field);
  }
  new_free(&field);
}
BENCHMARK(BM_StrcpyReuse);
