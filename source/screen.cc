// Screens: the screen list, its accessors and the window slots of each screen.
#include "screen.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "alloc.h"
#include "input.h"
#include "irc.h"
#include "newio.h"
#include "output.h"
#include "panic.h"
#include "term.h"
#include "term_input.h"
#include "window.h"

namespace {
TermDescription the_terminal = {0, 0};
}  // namespace

ScreenStru *screen_list = nullptr;
int main_screen = -1;
int last_input_screen = -1;
int output_screen = -1;
TermDescription *current_term = &the_terminal;
volatile int need_redraw = 0;

namespace {

int screen_counter = 1;  // the number of the next new screen entry

ScreenStru *get_screen_by_number(int screen) {
  if (screen < 0) return nullptr;
  for (ScreenStru *s = screen_list; s; s = s->next)
    if (s->screennum == screen) return s;
  return nullptr;
}

// The process's own streams outlive every screen: a screen that was never given streams of its
// own still points at them, and closing them would silence the whole client.
bool is_standard_stream(FILE *fp) {
  return fp == stdin || fp == stdout || fp == stderr;
}

void close_stream(FILE *fp) {
  if (fp && !is_standard_stream(fp)) fclose(fp);
}

// One socket pair: ours is [0], the front end's [1]. Both -1 when it cannot be made.
void make_channel(int fds[2]) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) fds[0] = fds[1] = -1;
}

// The main screen's input. In the plain standard-output mode typed lines come from standard
// input. Otherwise they come through two channels to the front end; without a front end linked in
// nobody could write into them, so none are made.
void open_front_end_channels(ScreenStru *s) {
  if (dumb_mode) {
    s->fdin = fileno(stdin);
    if (use_input) new_open(s->fdin, do_screens, kIoRead, 0, -1);
    return;
  }
  if (!pm_set_channels) return;
  int keys[2], wake[2];
  make_channel(keys);
  make_channel(wake);
  s->fdin = keys[0];
  if (s->fdin >= 0 && use_input) new_open(s->fdin, do_screens, kIoRead, 0, -1);
  if (wake[0] >= 0 && pm_wake_drain) new_open(wake[0], pm_wake_drain, kIoRead, 0, -1);
  pm_set_channels(keys[1], wake[1]);
}

void reset_screen(ScreenStru *s) {
  s->input_window = s->last_window_refnum = s->_window_list = -1;
  s->visible_windows = 0;
  s->window_stack = nullptr;
  s->quote_hit = 0;
  s->last_press = {0, 0};
  s->last_key = nullptr;
  s->fpout = stdout;
  s->fdout = 1;
  s->fpin = stdin;
  s->fdin = -1;
  s->control = -1;
  s->paneld_version = 0;
  s->promptlist = nullptr;
  s->co = current_term->TI_cols;
  s->li = current_term->TI_lines;
  s->old_co = s->old_li = 0;
  for (int &slot : s->_windows) slot = -1;
  s->alive = 1;
}

int used_slots(const ScreenStru *s) {
  int n = 0;
  while (n < kScreenWindowSlots && s->_windows[n] != -1) n++;
  return n;
}

int find_slot(const ScreenStru *s, int window) {
  for (int i = 0; i < kScreenWindowSlots; i++)
    if (s->_windows[i] == window) return i;
  return -1;
}

int make_room_at(ScreenStru *s, int location) {
  if (location < 0 || location >= kScreenWindowSlots) return 0;
  int free_slot = location;
  while (free_slot < kScreenWindowSlots && s->_windows[free_slot] != -1) free_slot++;
  if (free_slot == kScreenWindowSlots) return 0;
  for (int i = free_slot; i > location; i--) s->_windows[i] = s->_windows[i - 1];
  s->_windows[location] = 0;
  return 1;
}

void squeeze(ScreenStru *s) {
  int to = 0;
  for (int from = 0; from < kScreenWindowSlots; from++)
    if (s->_windows[from] != -1) s->_windows[to++] = s->_windows[from];
  while (to < kScreenWindowSlots) s->_windows[to++] = -1;
}

}  // namespace

// ---- Making and killing -------------------------------------------------------------------------

void create_new_screen() {
  ScreenStru *s = screen_list;
  while (s && s->alive) s = s->next;
  if (!s) {
    s = static_cast<ScreenStru *>(new_malloc(sizeof(ScreenStru)));
    std::memset(s, 0, sizeof *s);
    s->screennum = screen_counter++;
    if (!screen_list) {
      screen_list = s;
    } else {
      ScreenStru *last = screen_list;
      while (last->next) last = last->next;
      last->next = s;
      s->prev = last;
    }
  }
  reset_screen(s);
  if (main_screen == -1) open_front_end_channels(s);
  s->il = new_input_line(nullptr, 1);
  last_input_screen = s->screennum;
  if (main_screen == -1) main_screen = s->screennum;
  init_input();
}

void kill_screen(int screen) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) {
    say("You may not kill the hidden screen.");
    return;
  }
  if (screen == main_screen) {
    say("You may not kill the main screen");
    return;
  }

  // The input descriptor may be the same connection as the output descriptor and as the streams
  // on them: each descriptor is closed exactly once, by its stream when it has one.
  new_close_with_option(s->fdin, 1);
  if (s->control >= 0) s->control = new_close_with_option(s->control, 0);
  std::vector<int> closed;
  for (FILE *fp : {s->fpin, s->fpout == s->fpin ? nullptr : s->fpout}) {
    if (!fp || is_standard_stream(fp)) continue;
    closed.push_back(fileno(fp));
    fclose(fp);
  }
  for (int fd : {s->fdin, s->fdout}) {
    if (fd <= 2 || std::find(closed.begin(), closed.end(), fd) != closed.end()) continue;
    close(fd);
    closed.push_back(fd);
  }

  std::vector<int> shown;
  for (int w = s->_window_list; w != -1; w = get_window_next(w)) shown.push_back(w);
  for (int w : shown) add_to_invisible_list(w);

  s->input_window = s->_window_list = s->last_window_refnum = -1;
  s->visible_windows = 0;
  s->window_stack = nullptr;
  s->fpin = s->fpout = nullptr;
  s->fdin = s->fdout = -1;
  destroy_input_line(s->il);
  s->il = nullptr;

  if (last_input_screen == screen) last_input_screen = main_screen;
  s->alive = 0;
  make_window_current_by_refnum(0);
  say("The screen is now dead.");
}

// ---- Lookups ------------------------------------------------------------------------------------

int get_screen_bottom_window(int screen) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) panic(1, "get_screen_bottom_window: screen %d is hidden", screen);
  if (s->_window_list == -1)
    panic(1, "get_screen_bottom_window: screen %d has no windows?", screen);
  int w = s->_window_list;
  while (get_window_next(w) != -1) w = get_window_next(w);
  return w;
}

int screen_is_valid(int screen) {
  ScreenStru *s = get_screen_by_number(screen);
  return s ? s->alive : 0;
}

int traverse_all_screens(int *cursor) {
  ScreenStru *s;
  if (*cursor == 0) {
    s = screen_list;
  } else {
    s = get_screen_by_number(*cursor);
    if (s) s = s->next;
  }
  if (!s) return 0;
  *cursor = s->screennum;
  return 1;
}

int get_screen_prev(int screen) {
  ScreenStru *s = get_screen_by_number(screen);
  return s && s->prev ? s->prev->screennum : -1;
}

int get_screen_next(int screen) {
  ScreenStru *s = get_screen_by_number(screen);
  return s && s->next ? s->next->screennum : -1;
}

// ---- Field accessors ----------------------------------------------------------------------------

#define SCREEN_INT_GETTER(name, field)            \
  int name(int screen) {                          \
    ScreenStru *s = get_screen_by_number(screen); \
    return s ? s->field : -1;                     \
  }
#define SCREEN_SETTER(name, type, field)                                \
  void name(int screen, type value) {                                   \
    if (ScreenStru *s = get_screen_by_number(screen)) s->field = value; \
  }
#define SCREEN_PTR_GETTER(name, type, field)      \
  type name(int screen) {                         \
    ScreenStru *s = get_screen_by_number(screen); \
    return s ? s->field : nullptr;                \
  }

SCREEN_INT_GETTER(get_screen_alive, alive)
SCREEN_SETTER(set_screen_alive, int, alive)
SCREEN_INT_GETTER(get_screen_screennum, screennum)
SCREEN_INT_GETTER(get_screen_input_window, input_window)
SCREEN_SETTER(set_screen_input_window, int, input_window)
SCREEN_INT_GETTER(get_screen_last_window_refnum, last_window_refnum)
SCREEN_SETTER(set_screen_last_window_refnum, int, last_window_refnum)
SCREEN_INT_GETTER(get_screen_window_list, _window_list)
SCREEN_SETTER(set_screen_window_list, int, _window_list)
SCREEN_INT_GETTER(get_screen_visible_windows, visible_windows)
SCREEN_SETTER(set_screen_visible_windows, int, visible_windows)
SCREEN_PTR_GETTER(get_screen_window_stack, window_stack_stru *, window_stack)
SCREEN_SETTER(set_screen_window_stack, window_stack_stru *, window_stack)
SCREEN_PTR_GETTER(get_screen_fpin, FILE *, fpin)
SCREEN_INT_GETTER(get_screen_fdin, fdin)
SCREEN_SETTER(set_screen_fdin, int, fdin)
SCREEN_PTR_GETTER(get_screen_fpout, FILE *, fpout)
SCREEN_INT_GETTER(get_screen_fdout, fdout)
SCREEN_SETTER(set_screen_fdout, int, fdout)
SCREEN_INT_GETTER(get_screen_control, control)
SCREEN_SETTER(set_screen_control, int, control)
SCREEN_INT_GETTER(get_screen_paneld_version, paneld_version)
SCREEN_PTR_GETTER(get_screen_input_line, InputLine *, il)
SCREEN_SETTER(set_screen_input_line, InputLine *, il)
SCREEN_INT_GETTER(get_screen_quote_hit, quote_hit)
SCREEN_SETTER(set_screen_quote_hit, int, quote_hit)
SCREEN_SETTER(set_screen_last_press, struct timeval, last_press)
SCREEN_PTR_GETTER(get_screen_last_key, Key *, last_key)
SCREEN_SETTER(set_screen_last_key, Key *, last_key)
SCREEN_INT_GETTER(get_screen_columns, co)
SCREEN_SETTER(set_screen_columns, int, co)
SCREEN_INT_GETTER(get_screen_lines, li)
SCREEN_SETTER(set_screen_lines, int, li)
SCREEN_INT_GETTER(get_screen_old_columns, old_co)
SCREEN_SETTER(set_screen_old_columns, int, old_co)
SCREEN_INT_GETTER(get_screen_old_lines, old_li)
SCREEN_SETTER(set_screen_old_lines, int, old_li)

void set_screen_visible_windows_incr(int screen) {
  if (ScreenStru *s = get_screen_by_number(screen)) s->visible_windows++;
}

void set_screen_visible_windows_dec(int screen) {
  if (ScreenStru *s = get_screen_by_number(screen)) s->visible_windows--;
}

void set_screen_fpin(int screen, FILE *value) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return;
  if (s->fpin != value) close_stream(s->fpin);
  s->fpin = value;
}

void set_screen_fpout(int screen, FILE *value) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return;
  if (s->fpout != value) close_stream(s->fpout);
  s->fpout = value;
}

int get_screen_prompt_list_type(int screen) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return -1;
  return s->promptlist ? s->promptlist->type : 0;
}

struct timeval get_screen_last_press(int screen) {
  ScreenStru *s = get_screen_by_number(screen);
  return s ? s->last_press : timeval{0, 0};
}

// ---- Window slots -------------------------------------------------------------------------------

int screen_add_window_first(int screen, int window) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s || !make_room_at(s, 0)) return 0;
  s->_windows[0] = window;
  return 1;
}

int screen_add_window_last(int screen, int window) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return 0;
  int slot = used_slots(s);
  if (slot == kScreenWindowSlots) return 0;
  s->_windows[slot] = window;
  return 1;
}

int screen_add_window_before(int screen, int existing, int window) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return 0;
  int slot = find_slot(s, existing);
  if (slot < 0 || !make_room_at(s, slot)) return 0;
  s->_windows[slot] = window;
  return 1;
}

int screen_add_window_after(int screen, int existing, int window) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return 0;
  int slot = find_slot(s, existing);
  if (slot < 0 || !make_room_at(s, slot + 1)) return 0;
  s->_windows[slot + 1] = window;
  return 1;
}

int screen_remove_window(int screen, int window) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return 0;
  for (int &slot : s->_windows)
    if (slot == window) slot = -1;
  squeeze(s);
  return 1;
}

int screen_windows_squeeze(int screen) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return 0;
  squeeze(s);
  return 1;
}

int screen_windows_make_room_at(int screen, int location) {
  ScreenStru *s = get_screen_by_number(screen);
  return s ? make_room_at(s, location) : 0;
}

int screen_window_find(int screen, int window) {
  ScreenStru *s = get_screen_by_number(screen);
  return s ? find_slot(s, window) : -1;
}

int screen_window_swap(int screen, int old_window, int new_window) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return 0;
  int slot = find_slot(s, old_window);
  if (slot < 0) return 0;
  s->_windows[slot] = new_window;
  return 1;
}

int screen_window_place(int screen, int location, int window) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return 0;
  if (location < 1 || location >= kScreenWindowSlots) return -1;
  for (int &slot : s->_windows)
    if (slot == window) slot = -1;
  squeeze(s);
  if (make_room_at(s, location)) s->_windows[location] = window;
  squeeze(s);
  return 0;
}

int screen_get_window_prev(int screen, int window) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return -1;
  int slot = find_slot(s, window);
  return slot > 0 ? s->_windows[slot - 1] : -1;
}

int screen_get_window_next(int screen, int window) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return -1;
  int slot = find_slot(s, window);
  return slot >= 0 && slot + 1 < kScreenWindowSlots ? s->_windows[slot + 1] : -1;
}

int screen_window_dump(int screen) {
  ScreenStru *s = get_screen_by_number(screen);
  if (!s) return -1;
  yell("Screen %d (%#lx)", s->screennum, reinterpret_cast<unsigned long>(s));
  for (int i = 0; i < kScreenWindowSlots; i++)
    if (s->_windows[i] != -1)
      yell("Screen %d, location %d, window %d", s->screennum, i, s->_windows[i]);
  return 1;
}
