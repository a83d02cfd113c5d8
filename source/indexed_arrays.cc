// Indexed arrays: the two tables of arrays, the sorted index and the 25 script functions.
#include "indexed_arrays.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "compare.h"
#include "dstring.h"
#include "function_args.h"
#include "numbers.h"
#include "panic.h"
#include "wildcard.h"
#include "words.h"

namespace {

struct IndexedArray {
  std::vector<std::string> item;  // the items, numbered 0 to size() - 1
  std::vector<int> index;         // the item numbers in sorted order of their text, once sorted
  int unsorted = 0;               // non-zero: index must be sorted before its next use
  int size() const { return static_cast<int>(item.size()); }
};

// The names of the arrays (upper case), always sorted; array_array[k] is the array named by
// array_info.item[k].
IndexedArray array_info;
std::vector<IndexedArray> array_array;

// ---- The sorted index ---------------------------------------------------------------------------

// The order of the index: the items' text byte by byte, then the item number.
bool comes_before(const IndexedArray &array, int text_item, const char *text, int number) {
  int order = strcmp(array.item[text_item].c_str(), text);
  return order != 0 ? order < 0 : text_item < number;
}

void sort_index(IndexedArray &array) {
  if (!array.unsorted) return;
  std::sort(array.index.begin(), array.index.end(),
            [&array](int a, int b) { return comes_before(array, a, array.item[b].c_str(), b); });
  array.unsorted = 0;
}

// The first index position whose (text, item number) is not before (text, number); a number of
// -1 gives the first item of that text.
int lower_position(IndexedArray &array, const char *text, int number) {
  sort_index(array);
  auto at = std::lower_bound(array.index.begin(), array.index.end(), 0, [&](int entry, int) {
    return comes_before(array, entry, text, number);
  });
  return static_cast<int>(at - array.index.begin());
}

// The index position of an item equal to text (with number -1 the first such; otherwise the one
// with that item number); -1 for an empty array; else the complement of where text belongs.
int find_item(IndexedArray &array, const char *text, int number) {
  if (array.size() == 0) return -1;
  int position = lower_position(array, text, number);
  if (position < array.size()) {
    int entry = array.index[position];
    if (array.item[entry] == text && (number == -1 || entry == number)) return position;
  }
  return ~position;
}

// As find_item with -1, where an item that begins with text is a hit.
int find_items(IndexedArray &array, const char *text) {
  if (array.size() == 0) return -1;
  sort_index(array);
  size_t length = strlen(text);
  auto at = std::lower_bound(array.index.begin(), array.index.end(), 0, [&](int entry, int) {
    return strncmp(array.item[entry].c_str(), text, length) < 0;
  });
  auto position = static_cast<int>(at - array.index.begin());
  if (position < array.size() && strncmp(array.item[*at].c_str(), text, length) == 0)
    return position;
  return ~position;
}

// The index position that holds item number `number`. Requires: 0 <= number < size.
int find_index(IndexedArray &array, int number) {
  sort_index(array);
  int position = 0;
  // A short index is walked; a longer one searched by the item's own text.
  if (array.size() > 9) {
    position = find_item(array, array.item[number].c_str(), number);
  } else {
    while (position < array.size() && array.index[position] != number) position++;
  }
  if (position < 0 || position >= array.size())
    panic(1, "ERROR in find_index(): ! 0 <= %ld < %ld", static_cast<long>(position),
          static_cast<long>(array.size()));
  return position;
}

// ---- The tables of arrays -----------------------------------------------------------------------

// The array of that name (upper-cased in place); null when there is none.
IndexedArray *get_array(char *name) {
  if (!name || !*name || array_info.size() == 0) return nullptr;
  upper(name);
  int position = find_item(array_info, name, -1);
  return position < 0 ? nullptr : &array_array[array_info.index[position]];
}

// Removes the array named name (upper case), which exists.
void delete_array(const char *name) {
  int position = find_item(array_info, name, -1);
  int number = array_info.index[position];
  array_array.erase(array_array.begin() + number);
  array_info.item.erase(array_info.item.begin() + number);
  array_info.index.erase(array_info.index.begin() + position);
  for (int &entry : array_info.index)
    if (entry > number) entry--;
}

// Sets item `number` of the array `name` (upper case) to text: 0 replaced, 2 appended, 1 created,
// -1 no such array and number not 0, -2 number past the end.
int set_item(const char *name, int number, const char *text, int unsorted) {
  int found = find_item(array_info, name, -1);
  if (found >= 0) {
    IndexedArray &array = array_array[array_info.index[found]];
    if (number > array.size()) return -2;
    if (unsorted || array.unsorted) {
      array.unsorted = 1;
      if (number == array.size()) {
        array.item.emplace_back(text);
        array.index.push_back(number);
        return 2;
      }
      array.item[number] = text;
      return 0;
    }
    if (number == array.size()) {
      array.item.emplace_back(text);
      array.index.insert(array.index.begin() + lower_position(array, text, number), number);
      return 2;
    }
    // The item's entry leaves the index before the search, so the search never meets the text
    // that is being replaced.
    array.index.erase(array.index.begin() + find_index(array, number));
    array.item[number] = text;
    array.index.insert(array.index.begin() + lower_position(array, text, number), number);
    return 0;
  }
  if (number != 0) return -1;
  array_array.push_back(IndexedArray{{text}, {0}, 1});
  int info_number = array_info.size();
  array_info.item.emplace_back(name);
  array_info.index.insert(array_info.index.begin() + lower_position(array_info, name, info_number),
                          info_number);
  return 1;
}

// ---- Argument helpers ---------------------------------------------------------------------------

char *result_list(const std::vector<std::string> &words) {
  char *result = func_empty();
  for (const std::string &word : words) malloc_strcat_wordlist(&result, " ", word.c_str());
  return result;
}

// The numbers of the remaining plain words of *rest.
std::vector<long> number_words(char **rest) {
  std::vector<long> numbers;
  while (char *word = next_func_plain_word(rest)) numbers.push_back(my_atol(word));
  return numbers;
}

bool in_range(const IndexedArray &array, long n) {
  return n >= 0 && n < array.size();
}

char *set_item_function(char *input, int unsorted) {
  char *name = next_func_plain_word(&input);
  char *number_word = name ? next_func_plain_word(&input) : nullptr;
  if (!number_word) return func_integer(-1);
  long number = my_atol(number_word);
  if (number < 0) return func_integer(-1);
  upper(name);
  // A number beyond any int is past the end of every array (or names no first item).
  int item = static_cast<int>(std::min<long>(number, INT_MAX));
  return func_integer(set_item(name, item, input ? input : "", unsorted));
}

// $finditem(), $ifinditem() and $ifindfirst(): the array and the position of the first item
// equal to the rest of the input; null array when there is none or no text.
struct Lookup {
  IndexedArray *array = nullptr;
  int position = -1;
};

Lookup find_equal(char *input) {
  IndexedArray *array = get_array(next_func_plain_word(&input));
  if (!array || !input || !*input) return {};
  return {array, find_item(*array, input, -1)};
}

// Walks the items (by_position false: in item order; true: in index order) and lists the
// numbers (item numbers or positions) of those that match.
char *matches(char *input, bool reverse, bool by_position) {
  IndexedArray *array = get_array(next_func_plain_word(&input));
  if (!array) return func_empty();
  const char *text = input ? input : "";
  if (by_position) sort_index(*array);
  std::vector<std::string> found;
  for (int k = 0; k < array->size(); k++) {
    const std::string &item = array->item[by_position ? array->index[k] : k];
    int score = reverse ? wild_match(item.c_str(), text) : wild_match(text, item.c_str());
    if (score > 0) found.push_back(std::to_string(k));
  }
  return result_list(found);
}

// The item number that matches best, -2 when none does; array null when there is no array.
Lookup best_match(char *input, bool reverse) {
  IndexedArray *array = get_array(next_func_plain_word(&input));
  if (!array) return {};
  const char *text = input ? input : "";
  int best_score = 0, best = -2;
  for (int k = 0; k < array->size(); k++) {
    const char *item = array->item[k].c_str();
    int score = reverse ? wild_match(item, text) : wild_match(text, item);
    if (score > best_score) {
      best_score = score;
      best = k;
    }
  }
  return {array, best};
}

}  // namespace

// ---- Setting and getting ------------------------------------------------------------------------

char *function_setitem(char *input) {
  return set_item_function(input, 0);
}

char *function_usetitem(char *input) {
  return set_item_function(input, 1);
}

char *function_getitem(char *input) {
  IndexedArray *array = get_array(next_func_plain_word(&input));
  if (!array) return func_empty();
  std::vector<std::string> texts;
  for (long number : number_words(&input))
    if (in_range(*array, number)) texts.push_back(array->item[number]);
  return result_list(texts);
}

char *function_igetitem(char *input) {
  IndexedArray *array = get_array(next_func_plain_word(&input));
  if (!array) return func_empty();
  sort_index(*array);
  std::vector<std::string> texts;
  for (long position : number_words(&input))
    if (in_range(*array, position)) texts.push_back(array->item[array->index[position]]);
  return result_list(texts);
}

char *function_numitems(char *input) {
  IndexedArray *array = get_array(next_func_plain_word(&input));
  return func_integer(array ? array->size() : 0);
}

char *function_numarrays(char *) {
  return func_integer(array_info.size());
}

char *function_getarrays(char *input) {
  char *pattern = next_func_plain_word(&input);
  std::vector<std::string> names;
  for (int position = 0; position < array_info.size(); position++) {
    const std::string &name = array_info.item[array_info.index[position]];
    if (!pattern || wild_match(pattern, name.c_str()) > 0) names.push_back(name);
  }
  return result_list(names);
}

char *function_listarray(char *input) {
  IndexedArray *array = get_array(next_func_plain_word(&input));
  if (!array) return func_empty();
  char *separator = next_func_qword(&input);
  std::string joined;
  for (int k = 0; k < array->size(); k++) {
    if (k > 0) joined += separator ? separator : " ";
    joined += array->item[k];
  }
  return func_result(joined.c_str());
}

// ---- Deleting -----------------------------------------------------------------------------------

char *function_delarray(char *input) {
  char *name = next_func_plain_word(&input);
  if (!get_array(name)) return func_integer(-1);
  delete_array(name);
  return func_integer(0);
}

// "arr 0 1" with items a b c deletes a, then c (item 1 once a is gone), leaving b.
char *function_delitem(char *input) {
  char *name = next_func_plain_word(&input);
  IndexedArray *array = get_array(name);
  if (!array) return func_integer(-1);
  int result = -2;
  for (long number : number_words(&input)) {
    if (!in_range(*array, number)) continue;
    if (array->size() == 1) {
      delete_array(name);
      return func_integer(0);
    }
    array->index.erase(array->index.begin() + find_index(*array, static_cast<int>(number)));
    for (int &entry : array->index)
      if (entry > number) entry--;
    array->item.erase(array->item.begin() + number);
    result = 0;
  }
  return func_integer(result);
}

// "arr 0 1" with items a b c deletes a and b, leaving c.
char *function_delitems(char *input) {
  char *name = next_func_plain_word(&input);
  IndexedArray *array = get_array(name);
  if (!array) return func_integer(-1);
  std::vector<bool> freed(array->size(), false);
  int freed_count = 0;
  for (long number : number_words(&input)) {
    if (!in_range(*array, number) || freed[number]) continue;
    freed[number] = true;
    if (++freed_count == array->size()) {
      delete_array(name);
      return func_integer(0);
    }
  }
  if (freed_count == 0) return func_integer(-2);
  std::vector<std::string> kept;
  for (int k = 0; k < array->size(); k++)
    if (!freed[k]) kept.push_back(std::move(array->item[k]));
  array->item = std::move(kept);
  array->index.resize(array->item.size());
  std::iota(array->index.begin(), array->index.end(), 0);
  array->unsorted = 1;
  return func_integer(0);
}

// ---- Finding ------------------------------------------------------------------------------------

char *function_finditem(char *input) {
  Lookup found = find_equal(input);
  if (!found.array) return func_integer(-1);
  return func_integer(found.position < 0 ? -2 : found.array->index[found.position]);
}

char *function_ifinditem(char *input) {
  Lookup found = find_equal(input);
  if (!found.array) return func_integer(-1);
  return func_integer(found.position < 0 ? -2 : found.position);
}

char *function_ifindfirst(char *input) {
  return function_ifinditem(input);
}

char *function_finditems(char *input) {
  IndexedArray *array = get_array(next_func_plain_word(&input));
  if (!array || !input || !*input) return func_integer(-1);
  int position = find_items(*array, input);
  if (position >= 0) return func_integer(array->index[position]);
  // No item begins with the text: the complement of the item where it would be sorted in, or of
  // the count when that place lies past the last item.
  int place = ~position;
  return func_integer(~(place < array->size() ? array->index[place] : array->size()));
}

char *function_ifinditems(char *input) {
  IndexedArray *array = get_array(next_func_plain_word(&input));
  if (!array || !input || !*input) return func_integer(-1);
  return func_integer(find_items(*array, input));
}

// ---- Matching -----------------------------------------------------------------------------------

char *function_matchitem(char *input) {
  Lookup best = best_match(input, false);
  return func_integer(best.array ? best.position : -1);
}

char *function_rmatchitem(char *input) {
  Lookup best = best_match(input, true);
  return func_integer(best.array ? best.position : -1);
}

char *function_gettmatch(char *input) {
  Lookup best = best_match(input, false);
  if (!best.array) return func_integer(-1);
  if (best.position < 0) return func_integer(-2);
  return func_result(best.array->item[best.position].c_str());
}

char *function_getmatches(char *input) {
  return matches(input, false, false);
}

char *function_getrmatches(char *input) {
  return matches(input, true, false);
}

char *function_igetmatches(char *input) {
  return matches(input, false, true);
}

char *function_igetrmatches(char *input) {
  return matches(input, true, true);
}

// ---- Item numbers and index positions -----------------------------------------------------------

char *function_indextoitem(char *input) {
  IndexedArray *array = get_array(next_func_plain_word(&input));
  if (!array) return func_integer(-1);
  std::vector<long> positions = number_words(&input);
  if (positions.empty()) return func_integer(-2);
  sort_index(*array);
  std::vector<std::string> numbers;
  for (long position : positions)
    numbers.push_back(std::to_string(in_range(*array, position) ? array->index[position] : -2));
  return result_list(numbers);
}

char *function_itemtoindex(char *input) {
  IndexedArray *array = get_array(next_func_plain_word(&input));
  if (!array) return func_integer(-1);
  std::vector<long> numbers = number_words(&input);
  if (numbers.empty()) return func_integer(-2);
  std::vector<std::string> positions;
  for (long number : numbers)
    positions.push_back(std::to_string(
        in_range(*array, number) ? find_index(*array, static_cast<int>(number)) : -2));
  return result_list(positions);
}
