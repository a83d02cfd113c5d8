// $-expansion: the first line of the input is the text, the rest the $* it is expanded with (as a
// hook body gets a peer's words).
#include <cstdint>
#include <string>

#include "alloc.h"
#include "engine_setup.h"
#include "expand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_engine_init();
  std::string input = fuzz_text(data, size);
  size_t newline = input.find('\n');
  std::string text = input.substr(0, newline);
  std::string args = newline == std::string::npos ? "" : input.substr(newline + 1);
  char *result = expand_alias(text.c_str(), args.c_str());
  new_free(&result);
  fuzz_engine_reset();
  return 0;
}
