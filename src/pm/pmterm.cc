// The character-cell terminal: the grid, the byte decoder and the terminal operations.
#include "pmterm.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pmglue.h"
#include "pmwinproc.h"
#include "screen_term.h"
#include "utf8.h"

// Static storage zeroes it, so grid is null until term_resize first succeeds. Until then grid_term
// returns null and the cursor, clearing, scrolling and output operations do nothing, while
// attribute setters already work once pm_active is set.
PmTerm the_screen;
std::atomic<PmTerm *> pm_active{nullptr};
std::mutex pm_grid_lock;

std::atomic<int> pm_status_active{0};
std::atomic<int> pm_refresh_pending{0};
std::atomic<int> pm_caret_on{1};

// The order is fixed by the arithmetic in apply_sgr: code 31 gives index 1 (0xAA0000) and code 91
// gives index 9 (0xFF5555). Entries 8 to 15 are the bright forms of 0 to 7, which
// term_set_bold_foreground relies on as well.
const uint32_t pm_palette[16] = {0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                 0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

namespace {

// Byte decoder state; guarded by pm_grid_lock like the grid it writes.
int esc_state = 0;  // 0 text, 1 after ESC, 2 inside a control sequence
// Parameter bytes of the sequence being read, without ESC, '[' or the final byte. There is no
// terminating zero; csi_len gives the length.
char csi[48];
int csi_len = 0;
int need = 0;      // UTF-8 continuation bytes still expected
uint32_t acc = 0;  // the code point being assembled

// How deep the calling thread's term_hold nests, and whether the outermost hold took the grid
// lock (a hold while an extra screen is drawn leaves the grid alone).
thread_local int hold_depth = 0;
// Means something only while hold_depth is above 0. It is decided once, by the outermost hold, and
// stays as it is even if an extra screen starts or ends before the hold does.
thread_local bool hold_locked = false;

// pm_grid_lock for one operation, unless the calling thread already holds it through term_hold.
class GridLock {
 public:
  // std::mutex is not recursive, so locking again under a hold that owns the lock would hang the
  // thread. A hold that began on an extra screen owns nothing, so each grid operation inside it
  // still locks for itself.
  GridLock() : locked_(hold_depth == 0 || !hold_locked) {
    if (locked_) pm_grid_lock.lock();
  }
  ~GridLock() {
    if (locked_) pm_grid_lock.unlock();
  }
  GridLock(const GridLock &) = delete;
  GridLock &operator=(const GridLock &) = delete;

 private:
  bool locked_;
};

// At most 47 bytes are kept, and each parameter uses up at least one of them, so the 48 slots of
// kSgrMax cannot run out.
constexpr int kCsiKept = 47;
constexpr int kSgrMax = 48;

// Returns the terminal when it is set up; the caller holds pm_grid_lock.
PmTerm *grid_term() {
  // Operations that index cells or clamp to cols and rows go through here. A non-null result also
  // means that cols and rows are at least 1, since term_resize sets them together with the grid.
  PmTerm *t = pm_active.load();
  return t && t->grid ? t : nullptr;
}

void set_attr(uint16_t bit, bool on) {
  GridLock lock;
  PmTerm *t = pm_active.load();
  if (!t) return;
  t->cur_attr = on ? (t->cur_attr | bit) : (t->cur_attr & ~bit);
}

// The same defaults as SGR 39 and 49: palette entry 7 on entry 0. The caller holds pm_grid_lock.
void reset_attrs(PmTerm *t) {
  t->cur_attr = 0;
  t->cur_fg = 7;
  t->cur_bg = 0;
}

// Read when a cell is written, so the mark stays with the cell after the status bar has been
// finished.
uint16_t status_bit() {
  return pm_status_active.load() ? kAttrStatus : 0;
}

// Also returns to column 0, so a bare '\n' acts as carriage return and line feed. On the bottom
// row the cursor stays on that row and nothing scrolls; moving rows is left to term_scroll.
void line_feed(PmTerm *t) {
  t->curx = 0;
  if (t->cury < t->rows - 1) t->cury++;
}

// Writes at the cursor and moves on, wrapping at once: with 80 columns, a character in column 79
// leaves the cursor in column 0 of the next row. The caller holds pm_grid_lock.
void store_char(PmTerm *t, uint32_t cp) {
  if (t->curx < 0 || t->curx >= t->cols || t->cury < 0 || t->cury >= t->rows) return;
  uint16_t attr = t->cur_attr | status_bit();
  t->grid[t->cury * t->cols + t->curx] = PmCell{cp, attr, t->cur_fg, t->cur_bg};
  t->dirty[t->cury] = 1;
  if (++t->curx >= t->cols) {
    line_feed(t);
    return;
  }
  // The engine measures with the same width function, so a wide character never shifts a row
  // (none comes before U+0300).
  if (cp >= 0x300 && codepoint_numcolumns(static_cast<int32_t>(cp)) == 2) {
    // The right half is a cell of its own with code point 0 and the same colours, so the grid
    // keeps one cell per column and the cursor advances by two in all.
    t->grid[t->cury * t->cols + t->curx] =
        PmCell{0, static_cast<uint16_t>(attr | kAttrWideRight), t->cur_fg, t->cur_bg};
    if (++t->curx >= t->cols) line_feed(t);
  }
}

// Colour n of the 256-colour palette as a palette index.
int xterm256_to_pal16(long long n) {
  // 0 to 15 are the palette itself. 16 to 231 form a 6x6x6 cube with levels 0, 95, 135, 175, 215
  // and 255: 196 is 180 past 16, so red is 5, green and blue are 0, giving (255, 0, 0), whose
  // nearest entry is 1.
  if (n < 16) return static_cast<int>(n);
  if (n < 232) {
    auto level = [](long long k) { return k == 0 ? 0 : static_cast<int>(55 + 40 * k); };
    return rgb_to_pal16(level((n - 16) / 36), level(((n - 16) / 6) % 6), level((n - 16) % 6));
  }
  // Greys start at 232: 10 * 232 - 2312 = 8, and 255 gives 238.
  long long grey = 10 * n - 2312;
  int g = static_cast<int>(std::min<long long>(grey, INT32_MAX));
  return rgb_to_pal16(g, g, g);
}

// An extended colour (38 or 48) at position i; returns the position of the next parameter.
size_t extended_colour(const long long *p, size_t count, size_t i, uint8_t *colour) {
  // With 38;5;196 at i = 0 the colour is p[2] and reading resumes at 3; the form 38;2;r;g;b
  // resumes at 5.
  if (i + 2 < count && p[i + 1] == 5) {
    if (p[i + 2] >= 0) *colour = static_cast<uint8_t>(xterm256_to_pal16(p[i + 2]));
    return i + 3;
  }
  if (i + 4 < count && p[i + 1] == 2) {
    *colour = static_cast<uint8_t>(rgb_to_pal16(
        static_cast<int>(p[i + 2]), static_cast<int>(p[i + 3]), static_cast<int>(p[i + 4])));
    return i + 5;
  }
  // An incomplete or unknown form leaves the colour alone and skips just the 38 or 48; what
  // follows is then read as ordinary codes.
  return i + 1;
}

// ESC [ 1 ; 38 ; 5 ; 196 m: the parameters are decimal numbers split by ';' or ':'.
void apply_sgr(PmTerm *t) {
  long long params[kSgrMax];
  size_t count = 0;
  // ESC [ m without parameters means a single 0, a full reset.
  if (csi_len == 0) {
    params[count++] = 0;
  } else {
    int pos = 0;
    // An empty parameter counts as 0, but a trailing separator adds none: "1;;4" gives 1, 0, 4 and
    // "1;" gives just 1. decode_byte stores nothing but digits, ':' and ';', so any non-digit here
    // is a separator.
    while (count < kSgrMax) {
      long long value = 0;
      while (pos < csi_len && csi[pos] >= '0' && csi[pos] <= '9') {
        // Capping after each digit keeps a long run of digits from overflowing.
        value = std::min<long long>(value * 10 + (csi[pos] - '0'), INT32_MAX);
        pos++;
      }
      params[count++] = value;
      if (pos >= csi_len) break;
      pos++;  // the separator
      if (pos >= csi_len) break;
    }
  }
  for (size_t i = 0; i < count;) {
    long long n = params[i];
    // Extended colours must be taken with their arguments; otherwise the 1 in 38;5;1 would switch
    // bold on.
    if (n == 38) {
      i = extended_colour(params, count, i, &t->cur_fg);
      continue;
    }
    if (n == 48) {
      i = extended_colour(params, count, i, &t->cur_bg);
      continue;
    }
    if (n == 0)
      reset_attrs(t);
    else if (n == 1)
      t->cur_attr |= kAttrBold;
    else if (n == 4)
      t->cur_attr |= kAttrUnderline;
    else if (n == 7)
      t->cur_attr |= kAttrReverse;
    else if (n == 22)
      t->cur_attr &= ~kAttrBold;
    else if (n == 24)
      t->cur_attr &= ~kAttrUnderline;
    else if (n == 27)
      t->cur_attr &= ~kAttrReverse;
    else if (n >= 30 && n <= 37)
      t->cur_fg = static_cast<uint8_t>(n - 30);
    else if (n == 39)
      t->cur_fg = 7;
    else if (n >= 40 && n <= 47)
      t->cur_bg = static_cast<uint8_t>(n - 40);
    else if (n == 49)
      t->cur_bg = 0;
    else if (n >= 90 && n <= 97)
      t->cur_fg = static_cast<uint8_t>(n - 82);
    else if (n >= 100 && n <= 107)
      t->cur_bg = static_cast<uint8_t>(n - 92);
    i++;
  }
}

// Runs the state machine for one byte. The state outlives the call, so an escape sequence or a
// UTF-8 character may be split over several putchar_x or term_write calls. The caller holds
// pm_grid_lock.
void decode_byte(PmTerm *t, unsigned char byte) {
  if (esc_state == 1) {
    esc_state = byte == '[' ? 2 : 0;
    csi_len = 0;
    return;
  }
  if (esc_state == 2) {
    // Bytes beyond the buffer are dropped but still consumed, so an overlong sequence does not
    // spill into the text.
    if (byte >= 0x30 && byte <= 0x3B) {
      if (csi_len < kCsiKept) csi[csi_len++] = static_cast<char>(byte);
      return;
    }
    // Any other byte ends the sequence. Only 'm' has an effect; other final bytes are swallowed.
    esc_state = 0;
    if (byte == 'm') apply_sgr(t);
    return;
  }
  if (byte == 0x1B) {
    esc_state = 1;
    return;
  }
  if (byte == '\n') {
    line_feed(t);
    return;
  }
  if (byte == '\r') {
    t->curx = 0;
    return;
  }
  if (need > 0) {
    // Each continuation byte adds six bits: E2 94 82 starts with 0x02, becomes 0x94 and then
    // 0x2502, which is stored once need reaches 0.
    acc = (acc << 6) | (byte & 0x3F);
    if (--need > 0) return;
    store_char(t, acc);
    return;
  }
  if ((byte & 0xE0) == 0xC0) {
    need = 1;
    acc = byte & 0x1F;
  } else if ((byte & 0xF0) == 0xE0) {
    need = 2;
    acc = byte & 0x0F;
  } else if ((byte & 0xF8) == 0xF0) {
    need = 3;
    acc = byte & 0x07;
  } else {
    // ASCII, and any byte that cannot start a multi-byte character, is stored with its own value
    // as the code point.
    store_char(t, byte);
  }
}

}  // namespace

int rgb_to_pal16(int r, int g, int b) {
  // The comparison below is strict, so the first of several equally near entries wins; 7 remains
  // if no entry is nearer than the starting distance.
  int best = 7;
  long long best_distance = 0x40000000;
  for (int i = 0; i < 16; i++) {
    long long dr = static_cast<long long>(r) - ((pm_palette[i] >> 16) & 0xFF);
    long long dg = static_cast<long long>(g) - ((pm_palette[i] >> 8) & 0xFF);
    long long db = static_cast<long long>(b) - (pm_palette[i] & 0xFF);
    long long distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = i;
    }
  }
  return best;
}

// ---- Sizing -------------------------------------------------------------------------------------
int term_init() {
  return pm_active.load() ? term_resize() : -1;
}

int term_resize() {
  // Locks directly instead of through GridLock, so a thread inside term_hold(1) must not call
  // this. For the same reason pm_set_term_size, called below with the lock held, must not call
  // back into an operation that takes it.
  std::lock_guard lock(pm_grid_lock);
  PmTerm *t = pm_active.load();
  if (!t) return 0;
  RECTL rect{0, 0, 0, 0};
  WinQueryWindowRect(t->hwndClient, &rect);
  if (t->cxCell <= 0 || t->cyCell <= 0) return 0;
  // Partial cells are cut off, and a window smaller than one cell still gets a 1x1 grid: 805 x 610
  // pixels with 10 x 20 cells give 80 columns and 30 rows.
  int cols = std::max<LONG>(1, (rect.xRight - rect.xLeft) / t->cxCell);
  int rows = std::max<LONG>(1, (rect.yTop - rect.yBottom) / t->cyCell);
  if (cols == t->cols && rows == t->rows && t->grid) return 0;
  // Both arrays are allocated before the old ones are freed, so a failure leaves the old grid
  // intact. The () zeroes them: empty cells, no row dirty.
  auto *grid = new (std::nothrow) PmCell[static_cast<size_t>(cols) * rows]();
  auto *dirty = new (std::nothrow) uint8_t[rows]();
  if (!grid || !dirty) {
    delete[] grid;
    delete[] dirty;
    return 0;
  }
  delete[] t->grid;
  delete[] t->dirty;
  t->grid = grid;
  t->dirty = dirty;
  t->cols = cols;
  t->rows = rows;
  // A recorded scroll names rows of the old grid, which may not exist in the new one; term_scroll
  // would later use them to index the dirty flags.
  t->scroll_n = 0;
  t->curx = t->cury = 0;
  // Under the lock, so that two threads resizing at once leave the size the screen layer knows
  // equal to the grid's.
  pm_set_term_size(cols, rows);
  return 1;
}

// ---- Attributes ---------------------------------------------------------------------------------
void term_reset() {
  // While an extra screen is being drawn, operations with this test go to screen_term and leave
  // this grid, its cursor and its attributes untouched.
  if (screen_term_active()) return screen_term_reset();
  GridLock lock;
  if (PmTerm *t = pm_active.load()) reset_attrs(t);
}

void term_all_off() {
  term_reset();
}

void term_bold_on() {
  if (screen_term_active()) return screen_term_bold(true);
  set_attr(kAttrBold, true);
}
void term_bold_off() {
  if (screen_term_active()) return screen_term_bold(false);
  set_attr(kAttrBold, false);
}
void term_underline_on() {
  if (screen_term_active()) return screen_term_underline(true);
  set_attr(kAttrUnderline, true);
}
void term_underline_off() {
  if (screen_term_active()) return screen_term_underline(false);
  set_attr(kAttrUnderline, false);
}
void term_standout_on() {
  if (screen_term_active()) return screen_term_standout(true);
  // Standout shares its bit with SGR 7, so either way of switching reverse off ends both.
  set_attr(kAttrReverse, true);
}
void term_standout_off() {
  if (screen_term_active()) return screen_term_standout(false);
  set_attr(kAttrReverse, false);
}
void term_blink_on() {
  if (screen_term_active()) return screen_term_blink(true);
  set_attr(kAttrBlink, true);
}
void term_blink_off() {
  if (screen_term_active()) return screen_term_blink(false);
  set_attr(kAttrBlink, false);
}
void term_italics_on() {
  if (screen_term_active()) return screen_term_italics(true);
  set_attr(kAttrItalics, true);
}
void term_italics_off() {
  if (screen_term_active()) return screen_term_italics(false);
  set_attr(kAttrItalics, false);
}
void term_altcharset_on() {
  if (screen_term_active()) return screen_term_altcharset(true);
  set_attr(kAttrAltCharset, true);
}
void term_altcharset_off() {
  if (screen_term_active()) return screen_term_altcharset(false);
  set_attr(kAttrAltCharset, false);
}

void term_set_foreground(uint8_t c) {
  if (screen_term_active()) return screen_term_set_foreground(c);
  GridLock lock;
  // Stored as given, so c must already be a palette index from 0 to 15.
  if (PmTerm *t = pm_active.load()) t->cur_fg = c;
}

void term_set_background(uint8_t c) {
  if (screen_term_active()) return screen_term_set_background(c);
  GridLock lock;
  if (PmTerm *t = pm_active.load()) t->cur_bg = c;
}

void term_set_bold_foreground(uint8_t c) {
  if (screen_term_active()) return screen_term_set_bold_foreground(c);
  GridLock lock;
  // Picks the bright half of the palette: 1 becomes 9, and 9 stays 9.
  if (PmTerm *t = pm_active.load()) t->cur_fg = static_cast<uint8_t>((c & 7) + 8);
}

void term_set_bold_background(uint8_t c) {
  if (screen_term_active()) return screen_term_set_bold_background(c);
  GridLock lock;
  // Backgrounds set this way stay in the dark half: 9 becomes 1.
  if (PmTerm *t = pm_active.load()) t->cur_bg = static_cast<uint8_t>(c & 7);
}

int pm_mark_status(int on) {
  if (screen_term_active()) return screen_term_mark_status(on);
  if (!pm_active.load()) return 0;
  // Affects cells written from now on by store_char and term_clreol; existing cells keep their
  // mark.
  pm_status_active = on != 0;
  return pm_status_active;
}

// ---- Features this terminal does not have -------------------------------------------------------
void term_cont() {}

int term_echo(int) {
  return 1;
}

void term_beep() {
  if (screen_term_active()) return screen_term_beep();
  if (pm_active.load()) WinAlarm(HWND_DESKTOP, WA_NOTE);
}

// ---- Cursor -------------------------------------------------------------------------------------
void term_gotoxy(int col, int row) {
  if (screen_term_active()) return screen_term_gotoxy(col, row);
  GridLock lock;
  PmTerm *t = grid_term();
  if (!t) return;
  t->curx = std::clamp(col, 0, t->cols - 1);
  t->cury = std::clamp(row, 0, t->rows - 1);
}

void term_cr() {
  if (screen_term_active()) return screen_term_cr();
  GridLock lock;
  if (PmTerm *t = grid_term()) t->curx = 0;
}

void term_newline() {
  GridLock lock;
  if (PmTerm *t = grid_term()) line_feed(t);
}

void term_right(int n) {
  if (screen_term_active()) return screen_term_right(n);
  GridLock lock;
  PmTerm *t = grid_term();
  if (!t) return;
  // Adds in 64 bits so that a huge n cannot overflow. The cursor stops at the edges instead of
  // wrapping: column 78 of 80 plus 5 gives 79, and a negative n stops at 0.
  t->curx = static_cast<int>(std::min<long long>(static_cast<long long>(t->curx) + n, t->cols - 1));
  t->curx = std::max(t->curx, 0);
}

// ---- Clearing and scrolling ---------------------------------------------------------------------
void term_clreol() {
  if (screen_term_active()) return screen_term_clreol();
  GridLock lock;
  PmTerm *t = grid_term();
  if (!t || t->cury < 0 || t->cury >= t->rows) return;
  // Spaces in the current colours, so the rest of the line shows the current background. Bold,
  // underline and reverse are not carried over, only the status mark.
  PmCell blank{32, status_bit(), t->cur_fg, t->cur_bg};
  for (int x = std::max(t->curx, 0); x < t->cols; x++) t->grid[t->cury * t->cols + x] = blank;
  t->dirty[t->cury] = 1;
}

void term_clrscr() {
  if (screen_term_active()) return screen_term_clrscr();
  GridLock lock;
  PmTerm *t = grid_term();
  if (!t) return;
  std::fill_n(t->grid, static_cast<size_t>(t->cols) * t->rows, PmCell{0, 0, 0, 0});
  std::fill_n(t->dirty, t->rows, 1);
  // Every row is drawn afresh, so there are no old pixels left worth moving.
  t->scroll_n = 0;
  t->curx = t->cury = 0;
}

void pm_shift_rows(uint8_t *flags, int top, int bottom, int n, uint8_t left) {
  int height = bottom - top + 1;
  int count = std::min(std::abs(n), height);
  uint8_t *first = flags + top;
  if (n > 0) {
    // The ranges overlap, hence memmove. Flags 1 0 0 0 with n = 1 and left = 1 become 0 0 0 1;
    // with n = -1 they become 1 1 0 0.
    std::memmove(first, first + count, static_cast<size_t>(height - count));
    std::fill_n(first + height - count, count, left);
  } else {
    std::memmove(first + count, first, static_cast<size_t>(height - count));
    std::fill_n(first, count, left);
  }
}

void term_scroll(int top, int bottom, int n) {
  if (screen_term_active()) return screen_term_scroll(top, bottom, n);
  GridLock lock;
  PmTerm *t = grid_term();
  if (!t || n == 0 || top == bottom || top > bottom) return;
  top = std::max(top, 0);
  bottom = std::min(bottom, t->rows - 1);
  if (top > bottom) return;
  int height = bottom - top + 1;
  // Widened before taking the absolute value because the lowest int has no positive counterpart.
  // When count reaches height, nothing is moved and the whole region is blanked.
  int count = static_cast<int>(std::min<long long>(std::llabs(static_cast<long long>(n)), height));
  PmCell *row0 = t->grid + static_cast<size_t>(top) * t->cols;
  size_t row_cells = static_cast<size_t>(t->cols);
  size_t moved = static_cast<size_t>(height - count) * row_cells;
  if (n > 0) {
    std::memmove(row0, row0 + count * row_cells, moved * sizeof(PmCell));
    std::fill_n(row0 + moved, count * row_cells, PmCell{0, 0, 0, 0});
  } else {
    std::memmove(row0 + count * row_cells, row0, moved * sizeof(PmCell));
    std::fill_n(row0, count * row_cells, PmCell{0, 0, 0, 0});
  }
  // The rows that stay keep their dirty flags; their pixels follow on the next paint. A move in
  // another region than the one still to follow has that region's rows drawn again instead.
  if (t->scroll_n != 0 && (t->scroll_top != top || t->scroll_bottom != bottom)) {
    // Must come before the flags are shifted below: where the two regions overlap, the flags set
    // here have to travel with their rows.
    std::fill(t->dirty + t->scroll_top, t->dirty + t->scroll_bottom + 1, 1);
    t->scroll_n = 0;
  }
  int by = n > 0 ? count : -count;
  pm_shift_rows(t->dirty, top, bottom, by, 1);
  t->scroll_top = top;
  t->scroll_bottom = bottom;
  // Scrolls of one region add up until the next paint: up 1 and up 1 again is 2, up 1 and down 1
  // is 0. Rows blanked on the way are flagged dirty, so they are redrawn even when the sum is 0.
  t->scroll_n += by;
  // Nothing of the region's old pixels is left to move.
  if (std::abs(t->scroll_n) >= height) {
    std::fill(t->dirty + top, t->dirty + bottom + 1, 1);
    t->scroll_n = 0;
  }
}

// ---- Output -------------------------------------------------------------------------------------
int putchar_x(int byte) {
  if (screen_term_active()) return screen_term_putchar(byte);
  GridLock lock;
  if (PmTerm *t = grid_term()) decode_byte(t, static_cast<unsigned char>(byte));
  return byte;
}

void term_write(const char *bytes, size_t len) {
  if (screen_term_active()) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xE2 would otherwise arrive as a
    // negative number.
    for (size_t i = 0; i < len; i++) screen_term_putchar(static_cast<unsigned char>(bytes[i]));
    return;
  }
  GridLock lock;
  PmTerm *t = grid_term();
  if (!t) return;
  for (size_t i = 0; i < len; i++) decode_byte(t, static_cast<unsigned char>(bytes[i]));
}

void term_hold(int on) {
  if (on) {
    // Inner holds only count; the lock is taken and released by the outermost pair. A term_hold(0)
    // without a matching hold is ignored.
    if (hold_depth++ > 0) return;
    hold_locked = !screen_term_active();
    if (hold_locked) pm_grid_lock.lock();
  } else if (hold_depth > 0 && --hold_depth == 0 && hold_locked) {
    hold_locked = false;
    pm_grid_lock.unlock();
  }
}

int term_inputline_putchar(uint8_t byte) {
  return putchar_x(byte);
}

void term_flush() {
  if (screen_term_active()) return screen_term_flush();
  PmTerm *t = pm_active.load();
  if (!t || !t->hwndClient) return;
  // Only the change from 0 to 1 posts a message. Further flushes, until the flag is cleared again,
  // rely on the one already queued.
  int idle = 0;
  if (pm_refresh_pending.compare_exchange_strong(idle, 1))
    WinPostMsg(t->hwndClient, kPmMsgRefresh, 0, 0);
}

const char *get_term_capability(const char *name, int, int) {
  // Pairs of a VT100 line-drawing letter and the character it stands for.
  static const char kLineDrawing[] =
      "j\xE2\x94\x98k\xE2\x94\x90l\xE2\x94\x8Cm\xE2\x94\x94n\xE2\x94\xBCq\xE2\x94\x80"
      "t\xE2\x94\x9Cu\xE2\x94\xA4v\xE2\x94\xB4w\xE2\x94\xACx\xE2\x94\x82~\xC2\xB7";
  // The keys the engine binds by name, with what the key translation sends for them.
  static const struct {
    const char *name;
    USHORT vk;
  } kKeys[] = {
      {"key_ppage", VK_PAGEUP}, {"key_npage", VK_PAGEDOWN}, {"key_home", VK_HOME},
      {"key_end", VK_END},      {"key_ic", VK_INSERT},      {"key_dc", VK_DELETE},
  };
  if (!name || !pm_active.load()) return nullptr;
  // In the map each ASCII letter is followed by a UTF-8 character of two or three bytes ('q' by E2
  // 94 80), so it must be walked by character, not in steps of two bytes.
  if (!std::strcmp(name, "acs_chars") || !std::strcmp(name, "acsc") || !std::strcmp(name, "ac"))
    return kLineDrawing;
  for (const auto &key : kKeys)
    if (!std::strcmp(name, key.name)) return pm_virtual_key_bytes(key.vk);
  return nullptr;
}
