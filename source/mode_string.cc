// Sorted mode-letter strings.
#include "mode_string.h"

#include <cstring>
#include <string>

#include "window_update.h"

namespace {

// Keeps at most len - 1 characters plus the NUL, so an overlong result loses its tail; len must be
// at least 1.
void copy_back(char *modes, size_t len, const std::string &result) {
  size_t count = result.size() < len ? result.size() : len - 1;
  memcpy(modes, result.data(), count);
  modes[count] = 0;
}

}  // namespace

void add_mode_to_str(char *modes, size_t len, char mode) {
  std::string result;
  const char *rest = modes;
  // Stops at the first letter not below the new one: "ant" plus i gives "aint". This relies on
  // modes already being sorted.
  while (*rest && static_cast<signed char>(*rest) < static_cast<signed char>(mode))
    result += *rest++;
  result += mode;
  // A letter already present is skipped here, so adding it again leaves one copy.
  if (*rest == mode) rest++;
  result += rest;
  copy_back(modes, len, result);
}

void remove_mode_from_str(char *modes, size_t len, char mode) {
  std::string result;
  for (const char *at = modes; *at; at++)
    if (*at != mode) result += *at;
  copy_back(modes, len, result);
}

char *clear_modes(char *modes) {
  *modes = 0;
  return modes;
}

void update_mode_str(char *modes, size_t len, const char *changes) {
  if (!modes) return;
  // Letters before any sign count as additions.
  bool adding = true;
  for (const char *at = changes; *at; at++) {
    if (*at == '-')
      adding = false;
    else if (*at == '+')
      adding = true;
    else if (adding)
      add_mode_to_str(modes, len, *at);
    else
      remove_mode_from_str(modes, len, *at);
  }
  update_all_status();
}
