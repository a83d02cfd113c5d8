// The font choice and the cell size.
#include "pmfont.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pmlog.h"

namespace {

// Turns the environment's font settings into logical font 1 and measures the cell from it.
// load_font tries the bitmap fonts first, falls back to an outline font, then queries the metrics
// of whichever became current on t->hps. Both choosers leave their result in t->fa_r and
// t->box_set, and pm_apply_font replays it on another presentation space, so load_font has to run
// first.
constexpr const char *kDefaultFace = "System Monospaced";
constexpr const char *kOutlineFace = "Workplace Sans Mono";
constexpr int kDefaultPoints = 8;
constexpr LONG kDefaultResolution = 96;

struct FontRequest {
  const char *face;
  int points;
};

// VNTL_FONT_SIZE "12" and VNTL_FONT "Courier": 12 points of Courier; sizes outside 6-48 are 8.
FontRequest requested_font() {
  const char *font = std::getenv("VNTL_FONT");
  const char *size = std::getenv("VNTL_FONT_SIZE");
  bool have_font = font && *font;
  if (size && *size) {
    // Trailing text is ignored, so "12pt" gives 12; text without a leading number gives 0, which
    // the range check turns into 8.
    long points = std::strtol(size, nullptr, 10);
    if (points < 6 || points > 48) points = kDefaultPoints;
    return FontRequest{have_font ? font : kDefaultFace, static_cast<int>(points)};
  }
  return FontRequest{have_font ? font : kDefaultFace, kDefaultPoints};
}

void copy_face(FATTRS *fa, const char *face) {
  std::snprintf(fa->szFacename, sizeof fa->szFacename, "%s", face);
}

// The public bitmap font of the face nearest in size; false when the face has none.
bool choose_bitmap_font(PmTerm *t, const FontRequest &req) {
  // Nominal sizes are in tenths of a point: 12 points are compared as 120.
  LONG want = req.points * 10;
  LONG count = 0;
  // With a count of zero this call fetches nothing and returns how many fonts match, which sizes
  // the array for the second call.
  LONG total = GpiQueryFonts(t->hps, QF_PUBLIC, req.face, &count, sizeof(FONTMETRICS), nullptr);
  if (total <= 0) return false;
  auto *fonts = new (std::nothrow) FONTMETRICS[total];
  if (!fonts) return false;
  count = total;
  GpiQueryFonts(t->hps, QF_PUBLIC, req.face, &count, sizeof(FONTMETRICS), fonts);
  const FONTMETRICS *best = nullptr;
  LONG best_distance = 0x40000000;
  for (LONG i = 0; i < count; i++) {
    if (fonts[i].fsDefn & FM_DEFN_OUTLINE) continue;
    LONG distance = std::abs(fonts[i].sNominalPointSize - want);
    // Strictly less, so the first of two equally near sizes wins: for 100, an 80 listed before a
    // 120 is kept.
    if (distance < best_distance) {
      best_distance = distance;
      best = &fonts[i];
    }
  }
  // best points into fonts, so its values are copied out before the array is released.
  if (best) {
    t->fa_r = FATTRS{};
    t->fa_r.usRecordLength = sizeof(FATTRS);
    t->fa_r.lMatch = best->lMatch;
    copy_face(&t->fa_r, best->szFacename);
    t->fa_r.lMaxBaselineExt = best->lMaxBaselineExt;
    t->fa_r.lAveCharWidth = best->lAveCharWidth;
    t->fa_r.fsFontUse = FATTR_FONTUSE_NOMIX;
    GpiCreateLogFont(t->hps, nullptr, 1, &t->fa_r);
    GpiSetCharSet(t->hps, 1);
    t->box_set = 0;
    pmlog("bitmap font '%s' matched size %ld decipt (want %ld) match=%ld", t->fa_r.szFacename,
          static_cast<long>(best->sNominalPointSize), static_cast<long>(want),
          static_cast<long>(best->lMatch));
  }
  delete[] fonts;
  return best != nullptr;
}

void choose_outline_font(PmTerm *t, const FontRequest &req) {
  // Read again instead of using req.face, which already holds the bitmap default when the variable
  // is unset; the outline default is another face.
  const char *font = std::getenv("VNTL_FONT");
  t->fa_r = FATTRS{};
  t->fa_r.usRecordLength = sizeof(FATTRS);
  copy_face(&t->fa_r, font && *font ? font : kOutlineFace);
  t->fa_r.fsFontUse = FATTR_FONTUSE_OUTLINE | FATTR_FONTUSE_NOMIX;
  GpiCreateLogFont(t->hps, nullptr, 1, &t->fa_r);
  GpiSetCharSet(t->hps, 1);
  LONG res[2] = {kDefaultResolution, kDefaultResolution};
  HDC dc = GpiQueryDevice(t->hps);
  LONG caps[2];
  if (dc != 0 && dc != HDC_ERROR && DevQueryCaps(dc, CAPS_HORIZONTAL_FONT_RES, 2, caps)) {
    res[0] = caps[0];
    res[1] = caps[1];
  }
  // A point is 1/72 inch and the box is 16.16 fixed point: 12 points at 96 dpi give 16 pixels,
  // stored as 16 << 16. The division truncates, so 8 points give 10.
  t->box_r.cx = (req.points * res[0] / 72) << 16;
  t->box_r.cy = (req.points * res[1] / 72) << 16;
  GpiSetCharBox(t->hps, &t->box_r);
  t->box_set = 1;
}

}  // namespace

void load_font(PmTerm *t) {
  FontRequest req = requested_font();
  if (!choose_bitmap_font(t, req)) choose_outline_font(t, req);
  // Zeroed, so that a query that fills nothing in ends in the fallback sizes below.
  FONTMETRICS fm{};
  GpiQueryFontMetrics(t->hps, sizeof fm, &fm);
  t->cxCell = fm.lMaxCharInc > 0 ? fm.lMaxCharInc : fm.lAveCharWidth > 0 ? fm.lAveCharWidth : 8;
  t->cyCell = fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 16;
  t->cyDesc = fm.lMaxDescender > 0 ? fm.lMaxDescender : 0;
  pmlog("font req '%s' %dpt -> matched '%s' fixed=%d outline=%d cx=%ld cy=%ld desc=%ld", req.face,
        req.points, fm.szFacename, fm.fsType & FM_TYPE_FIXED ? 1 : 0,
        fm.fsDefn & FM_DEFN_OUTLINE ? 1 : 0, static_cast<long>(t->cxCell),
        static_cast<long>(t->cyCell), static_cast<long>(t->cyDesc));
  pmlog("load_font -> cxCell=%ld cyCell=%ld", static_cast<long>(t->cxCell),
        static_cast<long>(t->cyCell));
}

void pm_apply_font(PmTerm *t, HPS hps) {
  // Logical fonts and the character box belong to one presentation space, so each new one needs
  // these calls.
  GpiCreateLogFont(hps, nullptr, 1, &t->fa_r);
  GpiSetCharSet(hps, 1);
  if (t->box_set) GpiSetCharBox(hps, &t->box_r);
}
