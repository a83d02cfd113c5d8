// server_msg_commands.h: the built-in commands that turn a request into protocol lines for the
// current server, with a little local logic each (defaults from the current window, flags, usage
// messages, local echoes): JOIN, INVITE, KICK, TOPIC, LIST, NAMES, NICK, AWAY, OPER, WHOIS,
// QUOTE, XQUOTE, ME, DESCRIBE, PRETEND and the like, and QUIT/EXIT.
//
// The generic pass-through commands are commands.h's; MSG, NOTICE and SAY go through the message
// router; the channel state that a JOIN brings is the JOIN handler's.
//
// Every handler takes (command word, argument text, the caller's $* or null) and may cut up the
// argument text in place. Engine thread only.
#ifndef ZELK_SERVER_MSG_COMMANDS_H
#define ZELK_SERVER_MSG_COMMANDS_H

// CTCP, DESCRIBE, ME and PING send through send_ctcp (ctcp.h); every other handler sends its line
// through send_to_server (nothing without a server).
void away(const char *command, char *args, const char *subargs);
void ctcp(const char *command, char *args, const char *subargs);
void describe(const char *command, char *args, const char *subargs);
void mecmd(const char *command, char *args, const char *subargs);
void pingcmd(const char *command, char *args, const char *subargs);
void e_channel(const char *command, char *args, const char *subargs);
void send_invite(const char *command, char *args, const char *subargs);
void send_kick(const char *command, char *args, const char *subargs);
void e_topic(const char *command, char *args, const char *subargs);
void funny_stuff(const char *command, char *args, const char *subargs);
void deop(const char *command, char *args, const char *subargs);
void e_nick(const char *command, char *args, const char *subargs);
void oper(const char *command, char *args, const char *subargs);
// The answer of OPER's password prompt: data is the operator nick.
void oper_password_received(char *nick, const char *password);
// QUIT and EXIT [reason]: ends the client with the reason as the quit message, or with none.
void e_quit(const char *command, char *args, const char *subargs);
void version(const char *command, char *args, const char *subargs);
void info(const char *command, char *args, const char *subargs);
void whois(const char *command, char *args, const char *subargs);
void whowas(const char *command, char *args, const char *subargs);
void squitcmd(const char *command, char *args, const char *subargs);
void e_wallop(const char *command, char *args, const char *subargs);
void flush(const char *command, char *args, const char *subargs);
void quotecmd(const char *command, char *args, const char *subargs);
void xquote(const char *command, char *args, const char *subargs);
void pretend_cmd(const char *command, char *args, const char *subargs);

#endif
