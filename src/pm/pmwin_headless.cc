// The test driver of the in-memory window system.
#include "pmwin_headless.h"

#include <chrono>

#include "pmwin_internal.h"

// Input helpers only post to the window's queue through WinPostMsg, so true means queued, not
// handled. Call pm_headless_wait_idle before reading pixels, title or alarms back. The readers
// take pmw_mutex(), as WinPostMsg does, so a caller must not already hold it.
bool pm_headless_key(HWND client, USHORT flags, USHORT ch, USHORT vk) {
  return WinPostMsg(client, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(ch, vk));
}

bool pm_headless_click(HWND client, int x, int y, bool double_click) {
  return WinPostMsg(client, double_click ? WM_BUTTON1DBLCLK : WM_BUTTON1UP,
                    MPFROM2SHORT(static_cast<USHORT>(x), static_cast<USHORT>(y)), 0);
}

bool pm_headless_resize(HWND frame, int cx, int cy) {
  return WinPostMsg(frame, kPmwSetSize, static_cast<MPARAM>(cx), static_cast<MPARAM>(cy));
}

bool pm_headless_close(HWND client) {
  return WinPostMsg(client, WM_CLOSE, 0, 0);
}

bool pm_headless_wait_idle(HWND hwnd, int timeout_ms) {
  std::unique_lock lock(pmw_mutex());
  // The predicate is tested under the lock before the first wait, so a queue that is already idle,
  // or an unknown window, gives true at once.
  return pmw_idle_cv().wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                [hwnd] { return pmw_queue_idle(hwnd); });
}

uint32_t pm_headless_pixel(HWND client, int x, int y) {
  std::lock_guard lock(pmw_mutex());
  auto surface = pmw_window_surface(client);
  if (!surface || !surface->contains(x, y)) return 0xFF000000;
  return surface->at(x, y);
}

std::string pm_headless_title(HWND frame) {
  std::lock_guard lock(pmw_mutex());
  return pmw_window_title(frame);
}

int pm_headless_alarms() {
  std::lock_guard lock(pmw_mutex());
  return pmw_alarm_count();
}
