// Terminal input: the screens' read callback, decoding typed bytes, and the prompts.
#include "term_input.h"

#include <iconv.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "input.h"
#include "irc.h"
#include "keys.h"
#include "newio.h"
#include "output.h"
#include "recode.h"
#include "screen.h"
#include "server.h"
#include "server_session.h"
#include "statement.h"
#include "systimer.h"
#include "utf8.h"
#include "window.h"

namespace {

constexpr size_t kLineReadSize = 8192;  // one control line or one plain-mode line
constexpr size_t kRawReadSize = 2048;   // what one pass takes from a terminal descriptor
constexpr int kPaneldVersion = 4;

const char *console_encoding_default() {
  return find_recoding("console", nullptr, nullptr);
}

void end_client_default(const char *reason) {
  irc_exit(1, "%s", reason);
}

void run_line_default(const char *line) {
  parse_statement(line, 1, nullptr);
}

}  // namespace

TermInputOutside term_input_outside = {handle_keypress, console_encoding_default,
                                       end_client_default, run_line_default};

namespace {

ScreenStru *screen_record(int screen) {
  for (ScreenStru *s = screen_list; s; s = s->next)
    if (s->screennum == screen) return s;
  return nullptr;
}

// ---- The control connection of an extra screen --------------------------------------------------

// "version=4", "geom=30 100", "tty=/dev/pts/3"
void control_line(ScreenStru *s, const char *line) {
  if (!std::strncmp(line, "geom=", 5)) {
    int lines = 0, cols = 0;
    if (std::sscanf(line + 5, "%d %d", &lines, &cols) == 2) {
      s->li = lines;
      s->co = cols;
      recalculate_windows(s->screennum);
    }
  } else if (!std::strncmp(line, "version=", 8)) {
    s->paneld_version = std::atoi(line + 8);
    if (s->paneld_version != kPaneldVersion) {
      yell("PANELD version %d is incompatable with this binary", s->paneld_version);
      kill_screen(s->screennum);
    }
  }
}

void read_control(ScreenStru *s, int fd) {
  char buf[kLineReadSize + 1];
  ssize_t got = dgets(fd, buf, kLineReadSize, 1);
  if (got < 0) {
    kill_screen(s->screennum);
    yell("Error from remote screen.");
    return;
  }
  if (got == 0) return;
  buf[std::strcspn(buf, "\n")] = 0;
  control_line(s, buf);
}

// ---- Typed input --------------------------------------------------------------------------------

// Restores the server's message-kind bits however the input handling ends.
struct ProtocolStateGuard {
  int server;
  int state;
  ProtocolStateGuard(int srv) : server(srv), state(-1) {
    if (server < 0) return;
    state = get_server_protocol_state(server);
    if (state >= 0) set_server_protocol_state(server, 0);
  }
  ~ProtocolStateGuard() {
    if (server >= 0 && state >= 0) set_server_protocol_state(server, state);
  }
};

void read_plain_line(int fd) {
  char buf[kLineReadSize + 1];
  ssize_t got = dgets(fd, buf, kLineReadSize, 1);
  if (got < 0) {
    say("QUEND exiting on EOF from stdin");
    term_input_outside.end_client("ZELK - EOF from stdin");
    return;
  }
  if (got == 0) return;
  size_t len = std::strlen(buf);
  if (len && buf[len - 1] == '\n') buf[len - 1] = 0;
  term_input_outside.run_line(buf);
}

void read_keys(ScreenStru *s, int fd) {
  char buf[kRawReadSize + 1];
  ssize_t got = dgets(fd, buf, kRawReadSize, -1);
  if (got <= 0) {
    if (s->screennum == main_screen)
      term_input_outside.end_client("Hey!  Where'd my controlling terminal go?");
    else
      kill_screen(s->screennum);
    return;
  }
  for (ssize_t i = 0; i < got; i++) translate_user_input(static_cast<unsigned char>(buf[i]));
}

void screen_input(ScreenStru *s, int fd) {
  if (s->screennum != main_screen && s->paneld_version == 0) {
    kill_screen(s->screennum);
    yell("The PANELD used to create this new screen is too old.");
    return;
  }
  gettimeofday(&idle_time, nullptr);
  if (cpu_saver) reset_system_timers();

  last_input_screen = output_screen = s->screennum;
  make_window_current_by_refnum(s->input_window);
  from_server = get_window_server(0);
  ProtocolStateGuard guard(from_server);
  if (WindowStru *win = get_window_by_refnum_direct(0)) win->priority = current_window_priority++;

  if (dumb_mode)
    read_plain_line(fd);
  else
    read_keys(s, fd);
}

// ---- The byte collector -------------------------------------------------------------------------

struct Collector {
  unsigned char bytes[32];
  size_t fill = 0;
  int previous = -1;  // the byte before; -1 none
  int pairs = 0;      // UTF-8-looking lead and continuation pairs seen in a row
  bool warned = false;
};
Collector collector;

void collector_reset() {
  collector.fill = 0;
  collector.previous = -1;
  collector.pairs = 0;
}

bool is_utf8_name(const char *enc) {
  return enc && (!my_stricmp(enc, "UTF-8") || !my_stricmp(enc, "UTF8"));
}

bool is_lead(int byte) {
  return byte >= 0xC0 && byte <= 0xF7;
}

bool is_continuation(int byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

// A lead byte followed by a continuation byte counts; a lead followed by anything else breaks the
// run. A continuation byte before the next lead leaves the run alone, so that letters typed one
// after another add up.
void watch_for_utf8(const char *enc, unsigned char byte) {
  int prev = collector.previous;
  if (prev >= 0 && (prev & 0x80) && is_lead(prev)) {
    if (is_continuation(byte)) {
      if (++collector.pairs == 3 && !collector.warned) {
        collector.warned = true;
        yell("Your /ENCODING CONSOLE is %s but you seem to be typing UTF-8.", enc);
        yell("   Use %s/ENCODING CONSOLE UTF-8.%s if you really are using UTF-8", "\002", "\002");
      }
    } else {
      collector.pairs = 0;
    }
  }
  collector.previous = byte;
}

// The converter from the console encoding, opened again only when the encoding changes.
struct Converter {
  std::string from;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
};
Converter converter;

iconv_t converter_for(const char *enc) {
  if (converter.cd != reinterpret_cast<iconv_t>(-1) && converter.from == enc) return converter.cd;
  if (converter.cd != reinterpret_cast<iconv_t>(-1)) iconv_close(converter.cd);
  converter.from = enc;
  converter.cd = iconv_open("UTF-8", enc);
  return converter.cd;
}

// 1 with *cp set when the collected bytes make a character, 0 while incomplete, -1 when wrong.
int convert_collected(const char *enc, int32_t *cp) {
  iconv_t cd = converter_for(enc);
  if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[64];
  char *in = reinterpret_cast<char *>(collector.bytes);
  size_t in_left = collector.fill;
  char *o = out;
  size_t out_left = sizeof out - 1;
  size_t r = iconv(cd, &in, &in_left, &o, &out_left);
  bool got_some = o != out;
  *o = 0;
  if (r == static_cast<size_t>(-1) && !got_some) return errno == EINVAL ? 0 : -1;
  int len = 0;
  *cp = next_code_point2(out, &len, 1);
  return *cp > 0 || (got_some && out[0] == 0) ? 1 : 0;
}

// ---- Prompts ------------------------------------------------------------------------------------

// Pops the newest prompt of the last input screen, restores the line it covered and hands the
// answer over.
void answer_prompt(const char *answer) {
  ScreenStru *s = screen_record(last_input_screen);
  if (!s || !s->promptlist) return;
  PromptStru *p = s->promptlist;
  s->promptlist = p->next;
  s->il = p->saved_input_line;
  update_input(s->screennum, 1);
  p->func(p->data, answer);
  destroy_input_line(p->my_input_line);
  new_free(&p->data);
  new_free(&p);
  update_input(last_input_screen, 1);
}

}  // namespace

// ---- Entry points -------------------------------------------------------------------------------

void do_screens(int fd) {
  if (!use_input) return;
  int saved_server = from_server;
  for (ScreenStru *s = screen_list; s; s = s->next)
    if (s->alive && s->control == fd) read_control(s, fd);
  for (ScreenStru *s = screen_list; s; s = s->next) {
    if (!s->alive || s->fdin != fd) continue;
    screen_input(s, fd);
    break;
  }
  from_server = saved_server;
}

void translate_user_input(unsigned char byte) {
  if (collector.fill > 30) {
    collector_reset();
    return;
  }
  collector.bytes[collector.fill++] = byte;

  const char *enc = term_input_outside.console_encoding();
  if (!enc) enc = "UTF-8";
  if (!is_utf8_name(enc)) watch_for_utf8(enc, byte);

  int32_t cp = 0;
  int got = convert_collected(enc, &cp);
  if (got < 0) {
    yell("Your /ENCODING CONSOLE is %s which is wrong.", enc);
    yell("   Use %s/ENCODING CONSOLE ISO-8859-1.%s or whatever is correct for you", "\002", "\002");
    collector.fill = 0;
    return;
  }
  if (got == 0) return;
  collector.fill = 0;
  if (!dumb_mode) edit_codepoint(static_cast<uint32_t>(cp));
}

void edit_codepoint(uint32_t cp) {
  int screen = last_input_screen;
  if (get_screen_prompt_list_type(screen) == 4) fire_wait_prompt(cp);
  if (get_screen_prompt_list_type(screen) == 2) {
    fire_wait_prompt(cp);
    return;
  }
  int quote = get_screen_quote_hit(screen);
  Key *pending = term_input_outside.keypress(get_screen_last_key(screen),
                                             get_screen_last_press(screen), cp, quote > 0);
  // The quoted key has been taken literally; the next one is an ordinary key again.
  if (quote > 0) set_screen_quote_hit(screen, 0);
  set_screen_last_key(screen, pending);
  struct timeval pressed;
  gettimeofday(&pressed, nullptr);
  set_screen_last_press(screen, pressed);
}

void add_wait_prompt(const char *prompt, void (*func)(char *data, const char *answer),
                     const char *data, int type, int echo) {
  int screen = get_window_screennum(0);
  if (screen < 0) screen = main_screen;
  ScreenStru *s = screen_record(screen);
  if (!s) return;
  auto *p = static_cast<PromptStru *>(new_malloc(sizeof(PromptStru)));
  p->data = nullptr;
  malloc_strcpy(&p->data, data ? data : "");
  p->type = type;
  p->func = func;
  p->my_input_line = new_input_line(prompt, echo);
  p->saved_input_line = s->il;
  p->next = s->promptlist;
  s->promptlist = p;
  s->il = p->my_input_line;
  int saved_input = last_input_screen;
  last_input_screen = screen;
  init_input();
  last_input_screen = saved_input;
  update_input(screen, 1);
}

void fire_wait_prompt(uint32_t key) {
  char text[8];
  ucs_to_utf8(static_cast<int>(key), text, sizeof text);
  answer_prompt(text);
}

void fire_normal_prompt(const char *line) {
  answer_prompt(line ? line : "");
}
