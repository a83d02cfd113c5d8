// pmwin_glyphs.h: the built-in monospaced font of the in-memory window system: one 8 x 16 master
// bitmap per character (baseline 4 rows above the bottom), scaled to any cell size when drawn.
// Letters, digits and the ASCII punctuation have their own shapes; every other visible character
// is drawn as a hollow box.
//
// Pure functions; any thread.
#ifndef ZELK_PMWIN_GLYPHS_H
#define ZELK_PMWIN_GLYPHS_H

#include <array>
#include <cstdint>

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;
inline constexpr int kGlyphDescent = 4;

// Rows top to bottom; bit 7 of a row is the leftmost pixel. All zero for blanks and U+0000.
std::array<uint8_t, kGlyphHeight> pmw_glyph(uint32_t code_point);

#endif
