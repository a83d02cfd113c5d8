// The commands that speak to servers or end the session.
#include "server_msg_commands.h"

#include <sys/time.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "channels.h"
#include "compare.h"
#include "ctcp.h"
#include "hook.h"
#include "irc.h"
#include "levels.h"
#include "outbound.h"
#include "output.h"
#include "output_context.h"
#include "parse.h"
#include "recode.h"
#include "server.h"
#include "server_session.h"
#include "server_wait.h"
#include "term_input.h"
#include "transform.h"
#include "version.h"
#include "window.h"
#include "window_targets.h"
#include "window_update.h"
#include "words.h"

namespace {

// The longest text pretend_cmd hands to parse_server; with the closing NUL the size passed is at
// most 8192.
constexpr size_t kPretendLineMax = 8191;
constexpr size_t kPingBuffer = 63;

// The first word of *args, cut off in place (*args moves past it); null when there is none.
char *take_word(char **args) {
  // A null rest gives null again, so callers can take word after word without testing args in
  // between, as funny_stuff does for the number after -MAX.
  if (!*args) return nullptr;
  return universal_next_arg_count(*args, args, 1, 0, 0, "\"");
}

// Looks at the first character alone: "-" by itself counts as a flag, while null and the empty
// string do not.
bool is_flag(const char *word) {
  return word && (word[0] == '-' || word[0] == '/');
}

// The flag's name after its dash, upper-cased, for matching by its first letters.
std::string flag_name(const char *word) {
  // Skipping the first character needs a non-empty word, which callers make sure of by testing
  // is_flag first. A bare "-" gives an empty name that matches no prefix.
  std::string name = word + 1;
  for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// A text shorter than the prefix does not match: "M" fails against both "MA" and "MI", so -MIN and
// -MAX need at least two letters.
bool starts_with(const std::string &text, const char *prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Sends "FORMAT :text" with the text converted for the target's encoding.
void send_recoded(const char *target, const char *text, const char *format, const char *a,
                  const char *b = nullptr) {
  // Freed after the send and not before, because payload may point into this buffer.
  char *extra = nullptr;
  const char *payload = outbound_recode(target, from_server, text, &extra);
  if (b)
    send_to_server_with_payload(payload, format, a, b);
  else
    send_to_server_with_payload(payload, format, a);
  new_free(&extra);
}

// Gives an empty string instead of null, so the result can go straight to a "%s".
const char *own_nickname() {
  const char *nick = get_server_nickname(from_server);
  return nick ? nick : "";
}

}  // namespace

// ---- Messages and CTCP --------------------------------------------------------------------------

void ctcp(const char *, char *args, const char *) {
  // The words are cut out of args in place, so the caller must pass writable text; what is left
  // after target and request becomes the CTCP's parameters.
  char *target = take_word(&args);
  if (!target) {
    say("Usage: /CTCP <[=]nick|channel|*> [<request>]");
    return;
  }
  if (!strcmp(target, "*")) {
    const char *channel = get_window_echannel(0);
    target = const_cast<char *>(channel ? channel : "0");
  }
  char *request = take_word(&args);
  std::string name = request ? request : "VERSION";
  for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Client protocol forbids automatic replies to a NOTICE, as two clients could otherwise answer
  // each other without end. The test stands before either send.
  if (get_server_doing_notice(from_server) == 1) {
    say("You may not use the CTCP command from a NOTICE!");
    return;
  }
  // From inside an incoming PRIVMSG the CTCP is an answer to it.
  int as_request = get_server_doing_privmsg(from_server) == 1 ? 0 : 1;
  // The user's text travels as an argument of "%s", so a percent sign in it is not read as a
  // format. Without parameters a null format is passed instead.
  if (args && *args)
    send_ctcp(as_request, target, name.c_str(), "%s", args);
  else
    send_ctcp(as_request, target, name.c_str(), nullptr);
}

void describe(const char *, char *args, const char *) {
  char *target = take_word(&args);
  if (!target || !args || !*args) {
    say("Usage: /DESCRIBE <[=]nick|channel|*> <action description>");
    return;
  }
  if (!strcmp(target, "*")) {
    const char *channel = get_window_echannel(0);
    target = const_cast<char *>(channel ? channel : "0");
  }
  // The value returned here must go back to pop_message_from on the way out, so no return may be
  // added between the two. The usage error above leaves before the context is set.
  int context = MESSAGE_FROM(target, LEVEL_ACTION);
  send_ctcp(1, target, "ACTION", "%s", args);
  // The action has already been sent, so the hook's result decides just whether the default line
  // is shown.
  if (do_hook(kHookSendAction, "%s %s", target, args))
    put_it("* -> %s: %s %s", target, own_nickname(), args);
  pop_message_from(context);
}

void mecmd(const char *, char *args, const char *) {
  if (!args || !*args) {
    say("Usage: /ME <action description>");
    return;
  }
  const char *window_target = get_window_target(0);
  if (!window_target) {
    say("No target, neither channel nor query");
    return;
  }
  // A copy is kept because the send and the hook come before the last use of the name, and the
  // window's own string need not outlive a change of target.
  std::string target = window_target;
  send_ctcp(1, target.c_str(), "ACTION", "%s", args);
  int context = MESSAGE_FROM(target.c_str(), LEVEL_ACTION);
  if (do_hook(kHookSendAction, "%s %s", target.c_str(), args))
    put_it("* %s %s", own_nickname(), args);
  pop_message_from(context);
}

void pingcmd(const char *command, char *args, const char *subargs) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  char buffer[kPingBuffer];
  // Builds a line for ctcp to split again: "bob" at 1700000000 s and 250 us becomes "bob PING
  // 1700000000 250", that is target, request and parameters. The local buffer also gives ctcp text
  // it may cut.
  snprintf(buffer, sizeof buffer, "%s PING %ld %ld", args ? args : "",
           static_cast<long>(now.tv_sec), static_cast<long>(now.tv_usec));
  ctcp(command, buffer, subargs);
}

// ---- Channel commands ---------------------------------------------------------------------------

// JOIN #a,#b keys: the channel record comes with the server's JOIN reply; JOIN alone lists the
// channels.
void e_channel(const char *, char *args, const char *) {
  int context = MESSAGE_FROM(nullptr, LEVEL_OTHER);
  if (args && *args)
    windowcmd_rejoin(0, &args);
  else
    list_channels();
  pop_message_from(context);
}

// INVITE nick #a #b, INVITE #a nick1 nick2, INVITE nick (the window's channel).
void send_invite(const char *command, char *args, const char *) {
  const char *window_channel = get_window_echannel(0);
  const char *default_channel = window_channel ? window_channel : "*";
  const char *nick = nullptr;
  const char *channel = nullptr;
  bool sent = false;
  // nick and channel keep the latest word of their kind, and a line goes out whenever a word finds
  // its partner already there. "nick #a #b" sends on #a and again on #b; "#a nick1 nick2" sends on
  // nick1 and on nick2.
  while (char *word = take_word(&args)) {
    bool completes;
    if (std::strcmp(word, "*") == 0) {
      channel = default_channel;
      completes = nick != nullptr;
    } else if (is_channel(word)) {
      channel = word;
      completes = nick != nullptr;
    } else {
      nick = word;
      completes = channel != nullptr;
    }
    if (completes) {
      send_to_server("%s %s %s", command, nick, channel);
      sent = true;
    }
  }
  // Past this point no pair was formed: the words were all nicknames, all channels, or there were
  // none.
  if (sent) return;
  if (nick && window_channel) {
    send_to_server("%s %s %s", command, nick, window_channel);
  } else if (nick) {
    say("You are not on a channel");
    say("Usage: %s [#channel] nickname", command);
  } else {
    say("Usage: %s [#channel] nickname", command);
  }
}

void send_kick(const char *, char *args, const char *) {
  const char *channel = take_word(&args);
  const char *nick = take_word(&args);
  if (channel && std::strcmp(channel, "*") == 0) channel = get_window_echannel(0);
  // "*" in a window without a channel leaves nothing to kick from.
  if (!channel || !nick) {
    yell("Usage: KICK <channel|*> <nickname> [comment]");
    return;
  }
  // Whatever follows the nickname is the comment, blanks included, converted for the channel's
  // encoding; with none, an empty text is sent.
  send_recoded(channel, args ? args : "", "KICK %s %s", channel, nick);
}

// TOPIC [-] [#chan|*] [text]: "-" clears; text without a channel sets the window channel's.
void e_topic(const char *, char *args, const char *) {
  if (!args) args = const_cast<char *>("");
  bool clear = false;
  if (*args == '-') {
    clear = true;
    args++;
    while (*args == ' ') args++;
  }
  const char *channel;
  // The first word is copied, not cut, because it may turn out to be part of the topic. With
  // "hello world" it is "hello", no channel, and the whole of args must still be there to send.
  std::string first(args, std::strcspn(args, " "));
  if (!first.empty() && first != "*" && !is_channel(first.c_str())) {
    channel = get_window_echannel(0);
    if (!channel) {
      say("You are not on a channel in this window.");
      return;
    }
    send_recoded(channel, args, "TOPIC %s", channel);
    return;
  }
  // Here the first word is a channel, "*" or missing, so it can be cut off and args left at the
  // topic text.
  char *word = take_word(&args);
  channel = word;
  if (!word || std::strcmp(word, "*") == 0) {
    channel = get_window_echannel(0);
    if (!channel) {
      say("You are not on a channel in this window.");
      return;
    }
  }
  // Text sets the topic, and "-" without text sends an empty one, which clears it. With neither,
  // TOPIC goes out without a text parameter, which asks the server for the current topic.
  if ((args && *args) || clear)
    send_recoded(channel, args ? args : "", "TOPIC %s", channel);
  else
    send_to_server("TOPIC %s", channel);
}

// LIST and NAMES [-MIN n] [-MAX n] [-PUBLIC|-PRIVATE|-ALL] [-TOPIC] [-USERS] [-NAME] [-IRCU]
// [#chan|pattern]: the server's replies are filtered by numerics.cc with what is set here.
void funny_stuff(const char *command, char *args, const char *) {
  int min = 0;
  int max = 0;
  // The two lowest bits hold one choice: 0 for all, 1 for public, 2 for private. The bits 4, 16
  // and 32 are independent and add up, so -PUBLIC -TOPIC gives 5.
  int flags = 0;
  bool ircu = false;
  const char *argument = nullptr;
  while (char *word = take_word(&args)) {
    if (!is_flag(word)) {
      argument = word;
      continue;
    }
    std::string name = flag_name(word);
    if (starts_with(name, "I")) {
      ircu = true;
    } else if (starts_with(name, "MA")) {
      // The number is the next word, taken here so that the loop does not mistake it for the
      // argument. A missing or non-numeric value gives 0, which counts as no limit below.
      const char *value = take_word(&args);
      max = value ? std::atoi(value) : 0;
    } else if (starts_with(name, "MI")) {
      const char *value = take_word(&args);
      min = value ? std::atoi(value) : 0;
    } else if (starts_with(name, "A")) {
      flags &= ~3;
    } else if (starts_with(name, "PU")) {
      // Both choice bits are cleared before one is set, so the last of -PUBLIC, -PRIVATE and -ALL
      // wins; without that, -PRIVATE -PUBLIC would leave 3.
      flags = (flags & ~3) | 1;
    } else if (starts_with(name, "PR")) {
      flags = (flags & ~3) | 2;
    } else if (starts_with(name, "T")) {
      flags |= 4;
    } else if (starts_with(name, "U")) {
      flags |= 16;
    } else if (starts_with(name, "N")) {
      flags |= 32;
    } else {
      argument = word;
    }
  }
  // A lone "*" means the window's channel and must be replaced before the pattern test below,
  // which would otherwise take it for a pattern.
  if (argument && std::strcmp(argument, "*") == 0) {
    const char *channel = get_window_echannel(0);
    argument = channel ? channel : "";
  }
  if (!argument) argument = "";
  // A name containing "*" is still sent as a name when it is a channel the user is on; other texts
  // with "*" are patterns.
  if (!std::strchr(argument, '*') || im_on_channel(argument, from_server)) {
    set_server_funny_stuff(from_server, min, max, flags, nullptr);
  } else {
    // A pattern is matched here against every entry; the server is asked for all of them.
    set_server_funny_stuff(from_server, min, max, flags, argument);
    argument = "";
  }
  // The bounds sent are strict, so they are widened by one to include the limits themselves: -MIN
  // 10 -MAX 50 sends ">9,<51". In this form the argument is not sent.
  if (ircu && min) {
    if (max)
      send_to_server("%s >%d,<%d", command, min - 1, max + 1);
    else
      send_to_server("%s >%d", command, min - 1);
  } else if (ircu && max) {
    send_to_server("%s <%d", command, max + 1);
  } else {
    send_to_server("%s %s", command, argument);
  }
}

void deop(const char *, char *, const char *) {
  // Takes the operator mode off the user's own nickname; the arguments are ignored.
  send_to_server("MODE %s -o", own_nickname());
}

// ---- Connection and user commands ---------------------------------------------------------------

void e_nick(const char *, char *args, const char *) {
  if (from_server == -2) {
    say("I can't figure out what server to change your nickname for");
    return;
  }
  // With a nickname the change is requested and nothing is printed here; without one the current
  // and any pending nickname are reported.
  if (char *nick = take_word(&args)) {
    change_server_nickname(from_server, nick);
    return;
  }
  say("Your nickname on server %d is %s", from_server, own_nickname());
  if (const char *pending = get_pending_nickname(from_server))
    say("A nickname change on server %d to %s is pending.", from_server, pending);
}

// AWAY [-ALL|-ONE|--] [message]; an empty message comes back.
void away(const char *, char *args, const char *) {
  if (!args) args = const_cast<char *>("");
  bool all = false;
  // A message that itself starts with "-" or "/" would be read as a flag, which is what "--" is
  // for: "-- -gone" sets "-gone". One flag at most is read.
  if (is_flag(args)) {
    char *end = std::strchr(args, ' ');
    std::string word = end ? std::string(args, end) : std::string(args);
    // For a bare "-" this reads the string's closing NUL, which matches no letter and ends in the
    // unknown flag message.
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[1])));
    if (letter == 'A')
      all = true;
    else if (letter != 'O' && letter != '-') {
      say("AWAY: %s unknown flag", word.c_str());
      return;
    }
    // Without a blank after the flag, args moves to the end of the text, so "-ALL" alone passes an
    // empty message to the valid servers.
    args = end ? end + 1 : args + word.size();
  }
  if (all) {
    for (int refnum = 0; refnum < server_list_size(); refnum++)
      if (is_server_valid(refnum)) set_server_away_message(refnum, args);
  } else {
    set_server_away_message(from_server, args);
  }
  update_all_status();
}

// Callback for the password prompt set up by oper; a null nickname or password is sent as an empty
// word.
void oper_password_received(char *nick, const char *password) {
  send_to_server("OPER %s %s", nick ? nick : "", password ? password : "");
}

void oper(const char *, char *args, const char *) {
  oper_command = 1;
  const char *nick = take_word(&args);
  if (!nick) nick = nickname;
  // A password on the command line is sent at once; otherwise the command returns after setting up
  // the prompt, and the OPER line is left to the callback.
  if (const char *password = take_word(&args))
    send_to_server("OPER %s %s", nick, password);
  else
    add_wait_prompt("Operator Password:", oper_password_received, nick, 1, 0);
}

void e_quit(const char *, char *args, const char *) {
  if (args && *args)
    irc_exit(1, "%s", args);
  else
    irc_exit(1, nullptr);
}

void version(const char *, char *args, const char *) {
  // A named server is asked alone; without a name the client's own details are shown first and
  // then the current server is asked.
  if (char *server = take_word(&args)) {
    send_to_server("VERSION %s", server);
    return;
  }
  say("Client: Quend %s (Commit Id: %ld) (Internal Version: %s)", irc_version,
      static_cast<long>(commit_id), internal_version);
  send_to_server("VERSION");
}

void info(const char *, char *args, const char *) {
  if (!args || !*args) {
    say("zelk: an IRC client with its own scripting language.");
    say("It carries on a long family of IRC clients; thanks to everyone who wrote, tested and");
    say("scripted them over the years, and to the users who kept them alive.");
  }
  send_to_server("INFO %s", args ? args : "");
}

void whois(const char *, char *args, const char *) {
  // The arguments are passed on unsplit, so a server name before the nickname reaches the server
  // as typed.
  send_to_server("WHOIS %s", args && *args ? args : own_nickname());
}

void whowas(const char *, char *args, const char *) {
  const char *nick = take_word(&args);
  if (!nick)
    send_to_server("WHOWAS %s", own_nickname());
  else if (args && *args)
    send_to_server("WHOWAS %s %s", nick, args);
  else
    send_to_server("WHOWAS %s", nick);
}

void squitcmd(const char *, char *args, const char *) {
  const char *server = take_word(&args);
  if (!server) {
    say("Usage: /SQUIT <server> [<reason>]");
    return;
  }
  // The colon makes the reason one parameter even when it contains blanks.
  if (args && *args)
    send_to_server("SQUIT %s :%s", server, args);
  else
    send_to_server("SQUIT %s", server);
}

void e_wallop(const char *, char *args, const char *) {
  int context = MESSAGE_FROM(nullptr, LEVEL_WALLOP);
  send_to_server("WALLOPS :%s", args ? args : "");
  pop_message_from(context);
}

void flush(const char *, char *, const char *) {
  say("Standby, Flushing server output...");
  flush_server(from_server);
  say("Done");
}

// ---- Raw lines ----------------------------------------------------------------------------------

void quotecmd(const char *, char *args, const char *) {
  if (args && *args) send_to_aserver(from_server, "%s", args);
}

// XQUOTE [-SERVER ref] [-URL] [-ALL] text
void xquote(const char *, char *args, const char *) {
  int refnum = from_server;
  bool url = false;
  // Flags are read just at the front: the first word without "-" or "/" starts the text, and later
  // dashes belong to it.
  while (args && is_flag(args)) {
    char *word = take_word(&args);
    std::string name = flag_name(word);
    if (starts_with(name, "S")) {
      const char *desc = take_word(&args);
      refnum = desc ? str_to_servref(desc) : -1;
      if (!is_server_open(refnum)) {
        // Named as the user wrote it: a server that does not exist has no refnum to show.
        say("XQUOTE: Server %s is not connected", desc ? desc : std::to_string(refnum).c_str());
        return;
      }
    } else if (starts_with(name, "U")) {
      url = true;
    } else if (starts_with(name, "A")) {
      // Sends the rest of the line at once and returns, so flags written after -ALL go out as
      // text.
      for (int server = 0; server < server_list_size(); server++)
        if (is_server_registered(server)) send_to_aserver(server, "%s", args ? args : "");
      return;
    }
  }
  if (!args || !*args) return;
  if (url) {
    // Decoded bytes may include a NUL, so their count is carried along and the raw send is used
    // instead of a "%s".
    size_t length = 0;
    char *bytes = transform_string_dyn("-URL", args, 0, &length);
    if (!bytes) {
      yell("XQUOTE -U: Could not urldecode [%s]", args);
      return;
    }
    send_to_aserver_raw(refnum, length, bytes);
    new_free(&bytes);
    return;
  }
  send_to_aserver(refnum, "%s", args);
}

// PRETEND :nick!user@host PRIVMSG #chan :text
void pretend_cmd(const char *, char *args, const char *) {
  if (!is_server_open(from_server)) {
    say("Server %d is not connected", from_server);
    return;
  }
  std::string line = args ? args : "";
  if (line.size() > kPretendLineMax) line.resize(kPretendLineMax);
  // Parsing a line can change from_server, so it is saved and put back for the commands that
  // follow.
  int server = from_server;
  parse_server(line.c_str(), line.size() + 1);
  from_server = server;
}
