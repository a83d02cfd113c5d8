// Function-call dispatch, registration of the function table, the introspection functions and
// the keyword-argument reader.
#include "functions.h"

#include <cjson/cJSON.h>

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "arglist.h"
#include "compare.h"
#include "control.h"
#include "dstring.h"
#include "expand.h"
#include "function_table.h"
#include "output.h"
#include "runtime_stack.h"
#include "statement.h"
#include "symbol_table.h"
#include "vars.h"
#include "words.h"
#include "xdebug.h"

const char compile_time_options[] = "acghilmnsvxz";

namespace {

// SET DEBUG bit that reports every function's result.
constexpr int kDebugFunctions = 4;

char *new_empty() {
  return malloc_strcdup(1, "");
}

char *new_truth(bool value) {
  return malloc_strcdup(1, value ? "1" : "0");
}

// The next argument word of a handler's input, as the function convention reads it: double-quoted
// words only while XDEBUG DWORD is on. Null when the input has no more words.
char *next_function_word(char **input) {
  return universal_next_arg_count(*input, input, 1, 3, -1, "\"");
}

}  // namespace

// ---- Dispatch -----------------------------------------------------------------------------------

char *call_function(char *name, const char *args) {
  int report = get_int_var(DEBUG_VAR) & kDebugFunctions;

  // "WORD(1 a b c) trailing": the arguments run to the matching ")" and the rest is dropped.
  const char *arguments = "";
  if (char *paren = strchr(name, '(')) {
    char *inside = paren + 1;
    ssize_t close = MatchingBracket(inside, '(', ')');
    if (close >= 0)
      inside[close] = 0;
    else
      yell("Unmatched lparen in function call [%s]", name);
    *paren = 0;
    arguments = inside;
  }

  upper(name);
  int colons = 0;
  while (name[colons] == ':') colons++;
  char *fname = remove_brackets(name + colons, args);

  ArgListT *arglist = nullptr;
  BuiltinFunction builtin = nullptr;
  char *body = get_func_alias(fname, &arglist, &builtin);
  if (colons == 1) builtin = nullptr;  // $:NAME() reaches the user function only
  if (colons == 2) body = nullptr;     // $::NAME() reaches the built-in only

  if (!builtin && !body) {
    // Nothing runs for an unknown name, not even what its arguments would expand.
    if (x_debug & kXdebugUnknown) yell("Function call to non-existant alias [%s]", fname);
    if (report) privileged_yell("Function %s(%s) returned ", fname, arguments);
    new_free(&fname);
    return new_empty();
  }

  char *expanded = expand_alias(arguments, args);
  // The handler may cut up its input, so the reports need their own copy.
  char *shown = malloc_strcdup(1, expanded);
  char *result = builtin ? builtin(expanded) : call_user_function(fname, body, expanded, arglist);

  char *description = nullptr;
  malloc_sprintf(&description, "$%s(%s)", fname, shown);
  fatal_malloc_check(result, description, __FILE_NAME__, __LINE__);
  new_free(&description);

  if (report) privileged_yell("Function %s(%s) returned %s", fname, shown, result);
  new_free(&fname);
  new_free(&expanded);
  new_free(&shown);
  return result;
}

int func_exist(const char *name) {
  if (!name || !*name) return 0;
  char *copy = malloc_strcdup(1, name);
  upper(copy);
  BuiltinFunction builtin = nullptr;
  get_func_alias(copy, nullptr, &builtin);
  new_free(&copy);
  return builtin ? 1 : 0;
}

// ---- Registration -------------------------------------------------------------------------------

void init_functions() {
  for (const BuiltinFunctionRow *row = built_in_functions; row->name; row++)
    add_builtin_func_alias(row->name, row->func);
  vintrel_register_builtins();
}

// ---- Introspection functions --------------------------------------------------------------------

char *function_fnexist(char *input) {
  char *word = next_function_word(&input);
  if (!word || !*word) return new_empty();
  return new_truth(func_exist(word));
}

char *function_cexist(char *input) {
  char *word = next_function_word(&input);
  if (!word || !*word) return new_empty();
  // What a user may type as a command: a built-in one or a command alias.
  std::string name = word;
  upper(name.data());
  return new_truth(command_exist(word) || get_cmd_alias(name.c_str(), nullptr, nullptr));
}

char *function_functioncall(char *) {
  return new_truth(last_function_call_level == wind_index);
}

char *function_builtin(char *input) {
  BuiltinExpando expando = nullptr;
  get_var_alias(input ? input : "", &expando, nullptr);
  return expando ? expando() : new_empty();
}

char *builtin_names_matching(char *patterns, SymbolMatcher matcher) {
  char *result = nullptr;
  char star[] = "*";
  char *rest = (patterns && *patterns) ? patterns : star;
  while (char *pattern = universal_next_arg_count(rest, &rest, 1, 0, 0, "\"")) {
    int count = 0;
    char **names = matcher(pattern, &count, 0, 0, 0);
    char *joined = unsplitw(&names, count, 3);
    malloc_strcat_wordlist(&result, " ", joined);
    new_free(&joined);
  }
  return result ? result : new_empty();
}

char *function_getfunctions(char *input) {
  return builtin_names_matching(input, pmatch_builtin_functions);
}

char *function_getcommands(char *input) {
  return builtin_names_matching(input, pmatch_builtin_commands);
}

char *function_fix_arglist(char *input) {
  ArgListT *arglist = parse_arglist(input);
  char *text = print_arglist(arglist);
  destroy_arglist(&arglist);
  return text ? text : new_empty();
}

// "{echo hi}" and "  (x) " give 0: one block and nothing after it but blanks.
char *function_check_code(char *input) {
  if (!input || !*input || (unsigned char)*input == 0xFF) return malloc_strcdup(1, "-1");
  while (isspace((unsigned char)*input)) input++;
  if (*input != '{' && *input != '(') return malloc_strcdup(1, "-1");
  if (!next_expr_failok(&input, *input)) return malloc_strcdup(1, "-2");
  while (isspace((unsigned char)*input)) input++;
  return malloc_strcdup(1, *input ? "-3" : "0");
}

// ---- Keyword arguments --------------------------------------------------------------------------

namespace {

// A JSON number kept as an int64_t: cut toward zero, held at the ends of the range (a NaN is 0),
// since converting a double outside the range is undefined.
int64_t truncate_to_int64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return (int64_t)value;
}

void store_string(const cJSON *item, char **out) {
  if (cJSON_IsTrue(item))
    malloc_strcpy(out, "1");
  else if (cJSON_IsFalse(item))
    malloc_strcpy(out, "0");
  else if (cJSON_IsNumber(item))
    malloc_sprintf(out, "%f", item->valuedouble);
  else if (cJSON_IsString(item))
    malloc_strcpy(out, item->valuestring);
  else if (cJSON_IsArray(item))
    malloc_strcpy(out, "<unsupported array>");
  else if (cJSON_IsObject(item))
    malloc_strcpy(out, "<unsupported dict>");
  else
    malloc_strcpy(out, "");  // null and invalid items
}

// Returns 0 when the item gave no usable value (a string without text) and the variable is kept.
int store_integer(const cJSON *item, int64_t *out) {
  if (cJSON_IsString(item)) {
    if (!item->valuestring || !*item->valuestring) return 0;
    *out = strtoimax(item->valuestring, nullptr, 0);
  } else if (cJSON_IsNumber(item)) {
    *out = truncate_to_int64(item->valuedouble);
  } else {
    *out = cJSON_IsTrue(item) ? 1 : 0;
  }
  return 1;
}

int store_double(const cJSON *item, long double *out) {
  if (cJSON_IsString(item)) {
    if (!item->valuestring || !*item->valuestring) return 0;
    *out = strtod(item->valuestring, nullptr);
  } else if (cJSON_IsNumber(item)) {
    *out = item->valuedouble;
  } else {
    *out = cJSON_IsTrue(item) ? 1 : 0;
  }
  return 1;
}

void store_boolean(const cJSON *item, int *out) {
  if (cJSON_IsString(item)) {
    const char *text = item->valuestring ? item->valuestring : "";
    *out = (*text && my_stricmp(text, "0")) ? 1 : 0;
  } else if (cJSON_IsNumber(item)) {
    *out = item->valuedouble != 0 ? 1 : 0;  // a NaN is unequal to 0 too
  } else {
    *out = cJSON_IsTrue(item) ? 1 : 0;
  }
}

}  // namespace

int parse_kwargs(kwargs *descriptors, const char *json) {
  cJSON *root = json ? cJSON_Parse(json) : nullptr;
  if (!root) {
    if (const char *where = json ? cJSON_GetErrorPtr() : nullptr) yell("Error before: %s\n", where);
    return -1;
  }

  for (kwargs *row = descriptors; row && row->kwarg; row++) {
    const cJSON *item = cJSON_GetObjectItem(root, row->kwarg);
    int stored = item != nullptr;
    if (item) {
      switch (row->type) {
        case kKwargString:
          store_string(item, static_cast<char **>(row->data));
          break;
        case kKwargInteger:
          stored = store_integer(item, static_cast<int64_t *>(row->data));
          break;
        case kKwargDouble:
          stored = store_double(item, static_cast<long double *>(row->data));
          break;
        case kKwargBoolean:
          store_boolean(item, static_cast<int *>(row->data));
          break;
      }
    }
    if (!stored && row->required) say("kwarg %s not found or was invalid", row->kwarg);
  }

  cJSON_Delete(root);
  return 0;
}
