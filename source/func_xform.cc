// $xform() over the transform table, and $cp437test().
#include "func_xform.h"

#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "cp437.h"
#include "function_args.h"
#include "output.h"
#include "transform.h"

namespace {

constexpr size_t kMaxChainLength = 16;

struct XformStep {
  int number;
  int encode;  // 1 encode, 0 decode
  int takes_key;
  int size;      // output bytes per input byte
  int overhead;  // output bytes on top
  const char *key;
};

// The known transforms named in names ("+B64 -B64"), at most kMaxChainLength of them.
std::vector<XformStep> read_chain(char *names) {
  std::vector<XformStep> chain;
  while (char *name = next_func_plain_word(&names)) {
    XformStep step = {-1, 1, 0, 0, 0, nullptr};
    if (*name == '+' || *name == '-') step.encode = *name++ == '+';
    step.number = lookup_transform(name, &step.takes_key, &step.size, &step.overhead);
    if (step.number >= 0 && chain.size() < kMaxChainLength) chain.push_back(step);
  }
  return chain;
}

}  // namespace

// $xform("+B64" abc) -> YWJj
char *function_xform(char *input) {
  char *names = next_func_qword(&input);
  if (!names) return func_empty();
  std::vector<XformStep> chain = read_chain(names);
  for (XformStep &step : chain)
    if (step.takes_key && !(step.key = next_func_qword(&input))) return func_empty();

  // Each buffer holds a NUL after its bytes: a coder given a length of 0 measures with strlen.
  std::vector<char> data(input, input + strlen(input) + 1);
  size_t length = data.size() - 1;
  for (const XformStep &step : chain) {
    size_t room = static_cast<size_t>(step.overhead) + length * static_cast<size_t>(step.size) + 1;
    std::vector<char> out(room + 1, 0);
    ssize_t written =
        transform_string(step.number, step.encode, step.key, data.data(), length, out.data(), room);
    if (written < 0) return func_empty();
    length = static_cast<size_t>(written);
    out.resize(length + 1);
    out[length] = 0;
    data.swap(out);
  }
  return func_result(data.data());
}

char *function_cp437test(char *) {
  char bytes[255];
  for (int i = 0; i < 255; i++) bytes[i] = static_cast<char>(i + 1);
  size_t length;
  char *text = cp437_to_utf8(bytes, sizeof bytes, &length);
  if (!text || !*text) {
    new_free(&text);
    return func_empty();
  }
  say("%s", text);
  return text;
}
