// pmwinproc.h: the window procedure of the client window and the key translation. This is the
// whole hand-over from the front-end thread to the engine: keys and menu choices become bytes in
// the key socket, clicks go to the shared click position, resizes to the engine (or, before it is
// ready, straight to the grid), paints to the painter, and the engine's three posted messages
// (refresh, menu, title) are served here.
//
// Front-end thread only, except pm_virtual_key_bytes; the engine never calls the window
// procedure.
#ifndef ZELK_PMWINPROC_H
#define ZELK_PMWINPROC_H

#include <cstddef>

#include "pmwin.h"

// The messages the engine posts to the client window (both parameters 0).
inline constexpr ULONG kPmMsgRefresh = WM_USER + 1;  // invalidate the dirty rows
inline constexpr ULONG kPmMsgMenu = WM_USER + 2;     // install pm_pending_menu as the menu bar
inline constexpr ULONG kPmMsgTitle = WM_USER + 3;    // set the frame's title to pm_pending_title
inline constexpr ULONG kCaretTimerId = 42;
// Paints follow one another at least this far apart (about 60 a second): a request that comes
// sooner waits for this timer, and stays outstanding until then, so the engine posts no more.
inline constexpr ULONG kPaintTimerId = 43;
inline constexpr int kPaintIntervalMs = 16;
// Every handled message returns 0.
MRESULT pm_winproc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The bytes one key event becomes: `flags` KC_* bits, `ch` the character (one UTF-16 unit, written
// as UTF-8; a high surrogate writes nothing and waits for its low half), `vk` the virtual key.
// Stores at most 4 bytes in out and returns how many (0: the key writes nothing).
size_t pm_key_bytes(USHORT flags, USHORT ch, USHORT vk, char out[4]);
// What a virtual key sends when pressed without a character (a static string of at most 4
// bytes); null for a key that the translation does not know. Any thread.
const char *pm_virtual_key_bytes(USHORT vk);

#endif
