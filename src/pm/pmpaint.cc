// Painting the cell grid: runs, the caret, the margins and the off-screen buffer.
#include "pmpaint.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pmfont.h"

namespace {

constexpr LONG kStatusBack = 0xC0C0C0;
constexpr LONG kStatusText = 0x000000;
constexpr LONG kCaret = 0xFFFFFF;
constexpr size_t kRunUnits = 1021;  // a run ends once its text passes this many UTF-16 units

// What makes two cells paint alike.
struct RunKey {
  int fg, bg;
  bool underline;
  bool operator==(const RunKey &) const = default;
};

RunKey key_of(const PmCell &cell) {
  if (cell.attr & kAttrStatus) return RunKey{0, 7, false};
  int fg = cell.fg & 15, bg = cell.bg & 15;
  if ((cell.attr & kAttrBold) && fg < 8) fg += 8;
  if (cell.attr & kAttrReverse) std::swap(fg, bg);
  return RunKey{fg, bg, (cell.attr & kAttrUnderline) != 0};
}

// Appends a code point as UTF-16 units, each as two little-endian bytes (code page 1200).
void append_utf16(std::vector<char> &text, uint32_t cp) {
  auto unit = [&text](uint32_t u) {
    text.push_back(static_cast<char>(u & 0xFF));
    text.push_back(static_cast<char>((u >> 8) & 0xFF));
  };
  if (cp == 0) cp = ' ';
  if (cp <= 0xFFFF) {
    unit(cp);
  } else {
    unit(0xD800 + ((cp - 0x10000) >> 10));
    unit(0xDC00 + (cp & 0x3FF));
  }
}

// What a paint draws from: a copy of the grid and its cursor, taken under pm_grid_lock, so that
// the engine can go on writing while the rows are drawn. Kept between paints (no allocation).
struct GridCopy {
  std::vector<PmCell> cells;
  std::vector<uint8_t> dirty;
  int cols = 0, rows = 0;
  int curx = 0, cury = 0;
  int scroll_top = 0, scroll_bottom = 0, scroll_n = 0;  // the move the pixels are to follow
};

// What the pixels are drawn into: the off-screen bitmap, or the window when there is none. A
// change of any of these makes every row of it unknown, as a new window surface does.
struct TargetKey {
  HBITMAP hbm;  // 0: the window
  int cols, rows;
  LONG cx_cell, cy_cell;
  bool operator==(const TargetKey &) const = default;
};

// The drawing target's rows whose pixels may not show the grid even though the row is not dirty:
// the target is new, or the caret was drawn over the row. Kept between paints.
struct Painted {
  TargetKey key{};
  std::vector<uint8_t> stale;
};

GridCopy g;
Painted painted;

LONG band_bottom(const PmTerm *t, const GridCopy &g, int row) {
  return (g.rows - 1 - row) * t->cyCell;
}

void draw_row(PmTerm *t, const GridCopy &g, int row) {
  const PmCell *cells = g.cells.data() + static_cast<size_t>(row) * g.cols;
  LONG bottom = band_bottom(t, g, row);
  int col = 0;
  while (col < g.cols) {
    if (cells[col].attr & kAttrWideRight) {
      col++;
      continue;
    }
    const PmCell &first = cells[col];
    RunKey key = key_of(first);
    int start = col;
    std::vector<char> text;
    append_utf16(text, cells[col++].cp);
    while (col < g.cols) {
      if (cells[col].attr & kAttrWideRight) {
        col++;
        continue;
      }
      if (text.size() / 2 > kRunUnits || !(key_of(cells[col]) == key)) break;
      append_utf16(text, cells[col++].cp);
    }
    bool status = first.attr & kAttrStatus;
    LONG fg = status ? kStatusText : static_cast<LONG>(pm_palette[key.fg]);
    LONG bg = status ? kStatusBack : static_cast<LONG>(pm_palette[key.bg]);
    RECTL rect{start * t->cxCell, bottom, col * t->cxCell, bottom + t->cyCell};
    WinFillRect(t->hps, &rect, bg);
    GpiSetColor(t->hps, fg);
    GpiSetBackColor(t->hps, bg);
    POINTL at{rect.xLeft, bottom + t->cyDesc};
    if (!text.empty()) GpiCharStringAt(t->hps, &at, static_cast<LONG>(text.size()), text.data());
    if (key.underline) {
      POINTL from{rect.xLeft, bottom + 1}, to{rect.xRight - 1, bottom + 1};
      GpiMove(t->hps, &from);
      GpiLine(t->hps, &to);
    }
  }
}

// The palette index a cell shows as its background, which is the caret's text colour.
int displayed_background(const PmCell &cell) {
  if (cell.attr & kAttrStatus) return 7;
  if (cell.attr & kAttrReverse) {
    int fg = cell.fg & 15;
    return (cell.attr & kAttrBold) && fg < 8 ? fg + 8 : fg;
  }
  return cell.bg & 15;
}

bool in_area(const PmTerm *t, const GridCopy &g, int row, const RECTL &area) {
  LONG bottom = band_bottom(t, g, row);
  return bottom < area.yTop && bottom + t->cyCell > area.yBottom;
}

// True when the caret was drawn.
bool draw_caret(PmTerm *t, const GridCopy &g, const RECTL &area) {
  if (!pm_caret_on.load() || g.curx < 0 || g.curx >= g.cols || g.cury < 0 || g.cury >= g.rows)
    return false;
  if (!in_area(t, g, g.cury, area)) return false;
  LONG bottom = band_bottom(t, g, g.cury);
  RECTL cell_rect{g.curx * t->cxCell, bottom, (g.curx + 1) * t->cxCell, bottom + t->cyCell};
  WinFillRect(t->hps, &cell_rect, kCaret);
  const PmCell &cell = g.cells[static_cast<size_t>(g.cury) * g.cols + g.curx];
  if (cell.cp == 0 || cell.cp == ' ') return true;
  std::vector<char> text;
  append_utf16(text, cell.cp);
  GpiSetColor(t->hps, static_cast<LONG>(pm_palette[displayed_background(cell)]));
  GpiSetBackColor(t->hps, kCaret);
  POINTL at{cell_rect.xLeft, bottom + t->cyDesc};
  GpiCharStringAt(t->hps, &at, static_cast<LONG>(text.size()), text.data());
  return true;
}

// Moves the pixels of the rows that scrolled since the last paint, with their stale marks. The
// moved rows must reach the window: those outside the area are invalidated for the next paint.
void move_rows(PmTerm *t, const GridCopy &g, const RECTL &area, std::vector<uint8_t> &stale) {
  int top = g.scroll_top, bottom = g.scroll_bottom, n = g.scroll_n;
  int count = std::abs(n), kept = bottom - top + 1 - count;
  int from = n > 0 ? top + count : top, to = n > 0 ? top : top + count;
  LONG width = g.cols * t->cxCell;
  POINTL points[3] = {{0, band_bottom(t, g, to + kept - 1)},
                      {width, band_bottom(t, g, to) + t->cyCell},
                      {0, band_bottom(t, g, from + kept - 1)}};
  GpiBitBlt(t->hps, t->hps, 3, points, ROP_SRCCOPY, BBO_IGNORE);
  pm_shift_rows(stale.data(), top, bottom, n, 1);
  RECTL region{0, band_bottom(t, g, bottom), width, band_bottom(t, g, top) + t->cyCell};
  if (area.xLeft > 0 || area.xRight < width || area.yBottom > region.yBottom ||
      area.yTop < region.yTop)
    WinInvalidateRect(t->hwndClient, &region, kFalse);
}

void release_buffer(PmTerm *t) {
  if (t->hpsMem) {
    GpiSetBitmap(t->hpsMem, 0);
    if (t->hbm) GpiDeleteBitmap(t->hbm);
    GpiDestroyPS(t->hpsMem);
  }
  if (t->hdcMem) DevCloseDC(t->hdcMem);
  t->hbm = t->hpsMem = t->hdcMem = 0;
  t->bufW = t->bufH = 0;
}

// Requires: pm_grid_lock held (the grid size is read).
void make_buffer_locked(PmTerm *t) {
  // A window whose pixels are shown only between paints needs no second copy of them.
  if (t->nobuffer || !t->hab || pm_window_buffered()) return;
  LONG width = t->cols * t->cxCell, height = t->rows * t->cyCell;
  if (width <= 0 || height <= 0) return;
  if (t->hpsMem && t->bufW == width && t->bufH == height) return;
  release_buffer(t);
  DEVOPENSTRUC dop{nullptr, "DISPLAY", {}};
  HDC hdc = DevOpenDC(t->hab, OD_MEMORY, "*", 5, &dop, 0);
  if (!hdc) return;
  SIZEL size{0, 0};
  HPS hps = GpiCreatePS(t->hab, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  if (!hps) {
    DevCloseDC(hdc);
    return;
  }
  BITMAPINFOHEADER2 header{};
  header.cbFix = sizeof header;
  header.cx = static_cast<ULONG>(width);
  header.cy = static_cast<ULONG>(height);
  header.cPlanes = 1;
  header.cBitCount = 24;
  HBITMAP hbm = GpiCreateBitmap(hps, &header, 0, nullptr, nullptr);
  if (!hbm) {
    GpiDestroyPS(hps);
    DevCloseDC(hdc);
    return;
  }
  GpiSetBitmap(hps, hbm);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  pm_apply_font(t, hps);
  GpiSetCp(hps, 1200);
  t->hdcMem = hdc;
  t->hpsMem = hps;
  t->hbm = hbm;
  t->bufW = width;
  t->bufH = height;
}

}  // namespace

void pm_make_buffer(PmTerm *t) {
  std::lock_guard lock(pm_grid_lock);
  make_buffer_locked(t);
}

void pm_forget_painted() {
  painted.key = TargetKey{};
}

void pm_paint(const RECTL *rect) {
  PmTerm *t = pm_active.load();
  if (!t || !rect) return;
  const RECTL &area = *rect;
  {
    // The lock is held only while the grid is copied.
    std::lock_guard lock(pm_grid_lock);
    if (!t->grid || !t->hps) return;
    make_buffer_locked(t);
    g.cols = t->cols;
    g.rows = t->rows;
    g.curx = t->curx;
    g.cury = t->cury;
    g.cells.assign(t->grid, t->grid + static_cast<size_t>(t->cols) * t->rows);
    g.dirty.assign(t->dirty, t->dirty + t->rows);
    g.scroll_top = t->scroll_top;
    g.scroll_bottom = t->scroll_bottom;
    g.scroll_n = t->scroll_n;
    t->scroll_n = 0;
    for (int row = 0; row < g.rows; row++)
      if (in_area(t, g, row, area)) t->dirty[row] = 0;
  }
  HPS window_ps = t->hps;
  LONG width = g.cols * t->cxCell, height = g.rows * t->cyCell;
  bool offscreen = t->hpsMem && t->bufW == width && t->bufH == height;
  if (offscreen) t->hps = t->hpsMem;
  TargetKey key{offscreen ? t->hbm : 0, g.cols, g.rows, t->cxCell, t->cyCell};
  if (!(key == painted.key)) {
    painted.key = key;
    painted.stale.assign(static_cast<size_t>(g.rows), 1);
  } else if (g.scroll_n != 0) {
    move_rows(t, g, area, painted.stale);
  }
  GpiSetCp(t->hps, 1200);
  // Rows whose pixels already show them (moved there, or not changed) are not drawn again.
  for (int row = 0; row < g.rows; row++) {
    if (!in_area(t, g, row, area) || !(g.dirty[row] || painted.stale[row])) continue;
    draw_row(t, g, row);
    painted.stale[row] = 0;
  }
  // The strips outside the grid go straight to the window: an off-screen bitmap is only as large
  // as the grid, so filling them there would leave them unpainted.
  if (area.xRight > width) {
    RECTL right{width, area.yBottom, area.xRight, area.yTop};
    WinFillRect(window_ps, &right, 0);
  }
  if (area.yTop > height) {
    RECTL top{area.xLeft, height, std::min(area.xRight, width), area.yTop};
    WinFillRect(window_ps, &top, 0);
  }
  if (draw_caret(t, g, area)) painted.stale[g.cury] = 1;
  if (offscreen) {
    POINTL points[3] = {{area.xLeft, area.yBottom},
                        {std::min(area.xRight, t->bufW), std::min(area.yTop, t->bufH)},
                        {area.xLeft, area.yBottom}};
    GpiBitBlt(window_ps, t->hpsMem, 3, points, ROP_SRCCOPY, BBO_IGNORE);
    t->hps = window_ps;
  }
}
