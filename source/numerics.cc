// Numeric server replies: the state they carry, their hooks and their display.
#include "numerics.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "alloc.h"
#include "channel_windows.h"
#include "channels.h"
#include "compare.h"
#include "expand.h"
#include "hook.h"
#include "irc.h"
#include "isupport.h"
#include "levels.h"
#include "notify.h"
#include "output.h"
#include "output_context.h"
#include "parse.h"
#include "server.h"
#include "server_connect.h"
#include "server_queues.h"
#include "server_session.h"
#include "server_wait.h"
#include "term_input.h"
#include "timeutil.h"
#include "vars.h"
#include "who.h"
#include "wildcard.h"
#include "window_update.h"

// Returns the prefix for a displayed line. While a numeric is being handled and SHOW_NUMERICS is
// on, it is the number in three digits, so 5 gives "005"; otherwise it is the BANNER text,
// expanded first when BANNER_EXPAND is set. The result sits in a static buffer of 80 bytes: longer
// text is cut, and the next call overwrites it.
const char *banner() {
  static char buffer[80];
  if (current_numeric > 0 && get_int_var(SHOW_NUMERICS_VAR)) {
    std::snprintf(buffer, sizeof buffer, "%3.3d", current_numeric);
    return buffer;
  }
  const char *text = get_string_var(BANNER_VAR);
  if (!text) text = "";
  if (get_int_var(BANNER_EXPAND_VAR)) {
    char *expanded = expand_alias(text, "");
    std::snprintf(buffer, sizeof buffer, "%s", expanded ? expanded : "");
    new_free(&expanded);
  } else {
    std::snprintf(buffer, sizeof buffer, "%s", text);
  }
  return buffer;
}

namespace {

constexpr size_t kHookTextMax = 511;

// Entries of the ban, exception and invitation list being received; its end reply shows and
// resets the count.
int number_of_bans = 0;

// What the state work of a reply leaves to the rest of the handling.
enum class Next { kHooks, kStop, kOdd };

// A null on either side counts as different, even two nulls, so optional arguments can be compared
// without a check first.
bool same_text(const char *a, const char *b) {
  return a && b && std::strcmp(a, b) == 0;
}

// Null and text without a leading number both give 0, and "12 users" gives 12. Callers use 0 as
// "not given".
intmax_t number_of(const char *text) {
  return text ? std::strtoimax(text, nullptr, 10) : 0;
}

// The sender is the server we are connected to (403 and 442 from elsewhere are not trusted to
// remove a channel).
bool from_our_server(const char *from) {
  // A reply without a sender counts as foreign, so 403 and 442 then take the odd path and no
  // channel is removed.
  return from && my_stricmp(from, get_server_itsname(from_server)) == 0;
}

// 005: "nick TOKEN=value -GONE +LIST=more BARE :are supported by this server". Tokens run from the
// second argument up to the closing text, the first argument holding a blank.
void store_isupport_tokens(char **ArgList) {
  // Index 0 is our nick. A middle argument cannot hold a blank in the IRC protocol, so the first
  // one that does is the closing text.
  for (int i = 1; ArgList[i] && !std::strchr(ArgList[i], ' '); i++) {
    std::string word = ArgList[i];
    size_t equals = word.find('=');
    // Without '=' the position is npos, and substr then takes the whole word: "BARE" gives the
    // name BARE and an empty value.
    std::string name = word.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
    if (name.empty()) continue;
    if (name[0] == '-') {
      // A withdrawn token is passed on as null, which keeps it apart from a token that is present
      // without a value, stored as one blank.
      set_server_005(from_server, name.c_str() + 1, nullptr);
    } else if (name[0] == '+') {
      const char *old = get_server_005(from_server, name.c_str() + 1);
      // The blank that marks "present without a value" must not become part of a joined list: old
      // " " plus "more" gives "more", while old "a" plus "b" gives "ab".
      std::string joined = (old && std::strcmp(old, " ") != 0 ? old : "") + value;
      set_server_005(from_server, name.c_str() + 1, joined.empty() ? " " : joined.c_str());
    } else {
      set_server_005(from_server, name.c_str(), value.empty() ? " " : value.c_str());
    }
  }
}

// After the 324 of a channel being joined: its member data comes from a WHO unless the channel
// hides its members or is larger than the server lets us cache.
void channel_sync(const char *channel) {
  // Each path has to end the channel's waiting state. The two that send no WHO do it here; the WHO
  // path leaves it to add_user_end, which runs when the WHO is over.
  if (is_channel_anonymous(channel, from_server)) {
    channel_not_waiting(channel, from_server);
    return;
  }
  // A negative limit means no limit. With a limit of 100, a channel of 100 members is still
  // queried and one of 101 is not.
  int limit = get_server_max_cached_chan_size(from_server);
  if (limit < 0 || number_on_channel(channel, from_server) <= limit)
    whobase(from_server, channel, add_user_who, add_user_end);
  else
    channel_not_waiting(channel, from_server);
}

// 322 "nick #chan 12 :topic": false when the LIST or NAMES command's filter drops the entry.
bool list_entry_wanted(const char *channel, const char *users, const char *topic) {
  // Bit 4 asks for a topic, bit 2 keeps only private entries (shown by the server as "*") and bit
  // 1 drops them. A min or max of 0 sets no bound; with min 10 an entry of 9 users is dropped and
  // one of 10 stays.
  int flags = get_server_funny_flags(from_server);
  int min = get_server_funny_min(from_server);
  int max = get_server_funny_max(from_server);
  const char *pattern = get_server_funny_match(from_server);
  bool is_private = same_text(channel, "*");
  if ((flags & 4) && (!topic || !*topic)) return false;
  if (min && number_of(users) < min) return false;
  if (max && number_of(users) > max) return false;
  // Both bits together ask for entries that are private and not private at once, so nothing
  // passes.
  if ((flags & 3) == 3) return false;
  if ((flags & 2) && !is_private) return false;
  if ((flags & 1) && is_private) return false;
  if (pattern && *pattern && !wild_match(pattern, channel)) return false;
  return true;
}

// 353 "nick = #chan :@op +voice plain" of a channel we are not joining.
bool names_entry_wanted(const char *kind, const char *channel, const char *names) {
  int flags = get_server_funny_flags(from_server);
  int min = get_server_funny_min(from_server);
  int max = get_server_funny_max(from_server);
  const char *pattern = get_server_funny_match(from_server);
  int size = 0;
  for (const char *p = names; *p; p++)
    if (*p == ' ') size++;
  if (min && size < min) return false;
  if (max && size > max) return false;
  // The kind is "=" for a public channel, "*" for a private and "@" for a secret one. The bits
  // mean the same as in list_entry_wanted: 2 drops the public ones, 1 drops the other two.
  if ((flags & 2) && same_text(kind, "=")) return false;
  if ((flags & 1) && (same_text(kind, "*") || same_text(kind, "@"))) return false;
  if (pattern && *pattern && !wild_match(pattern, channel)) return false;
  return true;
}

// Cuts names apart in place, so the caller passes a copy. Each name goes on with its status
// prefix, as in "@op". strtok keeps its position between calls, so nothing called from this loop
// may use strtok itself.
void add_names_to_channel(const char *channel, char *names) {
  size_t end = std::strlen(names);
  while (end > 0 && names[end - 1] == ' ') names[--end] = '\0';
  for (char *name = std::strtok(names, " "); name; name = std::strtok(nullptr, " "))
    add_to_channel(channel, name, from_server, 0, 0, 0, 0);
}

// "433 mynick wanted :Nickname is already in use". Before registration a 439 about the very nick
// we are waiting for is only the server asking us to wait, not a refusal. A refusal keeps the
// nick the server still addresses us by (mynick), never the refused one.
void nick_rejection(int numeric, const char *mynick, const char *refused) {
  if (numeric == 439 && !is_server_registered(from_server)) {
    const char *pending = get_pending_nickname(from_server);
    // Only the awaited nick, compared without regard to case, is let through. A 439 about another
    // nick, or with none pending, is handled as a refusal.
    if (pending && my_stricmp(pending, refused) == 0) return;
  }
  nickname_change_rejected(from_server, mynick);
}

// Step 3: the state a reply carries, before any hook sees it. `hook_text` is what the hooks get.
Next update_state(int numeric, const char *from, const char *comm, char **ArgList,
                  std::string *hook_text) {
  char **A = ArgList;  // A[1] is the first argument after our nick
  // The result decides what numbered_command does next. kHooks runs the hooks and then the
  // display, kStop skips both but still reaches finish_reply, and kOdd reports the reply as
  // malformed and skips finish_reply too. A new case must check its arguments here if its hooks
  // should not see a short reply.
  switch (numeric) {
    case 1:
      server_is_registered(from_server, from, A[0]);
      return Next::kHooks;
    case 4:
      if (!A[1] || !A[2]) return Next::kOdd;
      set_server_version_string(from_server, A[2]);
      return Next::kHooks;
    case 5:
      store_isupport_tokens(ArgList);
      return Next::kHooks;
    case 14: {
      const char *cookie = PasteArgs(ArgList, 1);
      if (!cookie) return Next::kOdd;
      use_server_cookie(from_server);
      set_server_cookie(from_server, cookie);
      return Next::kStop;
    }
    case 42:
      if (!A[1] || !A[2]) return Next::kOdd;
      set_server_unique_id(from_server, A[1]);
      return Next::kHooks;
    case 301: {
      const char *message = A[1] ? PasteArgs(ArgList, 2) : nullptr;
      if (!message) return Next::kOdd;
      // The 301 hook gets a shorter text than the usual one, the nick and the message, so both
      // hooks and the display are run here. The kStop below keeps numbered_command from running
      // them again.
      if (do_hook(301, "%s %s", A[1], message) &&
          do_hook(kHookNumeric, "%d %s %s", numeric, from, hook_text->c_str()))
        put_it("%s %s is away: %s", banner(), A[1], message);
      return Next::kStop;
    }
    case 302:
      // The answer handlers take the arguments without our nick, hence ArgList + 1. The reply is
      // theirs to deal with, so the hooks and display of this file are skipped.
      userhost_returned(from_server, from, comm, ArgList + 1);
      return Next::kStop;
    case 303:
      ison_returned(from_server, from, comm, ArgList + 1);
      return Next::kStop;
    case 305:
    case 306:
      // 306 says we are now marked away and 305 that we no longer are, so the comparison is the
      // new status.
      set_server_away_status(from_server, numeric == 306);
      return Next::kHooks;
    case 311:
    case 314:
      // The display needs all five: nick, user, host, a filler and the real name. Checking here as
      // well as in display_needs keeps a short reply from the hooks.
      for (int i = 1; i <= 5; i++)
        if (!A[i]) return Next::kOdd;
      return Next::kHooks;
    case 315:
      who_end(from_server, from, comm, ArgList + 1);
      return Next::kStop;
    case 321:
      *hook_text = "Channel Users Topic";
      // The list hook comes ahead of the numeric ones. When it returns 0, the 321 hooks and the
      // heading are both skipped.
      return do_hook(kHookList, "%s %s %s", "Channel", "Users", "Topic") ? Next::kHooks
                                                                         : Next::kStop;
    case 322: {
      const char *topic = A[1] && A[2] ? PasteArgs(ArgList, 3) : nullptr;
      if (!topic) return Next::kOdd;
      // The filter runs before the list hook, so scripts are not called for entries the command
      // did not ask for.
      if (!list_entry_wanted(A[1], A[2], topic)) return Next::kStop;
      return do_hook(kHookList, "%s %s %s", A[1], A[2], topic) ? Next::kHooks : Next::kStop;
    }
    case 324: {
      const char *modes = A[1] ? PasteArgs(ArgList, 2) : nullptr;
      if (!modes) return Next::kOdd;
      // Only a channel still being joined takes its modes from this reply and goes on to the WHO.
      // For other channels the 324 answers a question about modes and is just hooked and shown.
      if (channel_is_syncing(A[1], from_server)) {
        update_channel_mode(A[1], modes);
        update_all_status();
        channel_sync(A[1]);
      }
      return Next::kHooks;
    }
    case 332:
      if (!A[1] || !PasteArgs(ArgList, 2)) return Next::kOdd;
      return Next::kHooks;
    case 340:
      // 340 is read as a USERIP answer only when the server announced USERIP in its 005; elsewhere
      // it is treated like an ordinary reply.
      if (!get_server_005(from_server, "USERIP")) return Next::kHooks;
      userhost_returned(from_server, from, comm, ArgList + 1);
      return Next::kStop;
    case 346:
    case 348:
    case 367:
      // Entries are counted before the hooks run, so one that a script hides still counts in the
      // total.
      number_of_bans++;
      return Next::kHooks;
    case 347:
    case 349:
    case 368: {
      if (!A[1]) return Next::kOdd;
      const char *kind = numeric == 347 ? "invites" : numeric == 349 ? "exceptions" : "bans";
      // The count is taken and cleared before the hook runs, so the total stays fixed at what this
      // list held whatever the hook sets off.
      int count = number_of_bans;
      number_of_bans = 0;
      if (do_hook(numeric, "%s %d %s", from, count, A[1]))
        put_it("%s Total number of %s on %s - %d", banner(), kind, A[1], count);
      return Next::kStop;
    }
    case 352:
      whoreply(from_server, nullptr, comm, ArgList + 1);
      return Next::kStop;
    case 353: {
      if (!A[1] || !A[2]) return Next::kOdd;
      char *names = A[3] ? PasteArgs(ArgList, 3) : nullptr;
      // During a join the names fill the channel's member list and always go on to the hooks. At
      // other times they answer a NAMES command, whose filter then applies.
      if (channel_is_syncing(A[2], from_server)) {
        if (names) {
          std::string copy = names;  // the display still needs the list as received
          add_names_to_channel(A[2], copy.data());
        }
        return Next::kHooks;
      }
      return names_entry_wanted(A[1], A[2], names ? names : "") ? Next::kHooks : Next::kStop;
    }
    case 354:
      xwhoreply(from_server, nullptr, comm, ArgList + 1);
      return Next::kStop;
    case 381:
      // An operator confirmation makes no sense before registration, so it is reported as odd
      // then.
      return is_server_registered(from_server) ? Next::kHooks : Next::kOdd;
    case 401:
      if (!A[1]) return Next::kOdd;
      // 401 can concern a nick or a channel; only a nick is passed on to the notify code.
      if (!is_channel(A[1])) notify_mark(from_server, A[1], 0, 0);
      return Next::kHooks;
    case 402:
      if (!A[1]) return Next::kOdd;
      fake_who_end(from_server, from, comm, A[1]);
      return Next::kHooks;
    case 403:
      if (!A[1] || !A[2] || !from_our_server(from)) return Next::kOdd;
      // fake_who_end goes first because the error may answer a WHO. A nonzero result leaves the
      // channel list alone, and so does the name "*", which stands for no particular channel.
      if (!fake_who_end(from_server, from, comm, A[1]) && !same_text(A[1], "*"))
        remove_channel(A[1], from_server);
      return Next::kHooks;
    case 421:
      if (!A[1]) return Next::kOdd;
      // The redirect and wait code may claim the unknown command as its own. The error was then
      // expected, and stays out of the hooks and off the screen.
      if (check_server_redirect(from_server, A[1]) || check_server_wait(from_server, A[1]))
        return Next::kStop;
      userhost_refused(from_server, A[1]);
      return Next::kHooks;
    case 432:
    case 433:
    case 438:
    case 439:
    case 453:
      if (!A[1]) return Next::kOdd;
      nick_rejection(numeric, A[0], A[1]);
      return Next::kHooks;
    case 437:
      if (!A[1]) return Next::kOdd;
      // 437 covers both a nick and a channel that are unavailable for now. A nick is handled like
      // the other refusals; a channel is dropped only when we are not on it.
      if (!is_channel(A[1])) {
        nick_rejection(numeric, A[0], A[1]);
        return Next::kHooks;
      }
      if (!A[2]) return Next::kOdd;
      if (!im_on_channel(A[1], from_server)) remove_channel(A[1], from_server);
      return Next::kHooks;
    case 442:
      if (!A[1] || !A[2] || !from_our_server(from)) return Next::kOdd;
      if (!same_text(A[1], "*")) remove_channel(A[1], from_server);
      return Next::kHooks;
    case 451:
      register_server(from_server, nullptr);
      return Next::kHooks;
    case 462:
      change_server_nickname(from_server, nullptr);
      return Next::kHooks;
    case 471:
    case 473:
    case 474:
    case 475:
    case 476:
    case 477:
      if (!A[1]) return Next::kOdd;
      // Some servers use 477 for "+" channels to say that the channel has no modes, which is no
      // failed join. So 477 about "+chan" skips the join failure, while 477 about "#chan" counts
      // as one.
      if (numeric != 477 || A[1][0] != '+') cant_join_channel(A[1], from_server);
      return Next::kHooks;
    case 522:
    case 523:
      fake_who_end(from_server, from, comm, nullptr);
      return Next::kHooks;
    default:
      return Next::kHooks;
  }
}

// "%-W.Ws" column formats are rebuilt only when SET CHANNEL_NAME_WIDTH changes.
const char *list_format() {
  // A width of 10 builds "%-10.10s %-5s  %s", which pads and cuts the channel to 10 columns; 0
  // builds a form with a tab and no cut. The longest result, with two ten-digit widths, has 33
  // characters and fits with its terminator.
  static char format[35];
  static int last_width = -1;
  int width = get_int_var(CHANNEL_NAME_WIDTH_VAR);
  if (width != last_width) {
    unsigned columns = static_cast<unsigned>(width);
    if (columns)
      std::snprintf(format, sizeof format, "%%-%u.%us %%-5s  %%s", columns, columns);
    else
      std::snprintf(format, sizeof format, "%s", "%s\t%-5s  %s");
    last_width = width;
  }
  return format;
}

// Works like list_format with the kind in front: width 10 gives "%s: %-10.10s %s". The width is
// first reduced to 0 to 255, and show_names applies the same mask so that its own cut agrees with
// this one.
const char *names_format() {
  static char format[40];
  static int last_width = -1;
  int width = get_int_var(CHANNEL_NAME_WIDTH_VAR);
  if (width != last_width) {
    unsigned columns = static_cast<unsigned>(width) & 0xff;
    if (columns)
      std::snprintf(format, sizeof format, "%%s: %%-%u.%us %%s", columns, columns);
    else
      std::snprintf(format, sizeof format, "%s", "%s: %s\t%s");
    last_width = width;
  }
  return format;
}

// Shows a 353 in one of two ways. During a join it is a plain "Users on" line that
// SHOW_CHANNEL_NAMES can turn off; otherwise it is a column line. The names hook runs first in
// both and can suppress either.
void show_names(char **A) {
  const char *names = A[3] ? PasteArgs(A, 3) : "";
  if (!names) names = "";
  if (channel_is_syncing(A[2], from_server)) {
    // The context sends the output to where messages for this channel go. Each MESSAGE_FROM needs
    // its pop_message_from before the function returns.
    int context = MESSAGE_FROM(A[2], LEVEL_OTHER);
    if (do_hook(kHookNames, "%s %s", A[2], names) && get_int_var(SHOW_CHANNEL_NAMES_VAR))
      say("Users on %s: %s", A[2], names);
    pop_message_from(context);
    return;
  }
  if (!do_hook(kHookNames, "%s %s", A[2], names)) return;
  const char *kind = same_text(A[1], "=")   ? "Pub"
                     : same_text(A[1], "*") ? "Prv"
                     : same_text(A[1], "@") ? "Sec"
                                            : nullptr;
  // A mark other than "=", "*" or "@" has no label, so the line is left out although the hook has
  // already run.
  if (!kind) return;
  unsigned width = static_cast<unsigned>(get_int_var(CHANNEL_NAME_WIDTH_VAR)) & 0xff;
  std::string channel = A[2];
  // The ">" shows that a public name was cut. With width 10, "#averylongname" keeps 9 characters
  // and becomes "#averylon>", exactly filling the column.
  if (width && same_text(A[1], "=") && channel.size() > width)
    channel = channel.substr(0, width - 1) + ">";
  int context = MESSAGE_FROM(A[2], LEVEL_OTHER);
  put_it(names_format(), kind, channel.c_str(), names);
  pop_message_from(context);
}

// 317 "nick who 125 1700000000 :seconds idle, signon time".
void show_idle(char **A) {
  // The time is cut to whole minutes from 60 seconds on: 59 stays 59 seconds and 125 becomes 2
  // minutes.
  intmax_t idle = number_of(A[2]);
  const char *unit = "second";
  if (idle > 59) {
    idle /= 60;
    unit = "minute";
  }
  char extra[128] = "";
  // Servers that send no signon time have the closing text in this place. It reads as 0, and the
  // signon part is left out.
  if (A[3] && number_of(A[3]) != 0)
    std::snprintf(extra, sizeof extra, ", signed on at %s",
                  my_ctime(static_cast<time_t>(number_of(A[3]))));
  put_it("%s %s has been idle %jd %ss%s", banner(), A[1], idle, unit, extra);
}

// The arguments each display format names, counted after our nick ("A1+" needs A1).
int display_needs(int numeric) {
  // Numerics that fall to 0 here are checked in update_state or in their own branch, or use no
  // argument directly. A format in show_reply that names a further A[n] needs its numeric listed
  // here, since the loop there is what guards it.
  switch (numeric) {
    case 221:
    case 471:
    case 473:
    case 474:
    case 475:
    case 476:
    case 477:
    case 324:
    case 332:
    case 401:
    case 271:
    case 313:
      return 1;
    case 312:
    case 317:
    case 319:
    case 329:
    case 330:
    case 333:
    case 338:
    case 341:
    case 346:
    case 348:
    case 367:
    case 351:
    case 353:
    case 364:
      return 2;
    case 311:
    case 314:
      return 5;
    default:
      return 0;
  }
}

// Step 6. Requires: A[1]... as update_state left them.
void show_reply(int numeric, const char *from, const char *comm, char **A) {
  // This check comes after the hooks, so a script may already have seen a reply that is reported
  // as odd here.
  int needs = display_needs(numeric);
  for (int i = 1; i <= needs; i++)
    if (!A[i]) {
      rfc1459_odd(from, comm, A);
      return;
    }
  const char *b = banner();
  auto rest = [&](int start) -> const char * {
    // The formats print this with %s, so a missing rest becomes an empty string.
    const char *text = PasteArgs(A, start);
    return text ? text : "";
  };
  time_t now_seconds = std::time(nullptr);
  switch (numeric) {
    case 221:
      put_it("%s Your user mode is \"%s\"", b, rest(1));
      return;
    case 271:
      put_it("%s %s is ignoring %s", b, A[1], rest(2));
      return;
    case 311:
      // A[4] is the filler argument of this reply and is left out; the real name starts at A[5].
      put_it("%s %s is %s@%s (%s)", b, A[1], A[2], A[3], rest(5));
      return;
    case 312:
      put_it("%s on irc via server %s (%s)", b, A[2], rest(3));
      return;
    case 313:
      put_it("%s %s %s", b, A[1], rest(2));
      return;
    case 314:
      put_it("%s %s was %s@%s (%s)", b, A[1], A[2], A[3], rest(5));
      return;
    case 317:
      show_idle(A);
      return;
    case 319:
      put_it("%s on channels: %s", b, rest(2));
      return;
    case 321:
      put_it("%s Channel Users Topic", b);
      return;
    case 322:
      say(list_format(), same_text(A[1], "*") ? "Prv" : A[1], A[2], rest(3));
      return;
    case 324:
      put_it("%s Mode for channel %s is \"%s\"", b, A[1], rest(2));
      return;
    case 329:
      // Some servers send three times instead of one. All three are then printed as raw seconds,
      // while a single creation time is turned into a date.
      if (A[3] && A[4])
        put_it(
            "%s Channel %s was created at %jd, +c was last set at %jd, and has been opless "
            "since %jd",
            b, A[1], number_of(A[2]), number_of(A[3]), number_of(A[4]));
      else
        put_it("%s Channel %s was created at %s", b, A[1],
               my_ctime(static_cast<time_t>(number_of(A[2]))));
      return;
    case 330:
      // The server's own wording is used when it sends one; without it the line still reads "nick
      // is logged in as account".
      put_it("%s %s %s %s", b, A[1], A[3] ? rest(3) : "is logged in as", A[2]);
      return;
    case 332:
      put_it("%s Topic for %s: %s", b, A[1], rest(2));
      return;
    case 333:
      // Without the time there is no age to work out, so the reply falls through to display_msg
      // and is shown as received.
      if (!A[3]) break;
      put_it("%s The topic was set by %s %jd sec ago", b, A[2],
             static_cast<intmax_t>(now_seconds) - number_of(A[3]));
      return;
    case 338:
      put_it("%s %s is actually using %s", b, A[1], A[2]);
      return;
    case 341: {
      int context = MESSAGE_FROM(A[2], LEVEL_OTHER);
      put_it("%s Inviting %s to channel %s", b, A[1], A[2]);
      pop_message_from(context);
      return;
    }
    case 346:
    case 348:
    case 367:
      // The setter and the time are optional. With both, the age is now less the time set:
      // 1700000100 against 1700000000 prints 100 sec ago.
      if (A[3] && A[4])
        put_it("%s %s %-25s set by %-10s %jd sec ago", b, A[1], A[2], A[3],
               static_cast<intmax_t>(now_seconds) - number_of(A[4]));
      else
        put_it("%s %s %s", b, A[1], A[2]);
      return;
    case 351:
      put_it("%s Server %s: %s %s", b, A[2], A[1], rest(3));
      return;
    case 353:
      show_names(A);
      return;
    case 364:
      put_it("%s %-20s %-20s %s", b, A[1], A[2], rest(3));
      return;
    case 366:
      // The end of the names list is hidden while a channel is being joined; after a plain NAMES
      // command it is shown by display_msg.
      if (A[1] && channel_is_syncing(A[1], from_server)) return;
      break;
    case 401:
      put_it("%s %s: %s", b, A[1], rest(2));
      return;
    case 471:
      put_it("%s %s (Channel is full)", b, rest(1));
      return;
    case 473:
      put_it("%s %s (You must be invited)", b, rest(1));
      return;
    case 474:
      put_it("%s %s (You are banned)", b, rest(1));
      return;
    case 475:
      put_it("%s %s (You must give the correct key)", b, rest(1));
      return;
    case 476:
      put_it("%s %s (Bad channel mask)", b, rest(1));
      return;
    case 477:
      put_it("%s %s (You must use a registered nickname)", b, rest(1));
      return;
    default:
      break;
  }
  display_msg(from, comm, A);
}

// Receives the answer to the prompt set up in finish_reply; data is the server number given there
// as text. The answer is copied because password_sendline takes writable text, and a null answer
// becomes an empty line.
void send_server_password(char *data, const char *answer) {
  std::string line = answer ? answer : "";
  password_sendline(data, line.data());
}

// Step 7: what follows a reply whatever the hooks did.
void finish_reply(int numeric) {
  if (numeric == 347 || numeric == 349 || numeric == 368) number_of_bans = 0;
  if (numeric != 464) return;
  // 464 refuses a password, either of OPER or of the connection. After OPER only the flag is
  // cleared. Before registration the user is asked for the server password, except in dumb mode,
  // where just the message appears.
  if (oper_command) {
    oper_command = 0;
  } else if (!is_server_registered(from_server)) {
    say("Password required for connection to server %s", get_server_name(from_server));
    if (!dumb_mode) {
      std::string refnum = std::to_string(from_server);
      add_wait_prompt("Server Password:", send_server_password, refnum.c_str(), 1, 0);
    }
  }
}

// Joins the arguments after our nick with single blanks, so "nick #chan 12" gives "#chan 12", and
// cuts the result to 511 bytes.
std::string hook_text_of(char **ArgList) {
  std::string text;
  for (int i = 1; ArgList[i]; i++) {
    if (i > 1) text += ' ';
    text += ArgList[i];
  }
  if (text.size() > kHookTextMax) text.resize(kHookTextMax);
  return text;
}

}  // namespace

void display_msg(const char *from, const char *comm, char **ArgList) {
  const char *text = ArgList[0] ? PasteArgs(ArgList, 1) : nullptr;
  if (!text) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  const char *itsname = get_server_itsname(from_server);
  // Only the length of our server's name is compared, without regard to case. Other senders are
  // added as "(from ...)" unless SUPPRESS_FROM_REMOTE_SERVER is on.
  bool remote = from && *from && my_strnicmp(from, itsname, std::strlen(itsname)) != 0 &&
                !get_int_var(SUPPRESS_FROM_REMOTE_SERVER_VAR);
  if (remote)
    put_it("%s %s%s(from %s)", banner(), text, *text ? " " : "", from);
  else
    put_it("%s %s", banner(), text);
}

// Takes one row of the WHO sent by channel_sync. The five arguments start with channel, user and
// host and end with the nick; user and host are joined as "user@host" and recorded for that
// member.
void add_user_who(int refnum, const char *, const char *comm, char **ArgList) {
  for (int i = 0; i < 5; i++)
    if (!ArgList[i]) {
      rfc1459_odd("*", comm, ArgList);
      return;
    }
  std::string userhost = std::string(ArgList[1]) + "@" + ArgList[2];
  add_userhost_to_channel(ArgList[0], ArgList[4], refnum, userhost.c_str());
}

void add_user_end(int refnum, const char *from, const char *comm, char **ArgList) {
  if (!ArgList[0] || !*ArgList[0]) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  std::string channel = ArgList[0];
  // Only the part before the first blank is the channel; without a blank find gives npos and the
  // whole text is kept.
  channel = channel.substr(0, channel.find(' '));
  channel_not_waiting(channel.c_str(), refnum);
}

// Handles one numeric reply in a fixed order: state, numeric hook, general hook, display,
// follow-up. Anything without a command, above 998 or without our nick in front is rejected before
// the context or current_numeric changes, so that early return has nothing to undo.
void numbered_command(const char *from, const char *comm, char **ArgList) {
  int numeric = comm && *comm ? std::atoi(comm) : 0;
  if (!comm || !*comm || numeric > 998 || !ArgList[0]) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  int context = MESSAGE_FROM(is_channel(ArgList[1]) ? ArgList[1] : nullptr, LEVEL_OTHER);
  // Handling can nest when a hook leads to another reply, so the outer numeric is kept and put
  // back at the end. banner reads it in between.
  int saved_numeric = current_numeric;
  current_numeric = numeric;

  // The text is built before update_state because that step may replace it, as 321 does.
  std::string hook_text = hook_text_of(ArgList);
  Next next = update_state(numeric, from, comm, ArgList, &hook_text);
  if (next == Next::kOdd) {
    rfc1459_odd(from, comm, ArgList);
  } else {
    // The hook of this numeric runs first and the general one only if it returned nonzero. A 0
    // from either keeps the reply off the screen.
    if (next == Next::kHooks && do_hook(numeric, "%s %s", from, hook_text.c_str()) &&
        do_hook(kHookNumeric, "%d %s %s", numeric, from, hook_text.c_str()))
      show_reply(numeric, from, comm, ArgList);
    finish_reply(numeric);
  }

  current_numeric = saved_numeric;
  pop_message_from(context);
}
