// pmwin_menu.h: menu windows of the window-system layer. A menu is a child window of class WC_MENU:
// an action bar (MS_ACTIONBAR, the frame's FID_MENU child, shown once the frame is told
// WM_UPDATEFRAME with FCF_MENU) or a pull-down menu hung under an item of another menu. Items are
// added with MM_INSERTITEM and changed with MM_SETITEMATTR; choosing an item posts WM_COMMAND with
// its identifier to the menu's frame, which passes it to its client.
//
// The in-memory layer keeps every menu's items (what the tests read back, pmwin_headless.h); the
// GTK backend also shows them as a GtkMenuBar with nested GtkMenus.
//
// Threads: as pmwin.h: a menu belongs to the thread that owns its parent; WinPostMsg to it from
// any thread, everything else on that thread.
#ifndef ZELK_PMWIN_MENU_H
#define ZELK_PMWIN_MENU_H

#include "pmwin.h"

inline constexpr const char *WC_MENU = "#4";
inline constexpr ULONG MS_ACTIONBAR = 0x00000010;
inline constexpr ULONG FID_MENU = 0x8005;
inline constexpr SHORT MIT_END = -1;

// Item styles.
inline constexpr USHORT MIS_TEXT = 0x0001;
inline constexpr USHORT MIS_SEPARATOR = 0x0004;
inline constexpr USHORT MIS_SUBMENU = 0x0010;
inline constexpr USHORT MIS_BREAKSEPARATOR = 0x0800;  // the item starts a new column

// Item attributes.
inline constexpr USHORT MIA_CHECKED = 0x2000;
inline constexpr USHORT MIA_DISABLED = 0x4000;

// mp1: MENUITEM *, mp2: the item's text (null for none). Returns the new item's position, or
// MIT_END (as an unsigned 16-bit value) when it could not be added.
inline constexpr ULONG MM_INSERTITEM = 0x0180;
// mp1: MPFROM2SHORT(id, search submenus too), mp2: MPFROM2SHORT(mask, value). True when found.
inline constexpr ULONG MM_SETITEMATTR = 0x0192;

// WM_COMMAND's source, in the low 16 bits of its second parameter.
inline constexpr USHORT CMDSRC_MENU = 2;

struct MENUITEM {
  SHORT iPosition;     // MIT_END: after the last item
  USHORT afStyle;      // MIS_*
  USHORT afAttribute;  // MIA_*
  USHORT id;
  HWND hwndSubMenu;  // MIS_SUBMENU: the menu shown under the item
  ULONG hItem;
};

// Makes a child window of a registered class (WC_MENU included). `owner` receives its
// notifications; `id` is what WinWindowFromID finds it by. 0 on failure (unknown parent or class).
HWND WinCreateWindow(HWND parent, const char *class_name, const char *text, ULONG style, LONG x,
                     LONG y, LONG cx, LONG cy, HWND owner, HWND behind, ULONG id, void *control,
                     void *presentation);
// The child of parent with that identifier; 0 when there is none.
HWND WinWindowFromID(HWND parent, ULONG id);

#endif
