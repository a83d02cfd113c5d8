// The engine-side glue of the front end.
#include "pmglue.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "irc.h"
#include "newio.h"
#include "pmstart.h"
#include "pmterm.h"
#include "pmwinproc.h"
#include "screen.h"

my_term vntl_term = {0, 0};
std::atomic<int> pm_key_wr{-1};
std::atomic<int> pm_wake_wr{-1};
std::atomic<int> pm_last_click_line{-1};
std::atomic<int> pm_last_click_col{-1};
std::atomic<int> pm_last_click_btn{0};

namespace {

constexpr size_t kWakeRead = 64;
constexpr char kWakeResize = 'R';
constexpr char kWakeQuit = 'Q';

// Set when the window is closed; a wake-up channel made later still carries the request.
std::atomic<bool> quit_requested{false};

bool write_wake(char byte) {
  int fd = pm_wake_wr.load();
  if (fd < 0) return false;
  ssize_t n;
  do n = write(fd, &byte, 1);
  while (n < 0 && errno == EINTR);
  return n == 1;
}

// Copies text into buf[size], cut so that no character is split: a character that does not fit
// whole is left out. Text that is not UTF-8 is cut at the size.
void copy_whole_characters(char *buf, size_t size, const char *text) {
  size_t len = std::strlen(text);
  if (len >= size) {
    len = size - 1;
    for (size_t back = 0; back < 3 && len > 0 && (text[len] & 0xC0) == 0x80; back++) len--;
    if ((text[len] & 0xC0) == 0x80) len = size - 1;
  }
  std::memcpy(buf, text, len);
  buf[len] = 0;
}

}  // namespace

void pm_set_term_size(int cols, int rows) {
  vntl_term.TI_cols = cols;
  vntl_term.TI_lines = rows;
  current_term->TI_cols = cols;
  current_term->TI_lines = rows;
  set_screen_columns(main_screen, cols);
  set_screen_lines(main_screen, rows);
}

void pm_set_channels(int key_wr, int wake_wr) {
  pm_key_wr = key_wr;
  pm_wake_wr = wake_wr;
  // The window was closed while the engine was still starting.
  if (quit_requested.load()) write_wake(kWakeQuit);
}

void pm_request_resize() {
  need_redraw = 1;
  write_wake(kWakeResize);
}

void pm_wake_drain(int fd) {
  char buf[kWakeRead + 1];
  ssize_t got = dgets(fd, buf, kWakeRead, -1);
  // A close while the exit routine runs (a script it runs may wait in the main loop) asks for
  // what is already under way: the routine goes on, where a second one would end with status 1.
  if (got > 0 && !dead && std::memchr(buf, kWakeQuit, static_cast<size_t>(got)))
    irc_exit(1, nullptr);
}

void pm_click(int line, int col, int button) {
  pm_last_click_line = line;
  pm_last_click_col = col;
  pm_last_click_btn = button;
}

int pm_quit() {
  if (!pm_engine_running.load()) return -1;
  quit_requested = true;
  write_wake(kWakeQuit);
  return 0;
}

void pm_set_titlebar(const char *title) {
  if (!title) return;
  {
    std::lock_guard lock(pm_pending_lock);
    copy_whole_characters(pm_pending_title, sizeof pm_pending_title, title);
  }
  if (the_screen.hwndClient) WinPostMsg(the_screen.hwndClient, kPmMsgTitle, 0, 0);
}

int pm_request_menu(const char *name) {
  if (!name || !std::getenv("VNTL_MENU")) return 0;
  {
    std::lock_guard lock(pm_pending_lock);
    copy_whole_characters(pm_pending_menu, sizeof pm_pending_menu, name);
  }
  return the_screen.hwndClient && WinPostMsg(the_screen.hwndClient, kPmMsgMenu, 0, 0) ? 1 : 0;
}

int tputs_x(const char *s) {
  if (!s) return 0;
  for (; *s; s++) putchar_x(static_cast<unsigned char>(*s));
  return 0;
}

void term_pause(unsigned int, unsigned char *) {}

void set_automargin_override(builtin_variable *) {}
