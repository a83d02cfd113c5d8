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

}  // namespace

char *fix_string_width(const char *str, int justify, int fillchar, int numcols, int chop) {
  char *normal = new_normalize_string(str, 0, display_line_mangler);
  int width = output_with_count(normal, 0, 0);
  char fill_bytes[8] = {};
  ucs_to_utf8(codepoint_numcolumns(fillchar) == 1 ? fillchar : ' ', fill_bytes, sizeof fill_bytes);
  std::string fill = fill_bytes;

  int diff = numcols - width;
  int before = 0, after = 0;       // fills
  int cut_front = 0, cut_end = 0;  // columns
  if (diff > 0) {
    if (justify == -1)
      after = diff;
    else if (justify == 0)
      before = diff / 2, after = diff - diff / 2;
    else
      before = diff;
  } else if (diff < 0 && chop) {
    int over = -diff;
    if (justify == -1)
      cut_end = over;
    else if (justify == 0)
      cut_front = over / 2, cut_end = over - over / 2;
    else
      cut_front = over;
  }

  // chop_columns moves a pointer into the block, so the block itself is kept to be freed.
  char *text = normal;
  if (chop) {
    chop_columns(&text, cut_front);
    chop_final_columns(text, cut_end);
  }
  std::string fitted = repeat(fill, before) + text + repeat(fill, after);
  new_free(&normal);

  char *result = denormalize_string(fitted.c_str());
  return result;
}
