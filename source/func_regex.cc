// The regular-expression functions and their table of compiled expressions.
#include "func_regex.h"

#include <regex.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bounded_regex.h"
#include "dstring.h"
#include "function_args.h"
#include "output.h"
#include "rng.h"
#include "utf8.h"
#include "words.h"

namespace {

struct CompiledRegex {
  BoundedRegex regex;
  CompiledRegex() = default;
  ~CompiledRegex() { bounded_regfree(&regex); }
  CompiledRegex(const CompiledRegex &) = delete;  // one owner frees the record, once
  CompiledRegex &operator=(const CompiledRegex &) = delete;
};

constexpr size_t kTokenBytes = 32;
constexpr size_t kHandleLength = 2 * kTokenBytes;
constexpr size_t kErrorBufferSize = 1024;

using RegexTable = std::map<std::string, std::unique_ptr<CompiledRegex>>;
RegexTable expressions;
uint64_t handles_made = 0;

// The result code of the last regcomp or regexec made here.
int32_t last_regex_error = 0;

// A fresh handle: the serial number of the handle (so none is ever given out twice) and random
// bytes (so none can be guessed), each byte as "A" plus its high and "A" plus its low four bits.
std::string new_handle() {
  unsigned char token[kTokenBytes] = {};
  uint64_t serial = ++handles_made;
  memcpy(token, &serial, sizeof serial);
  for (size_t at = sizeof serial; at < kTokenBytes; at += sizeof(uint32_t)) {
    uint32_t r = random_number(0);
    memcpy(token + at, &r, sizeof r);
  }
  std::string handle;
  for (unsigned char byte : token) {
    handle += static_cast<char>('A' + (byte >> 4));
    handle += static_cast<char>('A' + (byte & 0x0F));
  }
  return handle;
}

char *compile(const char *expression, int flags) {
  auto compiled = std::make_unique<CompiledRegex>();
  last_regex_error = bounded_regcomp(&compiled->regex, expression, flags);
  std::string handle = new_handle();
  expressions[handle] = std::move(compiled);
  return func_result(handle.c_str());
}

// The entry of the handle that is the next word of *rest; the table's end, after the warning,
// when the word is missing or names no live expression.
RegexTable::iterator take_handle(char **rest, const char *function) {
  char *word = next_func_word(rest);
  auto found = word && strlen(word) == kHandleLength ? expressions.find(word) : expressions.end();
  if (found == expressions.end()) yell("First argument to $%s() isn't proper length", function);
  return found;
}

// The match of an entry; an expression that did not compile fails with its compile code.
int execute(const CompiledRegex &compiled, const char *text, size_t count, regmatch_t *matches) {
  int code = compiled.regex.code;
  if (code == 0) code = bounded_regexec(compiled.regex, text, count, matches);
  last_regex_error = code;
  return code;
}

}  // namespace

char *function_regcomp(char *input) {
  return compile(input, REG_EXTENDED | REG_ICASE);
}

char *function_regcomp_cs(char *input) {
  return compile(input, REG_EXTENDED);
}

char *function_regexec(char *input) {
  auto entry = take_handle(&input, "regexec");
  if (entry == expressions.end()) return func_empty();
  return func_integer(execute(*entry->second, input ? input : "", 0, nullptr));
}

// "zab" against a(b)(x)? with count 3 gives "1 2 2 1".
char *function_regmatches(char *input) {
  auto entry = take_handle(&input, "regmatches");
  if (entry == expressions.end()) return func_empty();
  bool found = false;
  intmax_t count = next_func_integer(&input, &found);
  if (!found || count < 0) return func_empty();
  const char *text = input ? input : "";
  const CompiledRegex &compiled = *entry->second;
  // Records past the last subexpression could only say "no match": none are asked for.
  size_t wanted = compiled.regex.code == 0 ? std::min<size_t>(static_cast<size_t>(count),
                                                              compiled.regex.record.re_nsub + 1)
                                           : 0;
  std::vector<regmatch_t> matches(wanted);
  if (execute(compiled, text, wanted, matches.data()) != 0 || count == 0) return func_empty();
  char *result = func_empty();
  for (const regmatch_t &match : matches) {
    if (match.rm_so < 0) break;
    int before = count_initial_codepoints(text, text + match.rm_so);
    int length = count_initial_codepoints(text + match.rm_so, text + match.rm_eo);
    malloc_strcat_word(&result, " ", std::to_string(before).c_str(), 0);
    malloc_strcat_word(&result, " ", std::to_string(length).c_str(), 0);
  }
  return result;
}

char *function_regfree(char *input) {
  auto entry = take_handle(&input, "regfree");
  if (entry != expressions.end()) expressions.erase(entry);
  return func_empty();
}

char *function_regerror(char *input) {
  auto entry = take_handle(&input, "regerror");
  if (entry == expressions.end() || last_regex_error == 0) return func_empty();
  char buffer[kErrorBufferSize];
  regerror(last_regex_error, &entry->second->regex.record, buffer, sizeof buffer);
  return func_result(buffer);
}
