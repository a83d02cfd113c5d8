// The list of prepared conversions behind $iconvctl().
#include "iconvctl.h"

#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "function_args.h"
#include "iconv_transform.h"
#include "words.h"

namespace {

// Marks a direction with no open descriptor. It is the value iconv_open returns on failure, and
// free_entry must not pass it to iconv_close.
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

bool is_operation(const char *word, const char *name) {
  // Compares only as many letters as word has, so A stands for ADD. An empty word would fit every
  // name, which is why function_iconvctl turns it away first.
  return !my_strnicmp(word, name, std::strlen(word));
}

void free_entry(Iconv_stuff **slot) {
  Iconv_stuff *entry = *slot;
  if (!entry) return;
  if (entry->forward != kNoConversion) iconv_close(entry->forward);
  if (entry->reverse != kNoConversion) iconv_close(entry->reverse);
  new_free(&entry->stuff);
  new_free(slot);
}

// Cuts the empty slots off the end; an emptied list has no array.
void trim_list() {
  while (iconv_list_size > 0 && !iconv_list[iconv_list_size - 1]) iconv_list_size--;
  if (iconv_list_size == 0) {
    new_free(&iconv_list);
    return;
  }
  // Holes before the last entry stay, because the index is the identifier callers use: with slots
  // 0 and 2 filled, removing 2 leaves size 1, while removing 0 leaves size 3.
  new_realloc(&iconv_list, static_cast<uint32_t>(iconv_list_size * sizeof *iconv_list));
}

char *iconv_add(char *spec) {
  iconv_t forward = kNoConversion, reverse = kNoConversion;
  if (!spec || my_iconv_open(&forward, &reverse, spec) != 0) return func_empty();
  // The lowest hole is filled before the array grows, so an index freed by REMOVE can come to name
  // another conversion.
  int index = 0;
  while (index < iconv_list_size && iconv_list[index]) index++;
  if (index == iconv_list_size) {
    new_realloc(&iconv_list, static_cast<uint32_t>((iconv_list_size + 1) * sizeof *iconv_list));
    iconv_list[iconv_list_size++] = nullptr;
  }
  auto *entry = static_cast<Iconv_stuff *>(new_malloc(sizeof(Iconv_stuff)));
  entry->stuff = nullptr;
  malloc_strcpy(&entry->stuff, spec);
  entry->forward = forward;
  entry->reverse = reverse;
  iconv_list[index] = entry;
  return func_integer(index);
}

char *iconv_remove(int index) {
  if (iconv_list[index]) {
    free_entry(&iconv_list[index]);
    trim_list();
    return func_integer(1);
  }
  if (index != iconv_list_size - 1) return func_result("0");
  trim_list();
  return func_integer(1);
}

}  // namespace

// $iconvctl(ADD UTF-8/ISO-8859-1) -> 0
char *function_iconvctl(char *input) {
  char *op = next_func_word(&input);
  if (!op || !*op) return func_empty();
  if (is_operation(op, "ADD")) return iconv_add(next_func_word(&input));
  // With an empty list every operation except ADD gives an empty result, SIZE included.
  if (iconv_list_size == 0) return func_empty();
  if (is_operation(op, "LIST")) {
    char *result = func_empty();
    for (int i = 0; i < iconv_list_size; i++)
      if (iconv_list[i] && iconv_list[i]->stuff)
        malloc_strcat_word(&result, " ", std::to_string(i).c_str(), 0);
    return result;
  }
  if (is_operation(op, "SIZE")) return func_integer(iconv_list_size);
  bool get = is_operation(op, "GET");
  if (!get && !is_operation(op, "REMOVE")) return func_empty();
  bool found = false;
  intmax_t index = next_func_integer(&input, &found);
  // The range is checked while index is still an intmax_t; narrowing to int first could turn a
  // huge number into a valid slot.
  if (!found || index < 0 || index >= iconv_list_size) return func_empty();
  if (!get) return iconv_remove(static_cast<int>(index));
  Iconv_stuff *entry = iconv_list[index];
  // A hole inside the list answers 0, whereas an index outside it got the empty result above.
  return func_result(entry && entry->stuff ? entry->stuff : "0");
}

void iconvctl_clear() {
  for (int i = 0; i < iconv_list_size; i++) free_entry(&iconv_list[i]);
  iconv_list_size = 0;
  new_free(&iconv_list);
}
