// The GTK 3 window of the window-system layer: opening the display, one GTK window per frame with
// a drawing area that shows the client's surface, the wait in the GLib main context, and GTK's
// events turned into window messages.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>

#include "pmlog.h"
#include "pmwin_gtk.h"

std::atomic<bool> pmw_gtk_wanted{false};
void (*pm_display_lost)() = nullptr;

namespace {

std::atomic<bool> gtk_open{false};

// One frame as GTK shows it. Window thread only.
struct ShownFrame {
  HWND frame = 0;
  HWND client = 0;
  GtkWidget *window = nullptr;
  GtkWidget *box = nullptr;    // the menu bar, when there is one, above the client area
  GtkWidget *area = nullptr;   // the client area
  GtkIMContext *im = nullptr;  // dead keys, compose sequences, input methods
};

std::map<HWND, std::unique_ptr<ShownFrame>> &frames() {
  static auto *by_frame = new std::map<HWND, std::unique_ptr<ShownFrame>>;
  return *by_frame;
}

ShownFrame *frame_of(HWND hwnd) {
  for (auto &[handle, f] : frames())
    if (f->frame == hwnd || f->client == hwnd) return f.get();
  return nullptr;
}

// Set while a size that GTK allocated is handed to the layer, so that it is not sent back to GTK
// as a request (a late request would undo the user's newer drag).
bool applying_allocation = false;

// ---- Keys ---------------------------------------------------------------------------------------
struct KeyVk {
  guint keyval;
  USHORT vk;
};
// clang-format off
constexpr KeyVk kVirtualKeys[] = {
  {GDK_KEY_BackSpace, VK_BACKSPACE}, {GDK_KEY_Tab, VK_TAB},         {GDK_KEY_ISO_Left_Tab, VK_TAB},
  {GDK_KEY_Return, VK_NEWLINE},      {GDK_KEY_KP_Enter, VK_ENTER},  {GDK_KEY_Escape, VK_ESC},
  {GDK_KEY_Page_Up, VK_PAGEUP},      {GDK_KEY_KP_Page_Up, VK_PAGEUP},
  {GDK_KEY_Page_Down, VK_PAGEDOWN},  {GDK_KEY_KP_Page_Down, VK_PAGEDOWN},
  {GDK_KEY_End, VK_END},             {GDK_KEY_KP_End, VK_END},
  {GDK_KEY_Home, VK_HOME},           {GDK_KEY_KP_Home, VK_HOME},
  {GDK_KEY_Left, VK_LEFT},           {GDK_KEY_KP_Left, VK_LEFT},
  {GDK_KEY_Right, VK_RIGHT},         {GDK_KEY_KP_Right, VK_RIGHT},
  {GDK_KEY_Up, VK_UP},               {GDK_KEY_KP_Up, VK_UP},
  {GDK_KEY_Down, VK_DOWN},           {GDK_KEY_KP_Down, VK_DOWN},
  {GDK_KEY_Insert, VK_INSERT},       {GDK_KEY_KP_Insert, VK_INSERT},
  {GDK_KEY_Delete, VK_DELETE},       {GDK_KEY_KP_Delete, VK_DELETE},
  {GDK_KEY_space, VK_SPACE},
};
// clang-format on

// The character goes as UTF-16: one message, or two (the surrogates) beyond the first plane.
void post_key(HWND client, USHORT flags, gunichar u, USHORT vk) {
  if (u > 0xFFFF) {
    u -= 0x10000;
    WinPostMsg(client, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(0xD800 | (u >> 10), vk));
    u = 0xDC00 | (u & 0x3FF);
  }
  WinPostMsg(client, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(static_cast<USHORT>(u), vk));
}

// Text from the input method: each character as a key of its own.
void on_commit(GtkIMContext *, gchar *text, gpointer data) {
  auto *f = static_cast<ShownFrame *>(data);
  for (const gchar *p = text; *p; p = g_utf8_next_char(p))
    post_key(f->client, KC_CHAR, g_utf8_get_char(p), 0);
}

gboolean on_key(GtkWidget *, GdkEventKey *event, gpointer data) {
  auto *f = static_cast<ShownFrame *>(data);
  // The input method sees each key first; the characters it makes arrive through on_commit.
  if (gtk_im_context_filter_keypress(f->im, event)) return TRUE;
  USHORT flags = 0, vk = 0;
  for (const KeyVk &key : kVirtualKeys) {
    if (key.keyval == event->keyval) {
      flags |= KC_VIRTUALKEY;
      vk = key.vk;
      break;
    }
  }
  gunichar u = gdk_keyval_to_unicode(event->keyval);
  if (u != 0 && g_unichar_validate(u))
    flags |= KC_CHAR;
  else
    u = 0;
  if (!flags) return TRUE;
  if (event->state & GDK_CONTROL_MASK) flags |= KC_CTRL;
  if (event->state & GDK_MOD1_MASK) flags |= KC_ALT;
  post_key(f->client, flags, u, vk);
  // Handled: Tab must not move the focus, nor F10 open a menu.
  return TRUE;
}

gboolean on_key_release(GtkWidget *, GdkEventKey *event, gpointer data) {
  gtk_im_context_filter_keypress(static_cast<ShownFrame *>(data)->im, event);
  return TRUE;
}

gboolean on_focus(GtkWidget *, GdkEventFocus *event, gpointer data) {
  auto *f = static_cast<ShownFrame *>(data);
  if (event->in)
    gtk_im_context_focus_in(f->im);
  else
    gtk_im_context_focus_out(f->im);
  return FALSE;
}

void on_realize(GtkWidget *area, gpointer data) {
  gtk_im_context_set_client_window(static_cast<ShownFrame *>(data)->im,
                                   gtk_widget_get_window(area));
}

// ---- Mouse, size, close, draw -------------------------------------------------------------------
// GTK counts y downwards from the top, the layer upwards from the bottom.
MPARAM click_position(GtkWidget *area, const GdkEventButton *event) {
  int height = gtk_widget_get_allocated_height(area);
  int x = static_cast<int>(event->x), y = height - 1 - static_cast<int>(event->y);
  return MPFROM2SHORT(static_cast<USHORT>(x), static_cast<USHORT>(y));
}

gboolean on_button_press(GtkWidget *area, GdkEventButton *event, gpointer data) {
  auto *f = static_cast<ShownFrame *>(data);
  if (event->button == 1 && event->type == GDK_2BUTTON_PRESS)
    WinPostMsg(f->client, WM_BUTTON1DBLCLK, click_position(area, event), 0);
  return TRUE;
}

gboolean on_button_release(GtkWidget *area, GdkEventButton *event, gpointer data) {
  auto *f = static_cast<ShownFrame *>(data);
  if (event->button == 1) WinPostMsg(f->client, WM_BUTTON1UP, click_position(area, event), 0);
  return TRUE;
}

void on_size_allocate(GtkWidget *, GdkRectangle *allocation, gpointer data) {
  auto *f = static_cast<ShownFrame *>(data);
  applying_allocation = true;
  WinSetWindowPos(f->frame, HWND_TOP, 0, 0, allocation->width, allocation->height, SWP_SIZE);
  applying_allocation = false;
}

// The window stays: closing is the client's to decide.
gboolean on_delete(GtkWidget *, GdkEvent *, gpointer data) {
  WinPostMsg(static_cast<ShownFrame *>(data)->client, WM_CLOSE, 0, 0);
  return TRUE;
}

// The client surface goes to the window as it is: its pixels are kept top row first, in the
// display's own image where the backend could make one.
gboolean on_draw(GtkWidget *, cairo_t *cr, gpointer data) {
  auto *f = static_cast<ShownFrame *>(data);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  std::lock_guard lock(pmw_mutex());
  std::shared_ptr<PmSurface> surface = pmw_window_surface(f->client);
  if (!surface || surface->cx <= 0 || surface->cy <= 0) return TRUE;
  auto *image = static_cast<cairo_surface_t *>(surface->image());
  if (image) {
    cairo_surface_reference(image);
  } else {
    image = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char *>(surface->top_row()), CAIRO_FORMAT_RGB24, surface->cx,
        surface->cy, static_cast<int>(surface->stride() * sizeof(uint32_t)));
  }
  // The layer wrote the pixels behind cairo's back.
  cairo_surface_mark_dirty(image);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_surface_destroy(image);
  return TRUE;
}

gboolean beep(gpointer) {
  if (GdkDisplay *display = gdk_display_get_default()) gdk_display_beep(display);
  return G_SOURCE_REMOVE;
}

gboolean timed_out(gpointer) {
  return G_SOURCE_REMOVE;
}

// The window draws into image surfaces and never uses OpenGL, but GDK on X11 looks for GL visuals
// as it opens the display, which loads the GL driver (tens of megabytes of it). GDK_GL=disable
// keeps it from that while the display is opened, unless the user set GDK_GL; child processes
// never see it.
class NoGlWhileOpening {
 public:
  NoGlWhileOpening() : set_(!g_getenv("GDK_GL")) {
    if (set_) g_setenv("GDK_GL", "disable", TRUE);
  }
  ~NoGlWhileOpening() {
    if (set_) g_unsetenv("GDK_GL");
  }
  NoGlWhileOpening(const NoGlWhileOpening &) = delete;
  NoGlWhileOpening &operator=(const NoGlWhileOpening &) = delete;

 private:
  bool set_;
};

// Xlib's word that the connection to the X server is gone; returning would end the process.
int on_display_lost(Display *) {
  pmlog("the display was lost");
  if (pm_display_lost) pm_display_lost();
  _exit(1);
}

}  // namespace

// ---- Choosing the backend -----------------------------------------------------------------------
bool pmw_gtk_select() {
  static std::mutex once;
  static bool tried = false;
  std::lock_guard lock(once);
  if (!pmw_gtk_wanted.load()) return gtk_open.load();
  if (!tried) {
    tried = true;
    NoGlWhileOpening no_gl;
    // The engine sets the locale itself; its numbers must stay in the "C" numeric locale.
    gtk_disable_setlocale();
    gtk_open = gtk_init_check(nullptr, nullptr);
    // In place of GDK's own handler, which ends the process at once.
    if (gtk_open.load() && GDK_IS_X11_DISPLAY(gdk_display_get_default()))
      XSetIOErrorHandler(on_display_lost);
  }
  if (!gtk_open.load()) pmlog("no display could be opened: the window is kept in memory only");
  return gtk_open.load();
}

const char *pm_display_missing() {
  if (!pmw_gtk_wanted.load() || gtk_open.load()) return nullptr;
  const char *display = std::getenv("DISPLAY");
  if (!display || !*display) return "DISPLAY is not set";
  return "the display could not be opened";
}

bool pmw_gtk_active() {
  return gtk_open.load();
}

bool pm_window_buffered() {
  return gtk_open.load();
}

// ---- Hooks of the in-memory layer ---------------------------------------------------------------
void pmw_gtk_wake() {
  if (gtk_open.load()) g_main_context_wakeup(g_main_context_default());
}

void pmw_gtk_wait(std::unique_lock<std::mutex> &lock, int timeout_ms) {
  lock.unlock();
  // A wake-up that comes before the poll starts is not lost: GLib keeps it until then.
  GSource *timer = nullptr;
  if (timeout_ms >= 0) {
    timer = g_timeout_source_new(static_cast<guint>(timeout_ms));
    g_source_set_callback(timer, timed_out, nullptr, nullptr);
    g_source_attach(timer, g_main_context_default());
  }
  g_main_context_iteration(g_main_context_default(), TRUE);
  if (timer) {
    g_source_destroy(timer);
    g_source_unref(timer);
  }
  lock.lock();
}

void pmw_gtk_created(HWND frame, HWND client, const char *title) {
  if (!gtk_open.load() || !frame) return;
  auto f = std::make_unique<ShownFrame>();
  f->frame = frame;
  f->client = client;
  f->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(f->window), title ? title : "");
  f->box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(f->window), f->box);
  f->area = gtk_drawing_area_new();
  gtk_widget_set_can_focus(f->area, TRUE);
  gtk_widget_add_events(f->area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  gtk_box_pack_end(GTK_BOX(f->box), f->area, TRUE, TRUE, 0);
  f->im = gtk_im_multicontext_new();
  ShownFrame *data = f.get();
  g_signal_connect(f->im, "commit", G_CALLBACK(on_commit), data);
  g_signal_connect(f->area, "realize", G_CALLBACK(on_realize), data);
  g_signal_connect(f->window, "focus-in-event", G_CALLBACK(on_focus), data);
  g_signal_connect(f->window, "focus-out-event", G_CALLBACK(on_focus), data);
  g_signal_connect(f->window, "key-press-event", G_CALLBACK(on_key), data);
  g_signal_connect(f->window, "key-release-event", G_CALLBACK(on_key_release), data);
  g_signal_connect(f->window, "delete-event", G_CALLBACK(on_delete), data);
  g_signal_connect(f->area, "draw", G_CALLBACK(on_draw), data);
  g_signal_connect(f->area, "size-allocate", G_CALLBACK(on_size_allocate), data);
  g_signal_connect(f->area, "button-press-event", G_CALLBACK(on_button_press), data);
  g_signal_connect(f->area, "button-release-event", G_CALLBACK(on_button_release), data);
  frames()[frame] = std::move(f);
}

void pmw_gtk_destroyed(HWND hwnd) {
  if (!gtk_open.load()) return;
  ShownFrame *f = frame_of(hwnd);
  if (!f) return;
  gtk_im_context_set_client_window(f->im, nullptr);
  g_object_unref(f->im);
  gtk_widget_destroy(f->window);
  frames().erase(f->frame);
}

void pmw_gtk_set_pos(HWND hwnd, LONG cx, LONG cy, ULONG flags) {
  if (!gtk_open.load() || applying_allocation) return;
  ShownFrame *f = frame_of(hwnd);
  if (!f) return;
  if (flags & SWP_SIZE) {
    gint width = std::max<LONG>(cx, 1), height = std::max<LONG>(cy, 1);
    if (gtk_widget_get_visible(f->window))
      gtk_window_resize(GTK_WINDOW(f->window), width, height);
    else
      gtk_window_set_default_size(GTK_WINDOW(f->window), width, height);
  }
  if (flags & SWP_SHOW) gtk_widget_show_all(f->window);
}

void pmw_gtk_focus(HWND hwnd) {
  if (!gtk_open.load()) return;
  if (ShownFrame *f = frame_of(hwnd)) {
    gtk_window_present(GTK_WINDOW(f->window));
    gtk_widget_grab_focus(f->area);
  }
}

void pmw_gtk_set_title(HWND hwnd, const char *title) {
  if (!gtk_open.load()) return;
  if (ShownFrame *f = frame_of(hwnd))
    gtk_window_set_title(GTK_WINDOW(f->window), title ? title : "");
}

void pmw_gtk_alarm() {
  // The engine thread sounds the bell; GTK is the window thread's.
  if (gtk_open.load()) g_idle_add(beep, nullptr);
}

std::shared_ptr<PmSurface> pmw_gtk_surface(LONG cx, LONG cy) {
  if (!gtk_open.load() || cx <= 0 || cy <= 0) return nullptr;
  GdkScreen *screen = gdk_screen_get_default();
  GdkWindow *root = screen ? gdk_screen_get_root_window(screen) : nullptr;
  if (!root) return nullptr;
  cairo_surface_t *image =
      gdk_window_create_similar_image_surface(root, CAIRO_FORMAT_RGB24, cx, cy, 1);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_format(image) != CAIRO_FORMAT_RGB24) {
    cairo_surface_destroy(image);
    return nullptr;
  }
  cairo_surface_flush(image);
  auto *pixels = reinterpret_cast<uint32_t *>(cairo_image_surface_get_data(image));
  size_t stride = static_cast<size_t>(cairo_image_surface_get_stride(image)) / sizeof(uint32_t);
  for (LONG y = 0; y < cy; y++) std::fill_n(pixels + y * stride, cx, 0u);
  std::shared_ptr<void> keep(
      image, [](void *held) { cairo_surface_destroy(static_cast<cairo_surface_t *>(held)); });
  return std::make_shared<PmSurface>(cx, cy, pixels, stride, image, std::move(keep));
}

void pmw_gtk_painted(HWND client, const RECTL &area) {
  if (!gtk_open.load()) return;
  ShownFrame *f = frame_of(client);
  if (!f || area.xLeft >= area.xRight || area.yBottom >= area.yTop) return;
  // The X server may still be reading the image that the last draw sent; the paint writes into it.
  {
    std::lock_guard lock(pmw_mutex());
    if (auto surface = pmw_window_surface(client))
      if (surface->image()) cairo_surface_flush(static_cast<cairo_surface_t *>(surface->image()));
  }
  int height = gtk_widget_get_allocated_height(f->area);
  gtk_widget_queue_draw_area(f->area, area.xLeft, height - area.yTop, area.xRight - area.xLeft,
                             area.yTop - area.yBottom);
}

GtkWidget *pmw_gtk_frame_box(HWND frame) {
  ShownFrame *f = gtk_open.load() ? frame_of(frame) : nullptr;
  return f && f->frame == frame ? f->box : nullptr;
}

// ---- Test driver --------------------------------------------------------------------------------
namespace {

struct PixelRequest {
  HWND client;
  int x, y;
  std::mutex lock;
  std::condition_variable done_cv;
  bool done = false;
  uint32_t value = 0xFF000000;
};

gboolean read_pixel(gpointer data) {
  auto *held = static_cast<std::shared_ptr<PixelRequest> *>(data);
  PixelRequest &req = **held;
  uint32_t value = 0xFF000000;
  ShownFrame *f = frame_of(req.client);
  GdkWindow *window = f ? gtk_widget_get_window(f->area) : nullptr;
  if (window && gdk_window_is_viewable(window)) {
    int height = gtk_widget_get_allocated_height(f->area);
    if (GdkPixbuf *pixel = gdk_pixbuf_get_from_window(window, req.x, height - 1 - req.y, 1, 1)) {
      const guchar *rgb = gdk_pixbuf_read_pixels(pixel);
      value = (static_cast<uint32_t>(rgb[0]) << 16) | (rgb[1] << 8) | rgb[2];
      g_object_unref(pixel);
    }
  }
  {
    std::lock_guard lock(req.lock);
    req.value = value;
    req.done = true;
  }
  req.done_cv.notify_all();
  delete held;
  return G_SOURCE_REMOVE;
}

}  // namespace

uint32_t pm_gtk_screen_pixel(HWND client, int x, int y, int timeout_ms) {
  if (!gtk_open.load()) return 0xFF000000;
  auto req = std::make_shared<PixelRequest>();
  req->client = client;
  req->x = x;
  req->y = y;
  g_idle_add(read_pixel, new std::shared_ptr<PixelRequest>(req));
  std::unique_lock lock(req->lock);
  if (!req->done_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return req->done; }))
    return 0xFF000000;
  return req->value;
}
