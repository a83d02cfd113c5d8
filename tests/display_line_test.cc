// The display-line encoding: record bytes, normalisation, quend output, mangle keywords.
#include "display_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "alloc.h"
#include "dstring.h"
#include "irc.h"
#include "panic.h"
#include "parse.h"
#include "screen.h"
#include "sessionlog.h"
#include "vars.h"

namespace {

// Value-initialising first leaves each flag and colour a case doesn't name at 0, so a whole state
// can be compared. A colour word of 0 means no colour is set.
attributes state(uint32_t fg = 0, uint32_t bg = 0) {
  attributes a{};
  a.fg = fg;
  a.bg = bg;
  return a;
}

attributes bold_state(uint32_t fg = 0, uint32_t bg = 0) {
  attributes a = state(fg, bg);
  a.bold = 1;
  return a;
}

// No colour arguments are needed here: the normaliser cases use this state only around a control
// character that is shown as a printable letter in reverse.
attributes reverse_state() {
  attributes a{};
  a.reverse = 1;
  return a;
}

// Compares member by member rather than with memcmp, so padding bytes could not make equal states
// differ. A member added to attributes has to be added here too, or the round-trip tests would not
// notice losing it.
bool same(const attributes &x, const attributes &y) {
  return x.reverse == y.reverse && x.bold == y.bold && x.blink == y.blink &&
         x.underline == y.underline && x.altchar == y.altchar && x.italic == y.italic &&
         x.fg == y.fg && x.bg == y.bg;
}

// The kind of colour is packed into the word along with its number, so colour 0 of a palette
// differs from no colour at all. The bytes expected in RecordBytes show the layout: 196 becomes
// 0x030000C4, and the 24-bit colour 0x123456 becomes 0x04123456.
uint32_t c256(uint32_t n) {
  return color_word(kColor256, n);
}
uint32_t c16(uint32_t n) {
  return color_word(kColor16, n);
}
uint32_t rgb(uint32_t n) {
  return color_word(kColorRgb, n);
}

// The record of a state, as the normaliser writes it.
std::string R(const attributes &a) {
  // Both states may be equal, as they are for kOff, and a full record is still written: it holds
  // the whole new state, not the change from the old one. That is why the old state can be a
  // throwaway here.
  char buf[16];
  attributes old{};
  EXPECT_EQ(write_internal_attribute(buf, sizeof(buf), &old, &a), 12u);
  return std::string(buf, 12);
}

// Initialised before main runs, so R has to work without the fixture's SetUp. A line normalised in
// mode 0 ends with this record, which is why it closes most of the expected strings.
const std::string kOff = R(attributes{});

// Takes ownership: the text is copied into a std::string and then released with new_free, so
// callers must not use the pointer again. A null pointer turns into a visible marker, so a failed
// comparison prints instead of crashing.
std::string take(char *text) {
  std::string s = text ? text : "<null>";
  new_free(&text);
  return s;
}

// The input goes through c_str(), so a case cannot contain a NUL byte: the text would end there.
std::string normalize(const std::string &in, int logical, int mangle) {
  return take(new_normalize_string(in.c_str(), logical, mangle));
}

class DisplayLine : public ::testing::Test {
 protected:
  // Runs before each test, so the settings exist before a test sets one or the normaliser consults
  // one.
  void SetUp() override { init_variables_stage1(); }
};

// ---- Records ------------------------------------------------------------------------------------

TEST_F(DisplayLine, RecordBytes) {
  // The first byte after 0x06 holds the flags, and the fg and bg words follow in five bytes each,
  // seven bits to a byte, highest bits first. Each of these bytes has its top bit set, so none can
  // be NUL or pass for ASCII text. For 196 the word 0x030000C4 splits into 0, 0x18, 0, 1 and 0x44,
  // giving 80 98 80 81 C4.
  attributes every_flag{1, 1, 1, 1, 1, 1, 0, 0};
  struct Case {
    const char *name;
    attributes a;
    std::string bytes;
  } cases[] = {
      {"all off", state(), "\x06\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80"},
      {"bold", bold_state(), "\x06\x82\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80"},
      {"every flag", every_flag, "\x06\xBF\x80\x80\x80\x80\x80\x80\x80\x80\x80\x80"},
      {"256-colour 196 foreground", state(c256(196)),
       "\x06\x80\x80\x98\x80\x81\xC4\x80\x80\x80\x80\x80"},
      {"24-bit background", state(0, rgb(0x123456)),
       "\x06\x80\x80\x80\x80\x80\x80\x80\xA0\xC8\xE8\xD6"},
      {"top four bits", state(0xF0000000u), "\x06\x80\x8F\x80\x80\x80\x80\x80\x80\x80\x80\x80"},
  };
  for (const Case &c : cases) {
    char buf[16] = {};
    // The old state is bold with a colour, unlike any of the cases, so the later check that old
    // equals the new state cannot pass by accident.
    attributes old = bold_state(c16(3));
    ASSERT_EQ(write_internal_attribute(buf, sizeof(buf), &old, &c.a), 12u) << c.name;
    EXPECT_EQ(std::string(buf, 12), c.bytes) << c.name;
    // The writer also terminates the text, so it needs room for 13 bytes although it returns 12.
    EXPECT_EQ(buf[12], 0) << c.name;
    EXPECT_TRUE(same(old, c.a)) << c.name << ": old takes the new state";

    attributes back{};
    int used = 0;
    ASSERT_EQ(read_internal_attribute(c.bytes.c_str(), &back, &used), 0) << c.name;
    EXPECT_EQ(used, 12) << c.name;
    EXPECT_TRUE(same(back, c.a)) << c.name;
    // A caller that has already consumed the 0x06 may pass the rest. The count then covers only
    // the bytes read from there, 11, so adding it to the pointer passed in lands just after the
    // record in both cases.
    ASSERT_EQ(read_internal_attribute(c.bytes.c_str() + 1, &back, &used), 0) << c.name;
    EXPECT_EQ(used, 11) << c.name << ": read from just after the 0x06";
  }
}

TEST_F(DisplayLine, RecordEdges) {
  // Twelve bytes hold the record but not its terminator, so the write is refused. The old state
  // must then stay as it was, or the caller would believe that a change had been written.
  char small[12];
  attributes old = state(), bold = bold_state();
  EXPECT_EQ(write_internal_attribute(small, sizeof(small), &old, &bold), 0u);
  EXPECT_EQ(old.bold, 0) << "nothing written, nothing taken over";

  attributes a;
  const std::string good = R(bold_state());
  std::string broken = good;
  // An 'x' is 0x78, without the top bit that each byte after the 0x06 carries, so the reader
  // rejects the record instead of decoding text as colours.
  broken[7] = 'x';
  EXPECT_EQ(read_internal_attribute(broken.c_str(), &a, nullptr), -1);
  EXPECT_EQ(read_internal_attribute(good.substr(0, 8).c_str(), &a, nullptr), -1) << "cut short";

  char copy[16] = {};
  int n = 0;
  EXPECT_EQ(copy_internal_attribute(good.c_str(), copy, sizeof(copy), &n), 0);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(std::string(copy, 12), good);
  EXPECT_EQ(copy_internal_attribute(broken.c_str(), copy, sizeof(copy), &n), -1);

  EXPECT_EQ(std::string(all_off()), kOff);
}

// ---- Normalising --------------------------------------------------------------------------------

struct NormalizeCase {
  const char *name;
  std::string in;
  // Selects the form of the output: 0 writes records and a closing all-off record, 1 writes quend
  // control characters, 2 drops attributes, and 3 writes records without the closing one. Anything
  // else panics, as InvalidModePanics checks with 4.
  int logical;
  // A mask of kMangle bits. With 0, colour codes and escapes pass through raw, though the closing
  // record of mode 0 is still added.
  int mangle;
  std::string out;
};

// Colour codes take only the digits that form a valid number, and the rest stays as text. "17" is
// too large, so ^C takes the 1 and leaves "7". In "5,30" the background takes the 3 and leaves
// "0", although 30 is accepted as a foreground. A code writes a record even when it changes
// nothing, as the ^C99 case shows.
TEST_F(DisplayLine, NormalizesColours) {
  const int N = kMangleNormalize;
  // Literals are split after a hex escape wherever a hex digit follows, because C++ lets \x take
  // as many digits as it can: "\x03" joined to "4" in one literal would be the single character
  // 0x34.
  const NormalizeCase cases[] = {
      {"bold word",
       "\x02"
       "bold\x02",
       0, N, R(bold_state()) + "bold" + kOff + kOff},
      {"^C fg and bg",
       "\x03"
       "4,12x",
       0, N, R(state(c256(196), c256(21))) + "x" + kOff},
      {"^C17 takes one digit",
       "\x03"
       "17",
       0, N, R(state(c256(16))) + "7" + kOff},
      {"^C05 two digits",
       "\x03"
       "05,05x",
       0, N, R(state(c256(88), c256(88))) + "x" + kOff},
      {"^C99 changes nothing",
       "\x03"
       "4\x03"
       "99x",
       0, N, R(state(c256(196))) + R(state(c256(196))) + "x" + kOff},
      {"^C99 background",
       "\x03"
       "4,99x",
       0, N, R(state(c256(196))) + "x" + kOff},
      {"^C30 is an ANSI colour",
       "\x03"
       "30x",
       0, N, R(state(c256(0))) + "x" + kOff},
      {"^C5,30 background has no 30",
       "\x03"
       "5,30x",
       0, N, R(state(c256(88), c256(28))) + "0x" + kOff},
      {"^C background alone",
       "\x03"
       ",12x",
       0, N, R(state(0, c256(21))) + "x" + kOff},
      {"comma without number stays",
       "\x03"
       "4,x",
       0, N, R(state(c256(196))) + ",x" + kOff},
      {"doubled ^C",
       "\x03\x03"
       "4x",
       0, N, R(state(c256(196))) + "x" + kOff},
      {"^C alone resets colours bold blink",
       "\x02\x03"
       "4a\x03"
       "b",
       0, N, R(bold_state()) + R(bold_state(c256(196))) + "a" + kOff + "b" + kOff},
      {"^C-1 resets",
       "\x03"
       "4,4\x03-1x",
       0, N, R(state(c256(196), c256(196))) + kOff + "x" + kOff},
      {"^C~ with background", "\x03~lx", 0, N, R(state(c256(231), c256(18))) + "x" + kOff},
      {"^C~ without background", "\x03~{x", 0, N, R(state(c256(51))) + "x" + kOff},
      {"^C~ below the table", "\x03~ x", 0, N, R(state(c256(252))) + "x" + kOff},
      {"^X hex pair",
       "\x18"
       "C4x",
       0, N, R(state(c256(0xC4))) + "x" + kOff},
      {"^X fg and bg",
       "\x18"
       "C4,1Fx",
       0, N, R(state(c256(0xC4), c256(0x1F))) + "x" + kOff},
      {"^X one digit",
       "\x18"
       "7zx",
       0, N, R(state(c256(7))) + "zx" + kOff},
      {"^X background alone",
       "\x18"
       ",0Ax",
       0, N, R(state(0, c256(0x0A))) + "x" + kOff},
      {"^X 24-bit", "\x18#FF8000x", 0, N, R(state(rgb(0xFF8000))) + "x" + kOff},
      {"^X 24-bit both", "\x18#FF8000,#000080x", 0, N,
       R(state(rgb(0xFF8000), rgb(0x80))) + "x" + kOff},
      {"^X braced both", "\x18{abcdef,#123456}x", 0, N,
       R(state(rgb(0xABCDEF), rgb(0x123456))) + "x" + kOff},
      {"^X braced background", "\x18{#,102030}x", 0, N, R(state(0, rgb(0x102030))) + "x" + kOff},
      {"^X short 24-bit resets",
       "\x18"
       "4\x18#12345x",
       0, N, R(state(c256(4))) + kOff + "#12345x" + kOff},
      {"^X-1 resets",
       "\x18"
       "4\x18-1x",
       0, N, R(state(c256(4))) + kOff + "x" + kOff},
      {"doubled ^X",
       "\x18\x18"
       "C4x",
       0, N, R(state(c256(0xC4))) + "x" + kOff},
      {"COLOR strips",
       "\x03"
       "4red",
       0, kMangleColor, kOff + "red" + kOff},
      {"colour codes kept raw",
       "\x03"
       "4red",
       0, 0,
       "\x03"
       "4red" +
           kOff},
      {"quend colours",
       "\x03"
       "4,12x",
       1, N,
       "\x18"
       "C4\x18,15x"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells
  // which row failed.
  for (const NormalizeCase &c : cases)
    EXPECT_EQ(normalize(c.in, c.logical, c.mangle), c.out) << c.name;
}

// An escape sequence is consumed up to its final byte and followed by a record, even if it set
// nothing, so "\x1b[2JX" yields an all-off record and "JX". At most ten parameters are read: with
// eleven, the tenth semicolon is taken as the final byte, so nothing is applied and ";1m" stays as
// text.
TEST_F(DisplayLine, NormalizesEscapesAndControls) {
  const int N = kMangleNormalize;
  // Blink brightens a background as bold brightens a foreground: 41 alongside 5 gives colour 9
  // rather than 1. The BOLD mask case shows that the brightened foreground stays even when the
  // bold flag itself is removed.
  attributes blink_red = state(0, c16(9));
  blink_red.blink = 1;
  // Tabs are filled by display column, not by byte: "abc" needs five spaces to reach column 8,
  // while one wide character of three bytes fills two columns and needs six. A control character
  // is shown as the letter 0x40 above it, so 0x01 appears as A, and a forward move of 999 is cut
  // to 256.
  const NormalizeCase cases[] = {
      {"bold red", "\x1b[1;31mX", 0, N, R(bold_state(c16(9))) + "X" + kOff},
      {"short 38;2 skips the selector", "\x1b[38;2;1;2mX", 0, N, R(bold_state()) + "X" + kOff},
      {"256 foreground", "\x1b[38;5;456mX", 0, N, R(state(c256(456 & 255))) + "X" + kOff},
      {"24-bit background", "\x1b[48;2;1;2;3mX", 0, N, R(state(0, rgb(0x010203))) + "X" + kOff},
      {"bright background with blink", "\x1b[5;41mX", 0, N, R(blink_red) + "X" + kOff},
      {"bright codes", "\x1b[91;102mX", 0, N, R(state(c16(9), c16(10))) + "X" + kOff},
      {"reset", "\x1b[1m\x1b[mX", 0, N, R(bold_state()) + kOff + "X" + kOff},
      {"other final stays as text", "\x1b[2JX", 0, N, kOff + "JX" + kOff},
      {"eleventh parameter ends it", "\x1b[1;1;1;1;1;1;1;1;1;1;1mX", 0, N, kOff + ";1mX" + kOff},
      {"cursor forward", "\x1b[3CX", 0, N, "\x13\x13\x13" + kOff + "X" + kOff},
      {"cursor forward capped", "\x1b[999a", 0, N, std::string(256, '\x13') + kOff + kOff},
      {"cursor forward removed", "\x1b[3CX", 0, N | kMangleNdSpace, kOff + "X" + kOff},
      {"designation", "\x1b(BX", 0, N, kOff + "X" + kOff},
      {"title string", "\x1b]0;title\x07X", 0, N, kOff + "X" + kOff},
      {"device string", "\x1bPdata\x1b\\X", 0, N, kOff + "X" + kOff},
      {"lone ESC dropped", "\x1bZX", 0, N, kOff + "ZX" + kOff},
      {"ESC at the end", "X\x1b", 0, N, "X" + kOff + kOff},
      {"ESCAPE shows it", "\x1b[1m", 0, kMangleEscapes,
       R(reverse_state()) + "[" + kOff + "[1m" + kOff},
      {"ESC raw without NORMALIZE", "\x1b[1m", 0, 0, "\x1b[1m" + kOff},
      {"ESC dropped as unprintable", "\x1b[1m", 0, kMangleUnprintable, "[1m" + kOff},
      {"REVERSE takes ESC [ 7 m away", "\x1b[7;4mX", 0, N | kMangleReverse | kMangleUnderline,
       kOff + "X" + kOff},
      {"BOLD takes ESC [ 1 m away", "\x1b[1;31mX", 0, N | kMangleBold,
       R(state(c16(9))) + "X" + kOff},
      {"tab to the next stop", "abc\tX", 0, N, "abc     X" + kOff},
      {"tab after a wide character", "\xe4\xb8\xad\tX", 0, N, "\xe4\xb8\xad      X" + kOff},
      {"control in reverse", "\x01", 0, N, R(reverse_state()) + "A" + kOff + kOff},
      {"control raw without NORMALIZE", "a\x01", 0, 0, "a\x01" + kOff},
      {"^L kept in mode 3", "a\x0c", 3, N, "a\x0c"},
      {"^L shown in mode 0", "\x0c", 0, N, R(reverse_state()) + "L" + kOff + kOff},
      {"C1 in reverse", "\xc2\x85", 0, N, R(reverse_state()) + "e" + kOff + kOff},
      {"bell", "a\x07", 0, N, "a\x07" + kOff},
      {"carriage return dropped", "a\rb", 0, N, "ab" + kOff},
      {"carriage return kept", "a\rb", 0, 0, "a\rb" + kOff},
      {"^S kept",
       "a\x13"
       "b",
       0, N,
       "a\x13"
       "b" +
           kOff},
      {"^S removed",
       "a\x13"
       "b",
       0, N | kMangleNdSpace, "ab" + kOff},
      {"newline kept", "a\nb", 0, N, "a\nb" + kOff},
      {"invalid byte as its character",
       "a\xff"
       "b",
       0, N,
       "a\xc3\xbf"
       "b" +
           kOff},
      {"UNPRINTABLE",
       "\x02"
       "a\x07\x03"
       "4b\r\x01\xc2\x85",
       0, kMangleUnprintable, "a4b" + kOff},
      {"OTHER", "ab\tc\x13", 0, kMangleOther, kOff},
      {"BOLD toggles still write", "\x02x\x02", 0, kMangleBold, kOff + "x" + kOff + kOff},
      {"ALL_OFF ignores ^O", "\x02x\x0fy", 0, kMangleAllOff,
       R(bold_state()) + "x" + R(bold_state()) + "y" + kOff},
      {"italics toggle and its mask", "\x10x", 0, N,
       [] {
         // Built in place by a lambda called at once, because the helpers above have no parameter
         // for italics.
         attributes a{};
         a.italic = 1;
         return R(a);
       }() +
           "x" + kOff},
      {"italics masked", "\x10x", 0, kMangleItalics, kOff + "x" + kOff},
      {"quend mode", "\x1b[1mbold\x1b[0m", 1, N,
       "\x02"
       "bold\x0f"},
      {"no attributes mode",
       "\x02"
       "bold\x03"
       "4",
       2, N, "bold"},
      {"mode 3 has no closing record", "\x02x", 3, N, R(bold_state()) + "x"},
  };
  for (const NormalizeCase &c : cases)
    EXPECT_EQ(normalize(c.in, c.logical, c.mangle), c.out) << c.name;
}

TEST_F(DisplayLine, C1CharactersWhenAllowed) {
  set_var_value(ALLOW_C1_CHARS_VAR, "ON", 0);
  EXPECT_EQ(normalize("\xc2\x85", 0, kMangleNormalize), "\xc2\x85" + kOff);
  // The setting is global, so it goes back to OFF: the "C1 in reverse" case expects U+0085 to be
  // shown as a reversed "e".
  set_var_value(ALLOW_C1_CHARS_VAR, "OFF", 0);
}

TEST_F(DisplayLine, InvalidModePanics) {
  EXPECT_FALSE(panic_recovery_point([] { new_normalize_string("x", 4, 0); }));
}

// ---- Quend control characters -------------------------------------------------------------------

TEST_F(DisplayLine, QuendAttributes) {
  // Starting from an empty state, this has to produce all six toggles, which pins the order in
  // which they are written.
  attributes every{1, 1, 1, 1, 1, 1, 0, 0};
  struct Case {
    const char *name;
    // The output depends on both states, since only the difference is written. No code clears one
    // colour alone, so dropping the foreground of (5, 6) resets both with ^X-1 and then writes the
    // background again as ^X,06. Numbers are padded to two digits, which keeps a digit in the text
    // that follows from being read as part of the colour.
    attributes old, a;
    std::string out;
  } cases[] = {
      {"nothing changes", state(), state(), ""},
      {"bold on", state(), bold_state(), "\x02"},
      {"all off", bold_state(c256(3)), state(), "\x0f"},
      {"16 colours", state(), state(c16(3)),
       "\x18"
       "03"},
      {"mIRC colours", state(), state(color_word(kColorMirc, 4), color_word(kColorMirc, 12)),
       "\x03"
       "04\x03,12"},
      {"24-bit and 256", state(), state(rgb(0x102030), c256(0x1F)), "\x18{#102030}\x18,1F"},
      {"background only stays", state(c256(5), c256(6)), state(0, c256(6)), "\x18-1\x18,06"},
      {"24-bit background only", state(), state(0, rgb(0xFF)), "\x18-1\x18{#,0000FF}"},
      {"bold goes, background stays", bold_state(0, c256(6)), state(0, c256(6)), "\x02"},
      {"background goes, foreground stays", state(c256(1), c256(2)), state(c256(1)),
       "\x18-1\x18"
       "01"},
      {"foreground goes, bold stays", bold_state(c256(1)), bold_state(), "\x18-1"},
      {"toggles in order", state(), every, "\x02\x06\x16\x1f\x05\x10"},
  };
  for (const Case &c : cases) {
    char buf[64];
    attributes old = c.old;
    size_t n = write_quend_attributes(buf, sizeof(buf), &old, &c.a);
    // An unchanged state returns length 0, so the string is built from the returned length and not
    // from whatever the buffer holds.
    EXPECT_EQ(std::string(buf, n), c.out) << c.name;
    EXPECT_TRUE(same(old, c.a)) << c.name;
  }

  // A 24-bit foreground takes ten characters, as in "\x18{#102030}", so it cannot fit in three.
  // Leaving old alone lets the caller see that the change is still pending.
  char tiny[3];
  attributes old = state(), a = state(rgb(1));
  EXPECT_EQ(write_quend_attributes(tiny, sizeof(tiny), &old, &a), 0u);
  EXPECT_EQ(old.fg, 0u) << "what does not fit is not written";
}

TEST_F(DisplayLine, DenormalizeAndPlainText) {
  // The ^C4 does not come back as it was typed: normalising turned it into 256-colour number 196,
  // which is written as ^X with the hex pair C4. The second record repeats the bold state, yet
  // only the colour change is written, and the closing record becomes ^O.
  const std::string line = normalize(
      "\x02"
      "a\x03"
      "4b",
      0, kMangleNormalize);
  EXPECT_EQ(take(denormalize_string(line.c_str())),
            "\x02"
            "a\x18"
            "C4b\x0f");
  EXPECT_EQ(take(normalized_string_to_plain_text(line.c_str())), "ab");
  EXPECT_EQ(take(denormalize_string("a\x06z")), "a\x06z") << "a stray 0x06 is copied";
  // Null input gives an allocated message rather than null, so the result is released like any
  // other.
  EXPECT_EQ(take(denormalize_string(nullptr)), "<denormalize_string was called with NULL>");
  EXPECT_EQ(take(normalized_string_to_plain_text(nullptr)),
            "<normalized_string_to_plain_text was called with NULL>");
}

// ---- Mangle keywords ----------------------------------------------------------------------------

TEST_F(DisplayLine, ParseMangle) {
  // A name may be shortened as long as it stays unique: "col" is COLOR, but "al" fits ALL, ALL_OFF
  // and ALT_CHAR and is ignored. Words apply from left to right to the starting mask, a leading
  // minus clears, and the text lists names in a fixed order whatever the order given.
  struct Case {
    const char *value;
    int start;
    // ALL leaves out ESCAPE, UNPRINTABLE and OTHER. With COLOR removed as well, four of the twelve
    // named bits are clear in 0x7FFFF3FA, and the text lists the other eight.
    int mask;
    const char *text;
  } cases[] = {
      {"b,-bold", 0, 0, ""},
      {"ALL -COLOR", 0, 0x7FFFF3FA,
       "NORMALIZE REVERSE UNDERLINE BOLD BLINK ALT_CHAR ND_SPACE ALL_OFF"},
      {"ansi", 0, kMangleNormalize, "NORMALIZE"},
      {"nor,col", 0, kMangleNormalize | kMangleColor, "NORMALIZE COLOR"},
      {"-nor", kMangleNormalize | kMangleColor, kMangleColor, "COLOR"},
      {"-n", kMangleNormalize, kMangleNormalize, "NORMALIZE"},
      {"all_off", 0, kMangleAllOff, "ALL_OFF"},
      {"-ALL_OFF", kMangleAllOff | kMangleBold, kMangleBold, "BOLD"},
      {"al", 0, 0, ""},
      {"alt", 0, kMangleAltChar, "ALT_CHAR"},
      {"NONE", 0xFFF, 0, ""},
      {"-ALL", kMangleColor, 0, ""},
      {"E UNP,OT", 0, kMangleEscapes | kMangleUnprintable | kMangleOther,
       "ESCAPE UNPRINTABLE OTHER"},
      {"\"bold underline\"", 0, kMangleBold, "BOLD"},
      {"nd re und bl", 0, kMangleNdSpace | kMangleReverse | kMangleUnderline | kMangleBlink,
       "REVERSE UNDERLINE BLINK ND_SPACE"},
      {"", kMangleColor, kMangleColor, "COLOR"},
  };
  for (const Case &c : cases) {
    char *text = nullptr;
    EXPECT_EQ(parse_mangle(c.value, c.start, &text), c.mask) << c.value;
    EXPECT_EQ(take(text), c.text) << c.value;
  }
  // The text is optional: with a null pointer only the mask is returned.
  EXPECT_EQ(parse_mangle("color", 0, nullptr), kMangleColor);
  char *text = nullptr;
  char placeholder = 0;
  // Points at a local variable, so parse_mangle has to overwrite the pointer without freeing what
  // it held. Null input also drops the starting mask, unlike the empty string, which keeps it.
  text = &placeholder;
  EXPECT_EQ(parse_mangle(nullptr, kMangleColor, &text), 0);
  EXPECT_EQ(text, nullptr);
}

// Setting one of these variables parses the value against the mask in force and stores the
// canonical names back, so the variable's text and the global mask stay in step.
TEST_F(DisplayLine, MangleSettings) {
  struct Case {
    int var;
    int *mask;
  } settings[] = {
      {MANGLE_DISPLAY_VAR, &display_line_mangler},
      {MANGLE_INBOUND_VAR, &inbound_line_mangler},
      {MANGLE_LOGFILES_VAR, &logfile_line_mangler},
      {MANGLE_OUTBOUND_VAR, &outbound_line_mangler},
  };
  // Values accumulate: from NORMALIZE, "col,bo" adds two bits to make three, and "-ansi -bold"
  // then takes two away, leaving COLOR. Only unsetting the variable clears the mask whatever it
  // held.
  for (const Case &c : settings) {
    *c.mask = kMangleNormalize;
    set_var_value(c.var, "col,bo", 0);
    EXPECT_EQ(*c.mask, kMangleNormalize | kMangleColor | kMangleBold) << c.var;
    EXPECT_STREQ(get_string_var(c.var), "NORMALIZE COLOR BOLD") << "canonical text";
    set_var_value(c.var, "-ansi -bold", 0);
    EXPECT_EQ(*c.mask, kMangleColor) << c.var;
    EXPECT_STREQ(get_string_var(c.var), "COLOR");
    set_var_value(c.var, nullptr, 0);
    EXPECT_EQ(*c.mask, 0) << "unset";
    EXPECT_EQ(get_string_var(c.var), nullptr);
  }
}

}  // namespace
