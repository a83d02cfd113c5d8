// vlmenu.h: the menus that scripts describe (MENU, MENUITEM, SUBMENU) and their installation as
// the window's menu bar. A menu is a named list of items, each with a label and the command line
// it types when chosen; one menu becomes the frame's menu bar when the engine asks for it, its
// submenu entries opening the menus they name.
//
// The model is changed by the engine thread and read by the front-end thread: every call takes
// the model's lock, and nothing handed out points into it (a command comes back as a copy), so a
// script may change or remove a menu while the bar built from it is open. A bar shows the menus
// as they were when it was built.
//
// Threads: vlmenu_build_frame and vlmenu_command_for_id on the front-end thread, the rest on the
// engine thread.
#ifndef ZELK_VLMENU_H
#define ZELK_VLMENU_H

#include <string>

#include "pmwin.h"

// Item flags (vlitem.flags).
inline constexpr int kVlSeparator = 0x01;
inline constexpr int kVlChecked = 0x02;  // checked when created
inline constexpr int kVlDisabled = 0x04;
inline constexpr int kVlBreak = 0x08;  // starts a new column
inline constexpr int kVlD = 0x10;      // set by -d, not otherwise used

// Finds the menu of that name (compared exactly) or makes an empty one; nothing for a null or
// empty name.
void vlmenu_create(const char *name);
// Removes the menu with its items; a bar already built from it stays as it is. 0 when there was
// no such menu, else 1.
int vlmenu_remove(const char *name);
// Appends an item (making the menu when needed) with the next identifier; label and command are
// copied (null counts as empty); checked when flags has kVlChecked.
void vlmenu_add_item(const char *menu, const char *label, const char *command, int flags,
                     int refnum);
// Appends an entry that opens the menu named submenu (making both menus when needed).
void vlmenu_add_submenu(const char *menu, const char *submenu, const char *label, int flags);
// Changes the first item of the menu with that refnum: what "check" checks it when value begins
// with '1' or with "on" in any case (else unchecks it, "off" too; a bar built from the menu shows
// the change), "text"
// replaces its label (shown from the next bar built on). 1 when the item exists, else 0.
int vlmenu_set_item(const char *menu, int refnum, const char *what, const char *value);

// The command of the item whose identifier has these low 16 bits, searching all menus; empty when
// there is none.
std::string vlmenu_command_for_id(int id);
// Installs the named menu as the frame's menu bar, in place of the one it had. 1 on success; 0 for
// a null name, a menu that does not exist or has no items, or no frame.
int vlmenu_build_frame(HWND frame, const char *name);

#endif
