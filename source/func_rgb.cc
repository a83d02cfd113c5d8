// $rgb(): colour values as the extended colour sequence.
#include "func_rgb.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "compare.h"
#include "function_args.h"
#include "functions.h"

namespace {

// Turns a foreground and a background colour into one sequence. Input that starts with "{" is read
// as JSON keywords, anything else as up to two positional colours, foreground first. Both ways
// fill the same two optionals, and an unset one prints as nothing beside the comma. A reader that
// returns false makes the whole result empty, while an unset colour does not.
constexpr char kExtendedColour = 0x18;  // ^X

struct Rgb {
  intmax_t red, green, blue;
};

// Six hexadecimal digits, or nothing for a colour that is not set.
std::string colour_digits(const std::optional<Rgb> &colour) {
  if (!colour) return "";
  // Six digits and the terminator fit because every stored component is within 0 to 255, by
  // in_range or by masking.
  char digits[8];
  snprintf(digits, sizeof digits, "%2.2jX%2.2jX%2.2jX", colour->red, colour->green, colour->blue);
  return digits;
}

// One component out of range unsets the whole colour without failing the call: $rgb(300 0 0) gives
// ^X{#,}.
std::optional<Rgb> in_range(intmax_t red, intmax_t green, intmax_t blue) {
  for (intmax_t component : {red, green, blue})
    if (component < 0 || component > 255) return std::nullopt;
  return Rgb{red, green, blue};
}

// #FF8000: false for a word that is not "#" and exactly six hexadecimal digits.
bool read_hash_colour(const char *word, std::optional<Rgb> *colour) {
  if (strlen(word) != 7 || strspn(word + 1, "0123456789ABCDEFabcdef") != 6) return false;
  intmax_t value = strtoimax(word + 1, nullptr, 16);
  *colour = Rgb{(value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF};
  return true;
}

// 255,0,0
std::optional<Rgb> read_comma_colour(const char *word) {
  char *end;
  intmax_t red = strtoimax(word, &end, 10);
  // The caller has counted exactly two commas, so neither strchr here can return null.
  const char *second = strchr(word, ',') + 1;
  intmax_t green = strtoimax(second, &end, 10);
  intmax_t blue = strtoimax(strchr(second, ',') + 1, &end, 10);
  return in_range(red, green, blue);
}

// One colour of the positional form; false when the whole result is to be "".
bool read_colour(char *word, char **input, std::optional<Rgb> *colour) {
  // The slot stays unset, yet its position is used up, so "- #0000FF" sets only the background.
  if (!strcmp(word, "-")) return true;
  if (*word == '#') return read_hash_colour(word, colour);
  int commas = 0;
  for (const char *at = word; *at; at++) commas += *at == ',';
  if (commas == 2) {
    *colour = read_comma_colour(word);
    return true;
  }
  // The colour is spread over three words, taken from the caller's input so that the next colour
  // starts after them. With fewer than three it stays unset. Base 0 also accepts hexadecimal:
  // "0xFF 128 0" gives FF8000.
  char *green = next_func_word(input);
  char *blue = green ? next_func_word(input) : nullptr;
  if (blue)
    *colour = in_range(strtoimax(word, nullptr, 0), strtoimax(green, nullptr, 0),
                       strtoimax(blue, nullptr, 0));
  return true;
}

// {"r":1,"g":2,"b":3,"attr":false}; false for text that is not JSON.
bool read_keyword_colours(const char *json, std::optional<Rgb> *fg, std::optional<Rgb> *bg,
                          int *attr) {
  // A key that is not given leaves its -1, which in_range rejects, so a colour needs all three of
  // its components.
  int64_t value[6] = {-1, -1, -1, -1, -1, -1};
  kwargs descriptors[] = {{"r", kKwargInteger, &value[0], 1}, {"bg_r", kKwargInteger, &value[3], 1},
                          {"g", kKwargInteger, &value[1], 1}, {"bg_g", kKwargInteger, &value[4], 1},
                          {"b", kKwargInteger, &value[2], 1}, {"bg_b", kKwargInteger, &value[5], 1},
                          {"attr", kKwargBoolean, attr, 0},   {nullptr, 0, nullptr, 0}};
  if (parse_kwargs(descriptors, json) < 0) return false;
  *fg = in_range(value[0], value[1], value[2]);
  *bg = in_range(value[3], value[4], value[5]);
  return true;
}

}  // namespace

// $rgb(#FF8000 -) -> ^X{#FF8000,}, $rgb(255,0,0 0,0,255) -> ^X{#FF0000,0000FF}
char *function_rgb(char *input) {
  std::optional<Rgb> fg, bg;
  int attr = 1;
  char *text = skip_spaces(input);
  if (*text == '{') {
    if (!read_keyword_colours(text, &fg, &bg, &attr)) return func_empty();
  } else {
    for (std::optional<Rgb> *slot : {&fg, &bg}) {
      char *word = next_func_word(&text);
      if (!word) break;
      if (!read_colour(word, &text, slot)) return func_empty();
    }
  }
  std::string result = colour_digits(fg) + "," + colour_digits(bg);
  if (attr) result = std::string(1, kExtendedColour) + "{#" + result + "}";
  return func_result(result.c_str());
}
