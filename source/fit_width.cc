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

// Cuts over columns off the end of the normalised text and more when a wide character
// straddles the cut (chop_final_columns leaves a character it would only partly remove); width is
// the text's width on entry and comes back as the width left.
void cut_end_columns(char *text, int over, int *width) {
  int target = *width - over;
  chop_final_columns(text, over);
  *width = output_with_count(text, 0, 0);
  while (*width > target) {
    chop_final_columns(text, *width - target + 1);
    int left = output_with_count(text, 0, 0);
    if (left == *width) break;
    *width = left;
  }
}

}  // namespace

char *fix_string_width(const char *str, int justify, int fillchar, int numcols, int chop) {
  char *normal = new_normalize_string(str, 0, display_line_mangler);
  int width = output_with_count(normal, 0, 0);
  char fill_bytes[8] = {};
  ucs_to_utf8(codepoint_numcolumns(fillchar) == 1 ? fillchar : ' ', fill_bytes, sizeof fill_bytes);
  std::string fill = fill_bytes;

  // Cut first: a wide character at a cut goes whole, and the fill below makes up the column.
  // chop_columns moves a pointer into the block, so the block itself is kept to be freed.
  char *text = normal;
  if (chop) {
    int over = width > numcols ? width - numcols : 0;
    chop_columns(&text, justify == -1 ? 0 : justify == 0 ? over / 2 : over);
    width = output_with_count(text, 0, 0);
    cut_end_columns(text, width > numcols ? width - numcols : 0, &width);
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
