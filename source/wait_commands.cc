// WAIT, PAUSE, SLEEP and USLEEP: waiting on the current server, on time or on a key while the main
// loop serves everything else, or blocking the whole client.
#include "wait_commands.h"

#include <strings.h>
#include <sys/time.h>

#include <cstdlib>

#include "exec.h"
#include "mainloop.h"
#include "newio.h"
#include "output.h"
#include "runtime_stack.h"
#include "screen.h"
#include "server.h"
#include "server_session.h"
#include "server_wait.h"
#include "statement.h"
#include "term_input.h"
#include "timer.h"
#include "words.h"

int32_t e_pause_cb_throw = 0;

namespace {

double now_seconds() {
  struct timeval tv;
  timer_clock(&tv);
  return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
}

void pause_seconds(double seconds) {
  double deadline = now_seconds() + seconds;
  // The timer only makes the loop's wait end at the deadline; its callback has nothing to do.
  add_timer(0, "", seconds, 1, e_pause_callback, nullptr, nullptr, kGeneralTimer, -1, 0, 0);
  while (now_seconds() < deadline) io("e_pause");
}

void pause_for_key() {
  // Without a screen no key can arrive to answer the prompt.
  if (!screen_list) return;
  add_wait_prompt("", e_pause_cb, nullptr, 4, 1);
  int32_t raised = ++e_pause_cb_throw;
  while (e_pause_cb_throw >= raised) io("pause");
}

}  // namespace

void waitcmd(const char *, char *args, const char *subargs) {
  char *rest = args;
  char *word = args ? universal_next_arg_count(rest, &rest, 1, 1, 0, "\"") : nullptr;
  if (!word || !*word) {
    server_hard_wait(from_server);
    set_server_sent(from_server, 0);
  } else if (strncasecmp(word, "-c", 2) == 0) {
    server_passive_wait(from_server, rest ? rest : "");
  } else if (strncasecmp(word, "for", 3) == 0) {
    set_server_sent(from_server, 0);
    lock_stack_frame();
    parse_block(rest ? rest : "", subargs ? subargs : "", 0);
    unlock_stack_frame();
    if (get_server_sent(from_server)) server_hard_wait(from_server);
    set_server_sent(from_server, 0);
  } else if (*word == '%') {
    wait_for_process(word, rest);
  } else if (*word == '=') {
    // No DCC chats are kept by this client: there is nothing to wait for.
  } else {
    yell("Unknown argument to /WAIT");
  }
}

// PAUSE 0.5 / PAUSE
void e_pause(const char *, char *args, const char *) {
  char *rest = args;
  char *word = args ? universal_next_arg_count(rest, &rest, 1, 0, 0, "\"") : nullptr;
  if (word && *word)
    pause_seconds(strtod(word, nullptr));
  else
    pause_for_key();
}

void e_pause_cb(char *, const char *) {
  e_pause_cb_throw--;
}

int e_pause_callback(void *) {
  return 0;
}

void sleepcmd(const char *, char *args, const char *) {
  char *rest = args;
  char *word = args ? universal_next_arg_count(rest, &rest, 1, 0, 0, "\"") : nullptr;
  if (!word || !*word) {
    say("Usage: SLEEP <seconds>");
    return;
  }
  my_sleep(static_cast<float>(strtod(word, nullptr)));
}

void usleepcmd(const char *, char *args, const char *) {
  char *rest = args;
  char *word = args ? universal_next_arg_count(rest, &rest, 1, 0, 0, "\"") : nullptr;
  if (!word || !*word) {
    say("Usage: USLEEP <usec>");
    return;
  }
  my_sleep(static_cast<float>(static_cast<double>(strtoll(word, nullptr, 10)) / 1000000.0));
}
