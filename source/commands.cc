// The built-in command table and the commands that only pass a line on to the server.
#include "commands.h"

#include <cstring>

#include "alias.h"
#include "alloc.h"
#include "control.h"
#include "debuglog.h"
#include "echo_commands.h"
#include "exec.h"
#include "hook.h"
#include "ignore.h"
#include "keys.h"
#include "lastlog.h"
#include "load.h"
#include "logfiles.h"
#include "message_crypt.h"
#include "message_router.h"
#include "misc_commands.h"
#include "notify.h"
#include "output.h"
#include "queue.h"
#include "recode.h"
#include "runtime_stack.h"
#include "server.h"
#include "server_commands.h"
#include "server_msg_commands.h"
#include "server_queues.h"
#include "stack.h"
#include "statement.h"
#include "symbol_table.h"
#include "timer.h"
#include "vars.h"
#include "wait_commands.h"
#include "who.h"
#include "window.h"
#include "window_command.h"
#include "word_stack.h"
#include "words.h"
#include "xdebug.h"

// The handlers below send through these two pointers instead of calling the server functions
// directly, so replacing an entry redirects their output. The initializers follow the order of the
// struct's fields.
CommandsOutside commands_outside = {send_to_server, send_to_server_with_payload};

namespace {

// One row of the table. Names may share a handler, which receives the command name as its first
// argument; that is how send_comm() can serve ADMIN, LINKS and STATS alike.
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
    {"ABORT", abortcmd},
    {"ADMIN", send_comm},
    {"ALIAS", aliascmd},
    {"ASSIGN", assigncmd},
    {"AWAY", away},
    {"BEEP", beepcmd},
    {"BIND", bindcmd},
    {"BLESS", blesscmd},
    {"BOTMODE", botmodecmd},
    {"BREAK", breakcmd},
    {"CALL", e_call},
    {"CD", cd},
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
    {"DUMP", dumpcmd},
    {"ECHO", echocmd},
    {"ENCODING", encoding},
    {"ENCRYPT", encrypt_cmd},
    {"EVAL", evalcmd},
    {"EXEC", execcmd},
    {"EXIT", e_quit},
    {"FE", fe},
    {"FEC", fe},
    {"FLUSH", flush},
    {"FOR", forcmd},
    {"FOREACH", foreach},
    {"HOOK", hookcmd},
    {"HOSTNAME", e_hostname},
    {"IF", ifcmd},
    {"IGNORE", ignore},
    {"INFO", info},
    {"INPUT", inputcmd},
    {"INPUT_CHAR", inputcmd},
    {"INVITE", send_invite},
    {"ISON", isoncmd},
    {"JOIN", e_channel},
    {"KICK", send_kick},
    {"KILL", send_2comm},
    {"KNOCK", send_channel_com},
    {"LASTLOG", lastlog},
    {"LICENSE", license},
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
    {"NOTIFY", notify},
    {"ON", oncmd},
    {"OPER", oper},
    {"PACKAGE", packagecmd},
    {"PARSEKEY", parsekeycmd},
    {"PART", send_2comm},
    {"PAUSE", e_pause},
    {"PING", pingcmd},
    {"POP", pop_cmd},
    {"PRETEND", pretend_cmd},
    {"PUSH", push_cmd},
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
    {"SETENV", setenvcmd},
    {"SHIFT", shift_cmd},
    {"SHOOK", shookcmd},
    {"SILENCE", send_comm},
    {"SLEEP", sleepcmd},
    {"SQUERY", send_2comm},
    {"SQUIT", squitcmd},
    {"STACK", stackcmd},
    {"STATS", send_comm},
    {"STUB", stubcmd},
    {"SUBPACKAGE", subpackagecmd},
    {"SWITCH", switchcmd},
    {"TIME", send_comm},
    {"TIMER", timercmd},
    {"TOPIC", e_topic},
    {"TRACE", send_comm},
    {"TYPE", typecmd},
    {"UNCLEAR", e_clear},
    {"UNLESS", ifcmd},
    {"UNLOAD", unloadcmd},
    {"UNSHIFT", unshift_cmd},
    {"UNTIL", whilecmd},
    {"UPING", send_comm},
    {"USERHOST", userhostcmd},
    {"USERIP", useripcmd},
    {"USLEEP", usleepcmd},
    {"USRIP", usripcmd},
    {"VERSION", version},
    {"WAIT", waitcmd},
    {"WALLCHOPS", send_2comm},
    {"WALLOPS", e_wallop},
    {"WHICH", load},
    {"WHILE", whilecmd},
    {"WHO", whocmd},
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
  // The result is never null, so send_2comm() can pass it straight to a %s.
  return channel ? channel : "*";
}

}  // namespace

void init_commands() {
  // The loop ends at the null name, so that row must stay last. The first row does not end it: its
  // name is an empty string, not a null pointer.
  for (const IrcCommand *row = irc_command; row->name; row++)
    add_builtin_cmd_alias(row->name, row->handler);
}

// ---- Handlers -----------------------------------------------------------------------------------

void send_comm(const char *command, char *args, const char *) {
  // Without arguments the command goes out alone, with no trailing space behind it.
  if (args && *args)
    commands_outside.send("%s %s", command, args);
  else
    commands_outside.send("%s", command);
}

// KILL nick reason / PART #chan reason / PART * reason
void send_2comm(const char *command, char *args, const char *) {
  char *rest = args;
  // The word is cut off inside the caller's args buffer, so target points into that buffer and
  // rest to what follows.
  const char *target = take_word(&rest);
  // A missing, empty or "*" target stands for the current window's channel: PART without arguments
  // in a window on #foo sends "PART #foo".
  if (!target || !*target || !strcmp(target, "*")) target = window_channel_or_star();
  if (!rest || !*rest) {
    commands_outside.send("%s %s", command, target);
    return;
  }
  // outbound_recode() may return text that lives in scratch, so scratch is freed only after the
  // send.
  char *scratch = nullptr;
  const char *recoded = outbound_recode(target, from_server, rest, &scratch);
  // The reason travels apart from the format arguments. For KILL with "bob go away" the format
  // yields "KILL bob" and the payload is "go away" in its recoded form.
  commands_outside.send_with_payload(recoded, "%s %s", command, target);
  new_free(&scratch);
}

// MODE #chan +o nick / MODE * +i / KNOCK #chan
void send_channel_com(const char *command, char *args, const char *) {
  char *rest = args;
  const char *channel = take_word(&rest);
  // Unlike in send_2comm(), a missing channel is an error here and does not default to the current
  // one; the user has to type "*" for that.
  if (!channel) {
    yell("Usage: %s <*|#channel> [arguments]", command);
    return;
  }
  if (!strcmp(channel, "*")) {
    // Asks for the channel directly and not through window_channel_or_star(), because having no
    // channel must stop the command instead of sending a literal "*".
    channel = get_window_echannel(0);
    if (!channel) {
      say("%s * is not valid since you are not on a channel", command);
      return;
    }
  }
  // rest may be null when nothing follows the channel, and %s needs a string. MODE with "* +i" in
  // a window on #foo sends "MODE #foo +i".
  commands_outside.send("%s %s %s", command, channel, rest ? rest : "");
}

// Serves "#", ":" and COMMENT, whose text is dropped, and fills the handler slot of the table's
// end row.
void commentcmd(const char *, char *, const char *) {}
