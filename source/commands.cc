// The built-in command table and the commands that only pass a line on to the server.
#include "commands.h"

#include <cstring>

#include "alloc.h"
#include "control.h"
#include "debuglog.h"
#include "echo_commands.h"
#include "hook.h"
#include "ignore.h"
#include "keys.h"
#include "lastlog.h"
#include "load.h"
#include "logfiles.h"
#include "message_router.h"
#include "output.h"
#include "queue.h"
#include "recode.h"
#include "runtime_stack.h"
#include "server.h"
#include "server_commands.h"
#include "server_msg_commands.h"
#include "statement.h"
#include "symbol_table.h"
#include "timer.h"
#include "vars.h"
#include "wait_commands.h"
#include "window.h"
#include "window_command.h"
#include "words.h"
#include "xdebug.h"

CommandsOutside commands_outside = {send_to_server, send_to_server_with_payload};

namespace {

constexpr int kHookUnknownCommand = 1092;

// The rows whose commands are not there yet answer as a word that names no command does, so a
// script cannot tell a missing command from a silent success.
void unbuilt_command(const char *command, char *args, const char *) {
  const char *text = args ? args : "";
  if (get_int_var(DISPATCH_UNKNOWN_COMMANDS_VAR)) {
    commands_outside.send("%s %s", command, text);
    return;
  }
  if (do_hook(kHookUnknownCommand, "%s%s %s", "", command, text))
    say("Unknown command: %s", command);
}

struct IrcCommand {
  const char *name;
  BuiltinCommand handler;
};

// In ASCII order of the names; the end row keeps the do-nothing handler.
// clang-format off
const IrcCommand irc_command[] = {
    {"", send_to_channel_first},
    {"#", commentcmd},
    {":", commentcmd},
    {"ABORT", unbuilt_command},
    {"ADMIN", send_comm},
    {"ALIAS", unbuilt_command},
    {"ASSIGN", unbuilt_command},
    {"AWAY", away},
    {"BEEP", unbuilt_command},
    {"BIND", bindcmd},
    {"BLESS", unbuilt_command},
    {"BOTMODE", unbuilt_command},
    {"BREAK", breakcmd},
    {"CALL", unbuilt_command},
    {"CD", unbuilt_command},
    {"CHANNEL", e_channel},
    {"CLEAR", e_clear},
    {"COMMENT", commentcmd},
    {"CONNECT", send_comm},
    {"CONTINUE", continuecmd},
    {"CTCP", ctcp},
    {"DEBUGLOG", debuglogcmd},
    {"DEFER", defercmd},
    {"DEOP", deop},
    {"DESCRIBE", describe},
    {"DIE", send_comm},
    {"DISCONNECT", disconnectcmd},
    {"DO", docmd},
    {"DUMP", unbuilt_command},
    {"ECHO", echocmd},
    {"ENCODING", encoding},
    {"ENCRYPT", unbuilt_command},
    {"EVAL", evalcmd},
    {"EXEC", unbuilt_command},
    {"EXIT", e_quit},
    {"FE", fe},
    {"FEC", fe},
    {"FLUSH", flush},
    {"FOR", forcmd},
    {"FOREACH", foreach},
    {"HOOK", unbuilt_command},
    {"HOSTNAME", unbuilt_command},
    {"IF", ifcmd},
    {"IGNORE", ignore},
    {"INFO", info},
    {"INPUT", inputcmd},
    {"INPUT_CHAR", inputcmd},
    {"INVITE", send_invite},
    {"ISON", unbuilt_command},
    {"JOIN", e_channel},
    {"KICK", send_kick},
    {"KILL", send_2comm},
    {"KNOCK", send_channel_com},
    {"LASTLOG", lastlog},
    {"LICENSE", unbuilt_command},
    {"LINKS", send_comm},
    {"LIST", funny_stuff},
    {"LOAD", load},
    {"LOCAL", localcmd},
    {"LOG", logcmd},
    {"LUSERS", send_comm},
    {"MAP", send_comm},
    {"ME", mecmd},
    {"MESG", extern_write},
    {"MODE", send_channel_com},
    {"MOTD", send_comm},
    {"MSG", e_privmsg},
    {"NAMES", funny_stuff},
    {"NICK", e_nick},
    {"NOTE", send_comm},
    {"NOTICE", e_privmsg},
    {"NOTIFY", unbuilt_command},
    {"ON", oncmd},
    {"OPER", oper},
    {"PACKAGE", packagecmd},
    {"PARSEKEY", parsekeycmd},
    {"PART", send_2comm},
    {"PAUSE", unbuilt_command},
    {"PING", pingcmd},
    {"POP", unbuilt_command},
    {"PRETEND", pretend_cmd},
    {"PUSH", unbuilt_command},
    {"QUERY", query},
    {"QUEUE", queuecmd},
    {"QUIT", e_quit},
    {"QUOTE", quotecmd},
    {"RBIND", rbindcmd},
    {"RECONNECT", reconnectcmd},
    {"REDIRECT", redirect},
    {"REHASH", send_comm},
    {"REPEAT", repeatcmd},
    {"RESTART", send_comm},
    {"RETURN", returncmd},
    {"RPING", send_comm},
    {"SAY", send_to_channel_first},
    {"SEND", send_to_query_first},
    {"SENDLINE", sendlinecmd},
    {"SERVER", servercmd},
    {"SERVLIST", send_comm},
    {"SET", setcmd},
    {"SETENV", unbuilt_command},
    {"SHIFT", unbuilt_command},
    {"SHOOK", shookcmd},
    {"SILENCE", send_comm},
    {"SLEEP", unbuilt_command},
    {"SQUERY", send_2comm},
    {"SQUIT", squitcmd},
    {"STACK", unbuilt_command},
    {"STATS", send_comm},
    {"STUB", unbuilt_command},
    {"SUBPACKAGE", subpackagecmd},
    {"SWITCH", switchcmd},
    {"TIME", send_comm},
    {"TIMER", timercmd},
    {"TOPIC", e_topic},
    {"TRACE", send_comm},
    {"TYPE", typecmd},
    {"UNCLEAR", e_clear},
    {"UNLESS", ifcmd},
    {"UNLOAD", unbuilt_command},
    {"UNSHIFT", unbuilt_command},
    {"UNTIL", whilecmd},
    {"UPING", send_comm},
    {"USERHOST", unbuilt_command},
    {"USERIP", unbuilt_command},
    {"USLEEP", unbuilt_command},
    {"USRIP", unbuilt_command},
    {"VERSION", version},
    {"WAIT", waitcmd},
    {"WALLCHOPS", send_2comm},
    {"WALLOPS", e_wallop},
    {"WHICH", load},
    {"WHILE", whilecmd},
    {"WHO", unbuilt_command},
    {"WHOIS", whois},
    {"WHOWAS", whowas},
    {"WINDOW", windowcmd},
    {"XDEBUG", xdebugcmd},
    {"XECHO", xechocmd},
    {"XEVAL", xevalcmd},
    {"XQUOTE", xquote},
    {"XTYPE", xtypecmd},
    {nullptr, commentcmd},
};
// clang-format on

// The first word of *args (cut off in place, *args moved past it); null when there is none.
char *take_word(char **args) {
  return universal_next_arg_count(*args, args, 1, 0, 0, "\"");
}

// The current window's channel, or "*" when it has none.
const char *window_channel_or_star() {
  const char *channel = get_window_echannel(0);
  return channel ? channel : "*";
}

}  // namespace

void init_commands() {
  for (const IrcCommand *row = irc_command; row->name; row++)
    add_builtin_cmd_alias(row->name, row->handler);
}

// ---- Handlers -----------------------------------------------------------------------------------

void send_comm(const char *command, char *args, const char *) {
  if (args && *args)
    commands_outside.send("%s %s", command, args);
  else
    commands_outside.send("%s", command);
}

// KILL nick reason / PART #chan reason / PART * reason
void send_2comm(const char *command, char *args, const char *) {
  char *rest = args;
  const char *target = take_word(&rest);
  if (!target || !*target || !strcmp(target, "*")) target = window_channel_or_star();
  if (!rest || !*rest) {
    commands_outside.send("%s %s", command, target);
    return;
  }
  char *scratch = nullptr;
  const char *recoded = outbound_recode(target, from_server, rest, &scratch);
  commands_outside.send_with_payload(recoded, "%s %s", command, target);
  new_free(&scratch);
}

// MODE #chan +o nick / MODE * +i / KNOCK #chan
void send_channel_com(const char *command, char *args, const char *) {
  char *rest = args;
  const char *channel = take_word(&rest);
  if (!channel) {
    yell("Usage: %s <*|#channel> [arguments]", command);
    return;
  }
  if (!strcmp(channel, "*")) {
    channel = get_window_echannel(0);
    if (!channel) {
      say("%s * is not valid since you are not on a channel", command);
      return;
    }
  }
  commands_outside.send("%s %s %s", command, channel, rest ? rest : "");
}

void commentcmd(const char *, char *, const char *) {}
