// The server and user-state built-in functions.
#include "func_ircstate.h"

#include <cstdlib>
#include <string>

#include "channels.h"
#include "cipher.h"
#include "compare.h"
#include "dstring.h"
#include "function_args.h"
#include "message_crypt.h"
#include "notify.h"
#include "parse.h"
#include "server.h"
#include "words.h"

// Answers questions about servers, the user's state on them, notify lists and addresses. The
// functions with an optional server argument pass it through server_arg and then test the refnum
// with bad_refnum before any lookup, so an unknown server gives 0 or an empty result. The address
// and encryption lookups use from_server instead, and the notify lookup starts from it.
const char unknown_userhost[] = "<UNKNOWN>@<UNKNOWN>";

namespace {

// The optional server argument: from_server when none is given or for -1.
int server_arg(char *input) {
  if (!*skip_spaces(input)) return from_server;
  int refnum = static_cast<int>(next_func_integer(&input));
  return refnum == -1 ? from_server : refnum;
}

// Run on the result of server_arg, so a from_server outside the list is caught as well as a bad
// argument.
bool bad_refnum(int refnum) {
  return refnum < 0 || refnum >= server_list_size();
}

}  // namespace

char *function_servers(char *input) {
  // Any text at all selects the refnum list: with only servers 0 and 2 registered the result is "0
  // 2".
  if (!*skip_spaces(input)) return create_server_list();
  char *result = func_empty();
  for (int refnum = 0; refnum < server_list_size(); refnum++)
    if (is_server_registered(refnum))
      malloc_strcat_word(&result, " ", std::to_string(refnum).c_str(), 0);
  return result;
}

char *function_isconnected(char *input) {
  int refnum = server_arg(input);
  return func_integer(!bad_refnum(refnum) && is_server_registered(refnum) ? 1 : 0);
}

char *function_isaway(char *input) {
  int refnum = server_arg(input);
  return func_integer(!bad_refnum(refnum) && get_server_away_message(refnum) ? 1 : 0);
}

char *function_umode(char *input) {
  int refnum = server_arg(input);
  return func_result(bad_refnum(refnum) ? "" : get_umode(refnum));
}

char *function_servports(char *input) {
  int refnum = server_arg(input);
  if (bad_refnum(refnum) || !get_server(refnum)) return func_empty();
  char *result = nullptr;
  malloc_sprintf(&result, "%d %d", get_server_port(refnum), get_server_local_port(refnum));
  return result;
}

char *function_isencrypted(char *input) {
  int refnum = server_arg(input);
  return func_integer(!bad_refnum(refnum) && get_server_ssl_enabled(refnum) == 1 ? 1 : 0);
}

char *function_cipher(char *input) {
  int refnum = server_arg(input);
  return func_result(bad_refnum(refnum) ? "" : get_server_ssl_cipher(refnum));
}

char *function_server_version(char *) {
  return func_result("2.8");
}

char *function_zelk(char *) {
  return func_integer(1);
}

char *function_tags(char *) {
  return func_result(Tags ? Tags : "");
}

// $notify(on serv 1) -> the notify nicks online on server 1
char *function_notify(char *input) {
  // -1 stands for neither on nor off; when several such words are given, the last one wins.
  int showon = -1, server = from_server;
  while (char *word = next_func_word(&input)) {
    // Only the first two letters are compared, so "online" works like "on"; "off" differs in its
    // second letter and falls to the next test.
    if (!my_strnicmp(word, "on", 2)) {
      showon = 1;
    } else if (!my_strnicmp(word, "off", 3)) {
      showon = 0;
    } else if (!my_strnicmp(word, "serv", 4)) {
      char *refnum = next_func_word(&input);
      if (!refnum) return func_empty();
      server = static_cast<int>(strtol(refnum, nullptr, 10));
    }
  }
  return get_notify_nicks(server, showon);
}

char *function_encryptparm(char *input) {
  char *target = next_func_word(&input);
  list_stru *entry = target ? is_crypted(target, from_server, nullptr) : nullptr;
  if (!entry) return func_empty();
  const CryptStru *crypt = static_cast<const CryptStru *>(entry->d);
  char *result = func_empty();
  malloc_strcat_word(&result, " ", entry->name, 3);
  // passwdlen sets where the string ends, so passwd needs no terminator here.
  malloc_strcat_word(&result, " ", std::string(crypt->passwd, crypt->passwdlen).c_str(), 3);
  if (crypt->prog) malloc_strcat_word(&result, " ", crypt->prog, 3);
  return result;
}

// $userhost(#chan alice bob) -> "<UNKNOWN>@<UNKNOWN> alice@host bob@host"
char *function_userhost(char *input) {
  if (!*skip_spaces(input)) return func_result(FromUserHost ? FromUserHost : "");
  char *result = func_empty();
  const char *channel = nullptr;
  while (char *word = next_func_word(&input)) {
    // A channel word stays in force for the words after it until another replaces it. It is looked
    // up like the rest, so each word yields one entry.
    if (is_channel(word)) channel = word;
    const char *uh = fetch_userhost(from_server, channel, word);
    // A nick not found on the channel gets a second lookup without one.
    if (!uh && channel) uh = fetch_userhost(from_server, nullptr, word);
    malloc_strcat_word(&result, " ", uh ? uh : unknown_userhost, 0);
  }
  return result;
}
