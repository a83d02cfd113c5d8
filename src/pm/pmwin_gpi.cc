// The in-memory drawing side of the window system: device contexts, presentation spaces, bitmaps,
// the built-in fonts and the drawing calls, all painting 24-bit pixels into surfaces.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "pmwin.h"
#include "pmwin_glyphs.h"
#include "pmwin_gtk.h"
#include "pmwin_internal.h"

namespace {

// Keeps device contexts, presentation spaces and bitmaps in process-wide maps and turns the
// painting calls into writes of 32-bit pixels. A caller opens a device context, then creates a
// presentation space on it, and for memory drawing also creates a bitmap and selects it into that
// space. Each painting call takes pmw_mutex(), finds the space and resolves its surface afresh
// through target_of. The helpers in the unnamed namespace take no lock themselves and rely on the
// caller holding it. Text is measured and drawn by the GTK functions while that backend is active,
// and with the built-in fonts otherwise.
constexpr LONG kFontResolution = 96;  // dots per inch of every device here

// The installed fonts: one bitmap face at two sizes and one outline face.
struct FontFace {
  const char *face;
  bool outline;
  SHORT nominal_decipoints;  // bitmap fonts only
  LONG cx, cy, descender;    // bitmap fonts only
  // Unique and nonzero. In FATTRS::lMatch it picks a bitmap face exactly; the outline face's
  // number is only reported by GpiQueryFonts, because bitmap_font_by_match skips outline faces.
  LONG match;
};
// clang-format off
constexpr FontFace kFonts[] = {
  {"System Monospaced", false, 80, 8, 16, 4, 1},
  {"System Monospaced", false, 120, 12, 24, 6, 2},
  {"Workplace Sans Mono", true, 0, 0, 0, 0, 3},
};
// clang-format on
constexpr const char *kOutlineStandIn = "Workplace Sans Mono";

struct Dc {
  HWND hwnd = 0;  // 0 for a memory context
};

struct Bitmap {
  std::shared_ptr<PmSurface> surface;
};

struct Ps {
  HDC hdc = 0;
  HBITMAP bitmap = 0;
  LONG color = 0;
  LONG back_color = 0xFFFFFF;
  POINTL position{0, 0};
  USHORT code_page = 850;
  // Creating and selecting the font are separate steps: GpiSetCharSet refuses id 1 until
  // GpiCreateLogFont has set this.
  bool have_logfont = false;  // logical font 1 created
  bool font_selected = false;
  FATTRS attrs{};
  // 16.16 fixed point. The built-in outline font reads only cy, and a height below one pixel means
  // the master height of 16.
  SIZEF box{0, 0};
};

// Guarded by pmw_mutex(). One counter numbers all three kinds, so a handle of one kind is never
// found in another's map.
struct Gpi {
  std::map<HDC, Dc> dcs;
  std::map<HPS, Ps> spaces;
  std::map<HBITMAP, Bitmap> bitmaps;
  // Handles of this file start high so they never meet the window side's.
  LHANDLE next_handle = 0x10000000;
};

// Created on first use and never deleted, so threads still running at process exit can go on using
// it.
Gpi &gpi() {
  static Gpi *the_gpi = new Gpi;
  return *the_gpi;
}

// The pointer is good only while the lock is held, since GpiDestroyPS may erase the entry once it
// is released.
Ps *find_ps(HPS hps) {
  auto it = gpi().spaces.find(hps);
  return it == gpi().spaces.end() ? nullptr : &it->second;
}

// A selected bitmap wins over the device context. The result is null for a memory context with no
// bitmap, a closed context or a window without a surface; fills, lines and text then still succeed
// without painting, while GpiBitBlt reports an error.
std::shared_ptr<PmSurface> target_of(const Ps &ps) {
  if (ps.bitmap) {
    auto it = gpi().bitmaps.find(ps.bitmap);
    return it == gpi().bitmaps.end() ? nullptr : it->second.surface;
  }
  auto dc = gpi().dcs.find(ps.hdc);
  if (dc == gpi().dcs.end() || dc->second.hwnd == 0) return nullptr;
  return pmw_window_surface(dc->second.hwnd);
}

const FontFace *bitmap_font_by_match(LONG match) {
  for (const FontFace &font : kFonts)
    if (!font.outline && font.match == match) return &font;
  return nullptr;
}

bool face_is_outline(const char *face) {
  for (const FontFace &font : kFonts)
    if (font.outline && std::strcmp(font.face, face) == 0) return true;
  return false;
}

// The metrics of what a presentation space draws with now.
FONTMETRICS metrics_of(const Ps &ps) {
  // On this path the face and box are passed on whether or not the logical font is selected.
  if (pmw_gtk_active()) return pmw_gtk_metrics(ps.attrs, ps.box);
  FONTMETRICS fm{};
  const FontFace *bitmap = nullptr;
  // A zero or unknown match number leaves bitmap null, which leads to the outline branch below.
  if (ps.font_selected && ps.attrs.lMatch) bitmap = bitmap_font_by_match(ps.attrs.lMatch);
  if (!ps.font_selected) bitmap = &kFonts[0];
  if (bitmap) {
    std::snprintf(fm.szFacename, sizeof fm.szFacename, "%s", bitmap->face);
    fm.lMaxCharInc = fm.lAveCharWidth = bitmap->cx;
    fm.lMaxBaselineExt = bitmap->cy;
    fm.lMaxDescender = bitmap->descender;
    fm.lMatch = bitmap->match;
    fm.sNominalPointSize = bitmap->nominal_decipoints;
  } else {
    const char *face = face_is_outline(ps.attrs.szFacename) ? ps.attrs.szFacename : kOutlineStandIn;
    std::snprintf(fm.szFacename, sizeof fm.szFacename, "%s", face);
    // Drops the fraction: a box height of 0x00140000 is 20 pixels, giving a cell 10 wide with 5
    // rows below the baseline and 15 above.
    LONG height = ps.box.cy >> 16;
    if (height <= 0) height = kGlyphHeight;
    fm.lMaxBaselineExt = height;
    fm.lMaxCharInc = fm.lAveCharWidth = std::max<LONG>(1, height / 2);
    fm.lMaxDescender = height / 4;
    fm.fsDefn = FM_DEFN_OUTLINE;
  }
  std::snprintf(fm.szFamilyname, sizeof fm.szFamilyname, "%s", fm.szFacename);
  fm.lMaxAscender = fm.lMaxBaselineExt - fm.lMaxDescender;
  fm.fsType = FM_TYPE_FIXED;
  return fm;
}

void fill(PmSurface &surface, RECTL r, uint32_t color) {
  r.xLeft = std::max<LONG>(r.xLeft, 0);
  r.yBottom = std::max<LONG>(r.yBottom, 0);
  r.xRight = std::min(r.xRight, surface.cx);
  r.yTop = std::min(r.yTop, surface.cy);
  // Without this, a rectangle wholly beside the surface would give fill_n a start outside the row.
  // An empty vertical range needs no test because the loop does not run.
  if (r.xLeft >= r.xRight) return;
  for (LONG y = r.yBottom; y < r.yTop; y++)
    std::fill_n(&surface.at(r.xLeft, y), r.xRight - r.xLeft, color);
}

// Drops pixels outside the surface, so glyphs and lines may run over an edge without being clipped
// first.
void plot(PmSurface &surface, LONG x, LONG y, uint32_t color) {
  if (surface.contains(x, y)) surface.at(x, y) = color;
}

// Draws one character with its left edge at x and its baseline at y, scaled to the cell.
void draw_glyph(PmSurface &surface, const FONTMETRICS &fm, LONG x, LONG y, uint32_t cp,
                uint32_t color) {
  auto master = pmw_glyph(cp);
  LONG cx = fm.lMaxCharInc, cy = fm.lMaxBaselineExt;
  // With y = 4 and the 8 x 16 font this is 4 - 4 + 16 - 1 = 15, so the cell covers rows 15 down to
  // 0.
  LONG top = y - fm.lMaxDescender + cy - 1;  // y of the cell's top pixel row
  for (LONG row = 0; row < cy; row++) {
    // Nearest-row scaling: in a 24-row cell, rows 0, 1 and 2 read master rows 0, 0 and 1. The
    // index stays below kGlyphHeight because row < cy. Columns are scaled the same way.
    uint8_t bits = master[row * kGlyphHeight / cy];
    if (!bits) continue;
    for (LONG col = 0; col < cx; col++)
      if (bits & (0x80 >> (col * kGlyphWidth / cx))) plot(surface, x + col, top - row, color);
  }
}

}  // namespace

// ---- Device contexts and presentation spaces
// ------------------------------------------------------
HDC WinOpenWindowDC(HWND hwnd) {
  std::lock_guard lock(pmw_mutex());
  if (!pmw_window_surface(hwnd)) return 0;
  HDC hdc = gpi().next_handle++;
  gpi().dcs[hdc] = Dc{hwnd};
  return hdc;
}

// Makes memory contexts only; the token, open data and compatible context are ignored. Nothing can
// be painted through one until a bitmap is selected into a space on it.
HDC DevOpenDC(HAB hab, LONG type, const char *, LONG, const DEVOPENSTRUC *, HDC) {
  std::lock_guard lock(pmw_mutex());
  if (hab == 0 || type != OD_MEMORY) return 0;
  HDC hdc = gpi().next_handle++;
  gpi().dcs[hdc] = Dc{0};
  return hdc;
}

LONG DevCloseDC(HDC hdc) {
  std::lock_guard lock(pmw_mutex());
  return gpi().dcs.erase(hdc) ? 1 : 0;
}

// Fills values[i] with capability start + i, so start 22 and count 2 give 96 and 96. Other
// capabilities read as 0.
BOOL DevQueryCaps(HDC hdc, LONG start, LONG count, LONG *values) {
  std::lock_guard lock(pmw_mutex());
  if (!gpi().dcs.count(hdc) || !values) return kFalse;
  for (LONG i = 0; i < count; i++) {
    LONG cap = start + i;
    values[i] =
        (cap == CAPS_HORIZONTAL_FONT_RES || cap == CAPS_VERTICAL_FONT_RES) ? kFontResolution : 0;
  }
  return kTrue;
}

HPS GpiCreatePS(HAB hab, HDC hdc, const SIZEL *, ULONG) {
  std::lock_guard lock(pmw_mutex());
  if (hab == 0 || !gpi().dcs.count(hdc)) return 0;
  HPS hps = gpi().next_handle++;
  gpi().spaces[hps] = Ps{};
  gpi().spaces[hps].hdc = hdc;
  return hps;
}

BOOL GpiDestroyPS(HPS hps) {
  std::lock_guard lock(pmw_mutex());
  return gpi().spaces.erase(hps) ? kTrue : kFalse;
}

HDC GpiQueryDevice(HPS hps) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  return ps ? ps->hdc : HDC_ERROR;
}

// Checks the handle only: colours are taken as 0xRRGGBB with or without this call.
BOOL GpiCreateLogColorTable(HPS hps, ULONG, LONG, LONG, LONG, const LONG *) {
  std::lock_guard lock(pmw_mutex());
  return find_ps(hps) ? kTrue : kFalse;
}

HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2 *header, ULONG, const BYTE *,
                        const void *) {
  std::lock_guard lock(pmw_mutex());
  // The limit of 32768 a side keeps the pixel count to at most 2^30, which still fits a LONG.
  if (!find_ps(hps) || !header || header->cx == 0 || header->cy == 0 || header->cx > 32768 ||
      header->cy > 32768)
    return 0;
  HBITMAP hbm = gpi().next_handle++;
  gpi().bitmaps[hbm] = Bitmap{std::make_shared<PmSurface>(header->cx, header->cy)};
  return hbm;
}

// Failure is -1 because 0 is a valid answer, meaning that no bitmap was selected before.
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps || (hbm && !gpi().bitmaps.count(hbm))) return static_cast<HBITMAP>(-1);
  HBITMAP previous = ps->bitmap;
  ps->bitmap = hbm;
  return previous;
}

// A bitmap must first be deselected with GpiSetBitmap, or its space destroyed, or the deletion is
// refused.
BOOL GpiDeleteBitmap(HBITMAP hbm) {
  std::lock_guard lock(pmw_mutex());
  for (auto &[handle, ps] : gpi().spaces)
    if (ps.bitmap == hbm) return kFalse;  // still selected
  return gpi().bitmaps.erase(hbm) ? kTrue : kFalse;
}

BOOL GpiSetCp(HPS hps, USHORT code_page) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps) return kFalse;
  ps->code_page = code_page;
  return kTrue;
}

// ---- Fonts --------------------------------------------------------------------------------------
LONG GpiQueryFonts(HPS hps, ULONG, const char *face, LONG *count, LONG metrics_length,
                   FONTMETRICS *metrics) {
  std::lock_guard lock(pmw_mutex());
  if (!find_ps(hps) || !count) return -1;
  std::vector<FONTMETRICS> found;
  FONTMETRICS installed;
  if (pmw_gtk_active()) {
    if (face && pmw_gtk_query_face(face, &installed)) found.push_back(installed);
  } else {
    for (const FontFace &font : kFonts) {
      if (face && std::strcmp(face, font.face) != 0) continue;
      // Asking metrics_of through a temporary space makes the query report the same values that
      // drawing with the font would use.
      Ps probe;
      probe.font_selected = true;
      probe.attrs.lMatch = font.outline ? 0 : font.match;
      std::snprintf(probe.attrs.szFacename, sizeof probe.attrs.szFacename, "%s", font.face);
      FONTMETRICS fm = metrics_of(probe);
      // The outline probe ran with match 0 to reach the outline branch, so the face's own number
      // is put back here.
      fm.lMatch = font.match;
      found.push_back(fm);
    }
  }
  LONG wanted = *count;
  // Null metrics or a record length below 228 is treated as a request for the number of fonts.
  if (wanted <= 0 || !metrics || metrics_length < static_cast<LONG>(sizeof(FONTMETRICS))) {
    *count = 0;
    return static_cast<LONG>(found.size());
  }
  LONG filled = std::min<LONG>(wanted, static_cast<LONG>(found.size()));
  for (LONG i = 0; i < filled; i++) metrics[i] = found[i];
  *count = filled;
  // For "System Monospaced" with *count 1, one record is filled and 1 is returned for the size
  // left out.
  return static_cast<LONG>(found.size()) - filled;
}

// Accepts id 1 only. A later call replaces the attributes, also for a font already selected.
LONG GpiCreateLogFont(HPS hps, const char *, LONG lcid, const FATTRS *attrs) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps || !attrs || lcid != 1) return GPI_ERROR;
  ps->attrs = *attrs;
  ps->attrs.szFacename[sizeof ps->attrs.szFacename - 1] = '\0';
  ps->have_logfont = true;
  // A known bitmap match number decides alone, without a look at the face name.
  if (attrs->lMatch && bitmap_font_by_match(attrs->lMatch)) return FONT_MATCH;
  return face_is_outline(ps->attrs.szFacename) ? FONT_MATCH : FONT_DEFAULT;
}

BOOL GpiSetCharSet(HPS hps, LONG lcid) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps || (lcid != 0 && !(lcid == 1 && ps->have_logfont))) return kFalse;
  ps->font_selected = lcid == 1;
  return kTrue;
}

BOOL GpiSetCharBox(HPS hps, const SIZEF *box) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps || !box) return kFalse;
  ps->box = *box;
  return kTrue;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG length, FONTMETRICS *metrics) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps || !metrics || length <= 0) return kFalse;
  FONTMETRICS fm = metrics_of(*ps);
  // Copies no more than the caller's length, so a shorter buffer receives just the leading fields.
  std::memcpy(metrics, &fm, std::min<size_t>(static_cast<size_t>(length), sizeof fm));
  return kTrue;
}

// ---- Drawing ------------------------------------------------------------------------------------
BOOL WinFillRect(HPS hps, const RECTL *rect, LONG color) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps || !rect) return kFalse;
  if (auto surface = target_of(*ps)) fill(*surface, *rect, static_cast<uint32_t>(color));
  return kTrue;
}

BOOL GpiSetColor(HPS hps, LONG color) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps) return kFalse;
  ps->color = color;
  return kTrue;
}

BOOL GpiSetBackColor(HPS hps, LONG color) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps) return kFalse;
  ps->back_color = color;
  return kTrue;
}

BOOL GpiCharStringAt(HPS hps, const POINTL *pt, LONG count, const char *text) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps || !pt || count < 0 || (count && !text)) return kFalse;
  auto surface = target_of(*ps);
  FONTMETRICS fm = metrics_of(*ps);
  LONG x = pt->x;
  // Unsigned, so that bytes from 0x80 up become 128 to 255 instead of being sign-extended.
  auto bytes = reinterpret_cast<const unsigned char *>(text);
  for (LONG i = 0; i < count;) {
    uint32_t cp;
    if (ps->code_page == 1200) {
      // An odd trailing byte is half a unit and is ignored.
      if (i + 1 >= count) break;
      cp = bytes[i] | (bytes[i + 1] << 8);
      i += 2;
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A high
      // surrogate without its partner is drawn by itself, and the next unit is decoded separately.
      if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < count) {
        uint32_t low = bytes[i] | (bytes[i + 1] << 8);
        if (low >= 0xDC00 && low < 0xE000) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
    } else {
      cp = bytes[i++];
    }
    // One cell unless the GTK call reports a wider character. The position advances even when
    // there is no surface.
    LONG advance = fm.lMaxCharInc;
    if (surface && pmw_gtk_active())
      advance = pmw_gtk_draw_char(*surface, ps->attrs, ps->box, x, pt->y, cp,
                                  static_cast<uint32_t>(ps->color));
    else if (surface)
      draw_glyph(*surface, fm, x, pt->y, cp, static_cast<uint32_t>(ps->color));
    x += advance;
  }
  ps->position = POINTL{x, pt->y};
  return kTrue;
}

BOOL GpiMove(HPS hps, const POINTL *pt) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps || !pt) return kFalse;
  ps->position = *pt;
  return kTrue;
}

LONG GpiLine(HPS hps, const POINTL *pt) {
  std::lock_guard lock(pmw_mutex());
  Ps *ps = find_ps(hps);
  if (!ps || !pt) return GPI_ERROR;
  if (auto surface = target_of(*ps)) {
    LONG x0 = ps->position.x, y0 = ps->position.y, x1 = pt->x, y1 = pt->y;
    // Integer Bresenham with dy kept negative, so one error term serves all directions. From (0,0)
    // to (3,1) it plots (0,0), (1,0), (2,1) and (3,1).
    LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
      plot(*surface, x0, y0, static_cast<uint32_t>(ps->color));
      if (x0 == x1 && y0 == y1) break;
      LONG e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  ps->position = *pt;
  return 1;
}

LONG GpiBitBlt(HPS target, HPS source, LONG count, const POINTL *points, LONG rop, ULONG) {
  std::lock_guard lock(pmw_mutex());
  Ps *to = find_ps(target);
  Ps *from = find_ps(source);
  if (!to || !from || count < 3 || !points || rop != ROP_SRCCOPY) return GPI_ERROR;
  auto dst = target_of(*to);
  auto src = target_of(*from);
  if (!dst || !src) return GPI_ERROR;
  // The rectangle is clipped to both surfaces once; each row is then one copy (a copy within one
  // surface goes bottom-up or top-down so that no row is overwritten before it is read).
  LONG tx = points[0].x, ty = points[0].y, sx = points[2].x, sy = points[2].y;
  LONG width = points[1].x - tx, height = points[1].y - ty;
  // Cuts whatever lies left of or below either surface from both rectangles alike, keeping them
  // aligned: target x -3, source x 2 and width 10 become 0, 5 and 7.
  LONG skip_x = std::max({LONG{0}, -tx, -sx}), skip_y = std::max({LONG{0}, -ty, -sy});
  tx += skip_x, sx += skip_x, ty += skip_y, sy += skip_y;
  width = std::min({width - skip_x, dst->cx - tx, src->cx - sx});
  height = std::min({height - skip_y, dst->cy - ty, src->cy - sy});
  if (width <= 0 || height <= 0) return 1;
  // Copying upwards within one surface must start at the top row: from y 0 to y 1 with height 3,
  // the order is rows 2, 1, 0.
  bool upwards = !(dst == src && ty > sy);
  for (LONG i = 0; i < height; i++) {
    LONG row = upwards ? i : height - 1 - i;
    // memmove, because source and target overlap within a row when a surface is shifted sideways
    // onto itself.
    std::memmove(&dst->at(tx, ty + row), &src->at(sx, sy + row), width * sizeof(uint32_t));
  }
  return 1;
}
