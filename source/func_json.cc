// The JSON functions: exploding JSON text into variables and imploding variables into JSON.
#include "func_json.h"

#include <cjson/cJSON.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "alloc.h"
#include "dstring.h"
#include "function_args.h"
#include "functions.h"
#include "output.h"
#include "symbol_table.h"
#include "words.h"

namespace {

// The message of the last failed $json_explode(); null when there is none.
char *json_last_error = nullptr;

// ---- Exploding ----------------------------------------------------------------------------------

// "my-key" gives "my_key".
std::string variable_key(const char *key) {
  std::string out = key ? key : "";
  for (char &c : out)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return out;
}

// A JSON number as text that reads back as the same double, whatever SET FLOATING_POINT_MATH
// says: the shortest such digits, in plain notation from 1e-7 up to 1e21 (2.5, 100, 0.1) and in
// exponent notation outside it (1e+21). A negative zero is "0".
std::string number_text(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  char buffer[400];
  double magnitude = std::fabs(value);
  auto [end, ec] =
      magnitude >= 1e-7 && magnitude < 1e21
          ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
          : std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

void explode_item(const cJSON *item, const std::string &name) {
  switch (item->type & 0xFF) {
    case cJSON_False:
      add_var_alias(name.c_str(), "0", 0);
      break;
    case cJSON_True:
      add_var_alias(name.c_str(), "1", 0);
      break;
    case cJSON_NULL:
      add_var_alias(name.c_str(), "", 0);
      break;
    case cJSON_Number:
      add_var_alias(name.c_str(), number_text(item->valuedouble).c_str(), 0);
      break;
    case cJSON_String:
      add_var_alias(name.c_str(), item->valuestring, 0);
      break;
    case cJSON_Object:
      for (const cJSON *member = item->child; member; member = member->next)
        explode_item(member, name + "." + variable_key(member->string));
      break;
    case cJSON_Array: {
      int number = 0;
      for (const cJSON *element = item->child; element; element = element->next, number++) {
        std::string key = element->string ? variable_key(element->string) : std::to_string(number);
        explode_item(element, name + "." + key);
      }
      break;
    }
    default:
      yell("Odd cJSON type in $json_explode");
      break;
  }
}

// ---- Imploding ----------------------------------------------------------------------------------

// The names one level below a root (get_subarray_elements), freed with the list.
struct Children {
  int count = 0;  // set by get_subarray_elements, so declared (and initialised) before names
  char **names = nullptr;
  explicit Children(const char *root) : names(get_subarray_elements(root, &count, 1)) {}
  ~Children() {
    for (int k = 0; k < count; k++) new_free(&names[k]);
    new_free(&names);
  }
  Children(const Children &) = delete;
  Children &operator=(const Children &) = delete;
};

// A new object of the variables below the children's root; null (after the warning) when an
// object cannot be made.
cJSON *implode_children(const Children &children) {
  cJSON *object = cJSON_CreateObject();
  if (!object) {
    yell("cJSON_CreateObject() returned NULL");
    return nullptr;
  }
  for (int k = 0; k < children.count; k++) {
    const char *name = children.names[k];
    const char *key = strrchr(name, '.') + 1;
    Children below(name);
    if (below.count == 0) {
      const char *value = get_var_alias(name, nullptr, nullptr);
      cJSON_AddStringToObject(object, key, value ? value : "");
      continue;
    }
    cJSON *member = implode_children(below);
    if (!member) {
      cJSON_Delete(object);
      return nullptr;
    }
    cJSON_AddItemToObject(object, key, member);
  }
  return object;
}

}  // namespace

char *function_json_explode(char *input) {
  char *name = next_func_word(&input);
  if (!name) return func_empty();
  const char *json = input ? input : "";
  cJSON *root = cJSON_Parse(json);
  if (!root) {
    const char *stop = cJSON_GetErrorPtr();
    auto position = static_cast<unsigned>(stop ? stop - json : 0);
    malloc_sprintf(&json_last_error, "JSON parse error at position %u", position);
    return func_empty();
  }
  new_free(&json_last_error);
  explode_item(root, name);
  cJSON_Delete(root);
  return func_integer(1);
}

char *function_json_implode(char *input) {
  char *root_name = nullptr;
  int compact = 0;
  if (*input == '{') {
    kwargs descriptors[] = {{"root", kKwargString, &root_name, 1},
                            {"compact", kKwargBoolean, &compact, 1},
                            {nullptr, 0, nullptr, 0}};
    parse_kwargs(descriptors, input);
  } else if (char *word = next_func_word(&input)) {
    malloc_strcpy(&root_name, word);
  }
  if (!root_name || !*root_name) {
    new_free(&root_name);
    return func_empty();
  }
  char *root = remove_brackets(root_name, nullptr);
  new_free(&root_name);
  Children children(root);
  new_free(&root);
  if (children.count == 0) return func_empty();

  cJSON *object = implode_children(children);
  if (!object) return func_empty();
  char *text = compact ? cJSON_PrintUnformatted(object) : cJSON_Print(object);
  cJSON_Delete(object);
  char *result = func_result(text ? text : "");
  cJSON_free(text);
  return result;
}

char *function_json_error(char *) {
  return func_result(json_last_error ? json_last_error : "");
}

char *function_jsontest(char *input) {
  if (*input != '{') {
    say("jsontest: invalid input (must be json object)");
    return func_empty();
  }
  char *name1 = nullptr;
  char *flag = nullptr;
  kwargs descriptors[] = {{"name1", kKwargString, &name1, 1},
                          {"flag", kKwargString, &flag, 1},
                          {nullptr, 0, nullptr, 0}};
  parse_kwargs(descriptors, input);
  if (name1) say("name1 is %s", name1);
  if (flag) say("flag is %s", flag);
  new_free(&name1);
  new_free(&flag);
  return func_empty();
}
