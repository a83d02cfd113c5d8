// The commands that speak to servers or end the session.
#include "server_msg_commands.h"

#include "irc.h"

void e_quit(const char *, char *args, const char *) {
  if (args && *args)
    irc_exit(1, "%s", args);
  else
    irc_exit(1, nullptr);
}
