// CTCP quoting: the input is dequoted into a buffer whose size the first byte picks, then quoted
// and dequoted again, which must give the input back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine_setup.h"
#include "transform_coders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_engine_init();
  if (size < 2) return 0;
  const char *text = reinterpret_cast<const char *>(data + 1);
  size_t length = size - 1;

  std::vector<char> small(1 + data[0] % 64);
  ssize_t written = ctcp_decoder(text, length, nullptr, 0, small.data(), small.size());
  if (written < 0 || static_cast<size_t>(written) >= small.size()) abort();

  std::vector<char> quoted(2 * length + 1);
  written = ctcp_encoder(text, length, nullptr, 0, quoted.data(), quoted.size());
  if (written < 0 || memchr(quoted.data(), '\001', static_cast<size_t>(written))) abort();
  std::vector<char> back(length + 1);
  ssize_t restored = ctcp_decoder(quoted.data(), static_cast<size_t>(written), nullptr, 0,
                                  back.data(), back.size());
  if (restored != static_cast<ssize_t>(length) || memcmp(back.data(), text, length) != 0) abort();
  return 0;
}
