// Script menus: the model under its lock, and a named menu built into menu windows.
#include "vlmenu.h"

#include <cstdint>
#include <cstring>
#include <list>
#include <mutex>
#include <string_view>
#include <vector>

#include "pmwin_menu.h"

namespace {

struct vlitem {
  std::string label;    // empty for a separator
  std::string command;  // empty for a separator or a submenu entry
  std::string submenu;  // name of the menu the item opens; empty for none
  uint32_t id = 0;
  int32_t flags = 0;    // kVl*
  int32_t refnum = -1;  // the script's number for the item; -1 = none
  int32_t checked = 0;
};

struct vlmenu {
  std::string name;
  std::vector<vlitem> items;  // in order of addition
  HWND hwnd = 0;              // the menu window last built for it; 0 before
  int building = 0;           // 1 while it is being built
};

// Guards menus and next_id. Taken before the window layer's own lock, never after it.
std::mutex menu_lock;
std::list<vlmenu> menus;  // a new menu goes to the head
uint32_t next_id = 256;   // never reset

vlmenu *find_menu(std::string_view name) {
  for (vlmenu &menu : menus)
    if (menu.name == name) return &menu;
  return nullptr;
}

// Requires: menu_lock held.
vlmenu *make_menu(const char *name) {
  if (!name || !*name) return nullptr;
  if (vlmenu *menu = find_menu(name)) return menu;
  menus.push_front(vlmenu{name, {}, 0, 0});
  return &menus.front();
}

void append(const char *menu_name, vlitem item) {
  std::lock_guard lock(menu_lock);
  vlmenu *menu = make_menu(menu_name);
  if (!menu) return;
  item.id = next_id++;
  menu->items.push_back(std::move(item));
}

void set_attr(HWND menu, const vlitem &item, USHORT attr) {
  if (attr)
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(static_cast<USHORT>(item.id), kTrue),
               MPFROM2SHORT(attr, attr));
}

// Builds the menu as a menu window under parent: an action bar, or a pull-down. A menu that is
// being built already (it holds itself, directly or through its submenus) gives no window.
// Requires: menu_lock held.
HWND build_menu(vlmenu &menu, HWND parent, bool bar) {
  if (menu.building) return 0;
  menu.building = 1;
  HWND hwnd = WinCreateWindow(parent, WC_MENU, nullptr, bar ? MS_ACTIONBAR : 0, 0, 0, 0, 0, parent,
                              HWND_TOP, bar ? FID_MENU : 0, nullptr, nullptr);
  for (size_t i = 0; hwnd && i < menu.items.size(); i++) {
    const vlitem &item = menu.items[i];
    MENUITEM spec{MIT_END, item.flags & kVlSeparator ? MIS_SEPARATOR : MIS_TEXT,
                  0,       static_cast<USHORT>(item.id),
                  0,       0};
    if (item.flags & kVlBreak) spec.afStyle |= MIS_BREAKSEPARATOR;
    if (!item.submenu.empty())
      if (vlmenu *sub = find_menu(item.submenu))
        if (HWND shown = build_menu(*sub, hwnd, false)) {
          spec.afStyle |= MIS_SUBMENU;
          spec.hwndSubMenu = shown;
        }
    WinSendMsg(hwnd, MM_INSERTITEM, reinterpret_cast<MPARAM>(&spec),
               reinterpret_cast<MPARAM>(item.label.c_str()));
    USHORT attr = item.checked ? MIA_CHECKED : 0;
    if (item.flags & kVlDisabled) attr |= MIA_DISABLED;
    set_attr(hwnd, item, attr);
  }
  menu.hwnd = hwnd;
  menu.building = 0;
  return hwnd;
}

// "on", "ON", "1" check; "off" and everything else uncheck.
bool checks(const char *value) {
  if (!value) return false;
  return value[0] == '1' ||
         ((value[0] == 'o' || value[0] == 'O') && (value[1] == 'n' || value[1] == 'N'));
}

}  // namespace

void vlmenu_create(const char *name) {
  std::lock_guard lock(menu_lock);
  make_menu(name);
}

int vlmenu_remove(const char *name) {
  std::lock_guard lock(menu_lock);
  for (auto it = menus.begin(); it != menus.end(); ++it) {
    if (name && it->name == name) {
      menus.erase(it);
      return 1;
    }
  }
  return 0;
}

void vlmenu_add_item(const char *menu, const char *label, const char *command, int flags,
                     int refnum) {
  vlitem item;
  item.label = label ? label : "";
  item.command = command ? command : "";
  item.flags = flags;
  item.refnum = refnum;
  item.checked = (flags & kVlChecked) ? 1 : 0;
  append(menu, std::move(item));
}

void vlmenu_add_submenu(const char *menu, const char *submenu, const char *label, int flags) {
  if (!submenu || !*submenu) return;
  {
    std::lock_guard lock(menu_lock);
    make_menu(submenu);
  }
  vlitem item;
  item.label = label ? label : "";
  item.submenu = submenu;
  item.flags = flags;
  append(menu, std::move(item));
}

int vlmenu_set_item(const char *menu_name, int refnum, const char *what, const char *value) {
  std::lock_guard lock(menu_lock);
  vlmenu *menu = menu_name ? find_menu(menu_name) : nullptr;
  if (!menu) return 0;
  for (vlitem &item : menu->items) {
    if (item.refnum != refnum) continue;
    if (what && !std::strcmp(what, "check")) {
      item.checked = checks(value) ? 1 : 0;
      if (menu->hwnd)
        WinPostMsg(menu->hwnd, MM_SETITEMATTR, MPFROM2SHORT(static_cast<USHORT>(item.id), kTrue),
                   MPFROM2SHORT(MIA_CHECKED, item.checked ? MIA_CHECKED : 0));
    } else if (what && !std::strcmp(what, "text")) {
      item.label = value ? value : "";
    }
    return 1;
  }
  return 0;
}

std::string vlmenu_command_for_id(int id) {
  std::lock_guard lock(menu_lock);
  for (const vlmenu &menu : menus)
    for (const vlitem &item : menu.items)
      if (static_cast<USHORT>(item.id) == id && !(item.flags & kVlSeparator)) return item.command;
  return {};
}

int vlmenu_build_frame(HWND frame, const char *name) {
  if (!frame || !name) return 0;
  std::lock_guard lock(menu_lock);
  vlmenu *menu = find_menu(name);
  if (!menu || menu->items.empty()) return 0;
  if (HWND old = WinWindowFromID(frame, FID_MENU)) WinDestroyWindow(old);
  if (!build_menu(*menu, frame, true)) return 0;
  WinSendMsg(frame, WM_UPDATEFRAME, FCF_MENU, 0);
  return 1;
}
