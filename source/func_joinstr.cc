// $joinstr(): the words of several variables joined position by position.
#include "func_joinstr.h"

#include <memory>
#include <string>
#include <vector>

#include "alloc.h"
#include "function_args.h"
#include "symbol_table.h"
#include "words.h"

namespace {

// One variable's value, taken word by word.
struct ValueWords {
  char *value;  // client allocator, freed by the destructor
  char *rest;   // the words not taken yet, inside value
  explicit ValueWords(const char *name) : value(get_variable(name)), rest(value) {}
  ~ValueWords() { new_free(&value); }
  ValueWords(const ValueWords &) = delete;
  ValueWords &operator=(const ValueWords &) = delete;
};

}  // namespace

// With A = "1 2 3" and B = "x y": $joinstr(- A B) -> 1-x 2-y 3-
char *function_joinstr(char *input) {
  char *delim = next_func_word(&input);
  if (!delim) return func_empty();
  std::vector<std::unique_ptr<ValueWords>> values;
  while (char *name = next_func_word(&input)) values.push_back(std::make_unique<ValueWords>(name));

  char *result = nullptr;
  for (;;) {
    std::string joined;
    bool any_word = false;
    for (size_t i = 0; i < values.size(); i++) {
      char *word = next_func_word(&values[i]->rest);
      any_word = any_word || word;
      if (i > 0) joined += delim;
      if (word) joined += word;
    }
    if (!any_word) break;
    malloc_strcat_word(&result, " ", joined.c_str(), 3);
  }
  if (!result) return func_empty();
  return result;
}
