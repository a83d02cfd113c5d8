// Painting the grid, checked on the window's pixels, with and without the off-screen buffer.
#include <gtest/gtest.h>

#include "pm_test_window.h"
#include "pmpaint.h"

namespace {

// Pixels of the built-in font's "A" (its top row has one pixel pair in the middle) and of a cell
// corner that no glyph touches.
constexpr int kGlyphX = 3, kGlyphY = 2;
constexpr int kCornerX = 0, kCornerY = 0;
// The hollow box of a character the font has no shape for: its left edge.
constexpr int kBoxX = 1, kBoxY = 5;

struct CellCase {
  const char *name;
  const char *bytes;
  bool status;
  uint32_t back, text;
};

class PmPaint : public ::testing::TestWithParam<bool> {};

TEST_P(PmPaint, CellColours) {
  const CellCase cases[] = {
      {"white on blue", "\x1b[37;44mA", false, 0x0000AA, 0xAAAAAA},
      {"bold red is bright", "\x1b[1;31mA", false, 0x000000, 0xFF5555},
      {"reverse swaps", "\x1b[7;32;41mA", false, 0x00AA00, 0xAA0000},
      {"bold reversed", "\x1b[1;7;34mA", false, 0x5555FF, 0x000000},
      {"status cell ignores its colours", "\x1b[31;44mA", true, 0xC0C0C0, 0x000000},
  };
  for (const CellCase &c : cases) {
    PmTestWindow win(4, 2, 0, 0, GetParam());
    pm_mark_status(c.status);
    tputs_x(c.bytes);
    pm_mark_status(0);
    win.paint();
    EXPECT_EQ(win.pixel(0, 0, kCornerX, kCornerY), c.back) << c.name;
    EXPECT_EQ(win.pixel(0, 0, kGlyphX, kGlyphY), c.text) << c.name;
    EXPECT_EQ(win.pixel(0, 0, kGlyphX - 1, kGlyphY), c.back) << c.name;
  }
}

TEST_P(PmPaint, RunsUnderlineAndWideCells) {
  PmTestWindow win(6, 2, 0, 0, GetParam());
  tputs_x("\x1b[4;33;44mx\x1b[24m\xe4\xb8\xad\x1b[0m\xf0\x9f\x98\x80");
  win.paint();
  // Underline: one pixel above the bottom of the cell, in the foreground colour.
  EXPECT_EQ(win.pixel(0, 0, 0, 14), 0xAA5500u);
  EXPECT_EQ(win.pixel(0, 0, 7, 14), 0xAA5500u);
  EXPECT_EQ(win.pixel(1, 0, 0, 14), 0x0000AAu) << "the next run is not underlined";
  // The wide character's run covers its second half with its background.
  EXPECT_EQ(win.pixel(2, 0, 5, 14), 0x0000AAu);
  // A character above U+FFFF is one glyph, not two.
  EXPECT_EQ(win.pixel(3, 0, kBoxX, kBoxY), 0xAAAAAAu);
  EXPECT_EQ(win.pixel(4, 0, kBoxX, kBoxY), 0x000000u);
  EXPECT_EQ(the_screen.dirty[0], 0) << "painted rows are clean";
}

TEST_P(PmPaint, Caret) {
  PmTestWindow win(4, 2, 0, 0, GetParam());
  tputs_x("\x1b[37;44mA");
  term_gotoxy(0, 0);
  pm_caret_on = 1;
  win.paint();
  EXPECT_EQ(win.pixel(0, 0, kCornerX, kCornerY), 0xFFFFFFu);
  EXPECT_EQ(win.pixel(0, 0, kGlyphX, kGlyphY), 0x0000AAu) << "text in the cell's background";
  term_gotoxy(1, 1);
  win.paint();
  EXPECT_EQ(win.pixel(0, 0, kGlyphX, kGlyphY), 0xAAAAAAu) << "the old caret cell is plain again";
  for (int dy : {0, 7, 15}) EXPECT_EQ(win.pixel(1, 1, 4, dy), 0xFFFFFFu) << "a blank is a block";
  pm_caret_on = 0;
  win.paint();
  EXPECT_EQ(win.pixel(1, 1, 4, 7), 0x000000u);
}

TEST_P(PmPaint, OnlyTheAreaAndTheMargins) {
  PmTestWindow win(4, 2, 5, 9, GetParam());
  RECTL all;
  WinQueryWindowRect(win.client, &all);
  WinFillRect(the_screen.hps, &all, 0x123456);
  tputs_x("\x1b[44mAB\n\x1b[42mCD");
  // The lower row only: the grid starts at the bottom of the window.
  RECTL lower{0, 0, all.xRight, 16};
  pm_paint(&lower);
  EXPECT_EQ(win.pixel(0, 1, kCornerX, kCornerY), 0x00AA00u);
  EXPECT_EQ(win.pixel(0, 0, kCornerX, kCornerY), 0x123456u) << "outside the area";
  EXPECT_EQ(the_screen.dirty[0], 1);
  EXPECT_EQ(pm_headless_pixel(win.client, 4 * 8 + 2, 3), 0x000000u) << "right margin";
  win.paint();
  EXPECT_EQ(win.pixel(0, 0, kCornerX, kCornerY), 0x0000AAu);
  EXPECT_EQ(pm_headless_pixel(win.client, 5, 2 * 16 + 4), 0x000000u) << "top margin";
}

// Every pixel of the window, bottom row first.
std::vector<uint32_t> window_pixels(const PmTestWindow &win) {
  RECTL all;
  WinQueryWindowRect(win.client, &all);
  std::vector<uint32_t> pixels;
  for (LONG y = 0; y < all.yTop; y++)
    for (LONG x = 0; x < all.xRight; x++) pixels.push_back(pm_headless_pixel(win.client, x, y));
  return pixels;
}

TEST_P(PmPaint, ScrollsEndAsAFullRepaint) {
  struct Step {
    int top, bottom, n;
    const char *text;
    bool whole;  // else only the caret's cell is painted; the moved rows follow with the next paint
  };
  const Step steps[] = {
      {0, 3, 9, "\x1b[44mAB", true},   {0, 3, 1, "C\x1b[0mD", true},
      {0, 3, 2, "\x1b[32mEFG", true},  {0, 3, -1, "H", false},
      {1, 4, 1, "\x1b[1;33mIJ", true}, {0, 3, 1, "\x1b[7mKL\x1b[0m", false},
      {0, 4, 1, "\x1b[35mMN", false},
  };
  PmTestWindow win(6, 5, 0, 0, GetParam());
  pm_caret_on = 1;
  tputs_x("\x1b[31mone\n\x1b[32mtwo\n\x1b[33mthree\n\x1b[34mfour\n\x1b[35mfive");
  WinSendMsg(win.client, WM_PAINT, 0, 0);
  for (const Step &s : steps) {
    term_scroll(s.top, s.bottom, s.n);
    term_gotoxy(2, s.n > 0 ? s.bottom : s.top);
    tputs_x(s.text);
    term_scroll(s.top, s.bottom, 1);
    term_gotoxy(1, s.bottom);
    if (s.whole) {
      win.paint();
    } else {
      RECTL caret{8, 0, 16, 16};
      pm_paint(&caret);
    }
  }
  // The paint of what is still invalid, as the window procedure does it.
  WinSendMsg(win.client, WM_PAINT, 0, 0);
  std::vector<uint32_t> painted = window_pixels(win);
  {
    std::lock_guard lock(pm_grid_lock);
    std::fill_n(the_screen.dirty, the_screen.rows, 1);
  }
  win.paint();
  EXPECT_EQ(painted, window_pixels(win));
}

INSTANTIATE_TEST_SUITE_P(Buffering, PmPaint, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "Direct" : "OffScreen"; });

TEST(PmPaintScroll, MovesThePixelsOfTheRowsThatStay) {
  PmTestWindow win(4, 3, 0, 0, true);
  tputs_x("\x1b[44mA\n\x1b[42mB\n\x1b[41mC");
  win.paint();
  // A mark that the grid does not know: only a move carries it along.
  RECTL mark{0, 16, 1, 17};
  WinFillRect(the_screen.hps, &mark, 0x123456);
  term_scroll(0, 2, 1);
  win.paint();
  EXPECT_EQ(win.pixel(0, 0, 0, 15), 0x123456u) << "moved up with its row";
  EXPECT_EQ(win.pixel(0, 0, kCornerX, kCornerY), 0x00AA00u);
  EXPECT_EQ(win.pixel(0, 1, kCornerX, kCornerY), 0xAA0000u);
  EXPECT_EQ(win.pixel(0, 2, kCornerX, kCornerY), 0x000000u) << "the row the move left is drawn";
}

TEST(PmPaintBuffer, FollowsTheGridSize) {
  PmTestWindow win(4, 2);
  win.paint();
  EXPECT_NE(the_screen.hpsMem, 0u);
  EXPECT_EQ(the_screen.bufW, 32);
  EXPECT_EQ(the_screen.bufH, 32);
  WinSetWindowPos(win.frame, HWND_TOP, 0, 0, 80, 48, SWP_SIZE);
  win.paint();
  EXPECT_EQ(the_screen.bufW, 80);
  EXPECT_EQ(the_screen.bufH, 48);
}

}  // namespace
