// The message router.
#include "message_router.h"

#include <cctype>
#include <cstring>
#include <string>

#include "alloc.h"
#include "dcc.h"
#include "dstring.h"
#include "echo_commands.h"
#include "exec.h"
#include "file_handles.h"
#include "hook.h"
#include "levels.h"
#include "message_crypt.h"
#include "outbound.h"
#include "output.h"
#include "output_context.h"
#include "parse.h"
#include "recode.h"
#include "server.h"
#include "server_session.h"
#include "statement.h"
#include "window.h"
#include "words.h"

namespace {

// The messages of one send_text call that go out together: one protocol line per kind, its
// targets joined by commas.
struct MessageBatch {
  std::string nick_list;
  const char *message = nullptr;  // borrowed from the caller; null while the batch is empty
};

// Indexed by 1 for a channel, plus 2 for notices.
struct BatchKind {
  int hook;
  const char *command;
  const char *format;
  const int *level;
};
const BatchKind batch_kinds[4] = {
    {kHookSendMsg, "PRIVMSG", "*%s*> %s", &LEVEL_MSG},
    {kHookSendPublic, "PRIVMSG", "%s> %s", &LEVEL_PUBLIC},
    {kHookSendNotice, "NOTICE", "-%s-> %s", &LEVEL_NOTICE},
    {kHookSendNotice, "NOTICE", "-%s-> %s", &LEVEL_NOTICE},
};

constexpr size_t kLineMax = 510;     // a protocol line without its CR LF
constexpr size_t kUserHostMax = 74;  // a 10-byte user name, '@' and a 63-byte host name

int send_text_depth = 0;
int redirect_text_depth = 0;

// The SEND_* hook and, unless it suppresses, the local echo, in an output context of the targets;
// a suppressing hook only hides the echo.
void hook_and_echo(const BatchKind &kind, const char *targets, const char *text, int hook) {
  int context = MESSAGE_FROM(targets, *kind.level);
  if (hook && do_hook(kind.hook, "%s %s", targets, text)) put_it(kind.format, targets, text);
  pop_message_from(context);
}

// Sends text to target enciphered with key, in as many lines as it takes: each wire form fits the
// line as the server relays it, and each piece deciphers on its own, so the peer never gets a
// ciphertext cut short.
void send_encrypted(const char *command, const char *target, const char *text, list_stru *key) {
  // The server relays ":nick!user@host COMMAND target :" and the wire form in a line of at most
  // 510 bytes. The host it shows may be longer than the one it told us (a cloak), so a host of
  // the longest name length is counted.
  const char *nick = get_server_nickname(from_server);
  size_t userhost = strlen(get_server_userhost(from_server));
  if (userhost < kUserHostMax) userhost = kUserHostMax;
  size_t prefix = 3 + strlen(nick ? nick : "") + userhost + strlen(command) + strlen(target) + 3;
  size_t room = prefix < kLineMax ? kLineMax - prefix : 0;
  if (room > kCryptWireMax) room = kCryptWireMax;
  while (*text) {
    char *wire = nullptr;
    size_t carried = crypt_msg_part(text, key, room, &wire);
    if (!carried) {
      yell("Could not encrypt the message to %s", target);
      return;
    }
    send_to_server_with_payload(wire, "%s %s", command, target);
    new_free(&wire);
    text += carried;
  }
}

// '@' followed by a number, or by W or L and a number: a script output target.
bool is_script_file_target(const char *target) {
  const char *p = target + 1;
  if (*p == 'W' || *p == 'w' || *p == 'L' || *p == 'l') p++;
  if (!isdigit(static_cast<unsigned char>(*p))) return false;
  while (isdigit(static_cast<unsigned char>(*p))) p++;
  return *p == '\0';
}

bool is_number(const char *text) {
  if (!*text) return false;
  for (; *text; text++)
    if (!isdigit(static_cast<unsigned char>(*text))) return false;
  return true;
}

// One target of send_text. Returns after handling the kinds that go out at once; channels and
// nicks that can share a line are added to their batch.
void route_one(const char *target, const char *text, const char *command, int hook,
               int already_encoded, MessageBatch *batches) {
  char *extra = nullptr;
  const char *recoded = already_encoded ? text : outbound_recode(target, from_server, text, &extra);

  if (*target == '%') {
    text_to_process(target, recoded, 1);
  } else if (*text == '\0' || strcmp(target, "0") == 0) {
    // nothing is sent
  } else if (*target == '@' && (target[1] == 'E' || target[1] == 'e')) {
    // "--" keeps a text that begins with '-' from being read as more XECHO options.
    std::string args = std::string("-W ") + (target + 2) + " -- " + text;
    xechocmd("XECHO", args.data(), nullptr);
  } else if (*target == '@' && is_script_file_target(target)) {
    target_file_write(target, text);
  } else if (*target == '"') {
    send_to_server("%s", text);
  } else if (*target == '/') {
    std::string statement = std::string(target) + " " + text;
    parse_statement(statement.c_str(), 0, nullptr);
  } else if (*target == '=') {
    const char *nick = target + 1;
    if (is_number(nick) || dcc_chat_active(nick)) {
      int saved = from_server;
      from_server = -2;
      dcc_chat_transmit(nick, recoded, text, command, hook);
      from_server = saved;
      set_server_sent_nick(from_server, target);
    } else {
      yell("No DCC CHAT connection open to %s", nick);
    }
  } else if (*target == '-' && strchr(target, '/')) {
    const char *slash = strchr(target, '/');
    std::string server_part(target + 1, slash);
    int refnum = str_to_servref(server_part.c_str());
    if (refnum < 0)
      yell("Unknown server [%s] in target", server_part.c_str());
    else
      send_text(refnum, slash + 1, text, command, hook ? -1 : 0, already_encoded);
  } else if (get_server_doing_notice(from_server) == 1) {
    say("You cannot send a message from within ON NOTICE");
  } else {
    int notices =
        (command && strcmp(command, "NOTICE") == 0) || get_server_doing_privmsg(from_server) == 1;
    int index = (is_channel(target) ? 1 : 0) + (notices ? 2 : 0);
    const BatchKind &kind = batch_kinds[index];
    if (list_stru *key = is_crypted(target, from_server, nullptr)) {
      hook_and_echo(kind, target, text, hook);
      send_encrypted(kind.command, target, recoded, key);
      set_server_sent_nick(from_server, target);
    } else if (strcmp(recoded, text) != 0) {
      // A text recoded for this target cannot share a line with the others.
      hook_and_echo(kind, target, text, hook);
      send_to_server_with_payload(recoded, "%s %s", kind.command, target);
      set_server_sent_nick(from_server, target);
    } else {
      MessageBatch &batch = batches[index];
      if (index == 0) set_server_sent_nick(from_server, target);
      if (!batch.nick_list.empty()) batch.nick_list += ',';
      batch.nick_list += target;
      if (!batch.message) batch.message = text;
    }
  }
  new_free(&extra);
}

}  // namespace

void send_text(int server, const char *nick_list, const char *text, const char *command, int hook,
               int already_encoded) {
  if (!nick_list || !text) return;
  if (hook == -1) {
    hook = 1;
  } else if (send_text_depth >= 2) {
    return;
  } else if (send_text_depth == 1) {
    hook = 0;
  }
  send_text_depth++;
  int saved_server = from_server;
  from_server = server;
  int saved_display = swap_window_display(hook);
  if (command && strcmp(command, "MSG") == 0) command = "PRIVMSG";

  MessageBatch batches[4];

  std::string list(nick_list);
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    if (comma == std::string::npos) comma = list.size();
    std::string target = list.substr(start, comma - start);
    if (!target.empty()) route_one(target.c_str(), text, command, hook, already_encoded, batches);
    start = comma + 1;
  }

  for (int i = 0; i < 4; i++) {
    const MessageBatch &batch = batches[i];
    if (!batch.message) continue;
    hook_and_echo(batch_kinds[i], batch.nick_list.c_str(), batch.message, hook);
    send_to_server_with_payload(batch.message, "%s %s", batch_kinds[i].command,
                                batch.nick_list.c_str());
  }

  swap_window_display(saved_display);
  send_text_depth--;
  from_server = saved_server;
}

int redirect_text(int server, const char *nick_list, const char *text, const char *command,
                  int hook) {
  int saved_server = from_server;
  from_server = server;
  if (redirect_text_depth == 0) {
    redirect_text_depth++;
    if (do_hook(kHookRedirect, "%s %s", nick_list ? nick_list : "", text ? text : ""))
      send_text(server, nick_list, text, command, hook, 0);
    redirect_text_depth--;
  }
  from_server = saved_server;
  if (!nick_list) return 0;
  return strcmp(nick_list, "0") == 0 || *nick_list == '/' || *nick_list == '@';
}

void send_to_channel_first(const char *, char *args, const char *) {
  const char *target = get_window_echannel(0);
  if (!target) target = get_window_target(0);
  if (!target) return;
  send_text(from_server, target, args ? args : "", nullptr, 1, 0);
}

void send_to_query_first(const char *, char *args, const char *) {
  send_text(from_server, get_window_target(0), args ? args : "", nullptr, 1, 0);
}

void redirect(const char *, char *args, const char *subargs) {
  char *rest = nullptr;
  char *word = args ? universal_next_arg_count(args, &rest, 1, 1, 1, "\"") : nullptr;
  if (!word) {
    say("%s", "Usage: /REDIRECT <nick|channel|=dcc|%process|/command|@filedescriptor|\"|0> <cmd>");
    return;
  }
  int server = from_server;
  if (server == -2) {
    say("You may not use /REDIRECT here.");
    return;
  }
  std::string target = word;
  if (target == "*") {
    const char *channel = get_window_echannel(0);
    if (!channel) {
      say("Must be on a channel to redirect to '*'");
      return;
    }
    target = channel;
  }
  if (is_me(server, target.c_str())) {
    say("You may not redirect output to yourself");
    return;
  }
  if (target[0] == '=' && !is_number(target.c_str() + 1) && !dcc_chat_active(target.c_str() + 1)) {
    say("You don't have an active DCC CHAT to %s", target.c_str() + 1);
    return;
  }
  // The server is held here: the commands may change from_server, and the marker has to end the
  // redirection where it began.
  set_server_redirect(server, target.c_str());
  set_server_sent(server, 0);
  parse_block(rest ? rest : "", subargs ? subargs : "", 0);
  if (get_server_sent(server))
    send_to_aserver(server, "***%s", target.c_str());
  else
    set_server_redirect(server, nullptr);
}

void e_privmsg(const char *command, char *args, const char *) {
  const char *name = command;
  if (strcmp(command, "MSG") == 0) command = "PRIVMSG";
  char *rest = nullptr;
  char *word = args ? universal_next_arg_count(args, &rest, 1, 1, 1, "\"") : nullptr;
  if (!word) {
    say("Usage: /%s <[=]nickname|channel|*> <text>", name);
    return;
  }
  std::string target = word;
  if (target == ".") {
    const char *sent = get_server_sent_nick(from_server);
    if (!sent) {
      say("You have not sent a message to anyone yet.");
      return;
    }
    target = sent;
  } else if (target == ",") {
    const char *received = get_server_recv_nick(from_server);
    if (!received) {
      say("You have not received a message from anyone yet.");
      return;
    }
    target = received;
  } else if (target == "*") {
    const char *channel = get_window_echannel(0);
    target = channel ? channel : "0";
  }
  std::string text = rest ? rest : "";
  send_text(from_server, target.c_str(), text.c_str(), command, get_window_display(), 0);
  set_server_sent_body(from_server, text.c_str());
}
