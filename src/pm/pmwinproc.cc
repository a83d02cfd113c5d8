// The window procedure and the key translation.
#include "pmwinproc.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "newio.h"
#include "pmglue.h"
#include "pmpaint.h"
#include "pmstart.h"
#include "pmterm.h"
#include "vlmenu.h"

namespace {

struct VirtualKey {
  USHORT vk;
  const char *bytes;
};

// Up and Down are the input line's history keys (Ctrl-P, Ctrl-N); the rest are VT keys.
// clang-format off
constexpr VirtualKey kVirtualKeys[] = {
  {VK_BACKSPACE, "\x7F"},    {VK_TAB, "\x09"},
  {VK_NEWLINE, "\x0D"},      {VK_ENTER, "\x0D"},
  {VK_ESC, "\x1B"},
  {VK_PAGEUP, "\x1B[5~"},    {VK_PAGEDOWN, "\x1B[6~"},
  {VK_END, "\x1B[4~"},       {VK_HOME, "\x1B[1~"},
  {VK_LEFT, "\x1B[D"},       {VK_RIGHT, "\x1B[C"},
  {VK_UP, "\x10"},           {VK_DOWN, "\x0E"},
  {VK_INSERT, "\x1B[2~"},    {VK_DELETE, "\x1B[3~"},
};
// clang-format on

size_t put_utf8(uint32_t u, char out[4]) {
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = static_cast<char>(0xC0 | (u >> 6));
    out[1] = static_cast<char>(0x80 | (u & 0x3F));
    return 2;
  }
  if (u < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (u >> 12));
    out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (u & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (u >> 18));
  out[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (u & 0x3F));
  return 4;
}

// The first half of a character beyond the first plane, until its second half comes; 0 none.
// Front-end thread only.
UniChar pending_high = 0;

// One UTF-16 unit as UTF-8: a surrogate pair makes one character; a half without its partner
// writes nothing.
size_t put_utf16_unit(UniChar unit, char out[4]) {
  UniChar high = pending_high;
  pending_high = 0;
  if (unit >= 0xD800 && unit < 0xDC00) {
    pending_high = unit;
    return 0;
  }
  if (unit >= 0xDC00 && unit < 0xE000) {
    if (!high) return 0;
    return put_utf8(0x10000 + ((static_cast<uint32_t>(high) - 0xD800) << 10) + (unit - 0xDC00),
                    out);
  }
  return put_utf8(unit, out);
}


void on_char(MPARAM mp1, MPARAM mp2) {
  char bytes[4];
  size_t len = pm_key_bytes(SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), bytes);
  int fd = pm_key_wr.load();
  // One write per key, so that a key's sequence is never split by another writer.
  if (len > 0 && fd >= 0) write_all(fd, bytes, len);
}

// The command and its carriage return in one write, so that no key comes between them.
void on_command(MPARAM mp1) {
  std::string line = vlmenu_command_for_id(SHORT1FROMMP(mp1));
  int fd = pm_key_wr.load();
  if (line.empty() || fd < 0) return;
  line += '\r';
  write_all(fd, line.data(), line.size());
}

void on_size(HWND hwnd) {
  pm_forget_painted();
  if (pm_ready.load()) {
    pm_request_resize();
  } else if (pm_active.load()) {
    term_resize();
    WinInvalidateRect(hwnd, nullptr, kFalse);
    // The engine became ready meanwhile and may have laid out its windows for the old size.
    if (pm_ready.load()) pm_request_resize();
  }
}

void on_paint(HWND hwnd) {
  RECTL area;
  HPS hps = WinBeginPaint(hwnd, the_screen.hps, &area);
  if (pm_active.load()) pm_paint(&area);
  WinEndPaint(hps);
}

void on_caret_timer(HWND hwnd) {
  PmTerm *t = pm_active.load();
  if (!t) return;
  pm_caret_on = !pm_caret_on.load();
  RECTL cell;
  {
    std::lock_guard lock(pm_grid_lock);
    if (t->cxCell <= 0 || t->cyCell <= 0 || t->curx < 0 || t->curx >= t->cols || t->cury < 0 ||
        t->cury >= t->rows)
      return;
    cell = RECTL{t->curx * t->cxCell, (t->rows - 1 - t->cury) * t->cyCell,
                 (t->curx + 1) * t->cxCell, (t->rows - t->cury) * t->cyCell};
  }
  WinInvalidateRect(hwnd, &cell, kFalse);
}

// The grid is anchored at the bottom of the window, so a click above it gives line -1.
void on_click(MPARAM mp1) {
  PmTerm *t = pm_active.load();
  if (!pm_ready.load() || !t) return;
  int x = SHORT1FROMMP(mp1), y = SHORT2FROMMP(mp1);
  int line, col;
  {
    std::lock_guard lock(pm_grid_lock);
    col = t->cxCell ? x / t->cxCell : 0;
    line = t->cyCell ? t->rows - 1 - y / t->cyCell : 0;
  }
  pm_click(line, col, 1);
}

// When the dirty rows were last handed to the painter, and whether a request waits for its turn.
std::chrono::steady_clock::time_point last_hand_over;
bool refresh_waiting = false;

// Invalidates the dirty rows. The request is answered first: a change the engine makes from here
// on posts a new one, so the final state of the grid is always painted.
void hand_over_dirty_rows(HWND hwnd) {
  last_hand_over = std::chrono::steady_clock::now();
  pm_refresh_pending = 0;
  PmTerm *t = pm_active.load();
  if (!t) return;
  RECTL window;
  WinQueryWindowRect(hwnd, &window);
  std::vector<RECTL> bands;
  bool whole = false;
  {
    std::lock_guard lock(pm_grid_lock);
    whole = !t->dirty || t->cxCell <= 0 || t->cyCell <= 0;
    auto band = [&](int top, int bottom) {
      return RECTL{0, (t->rows - 1 - bottom) * t->cyCell, window.xRight,
                   (t->rows - top) * t->cyCell};
    };
    for (int row = 0; !whole && row < t->rows; row++)
      if (t->dirty[row]) bands.push_back(band(row, row));
    // Rows that moved are shown again, though not drawn again.
    if (!whole && t->scroll_n != 0) bands.push_back(band(t->scroll_top, t->scroll_bottom));
  }
  // The flags are cleared by the painter, when the rows are drawn.
  if (whole) WinInvalidateRect(hwnd, nullptr, kFalse);
  for (const RECTL &band : bands) WinInvalidateRect(hwnd, &band, kFalse);
}

void on_refresh(HWND hwnd) {
  using std::chrono::milliseconds;
  auto since = std::chrono::steady_clock::now() - last_hand_over;
  if (since >= milliseconds(kPaintIntervalMs)) {
    hand_over_dirty_rows(hwnd);
    return;
  }
  if (refresh_waiting) return;
  refresh_waiting = true;
  auto left = std::chrono::ceil<milliseconds>(milliseconds(kPaintIntervalMs) - since);
  WinStartTimer(0, hwnd, kPaintTimerId, static_cast<ULONG>(std::max<long long>(1, left.count())));
}

void on_paint_timer(HWND hwnd) {
  WinStopTimer(0, hwnd, kPaintTimerId);
  refresh_waiting = false;
  hand_over_dirty_rows(hwnd);
}

}  // namespace

const char *pm_virtual_key_bytes(USHORT vk) {
  for (const VirtualKey &key : kVirtualKeys)
    if (key.vk == vk) return key.bytes;
  return nullptr;
}

size_t pm_key_bytes(USHORT flags, USHORT ch, USHORT vk, char out[4]) {
  if (flags & KC_KEYUP) return 0;
  if (flags & KC_VIRTUALKEY) {
    if (const char *bytes = pm_virtual_key_bytes(vk)) {
      size_t len = std::strlen(bytes);
      std::memcpy(out, bytes, len);
      return len;
    }
  }
  if ((flags & KC_ALT) && ch >= '0' && ch <= '9') return 0;
  if (flags & KC_CTRL) {
    if (ch >= 'a' && ch <= 'z') {
      out[0] = static_cast<char>(ch - 0x60);
      return 1;
    }
    if (ch >= 'A' && ch <= 'Z') {
      out[0] = static_cast<char>(ch - 0x40);
      return 1;
    }
  }
  if (flags & KC_CHAR) return put_utf16_unit(ch, out);
  return 0;
}

MRESULT pm_winproc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_DESTROY:
      WinPostQueueMsg(0, WM_QUIT, 0, 0);
      return 0;
    case WM_SIZE:
      on_size(hwnd);
      return 0;
    case WM_COMMAND:
      on_command(mp1);
      return 0;
    case WM_PAINT:
      on_paint(hwnd);
      return 0;
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) == kCaretTimerId) on_caret_timer(hwnd);
      if (SHORT1FROMMP(mp1) == kPaintTimerId) on_paint_timer(hwnd);
      return 0;
    case WM_CLOSE:
      // The engine ends the client on its own thread; without an engine to ask, the loop ends.
      if (pm_quit() != 0) WinPostQueueMsg(0, WM_QUIT, 0, 0);
      return 0;
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
      on_click(mp1);
      return 0;
    case WM_CHAR:
      if (pm_ready.load()) on_char(mp1, mp2);
      return 0;
    case 0x0424:
      return 0;
    case kPmMsgRefresh:
      on_refresh(hwnd);
      return 0;
    case kPmMsgMenu:
      if (pm_active.load()) {
        std::lock_guard lock(pm_pending_lock);
        vlmenu_build_frame(the_screen.hwndFrame, pm_pending_menu);
      }
      return 0;
    case kPmMsgTitle:
      if (pm_active.load() && the_screen.hwndFrame) {
        std::lock_guard lock(pm_pending_lock);
        WinSetWindowText(the_screen.hwndFrame, pm_pending_title);
      }
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
