// Random numbers and UUIDs from the kernel's source (getrandom): every window gets a UUID at
// creation, and a generator of a library's own would be set up for it in every session.
#include "rng.h"

#include <sys/random.h>

#include <cstring>

#include "alloc.h"

namespace {

// Returns a new string after the template, each x and y replaced by a random digit; null when the
// random source fails. 32 random bytes cover the 62 nibbles the longer template needs.
char *uuid4_from_template(const char *pattern) {
  unsigned char random[32];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return nullptr;
  static const char kHex[] = "0123456789abcdef";
  size_t len = strlen(pattern);
  auto *out = static_cast<char *>(new_malloc(static_cast<uint32_t>(len + 1)));
  size_t next = 0;  // random nibbles used
  for (size_t i = 0; i < len; ++i) {
    unsigned nibble = (random[next / 2] >> (next % 2 ? 4 : 0)) & 0x0F;
    switch (pattern[i]) {
      case 'x':
        out[i] = kHex[nibble];
        ++next;
        break;
      case 'y':
        // The variant bits are 10, as RFC 9562 has them: 8, 9, a or b.
        out[i] = kHex[0x8 | (nibble & 0x3)];
        ++next;
        break;
      default:
        out[i] = pattern[i];
        break;
    }
  }
  out[len] = '\0';
  return out;
}

}  // namespace

uint32_t random_number(unsigned long l) {
  if (l != 0) return 0;
  uint32_t value = 0;
  while (value == 0)
    if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) return 0;
  return value;
}

char *uuid4_generate() {
  return uuid4_from_template("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx");
}

char *uuid4_generate_no_dashes() {
  return uuid4_from_template("xxxxxxxxxxxx4xxxyxxxxxxxxxxxxxxx");
}
