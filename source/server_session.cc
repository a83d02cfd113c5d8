// The user's session on each server: plain per-server values, nicknames, user modes, away state
// and our user@host.
#include "server_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "address.h"
#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "hook.h"
#include "irc.h"
#include "output.h"
#include "panic.h"
#include "server.h"
#include "server_queues.h"
#include "ssl.h"
#include "vars.h"
#include "window_update.h"

namespace {

// Holds the state of our session on each server and the accessors other code uses to reach it by
// server number. Small helpers taking a pointer to member do the work for the plain fields, and an
// unknown server number is ignored by the setters and gives a default from most getters. A
// nickname change is stored as pending and sent; it becomes the current nickname in
// accept_server_nickname, while a rejection either restores a name or asks the user for another.
// User modes are kept as a sorted string, and the away message is stored before it is sent. The
// user@host from a USERHOST reply is stored here and later turned into an address.
constexpr size_t kUmodeLetters = sizeof(Server::umode) - 1;
// These three bits share protocol_metadata with other flags and together make up the mask 7 used
// by the protocol state functions. A new kind needs its own bit and a wider mask there.
constexpr uint32_t kDoingPrivmsg = 1;
constexpr uint32_t kDoingNotice = 2;
constexpr uint32_t kDoingCtcp = 4;

void set_int(int refnum, int Server::*field, int value) {
  if (Server *s = get_server(refnum)) s->*field = value;
}

// Returns -1 for an unknown server, which a caller cannot tell from a stored -1.
int get_int(int refnum, int Server::*field) {
  Server *s = get_server(refnum);
  return s ? s->*field : -1;
}

// Stores a copy and releases the old string, so pointers obtained earlier from the matching getter
// are no longer valid.
void set_string(int refnum, char *Server::*field, const char *value) {
  if (Server *s = get_server(refnum)) malloc_strcpy(&(s->*field), value);
}

// Returns the server's own string, not a copy. Null means either an unknown server or a field that
// was never set.
const char *get_string(int refnum, char *Server::*field) {
  Server *s = get_server(refnum);
  return s ? s->*field : nullptr;
}

// Any value other than 0 or 1 is reported under the caller's name and changes nothing. Setting one
// kind leaves the others as they are, so several can be on at once.
void set_doing(int refnum, uint32_t bit, int value, const char *name) {
  if (value != 0 && value != 1) {
    yell("%s server %d value %d is invalid", name, refnum, value);
    return;
  }
  Server *s = get_server(refnum);
  if (!s) return;
  if (value)
    s->protocol_metadata |= bit;
  else
    s->protocol_metadata &= ~bit;
}

int get_doing(int refnum, uint32_t bit) {
  Server *s = get_server(refnum);
  if (!s) return -1;
  return (s->protocol_metadata & bit) ? 1 : 0;
}

// The port of an address as the number in its numeric text; 0 when it cannot be read.
int sockname_port(SSu *address) {
  // Goes through the numeric text so that the same code serves any address family inet_ntostr
  // accepts. The numeric flags avoid name lookups.
  char port[32];
  if (inet_ntostr(address, nullptr, 0, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) < 0)
    return 0;
  return atoi(port);
}

// The nickname to register with next: "0" stands for the server-assigned identifier.
void set_default_nickname(Server *s, const char *nick) {
  if (s->unique_id && !my_stricmp(nick, s->unique_id))
    malloc_strcpy(&s->d_nickname, "0");
  else
    malloc_strcpy(&s->d_nickname, nick);
}

}  // namespace

// ---- Integer fields -----------------------------------------------------------------------------

void set_server_sent(int refnum, int value) {
  set_int(refnum, &Server::sent, value);
}
int get_server_sent(int refnum) {
  return get_int(refnum, &Server::sent);
}
void set_server_line_length(int refnum, int value) {
  set_int(refnum, &Server::line_length, value);
}
int get_server_line_length(int refnum) {
  return get_int(refnum, &Server::line_length);
}
void set_server_max_cached_chan_size(int refnum, int value) {
  set_int(refnum, &Server::max_cached_chan_size, value);
}
int get_server_max_cached_chan_size(int refnum) {
  return get_int(refnum, &Server::max_cached_chan_size);
}
// This is the length at which isonbase closes a batch. The minimum of 100 that ISON -len applies
// is not applied here, and a value of 0 or less makes isonbase skip every nick.
void set_server_ison_len(int refnum, int value) {
  set_int(refnum, &Server::ison_len, value);
}
int get_server_ison_len(int refnum) {
  return get_int(refnum, &Server::ison_len);
}
// 0 removes the limit on ISON requests in flight. A new value takes effect at the next attempt to
// send; nothing is sent from here.
void set_server_ison_max(int refnum, int value) {
  set_int(refnum, &Server::ison_max, value);
}
int get_server_ison_max(int refnum) {
  return get_int(refnum, &Server::ison_max);
}
// Works as the ISON limit does, for the queue that USERHOST, USERIP and USRIP share.
void set_server_userhost_max(int refnum, int value) {
  set_int(refnum, &Server::userhost_max, value);
}
int get_server_userhost_max(int refnum) {
  return get_int(refnum, &Server::userhost_max);
}
void set_server_stricmp_table(int refnum, int value) {
  set_int(refnum, &Server::stricmp_table, value);
}
int get_server_stricmp_table(int refnum) {
  return get_int(refnum, &Server::stricmp_table);
}
void set_server_autoclose(int refnum, int value) {
  set_int(refnum, &Server::autoclose, value);
}
int get_server_autoclose(int refnum) {
  return get_int(refnum, &Server::autoclose);
}
void set_server_funny_min(int refnum, int value) {
  set_int(refnum, &Server::funny_min, value);
}
int get_server_funny_min(int refnum) {
  return get_int(refnum, &Server::funny_min);
}
void set_server_funny_max(int refnum, int value) {
  set_int(refnum, &Server::funny_max, value);
}
int get_server_funny_max(int refnum) {
  return get_int(refnum, &Server::funny_max);
}
void set_server_funny_flags(int refnum, int value) {
  set_int(refnum, &Server::funny_flags, value);
}
int get_server_funny_flags(int refnum) {
  return get_int(refnum, &Server::funny_flags);
}

// ---- String fields ------------------------------------------------------------------------------

void set_server_funny_match(int refnum, const char *value) {
  set_string(refnum, &Server::funny_match, value);
}
const char *get_server_funny_match(int refnum) {
  return get_string(refnum, &Server::funny_match);
}
void set_server_invite_channel(int refnum, const char *value) {
  set_string(refnum, &Server::invite_channel, value);
}
const char *get_server_invite_channel(int refnum) {
  return get_string(refnum, &Server::invite_channel);
}
void set_server_joined_nick(int refnum, const char *value) {
  set_string(refnum, &Server::joined_nick, value);
}
const char *get_server_joined_nick(int refnum) {
  return get_string(refnum, &Server::joined_nick);
}
void set_server_public_nick(int refnum, const char *value) {
  set_string(refnum, &Server::public_nick, value);
}
const char *get_server_public_nick(int refnum) {
  return get_string(refnum, &Server::public_nick);
}
void set_server_recv_nick(int refnum, const char *value) {
  set_string(refnum, &Server::recv_nick, value);
}
const char *get_server_recv_nick(int refnum) {
  return get_string(refnum, &Server::recv_nick);
}
void set_server_sent_nick(int refnum, const char *value) {
  set_string(refnum, &Server::sent_nick, value);
}
const char *get_server_sent_nick(int refnum) {
  return get_string(refnum, &Server::sent_nick);
}
void set_server_sent_body(int refnum, const char *value) {
  set_string(refnum, &Server::sent_body, value);
}
const char *get_server_sent_body(int refnum) {
  return get_string(refnum, &Server::sent_body);
}
void set_server_redirect(int refnum, const char *value) {
  set_string(refnum, &Server::redirect, value);
}
const char *get_server_redirect(int refnum) {
  return get_string(refnum, &Server::redirect);
}
void set_server_quit_message(int refnum, const char *value) {
  set_string(refnum, &Server::quit_message, value);
}
const char *get_server_quit_message(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return nullptr;
  // A message set for this server wins over the QUIT_MESSAGE variable. Setting the field to null
  // brings the variable back, so later changes to it are seen.
  return s->quit_message ? s->quit_message : get_string_var(QUIT_MESSAGE_VAR);
}
void set_server_cookie(int refnum, const char *value) {
  set_string(refnum, &Server::cookie, value);
}
const char *get_server_cookie(int refnum) {
  return get_string(refnum, &Server::cookie);
}
void set_server_version_string(int refnum, const char *value) {
  set_string(refnum, &Server::version_string, value);
}
const char *get_server_version_string(int refnum) {
  return get_string(refnum, &Server::version_string);
}
void set_server_default_realname(int refnum, const char *value) {
  set_string(refnum, &Server::default_realname, value);
}
const char *get_server_default_realname(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return nullptr;
  // Falls back in the same way as the quit message. get_server_realname reads a separate field and
  // has no fallback.
  return s->default_realname ? s->default_realname : get_string_var(DEFAULT_REALNAME_VAR);
}
const char *get_server_realname(int refnum) {
  return get_string(refnum, &Server::realname);
}
const char *get_server_unique_id(int refnum) {
  return get_string(refnum, &Server::unique_id);
}

// Sets the whole filter in one call, so that no limit or flag from an earlier one is left behind.
void set_server_funny_stuff(int refnum, int min, int max, int flags, const char *stuff) {
  Server *s = get_server(refnum);
  if (!s) return;
  s->funny_min = min;
  s->funny_max = max;
  s->funny_flags = flags;
  malloc_strcpy(&s->funny_match, stuff);
}

// ---- The kind of message being handled ----------------------------------------------------------

void set_server_doing_privmsg(int refnum, int value) {
  set_doing(refnum, kDoingPrivmsg, value, "set_server_doing_privmsg");
}
void set_server_doing_notice(int refnum, int value) {
  set_doing(refnum, kDoingNotice, value, "set_server_doing_notice");
}
void set_server_doing_ctcp(int refnum, int value) {
  set_doing(refnum, kDoingCtcp, value, "set_server_doing_ctcp");
}
int get_server_doing_privmsg(int refnum) {
  return get_doing(refnum, kDoingPrivmsg);
}
int get_server_doing_notice(int refnum) {
  return get_doing(refnum, kDoingNotice);
}
int get_server_doing_ctcp(int refnum) {
  return get_doing(refnum, kDoingCtcp);
}

// Returns the three kinds as one number, so a caller can save it and put it back later: PRIVMSG
// with CTCP is 1 + 4 = 5. The -1 for an unknown server is refused by the setter below.
int get_server_protocol_state(int refnum) {
  Server *s = get_server(refnum);
  return s ? static_cast<int>(s->protocol_metadata & 7) : -1;
}

void set_server_protocol_state(int refnum, int state) {
  if (state < 0) {
    yell(
        "set_server_protocol_state: server %d was given the invalid state %d. Please report "
        "this.",
        refnum, state);
    return;
  }
  Server *s = get_server(refnum);
  if (!s) return;
  // Replaces the low three bits and keeps the rest: metadata 13 (8 + 4 + 1) with state 2 becomes 8
  // + 2 = 10. Higher bits in state are dropped, so they cannot disturb the other flags.
  s->protocol_metadata = (s->protocol_metadata & ~7u) | (static_cast<uint32_t>(state) & 7u);
}

// ---- Connection details -------------------------------------------------------------------------

int get_server_port(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return 0;
  // While connected, the port comes from the actual remote address; before that, from the server's
  // configured entry.
  if (s->des != -1) return sockname_port(&s->remote_sockname);
  return s->info->port;
}

int get_server_local_port(int refnum) {
  Server *s = get_server(refnum);
  // There is no local port without a connection, hence 0, which is also the answer when the
  // address cannot be read.
  if (!s || s->des == -1) return 0;
  return sockname_port(&s->local_sockname);
}

// Returns the address by value, with no spare value to mean failure, so an unknown server is a
// panic rather than an error result. Callers must check the number first.
SSu get_server_local_addr(int refnum) {
  Server *s = get_server(refnum);
  if (!s) panic(1, "Refnum %d isn't valid in get_server_local_addr", refnum);
  return s->local_sockname;
}

SSu get_server_uh_addr(int refnum) {
  Server *s = get_server(refnum);
  if (!s) panic(1, "Refnum %d isn't valid in get_server_uh_addr", refnum);
  if (!s->uh_addr_set) {
    // Set before the attempt, so a failed lookup and its message are not repeated on later calls.
    s->uh_addr_set = 1;
    const char *userhost = s->userhost ? s->userhost : "";
    const char *at = strchr(userhost, '@');
    if (!at) {
      yell("Cannot set your userhost to [%s] because it does notcontain a @ character!", userhost);
    } else {
      memset(&s->uh_addr, 0, sizeof s->uh_addr);
      // Asks for an IPv4 address, whatever family the connection itself uses. Clearing the
      // structure first keeps leftovers of an earlier address out of it.
      s->uh_addr.sa.sa_family = AF_INET;
      if (inet_strton(at + 1, "0", &s->uh_addr, 0) < 0)
        yell(
            "Ack.  The server says your userhost is [%s] and I can't figure out the IPv4 "
            "address of that host! If you use /SET DCC_USE_GATEWAY_ADDR ON (because you're in "
            "the DMZ behind a NAT firewall), DCC won't work with this server connection!",
            at + 1);
    }
  }
  return s->uh_addr;
}

int get_server_ssl_enabled(int refnum) {
  Server *s = get_server(refnum);
  return s && s->des != -1 && is_fd_ssl_enabled(s->des) ? 1 : 0;
}

const char *get_server_ssl_cipher(int refnum) {
  if (!get_server_ssl_enabled(refnum)) return "";
  // The check above has already shown that the server exists and has an open descriptor, so the
  // lookup can be used directly.
  return get_ssl_cipher(get_server(refnum)->des);
}

// ---- Nicknames ----------------------------------------------------------------------------------

const char *get_server_nickname(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return "<invalid server>";
  return s->nickname ? s->nickname : "<not registered yet>";
}

const char *get_pending_nickname(int refnum) {
  return get_string(refnum, &Server::s_nickname);
}

// Compares without regard to case. The answer is 0 before a nickname has been accepted, and for a
// null nick.
int is_me(int refnum, const char *nick) {
  Server *s = get_server(refnum);
  return s && s->nickname && nick && !my_stricmp(nick, s->nickname) ? 1 : 0;
}

void change_server_nickname(int refnum, const char *nick) {
  Server *s = get_server(refnum);
  if (!s) return;
  // A null nick keeps the pending name and simply sends it again. The current nickname is not
  // touched here; it changes when accept_server_nickname is called.
  if (nick) {
    set_default_nickname(s, nick);
    malloc_strcpy(&s->s_nickname, nick);
  }
  // Without an open connection the name just stays pending.
  if (s->s_nickname && is_server_open(refnum)) send_to_aserver(refnum, "NICK %s", s->s_nickname);
}

void accept_server_nickname(int refnum, const char *nick) {
  // -1 stands for the server whose message is being handled.
  if (refnum == -1) refnum = from_server;
  Server *s = get_server(refnum);
  if (!s || !nick) return;
  char *copy = nullptr;
  malloc_strcpy(&copy, nick);  // nick may be one of the fields about to change
  malloc_strcpy(&s->nickname, copy);
  // The change is complete, so nothing is pending any more. If nick was this very field, it is
  // gone now, which is why the code below uses the copy.
  new_free(&s->s_nickname);
  set_default_nickname(s, copy);
  // The global nickname follows the primary server alone and is cut to fit its buffer.
  if (refnum == primary_server) snprintf(nickname, sizeof nickname, "%s", copy);
  new_free(&copy);
  update_all_status();
}

// A registered session still has a working nickname, so mynick is put back and the pending name
// dropped. Before registration there is none to return to, and a new one has to be found.
void nickname_change_rejected(int refnum, const char *mynick) {
  if (is_server_registered(refnum))
    accept_server_nickname(refnum, mynick);
  else
    reset_nickname(refnum);
}

void reset_nickname(int refnum) {
  int server = refnum == -1 ? from_server : refnum;
  Server *s = get_server(server);
  if (!s) return;
  char *before = nullptr;
  // Remembers the refused name, so that after the hook it can be seen whether a script has chosen
  // another.
  malloc_strcpy(&before, s->s_nickname);
  do_hook(kHookNewNickname, "%d %s %s", server, s->nickname ? s->nickname : "*",
          s->s_nickname ? s->s_nickname : "*");
  s = get_server(server);  // a hook may have removed it
  // Prompts if there is still no pending name or it is the refused one. If "joe" was refused and
  // the hook set "joe2", the names differ and the user is not bothered.
  if (s && (!s->s_nickname || (before && !strcmp(before, s->s_nickname)))) {
    say("Use the /NICK command to set a new nick to continue connecting.");
    say("If you get disconnected, you will also need to do /server +%d to reconnect.", server);
  }
  new_free(&before);
  update_all_status();
}

void set_server_unique_id(int refnum, const char *id) {
  Server *s = get_server(refnum);
  if (!s) return;
  malloc_strcpy(&s->unique_id, id);
  // The identifier may arrive after the same text was stored as the default nickname; this keeps
  // the rule of set_default_nickname in that order too.
  if (id && s->d_nickname && !my_stricmp(s->d_nickname, id)) malloc_strcpy(&s->d_nickname, "0");
}

void use_server_cookie(int refnum) {
  Server *s = get_server(refnum);
  if (s && s->cookie) send_to_aserver(refnum, "COOKIE %s", s->cookie);
}

// ---- User modes ---------------------------------------------------------------------------------

void add_user_mode(int refnum, char mode) {
  Server *s = get_server(refnum);
  // The zero check matters because strchr finds the terminator when asked for 0. A letter already
  // present is not added again.
  if (!s || !mode || strchr(s->umode, mode)) return;
  std::string modes = s->umode;
  size_t at = 0;
  // Keeps the letters in character order, whatever order they arrive in: adding s to "iw" passes
  // i, stops at w and gives "isw". Capitals sort before small letters.
  while (at < modes.size() && static_cast<signed char>(modes[at]) < static_cast<signed char>(mode))
    at++;
  modes.insert(at, 1, mode);
  // The limit leaves room for the terminator in umode. When the string is full, the letter that
  // sorts last is lost, which may be the new one.
  if (modes.size() > kUmodeLetters) modes.resize(kUmodeLetters);
  memcpy(s->umode, modes.c_str(), modes.size() + 1);
}

void remove_user_mode(int refnum, char mode) {
  Server *s = get_server(refnum);
  if (!s || !mode) return;
  // Compacts the string in place. The write position never gets ahead of the read position, so no
  // letter is overwritten before it is read.
  char *to = s->umode;
  for (const char *from = s->umode; *from; from++)
    if (*from != mode) *to++ = *from;
  *to = 0;
}

// "+iw-s": adds i and w, removes s.
void update_user_mode(int refnum, const char *modes) {
  if (!get_server(refnum) || !modes) return;
  // Letters before any sign are added, so "iw" has the same effect as "+iw". A sign holds until
  // the next one.
  bool adding = true;
  for (const char *mode = modes; *mode; mode++) {
    if (*mode == '+')
      adding = true;
    else if (*mode == '-')
      adding = false;
    else if (adding)
      add_user_mode(refnum, *mode);
    else
      remove_user_mode(refnum, *mode);
  }
  // The status bars are refreshed once for the whole change; add_user_mode and remove_user_mode do
  // not do it themselves.
  update_all_status();
}

const char *get_umode(int refnum) {
  Server *s = get_server(refnum);
  return s ? s->umode : "";
}

int get_server_operator(int refnum) {
  Server *s = get_server(refnum);
  // Either letter counts, so both o and O make us an operator.
  return s && (strchr(s->umode, 'o') || strchr(s->umode, 'O')) ? 1 : 0;
}

// ---- Away state ---------------------------------------------------------------------------------

void set_server_away_message(int refnum, const char *message) {
  Server *s = get_server(refnum);
  if (!s) {
    say("You are not connected to a server.");
    return;
  }
  // A null or empty message means coming back: the stored text is freed, and the server is sent an
  // AWAY with no text.
  if (!message || !*message) {
    new_free(&s->away_message);
    if (is_server_registered(refnum)) send_to_aserver(refnum, "AWAY :");
    return;
  }
  // The caller may pass back the string that get_server_away_message returned. Skipping the copy
  // when the text is the same avoids replacing a string with itself.
  if (!s->away_message || strcmp(s->away_message, message))
    malloc_strcpy(&s->away_message, message);
  // Before registration the message is only stored. The away_status flag is separate and is not
  // changed by setting a message.
  if (is_server_registered(refnum)) send_to_aserver(refnum, "AWAY :%s", s->away_message);
}

const char *get_server_away_message(int refnum) {
  // -2 asks about all servers: the result is the message of the lowest-numbered registered server
  // that has one, or null.
  if (refnum == -2) {
    for (int server = 0; server < server_list_size(); server++)
      if (is_server_registered(server) && get_server(server)->away_message)
        return get_server(server)->away_message;
    return nullptr;
  }
  return get_string(refnum, &Server::away_message);
}

// Any non-zero flag is stored as 1. This records the state and sends nothing to the server.
void set_server_away_status(int refnum, int flag) {
  Server *s = get_server(refnum);
  if (!s) {
    say("You are not connected to a server.");
    return;
  }
  s->away_status = flag ? 1 : 0;
}

int get_server_away_status(int refnum) {
  Server *s = get_server(refnum);
  return s ? s->away_status : 0;
}

// ---- User and host ------------------------------------------------------------------------------

void got_my_userhost(int refnum, UserhostItemT *item, const char *, const char *) {
  Server *s = get_server(refnum);
  if (!s || !item) return;
  // Joined with an @ because get_server_uh_addr looks for that character to find the host.
  malloc_sprintf(&s->userhost, "%s@%s", item->user ? item->user : "", item->host ? item->host : "");
}

// Until a reply has filled in the field, or when the server number is unknown, the locally made
// fallback is returned.
const char *get_server_userhost(int refnum) {
  Server *s = get_server(refnum);
  return s && s->userhost ? s->userhost : get_my_fallback_userhost();
}
