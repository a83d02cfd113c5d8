// The legacy expression evaluator; only its entry point exists so far.
#include "expr2.h"

#include "dstring.h"
#include "output.h"

char *next_unit(char *, const char *, int) {
  yell("The old math parser (SET OLD_MATH_PARSER) is not available; SET OLD_MATH_PARSER OFF");
  return malloc_strcdup(1, "");
}
