// Script menus: none can be made yet.
#include "vlmenu.h"

const char *vlmenu_command_for_id(int) {
  return nullptr;
}

int vlmenu_build_frame(HWND, const char *) {
  return 0;
}
