// The maths-library wrappers and the random-number functions.
#include "func_math.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "compare.h"
#include "files.h"
#include "function_args.h"
#include "rng.h"

namespace {

// ---- Maths --------------------------------------------------------------------------------------

// "%.50g" of a double needs at most 57 bytes ("-d.<49 digits>e-324").
constexpr size_t kMathBufferSize = 64;

// The result of a library call made after errno was cleared.
char *math_result(double value) {
  if (errno == EDOM) return func_result("DOM");
  if (errno == ERANGE) return func_result("RANGE");
  if (errno) return func_empty();
  char buffer[kMathBufferSize];
  snprintf(buffer, sizeof buffer, "%.50g", value);
  return func_result(buffer);
}

char *math1(char *input, double (*compute)(double)) {
  char *word = next_func_word(&input);
  if (!word) return func_empty();
  errno = 0;
  double x = atof(word);
  double value = compute(x);
  return math_result(value);
}

// The C library works out jn and yn in a number of steps that grows with the order (seconds
// for orders near 2^31); a larger order is out of range.
constexpr int32_t kMaxBesselOrder = 1000000;

// $jn(n x) and $yn(n x).
char *bessel(char *input, double (*compute)(int, double)) {
  bool found = false;
  auto order = static_cast<int32_t>(next_func_integer(&input, &found));
  char *word = found ? next_func_word(&input) : nullptr;
  if (!word) return func_empty();
  if (order > kMaxBesselOrder || order < -kMaxBesselOrder) return func_result("RANGE");
  errno = 0;
  double x = atof(word);
  double value = compute(order, x);
  return math_result(value);
}

// ---- Random lines -------------------------------------------------------------------------------

// Each line read takes at most 2047 bytes.
constexpr int kLineBufferSize = 2048;

// One line of fp at a random offset: the line after the one that holds the byte before the
// offset, or the first line when the offset is 0 or the read runs off the end of the file.
char *random_line(FILE *fp, int64_t size) {
  char line[kLineBufferSize];
  auto offset =
      static_cast<int64_t>(static_cast<uint64_t>(random_number(0)) % static_cast<uint64_t>(size));
  // At offset 0 there is no byte before it to skip past: the first line is the one chosen.
  if (offset > 0) {
    if (fseeko(fp, offset - 1, SEEK_SET) != 0) return func_empty();
    if (!fgets(line, sizeof line, fp)) {
      if (!feof(fp)) return func_result("randread: something went really wrong (1b)");
      if (fseeko(fp, 0, SEEK_SET) != 0)
        return func_result("randread: something went really wrong (1a)");
    }
  }
  if (!fgets(line, sizeof line, fp)) {
    if (!feof(fp)) return func_result("randread: something went really wrong (4)");
    if (fseeko(fp, 0, SEEK_SET) != 0)
      return func_result("randread: something went really wrong (2)");
    if (!fgets(line, sizeof line, fp))
      return func_result("randread: something went really wrong (3)");
  }
  return func_result(chomp(line));
}

}  // namespace

// ---- One-argument functions ---------------------------------------------------------------------

char *function_abs(char *input) {
  return math1(input, [](double x) { return fabs(x); });
}
char *function_acos(char *input) {
  return math1(input, [](double x) { return acos(x); });
}
char *function_acosh(char *input) {
  return math1(input, [](double x) { return acosh(x); });
}
char *function_asin(char *input) {
  return math1(input, [](double x) { return asin(x); });
}
char *function_asinh(char *input) {
  return math1(input, [](double x) { return asinh(x); });
}
char *function_atanh(char *input) {
  return math1(input, [](double x) { return atanh(x); });
}
char *function_ceil(char *input) {
  return math1(input, [](double x) { return ceil(x); });
}
char *function_cos(char *input) {
  return math1(input, [](double x) { return cos(x); });
}
char *function_cosh(char *input) {
  return math1(input, [](double x) { return cosh(x); });
}
char *function_exp(char *input) {
  return math1(input, [](double x) { return exp(x); });
}
char *function_floor(char *input) {
  return math1(input, [](double x) { return floor(x); });
}
char *function_log(char *input) {
  return math1(input, [](double x) { return log(x); });
}
char *function_log10(char *input) {
  return math1(input, [](double x) { return log10(x); });
}
char *function_sin(char *input) {
  return math1(input, [](double x) { return sin(x); });
}
char *function_sinh(char *input) {
  return math1(input, [](double x) { return sinh(x); });
}
char *function_tan(char *input) {
  return math1(input, [](double x) { return tan(x); });
}
char *function_tanh(char *input) {
  return math1(input, [](double x) { return tanh(x); });
}

// ---- Two-argument functions ---------------------------------------------------------------------

char *function_atan(char *input) {
  char *y_word = next_func_word(&input);
  if (!y_word) return func_empty();
  char *x_word = next_func_word(&input);
  errno = 0;
  double y = atof(y_word);
  if (!x_word) {
    double value = atan(y);
    return math_result(value);
  }
  double x = atof(x_word);
  double value = atan2(y, x);
  return math_result(value);
}

char *function_jn(char *input) {
  return bessel(input, [](int n, double x) { return jn(n, x); });
}

char *function_yn(char *input) {
  return bessel(input, [](int n, double x) { return yn(n, x); });
}

// ---- Random numbers -----------------------------------------------------------------------------

char *function_rand(char *input) {
  bool found = false;
  auto limit = static_cast<uint32_t>(next_func_integer(&input, &found));
  if (!found) return func_empty();
  uint32_t r = random_number(0);
  return func_integer(limit == 0 ? r : r % limit);
}

char *function_srand(char *) {
  return func_empty();
}

char *function_randread(char *input) {
  char *name = next_func_qword(&input);
  char path[kPathBufferSize];
  if (!name || normalize_filename(name, path) != 0) return func_empty();
  int64_t size = file_size(path);
  if (size <= 0) return func_empty();
  FILE *fp = fopen(path, "re");
  if (!fp) return func_empty();
  char *result = random_line(fp, size);
  fclose(fp);
  return result;
}
