#include "recode.h"

#include <cctype>

namespace {

// The C runtime's maps take unsigned byte values, while a char from the text may arrive sign
// extended; map the byte and hand it back in the form it came in.
int map_byte(int codepoint, int (*map)(int)) {
  if (codepoint >= 0 && codepoint < 128) return map(codepoint);
  if (codepoint >= -128 && codepoint < 0)
    return static_cast<signed char>(map(static_cast<unsigned char>(codepoint)));
  return codepoint;
}

}  // namespace

int mkupper_l(int codepoint) {
  return map_byte(codepoint, ::toupper);
}

int mklower_l(int codepoint) {
  return map_byte(codepoint, ::tolower);
}

// The recoding rules come with the ENCODING command; until then text passes as it is.
void init_recodings() {}
void create_utf8_locale() {}
