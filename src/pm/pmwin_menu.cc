// Menu windows of the in-memory layer: their items, the menu bar each frame shows, a choice turned
// into WM_COMMAND, and the test driver's view of them.
#include "pmwin_menu.h"

#include <map>
#include <vector>

#include "pmwin_gtk.h"
#include "pmwin_headless.h"
#include "pmwin_internal.h"

namespace {

// What the layer keeps for one menu window, from pmw_menu_created until its WM_DESTROY. `owner` is
// the link that frame_of_menu climbs: another menu for a pull-down, or the window that finally
// receives WM_COMMAND.
struct MenuRecord {
  HWND owner = 0;
  bool bar = false;
  std::vector<PmwMenuItem> items;
};

// Both guarded by pmw_mutex().
std::map<HWND, MenuRecord> &menus() {
  static auto *by_window = new std::map<HWND, MenuRecord>;
  return *by_window;
}
std::map<HWND, HWND> &frame_bars() {
  static auto *by_frame = new std::map<HWND, HWND>;
  return *by_frame;
}

// The pointer stays good only while the lock is held, since `destroyed` may erase the record
// afterwards.
MenuRecord *find_menu(HWND hwnd) {
  auto it = menus().find(hwnd);
  return it == menus().end() ? nullptr : &it->second;
}

// The menu window that holds item `id`: hwnd itself or, with deep, one of its submenus.
HWND menu_holding(HWND hwnd, USHORT id, bool deep, size_t *position) {
  MenuRecord *menu = find_menu(hwnd);
  if (!menu) return 0;
  // The menu's own items are all tried before any submenu, so a direct hit wins over a deeper one
  // with the same id. `position` is written only on a hit.
  for (size_t i = 0; i < menu->items.size(); i++) {
    if (menu->items[i].id == id && !(menu->items[i].style & MIS_SEPARATOR)) {
      *position = i;
      return hwnd;
    }
  }
  if (!deep) return 0;
  for (const PmwMenuItem &item : menu->items)
    if (item.submenu)
      if (HWND found = menu_holding(item.submenu, id, true, position)) return found;
  return 0;
}

MRESULT insert_item(HWND hwnd, const MENUITEM *spec, const char *text) {
  // MIT_END is -1, so failure reads as 0xFFFF (65535) in the MRESULT. Both failures return before
  // the menu is touched.
  constexpr MRESULT kFailed = static_cast<USHORT>(MIT_END);
  if (!spec) return kFailed;
  PmwMenuItem item;
  size_t position;
  {
    std::lock_guard lock(pmw_mutex());
    MenuRecord *menu = find_menu(hwnd);
    if (!menu) return kFailed;
    item.style = spec->afStyle;
    item.attr = spec->afAttribute;
    item.id = spec->id;
    // The submenu is kept only if it is a known menu window. Otherwise the style bit is cleared
    // below, so that bit and handle agree and the item acts as a plain choice.
    item.submenu =
        (spec->afStyle & MIS_SUBMENU) && find_menu(spec->hwndSubMenu) ? spec->hwndSubMenu : 0;
    if (!item.submenu) item.style &= ~MIS_SUBMENU;
    if (text && !(item.style & MIS_SEPARATOR)) item.text = text;
    // With 3 items, an iPosition of -1 or 7 appends at 3, while 1 inserts there and moves the
    // later items up by one.
    position = spec->iPosition < 0 || static_cast<size_t>(spec->iPosition) > menu->items.size()
                   ? menu->items.size()
                   : static_cast<size_t>(spec->iPosition);
    menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(position), item);
  }
  // `item` is the local copy: the lock is released by now, and the stored one may move when
  // another item is inserted.
  pmw_gtk_menu_inserted(hwnd, position, item);
  return position;
}

MRESULT set_item_attr(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  USHORT id = SHORT1FROMMP(mp1), mask = SHORT1FROMMP(mp2), value = SHORT2FROMMP(mp2);
  PmwMenuItem item;
  size_t position = 0;
  HWND holder;
  {
    std::lock_guard lock(pmw_mutex());
    holder = menu_holding(hwnd, id, SHORT2FROMMP(mp1) != 0, &position);
    if (!holder) return kFalse;
    PmwMenuItem &kept = find_menu(holder)->items[position];
    // Only bits in `mask` change. With attr 0x4000 and mask 0x2000, value 0x2000 gives 0x6000 and
    // value 0 gives 0x4000 again.
    kept.attr = static_cast<USHORT>((kept.attr & ~mask) | (value & mask));
    item = kept;
  }
  pmw_gtk_menu_changed(holder, position, item);
  return kTrue;
}

void destroyed(HWND hwnd) {
  {
    std::lock_guard lock(pmw_mutex());
    menus().erase(hwnd);
    // A frame must not go on naming a bar that is gone. Erasing yields the next iterator, so the
    // loop steps forward by hand only when it keeps an entry.
    for (auto it = frame_bars().begin(); it != frame_bars().end();)
      it = it->second == hwnd ? frame_bars().erase(it) : std::next(it);
  }
  pmw_gtk_menu_destroyed(hwnd);
}

// The frame whose bar (directly or through pull-downs) holds the menu; 0 when it hangs nowhere.
HWND frame_of_menu(HWND hwnd) {
  HWND owner = hwnd;
  // Climbs from owner to owner until a handle is no menu. A pull-down owned by a bar owned by
  // frame F gives F; an hwnd that is itself no menu gives 0.
  for (MenuRecord *menu; (menu = find_menu(owner));) owner = menu->owner;
  return owner == hwnd ? 0 : owner;
}

void describe(HWND hwnd, int depth, std::string &out) {
  MenuRecord *menu = find_menu(hwnd);
  // The depth limit ends the recursion even if menus are hung under each other in a circle.
  if (!menu || depth > 32) return;
  for (const PmwMenuItem &item : menu->items) {
    out.append(2 * static_cast<size_t>(depth), ' ');
    out += item.style & MIS_SEPARATOR ? "-" : item.text;
    if (item.style & MIS_BREAKSEPARATOR) out += " [break]";
    if (item.attr & MIA_CHECKED) out += " [checked]";
    if (item.attr & MIA_DISABLED) out += " [disabled]";
    out += '\n';
    if (item.submenu) describe(item.submenu, depth + 1, out);
  }
}

// Goes depth first, in the order `describe` prints, so a label inside an earlier pull-down wins
// over the same label further along the bar. The result points into the menu's items and may be
// used only under the lock.
const PmwMenuItem *find_label(HWND hwnd, const std::string &label, HWND *holder, int depth) {
  MenuRecord *menu = find_menu(hwnd);
  if (!menu || depth > 32) return nullptr;
  for (const PmwMenuItem &item : menu->items) {
    if (!(item.style & MIS_SEPARATOR) && item.text == label) {
      *holder = hwnd;
      return &item;
    }
    if (item.submenu)
      if (const PmwMenuItem *found = find_label(item.submenu, label, holder, depth + 1))
        return found;
  }
  return nullptr;
}

}  // namespace

// The caller holds the lock, as WinCreateWindow does.
void pmw_menu_created(HWND menu, HWND owner, ULONG style) {
  MenuRecord &record = menus()[menu];
  record.owner = owner;
  record.bar = (style & MS_ACTIONBAR) != 0;
}

MRESULT pmw_menu_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case MM_INSERTITEM:
      return insert_item(hwnd, reinterpret_cast<const MENUITEM *>(mp1),
                         reinterpret_cast<const char *>(mp2));
    case MM_SETITEMATTR:
      return set_item_attr(hwnd, mp1, mp2);
    case WM_DESTROY:
      destroyed(hwnd);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

void pmw_menu_frame_updated(HWND frame, HWND bar) {
  {
    std::lock_guard lock(pmw_mutex());
    // A zero or unknown bar removes the frame's entry, so pm_headless_menu_bar then returns an
    // empty string.
    if (bar && find_menu(bar))
      frame_bars()[frame] = bar;
    else
      frame_bars().erase(frame);
  }
  pmw_gtk_menu_bar(frame, bar);
}

bool pmw_menu_choose(HWND menu, USHORT id) {
  HWND frame;
  {
    std::lock_guard lock(pmw_mutex());
    size_t position;
    // Not deep: `menu` must be the very menu that shows the item.
    HWND holder = menu_holding(menu, id, false, &position);
    if (!holder) return false;
    const PmwMenuItem &item = find_menu(holder)->items[position];
    if (item.submenu || (item.attr & MIA_DISABLED)) return false;
    frame = frame_of_menu(holder);
  }
  // Posted after the block above has released the lock, because WinPostMsg takes the same
  // non-recursive mutex.
  return frame && WinPostMsg(frame, WM_COMMAND, MPFROM2SHORT(id, 0), MPFROM2SHORT(CMDSRC_MENU, 1));
}

// ---- Test driver --------------------------------------------------------------------------------
std::string pm_headless_menu_bar(HWND frame) {
  std::lock_guard lock(pmw_mutex());
  auto it = frame_bars().find(frame);
  std::string out;
  if (it != frame_bars().end()) describe(it->second, 0, out);
  return out;
}

bool pm_headless_menu_choose(HWND frame, const std::string &label) {
  HWND holder = 0;
  USHORT id = 0;
  {
    std::lock_guard lock(pmw_mutex());
    auto it = frame_bars().find(frame);
    if (it == frame_bars().end()) return false;
    const PmwMenuItem *item = find_label(it->second, label, &holder, 0);
    if (!item) return false;
    // Only the id and the holder leave the locked block. pmw_menu_choose looks the item up again
    // and does the refusing of disabled items and of those that open a pull-down.
    id = item->id;
  }
  return pmw_menu_choose(holder, id);
}
