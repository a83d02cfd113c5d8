// The colour and attribute decoder: the first byte picks the output form and the mangle mask, the
// rest is the text; the normalised result is then turned back into control characters and into
// plain text.
#include <cstdint>
#include <string>

#include "alloc.h"
#include "display_line.h"
#include "engine_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_engine_init();
  if (size < 2) return 0;
  int logical = data[0] & 3;
  int mangle = (data[0] >> 2) * 0x111 & 0x1FFF;
  std::string text = fuzz_text(data + 1, size - 1);
  char *normal = new_normalize_string(text.c_str(), logical, mangle);
  if (logical == 0 || logical == 3) {
    char *control = denormalize_string(normal);
    char *plain = normalized_string_to_plain_text(normal);
    new_free(&control);
    new_free(&plain);
  }
  new_free(&normal);
  return 0;
}
