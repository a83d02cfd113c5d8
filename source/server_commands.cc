// SERVER, DISCONNECT and RECONNECT.
#include "server_commands.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "debuglog.h"
#include "dstring.h"
#include "hook.h"
#include "output.h"
#include "server.h"
#include "server_connect.h"
#include "window.h"
#include "window_update.h"
#include "words.h"

namespace {

// Cuts one word off the front of *rest and moves *rest past it; double quotes hold a word with
// spaces together. Callers take null to mean that no word is left.
char *next_word(char **rest) {
  return universal_next_arg_count(*rest, rest, 1, 1, 1, "\"");
}

// Signs count as non-digits: "12" passes, while "-1", "+3", "1a", an empty string and null fail.
// The cast keeps isdigit defined for bytes above 127.
bool is_decimal(const char *text) {
  if (!text || !*text) return false;
  for (const char *p = text; *p; p++)
    if (!isdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

// The description as the user typed it, but with the server's password starred out, for the
// confirmations that echo it: a password is never shown on the screen or in the session log.
std::string shown_description(const char *desc, int refnum) {
  std::string shown = desc;
  Server *server = get_server(refnum);
  const char *password = server && server->info ? server->info->password : nullptr;
  // An empty password has to leave here, because find("") matches at position 0 without ever
  // moving on.
  if (!password || !*password) return shown;
  for (size_t at; (at = shown.find(password)) != std::string::npos;)
    shown.replace(at, strlen(password), std::string(strlen(password), '*'));
  return shown;
}

void not_connected() {
  if (do_hook(kHookDisconnect, "Disconnected by user request"))
    say("You are not connected to a server, use /SERVER to connect.");
}

void server_delete(char *rest) {
  char *desc = next_word(&rest);
  if (!desc) {
    say("Need argument to /SERVER -DELETE");
    return;
  }
  int refnum = str_to_servref(desc);
  // -2 is the lookup's answer for "no match", here and in the other handlers.
  if (refnum == -2)
    say("No such server [%s] in list", desc);
  else if (is_server_open(refnum))
    say("Can not delete server %d because it is open", refnum);
  else
    remove_from_server_list(refnum);
}

void server_add(char *rest) {
  char *desc = next_word(&rest);
  if (!desc) {
    say("Need argument to /SERVER -ADD");
    return;
  }
  // The lookup comes first so that a known server is updated in place and a new entry is made only
  // on -2. from_server stays on the added or updated server afterwards.
  from_server = str_to_servref_with_update(desc);
  if (from_server == -2) {
    from_server = str_to_newserv(desc);
    say("Server [%s] added as server %d", shown_description(desc, from_server).c_str(),
        from_server);
  } else {
    say("Server [%d] updated with [%s]", from_server, shown_description(desc, from_server).c_str());
  }
}

void server_update(char *rest) {
  char *number = next_word(&rest);
  char *desc = next_word(&rest);
  // is_decimal also rejects null, so a missing number ends in the usage text just like a malformed
  // one.
  if (!is_decimal(number) || !desc) {
    say("Usage: /SERVER -UPDATE refnum descr");
    return;
  }
  int refnum = atoi(number);
  if (is_server_open(refnum)) {
    say("Can't update a server that is open");
    return;
  }
  update_server_from_raw_desc(refnum, desc);
  say("Server %d description updated", refnum);
}

// "+name": a closed server wants a connection again; the server check brings it up.
void server_plus(char *rest) {
  char *name = next_word(&rest);
  int refnum = name ? str_to_servref(name) : -2;
  if (refnum == -2) {
    say("No such server [%s] in list", name ? name : "");
    return;
  }
  // Servers in any other state are left alone, so "+name" does not disturb a connection that is up
  // or under way.
  if (get_server_state(refnum) == SERVER_CLOSED) set_server_state(refnum, SERVER_RECONNECT);
}

void switch_to(int old, int target) {
  if (!is_server_registered(target)) {
    say("Reconnecting to server %d", target);
    set_server_state(target, SERVER_RECONNECT);
  }
  if (target == old) {
    say("This window is associated with server %d (%s:%d)", target, get_server_name(target),
        get_server_port(target));
    return;
  }
  // This must precede the window change: close_server falls back on the server's stored quit
  // message when its caller passes none.
  if (is_server_valid(old)) set_server_quit_message(old, "Changing servers");
  change_window_server(old, target);
}

// The options of SERVER, tried in this order; two letters select one.
struct ServerOption {
  const char *name;
  // Receives what follows the option word, not the option itself.
  void (*handler)(char *rest);
};
const ServerOption kServerOptions[] = {
    {"-DELETE", server_delete},
    {"-ADD", server_add},
    {"-UPDATE", server_update},
};

void run_servercmd(char *args) {
  char *rest = args;
  char *word = rest ? next_word(&rest) : nullptr;
  if (!word) {
    display_server_list();
    return;
  }
  // Taken before any lookup or handler can move from_server; it is the starting point for "+" and
  // "-" and the server that switch_to leaves.
  int old = from_server;
  size_t len = strlen(word);
  if (len == 1 && (*word == '+' || *word == '-')) {
    switch_to(old, next_server_in_group(old, *word == '+' ? 1 : -1));
    return;
  }
  if (len >= 2) {
    for (const ServerOption &option : kServerOptions) {
      // Only the typed length is compared, so "-D" and "-del" both select -DELETE. "-DISC" differs
      // at its third letter and falls through to the disconnect form below.
      if (!my_strnicmp(word, option.name, len)) {
        option.handler(rest);
        return;
      }
    }
    if (*word == '+') {
      server_plus(word + 1);
      return;
    }
    if (*word == '-') {
      // The rest of the word and the words after it, as DISCONNECT would get them.
      std::string text = word + 1;
      // For "-irc bye now" the word gives "irc" and the rest is appended, so disconnectcmd
      // receives "irc bye now".
      if (rest && *rest) text.append(" ").append(rest);
      char *copy = nullptr;
      malloc_strcpy(&copy, text.c_str());
      disconnectcmd("DISCONNECT", copy, nullptr);
      new_free(&copy);
      return;
    }
  }
  int target = str_to_servref_with_update(word);
  if (target == -2) target = str_to_newserv(word);
  switch_to(old, target);
}

}  // namespace

void servercmd(const char *, char *args, const char *) {
  // A description may carry the server password; keep every trace of the words out of debug.log,
  // also when a panic abandons the command half-way.
  struct SecretHold {
    SecretHold() { debuglog_hold_secret(); }
    ~SecretHold() { debuglog_release_secret(); }
  } hold;
  run_servercmd(args);
}

// Serves both commands; the command name decides whether a new connection follows the close.
// Options come first, the first other word names the server and what follows it is the message:
// "-SAFE 3 bye all" gives force false, server 3 and "bye all".
void disconnectcmd(const char *command, char *args, const char *) {
  bool reconnect = !strcmp(command, "RECONNECT");
  int refnum = get_window_server(0);
  bool force = true;
  char *rest = args;
  char *message = nullptr;
  bool named = false;
  while (rest && *rest) {
    char *save = rest;
    char *word = next_word(&rest);
    if (!word) {
      rest = save;
      break;
    }
    // Two characters decide, so "-F" is enough. Force is already the default, which means this
    // option matters only after an earlier -SAFE.
    if (!my_strnicmp(word, "-FORCE", 2)) {
      force = true;
    } else if (!my_strnicmp(word, "-SAFE", 2)) {
      force = false;
    } else {
      refnum = str_to_servref(word);
      if (refnum == -2) {
        say("No such server!");
        return;
      }
      named = true;
      message = rest;
      break;
    }
  }
  // Without a named server the command acts on from_server, or on the current window's server when
  // from_server is -2.
  if (!named) refnum = from_server == -2 ? get_window_server(0) : from_server;

  if (!is_server_valid(refnum)) {
    if (connected_to_server) {
      say("%s: Unknown server %d", command, refnum);
      return;
    }
    not_connected();
    return;
  }
  if (reconnect && !force && is_server_registered(refnum)) {
    say("You cannot /RECONNECT -SAFE to a server you are actively on (%s)",
        get_server_itsname(refnum));
    say("Use /DISCONNECT first.  This is a safety valve");
    return;
  }
  const char *text = message && *message ? message : reconnect ? "Reconnecting" : "Disconnecting";
  say("Disconnecting from server %s", get_server_itsname(refnum));
  close_server(refnum, text);
  update_all_status();

  if (!reconnect) {
    // Read again after the close, which may have ended the last connection.
    if (!connected_to_server) not_connected();
    return;
  }
  say("Reconnecting to server %s", get_server_itsname(refnum));
  // server_is_registered has dropped the address list of a server that completed registration, so
  // the direct attempt finds no address and fails. The RECONNECT state then asks for a connection
  // from the start.
  if (connect_to_server(refnum) < 0) set_server_state(refnum, SERVER_RECONNECT);
}

void reconnectcmd(const char *, char *args, const char *subargs) {
  disconnectcmd("RECONNECT", args, subargs);
}
