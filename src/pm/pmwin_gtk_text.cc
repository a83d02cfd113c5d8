// Fonts and text of the GTK window: installed faces through Pango, a monospaced stand-in for a
// face that is missing, cell metrics from the font, and characters drawn with Pango's grey
// antialiasing into the client surfaces.
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pmlog.h"
#include "pmwin_gtk.h"

namespace {

constexpr LONG kDefaultPixels = 16;  // a presentation space that was given no character box
constexpr LONG kDotsPerInch = 96;
// Tried in this order when a face is missing; fontconfig always answers the second.
constexpr const char *kStandIns[] = {"DejaVu Sans Mono", "Monospace"};

PangoFontMap *font_map() {
  return pango_cairo_font_map_get_default();
}

// The installed family of that name (any case); null when there is none.
PangoFontFamily *find_family(const char *face) {
  PangoFontFamily **families = nullptr;
  int count = 0;
  pango_font_map_list_families(font_map(), &families, &count);
  PangoFontFamily *found = nullptr;
  for (int i = 0; i < count && !found; i++)
    if (g_ascii_strcasecmp(pango_font_family_get_name(families[i]), face) == 0) found = families[i];
  g_free(families);
  return found;
}

// The family that draws a face: itself when installed, else the first stand-in there is. A
// missing face is logged once.
std::pair<std::string, PangoFontFamily *> resolve_face(const char *face) {
  if (face && *face)
    if (PangoFontFamily *family = find_family(face))
      return {pango_font_family_get_name(family), family};
  const char *stand_in = kStandIns[std::size(kStandIns) - 1];
  PangoFontFamily *family = nullptr;
  for (const char *name : kStandIns)
    if ((family = find_family(name))) {
      stand_in = name;
      break;
    }
  static std::set<std::string> reported;
  if (face && *face && reported.insert(face).second)
    pmlog("font '%s' is not installed: '%s' stands in", face, stand_in);
  return {stand_in, family};
}

// A character as the font draws it: its coverage over the cells it takes, top row first.
struct Glyph {
  LONG width = 0;              // one cell or two, in pixels
  std::vector<uint8_t> alpha;  // width x the cell's height
};

// Characters drawn once are kept; a screen shows a few hundred, this bounds a stream of rare ones.
constexpr size_t kGlyphsKept = 4096;

// One face at one pixel size, with the cell it fills.
struct CellFont {
  std::string face;
  PangoFontDescription *desc = nullptr;
  LONG cx = 0, cy = 0, descent = 0;
  bool monospace = false;
  PangoLayout *layout = nullptr;    // one character at a time
  cairo_surface_t *mask = nullptr;  // two cells of alpha, the glyph's coverage
  std::unordered_map<uint32_t, Glyph> glyphs;
};

CellFont &cell_font(const char *face, LONG pixels) {
  static std::map<std::pair<std::string, LONG>, CellFont> fonts;
  auto key = std::make_pair(std::string(face ? face : ""), pixels);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  CellFont &font = fonts[key];
  auto [name, family] = resolve_face(face);
  font.face = name;
  font.monospace = family && pango_font_family_is_monospace(family);
  font.desc = pango_font_description_new();
  pango_font_description_set_family(font.desc, name.c_str());
  pango_font_description_set_absolute_size(font.desc, static_cast<double>(pixels) * PANGO_SCALE);
  PangoContext *context = pango_font_map_create_context(font_map());
  PangoFontMetrics *metrics = pango_context_get_metrics(context, font.desc, nullptr);
  font.cx = std::max(1, PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(metrics)));
  font.descent = std::max(0, PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics)));
  font.cy =
      std::max<LONG>(1, PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics)) + font.descent);
  pango_font_metrics_unref(metrics);
  font.layout = pango_layout_new(context);
  pango_layout_set_font_description(font.layout, font.desc);
  g_object_unref(context);
  font.mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 2 * font.cx, font.cy);
  return font;
}

LONG pixels_of(const SIZEF &box) {
  LONG pixels = box.cy >> 16;
  return pixels > 0 ? pixels : kDefaultPixels;
}

FONTMETRICS metrics_of(const CellFont &font, LONG pixels) {
  FONTMETRICS fm{};
  std::snprintf(fm.szFacename, sizeof fm.szFacename, "%s", font.face.c_str());
  std::snprintf(fm.szFamilyname, sizeof fm.szFamilyname, "%s", font.face.c_str());
  fm.lMaxCharInc = fm.lAveCharWidth = font.cx;
  fm.lMaxBaselineExt = font.cy;
  fm.lMaxDescender = font.descent;
  fm.lMaxAscender = font.cy - font.descent;
  fm.fsType = font.monospace ? FM_TYPE_FIXED : 0;
  fm.fsDefn = FM_DEFN_OUTLINE;
  fm.sNominalPointSize = static_cast<SHORT>(pixels * 720 / kDotsPerInch);
  return fm;
}

uint8_t blend(uint32_t under, uint32_t over, int shift, unsigned alpha) {
  unsigned u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
  return static_cast<uint8_t>((u * (255 - alpha) + o * alpha + 127) / 255);
}

// Renders a character into the font's mask and keeps its coverage.
const Glyph &glyph_of(CellFont &font, uint32_t cp) {
  auto it = font.glyphs.find(cp);
  if (it != font.glyphs.end()) return it->second;
  if (font.glyphs.size() >= kGlyphsKept) font.glyphs.clear();
  gunichar ch = cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000) ? 0xFFFD : cp;
  char utf8[8];
  int len = g_unichar_to_utf8(ch, utf8);
  pango_layout_set_text(font.layout, utf8, len);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(font.layout, nullptr, &logical);
  Glyph &glyph = font.glyphs[cp];
  // A character the font draws wider than one and a half cells takes two.
  glyph.width = (2 * logical.width > 3 * font.cx ? 2 : 1) * font.cx;

  cairo_t *cr = cairo_create(font.mask);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_rectangle(cr, 0, 0, glyph.width, font.cy);
  cairo_clip(cr);
  double baseline = static_cast<double>(pango_layout_get_baseline(font.layout)) / PANGO_SCALE;
  cairo_move_to(cr, 0, static_cast<double>(font.cy - font.descent) - baseline);
  pango_cairo_update_layout(cr, font.layout);
  pango_cairo_show_layout(cr, font.layout);
  cairo_destroy(cr);
  cairo_surface_flush(font.mask);

  const unsigned char *alpha = cairo_image_surface_get_data(font.mask);
  int stride = cairo_image_surface_get_stride(font.mask);
  glyph.alpha.resize(static_cast<size_t>(glyph.width) * font.cy);
  for (LONG row = 0; row < font.cy; row++)
    std::memcpy(&glyph.alpha[static_cast<size_t>(row) * glyph.width], alpha + row * stride,
                static_cast<size_t>(glyph.width));
  return glyph;
}

}  // namespace

bool pmw_gtk_query_face(const char *face, FONTMETRICS *fm) {
  if (!face || !*face || !find_family(face)) return false;
  *fm = metrics_of(cell_font(face, kDefaultPixels), kDefaultPixels);
  return true;
}

FONTMETRICS pmw_gtk_metrics(const FATTRS &attrs, const SIZEF &box) {
  LONG pixels = pixels_of(box);
  return metrics_of(cell_font(attrs.szFacename, pixels), pixels);
}

LONG pmw_gtk_draw_char(PmSurface &surface, const FATTRS &attrs, const SIZEF &box, LONG x, LONG y,
                       uint32_t cp, uint32_t color) {
  CellFont &font = cell_font(attrs.szFacename, pixels_of(box));
  if (cp == 0 || cp == ' ') return font.cx;
  const Glyph &glyph = glyph_of(font, cp);
  // Glyph row 0 is the cell's top row, which in the surface (y upwards) lies highest.
  LONG top = y - font.descent + font.cy - 1;
  for (LONG row = 0; row < font.cy; row++) {
    const uint8_t *coverage = &glyph.alpha[static_cast<size_t>(row) * glyph.width];
    for (LONG col = 0; col < glyph.width; col++) {
      unsigned a = coverage[col];
      LONG px = x + col, py = top - row;
      if (a == 0 || !surface.contains(px, py)) continue;
      uint32_t &pixel = surface.at(px, py);
      pixel = (static_cast<uint32_t>(blend(pixel, color, 16, a)) << 16) |
              (static_cast<uint32_t>(blend(pixel, color, 8, a)) << 8) | blend(pixel, color, 0, a);
    }
  }
  return glyph.width;
}
