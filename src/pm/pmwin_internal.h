// pmwin_internal.h: what the files of the in-memory window-system layer share among themselves:
// the one lock over the layer's tables, pixel surfaces, and the window lookups that drawing needs.
// Nothing above the layer includes this header.
//
// Threads: every function here requires pmw_mutex() to be held by the caller, except where it
// says otherwise.
#ifndef ZELK_PMWIN_INTERNAL_H
#define ZELK_PMWIN_INTERNAL_H

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "pmwin.h"

// A 24-bit picture: pixel (x, y), y counted upwards from the bottom edge, 0xRRGGBB. The rows are
// kept top row first, `stride` pixels apart, as a display takes them, so that the pixels of a
// shown window can be the display's own image and need no second copy.
class PmSurface {
 public:
  LONG cx = 0;
  LONG cy = 0;

  // Black pixels of its own. They come from calloc, so that a large surface nothing draws into
  // takes fresh zero pages that are never touched (the in-memory layer alone, with no display).
  PmSurface(LONG width, LONG height)
      : cx(width),
        cy(height),
        own_(static_cast<uint32_t *>(
            calloc(std::max<size_t>(static_cast<size_t>(width) * height, 1), sizeof(uint32_t)))),
        data_(own_.get()),
        stride_(static_cast<size_t>(width)) {
    if (!own_) throw std::bad_alloc();
  }
  // Pixels that `image` (a cairo surface of the GTK backend) holds: `keep` keeps them alive for
  // as long as this surface lives.
  PmSurface(LONG width, LONG height, uint32_t *data, size_t stride, void *image,
            std::shared_ptr<void> keep)
      : cx(width),
        cy(height),
        data_(data),
        stride_(stride),
        image_(image),
        keep_(std::move(keep)) {}
  PmSurface(const PmSurface &) = delete;
  PmSurface &operator=(const PmSurface &) = delete;

  bool contains(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < cx && y < cy; }
  uint32_t &at(LONG x, LONG y) { return data_[static_cast<size_t>(cy - 1 - y) * stride_ + x]; }
  // The top row; each row below it `stride()` pixels further.
  uint32_t *top_row() { return data_; }
  size_t stride() const { return stride_; }
  // The display's image of these pixels; null for pixels of its own.
  void *image() const { return image_; }

 private:
  struct FreePixels {
    void operator()(uint32_t *pixels) const { free(pixels); }
  };
  std::unique_ptr<uint32_t, FreePixels> own_;
  uint32_t *data_;
  size_t stride_;
  void *image_ = nullptr;
  std::shared_ptr<void> keep_;
};

// A black surface for a window's client area: the display's own image while the GTK backend is
// active and can make one, else pixels of its own.
std::shared_ptr<PmSurface> pmw_new_surface(LONG cx, LONG cy);

// Guards every table of the layer (anchor blocks, queues, windows, presentation spaces, surfaces).
std::mutex &pmw_mutex();

// The client surface of a window; null for an unknown window.
std::shared_ptr<PmSurface> pmw_window_surface(HWND hwnd);

// Records an error code for the calling thread (read back by WinGetLastError).
void pmw_set_error(ULONG code);

// Sent to a frame by the test driver so that a size change happens on the window's own thread.
inline constexpr ULONG kPmwSetSize = 0x0FF0;

// True when the queue that owns hwnd has nothing left to do: no posted message, no window waiting
// to be painted, and its thread blocked in WinGetMsg.
bool pmw_queue_idle(HWND hwnd);
// Notified whenever a queue's thread starts waiting.
std::condition_variable &pmw_idle_cv();
// The text of a window's title; empty for an unknown window.
std::string pmw_window_title(HWND hwnd);
// How often WinAlarm has sounded.
int pmw_alarm_count();

// ---- Menu windows (pmwin_menu.cc) --------------------------------------------------------------
// One item of a menu window, as the layer keeps it.
struct PmwMenuItem {
  USHORT style = 0;  // MIS_*
  USHORT attr = 0;   // MIA_*
  USHORT id = 0;
  HWND submenu = 0;  // MIS_SUBMENU only
  std::string text;
};

// Records a new menu window: `style` MS_*, its choices reported through `owner`.
void pmw_menu_created(HWND menu, HWND owner, ULONG style);
// The procedure of every menu window. Lock not held.
MRESULT pmw_menu_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Lock not held: the frame shows `bar` (0: none) as its menu bar from now on.
void pmw_menu_frame_updated(HWND frame, HWND bar);
// Lock not held: the user chose the item `id` of the menu window: WM_COMMAND to the menu's frame,
// unless the item is gone, disabled, a separator or opens a submenu. False when nothing was sent.
bool pmw_menu_choose(HWND menu, USHORT id);

#endif
