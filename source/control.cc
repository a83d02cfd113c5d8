// Control-flow commands and the group reader.
#include "control.h"

#include <sys/types.h>

#include "compare.h"
#include "words.h"

// The other forms of the group reader (reporting syntax errors, dropping the bracket) come with
// the control-flow commands that use them.
char *next_expr_with_type(char **args, char type) {
  char *text = *args;
  if (!text || *text != type) return nullptr;
  ssize_t offset = MatchingBracket(text + 1, type, type == '(' ? ')' : '}');
  if (offset < 0) return nullptr;
  char *closing = text + 1 + offset;
  *closing = 0;
  *args = skip_spaces(closing + 1);
  char *inside = skip_spaces(text + 1);
  remove_trailing_spaces(inside, 1);
  inside[-1] = type;
  return inside - 1;
}
