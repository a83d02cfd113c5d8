// $hash_32bit(), $uuid4(), $crypt().
#include "func_hashes.h"

#include <crypt.h>

#include <cctype>
#include <cstdint>

#include "compare.h"
#include "function_args.h"
#include "numbers.h"
#include "rng.h"

namespace {

// Turns argument words into a checksum, a random identifier or a password hash, each function
// standing alone. The first folds text into a 16-bit number; the other two give an empty result
// when their generator or libcrypt yields nothing.
constexpr long kDefaultHashLength = 20;
constexpr long kMaxHashLength = 64;

}  // namespace

// $hash_32bit(abc) -> 5468
char *function_hash_32bit(char *input) {
  char *text = next_func_qword(&input);
  char *length_word = next_func_qword(&input);
  long length = length_word ? my_atol(length_word) : kDefaultHashLength;
  // A length out of range falls back to 20 instead of being clamped, so 65 hashes at most 20
  // characters.
  if (length < 1 || length > kMaxHashLength) length = kDefaultHashLength;
  if (!text || !*text) text = input;

  uint16_t h1 = 0;
  int32_t h2 = 0;
  for (long i = 0; i < length && text[i]; i++) {
    auto c = static_cast<signed char>(tolower(static_cast<unsigned char>(text[i])));
    h1 = static_cast<uint16_t>(h1 * 2 + c);
    h2 = (h2 >> 1) + c;
  }
  // Multiplying by 8 clears the low three bits for h2 to fill: abc gives h1 = 683 and h2 = 172, so
  // 5464 + 4.
  return func_integer(((h1 * 8) % 65536) + (h2 & 7));
}

char *function_uuid4(char *input) {
  char *uuid = my_stricmp(input, "NODASHES") ? uuid4_generate() : uuid4_generate_no_dashes();
  return uuid ? uuid : func_empty();
}

char *function_crypt(char *input) {
  char *password = next_func_qword(&input);
  char *salt = next_func_qword(&input);
  if (!password || !salt) return func_empty();
  // libcrypt marks a failure with a null result or a text beginning with "*".
  const char *hashed = crypt(password, salt);
  if (!hashed || *hashed == '*') return func_empty();
  return func_result(hashed);
}
