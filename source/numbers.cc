// Numbers as text. Reading goes through a private "C" locale and writing through std::to_chars,
// so the user's LC_NUMERIC never changes how a script sees a number.
#include "numbers.h"

#include <locale.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "vars.h"

namespace {

constexpr int kNumberBufferSize = 2049;

locale_t c_locale() {
  static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

// Writes the result of a to_chars call into buffer as a string; "" when it did not fit (which a
// 2049-byte buffer and a double cannot cause).
const char *terminated(char *buffer, std::to_chars_result result) {
  if (result.ec != std::errc())
    buffer[0] = '\0';
  else
    *result.ptr = '\0';
  return buffer;
}

}  // namespace

const char *intmaxtoa(intmax_t n) {
  static char buffer[kNumberBufferSize];
  return terminated(buffer, std::to_chars(buffer, buffer + sizeof buffer - 1, n));
}

const char *ftoa(double x) {
  static char buffer[kNumberBufferSize];
  char *last = buffer + sizeof buffer - 1;
  bool floating = get_int_var(FLOATING_POINT_MATH_VAR);
  if (!floating) x = std::trunc(x);
  if (x == 0) x = 0;  // a negative zero (-1 * 0, -4 % 2, -0.5 cut) is written "0"
  if (floating) {
    int precision = get_int_var(FLOATING_POINT_PRECISION_VAR);
    return terminated(buffer,
                      std::to_chars(buffer, last, x, std::chars_format::general, precision));
  }
  return terminated(buffer, std::to_chars(buffer, last, x, std::chars_format::fixed, 0));
}

long parse_number(char **str) {
  char *end = nullptr;
  long value = strtol(*str, &end, 10);
  if (end == *str) return -1;
  *str = end;
  return value;
}

long my_atol(const char *str) {
  if (!str) return 0;
  return strtol(str, nullptr, 0);
}

int check_val(const char *str) {
  if (!str || !*str) return 0;
  // Digits alone (after one sign) are true exactly when one of them is not 0, however many.
  const char *digit = *str == '-' || *str == '+' ? str + 1 : str;
  if (*digit >= '0' && *digit <= '9') {
    bool nonzero = false;
    for (; *digit >= '0' && *digit <= '9'; digit++) nonzero |= *digit != '0';
    if (!*digit) return nonzero;
  }
  char *end = nullptr;
  errno = 0;
  double value = strtod_l(str, &end, c_locale());
  if (end == str) return 1;
  if (errno == ERANGE || !std::isfinite(value)) return 1;
  if (*end) return 1;
  return value != 0.0;
}

int hex256(unsigned char value, char **out) {
  static const char kDigits[] = "0123456789ABCDEF";
  (*out)[0] = kDigits[value >> 4];
  (*out)[1] = kDigits[value & 15];
  (*out)[2] = 0;
  *out += 2;
  return 2;
}
