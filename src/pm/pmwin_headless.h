// pmwin_headless.h: the test driver of the in-memory window system. Tests act as the user does:
// they press keys, click, resize and close windows (each becomes a message on the window's own
// queue, handled on the window's thread), wait until the window has settled, and read back its
// pixels, its title and the alarms it sounded.
//
// Any thread may call these; they are meant for a thread other than the window's.
#ifndef ZELK_PMWIN_HEADLESS_H
#define ZELK_PMWIN_HEADLESS_H

#include <cstdint>
#include <string>

#include "pmwin.h"

// A key event for a client window: `flags` are KC_* bits, `ch` the character, `vk` a VK_* code.
bool pm_headless_key(HWND client, USHORT flags, USHORT ch, USHORT vk);
// A release of the first mouse button at window coordinates (y upwards); `double_click` reports
// it as the second click of a double click.
bool pm_headless_click(HWND client, int x, int y, bool double_click);
// Resizes a frame (and with it its client) to cx x cy pixels.
bool pm_headless_resize(HWND frame, int cx, int cy);
// The user closes the window: WM_CLOSE to the client.
bool pm_headless_close(HWND client);
// Waits until the thread of hwnd's queue has nothing left to do. False after timeout_ms.
bool pm_headless_wait_idle(HWND hwnd, int timeout_ms);
// The colour 0xRRGGBB of a client pixel (window coordinates); 0xFF000000 when outside.
uint32_t pm_headless_pixel(HWND client, int x, int y);
std::string pm_headless_title(HWND frame);
int pm_headless_alarms();
// The menu bar the frame shows, one line per item in order: the label ("-" for a separator)
// followed by " [break]", " [checked]" and " [disabled]" as they apply; the items of a pull-down
// follow the item that opens it, indented by two blanks more. Empty when it shows none.
std::string pm_headless_menu_bar(HWND frame);
// The user chooses the first item with that label in the frame's menu bar or its pull-downs.
// False when there is none, or it is disabled or opens a pull-down.
bool pm_headless_menu_choose(HWND frame, const std::string &label);

#endif
