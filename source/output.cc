// The output layer: formatting, the banner, the YELL hook, the window-display switch, MESG.
#include "output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "alloc.h"
#include "dstring.h"
#include "expand.h"
#include "hook.h"
#include "input.h"
#include "levels.h"
#include "load.h"
#include "output_context.h"
#include "routing.h"
#include "screen.h"
#include "server.h"
#include "sessionlog.h"
#include "term.h"
#include "vars.h"
#include "window.h"
#include "window_layout.h"
#include "window_update.h"

int privileged_output = 0;
OutputOutside output_outside = {do_hook, add_to_screen};

namespace {

// The longest line, not counting its terminating NUL.
constexpr size_t kLineMax = 20480;

int window_display = 1;

// Every line is formatted into a string of its own rather than one shared buffer: the YELL hook
// runs script code that prints, and a shared buffer would then hold the hook's last line instead
// of the message the caller is about to show.
void append_bounded(std::string *line, const char *text) {
  size_t room = kLineMax - line->size();
  line->append(text, strnlen(text, room));
}

void append_formatted(std::string *line, const char *format, va_list args) {
  size_t at = line->size();
  // Most lines fit a buffer on the stack and are formatted once; a longer one is measured there.
  char first[1024];
  va_list measure;
  va_copy(measure, args);
  int need = vsnprintf(first, sizeof first, format, measure);
  va_end(measure);
  if (need <= 0) return;
  size_t take = std::min(static_cast<size_t>(need), kLineMax - at);
  if (static_cast<size_t>(need) < sizeof first) {
    line->append(first, take);
    return;
  }
  line->resize(at + take);
  // vsnprintf ends with the NUL, which lands on the string's own terminator.
  vsnprintf(line->data() + at, take + 1, format, args);
}

// The banner and `tail` in front of the text of say and syserr; nothing at all when SET BANNER
// is unset. The expansion is copied, never used as a format.
std::string banner_prefix(const char *tail) {
  std::string line;
  // Output can happen before the SET variables are registered (start-up, other modules' tests);
  // BANNER_EXPAND is registered after BANNER, so both exist once it does.
  if (!is_var_builtin("BANNER_EXPAND")) return line;
  const char *banner = get_string_var(BANNER_VAR);
  if (!banner) return line;
  if (get_int_var(BANNER_EXPAND_VAR)) {
    char *expanded = expand_alias(banner, "");
    if (expanded) append_bounded(&line, expanded);
    new_free(&expanded);
  } else {
    append_bounded(&line, banner);
  }
  append_bounded(&line, tail);
  return line;
}

void log_and_show(const char *line) {
  add_to_log(0, irclog_fp, -1, line, 0, nullptr);
  output_outside.screen(line);
}

// Non-zero when the YELL hooks leave the line to be shown.
int offer_to_yell_hook(const std::string &line) {
  return output_outside.hook(kHookYell, "%s", line.c_str());
}

// Puts from_server back however the hook run ends.
class FromServerSaved {
 public:
  FromServerSaved() : saved_(from_server) {}
  ~FromServerSaved() { from_server = saved_; }
  FromServerSaved(const FromServerSaved &) = delete;
  FromServerSaved &operator=(const FromServerSaved &) = delete;

 private:
  int saved_;
};

void show_syserr(const std::string &line) {
  int context = MESSAGE_FROM(nullptr, LEVEL_SYSERR);
  if (offer_to_yell_hook(line)) log_and_show(line.c_str());
  pop_message_from(context);
}

}  // namespace

std::string formatted(const char *format, va_list args) {
  std::string line;
  append_formatted(&line, format, args);
  return line;
}

// ---- Printing -----------------------------------------------------------------------------------

void say(const char *format, ...) {
  if (!format || !window_display) return;
  std::string line = banner_prefix(" ");
  va_list args;
  va_start(args, format);
  append_formatted(&line, format, args);
  va_end(args);
  log_and_show(line.c_str());
}

void put_it(const char *format, ...) {
  if (!format || !window_display) return;
  va_list args;
  va_start(args, format);
  std::string line = formatted(format, args);
  va_end(args);
  log_and_show(line.c_str());
}

void file_put_it(FILE *file, const char *format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  std::string line = formatted(format, args);
  va_end(args);
  if (file) {
    fprintf(file, "%s\n", line.c_str());
    return;
  }
  if (window_display) log_and_show(line.c_str());
}

char *output_banner() {
  return malloc_strcdup(1, banner_prefix("").c_str());
}

void put_echo(const char *text) {
  if (text) log_and_show(text);
}

void yell(const char *format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  std::string line = formatted(format, args);
  va_end(args);
  if (offer_to_yell_hook(line)) log_and_show(line.c_str());
}

void privileged_yell(const char *format, ...) {
  if (!format) return;
  va_list args;
  va_start(args, format);
  std::string line = formatted(format, args);
  va_end(args);
  privileged_output++;
  log_and_show(line.c_str());
  privileged_output--;
}

void my_error(const char *format, ...) {
  if (!format) return;
  dump_load_stack(0);
  va_list args;
  va_start(args, format);
  std::string line = formatted(format, args);
  va_end(args);
  offer_to_yell_hook(line);
  log_and_show(line.c_str());
}

void syserr(int server, const char *format, ...) {
  if (!format || !window_display) return;
  std::string line = banner_prefix(" INFO -- ");
  va_list args;
  va_start(args, format);
  append_formatted(&line, format, args);
  va_end(args);
  if (is_server_valid(server)) {
    FromServerSaved saved;
    from_server = server;
    show_syserr(line);
  } else {
    show_syserr(line);
  }
}

// ---- The window-display switch ------------------------------------------------------------------

int get_window_display() {
  return window_display;
}

int set_window_display(int flag) {
  window_display = flag;
  return 0;
}

int swap_window_display(int flag) {
  int old = window_display;
  window_display = flag;
  return old;
}

// ---- Screens ------------------------------------------------------------------------------------

// The full-screen start: the main screen on the front end's grid with its first window. Without
// a front end (term_init missing or failing) the engine stays on standard output, and when the
// user asked for a window, says why there is none. Here, after the command line was read: the
// switches that only print and exit have nothing to do with windows.
int init_screen() {
  if (!term_init || term_init() < 0) {
    if (const char *why = pm_display_missing ? pm_display_missing() : nullptr)
      std::fprintf(stderr, "zelk: no window (%s): using standard input and output\n", why);
    return -1;
  }
  term_clrscr();
  term_resize();
  create_new_screen();
  new_window(main_screen);
  update_all_windows();
  term_gotoxy(0, 0);
  if (pm_mark_ready) pm_mark_ready();
  return 0;
}

void redraw_all_screens() {
  // Cleared first: a resize that the front end hands over while this pass runs asks again.
  need_redraw = 0;
  int saved_output_screen = output_screen;
  for (ScreenStru *screen = screen_list; screen; screen = screen->next) {
    if (!screen->alive) continue;
    output_screen = screen->screennum;
    // Selects the line-drawing set as the second character set of a text terminal: an extra
    // screen's. The main screen is the front end's grid, and the process's standard output is
    // the user's terminal, which must not get the sequence at every redraw.
    if (screen->screennum != main_screen && screen->fpout) {
      fwrite("\033)0", 1, 3, screen->fpout);
      fflush(screen->fpout);
    }
    if (term_clrscr) term_clrscr();
    // The layout follows the screen's size even when term_resize finds the grid already fitted:
    // the front end sizes the grid itself until the engine is ready. Laying out windows that
    // already fit changes nothing.
    if (screen->screennum == main_screen && term_resize) {
      term_resize();
      recalculate_windows(screen->screennum);
    }
  }
  redraw_all_windows();
  update_all_windows();
  update_input(-1, 1);
  output_screen = saved_output_screen;
}
void sig_refresh_screen(int) {
  need_redraw = 1;
}
void refresh_screen() {
  need_redraw = 1;
}

// ---- The MESG command ---------------------------------------------------------------------------

void extern_write(const char *command, char *args, const char *) {
  const char *tty = ttyname(2);
  if (!tty) {
    yell("Could not figure out the name of your tty device!");
    return;
  }
  struct stat info;
  if (stat(tty, &info) < 0) {
    yell("Could not get the information about your tty device!");
    return;
  }
  if (!args || !*args) {
    say((info.st_mode & S_IWGRP) ? "Mesg is 'y'" : "Mesg is 'n'");
    return;
  }
  mode_t mode = info.st_mode & 07777;
  if (*args == 'y')
    mode |= S_IWGRP;
  else if (*args == 'n')
    mode &= ~S_IWGRP;
  else {
    say("Usage: /%s [Y|N]", command);
    return;
  }
  if (chmod(tty, mode) < 0) yell("Could not set your tty's mode!");
}
