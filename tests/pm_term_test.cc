// The character-cell terminal: the byte decoder, colours, wide characters, scrolling, the status
// mark and the repaint request.
#include <gtest/gtest.h>

#include <string>

#include "pm_test_window.h"
#include "pmterm.h"
#include "pmwinproc.h"

namespace {

// A byte sequence and the current attribute and colours it should leave behind. The bytes are a
// std::string because two rows of the table build long parameter lists by repeating a separator.
struct SgrCase {
  const char *name;
  std::string bytes;
  uint16_t attr;
  uint8_t fg, bg;
};

TEST(PmTermSgr, SetsAttributesAndColours) {
  // Parameters apply from left to right. An empty one between separators counts as 0 and resets,
  // yet one after the last separator does not, so "1;" stays bold. The two length cases bracket
  // the parameter buffer: 45 separators and "31" make 47 bytes and give red, while with 46
  // separators the final "1" is lost and the 3 that remains changes nothing. A cut-short 38 is
  // skipped alone and what follows it is read as ordinary parameters, which is why "38;2;0;0" ends
  // in a reset.
  const SgrCase cases[] = {
      {"empty resets", "\x1b[1;31;44m\x1b[m", 0, 7, 0},
      {"bold red", "\x1b[1;31m", kAttrBold, 1, 0},
      // (255, 0, 0) is 85 from 0xAA0000 but 85 * sqrt(2) from 0xFF5555.
      {"256 red", "\x1b[38;5;196m", 0, 1, 0},
      // Grey 128 is 42 from 0xAAAAAA and 43 from 0x555555.
      {"256 grey 128", "\x1b[38;5;244m", 0, 7, 0},
      {"256 grey 118", "\x1b[38;5;243m", 0, 8, 0},
      {"256 low index direct", "\x1b[48;5;3m", 0, 7, 3},
      {"256 cube black", "\x1b[38;5;16m", 0, 0, 0},
      {"256 cube white", "\x1b[38;5;231m", 0, 15, 0},
      {"256 darkest grey", "\x1b[38;5;232m", 0, 0, 0},
      {"38;5 without colour", "\x1b[38;5m", 0, 7, 0},
      {"rgb blue", "\x1b[38;2;0;0;170m", 0, 4, 0},
      {"rgb background", "\x1b[48;2;250;250;80m", 0, 7, 11},
      {"rgb short takes only 38", "\x1b[38;2;0;0m", 0, 7, 0},
      {"bright", "\x1b[90;107m", 0, 8, 15},
      {"reverse underline", "\x1b[7;4m", kAttrReverse | kAttrUnderline, 7, 0},
      {"offs", "\x1b[1;4;7;22;24;27m", 0, 7, 0},
      {"defaults", "\x1b[31;42;39;49m", 0, 7, 0},
      {"blink italics ignored", "\x1b[5;3m", 0, 7, 0},
      {"colon separator", "\x1b[31:1m", kAttrBold, 1, 0},
      {"trailing separator", "\x1b[1;m", kAttrBold, 7, 0},
      {"empty number is 0", "\x1b[31;;32m", 0, 2, 0},
      {"47 bytes kept", "\x1b[" + std::string(45, ';') + "31m", 0, 1, 0},
      {"48th byte dropped", "\x1b[" + std::string(46, ';') + "31m", 0, 7, 0},
      {"huge number ignored", "\x1b[99999999999999999999m", 0, 7, 0},
      {"other final drops", "\x1b[31h", 0, 7, 0},
  };
  PmTestWindow win(10, 3);
  for (const SgrCase &c : cases) {
    // The window is shared by the cases, so without this reset the colours and attributes of one
    // case would carry over into the next.
    term_reset();
    tputs_x(c.bytes.c_str());
    EXPECT_EQ(the_screen.cur_attr, c.attr) << c.name;
    EXPECT_EQ(the_screen.cur_fg, c.fg) << c.name;
    EXPECT_EQ(the_screen.cur_bg, c.bg) << c.name;
    // Bytes of a sequence that leaked out as text would have moved the cursor.
    EXPECT_EQ(the_screen.curx, 0) << c.name << ": a sequence writes no cell";
  }
}

// The nearest entry is the one at the smallest distance in RGB space. For grey 127 that is
// 0x555555, 42 away per channel, against 43 for 0xAAAAAA; grey 128 in the sequence cases above
// tips the other way.
TEST(PmTermSgr, NearestPaletteEntry) {
  EXPECT_EQ(rgb_to_pal16(255, 0, 0), 1);
  EXPECT_EQ(rgb_to_pal16(255, 80, 80), 9);
  EXPECT_EQ(rgb_to_pal16(127, 127, 127), 8);
  EXPECT_EQ(rgb_to_pal16(0xAA, 0xAA, 0xAA), 7);
  // Equally far from black and dark blue: the lower index wins.
  EXPECT_EQ(rgb_to_pal16(0, 0, 85), 0);
}

// The first two rows of a 10 x 3 grid and the cursor after the bytes. A dot stands for a cell that
// was never written, whose code point is 0.
struct TextCase {
  const char *name;
  const char *bytes;
  std::u32string row0, row1;
  int curx, cury;
};

TEST(PmTermDecoder, StoresText) {
  // The decoder keeps little of what it does not know: "?" ends a sequence, so the "25h" after it
  // is stored as text, and ESC swallows the one byte that follows. A line feed also returns to
  // column 0, and it acts at once even between the two bytes of a character, which then lands
  // whole on the new row. Four line feeds on three rows leave the cursor on row 2.
  const TextCase cases[] = {
      {"plain", "ab", U"ab........", U"..........", 2, 0},
      {"private sequence ends at ?", "\x1b[?25h", U"25h.......", U"..........", 3, 0},
      {"ESC x vanishes", "\x1bxA", U"A.........", U"..........", 1, 0},
      {"two-byte UTF-8", "\xc3\xa9", U"\u00e9.........", U"..........", 1, 0},
      {"stray continuation byte", "\x80", U"\u0080.........", U"..........", 1, 0},
      {"control stored", "\x07", U"\u0007.........", U"..........", 1, 0},
      {"carriage return", "ab\rc", U"cb........", U"..........", 1, 0},
      {"line feed", "a\nb", U"a.........", U"b.........", 1, 1},
      {"line feed inside UTF-8", "\xc3\n\xa9", U"..........", U"\u00e9.........", 1, 1},
      {"no wrap past the last row", "\n\n\n\n", U"..........", U"..........", 0, 2},
      {"wraps at the end of a row", "0123456789x", U"0123456789", U"x.........", 1, 1},
  };
  for (const TextCase &c : cases) {
    PmTestWindow win(10, 3);
    tputs_x(c.bytes);
    EXPECT_EQ(PmTestWindow::row_text(0), c.row0) << c.name;
    EXPECT_EQ(PmTestWindow::row_text(1), c.row1) << c.name;
    EXPECT_EQ(the_screen.curx, c.curx) << c.name;
    EXPECT_EQ(the_screen.cury, c.cury) << c.name;
  }
}

// The decoder's state has to outlive a call, since output may arrive in pieces of any length. Here
// both an escape sequence and a three-byte character are cut in the middle.
TEST(PmTermDecoder, SplitAcrossCalls) {
  PmTestWindow win(10, 3);
  for (char byte : std::string("\x1b[3")) putchar_x(static_cast<unsigned char>(byte));
  putchar_x('2');
  putchar_x('m');
  putchar_x(0xe2);
  putchar_x(0x82);
  // Still column 0: neither the finished colour sequence nor the first two bytes of the character
  // may write a cell. The third byte completes E2 82 AC, which is U+20AC, and stores it in the
  // green set by "32".
  EXPECT_EQ(the_screen.curx, 0);
  putchar_x(0xac);
  EXPECT_EQ(PmTestWindow::cell(0, 0).cp, 0x20ACu);
  EXPECT_EQ(PmTestWindow::cell(0, 0).fg, 2);
  EXPECT_EQ(PmTestWindow::cell(0, 0).bg, 0);
}

// What columns 8 and 9 of a ten-column row hold after one character is written at col, and where
// the cursor goes.
struct WideCase {
  const char *name;
  int col;
  const char *bytes;
  uint32_t cp8, cp9;
  uint16_t attr9;
  int curx, cury;
};

TEST(PmTermDecoder, WideCharacters) {
  // A wide character takes two cells: the left one holds the code point, the right one holds 0 and
  // kAttrWideRight. Written at column 8 it fills the row and the cursor wraps to (0, 1). At column
  // 9 there is no room for the right half, so the character is stored in that single cell without
  // the mark and is not moved to the next row. A combining mark gets a cell of its own and
  // advances the cursor by one.
  const WideCase cases[] = {
      {"CJK in the second-to-last column", 8, "\xe4\xb8\xad", 0x4E2D, 0, kAttrWideRight, 0, 1},
      {"CJK in the last column", 9, "\xe4\xb8\xad", 0, 0x4E2D, 0, 0, 1},
      {"emoji is wide", 8, "\xf0\x9f\x98\x80", 0x1F600, 0, kAttrWideRight, 0, 1},
      {"combining mark is not wide", 8, "\xcc\x81", 0x301, 0, 0, 9, 0},
  };
  for (const WideCase &c : cases) {
    PmTestWindow win(10, 3);
    term_set_foreground(3);
    term_gotoxy(c.col, 0);
    tputs_x(c.bytes);
    EXPECT_EQ(PmTestWindow::cell(8, 0).cp, c.cp8) << c.name;
    EXPECT_EQ(PmTestWindow::cell(9, 0).cp, c.cp9) << c.name;
    EXPECT_EQ(PmTestWindow::cell(9, 0).attr, c.attr9) << c.name;
    // The right half must carry the colours of its character too. The check is limited to marked
    // halves because the combining mark leaves column 9 unwritten.
    if (c.attr9) {
      EXPECT_EQ(PmTestWindow::cell(9, 0).fg, 3) << c.name;
    }
    EXPECT_EQ(the_screen.curx, c.curx) << c.name;
    EXPECT_EQ(the_screen.cury, c.cury) << c.name;
  }
}

// Filling the bottom right cell wraps the column but must not scroll: the "x" would then be found
// one row higher, and the cursor stays on the last row.
TEST(PmTermDecoder, LastCellOfTheLastRow) {
  PmTestWindow win(10, 3);
  term_gotoxy(9, 2);
  putchar_x('x');
  EXPECT_EQ(PmTestWindow::cell(9, 2).cp, U'x');
  EXPECT_EQ(the_screen.curx, 0);
  EXPECT_EQ(the_screen.cury, 2);
}

// The status mark is a mode applied to the cells written while it is on, including those blanked
// by term_clreol. It leaves the stored colours as they are, so row 0 still holds 1 on 4.
TEST(PmTermStatus, MarksCellsAndClearedEnds) {
  PmTestWindow win(6, 2);
  tputs_x("\x1b[31;44m");
  // The return value is the new state reduced to 0 or 1, so 5 gives 1.
  EXPECT_EQ(pm_mark_status(5), 1);
  tputs_x("ab");
  term_clreol();
  EXPECT_EQ(pm_mark_status(0), 0);
  tputs_x("\n");
  tputs_x("c");
  term_clreol();
  for (int col = 0; col < 6; col++) {
    EXPECT_EQ(PmTestWindow::cell(col, 0).attr, kAttrStatus) << col;
    EXPECT_EQ(PmTestWindow::cell(col, 0).fg, 1) << col;
    EXPECT_EQ(PmTestWindow::cell(col, 0).bg, 4) << col;
    EXPECT_EQ(PmTestWindow::cell(col, 1).attr, 0) << col;
  }
  // Cells cleared to the end of the line hold real spaces, unlike unwritten cells, which would
  // show as dots.
  EXPECT_EQ(PmTestWindow::row_text(0), U"ab    ");
  EXPECT_EQ(PmTestWindow::row_text(1), U"c     ");
  EXPECT_EQ(the_screen.curx, 1) << "clear to end of line leaves the cursor";
}

// A scroll of rows top to bottom by n, on five rows that start out as "abcde". A positive n moves
// the text up and a negative one moves it down.
struct ScrollCase {
  const char *name;
  int top, bottom, n;
  std::u32string column0;  // the first cell of every row afterwards
  bool dirty;
};

TEST(PmTermScroll, MovesTheRegion) {
  // The limits are clamped to the grid first, so 0 to 100 acts on rows 0 to 4 and -5 to 1 on rows
  // 0 and 1. A count larger than the region empties it and leaves its neighbours alone: 9 on rows
  // 1 and 2 gives "a..de". A region of one row or less, or a count of 0, changes nothing.
  const ScrollCase cases[] = {
      {"up by one", 1, 3, 1, U"acd.e", true},
      {"down by two", 0, 4, -2, U"..abc", true},
      {"count capped at the region", 1, 2, 9, U"a..de", true},
      {"bottom clamped", 0, 100, 3, U"de...", true},
      {"top clamped", -5, 1, -1, U".acde", true},
      {"bottom above top", 5, 2, 1, U"abcde", false},
      {"top equals bottom", 2, 2, 1, U"abcde", false},
      {"no distance", 0, 4, 0, U"abcde", false},
  };
  for (const ScrollCase &c : cases) {
    PmTestWindow win(3, 5);
    for (int row = 0; row < 5; row++) {
      term_gotoxy(0, row);
      putchar_x('a' + row);
    }
    // Writing the letters has marked rows dirty, which would hide whether the scroll itself marks
    // any.
    std::fill_n(the_screen.dirty, 5, 0);
    // An arbitrary position away from the origin, to show below that scrolling does not move the
    // cursor.
    term_gotoxy(1, 1);
    term_scroll(c.top, c.bottom, c.n);
    std::u32string column0;
    for (int row = 0; row < 5; row++) {
      uint32_t cp = PmTestWindow::cell(0, row).cp;
      column0 += cp ? static_cast<char32_t>(cp) : U'.';
    }
    EXPECT_EQ(column0, c.column0) << c.name;
    // Just whether some row was marked is compared, not how many, so a scroll that does nothing
    // must request no repainting.
    int dirty_rows = 0;
    for (int row = 0; row < 5; row++) dirty_rows += the_screen.dirty[row];
    EXPECT_EQ(dirty_rows > 0, c.dirty) << c.name;
    EXPECT_EQ(the_screen.curx, 1) << c.name;
    EXPECT_EQ(the_screen.cury, 1) << c.name;
  }
}

// Cursor moves stop at the edges of the 10 x 4 grid: (-3, 99) becomes (0, 3), 50 to the right
// stops at column 9 without wrapping, and a newline on the last row goes to column 0 and stays
// there. Clearing the screen empties the cells, homes the cursor and marks every row for
// repainting.
TEST(PmTermCursor, ClampsAndMoves) {
  PmTestWindow win(10, 4);
  term_gotoxy(-3, 99);
  EXPECT_EQ(the_screen.curx, 0);
  EXPECT_EQ(the_screen.cury, 3);
  term_right(50);
  EXPECT_EQ(the_screen.curx, 9);
  term_newline();
  EXPECT_EQ(the_screen.curx, 0);
  EXPECT_EQ(the_screen.cury, 3);
  term_gotoxy(4, 1);
  tputs_x("x");
  term_clrscr();
  EXPECT_EQ(PmTestWindow::cell(4, 1).cp, 0u);
  EXPECT_EQ(the_screen.curx, 0);
  EXPECT_EQ(the_screen.cury, 0);
  for (int row = 0; row < 4; row++) EXPECT_EQ(the_screen.dirty[row], 1);
}

// The six switches set one bit each, giving 0x3F, and turning two off removes 0x0A. Blink and
// italics do set bits here, although the same requests made by escape sequence are ignored.
TEST(PmTermAttributes, SwitchesAndColours) {
  PmTestWindow win(4, 1);
  term_bold_on();
  term_underline_on();
  term_standout_on();
  term_blink_on();
  term_italics_on();
  term_altcharset_on();
  EXPECT_EQ(the_screen.cur_attr, 0x3F);
  term_underline_off();
  term_blink_off();
  EXPECT_EQ(the_screen.cur_attr, 0x35);
  term_set_bold_foreground(12);
  EXPECT_EQ(the_screen.cur_fg, 12);
  // The background call drops the bright bit, so 12 becomes 4, while the foreground call above
  // keeps 12.
  term_set_bold_background(12);
  EXPECT_EQ(the_screen.cur_bg, 4);
  term_all_off();
  EXPECT_EQ(the_screen.cur_attr, 0);
  EXPECT_EQ(the_screen.cur_fg, 7);
  EXPECT_EQ(the_screen.cur_bg, 0);
}

TEST(PmTermSize, FitsTheWindow) {
  // The client area is 10 x 8 + 7 = 87 by 4 x 16 + 15 = 79 pixels, and the division rounds down.
  // The sizes in vntl_term have to match the grid's.
  PmTestWindow win(10, 4, 7, 15);
  EXPECT_EQ(the_screen.cols, 10) << "part cells do not count";
  EXPECT_EQ(the_screen.rows, 4);
  EXPECT_EQ(vntl_term.TI_cols, 10);
  EXPECT_EQ(vntl_term.TI_lines, 4);
  EXPECT_EQ(term_resize(), 0) << "same size";
  // 3 x 5 pixels is less than one cell, but the grid never shrinks below 1 x 1. Resizing the
  // window is enough; the test makes no term_resize call of its own.
  WinSetWindowPos(win.frame, HWND_TOP, 0, 0, 3, 5, SWP_SIZE);
  EXPECT_EQ(the_screen.cols, 1);
  EXPECT_EQ(the_screen.rows, 1);
  EXPECT_EQ(vntl_term.TI_cols, 1);
  EXPECT_EQ(the_screen.dirty[0], 0) << "a new grid has no dirty row";
}

TEST(PmTermAbsent, OperationsWithoutATerminal) {
  // The results below hold only while no terminal is active, so a window left registered by an
  // earlier test ends this one here.
  ASSERT_EQ(pm_active.load(), nullptr);
  EXPECT_EQ(term_init(), -1);
  EXPECT_EQ(term_resize(), 0);
  EXPECT_EQ(putchar_x('A'), 'A');
  EXPECT_EQ(pm_mark_status(1), 0);
  EXPECT_EQ(get_term_capability("acsc", 0, 1), nullptr);
  // These return nothing to compare; the point is that they come back without a grid to work on.
  term_gotoxy(1, 1);
  term_scroll(0, 5, 1);
  term_flush();
  EXPECT_EQ(term_echo(0), 1);
}

// The map is a string of pairs, an ASCII letter followed by the UTF-8 bytes of the character to
// draw for it, so the second half of a pair is two or three bytes long.
TEST(PmTermCapability, LineDrawingMap) {
  PmTestWindow win(4, 1);
  const char *expected =
      "j\u2518k\u2510l\u250cm\u2514n\u253cq\u2500t\u251cu\u2524v\u2534w\u252cx\u2502~\u00b7";
  for (const char *name : {"acs_chars", "acsc", "ac"}) {
    ASSERT_NE(get_term_capability(name, 0, 1), nullptr) << name;
    EXPECT_STREQ(get_term_capability(name, 0, 1), expected) << name;
  }
  // Names are matched whole: "acs" is refused although it begins two accepted names. A null name
  // is answered with null as well.
  for (const char *name : {"key_up", "kdch1", "acs"})
    EXPECT_EQ(get_term_capability(name, 0, 1), nullptr) << name;
  EXPECT_EQ(get_term_capability(nullptr, 0, 1), nullptr);
}

// The key names the engine binds answer what the window sends for those keys.
TEST(PmTermCapability, KeysAsTheWindowSendsThem) {
  PmTestWindow win(4, 1);
  const struct {
    const char *name;
    USHORT vk;
    const char *bytes;
  } kCases[] = {
      {"key_ppage", VK_PAGEUP, "\x1B[5~"}, {"key_npage", VK_PAGEDOWN, "\x1B[6~"},
      {"key_home", VK_HOME, "\x1B[1~"},    {"key_end", VK_END, "\x1B[4~"},
      {"key_ic", VK_INSERT, "\x1B[2~"},    {"key_dc", VK_DELETE, "\x1B[3~"},
  };
  for (const auto &c : kCases) {
    EXPECT_STREQ(get_term_capability(c.name, 0, 1), c.bytes) << c.name;
    // Exactly the four bytes of a sequence such as ESC [ 5 ~, with no terminating zero, so the
    // string below is built from the returned length.
    char sent[4];
    size_t len = pm_key_bytes(KC_VIRTUALKEY, 0, c.vk, sent);
    EXPECT_EQ(std::string(sent, len), c.bytes) << c.name;
  }
}

TEST(PmTermFlush, OneRequestUntilHandled) {
  PmTestWindow win(4, 2);
  // Empties the queue of whatever creating the window posted, so that the counts below cover just
  // the flushes made here.
  win.drain();
  term_flush();
  term_flush();
  auto count_refreshes = [](const std::vector<QMSG> &seen) {
    int n = 0;
    for (const QMSG &msg : seen) n += msg.msg == kPmMsgRefresh;
    return n;
  };
  // The second flush finds pm_refresh_pending set and posts nothing. Handling the message has to
  // clear the flag, or later flushes would be swallowed and the window would no longer follow the
  // grid; the third flush proves that a new request gets through.
  EXPECT_EQ(count_refreshes(win.drain()), 1);
  EXPECT_EQ(pm_refresh_pending.load(), 0) << "handling the request clears it";
  term_flush();
  EXPECT_EQ(count_refreshes(win.drain()), 1);
}

}  // namespace
