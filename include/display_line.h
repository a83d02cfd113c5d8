// display_line.h: the display-line encoding. Text that the client shows is normalised once: every
// attribute change becomes a 12-byte attribute record, escape sequences are parsed and removed,
// tabs are expanded and unprintable characters are shown in reverse video or dropped, all under a
// mask of mangle options. This module writes and reads the records, normalises text, turns
// normalised text back into control characters or plain text, parses the mangle keywords and
// sends one attribute state to the terminal.
//
// Breaking normalised text into display lines and measuring it are linebreak.h's; the mangle masks
// that the display, the logs and the server traffic use are kept by their own modules.
//
// Engine thread only (term_attribute draws on the front end's grid; the rest has no state).
#ifndef ZELK_DISPLAY_LINE_H
#define ZELK_DISPLAY_LINE_H

#include <cstddef>
#include <cstdint>

// ---- Attribute states and records ---------------------------------------------------------------

// One attribute state; all zero is "all off". A colour word holds its kind in the top byte and
// its value below.
struct attributes {
  uint8_t reverse;  // 0 or 1, as every flag
  uint8_t bold;
  uint8_t blink;
  uint8_t underline;
  uint8_t altchar;  // alternate character set
  uint8_t italic;
  uint32_t fg;
  uint32_t bg;
};

// Colour kinds (the top byte of a colour word).
inline constexpr uint32_t kColorNone = 0;  // terminal default; value 0
inline constexpr uint32_t kColor16 = 1;    // low 4 bits: 0..15
inline constexpr uint32_t kColorMirc = 2;  // low 7 bits; never produced, not drawable
inline constexpr uint32_t kColor256 = 3;   // low 8 bits: 0..255
inline constexpr uint32_t kColorRgb = 4;   // red bits 16..23, green 8..15, blue 0..7

inline constexpr uint32_t color_word(uint32_t kind, uint32_t value) {
  return (kind << 24) | (value & 0xFFFFFF);
}
inline constexpr uint32_t color_kind(uint32_t word) {
  return word >> 24;
}

// A record is the byte 0x06 followed by 11 bytes that all have bit 7 set: the flags, then each
// colour word in five groups (bits 28..31, 21..27, 14..20, 7..13, 0..6).
inline constexpr char kAttributeMark = 0x06;
inline constexpr int kAttributeRecordSize = 12;

// Flag bits of a record's second byte (below the 0x80 marker bit).
inline constexpr int kAttrFlagReverse = 0x01;
inline constexpr int kAttrFlagBold = 0x02;
inline constexpr int kAttrFlagBlink = 0x04;
inline constexpr int kAttrFlagUnderline = 0x08;
inline constexpr int kAttrFlagAltchar = 0x10;
inline constexpr int kAttrFlagItalic = 0x20;

// An attribute writer appends what turns `old` into `a` to output (at most output_size bytes,
// NUL-terminated when anything was written), copies `a` into `old` and returns the bytes written
// (the NUL not counted). Writing nothing returns 0.
using AttributeWriter = size_t (*)(char *output, size_t output_size, attributes *old,
                                   const attributes *a);

// Writes the record of `a`; returns 12, or 0 (nothing written, `old` unchanged) with less than
// 13 bytes of room.
size_t write_internal_attribute(char *output, size_t output_size, attributes *old,
                                const attributes *a);
// Writes the quend control characters (^B, ^C, ^X, ^O ...) that turn `old` into `a`; 0 and
// nothing written (old unchanged) when they do not fit in output_size.
size_t write_quend_attributes(char *output, size_t output_size, attributes *old,
                              const attributes *a);
// Writes nothing; returns 0.
size_t ignore_attributes(char *output, size_t output_size, attributes *old, const attributes *a);

// Reads the record at `pointer`, which may point at its 0x06 or just after it. Fills *a and, when
// numbytes is given, the bytes the record takes from pointer (12 or 11). Returns 0, or -1 (nothing
// filled) when the bytes are not a record.
int read_internal_attribute(const char *pointer, attributes *a, int *numbytes);
// Validates the record at input and copies its bytes to output (at most output_size of them);
// *numbytes gets the bytes copied. Returns 0, or -1 when input holds no record.
int copy_internal_attribute(const char *input, char *output, size_t output_size, int *numbytes);

// Sets *a to all off.
void zero_attribute(attributes *a);
// A static string holding one all-off record.
const char *all_off();

// ---- Mangle masks -------------------------------------------------------------------------------

inline constexpr int kMangleEscapes = 0x0001;      // ESC shown as a reverse "[", not parsed
inline constexpr int kMangleNormalize = 0x0002;    // escapes parsed, controls shown in reverse
inline constexpr int kMangleColor = 0x0004;        // colours parsed and removed
inline constexpr int kMangleReverse = 0x0008;      // reverse removed
inline constexpr int kMangleUnderline = 0x0010;    // underline removed
inline constexpr int kMangleBold = 0x0020;         // bold removed
inline constexpr int kMangleBlink = 0x0040;        // blink removed
inline constexpr int kMangleNdSpace = 0x0080;      // ^S and cursor-forward removed
inline constexpr int kMangleAltChar = 0x0100;      // alternate-character toggles ignored
inline constexpr int kMangleAllOff = 0x0200;       // ^O ignored
inline constexpr int kMangleUnprintable = 0x0400;  // C1, toggles, colours, bells, controls dropped
inline constexpr int kMangleOther = 0x0800;        // ordinary characters, tabs and ^S dropped
inline constexpr int kMangleItalics = 0x1000;      // italics toggles ignored (no keyword)
inline constexpr int kMangleAll = 0x7FFFF3FE;      // every bit but ESCAPE, UNPRINTABLE, OTHER

// Applies the mangle keywords of `value` (blank-separated words, double quotes grouping, each a
// comma-separated list; "-" before a keyword clears its bit) to the mask `nvalue` and returns the
// result. Unknown items are ignored. When rv is given, *rv receives a new string (the caller
// frees it) naming the set bits, "" for none. A null value returns 0 and stores null in *rv.
int parse_mangle(const char *value, int nvalue, char **rv);

// ---- Normalising --------------------------------------------------------------------------------

// Returns a new string (the caller frees it) holding str normalised under `mangle`. `logical`
// picks the form of attribute changes: 0 records and an all-off record at the end, 1 quend
// control characters, 2 none, 3 records with ^L kept. Invalid UTF-8 is taken byte by byte (each
// byte as the character of that value), so the result is always UTF-8. Panics for another
// `logical`. Requires: str not null.
char *new_normalize_string(const char *str, int logical, int mangle);

// Returns a new string (the caller frees it) in which every record is replaced by the quend
// control characters that change the running state into it; a null str gives the text
// "<denormalize_string was called with NULL>".
char *denormalize_string(const char *str);
// Returns a new string (the caller frees it) without the records of str; a null str gives the
// text "<normalized_string_to_plain_text was called with NULL>".
char *normalized_string_to_plain_text(const char *str);

// ---- Drawing ------------------------------------------------------------------------------------

// Sends the state to the terminal: everything off, then the flags, then the colours (16 colours
// through the terminal's colour operations, 256 and 24-bit colours as ESC [ 38/48 sequences).
// XDEBUG NO_COLOR leaves the colours out. Panics on an mIRC-kind colour.
void term_attribute(const attributes *a);

#endif
