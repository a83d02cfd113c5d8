// The PRIVMSG and NOTICE handlers.
#include "privmsg.h"

#include <strings.h>

#include <cstring>
#include <ctime>
#include <string>

#include "channel_windows.h"
#include "channels.h"
#include "ctcp.h"
#include "hook.h"
#include "ignore.h"
#include "levels.h"
#include "notify.h"
#include "output.h"
#include "output_context.h"
#include "parse.h"
#include "server.h"
#include "server_session.h"
#include "timeutil.h"

namespace {

// The CTCP pass rewrites the message in a buffer of its own size.
constexpr size_t kMessageBuffer = 2049;

const char kOperNotice[] = "*** Notice --";
const char kKillNotice[] = "Received KILL message for ";

// A message to "@#chan" (a status-message prefix) belongs to "#chan" when we are on it.
const char *real_target(const char *target) {
  // The result points into target itself, one byte on. When we are not on the channel, the prefix
  // stays and the message is later treated as one to "@#chan".
  if (is_target_channel_wall(target) && im_on_channel(target + 1, from_server)) return target + 1;
  return target;
}

// The buffer must hold kMessageBuffer bytes. Longer text is cut to 2048 bytes, and the last byte
// is set by hand because strncpy adds no NUL when it fills the buffer.
void copy_message(char *buffer, const char *text) {
  strncpy(buffer, text, kMessageBuffer - 1);
  buffer[kMessageBuffer - 1] = '\0';
}

// A hook that answers 0 has taken care of the event.
bool suppressed(int hook_result) {
  return hook_result == 0;
}

// Takes the next blank-separated word off *rest; "" when there is none.
std::string next_word(const char **rest) {
  // Blanks are skipped on both sides of the word, so *rest ends up at the start of the following
  // word or at the final NUL, and callers can compare a keyword there directly.
  const char *p = *rest;
  while (*p == ' ') p++;
  const char *end = p;
  while (*end && *end != ' ') end++;
  std::string word(p, end);
  while (*end == ' ') end++;
  *rest = end;
  return word;
}

// The format must take sender, target and text as three strings in that order, since show_public
// passes them that way for every kind.
struct PublicKind {
  int hook;
  const char *format;
};

void show_private(const char *from, const char *target, const char *text) {
  set_server_recv_nick(from_server, from);
  // The general hook is asked first; if it answers 0, the specific hook is not run and nothing is
  // printed.
  if (suppressed(do_hook(kHookGeneralPrivmsg, "%s %s %s", from, target, text))) return;
  if (suppressed(do_hook(kHookMsg, "%s %s", from, text))) return;
  if (get_server_away_message(-2))
    put_it("*%s* %s <%.16s>", from, text, my_ctime(time(nullptr)));
  else
    put_it("*%s* %s", from, text);
}

void show_public(const PublicKind &kind, const char *from, const char *target, const char *text) {
  if (suppressed(do_hook(kHookGeneralPrivmsg, "%s %s %s", from, target, text))) return;
  if (suppressed(do_hook(kind.hook, "%s %s %s", from, target, text))) return;
  put_it(kind.format, from, target, text);
}

void privmsg_body(const char *from, const char *target, const char *text) {
  const char *real = real_target(target);
  char buffer[kMessageBuffer];
  // Cleared before the CTCP pass, so that a non-zero value further down stems from this message
  // and not from an earlier one.
  sed = 0;
  copy_message(buffer, text);
  text = do_ctcp(1, from, target, buffer);
  if (!*text) return;

  bool is_private = false;
  int level;
  const char *partner;
  PublicKind kind{kHookMsgGroup, "<-%s:%s-> %s"};
  if (is_channel(real) && im_on_channel(real, from_server)) {
    level = LEVEL_PUBLIC;
    partner = real;
    // A sender outside the channel is tested first, so such a message gets the outsider form even
    // in the current channel. In the "<%s%.0s> %s" format the %.0s consumes the target without
    // printing it: "nick", "#chan", "hi" gives "<nick> hi".
    if (!is_channel_nomsgs(real, from_server) && !is_on_channel(real, from))
      kind = {kHookPublicMsg, "(%s/%s) %s"};
    else if (is_current_channel(real, from_server))
      kind = {kHookPublic, "<%s%.0s> %s"};
    else
      kind = {kHookPublicOther, "<%s:%s> %s"};
  } else if (is_me(from_server, real)) {
    is_private = true;
    level = LEVEL_MSG;
    partner = from;
  } else {
    level = LEVEL_WALL;
    partner = *real ? real : from;
  }

  // Both names are checked because they can differ: for "@#chan" the partner is "#chan", and for a
  // private message the partner is the sender while the target is our own nick.
  if (check_ignore_channel(from, FromUserHost, partner, level) ||
      check_ignore_channel(from, FromUserHost, target, level))
    return;

  if (sed) {
    sed = 0;
    // This hook gets a context of its own, popped before the result is looked at, so the early
    // return leaves no entry open.
    int context = MESSAGE_FROM(partner, level);
    int result = do_hook(kHookEncryptedPrivmsg, "%s %s %s", from, target, text);
    pop_message_from(context);
    if (suppressed(result)) return;
  }

  // Private and wall messages keep the initial kHookMsgGroup, so this records the sender of
  // channel messages only.
  if (kind.hook != kHookMsgGroup) set_server_public_nick(from_server, from);

  int context = MESSAGE_FROM(partner, level);
  if (is_private)
    show_private(from, target, text);
  else
    show_public(kind, from, target, text);
  pop_message_from(context);
  notify_mark(from_server, from, 1, 0);
}

// A notice from the server itself (or from no one): the operator notices, KILL announcements and
// the rest, never ignored.
void server_notice(const char *from, const char *real, const char *text) {
  if (strncmp(text, kOperNotice, sizeof kOperNotice - 1) == 0) {
    // sizeof counts the NUL, so the skip is 14: the 13 characters of the prefix and the blank
    // after it. A text of just the prefix skips 13 and leaves rest empty instead of running past
    // the end.
    size_t skip = strlen(text) > sizeof kOperNotice ? sizeof kOperNotice : strlen(text);
    const char *rest = text + skip;
    // Only a KILL that its hook suppressed ends here. Otherwise the notice goes on to the operator
    // hook and then to the general and server notice hooks.
    if (strncmp(rest, kKillNotice, sizeof kKillNotice - 1) == 0 &&
        p_killmsg(from, real, rest + sizeof kKillNotice - 1))
      return;
    int context = MESSAGE_FROM(real, LEVEL_OPNOTE);
    int result = do_hook(kHookOperNotice, "%s %s", from, rest);
    pop_message_from(context);
    if (suppressed(result)) return;
  }

  int context = MESSAGE_FROM(real, LEVEL_SNOTE);
  if (!suppressed(do_hook(kHookGeneralNotice, "%s %s %s", from, real, text))) {
    // Text that starts with its own marker is shown as it came; other text is given "***" for the
    // hook and the banner, through say, on the screen.
    if (*text == '*' || *text == '#') {
      if (!suppressed(do_hook(kHookServerNotice, "%s %s", from, text))) put_it("%s", text);
    } else {
      if (!suppressed(do_hook(kHookServerNotice, "%s *** %s", from, text))) say("%s", text);
    }
  }
  pop_message_from(context);
}

void notice_body(const char *from, const char *target, const char *text) {
  const char *real = real_target(target);
  char buffer[kMessageBuffer];
  sed = 0;
  copy_message(buffer, text);
  text = do_ctcp(0, from, target, buffer);
  if (!*text) return;

  const char *itsname = get_server_itsname(from_server);
  // An empty sender also counts as the server, and this branch returns before the ignore check
  // below.
  if (!from || !*from || strcmp(from, itsname) == 0) {
    server_notice(*itsname ? itsname : get_server_name(from_server), real, text);
    return;
  }

  bool is_public = is_channel(real) && im_on_channel(real, from_server);
  // A notice to a joined channel belongs to the channel, one to our own nick belongs to its
  // sender, and anything else belongs to the target as named.
  const char *partner = is_public ? real : is_me(from_server, real) ? from : real;
  if (check_ignore_channel(from, FromUserHost, partner, LEVEL_NOTICE)) return;

  if (sed) {
    sed = 0;
    int context = MESSAGE_FROM(partner, LEVEL_NOTICE);
    int result = do_hook(kHookEncryptedNotice, "%s %s %s", from, target, text);
    pop_message_from(context);
    if (suppressed(result)) return;
  }

  int context = MESSAGE_FROM(partner, LEVEL_NOTICE);
  if (!suppressed(do_hook(kHookGeneralNotice, "%s %s %s", from, target, text))) {
    if (!is_public) {
      if (!suppressed(do_hook(kHookNotice, "%s %s", from, text))) put_it("-%s- %s", from, text);
    } else if (!suppressed(do_hook(kHookPublicNotice, "%s %s %s", from, target, text))) {
      put_it("-%s:%s- %s", from, target, text);
    }
  }
  pop_message_from(context);
  notify_mark(from_server, from, 1, 0);
}

}  // namespace

void p_privmsg(const char *from, const char *comm, char **ArgList) {
  const char *target = ArgList[0];
  // PasteArgs returns null when the text is missing and also when the target is missing or empty.
  // It has not changed ArgList in those cases, so rfc1459_odd can still paste the whole line.
  const char *text = PasteArgs(ArgList, 1);
  if (!target || !text) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  // The server is remembered so that the flag is cleared where it was set, even if from_server
  // changes while hooks run. The body is a separate function so that each of its early returns
  // still reaches the clearing call.
  int server = from_server;
  set_server_doing_privmsg(server, 1);
  privmsg_body(from, target, text);
  set_server_doing_privmsg(server, 0);
}

void p_notice(const char *from, const char *comm, char **ArgList) {
  const char *target = ArgList[0];
  const char *text = PasteArgs(ArgList, 1);
  if (!target || !text) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  int server = from_server;
  set_server_doing_notice(server, 1);
  notice_body(from, target, text);
  set_server_doing_notice(server, 0);
}

// Returns 1 only when the KILL hook answered 0; an ill-formed or empty text gives 0, and
// server_notice carries on. For "bob. From oper Path: hub!oper (spam)" the hook gets victim "bob",
// killer "oper", path "hub!oper" and the rest "(spam)".
int p_killmsg(const char *server, const char *target, const char *text) {
  int context = MESSAGE_FROM(target, LEVEL_OPNOTE);
  int result = 0;
  const char *rest = text;
  std::string victim = next_word(&rest);
  if (!victim.empty()) {
    if (victim.back() == '.') victim.pop_back();
    if (strncasecmp(rest, "From ", 5) != 0) {
      yell("Attempted to parse an ill-formed KILL request [%s %s]", victim.c_str(), rest);
    } else {
      rest += 5;
      std::string killer = next_word(&rest);
      // The "*" keeps the hook's blank-separated fields in their places when one is absent.
      if (killer.empty()) killer = "*";
      std::string path = "*";
      // Without a "Path: " part, rest is left untouched and goes to the hook whole, after a path
      // of "*".
      if (strncasecmp(rest, "Path: ", 6) == 0) {
        rest += 6;
        path = next_word(&rest);
        if (path.empty()) path = "*";
      }
      result = suppressed(do_hook(kHookKill, "%s %s %s %s %s", server, victim.c_str(),
                                  killer.c_str(), path.c_str(), rest))
                   ? 1
                   : 0;
    }
  }
  pop_message_from(context);
  return result;
}
