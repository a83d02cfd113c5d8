// vlmenu.h: the menus that scripts build (MENU, MENUITEM, SUBMENU) and their installation as the
// window's menu bar. So far no menu can be made: the two calls the window procedure needs answer
// "none".
//
// vlmenu_build_frame and vlmenu_command_for_id run on the front-end thread.
#ifndef ZELK_VLMENU_H
#define ZELK_VLMENU_H

#include "pmwin.h"

// The command text of the menu item with that identifier, searching all menus (borrowed, valid
// until the menus change); null when there is none.
const char *vlmenu_command_for_id(int id);

// Installs the named menu as the frame's menu bar. 1 on success, else 0.
int vlmenu_build_frame(HWND frame, const char *name);

#endif
