// CD, SETENV, HOSTNAME, BOTMODE, ABORT, BLESS, CALL, BEEP, HOOK and LICENSE.
#include "misc_commands.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "compare.h"
#include "files.h"
#include "hook.h"
#include "irc.h"
#include "newio.h"
#include "output.h"
#include "runtime_stack.h"
#include "signals.h"
#include "term.h"
#include "vhost.h"
#include "words.h"

// clang-format off
const char *const license_text[] = {
    "Copyright (c) 2026 the zelk developers.",
    "All rights reserved.",
    "",
    "Redistribution and use in source and compiled forms, with or without",
    "modification, are permitted provided that the following conditions",
    "are met:",
    "",
    "1. Redistributions of source code must keep the above copyright",
    "   notice, this list of conditions and the following disclaimer.",
    "2. Redistributions in compiled form must reproduce the above copyright",
    "   notice, this list of conditions and the following disclaimer in the",
    "   documentation and/or other materials provided with the distribution.",
    "3. The names of the copyright holders and of the contributors may not",
    "   be used to endorse or promote products derived from this software",
    "   without specific prior written permission.",
    "",
    "THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS",
    "\"AS IS\" AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT",
    "LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND FITNESS FOR",
    "A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE COPYRIGHT",
    "HOLDERS OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL,",
    "SPECIAL, EXEMPLARY, OR CONSEQUENTIAL DAMAGES (INCLUDING, BUT NOT",
    "LIMITED TO, PROCUREMENT OF SUBSTITUTE GOODS OR SERVICES; LOSS OF USE,",
    "DATA, OR PROFITS; OR BUSINESS INTERRUPTION) HOWEVER CAUSED AND ON ANY",
    "THEORY OF LIABILITY, WHETHER IN CONTRACT, STRICT LIABILITY, OR TORT",
    "(INCLUDING NEGLIGENCE OR OTHERWISE) ARISING IN ANY WAY OUT OF THE USE",
    "OF THIS SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.",
    nullptr,
};
// clang-format on

// CD ~/scripts
void cd(const char *, char *args, const char *) {
  char *rest = args;
  char *dir = args ? universal_next_arg_count(rest, &rest, 1, 1, 1, "\"") : nullptr;
  if (dir && *dir) {
    // A directory that does not exist is the system's error, like any other refused change: only
    // a name that cannot even be expanded (an unknown ~user, too long) is called invalid.
    char expanded[kPathBufferSize];
    if (expand_twiddle(dir, expanded) < 0)
      say("CD: %s contains an invalid directory", dir);
    else if (chdir(expanded) < 0)
      say("CD: %s", strerror(errno));
  }
  // getcwd with no buffer allocates one as long as the path needs.
  if (char *cwd = getcwd(nullptr, 0)) {
    say("Current directory: %s", cwd);
    free(cwd);
  } else {
    say("The current directory is invalid.");
  }
}

// SETENV -NAME / SETENV NAME value
void setenvcmd(const char *, char *args, const char *) {
  char *rest = args;
  char *name = args ? universal_next_arg_count(rest, &rest, 1, 0, 0, "\"") : nullptr;
  if (!name || !*name) {
    say("Usage: SETENV [-]<var-name> [<value>]");
    return;
  }
  const char *value = rest ? skip_spaces(rest) : "";
  if (*name == '-' && !*value) {
    unsetenv(name + 1);
    return;
  }
  unsetenv(name);
  setenv(name, value, 1);
}

// HOSTNAME v4name/v6name / HOSTNAME -
void e_hostname(const char *, char *args, const char *) {
  const char *text = args ? skip_spaces(args) : "";
  if (*text) {
    char *report = switch_hostname(strcmp(text, "-") ? text : nullptr);
    say("%s", report);
    new_free(&report);
    return;
  }
  say("Local Host name is (IPv4: %s, IPv6: %s)",
      LocalIPv4HostName ? LocalIPv4HostName : "<default>",
      LocalIPv6HostName ? LocalIPv6HostName : "<default>");
}

void botmodecmd(const char *, char *, const char *) {
  if (!dumb_mode) {
    say("Bot mode can only be entered from Dumb mode.");
    return;
  }
  // The hang-up signal is ignored before the fork, so that the parent's exit cannot hang the child
  // up; the fork comes before the rest, so that a client that cannot fork stays as it was and says
  // why where it can still be read.
  sigfunc hangup = my_signal(SIGHUP, SIG_IGN);
  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    my_signal(SIGHUP, hangup);
    yell("Could not fork to become a bot: %s", strerror(error));
    return;
  }
  if (child > 0) _exit(0);
  use_input = 0;
  background = 1;
  if (!freopen("/dev/null", "w", stdout)) {
    yell("Could not redirect stdout to /dev/null.  Can't become a bot.");
    return;
  }
  new_close_with_option(0, 0);
}

void abortcmd(const char *, char *, const char *) {
  abort();
}

void blesscmd(const char *, char *, const char *) {
  bless_local_stack();
}

void e_call(const char *, char *, const char *) {
  dump_call_stack();
}

void beepcmd(const char *, char *, const char *) {
  if (term_beep) term_beep();
}

void hookcmd(const char *, char *args, const char *) {
  if (!args || !*args) {
    say("Usage: /HOOK [text]");
    return;
  }
  do_hook(kHookHook, "%s", args);
}

void license(const char *, char *, const char *) {
  for (const char *const *line = license_text; *line; line++) yell("%s", *line);
}
