// The expression evaluator: the first line of the input is the expression, the rest its $*. The
// expression is evaluated twice: the second evaluation runs what was kept of the first one.
#include <cstdint>
#include <string>

#include "alloc.h"
#include "engine_setup.h"
#include "expr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_engine_init();
  std::string input = fuzz_text(data, size);
  size_t newline = input.find('\n');
  std::string expression = input.substr(0, newline);
  std::string args = newline == std::string::npos ? "" : input.substr(newline + 1);
  for (int pass = 0; pass < 2; pass++) {
    char *result = matheval(expression.data(), args.c_str());
    new_free(&result);
  }
  fuzz_engine_reset();
  return 0;
}
