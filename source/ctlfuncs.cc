// Control-function forwarders and the SET variable queries.
#include "ctlfuncs.h"

#include "dstring.h"
#include "functions.h"
#include "levels.h"
#include "symbol_table.h"
#include "timer.h"
#include "vars.h"

// Passes each script function's input straight to the code that does the work; only the variable
// query adds a step, answering an allocated empty string for a null value.
char *function_levelctl(char *input) {
  return levelctl(input);
}

char *function_timerctl(char *input) {
  return timerctl(input);
}

char *function_getset(char *input) {
  char *value = make_string_var(input);
  return value ? value : malloc_strcdup(1, "");
}

char *function_getsets(char *input) {
  return builtin_names_matching(input, pmatch_builtin_variables);
}
