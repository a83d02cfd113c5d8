// pmwin_gtk.h: the real window of the window-system layer, over GTK 3. The in-memory layer keeps
// its queues, timers, window records, presentation spaces and pixel surfaces; while this backend
// is active it also shows each frame as a GTK window whose client area is the client's surface
// (whose pixels are the display's own image, sent on every draw), waits for messages in the GLib
// main context so that GTK's events are served, turns GTK's key, click, size and close events
// into the window messages, draws text with Pango in the font named by the face and character
// box, and sounds the display's bell.
//
// Chosen once per process: the first thread that makes a message queue opens the display when
// pmw_gtk_wanted is set; where no display can be opened the in-memory layer alone runs the
// queues, with a line in "vintrel.log", and pm_display_missing (pmwin.h) says why, so that the
// front end does not start its terminal. Nothing above the layer includes this header.
//
// Threads: pmw_gtk_wanted before start-up; pmw_gtk_active, pmw_gtk_wake and pmw_gtk_alarm from
// any thread; every other call on the thread that opened the display (the window's thread).
// The font and text calls require pmw_mutex() to be held; the window calls require it not to be.
#ifndef ZELK_PMWIN_GTK_H
#define ZELK_PMWIN_GTK_H

#include <atomic>
#include <cstdint>
#include <mutex>

#include "pmwin.h"
#include "pmwin_internal.h"

// Set by the zelk program (pmwin_gtk_program.cc) before main: try the real window first. The
// tests leave it clear and use the in-memory layer, unless they set it themselves.
extern std::atomic<bool> pmw_gtk_wanted;

// Opens the display when wanted and not tried yet in this process. Logs a line and leaves the
// in-memory layer alone when it cannot be opened. Returns true when this backend is active.
bool pmw_gtk_select();
// True once the display is open; never false again in this process.
bool pmw_gtk_active();

// ---- Hooks the in-memory layer calls while this backend is active (no-ops otherwise) -----------
// A message was posted or a window invalidated: wakes the window thread's wait.
void pmw_gtk_wake();
// Requires: lock held on entry; it is released while the GLib main context runs for at most
// timeout_ms (-1: until woken) and held again on return.
void pmw_gtk_wait(std::unique_lock<std::mutex> &lock, int timeout_ms);
void pmw_gtk_created(HWND frame, HWND client, const char *title);
// Takes the GTK window of a frame (or of the frame of a client) down.
void pmw_gtk_destroyed(HWND hwnd);
// Sizes the GTK window to cx x cy (SWP_SIZE) and shows it (SWP_SHOW).
void pmw_gtk_set_pos(HWND hwnd, LONG cx, LONG cy, ULONG flags);
void pmw_gtk_focus(HWND hwnd);
void pmw_gtk_set_title(HWND hwnd, const char *title);
// Any thread: the bell, sounded on the window's thread.
void pmw_gtk_alarm();
// A black surface of cx x cy pixels whose pixels are the display's own image (shared with the X
// server where it can be), so that showing it copies nothing on this side; null when the backend
// is not active or no such image can be made.
std::shared_ptr<PmSurface> pmw_gtk_surface(LONG cx, LONG cy);
// The area (window coordinates) of a client that is being painted now: shown on the next draw.
// Until the display has read the image of the last draw, the paint waits here.
void pmw_gtk_painted(HWND client, const RECTL &area);
// The vertical box of a frame's GTK window (a GtkBox: menu bar slot, then the client area);
// null for an unknown frame.
struct _GtkWidget *pmw_gtk_frame_box(HWND frame);

// ---- Menus (lock not held) ----------------------------------------------------------------------
// A menu window was made: a GtkMenuBar for an action bar, else a GtkMenu.
void pmw_gtk_menu_created(HWND menu, bool bar);
// An item was added at that position, or its attributes changed.
void pmw_gtk_menu_inserted(HWND menu, size_t position, const PmwMenuItem &item);
void pmw_gtk_menu_changed(HWND menu, size_t position, const PmwMenuItem &item);
void pmw_gtk_menu_destroyed(HWND menu);
// The frame's GTK window shows `bar` (0: none) above its client area.
void pmw_gtk_menu_bar(HWND frame, HWND bar);

// ---- Fonts and text (pmw_mutex() held) ----------------------------------------------------------
// Fills *fm with an outline record of the face when it is installed; false when it is not.
bool pmw_gtk_query_face(const char *face, FONTMETRICS *fm);
// The metrics of the face at the character box's height in pixels (the stand-in font when the
// face is missing, its name in szFacename).
FONTMETRICS pmw_gtk_metrics(const FATTRS &attrs, const SIZEF &box);
// Draws one character with its cell's left edge at x and its baseline at y (window coordinates,
// y upwards), clipped to its cell. Returns the advance in pixels: one cell, two for a character
// that the font draws two cells wide.
LONG pmw_gtk_draw_char(PmSurface &surface, const FATTRS &attrs, const SIZEF &box, LONG x, LONG y,
                       uint32_t cp, uint32_t color);

// ---- Test driver --------------------------------------------------------------------------------
// Any thread but the window's: the colour 0xRRGGBB the X server shows at a client pixel (window
// coordinates, y upwards); 0xFF000000 when it cannot be read within timeout_ms.
uint32_t pm_gtk_screen_pixel(HWND client, int x, int y, int timeout_ms);

#endif
