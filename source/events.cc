// Channel and user event handlers: membership, modes, topics, invitations, kills, operator
// broadcasts, SILENCE, the PING/PONG exchange and ERROR.
#include "events.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "alloc.h"
#include "channels.h"
#include "compare.h"
#include "dstring.h"
#include "hook.h"
#include "ignore.h"
#include "irc.h"
#include "levels.h"
#include "notify.h"
#include "outbound.h"
#include "output.h"
#include "output_context.h"
#include "parse.h"
#include "server.h"
#include "server_session.h"
#include "server_wait.h"
#include "vars.h"
#include "window.h"

namespace {

// Applies server messages about users and channels to the client's lists and shows them to scripts
// and the user. Arguments arrive in a null-terminated ArgList; a handler that lacks one it needs
// usually passes the message to rfc1459_odd and stops. The usual path is to check the ignores,
// push an output Context, run the hook, and print the default line only when the hook returns
// non-zero. Ignoring someone hides output, but joins, parts, kicks, quits, nick changes and modes
// still update the lists. Handlers read from_server and FromUserHost as the message's server and
// the sender's address.
bool shows_as_sender(const char *from) {
  unsigned char first = static_cast<unsigned char>(from ? from[0] : 0);
  return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') ||
         (first >= '0' && first <= '9');
}

bool missing(const char *arg) {
  return !arg || !*arg;
}

// Pushes an output context for the life of the object.
class Context {
 public:
  // The index returned by the push is what the destructor pops, so the braces around a Context
  // decide which output it governs.
  Context(const char *who, int level) : index_(MESSAGE_FROM(who, level)) {}
  ~Context() { pop_message_from(index_); }
  // A copy would pop the same index a second time.
  Context(const Context &) = delete;
  Context &operator=(const Context &) = delete;

 private:
  int index_;
};

// A list of channel names as a vector, freeing the list.
std::vector<std::string> take_words(char *list) {
  // Takes ownership of list, which must not be used afterwards; null gives an empty vector. Runs
  // of spaces produce no empty words: "#a  #b " gives "#a" and "#b".
  std::vector<std::string> words;
  for (char *p = list; p && *p;) {
    while (*p == ' ') p++;
    char *end = p;
    while (*end && *end != ' ') end++;
    if (end > p) words.emplace_back(p, end);
    p = end;
  }
  new_free(&list);
  return words;
}

// Someone left IRC (QUIT, or a KILL of another user): the signoff lines and the nick lists.
void user_signoff(const char *nick, const char *userhost, const char *reason) {
  // The reason must not be null, since it is formatted as a string; p_quit passes an empty one
  // when the server gave none.
  if (!check_ignore(nick, userhost, LEVEL_QUIT)) {
    bool show = true;
    // The channels must be read before remove_from_channel below takes the nick off them;
    // what_channel further down needs the same.
    for (const std::string &channel : take_words(channels_with_nick(nick))) {
      if (check_ignore_channel(nick, userhost, channel.c_str(), LEVEL_QUIT)) {
        // One ignored channel, or one channel hook returning zero, suppresses the general signoff
        // line, yet the loop goes on so the other channels' hooks still run.
        show = false;
        continue;
      }
      Context ctx(channel.c_str(), LEVEL_QUIT);
      if (!do_hook(kHookChannelSignoff, "%s %s %s", channel.c_str(), nick, reason)) show = false;
    }
    if (show) {
      Context ctx(what_channel(nick, from_server), LEVEL_QUIT);
      if (do_hook(kHookSignoff, "%s %s", nick, reason)) say("Signoff: %s (%s)", nick, reason);
    }
    notify_mark(from_server, nick, 0, 0);
  }
  // Outside the ignore test, so the nick lists lose an ignored user too.
  remove_from_channel(nullptr, nick, from_server);
}

// Runs the hook once per mode letter, pairing letters with parameters from left to right. With
// "+ov-k a b key", where o, v and k take parameters, words[0] is "+ov-k" and the hook sees "+o a",
// "+v b" and "-k key".
void strip_modes(const char *from, const char *target, const char *mode_text) {
  std::vector<std::string> words;
  {
    char *copy = nullptr;
    // take_words frees what it is given, so it gets a copy and mode_text stays usable by the
    // caller.
    malloc_strcpy(&copy, mode_text);
    words = take_words(copy);
  }
  if (words.empty()) return;
  const std::string &modes = words[0];
  size_t next = 1;
  // Letters before any sign count as being set.
  char sign = '+';
  bool channel = is_channel(target);
  Context ctx(channel ? target : nullptr, LEVEL_MODE);
  for (char mode : modes) {
    if (mode == '+' || mode == '-') {
      sign = mode;
      continue;
    }
    int type = channel ? chanmodetype(mode) : 0;
    // Types 2 to 4 take a parameter with either sign, type 5 only when being set. A wrong answer
    // here would shift every later parameter onto the wrong letter.
    bool takes = type >= 2 && type <= 4 ? true : type == 5 ? sign == '+' : false;
    if (channel && takes) {
      // When the parameters run out, the hook gets an empty one instead of a read past the end of
      // the vector.
      const char *param = next < words.size() ? words[next++].c_str() : "";
      do_hook(kHookModeStripped, "%s %s %c%c %s", from, target, sign, mode, param);
    } else {
      do_hook(kHookModeStripped, "%s %s %c%c", from, target, sign, mode);
    }
  }
}

}  // namespace

// ":nick!user@host JOIN #chan" or, from servers that mark status, "#chan\x07ov"
void p_join(const char *from, const char *comm, char **ArgList) {
  char *channel = ArgList[0];
  if (missing(channel) || !std::strcmp(channel, "0")) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  int op = 0, voice = 0;
  // The name must be cut at the bell before any use, or the lists would hold it with the status
  // letters attached. "#chan\007ov" becomes "#chan" with op and voice both set.
  if (char *bell = std::strchr(channel, '\007')) {
    *bell = 0;
    for (const char *p = bell + 1; *p; p++) {
      if (*p == 'o') op = 1;
      if (*p == 'v') voice = 1;
    }
  }
  // Our own join creates the channel record and asks the server for its modes; someone else's only
  // adds a nick to it.
  if (is_me(from_server, from)) {
    add_channel(channel, from_server);
    send_to_server("MODE %s", channel);
  } else {
    add_to_channel(channel, from, from_server, 0, op, voice, 0);
    add_userhost_to_channel(channel, from, from_server, FromUserHost);
  }
  // Comes after the lists are updated, so an ignored user is still known to be on the channel.
  if (check_ignore_channel(from, FromUserHost, channel, LEVEL_JOIN)) return;
  set_server_joined_nick(from_server, from);
  std::string suffix;
  if (op) suffix += " (+o)";
  if (voice) suffix += " (+v)";
  {
    // The block ends the channel's context before notify_mark runs.
    Context ctx(channel, LEVEL_JOIN);
    if (do_hook(kHookJoin, "%s %s %s %s", from, channel, FromUserHost, suffix.c_str()))
      say("%s (%s) has joined channel %s%s", from, FromUserHost, channel, suffix.c_str());
  }
  notify_mark(from_server, from, 1, 0);
}

// ":nick!user@host PART #chan :reason"
void p_part(const char *from, const char *comm, char **ArgList) {
  const char *channel = ArgList[0];
  if (missing(channel)) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  const char *reason = ArgList[1] ? PasteArgs(ArgList, 1) : nullptr;
  if (!check_ignore_channel(from, FromUserHost, channel, LEVEL_PART)) {
    Context ctx(channel, LEVEL_PART);
    if (reason) {
      if (do_hook(kHookPart, "%s %s %s %s", from, channel, FromUserHost, reason))
        say("%s has left channel %s because (%s)", from, channel, reason);
    } else if (do_hook(kHookPart, "%s %s %s", from, channel, FromUserHost)) {
      say("%s has left channel %s", from, channel);
    }
  }
  // Removal comes last, so the channel is still on the lists while its context is pushed and the
  // hook runs.
  if (is_me(from_server, from))
    remove_channel(channel, from_server);
  else
    remove_from_channel(channel, from, from_server);
}

// ":op!user@host KICK #chan victim :comment"
void p_kick(const char *from, const char *comm, char **ArgList) {
  const char *channel = ArgList[0];
  const char *victim = channel ? ArgList[1] : nullptr;
  if (missing(channel) || missing(victim)) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  const char *comment = ArgList[2] ? ArgList[2] : "(no comment)";
  // Our own kick is shown whatever the ignores say. It has three cases: the channel has a window,
  // it is joined but has no window, or we are not on it at all, when there is nothing to remove.
  if (is_me(from_server, victim)) {
    int window = get_channel_window(channel, from_server);
    if (window > 0) {
      int previous = get_window_refnum(0);
      // The channel's window is made current while the hook runs, so commands in a script act on
      // that window.
      make_window_current_informally(window);
      {
        int ctx = MESSAGE_SETALL(window, channel, LEVEL_KICK);
        if (do_hook(kHookKick, "%s %s %s %s", victim, from, channel, comment))
          say("You have been kicked off channel %s by %s (%s)", channel, from, comment);
        pop_message_from(ctx);
      }
      // The hook may have closed the window that was current before, so it is checked before being
      // made current again.
      if (window_is_valid(previous)) make_window_current_informally(previous);
    } else if (im_on_channel(channel, from_server)) {
      yell(
          "You were KICKed by [%s] on channel [%s] (reason [%s]), which has no window!  "
          "Removing the channel; will not try to auto-rejoin",
          from, channel, comment);
    } else {
      yell(
          "You were KICKed by [%s] on channel [%s] (reason [%s]), which you are not on!  Will "
          "not try to auto-rejoin",
          from, channel, comment);
      return;
    }
    remove_channel(channel, from_server);
    update_all_status();
    return;
  }
  // An ignore on either the kicker or the victim hides the line. The victim's address has to be
  // looked up, since FromUserHost belongs to the kicker.
  if (!check_ignore_channel(from, FromUserHost, channel, LEVEL_KICK) &&
      !check_ignore_channel(victim, fetch_userhost(from_server, nullptr, victim), channel,
                            LEVEL_KICK)) {
    Context ctx(channel, LEVEL_KICK);
    if (do_hook(kHookKick, "%s %s %s %s", victim, from, channel, comment))
      say("%s has been kicked off channel %s by %s (%s)", victim, channel, from, comment);
  }
  remove_from_channel(channel, victim, from_server);
}

// ":nick!user@host QUIT :reason"
void p_quit(const char *from, const char *comm, char **ArgList) {
  (void)comm;
  const char *reason = ArgList[0] ? PasteArgs(ArgList, 0) : "";
  user_signoff(from, FromUserHost, reason);
}

// ":old!user@host NICK :new"
void p_nick(const char *from, const char *comm, char **ArgList) {
  const char *new_nick = ArgList[0];
  if (missing(new_nick)) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  // Worked out before the new nickname is accepted, because after that the old nick no longer
  // counts as ours.
  bool mine = is_me(from_server, from) != 0;
  if (mine) accept_server_nickname(from_server, new_nick);
  if (!check_ignore(from, FromUserHost, LEVEL_NICK)) {
    bool show = true;
    // The channels are still listed under the old nick here; rename_nick must not run before this
    // loop.
    for (const std::string &channel : take_words(channels_with_nick(from))) {
      if (check_ignore_channel(from, FromUserHost, channel.c_str(), LEVEL_NICK)) {
        show = false;
        continue;
      }
      Context ctx(channel.c_str(), LEVEL_NICK);
      if (!do_hook(kHookChannelNick, "%s %s %s", channel.c_str(), from, new_nick)) show = false;
    }
    if (show) {
      Context ctx(mine ? nullptr : what_channel(from, from_server), LEVEL_NICK);
      if (do_hook(kHookNickname, "%s %s", from, new_nick))
        say("%s is now known as %s", from, new_nick);
    }
  }
  // The order matters: the old nick is marked as gone, the lists are renamed, then the new nick is
  // marked as present. All three happen for ignored users too.
  notify_mark(from_server, from, 0, 0);
  rename_nick(from, new_nick, from_server);
  notify_mark(from_server, new_nick, 1, 0);
}

// ":op!user@host MODE #chan +ov-k a b key" or ":me MODE me :+i"
void p_mode(const char *from, const char *comm, char **ArgList) {
  while (ArgList[0] && !*ArgList[0]) ArgList++;
  const char *target = ArgList[0];
  if (!target) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  const char *mode_text = ArgList[1] ? PasteArgs(ArgList, 1) : nullptr;
  // A message without modes is dropped quietly, not reported as odd.
  if (missing(mode_text)) return;
  // Runs before the ignore check, so the per-mode hook also fires for senders whose mode changes
  // are ignored.
  if (get_int_var(MODE_STRIPPER_VAR)) strip_modes(from, target, mode_text);
  bool channel = is_channel(target);
  if (!check_ignore_channel(from, FromUserHost, target, LEVEL_MODE)) {
    Context ctx(channel ? target : nullptr, LEVEL_MODE);
    if (do_hook(kHookMode, "%s %s %s", from, target, mode_text))
      say("Mode change \"%s\" %s %s by %s", mode_text, channel ? "on channel" : "for user", target,
          from);
  }
  // The stored modes change only after the hook has run, so a script sees the state from before
  // the change.
  if (channel)
    update_channel_mode(target, mode_text);
  else
    update_user_mode(from_server, mode_text);
}

// ":nick!user@host TOPIC #chan :new topic"
void p_topic(const char *from, const char *comm, char **ArgList) {
  const char *channel = ArgList[0];
  // ArgList ends at its first null, so the second entry is read only when the first exists.
  const char *topic = channel ? ArgList[1] : nullptr;
  // The topic is tested for null only: an empty one is valid and means that the topic was cleared.
  if (missing(channel) || !topic) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  if (check_ignore_channel(from, FromUserHost, channel, LEVEL_TOPIC)) return;
  Context ctx(channel, LEVEL_TOPIC);
  if (do_hook(kHookTopic, "%s %s %s", from, channel, topic))
    say("%s has changed the topic on channel %s to %s", from, channel, topic);
}

// ":nick!user@host INVITE me :#chan"
void p_invite(const char *from, const char *comm, char **ArgList) {
  const char *channel = ArgList[0] ? ArgList[1] : nullptr;
  if (missing(ArgList[0]) || missing(channel)) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  // Returns before anything is stored, so an ignored invitation does not replace the remembered
  // channel or nick.
  if (check_ignore_channel(from, FromUserHost, channel, LEVEL_INVITE)) return;
  set_server_invite_channel(from_server, channel);
  set_server_recv_nick(from_server, from);
  Context ctx(from, LEVEL_INVITE);
  if (do_hook(kHookInvite, "%s %s %s", from, channel, FromUserHost))
    say("%s (%s) invites you to channel %s", from, FromUserHost, channel);
}

// ":killer!user@host KILL victim :path!killer (reason)"
void p_kill(const char *from, const char *comm, char **ArgList) {
  const char *victim = ArgList[0];
  if (missing(victim)) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  const char *reason = ArgList[1] ? PasteArgs(ArgList, 1) : nullptr;
  if (!is_me(from_server, victim)) {
    // Another user was killed: the victim leaves, not the killer.
    const char *victim_uh = fetch_userhost(from_server, nullptr, victim);
    // With killer "oper" and reason "spam" this gives "Killed by oper (spam)"; without a reason
    // the parentheses are empty.
    std::string why = std::string("Killed by ") + from + " (" + (reason ? reason : "") + ")";
    user_signoff(victim, victim_uh, why.c_str());
    return;
  }
  // A dot marks a server name, as nicknames cannot contain one. This case prints its line without
  // running the disconnect hook.
  if (std::strchr(from, '.')) {
    say("Server [%s] has rejected you. (%s)", from,
        reason ? reason : "Probably due to a nick collision");
    return;
  }
  if (!reason) reason = "No Reason Given";
  // A zero result from the hook suppresses the line, and a client running in the background then
  // exits.
  if (do_hook(kHookDisconnect, "Killed by %s (%s)", from, reason))
    say("You have been killed by that fascist [%s] %s", from, reason);
  else if (background)
    irc_exit(1, nullptr);
}

// ":oper!user@host WALLOPS :text" or ":irc.server WALLOPS :OPERWALL - text"
void p_wallops(const char *from, const char *comm, char **ArgList) {
  const char *text = ArgList[0] ? PasteArgs(ArgList, 0) : nullptr;
  if (!text) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  bool server = std::strchr(from, '.') != nullptr;
  // The prefix is 11 characters long, so text + 11 is the message itself.
  if (!std::strncmp(text, "OPERWALL - ", 11)) {
    if (check_ignore(from, FromUserHost, LEVEL_OPERWALL)) return;
    Context ctx(nullptr, LEVEL_OPERWALL);
    // A non-zero result falls through, and the same text is handled again as an ordinary wallop
    // with its prefix kept. An ignore on LEVEL_OPERWALL or a zero result ends both.
    if (!do_hook(kHookOperwall, "%s %s", from, text + 11)) return;
  }
  if (check_ignore(from, FromUserHost, LEVEL_WALLOP)) return;
  Context ctx(nullptr, LEVEL_WALLOP);
  // Users are marked with a star, servers are not: "!nick*! text" against "!irc.server! text".
  if (do_hook(kHookWallop, "%s %c %s", from, server ? 'S' : '*', text))
    say("!%s%s! %s", from, server ? "" : "*", text);
}

// ":irc.server SILENCE +nick!*@*"
void p_silence(const char *from, const char *comm, char **ArgList) {
  const char *arg = ArgList[0];
  if (missing(arg)) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  // Splits the sign from the mask: "+nick!*@*" gives '+' and "nick!*@*".
  const char *mask = arg + 1;
  if (!do_hook(kHookSilence, "%c %s", arg[0], mask)) return;
  if (arg[0] == '+')
    say("You will no longer receive msgs from %s", mask);
  else if (arg[0] == '-')
    say("You will now recieve msgs from %s", mask);
  else
    say("Unrecognized silence argument: %s", mask);
}

// "PING :irc.example" or "PING irc.example"
void p_ping(const char *from, const char *comm, char **ArgList) {
  (void)comm;
  const char *token = PasteArgs(ArgList, 0);
  if (!token) token = "";
  // The reply depends on the hook: a script that returns zero must send its own PONG, or the
  // server will in time drop the connection.
  if (do_hook(kHookPing, "%s %s", from, token)) send_to_server("PONG %s", token);
}

// ":irc.example PONG irc.example :token"
void p_pong(const char *from, const char *comm, char **ArgList) {
  const char *pinged = ArgList[0];
  if (missing(pinged)) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  const char *text = ArgList[1] ? PasteArgs(ArgList, 1) : "";
  const char *itsname = get_server_itsname(from_server);
  // Only a PONG sent by our own server can complete a redirect or a wait. Whichever check claims
  // it ends the handling, so those internal replies never reach the hook or the screen.
  if (itsname && !my_stricmp(from, itsname)) {
    if (check_server_redirect(from_server, text)) return;
    if (check_server_wait(from_server, text)) return;
  }
  if (check_ignore(from, FromUserHost, LEVEL_OTHER)) return;
  // The hook runs for every PONG that gets here, but the line is printed only when the pinged name
  // contains a dot, as a server's does.
  if (do_hook(kHookPong, "%s %s %s", from, pinged, text) && std::strchr(pinged, '.'))
    say("%s: PONG received from %s (%s)", pinged, from, text);
}

// ":irc.example RPONG me remote.server 120 1700000000"
void p_rpong(const char *from, const char *comm, char **ArgList) {
  // All four arguments are needed, and stopping at the first null keeps the loop from reading past
  // the end of the list.
  for (int i = 0; i < 4; i++)
    if (!ArgList[i]) {
      rfc1459_odd(from, comm, ArgList);
      return;
    }
  long long sent = std::atoll(ArgList[3]);
  // The milliseconds are printed as received, while the total delay is computed here in whole
  // seconds: sent at 1700000000 and received at 1700000003 gives 3.
  say("Pingtime %s - %s : %s ms (total delay: %jd s)", from, ArgList[1], ArgList[2],
      static_cast<intmax_t>(std::time(nullptr) - sent));
}

// "ERROR :Closing Link: me (Quit: bye)"
void p_error(const char *from, const char *comm, char **ArgList) {
  (void)comm;
  const char *text = PasteArgs(ArgList, 0);
  if (!text) text = "";
  // A missing sender, or one that does not start with an ASCII letter or digit, becomes "*", so
  // the hook's first word is always present.
  const char *sender = shows_as_sender(from) ? from : "*";
  if (do_hook(kHookError, "%s %s", sender, text)) say("%s %s", sender, text);
}
