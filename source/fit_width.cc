// Fitting text to a width.
#include "fit_width.h"

#include <string>

#include "alloc.h"
#include "display_line.h"
#include "dstring.h"
#include "linebreak.h"
#include "screen.h"
#include "utf8.h"

namespace {

std::string utf8_of(int codepoint) {
  std::string out;
  auto cp = static_cast<uint32_t>(codepoint);
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::string repeat(const std::string &fill, int count) {
  std::string out;
  for (int i = 0; i < count; i++) out += fill;
  return out;
}

}  // namespace

char *fix_string_width(const char *str, int justify, int fillchar, int numcols, int chop) {
  char *normal = new_normalize_string(str, 0, display_line_mangler);
  int width = output_with_count(normal, 0, 0);
  std::string fill = utf8_of(codepoint_numcolumns(fillchar) == 1 ? fillchar : ' ');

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
