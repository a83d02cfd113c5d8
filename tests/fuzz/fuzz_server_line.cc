// The server-line parser: each input line is repaired into UTF-8 as it arrives and then split and
// dispatched, every handler replaced by one that checks what it was given.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "engine_setup.h"
#include "parse.h"

namespace {

int hook(int, const char *, ...) {
  return 1;
}

// A handler's words: at most 20, each a string, null-terminated.
void check_words(const char *from, const char *comm, char **ArgList) {
  if (!from || !comm) abort();
  int count = 0;
  while (ArgList[count]) {
    (void)strlen(ArgList[count]);
    if (++count > 21) abort();
  }
  char *pasted = PasteArgs(ArgList, 0);
  if (pasted) (void)strlen(pasted);
}

void say_nothing(const char *, ...) {}

const protocol_command kTable[] = {
    {"PRIVMSG", check_words, 0}, {"NOTICE", check_words, 0}, {"JOIN", check_words, 0},
    {"PING", check_words, 0},    {nullptr, nullptr, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz_engine_init();
  parse_outside = ParseOutside{hook, check_words, kTable, say_nothing};
  std::string input(reinterpret_cast<const char *>(data), size);
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string::npos) end = input.size();
    std::string line = input.substr(start, end - start);
    size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    // A buffer of the size the server reader gives each line.
    std::string buffer = line;
    buffer.resize(line.size() + 1 + line.size() / 2, '\0');
    char *extra = nullptr;
    rfc1459_any_to_utf8(buffer.data(), buffer.size(), &extra);
    const char *repaired = extra ? extra : buffer.c_str();
    parse_server(repaired, strlen(repaired));
    new_free(&extra);
    start = end + 1;
  }
  return 0;
}
