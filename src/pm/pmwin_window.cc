// The in-memory window system: anchor blocks, message queues with posted messages and timers,
// frame and client windows with their pixel surfaces and paint areas, and threads.
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <string_view>
#include <thread>

#include "pmwin.h"
#include "pmwin_gtk.h"
#include "pmwin_internal.h"
#include "pmwin_menu.h"

namespace {

using Clock = std::chrono::steady_clock;

// A frame made with a shell-chosen position gets this size until it is sized explicitly.
constexpr LONG kShellWidth = 480;
constexpr LONG kShellHeight = 320;

// A timer has no message in `posted`: WinGetMsg makes the WM_TIMER when it finds `due` reached, so
// a stopped timer leaves no stale message in the queue.
struct Timer {
  HWND hwnd;
  ULONG id;
  ULONG period_ms;
  Clock::time_point due;
};

// A thread has at most one, since WinCreateMsgQueue refuses a second. Each window shares ownership
// of its queue, so `Window::queue` can be followed for as long as the window is in the table.
struct Queue {
  HMQ hmq = 0;
  std::thread::id owner;
  std::deque<QMSG> posted;
  std::vector<Timer> timers;
  std::condition_variable wake;
  bool waiting = false;  // its thread is blocked in WinGetMsg
};

struct Window {
  bool frame = false;
  HWND partner = 0;  // a frame's client, a client's frame
  HWND parent = 0;   // a child window's parent (WinCreateWindow); 0 for frames and clients
  ULONG id = 0;      // a child window's identifier
  PFNWP proc = nullptr;
  std::shared_ptr<Queue> queue;
  std::string title;
  LONG cx = 0, cy = 0;
  std::shared_ptr<PmSurface> surface;  // clients only
  // `inval` means something only while `invalid` is set. It is a single bounding rectangle,
  // clipped to the window's size when it was recorded.
  bool invalid = false;
  RECTL inval{};
};

struct Layer {
  std::map<std::thread::id, HAB> habs;
  std::map<HMQ, std::shared_ptr<Queue>> queues;
  std::map<std::string, PFNWP> classes;
  std::map<HWND, Window> windows;
  // Anchor blocks, queues and windows all draw from this one counter. It starts at 0x100, which
  // leaves 0 to mean none.
  LHANDLE next_handle = 0x100;
  int alarms = 0;
  Clock::time_point started = Clock::now();
  std::condition_variable idle;
};

// Never destroyed: the engine thread may still post while the process exits.
Layer &layer() {
  static Layer *the_layer = new Layer;
  return *the_layer;
}

// One per thread, so it is read and written without the layer's lock.
thread_local ULONG last_error = 0;

// The pointer may be used only under the lock and until the window is erased. Creating other
// windows does not move it, because std::map keeps its elements in place.
Window *find_window(HWND hwnd) {
  auto it = layer().windows.find(hwnd);
  return it == layer().windows.end() ? nullptr : &it->second;
}

std::shared_ptr<Queue> own_queue() {
  for (auto &[hmq, queue] : layer().queues)
    if (queue->owner == std::this_thread::get_id()) return queue;
  return nullptr;
}

// Message times count from the creation of the layer, on the steady clock, so changes of the wall
// clock do not affect them.
ULONG now_ms() {
  return static_cast<ULONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - layer().started)
          .count());
}

void post_locked(Queue &queue, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  queue.posted.push_back(QMSG{hwnd, msg, mp1, mp2, now_ms(), {0, 0}});
  // Both wake-ups are needed: the queue's thread blocks on `wake` without a display, but inside
  // pmw_gtk_wait when the GTK backend is active.
  queue.wake.notify_all();
  pmw_gtk_wake();
}

// A rectangle wholly outside comes back inverted, which `empty` recognises: with cx 100, xLeft 120
// and xRight 150 become 120 and 100.
RECTL clip(const RECTL &r, LONG cx, LONG cy) {
  return RECTL{std::max<LONG>(r.xLeft, 0), std::max<LONG>(r.yBottom, 0),
               std::min<LONG>(r.xRight, cx), std::min<LONG>(r.yTop, cy)};
}

bool empty(const RECTL &r) {
  return r.xLeft >= r.xRight || r.yBottom >= r.yTop;
}

void invalidate_locked(Window &win, const RECTL *rect) {
  RECTL area = clip(rect ? *rect : RECTL{0, 0, win.cx, win.cy}, win.cx, win.cy);
  // A window of zero size can therefore not become invalid, and gets no WM_PAINT from WinGetMsg.
  if (empty(area)) return;
  // Areas merge into their bounding box, so more may be repainted than was asked for:
  // (0,0)-(10,10) and (50,50)-(60,60) give (0,0)-(60,60).
  if (win.invalid) {
    area = RECTL{std::min(area.xLeft, win.inval.xLeft), std::min(area.yBottom, win.inval.yBottom),
                 std::max(area.xRight, win.inval.xRight), std::max(area.yTop, win.inval.yTop)};
  }
  win.inval = area;
  win.invalid = true;
  win.queue->wake.notify_all();
  pmw_gtk_wake();
}

// Frames handle the few messages that the system sends them, and pass menu choices to their
// client.
MRESULT frame_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case kPmwSetSize:
      WinSetWindowPos(hwnd, HWND_TOP, 0, 0, static_cast<LONG>(mp1), static_cast<LONG>(mp2),
                      SWP_SIZE);
      return 0;
    case WM_COMMAND: {
      HWND client = 0;
      {
        std::lock_guard lock(pmw_mutex());
        if (Window *win = find_window(hwnd)) client = win->partner;
      }
      // The client's handle is copied out under the lock and used after its release, since
      // WinSendMsg locks the same non-recursive mutex.
      return client ? WinSendMsg(client, msg, mp1, mp2) : 0;
    }
    case WM_UPDATEFRAME:
      // Without a FID_MENU child the lookup gives 0, which takes the frame's menu bar away.
      if (mp1 & FCF_MENU) pmw_menu_frame_updated(hwnd, WinWindowFromID(hwnd, FID_MENU));
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// The window's children and theirs, the deepest first.
void collect_descendants(HWND hwnd, std::vector<HWND> &out) {
  for (auto &[handle, win] : layer().windows)
    if (win.parent == hwnd) {
      // Recursing before the push puts grandchildren ahead of their parent, so WinDestroyWindow
      // can send WM_DESTROY in list order.
      collect_descendants(handle, out);
      out.push_back(handle);
    }
}

// Removes one window and its timers; returns its queue's paint state untouched.
void forget_window(HWND hwnd) {
  Window *win = find_window(hwnd);
  if (!win) return;
  // Timers live in the queue, not in the window, so they must go while the window still leads to
  // it. One left behind would keep yielding WM_TIMER for a missing window.
  auto &timers = win->queue->timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [hwnd](const Timer &t) { return t.hwnd == hwnd; }),
               timers.end());
  layer().windows.erase(hwnd);
}

}  // namespace

// ---- Shared with the other files of the layer ---------------------------------------------------
std::mutex &pmw_mutex() {
  static std::mutex *lock = new std::mutex;
  return *lock;
}

std::shared_ptr<PmSurface> pmw_window_surface(HWND hwnd) {
  Window *win = find_window(hwnd);
  return win ? win->surface : nullptr;
}

std::shared_ptr<PmSurface> pmw_new_surface(LONG cx, LONG cy) {
  if (auto shown = pmw_gtk_surface(cx, cy)) return shown;
  return std::make_shared<PmSurface>(cx, cy);
}

void pmw_set_error(ULONG code) {
  last_error = code;
}

bool pmw_queue_idle(HWND hwnd) {
  Window *win = find_window(hwnd);
  // A window already destroyed counts as idle, so a test that waits after closing it does not run
  // into the timeout.
  if (!win) return true;
  const Queue &queue = *win->queue;
  // `waiting` alone is not enough: it stays true after a post until the thread has woken and taken
  // the lock again. Running timers are not considered, so a queue with one can still be idle.
  if (!queue.waiting || !queue.posted.empty()) return false;
  for (auto &[handle, other] : layer().windows)
    if (other.queue.get() == &queue && other.invalid) return false;
  return true;
}

std::condition_variable &pmw_idle_cv() {
  return layer().idle;
}

std::string pmw_window_title(HWND hwnd) {
  Window *win = find_window(hwnd);
  return win ? win->title : std::string();
}

int pmw_alarm_count() {
  return layer().alarms;
}

// ---- Anchor blocks and queues -------------------------------------------------------------------
HAB WinInitialize(ULONG) {
  std::lock_guard lock(pmw_mutex());
  auto &habs = layer().habs;
  auto it = habs.find(std::this_thread::get_id());
  // A repeated call on the same thread returns the handle it already has.
  if (it != habs.end()) return it->second;
  HAB hab = layer().next_handle++;
  habs[std::this_thread::get_id()] = hab;
  return hab;
}

BOOL WinTerminate(HAB hab) {
  std::lock_guard lock(pmw_mutex());
  auto &habs = layer().habs;
  auto it = habs.find(std::this_thread::get_id());
  if (it == habs.end() || it->second != hab) return kFalse;
  habs.erase(it);
  return kTrue;
}

ULONG WinGetLastError(HAB) {
  ULONG code = last_error;
  last_error = 0;
  return code;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
  // The thread that makes the first queue owns the windows, so the real window opens here.
  pmw_gtk_select();
  std::lock_guard lock(pmw_mutex());
  // One queue per thread is what lets own_queue find it by thread id alone.
  if (hab == 0 || own_queue()) {
    pmw_set_error(PMERR_INVALID_PARAMETER);
    return 0;
  }
  auto queue = std::make_shared<Queue>();
  queue->hmq = layer().next_handle++;
  queue->owner = std::this_thread::get_id();
  layer().queues[queue->hmq] = queue;
  return queue->hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  std::lock_guard lock(pmw_mutex());
  auto it = layer().queues.find(hmq);
  if (it == layer().queues.end()) return kFalse;
  // The handles are gathered first because forget_window erases from the map being walked. These
  // windows are dropped without a WM_DESTROY.
  std::vector<HWND> orphans;
  for (auto &[hwnd, win] : layer().windows)
    if (win.queue == it->second) orphans.push_back(hwnd);
  for (HWND hwnd : orphans) forget_window(hwnd);
  layer().queues.erase(it);
  return kTrue;
}

// Returns the thread's next message, in the order posted messages, painting, due timers, and
// blocks when there is none. False means WM_QUIT, which is still stored in *msg, or a thread
// without a queue. Each wake-up starts the search afresh, so a spurious one does no harm.
BOOL WinGetMsg(HAB, QMSG *msg, HWND, ULONG, ULONG) {
  std::unique_lock lock(pmw_mutex());
  std::shared_ptr<Queue> queue = own_queue();
  if (!queue) return kFalse;
  for (;;) {
    if (!queue->posted.empty()) {
      *msg = queue->posted.front();
      queue->posted.pop_front();
      return msg->msg != WM_QUIT;
    }
    for (auto &[hwnd, win] : layer().windows) {
      // The flag is not cleared here but in WinBeginPaint. A procedure that handles WM_PAINT
      // without calling it gets the same message again and again.
      if (win.queue == queue && win.invalid) {
        *msg = QMSG{hwnd, WM_PAINT, 0, 0, now_ms(), {0, 0}};
        return kTrue;
      }
    }
    Clock::time_point now = Clock::now();
    Timer *next = nullptr;
    for (Timer &timer : queue->timers)
      if (!next || timer.due < next->due) next = &timer;
    if (next && next->due <= now) {
      *msg = QMSG{next->hwnd, WM_TIMER, next->id, 0, now_ms(), {0, 0}};
      // Counted from now and not from the missed time, so a slow thread gets no burst. With a
      // period of 100 ms, a timer due at 1000 but fetched at 1250 is next due at 1350.
      next->due = now + std::chrono::milliseconds(next->period_ms);
      return kTrue;
    }
    // Set and announced under the lock. pm_headless_wait_idle can test its condition only once the
    // wait below has released that lock.
    queue->waiting = true;
    layer().idle.notify_all();
    if (pmw_gtk_active()) {
      // Rounded up to whole milliseconds: 0.4 ms left becomes 1, where rounding down would give 0
      // and a wait that ends too early. Without a timer the call gets -1.
      auto until_due =
          std::chrono::ceil<std::chrono::milliseconds>(next ? next->due - now : Clock::duration{});
      pmw_gtk_wait(lock, next ? static_cast<int>(until_due.count()) : -1);
    } else if (next)
      queue->wake.wait_until(lock, next->due);
    else
      queue->wake.wait(lock);
    queue->waiting = false;
  }
}

MRESULT WinDispatchMsg(HAB, const QMSG *msg) {
  return msg ? WinSendMsg(msg->hwnd, msg->msg, msg->mp1, msg->mp2) : 0;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::lock_guard lock(pmw_mutex());
  std::shared_ptr<Queue> queue;
  if (hmq == 0) {
    // Handle 0 means the calling thread's own queue. The message carries window 0, so
    // WinDispatchMsg finds no procedure for it and the message loop has to handle it itself.
    queue = own_queue();
  } else {
    auto it = layer().queues.find(hmq);
    if (it != layer().queues.end()) queue = it->second;
  }
  if (!queue) return kFalse;
  post_locked(*queue, 0, msg, mp1, mp2);
  return kTrue;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::lock_guard lock(pmw_mutex());
  Window *win = find_window(hwnd);
  if (!win) return kFalse;
  post_locked(*win->queue, hwnd, msg, mp1, mp2);
  return kTrue;
}

// Runs the procedure directly on the calling thread, whichever thread owns the window, and returns
// its result. An unknown window gives 0.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PFNWP proc = nullptr;
  {
    std::lock_guard lock(pmw_mutex());
    if (Window *win = find_window(hwnd)) proc = win->proc;
  }
  // The procedure runs without the layer's lock: it calls back into the layer.
  return proc ? proc(hwnd, msg, mp1, mp2) : 0;
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM, MPARAM) {
  switch (msg) {
    case WM_PAINT: {
      RECTL area;
      // Nothing is drawn, but the begin call clears the invalid state; without it WinGetMsg would
      // return WM_PAINT endlessly.
      WinEndPaint(WinBeginPaint(hwnd, 0, &area));
      return 0;
    }
    case WM_CLOSE:
      // Queue 0 is that of the thread running this procedure, so its own WinGetMsg loop ends once
      // the messages posted earlier have been fetched.
      WinPostQueueMsg(0, WM_QUIT, 0, 0);
      return 0;
    default:
      return 0;
  }
}

ULONG WinStartTimer(HAB, HWND hwnd, ULONG id, ULONG ms) {
  std::lock_guard lock(pmw_mutex());
  Window *win = find_window(hwnd);
  if (!win || ms == 0) return 0;
  auto &timers = win->queue->timers;
  // Starting a timer with the same window and id replaces the old one and restarts its period, so
  // there are never two of them.
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer &t) { return t.hwnd == hwnd && t.id == id; }),
               timers.end());
  timers.push_back(Timer{hwnd, id, ms, Clock::now() + std::chrono::milliseconds(ms)});
  win->queue->wake.notify_all();
  pmw_gtk_wake();
  return id;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG id) {
  std::lock_guard lock(pmw_mutex());
  Window *win = find_window(hwnd);
  if (!win) return kFalse;
  auto &timers = win->queue->timers;
  auto kept = std::remove_if(timers.begin(), timers.end(),
                             [&](const Timer &t) { return t.hwnd == hwnd && t.id == id; });
  bool found = kept != timers.end();
  timers.erase(kept, timers.end());
  return found ? kTrue : kFalse;
}

// ---- Windows ------------------------------------------------------------------------------------
BOOL WinRegisterClass(HAB hab, const char *name, PFNWP proc, ULONG, ULONG) {
  std::lock_guard lock(pmw_mutex());
  if (hab == 0 || !name || !*name || !proc) {
    pmw_set_error(PMERR_INVALID_PARAMETER);
    return kFalse;
  }
  // Registering a name again replaces its procedure for windows made later; existing ones keep the
  // pointer copied at their creation.
  layer().classes[name] = proc;
  return kTrue;
}

HWND WinCreateStdWindow(HWND, ULONG, const ULONG *frame_flags, const char *class_name,
                        const char *title, ULONG, ULONG, ULONG, HWND *client) {
  std::unique_lock lock(pmw_mutex());
  std::shared_ptr<Queue> queue = own_queue();
  auto cls = class_name ? layer().classes.find(class_name) : layer().classes.end();
  if (!queue || cls == layer().classes.end()) {
    pmw_set_error(PMERR_INVALID_PARAMETER);
    if (client) *client = 0;
    return 0;
  }
  bool shell = frame_flags && (*frame_flags & FCF_SHELLPOSITION);
  // Without FCF_SHELLPOSITION both windows start at 0 x 0 and need WinSetWindowPos before anything
  // can be painted.
  LONG cx = shell ? kShellWidth : 0, cy = shell ? kShellHeight : 0;
  HWND frame = layer().next_handle++;
  HWND inner = layer().next_handle++;
  // `f` stays valid while the client is added below, since inserting into a std::map moves no
  // other element.
  Window &f = layer().windows[frame];
  f.frame = true;
  f.partner = inner;
  f.proc = frame_proc;
  f.queue = queue;
  f.title = title ? title : "";
  f.cx = cx;
  f.cy = cy;
  Window &c = layer().windows[inner];
  c.partner = frame;
  c.proc = cls->second;
  c.queue = queue;
  c.cx = cx;
  c.cy = cy;
  c.surface = pmw_new_surface(cx, cy);
  if (client) *client = inner;
  // Everything is in the tables before the lock is given up, so the backend is told about two
  // complete windows.
  lock.unlock();
  pmw_gtk_created(frame, inner, title);
  return frame;
}

BOOL WinDestroyWindow(HWND hwnd) {
  HWND frame = 0, inner = 0;
  std::vector<HWND> children;
  {
    std::lock_guard lock(pmw_mutex());
    Window *win = find_window(hwnd);
    if (!win) {
      pmw_set_error(PMERR_INVALID_HWND);
      return kFalse;
    }
    if (win->frame) {
      frame = hwnd;
      inner = win->partner;
    } else {
      inner = hwnd;
    }
    // Children may hang under the frame, as the menu bar does, or under the client, so both trees
    // are collected.
    if (frame) collect_descendants(frame, children);
    collect_descendants(inner, children);
  }
  // The procedures run without the lock and while every window is still in the table, so they can
  // still query windows. Children come first, then the client, then the frame; only afterwards are
  // the entries erased.
  for (HWND child : children) WinSendMsg(child, WM_DESTROY, 0, 0);
  if (inner) WinSendMsg(inner, WM_DESTROY, 0, 0);
  if (frame) WinSendMsg(frame, WM_DESTROY, 0, 0);
  pmw_gtk_destroyed(hwnd);
  std::lock_guard lock(pmw_mutex());
  for (HWND child : children) forget_window(child);
  forget_window(inner);
  // When a client was given, `frame` is 0 here, which is no window's handle, and the call does
  // nothing.
  forget_window(frame);
  return kTrue;
}

HWND WinCreateWindow(HWND parent, const char *class_name, const char *text, ULONG style, LONG, LONG,
                     LONG, LONG, HWND owner, HWND, ULONG id, void *, void *) {
  HWND hwnd = 0;
  {
    std::lock_guard lock(pmw_mutex());
    Window *up = find_window(parent);
    bool menu = class_name && std::string_view(class_name) == WC_MENU;
    // WC_MENU is built in and needs no registration. Its `cls` stays at end(), which is why the
    // procedure is chosen by `menu` below before `cls` is followed.
    auto cls = class_name && !menu ? layer().classes.find(class_name) : layer().classes.end();
    if (!up || (!menu && cls == layer().classes.end())) {
      pmw_set_error(up ? PMERR_INVALID_PARAMETER : PMERR_INVALID_HWND);
      return 0;
    }
    hwnd = layer().next_handle++;
    Window &win = layer().windows[hwnd];
    win.proc = menu ? pmw_menu_proc : cls->second;
    // A child shares its parent's queue, so its messages arrive on the parent's thread, whichever
    // thread creates it.
    win.queue = up->queue;
    win.title = text ? text : "";
    win.parent = parent;
    win.id = id;
    if (!menu) return hwnd;
    // Recorded under the same lock as the window itself, so no other thread can find a menu window
    // without its record. With no owner given, menu choices go up through the parent.
    pmw_menu_created(hwnd, owner ? owner : parent, style);
  }
  pmw_gtk_menu_created(hwnd, (style & MS_ACTIONBAR) != 0);
  return hwnd;
}

HWND WinWindowFromID(HWND parent, ULONG id) {
  std::lock_guard lock(pmw_mutex());
  // Handles are walked in ascending order, so of several children with the same id the one created
  // first is found.
  for (auto &[handle, win] : layer().windows)
    if (win.parent == parent && win.id == id) return handle;
  return 0;
}

BOOL WinSetWindowPos(HWND hwnd, HWND, LONG, LONG, LONG cx, LONG cy, ULONG flags) {
  pmw_gtk_set_pos(hwnd, cx, cy, flags);
  HWND inner = 0;
  LONG old_cx = 0, old_cy = 0;
  {
    std::lock_guard lock(pmw_mutex());
    Window *win = find_window(hwnd);
    if (!win) {
      pmw_set_error(PMERR_INVALID_HWND);
      return kFalse;
    }
    // Either the frame or the client may be given; both end up with the same size. A child window
    // has no partner, so the call changes nothing for it here.
    Window *frame = win->frame ? win : find_window(win->partner);
    Window *client = win->frame ? find_window(win->partner) : win;
    if (!(flags & SWP_SIZE) || !frame || !client) return kTrue;
    cx = std::max<LONG>(cx, 0);
    cy = std::max<LONG>(cy, 0);
    // An unchanged size keeps the pixels and sends no WM_SIZE.
    if (cx == client->cx && cy == client->cy) return kTrue;
    old_cx = client->cx;
    old_cy = client->cy;
    frame->cx = client->cx = cx;
    frame->cy = client->cy = cy;
    // The old pixels go first, so that the new ones can take their memory.
    client->surface.reset();
    client->surface = pmw_new_surface(cx, cy);
    // Cleared first so that the old area is not merged in. After shrinking from 800 to 400 wide,
    // the merged rectangle could still reach to 800, beyond the new surface.
    client->invalid = false;
    invalidate_locked(*client, nullptr);
    inner = frame->partner;
  }
  // Sent directly and after unlocking, so the client has handled its new size before this function
  // returns. Its WM_PAINT comes later, through WinGetMsg.
  WinSendMsg(inner, WM_SIZE, MPFROM2SHORT(old_cx, old_cy), MPFROM2SHORT(cx, cy));
  return kTrue;
}

BOOL WinSetFocus(HWND, HWND hwnd) {
  {
    std::lock_guard lock(pmw_mutex());
    if (!find_window(hwnd)) return kFalse;
  }
  pmw_gtk_focus(hwnd);
  return kTrue;
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL *rect) {
  std::lock_guard lock(pmw_mutex());
  Window *win = find_window(hwnd);
  if (!win || !rect) return kFalse;
  *rect = RECTL{0, 0, win->cx, win->cy};
  return kTrue;
}

BOOL WinInvalidateRect(HWND hwnd, const RECTL *rect, BOOL) {
  std::lock_guard lock(pmw_mutex());
  Window *win = find_window(hwnd);
  if (!win) return kFalse;
  invalidate_locked(*win, rect);
  return kTrue;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL *rect) {
  RECTL area;
  {
    std::lock_guard lock(pmw_mutex());
    Window *win = find_window(hwnd);
    if (!win) return 0;
    area = win->invalid ? win->inval : RECTL{0, 0, 0, 0};
    // Cleared before the caller draws, so an area invalidated during painting is kept and leads to
    // another WM_PAINT.
    win->invalid = false;
  }
  if (rect) *rect = area;
  pmw_gtk_painted(hwnd, area);
  return hps;
}

BOOL WinEndPaint(HPS) {
  return kTrue;
}

BOOL WinSetWindowText(HWND hwnd, const char *text) {
  {
    std::lock_guard lock(pmw_mutex());
    Window *win = find_window(hwnd);
    if (!win) return kFalse;
    win->title = text ? text : "";
  }
  pmw_gtk_set_title(hwnd, text);
  return kTrue;
}

BOOL WinAlarm(HWND, ULONG) {
  std::lock_guard lock(pmw_mutex());
  layer().alarms++;
  pmw_gtk_alarm();
  return kTrue;
}

// ---- Threads ------------------------------------------------------------------------------------
namespace {
struct ThreadStart {
  void (*body)(void *);
  void *arg;
};

void *thread_trampoline(void *data) {
  // The start record is copied and freed before the body runs, so nothing is left over even if the
  // body never returns.
  ThreadStart start = *static_cast<ThreadStart *>(data);
  delete static_cast<ThreadStart *>(data);
  start.body(start.arg);
  return nullptr;
}
}  // namespace

int pm_begin_thread(void (*body)(void *), size_t stack_size, void *arg) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return -1;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  int rc = pthread_attr_setstacksize(&attr, stack_size);
  pthread_t thread;
  auto *start = new ThreadStart{body, arg};
  // Once the thread exists it owns `start` and frees it. If setting the stack size or creating the
  // thread fails, nobody else has seen the record, and it is deleted below. The thread is
  // detached, so it cannot be joined.
  if (rc == 0) rc = pthread_create(&thread, &attr, thread_trampoline, start);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete start;
    return -1;
  }
  return 0;
}
