// Fitting text to a width.
#include "fit_width.h"

#include <string>

#include "alloc.h"
#include "compare.h"
#include "display_line.h"
#include "dstring.h"
#include "linebreak.h"
#include "screen.h"
#include "utf8.h"

namespace {

std::string repeat(const std::string &fill, int count) {
  std::string out;
  for (int i = 0; i < count; i++) out += fill;
  return out;
}

// Cuts the normalised text after its first keep columns, in one pass: a wide character that
// would straddle the cut goes whole (chop_columns passes it over, so the cut is tried a column
// earlier). The width left.
int keep_columns(char *text, int keep) {
  for (int target = keep;; target--) {
    char *end = text;
    chop_columns(&end, target);
    char saved = *end;
    *end = '\0';
    int width = output_with_count(text, 0, 0);
    if (width <= keep || target <= 0) return width;
    *end = saved;
  }
}

}  // namespace

char *fix_string_width(const char *str, int justify, int fillchar, int numcols, int chop) {
  char *normal = new_normalize_string(str, 0, display_line_mangler);
  int width = output_with_count(normal, 0, 0);
  char fill_bytes[8] = {};
  ucs_to_utf8(codepoint_numcolumns(fillchar) == 1 ? fillchar : ' ', fill_bytes, sizeof fill_bytes);
  std::string fill = fill_bytes;

  // Cut first: a wide character at a cut goes whole, and the fill below makes up the column. A
  // text that fits is not touched, so that its leading attributes and trailing combining marks
  // stay. chop_columns moves a pointer into the block, so the block itself is kept to be freed.
  char *text = normal;
  if (chop && width > numcols) {
    int over = width - numcols;
    int front = justify == -1 ? 0 : justify == 0 ? over / 2 : over;
    if (front) chop_columns(&text, front);
    width = keep_columns(text, numcols);
  }

  int diff = numcols - width;
  int before = 0, after = 0;  // fills
  if (diff > 0) {
    if (justify == -1)
      after = diff;
    else if (justify == 0)
      before = diff / 2, after = diff - diff / 2;
    else
      before = diff;
  }
  std::string fitted = repeat(fill, before) + text + repeat(fill, after);
  new_free(&normal);

  char *result = denormalize_string(fitted.c_str());
  return result;
}
