// The server description parser: the input parsed into a record, which is then made to own its
// text (the path every new server takes).
#include <cstdint>
#include <string>

#include "alloc.h"
#include "engine_setup.h"
#include "server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_engine_init();
  std::string desc = fuzz_text(data, size);
  ServerInfo info;
  clear_serverinfo(&info);
  str_to_serverinfo(desc.data(), &info);
  preserve_serverinfo(&info);
  new_free(&info.freestr);
  new_free(&info.fulldesc);
  return 0;
}
