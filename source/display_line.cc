// The display-line encoding: attribute records, the normaliser and its inverses, the mangle
// keywords, and drawing one attribute state.
#include "display_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "panic.h"
#include "term.h"
#include "utf8.h"
#include "vars.h"
#include "words.h"
#include "xdebug.h"

namespace {

// ---- Tables -------------------------------------------------------------------------------------

// How the normaliser treats each byte below 32; everything from 32 up is an ordinary character.
enum AnsiClass : uint8_t {
  // Newline is the one byte with this class, and run() passes it to ordinary() before it looks in
  // the table, so its switch has no case for it.
  kOrdinary = 0,
  kEscape = 2,
  kMircColor = 3,
  kToggle = 4,
  kCarriageReturn = 5,
  kControl = 6,
  kBell = 7,
  kTab = 8,
  kNonDestructiveSpace = 9,
  kExtendedColor = 10,
};

// clang-format off
constexpr uint8_t ansi_state[32] = {
    kControl, kControl, kToggle, kMircColor, kControl, kToggle, kToggle, kBell,      // 00-07
    kControl, kTab, kOrdinary, kControl, kControl, kCarriageReturn, kControl, kToggle,  // 08-0F
    kToggle, kControl, kControl, kNonDestructiveSpace, kControl, kControl, kToggle,   // 10-16
    kControl, kExtendedColor, kControl, kControl, kEscape, kControl, kControl,        // 17-1D
    kControl, kToggle,                                                                // 1E-1F
};
// clang-format on

constexpr int kColorTableSize = 61;

// The ^C colour numbers as 256-colour words. 0..16 are the mIRC colours; 30..37 (foreground) and
// 40..47 (background) the ANSI colours, 50..57 their bright forms.
struct ColorTable {
  // A zero word means that the number has no colour; read_mirc_number relies on this to reject a
  // two-digit number and fall back to one digit.
  uint32_t word[kColorTableSize];
};

// Fills entries 0..16, the eight from ansi_base and 50..57, and leaves the others zero. With base
// 30, entry 31 is colour 1 and entry 51 its bright form 9; entry 45 stays empty.
constexpr ColorTable make_color_table(int ansi_base) {
  constexpr int kMirc[17] = {231, 16, 18, 28, 196, 88,  90,  208, 226,
                             46,  30, 51, 21, 201, 244, 252, 252};
  ColorTable t{};
  for (int i = 0; i < 17; i++) t.word[i] = color_word(kColor256, kMirc[i]);
  for (int i = 0; i < 8; i++) {
    t.word[ansi_base + i] = color_word(kColor256, i);
    t.word[50 + i] = color_word(kColor256, 8 + i);
  }
  return t;
}

// Two tables, because a number can be valid in one place only: "45" is palette colour 5 as a
// background, but as a foreground it reads as ^C colour 4 with the 5 left as text.
constexpr ColorTable fg_x_color_conv = make_color_table(30);
constexpr ColorTable bg_x_color_conv = make_color_table(40);

// PC text-mode colour to ^C colour number.
constexpr int vl_dos2mirc[16] = {1, 2, 3, 10, 4, 6, 7, 15, 14, 12, 9, 11, 4, 13, 8, 0};

// The colours of ^C~X, indexed by X - '0': PC foreground in bits 0..3, background in bits 4..6.
struct UserColorTable {
  uint8_t entry[128];
};

constexpr UserColorTable make_user_colors() {
  constexpr uint8_t kFirst[65] = {7,  2,  6,  11, 9,  9,  9,  11, 15, 9,  6,  9, 9, 9, 14, 15, 3,
                                  9,  15, 15, 11, 13, 13, 14, 11, 12, 9,  12, 7, 9, 7, 13, 11, 3,
                                  15, 15, 15, 10, 8,  4,  9,  10, 11, 8,  14, 2, 4, 2, 2,  3,  8,
                                  11, 5,  10, 3,  15, 9,  10, 2,  3,  31, 10, 2, 2, 4};
  constexpr uint8_t kLater[12] = {139, 133, 129, 132, 128, 4, 5, 6, 5, 3, 11, 10};
  UserColorTable t{};
  for (int i = 0; i < 128; i++) t.entry[i] = 7;
  for (int i = 0; i < 65; i++) t.entry[i] = kFirst[i];
  for (int i = 0; i < 12; i++) t.entry[75 + i] = kLater[i];
  return t;
}

constexpr UserColorTable vl_user_color = make_user_colors();

// ---- Small helpers ------------------------------------------------------------------------------

bool has_flags(const attributes &a) {
  return a.reverse || a.bold || a.blink || a.underline || a.altchar || a.italic;
}

bool is_all_off(const attributes &a) {
  return !has_flags(a) && a.fg == 0 && a.bg == 0;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six hexadecimal digits at p as 0xRRGGBB; false when there are fewer.
bool read_six_hex(const char *p, uint32_t *rgb) {
  // Digits shift in from the right, so "FF8000" becomes 0xFF8000. A NUL is no digit, so the scan
  // stops at the end of the text. On failure *rgb keeps its old value.
  uint32_t value = 0;
  for (int i = 0; i < 6; i++) {
    int digit = hex_value(p[i]);
    if (digit < 0) return false;
    value = (value << 4) | digit;
  }
  *rgb = value;
  return true;
}

// One or two hexadecimal digits at p; returns the digits used (0 when p holds none).
int read_hex_color(const char *p, uint32_t *value) {
  int high = hex_value(p[0]);
  if (high < 0) return 0;
  int low = hex_value(p[1]);
  if (low < 0) {
    *value = high;
    return 1;
  }
  *value = high * 16 + low;
  return 2;
}

// A ^C colour number at p: "99" (which changes nothing), else two digits when the first is 0..5
// and the table knows the two-digit number, else one digit. Returns the digits used.
int read_mirc_number(const char *p, const ColorTable &table, int *number) {
  if (!is_digit(p[0])) return 0;
  // 99 is tested first because a leading 9 is otherwise read as one digit: "98" is colour 9
  // followed by the text 8.
  if (p[0] == '9' && p[1] == '9') {
    *number = 99;
    return 2;
  }
  // Limits two-digit numbers to 59, inside the 61 entries of the table. "17" has no entry, so it
  // reads as colour 1 and the 7 stays as text.
  if (p[0] <= '5' && is_digit(p[1])) {
    int two = (p[0] - '0') * 10 + (p[1] - '0');
    if (table.word[two]) {
      *number = two;
      return 2;
    }
  }
  *number = p[0] - '0';
  return 1;
}

// The character at p: its code point and byte length; a byte that is not UTF-8 stands for the
// character of its own value. 0 at the end of the text.
int32_t take_char(const char *p, int *length) {
  int offset = 0;
  int32_t cp = next_code_point2(p, &offset, 0);
  if (cp < 0) {
    *length = 1;
    return static_cast<unsigned char>(*p);
  }
  *length = offset;
  return cp;
}

void append_utf8(std::string &out, int32_t cp) {
  char buf[8];
  int n = ucs_to_utf8(cp, buf, sizeof(buf));
  out.append(buf, n);
}

// Both digits are written even for small values. Colour 7 before the text "A1" must come out as
// 07A1; a lone 7 would be read back as 7A.
void append_hex2(std::string &out, uint32_t value) {
  char buf[8];
  snprintf(buf, sizeof(buf), "%02X", static_cast<unsigned>(value & 0xFF));
  out += buf;
}

void append_hex6(std::string &out, uint32_t value) {
  char buf[8];
  snprintf(buf, sizeof(buf), "%06X", static_cast<unsigned>(value & 0xFFFFFF));
  out += buf;
}

void append_dec2(std::string &out, uint32_t value) {
  char buf[8];
  snprintf(buf, sizeof(buf), "%02u", static_cast<unsigned>(value & 0x7F));
  out += buf;
}

// ---- Quend control characters -------------------------------------------------------------------

void append_quend_fg(std::string &out, uint32_t fg) {
  // The foreground must be written before the background: for no colour this writes ^X-1, which
  // clears both when read. A 16-colour value has no form of its own and reads back as the
  // 256-colour word of the same number.
  switch (color_kind(fg)) {
    case kColorNone:
      out += "\x18-1";
      break;
    case kColor16:
      out += '\x18';
      append_hex2(out, fg & 0x0F);
      break;
    case kColorMirc:
      out += '\x03';
      append_dec2(out, fg);
      break;
    case kColor256:
      out += '\x18';
      append_hex2(out, fg);
      break;
    case kColorRgb:
      out += "\x18{#";
      append_hex6(out, fg);
      out += '}';
      break;
  }
}

void append_quend_bg(std::string &out, uint32_t bg) {
  // No colour writes nothing here, since ^C and ^X have no reset for the background alone;
  // write_quend_attributes puts ^X-1 ahead where an old background has to go.
  switch (color_kind(bg)) {
    case kColor16:
    case kColor256:
      out += "\x18,";
      append_hex2(out, color_kind(bg) == kColor16 ? (bg & 0x0F) : bg);
      break;
    case kColorMirc:
      out += "\x03,";
      append_dec2(out, bg);
      break;
    case kColorRgb:
      out += "\x18{#,";
      append_hex6(out, bg);
      out += '}';
      break;
  }
}

// These characters flip an attribute when read, so one is written only where the old and new
// states differ; writing one for an unchanged attribute would switch it over.
void append_quend_toggles(std::string &out, const attributes &old, const attributes &a) {
  if (old.bold != a.bold) out += '\x02';
  if (old.blink != a.blink) out += '\x06';
  if (old.reverse != a.reverse) out += '\x16';
  if (old.underline != a.underline) out += '\x1f';
  if (old.altchar != a.altchar) out += '\x05';
  if (old.italic != a.italic) out += '\x10';
}

size_t store_text(char *output, size_t output_size, const std::string &text, attributes *old,
                  const attributes *a) {
  // Room for the terminating NUL is part of the test. When the text does not fit, nothing is
  // written and *old keeps its value, so the next call still finds the whole difference.
  if (text.size() + 1 > output_size) return 0;
  memcpy(output, text.data(), text.size());
  output[text.size()] = 0;
  *old = *a;
  return text.size();
}

// ---- Records ------------------------------------------------------------------------------------

void pack_color(char *out, uint32_t word) {
  // The 32 bits are split 4+7+7+7+7. The top bit set in each byte keeps NUL and ASCII out of them,
  // and read_internal_attribute checks for it. A word whose low bits are 196 ends in the bytes
  // 0x81 0xC4, since 196 is 1 * 128 + 68.
  out[0] = static_cast<char>(0x80 | ((word >> 28) & 0x0F));
  out[1] = static_cast<char>(0x80 | ((word >> 21) & 0x7F));
  out[2] = static_cast<char>(0x80 | ((word >> 14) & 0x7F));
  out[3] = static_cast<char>(0x80 | ((word >> 7) & 0x7F));
  out[4] = static_cast<char>(0x80 | (word & 0x7F));
}

uint32_t unpack_color(const unsigned char *in) {
  return (static_cast<uint32_t>(in[0] & 0x0F) << 28) | (static_cast<uint32_t>(in[1] & 0x7F) << 21) |
         (static_cast<uint32_t>(in[2] & 0x7F) << 14) | (static_cast<uint32_t>(in[3] & 0x7F) << 7) |
         (in[4] & 0x7F);
}

// A record is 12 bytes: the mark, one flag byte, five bytes of foreground and five of background.
// No NUL is added here; the callers see to it.
void make_record(char *out, const attributes &a) {
  int flags = (a.reverse ? kAttrFlagReverse : 0) | (a.bold ? kAttrFlagBold : 0) |
              (a.blink ? kAttrFlagBlink : 0) | (a.underline ? kAttrFlagUnderline : 0) |
              (a.altchar ? kAttrFlagAltchar : 0) | (a.italic ? kAttrFlagItalic : 0);
  out[0] = kAttributeMark;
  out[1] = static_cast<char>(0x80 | flags);
  pack_color(out + 2, a.fg);
  pack_color(out + 7, a.bg);
}

// ---- The normaliser -----------------------------------------------------------------------------

class Normalizer {
 public:
  Normalizer(int logical, int mangle) : logical_(logical), mangle_(mangle) {
    // logical picks the output form: 0 and 3 write internal records, 1 writes control characters,
    // 2 writes no attributes. Modes 0 and 3 part in run(), where 3 lets a form feed through and 0
    // closes with an all-off state.
    switch (logical) {
      case 0:
      case 3:
        writer_ = write_internal_attribute;
        break;
      case 1:
        writer_ = write_quend_attributes;
        break;
      case 2:
        writer_ = ignore_attributes;
        break;
      default:
        panic(1, "'logical == %d' is not valid.", logical);
    }
    allow_c1_ = get_int_var(ALLOW_C1_CHARS_VAR);
  }

  std::string run(const char *str);

 private:
  bool on(int bit) const { return (mangle_ & bit) != 0; }
  void write_state();
  void show_reverse(char c);
  void ordinary(const char *p, int length, int32_t cp);
  void toggle(int32_t cp);
  void after_sequence();
  void mirc_color(const char *&p);
  void reset_mirc(bool foreground);
  void extended_color(const char *&p);
  bool braced_color(const char *&p);
  void escape(const char *&p);
  void control_sequence(const char *&p);
  void select_rendition(const int *params, int count);

  int logical_;
  int mangle_;
  int allow_c1_ = 0;
  AttributeWriter writer_ = nullptr;
  attributes a_{};
  attributes old_{};
  int column_ = 0;  // for tab stops
  std::string out_;
};

// Appends the step from old_ to a_ in the chosen form; the two writers that produce output also
// bring old_ up to date. The buffer is large enough: the longest control text, two RGB colours and
// six toggles, is 27 characters.
void Normalizer::write_state() {
  char buf[64];
  size_t n = writer_(buf, sizeof(buf), &old_, &a_);
  out_.append(buf, n);
}

// Flips reverse instead of setting it, so the character stands out in text that is already
// reversed too, and flips it back so that the state after it is unchanged.
void Normalizer::show_reverse(char c) {
  a_.reverse = !a_.reverse;
  write_state();
  out_ += c;
  a_.reverse = !a_.reverse;
  write_state();
  column_++;
}

void Normalizer::ordinary(const char *p, int length, int32_t cp) {
  if (on(kMangleOther)) return;
  // take_char reports one byte both for ASCII and for a byte that is not valid UTF-8, and the top
  // bit tells them apart. A stray 0xE9 comes out as the two bytes C3 A9, so the output stays
  // UTF-8.
  if (length == 1 && static_cast<unsigned char>(*p) >= 0x80)
    append_utf8(out_, cp);  // a stray byte, taken as the character of its value
  else
    out_.append(p, length);
  int width = codepoint_numcolumns(cp);
  if (width > 0) column_ += width;
}

void Normalizer::toggle(int32_t cp) {
  switch (cp) {
    case 0x02:
      if (!on(kMangleBold)) a_.bold = !a_.bold;
      break;
    case 0x1F:
      if (!on(kMangleUnderline)) a_.underline = !a_.underline;
      break;
    case 0x16:
      if (!on(kMangleReverse)) a_.reverse = !a_.reverse;
      break;
    case 0x06:
      if (!on(kMangleBlink)) a_.blink = !a_.blink;
      break;
    case 0x05:
      if (!on(kMangleAltChar)) a_.altchar = !a_.altchar;
      break;
    case 0x10:
      if (!on(kMangleItalics)) a_.italic = !a_.italic;
      break;
    case 0x0F:
      if (!on(kMangleAllOff)) zero_attribute(&a_);
      break;
  }
  write_state();
}

// The masks take away what a colour or escape sequence may have switched on. Reverse and
// underline are included because ESC [ 7 m and ESC [ 4 m set them too, and those masks promise
// that the attribute never shows.
void Normalizer::after_sequence() {
  if (on(kMangleBold)) a_.bold = 0;
  if (on(kMangleBlink)) a_.blink = 0;
  if (on(kMangleReverse)) a_.reverse = 0;
  if (on(kMangleUnderline)) a_.underline = 0;
  if (on(kMangleColor)) a_.fg = a_.bg = 0;
  write_state();
}

// A ^C reset also ends bold and blink, unlike the reset of ^X, which clears the colours only.
// Reverse, underline, italic and the alternate character set stay.
void Normalizer::reset_mirc(bool foreground) {
  if (foreground) a_.fg = 0;
  a_.bg = 0;
  a_.bold = 0;
  a_.blink = 0;
}

// After ^C:  4   4,12   ,12   99   ~X   -1   (anything else resets)
void Normalizer::mirc_color(const char *&p) {
  if (*p == '\x03') p++;
  int number = 0;
  int used = read_mirc_number(p, fg_x_color_conv, &number);
  if (used) {
    p += used;
    if (number != 99) a_.fg = fg_x_color_conv.word[number];
    // The comma belongs to the code only when a number follows. "4,12" sets palette colours 196
    // and 21 and uses four characters; in "4,x" the text goes on with ",x".
    if (*p == ',' && (used = read_mirc_number(p + 1, bg_x_color_conv, &number))) {
      p += 1 + used;
      if (number != 99) a_.bg = bg_x_color_conv.word[number];
    }
    return;
  }
  if (*p == ',' && (used = read_mirc_number(p + 1, bg_x_color_conv, &number))) {
    p += 1 + used;
    if (number != 99) a_.bg = bg_x_color_conv.word[number];
    return;
  }
  if (*p == '~' && p[1]) {
    int length = 0;
    int32_t x = take_char(p + 1, &length);
    p += 1 + length;
    int index = x - '0';
    if (index < 0 || index > 127) {
      a_.fg = color_word(kColor256, 252);
      return;
    }
    int pc = vl_user_color.entry[index];
    // An entry of 31 is 15 + 1 * 16: foreground 15 becomes ^C colour 0 and background 1 becomes ^C
    // colour 2. Background bits of zero leave the old background alone.
    a_.fg = fg_x_color_conv.word[vl_dos2mirc[pc & 15]];
    if (pc & 0x70) a_.bg = bg_x_color_conv.word[vl_dos2mirc[(pc >> 4) & 7]];
    return;
  }
  if (*p == '-' && p[1] == '1') {
    p += 2;
    reset_mirc(true);
    return;
  }
  reset_mirc(true);
}

// After ^X{:  #RRGGBB}   RRGGBB,#RRGGBB}   #,RRGGBB}   (the closing brace is optional)
bool Normalizer::braced_color(const char *&p) {
  // Works on q and moves p only on success. On failure extended_color clears both colours, and the
  // text goes on from the brace.
  const char *q = p + 1;
  uint32_t fg = 0, bg = 0;
  bool have_fg = false, have_bg = false;
  if (*q == '#') q++;
  if (*q == ',') {
    q++;
    if (*q == '#') q++;
    if (!read_six_hex(q, &bg)) return false;
    q += 6;
    have_bg = true;
  } else {
    if (!read_six_hex(q, &fg)) return false;
    q += 6;
    have_fg = true;
    if (*q == ',') {
      const char *r = q + 1;
      if (*r == '#') r++;
      // A bad second colour does not undo the first: "{#FF0000,zz}" sets the foreground and leaves
      // ",zz}" as text.
      if (read_six_hex(r, &bg)) {
        q = r + 6;
        have_bg = true;
      }
    }
  }
  if (*q == '}') q++;
  if (have_fg) a_.fg = color_word(kColorRgb, fg);
  if (have_bg) a_.bg = color_word(kColorRgb, bg);
  p = q;
  return true;
}

// After ^X:  C4   C4,1F   ,1F   #RRGGBB   #RRGGBB,#RRGGBB   {...}   -1   (anything else resets)
void Normalizer::extended_color(const char *&p) {
  if (*p == '\x18') p++;
  uint32_t value = 0;
  int used = 0;
  if (*p == '{') {
    if (!braced_color(p)) a_.fg = a_.bg = 0;
    return;
  }
  if (*p == '#') {
    // On failure p stays at the '#', so a word such as "#channel" after ^X is shown in full, with
    // both colours cleared.
    if (!read_six_hex(p + 1, &value)) {
      a_.fg = a_.bg = 0;
      return;
    }
    a_.fg = color_word(kColorRgb, value);
    p += 7;
    if (*p == ',') {
      const char *q = p + 1;
      if (*q == '#') q++;
      if (read_six_hex(q, &value)) {
        a_.bg = color_word(kColorRgb, value);
        p = q + 6;
      }
    }
    return;
  }
  if ((used = read_hex_color(p, &value))) {
    a_.fg = color_word(kColor256, value);
    p += used;
    if (*p == ',' && (used = read_hex_color(p + 1, &value))) {
      a_.bg = color_word(kColor256, value);
      p += 1 + used;
    }
    return;
  }
  if (*p == ',' && (used = read_hex_color(p + 1, &value))) {
    a_.bg = color_word(kColor256, value);
    p += 1 + used;
    return;
  }
  if (*p == '-' && p[1] == '1') p += 2;
  a_.fg = a_.bg = 0;
}

void Normalizer::select_rendition(const int *params, int count) {
  // Numbers apply from left to right, each to the state the earlier ones left. ESC [ m arrives as
  // the single number 0 and so resets everything.
  for (int i = 0; i < count; i++) {
    int n = params[i];
    if (n == 38 || n == 48) {
      uint32_t *target = n == 38 ? &a_.fg : &a_.bg;
      if (i + 1 >= count) continue;
      int selector = params[i + 1];
      // 38;5;196 uses two numbers after the 38, and 38;2;R;G;B uses four; the checks against count
      // keep the reads inside the numbers given. Values are cut to their low 8 bits.
      if (selector == 5 && i + 2 < count) {
        *target = color_word(kColor256, params[i + 2] & 255);
        i += 2;
      } else if (selector == 2 && i + 4 < count) {
        uint32_t rgb =
            ((params[i + 2] & 255) << 16) | ((params[i + 3] & 255) << 8) | (params[i + 4] & 255);
        *target = color_word(kColorRgb, rgb);
        i += 4;
      } else {
        i += 1;  // an unknown or short selector: skip the selector only
      }
      continue;
    }
    if (n == 0) {
      zero_attribute(&a_);
    } else if (n == 1) {
      a_.bold = 1;
    } else if (n == 4) {
      a_.underline = 1;
    } else if (n == 5 || n == 26) {
      a_.blink = 1;
    } else if (n == 6 || n == 25) {
      a_.blink = 0;
    } else if (n == 7) {
      a_.reverse = 1;
    } else if (n == 21 || n == 22) {
      a_.bold = 0;
    } else if (n == 24) {
      a_.underline = 0;
    } else if (n == 27) {
      a_.reverse = 0;
    } else if (n >= 30 && n <= 37) {
      // Bold already on picks the bright half: 1;31 gives colour 9, while 31;1 gives colour 1,
      // because the colour is fixed when its number is read. Backgrounds depend on blink in the
      // same way.
      a_.fg = color_word(kColor16, a_.bold ? n - 22 : n - 30);
    } else if (n == 39) {
      a_.fg = 0;
    } else if (n >= 40 && n <= 47) {
      a_.bg = color_word(kColor16, a_.blink ? n - 32 : n - 40);
    } else if (n == 49) {
      a_.bg = 0;
    } else if (n >= 90 && n <= 97) {
      a_.fg = color_word(kColor16, n - 82);
    } else if (n >= 100 && n <= 107) {
      a_.bg = color_word(kColor16, n - 92);
    }
  }
}

// After ESC [:  1;31m   5C   (up to ten numbers; another final character stays as text)
void Normalizer::control_sequence(const char *&p) {
  constexpr int kMaxParams = 10;
  constexpr int kParamCap = 1000000;  // keeps a long digit run from overflowing
  int params[kMaxParams] = {};
  int last = 0;
  for (;;) {
    while (is_digit(*p)) {
      if (params[last] < kParamCap) params[last] = params[last] * 10 + (*p - '0');
      p++;
    }
    // The last slot takes no further separator: at the tenth ';' the loop ends, that ';' counts as
    // the final character and the sequence has no effect, with the rest left as text.
    if (*p == ';' && last < kMaxParams - 1) {
      last++;
      p++;
      continue;
    }
    break;
  }
  char final = *p;
  if (final == 'C' || final == 'a') {
    p++;
    int n = params[0] > 256 ? 256 : params[0];
    if (n && !on(kMangleNdSpace)) {
      out_.append(n, '\x13');
      column_ += n;
    }
  } else if (final == 'm') {
    p++;
    select_rendition(params, last + 1);
  }
}

// Called with p just behind the ESC; what it steps over leaves no output apart from the ^S
// characters of a cursor move. A G, P or ] sequence without its end mark takes the rest of the
// text, and the tests of *p before each step keep p from passing the NUL.
void Normalizer::escape(const char *&p) {
  switch (*p) {
    case '[':
      p++;
      control_sequence(p);
      break;
    case '#':
    case '$':
    case '(':
    case ')':
    case '*':
    case '+':
    case '@':  // character-set designations: one argument character
      p++;
      if (*p) {
        int length = 0;
        take_char(p, &length);
        p += length;
      }
      break;
    case 'G':
      while (*p && *p != ':') p++;
      if (*p) p++;
      break;
    case 'P':  // device control string, ended by ESC (and the usual backslash after it)
      p++;
      while (*p && *p != '\x1b') p++;
      if (*p) p++;
      if (*p == '\\') p++;
      break;
    case ']':  // operating system command, ended by a bell
      while (*p && *p != '\x07') p++;
      if (*p) p++;
      break;
    default:  // the ESC alone is dropped
      break;
  }
}

std::string Normalizer::run(const char *str) {
  out_.reserve(strlen(str) + 192);
  const char *p = str;
  for (;;) {
    // Printable ASCII, most of any text, goes through as it stands, one column a character.
    const char *plain = p;
    while (static_cast<unsigned char>(*p) >= 0x20 && static_cast<unsigned char>(*p) < 0x7F) p++;
    if (p != plain && !on(kMangleOther)) {
      out_.append(plain, static_cast<size_t>(p - plain));
      column_ += static_cast<int>(p - plain);
    }
    int length = 0;
    int32_t cp = take_char(p, &length);
    if (cp == 0) break;
    const char *here = p;
    p += length;

    // What is left after this test is C1 or a byte below 32 other than newline; together with the
    // C1 branch it keeps the index into ansi_state in range.
    if (cp > 0x9F || (cp >= 32 && cp < 0x80) || cp == 0x0A) {
      ordinary(here, length, cp);
      continue;
    }
    if (cp >= 0x80) {  // C1
      if (on(kMangleUnprintable)) continue;
      if (allow_c1_)
        ordinary(here, length, cp);
      else
        show_reverse(static_cast<char>((cp & 0x1F) | 0x60));
      continue;
    }
    switch (ansi_state[cp]) {
      case kControl:
        // The order decides: a form feed in mode 3 passes even with UNPRINTABLE set, then
        // UNPRINTABLE drops the character, and only NORMALIZE makes it show reversed, 0x01 as 'A'.
        if (logical_ == 3 && cp == 0x0C)
          out_ += static_cast<char>(cp);
        else if (on(kMangleUnprintable))
          ;
        else if (!on(kMangleNormalize))
          out_ += static_cast<char>(cp);
        else
          show_reverse(static_cast<char>((cp & 0x3F) | 0x40));
        break;
      case kBell:
        if (!on(kMangleUnprintable)) out_ += '\x07';
        break;
      case kTab:
        if (!on(kMangleOther)) {
          // Fills up to the next multiple of 8: column 10 gets 6 spaces, column 8 gets a full 8.
          int spaces = 8 - column_ % 8;
          out_.append(spaces, ' ');
          column_ += spaces;
        }
        break;
      case kNonDestructiveSpace:
        if (!on(kMangleNdSpace) && !on(kMangleOther)) out_ += '\x13';
        break;
      case kCarriageReturn:
        if (!on(kMangleUnprintable) && !on(kMangleNormalize)) ordinary(here, length, cp);
        break;
      case kToggle:
        if (!on(kMangleUnprintable)) toggle(cp);
        break;
      case kMircColor:
      case kExtendedColor:
        if (on(kMangleUnprintable)) break;
        // With neither NORMALIZE nor COLOR the code passes unread and its digits follow as plain
        // text, so it can still be interpreted later. With COLOR alone it is parsed so that its
        // digits vanish, and after_sequence() clears the colours it set.
        if (!on(kMangleNormalize) && !on(kMangleColor)) {
          out_ += static_cast<char>(cp);
          break;
        }
        if (cp == 0x03)
          mirc_color(p);
        else
          extended_color(p);
        after_sequence();
        break;
      case kEscape:
        // ESCAPE wins over NORMALIZE: the ESC shows as a reversed '[' and the sequence behind it
        // stays as text.
        if (on(kMangleEscapes)) {
          show_reverse('[');
        } else if (on(kMangleNormalize)) {
          escape(p);
          after_sequence();
        } else if (!on(kMangleUnprintable)) {
          out_ += '\x1b';
        }
        break;
    }
  }
  // Mode 0 ends the text with an all-off record, even if no attribute was used, so that its
  // attributes do not run on into text placed after it.
  if (logical_ == 0) {
    zero_attribute(&a_);
    write_state();
  }
  // A member is not moved out on return without the explicit std::move. out_ is then in an
  // unspecified state, so a Normalizer serves for one run().
  return std::move(out_);
}

// ---- Mangle keywords ----------------------------------------------------------------------------

enum class MangleOp { kSet, kClear, kAssign };

// kSet adds the bits to the mask and kClear takes them away; kAssign replaces the whole mask, so
// items before ALL or NONE lose their effect.
struct MangleKeyword {
  const char *name;
  size_t prefix;  // the characters an item must share with the name
  int bits;
  MangleOp op;
};

// Matching order: the first keyword whose prefix an item begins with wins.
constexpr MangleKeyword mangle_keywords[] = {
    {"ALL_OFF", 4, kMangleAllOff, MangleOp::kSet},
    {"-ALL_OFF", 5, kMangleAllOff, MangleOp::kClear},
    {"ALL", 3, kMangleAll, MangleOp::kAssign},
    {"-ALL", 4, 0, MangleOp::kAssign},
    {"ALT_CHAR", 3, kMangleAltChar, MangleOp::kSet},
    {"-ALT_CHAR", 4, kMangleAltChar, MangleOp::kClear},
    {"ANSI", 2, kMangleNormalize, MangleOp::kSet},
    {"-ANSI", 3, kMangleNormalize, MangleOp::kClear},
    {"BLINK", 2, kMangleBlink, MangleOp::kSet},
    {"-BLINK", 3, kMangleBlink, MangleOp::kClear},
    {"BOLD", 2, kMangleBold, MangleOp::kSet},
    {"-BOLD", 3, kMangleBold, MangleOp::kClear},
    {"COLOR", 1, kMangleColor, MangleOp::kSet},
    {"-COLOR", 2, kMangleColor, MangleOp::kClear},
    {"ESCAPE", 1, kMangleEscapes, MangleOp::kSet},
    {"-ESCAPE", 2, kMangleEscapes, MangleOp::kClear},
    {"ND_SPACE", 2, kMangleNdSpace, MangleOp::kSet},
    {"-ND_SPACE", 3, kMangleNdSpace, MangleOp::kClear},
    {"NORMALIZE", 3, kMangleNormalize, MangleOp::kSet},
    {"-NORMALIZE", 4, kMangleNormalize, MangleOp::kClear},
    {"NONE", 4, 0, MangleOp::kAssign},
    {"OTHER", 2, kMangleOther, MangleOp::kSet},
    {"-OTHER", 3, kMangleOther, MangleOp::kClear},
    {"REVERSE", 2, kMangleReverse, MangleOp::kSet},
    {"-REVERSE", 3, kMangleReverse, MangleOp::kClear},
    {"UNDERLINE", 3, kMangleUnderline, MangleOp::kSet},
    {"-UNDERLINE", 4, kMangleUnderline, MangleOp::kClear},
    {"UNPRINTABLE", 3, kMangleUnprintable, MangleOp::kSet},
    {"-UNPRINTABLE", 4, kMangleUnprintable, MangleOp::kClear},
};

// The names of the canonical text, in its order.
constexpr struct {
  int bit;
  const char *name;
} mangle_names[] = {
    {kMangleEscapes, "ESCAPE"},  {kMangleNormalize, "NORMALIZE"},     {kMangleColor, "COLOR"},
    {kMangleReverse, "REVERSE"}, {kMangleUnderline, "UNDERLINE"},     {kMangleBold, "BOLD"},
    {kMangleBlink, "BLINK"},     {kMangleAltChar, "ALT_CHAR"},        {kMangleNdSpace, "ND_SPACE"},
    {kMangleAllOff, "ALL_OFF"},  {kMangleUnprintable, "UNPRINTABLE"}, {kMangleOther, "OTHER"},
};

int apply_mangle_item(const char *item, int mask) {
  for (const MangleKeyword &keyword : mangle_keywords) {
    // Only the first prefix characters are compared, so a longer or misspelt ending still matches.
    // ALL_OFF has to stand before ALL, whose three letters it also begins with.
    if (my_strnicmp(item, keyword.name, keyword.prefix)) continue;
    switch (keyword.op) {
      case MangleOp::kSet:
        return mask | keyword.bits;
      case MangleOp::kClear:
        return mask & ~keyword.bits;
      case MangleOp::kAssign:
        return keyword.bits;
    }
  }
  return mask;
}

}  // namespace

// ---- Records ------------------------------------------------------------------------------------

size_t write_internal_attribute(char *output, size_t output_size, attributes *old,
                                const attributes *a) {
  // Asks for one byte more than the record, for the NUL. A buffer that is too small gets nothing
  // and *old stays as it was. A record holds the full state and is written even when it equals
  // *old.
  if (output_size < kAttributeRecordSize + 1) return 0;
  make_record(output, *a);
  output[kAttributeRecordSize] = 0;
  *old = *a;
  return kAttributeRecordSize;
}

// Only the changes are written, so text that already is in the new state stays as it is. A state
// that keeps a background after everything else went off cannot say it with ^O, so the flags that
// were on are toggled off, and ^X-1 clears an old background the new state no longer has.
size_t write_quend_attributes(char *output, size_t output_size, attributes *old,
                              const attributes *a) {
  std::string text;
  if (!has_flags(*a) && a->fg == 0) {
    if (a->bg == 0) {
      if (!is_all_off(*old)) text += '\x0f';
    } else {
      // ^X-1 comes first to remove an old foreground; after the background it would erase that as
      // well.
      if (!(old->fg == 0 && old->bg == a->bg)) {
        text += "\x18-1";
        append_quend_bg(text, a->bg);
      }
      append_quend_toggles(text, *old, *a);
    }
  } else {
    if (old->fg != a->fg || old->bg != a->bg) {
      // With no new foreground, append_quend_fg writes ^X-1 itself, so this extra one is needed
      // only when there is a foreground to set.
      if (a->bg == 0 && old->bg != 0 && a->fg != 0) text += "\x18-1";
      append_quend_fg(text, a->fg);
      append_quend_bg(text, a->bg);
    }
    append_quend_toggles(text, *old, *a);
  }
  return store_text(output, output_size, text, old, a);
}

size_t ignore_attributes(char *, size_t, attributes *, const attributes *) {
  return 0;
}

// Accepts a pointer to the mark or to the flag byte behind it, and numbytes tells how many bytes
// to skip: 12 or 11.
int read_internal_attribute(const char *pointer, attributes *a, int *numbytes) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(pointer);
  int skipped = 0;
  if (*p == kAttributeMark) {
    p++;
    skipped = 1;
  }
  // The bytes are checked before *a is changed. A NUL lacks the top bit, so a record cut off by
  // the end of the text fails here before the scan passes it.
  for (int i = 0; i < kAttributeRecordSize - 1; i++)
    if (!(p[i] & 0x80)) return -1;
  int flags = p[0];
  a->reverse = (flags & kAttrFlagReverse) != 0;
  a->bold = (flags & kAttrFlagBold) != 0;
  a->blink = (flags & kAttrFlagBlink) != 0;
  a->underline = (flags & kAttrFlagUnderline) != 0;
  a->altchar = (flags & kAttrFlagAltchar) != 0;
  a->italic = (flags & kAttrFlagItalic) != 0;
  a->fg = unpack_color(p + 1);
  a->bg = unpack_color(p + 6);
  if (numbytes) *numbytes = skipped + kAttributeRecordSize - 1;
  return 0;
}

int copy_internal_attribute(const char *input, char *output, size_t output_size, int *numbytes) {
  attributes a;
  int length = 0;
  if (read_internal_attribute(input, &a, &length) < 0) return -1;
  size_t n = static_cast<size_t>(length) < output_size ? length : output_size;
  memcpy(output, input, n);
  if (numbytes) *numbytes = static_cast<int>(n);
  return 0;
}

void zero_attribute(attributes *a) {
  *a = attributes{};
}

const char *all_off() {
  static char record[kAttributeRecordSize + 1];
  // The mark in the first byte is nonzero, so it also tells that the record was built. Callers
  // share this one static buffer and must not free it.
  if (!record[0]) make_record(record, attributes{});
  return record;
}

// ---- Mangle keywords ----------------------------------------------------------------------------

int parse_mangle(const char *value, int nvalue, char **rv) {
  if (!value) {
    if (rv) *rv = nullptr;
    return 0;
  }
  char *copy = nullptr;
  // The splitters take writable text and value is const, so they work on a copy, which is cut
  // first into words and then at commas.
  malloc_strcpy(&copy, value);
  char *rest = copy;
  while (char *word = universal_next_arg_count(rest, &rest, 1, 1, 1, "\"")) {
    char *items = word;
    while (*items) {
      char *item = next_in_comma_list(items, &items);
      if (*item) nvalue = apply_mangle_item(item, nvalue);
    }
  }
  new_free(&copy);

  // The names come from the final mask in table order, so the text does not depend on how value
  // was written. The pointer that rv held before is overwritten, not freed; the new string belongs
  // to the caller.
  if (rv) {
    std::string names;
    for (const auto &entry : mangle_names) {
      if (!(nvalue & entry.bit)) continue;
      if (!names.empty()) names += ' ';
      names += entry.name;
    }
    *rv = nullptr;
    malloc_strcpy(rv, names.c_str());
  }
  return nvalue;
}

// ---- Normalising --------------------------------------------------------------------------------

char *new_normalize_string(const char *str, int logical, int mangle) {
  Normalizer normalizer(logical, mangle);
  std::string text = normalizer.run(str);
  // The text is copied by its length and ended with two NULs. The caller owns the result.
  char *result = static_cast<char *>(new_malloc(text.size() + 2));
  memcpy(result, text.data(), text.size());
  result[text.size()] = 0;
  result[text.size() + 1] = 0;
  return result;
}

// Turns records back into control characters. Starting from an all-off state, each record is
// compared with the one before, so the second of two equal records in a row adds nothing.
char *denormalize_string(const char *str) {
  char *result = nullptr;
  if (!str) return malloc_strcpy(&result, "<denormalize_string was called with NULL>");
  std::string text;
  attributes old{};
  for (const char *p = str; *p;) {
    attributes a;
    int length = 0;
    // A mark without eleven valid bytes behind it is copied as an ordinary character.
    if (*p == kAttributeMark && read_internal_attribute(p, &a, &length) == 0) {
      char buf[64];
      text.append(buf, write_quend_attributes(buf, sizeof(buf), &old, &a));
      p += length;
    } else {
      text += *p++;
    }
  }
  return malloc_strcpy(&result, text.c_str());
}

// Drops the records only; other control characters in the text, such as a bell or ^S, stay.
char *normalized_string_to_plain_text(const char *str) {
  char *result = nullptr;
  if (!str) return malloc_strcpy(&result, "<normalized_string_to_plain_text was called with NULL>");
  std::string text;
  for (const char *p = str; *p;) {
    attributes a;
    int length = 0;
    if (*p == kAttributeMark && read_internal_attribute(p, &a, &length) == 0)
      p += length;
    else
      text += *p++;
  }
  return malloc_strcpy(&result, text.c_str());
}

// ---- Drawing ------------------------------------------------------------------------------------

namespace {

void send_escape_text(const char *text) {
  if (!putchar_x) return;
  for (const char *p = text; *p; p++) putchar_x(static_cast<unsigned char>(*p));
}

// One colour of a state. `bright` picks the terminal's bold colour operation (bold for the
// foreground, blink for the background) when SET BROKEN_AIXTERM asks for it.
void send_color(uint32_t word, bool background, bool bright) {
  uint32_t value = word & 0xFFFFFF;
  char text[32];
  switch (color_kind(word)) {
    case kColorNone:
      return;
    case kColor16: {
      auto set = background ? (bright ? term_set_bold_background : term_set_background)
                            : (bright ? term_set_bold_foreground : term_set_foreground);
      if (set) set(static_cast<uint8_t>(value & 0x0F));
      return;
    }
    case kColorMirc:
      panic(1, "I don't support ^C colors internally just yet");
    case kColor256:
      snprintf(text, sizeof(text), background ? "\x1b[48;5;%dm" : "\x1b[38;5;%dm",
               static_cast<int>(value & 0xFF));
      break;
    case kColorRgb:
      snprintf(text, sizeof(text), background ? "\x1b[48;2;%d;%d;%dm" : "\x1b[38;2;%d;%d;%dm",
               static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
               static_cast<int>(value & 0xFF));
      break;
    default:
      return;
  }
  send_escape_text(text);
}

void call_if_present(void (*operation)()) {
  if (operation) operation();
}

}  // namespace

// Draws a full state, not a change: everything goes off first, then what is set comes on. The
// colours follow last, since switching all attributes off may reset them as well.
void term_attribute(const attributes *a) {
  call_if_present(term_all_off);
  if (a->reverse) call_if_present(term_standout_on);
  if (a->bold) call_if_present(term_bold_on);
  if (a->blink) call_if_present(term_blink_on);
  if (a->underline) call_if_present(term_underline_on);
  if (a->altchar) call_if_present(term_altcharset_on);
  if (a->italic) call_if_present(term_italics_on);
  if (x_debug & kXdebugNoColor) return;
  // The setting ties brightness to the attributes: bold selects the bold foreground operation,
  // blink the bold background one. It affects 16-colour words only.
  bool aixterm = get_int_var(BROKEN_AIXTERM_VAR) != 0;
  send_color(a->fg, false, a->bold && aixterm);
  send_color(a->bg, true, a->blink && aixterm);
}
