// WAIT: waiting on the current server while the main loop serves everything else.
#include "wait_commands.h"

#include <strings.h>

#include "exec.h"
#include "output.h"
#include "runtime_stack.h"
#include "server.h"
#include "server_session.h"
#include "server_wait.h"
#include "statement.h"
#include "words.h"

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
