// message_router.h: the one road by which text is sent to destinations: MSG, NOTICE, SAY, SEND,
// typed text without a command, CTCPs and redirected output all end in send_text, which decides
// per target whether it is a child process, a window, the server itself, a command, a DCC peer, a
// target on another server or a channel or nick. Messages to channels and nicks raise
// SEND_MSG, SEND_PUBLIC or SEND_NOTICE, are echoed, recoded for their target and batched: one
// PRIVMSG or NOTICE per kind with a comma-separated target list.
//
// Building and writing the protocol line is outbound.h's, recoding recode.h's, running a command
// target statement.h's.
//
// Engine thread only. A SEND_* hook may send again: the second level sends without hooks, a third
// is dropped.
#ifndef ZELK_MESSAGE_ROUTER_H
#define ZELK_MESSAGE_ROUTER_H

// Sends text to each of the comma-separated targets of nick_list on server. command is "PRIVMSG",
// "NOTICE", "MSG" (as "PRIVMSG") or null (PRIVMSG, but NOTICE while the server handles an
// incoming PRIVMSG); hook 1 raises the SEND_* hooks and echoes, 0 sends silently (output display
// off meanwhile), -1 as 1 and past the recursion guard; already_encoded skips recoding. A null
// list or text does nothing. Nothing is kept.
void send_text(int server, const char *nick_list, const char *text, const char *command, int hook,
               int already_encoded);
// For a server whose output is redirected: unless a redirection is already being sent, raises
// REDIRECT ("%s %s": targets, text) and unless it suppresses sends the text with send_text.
// Returns 1 when the targets are "0" or begin with '/' or '@', else 0. Nothing is kept.
int redirect_text(int server, const char *nick_list, const char *text, const char *command,
                  int hook);

// The command handlers (commands.h signature; nothing is kept). Text typed without a command
// character and SAY: to the current window's channel, else its query target.
void send_to_channel_first(const char *command, char *args, const char *subargs);
// SEND: to the current window's query target (else its channel).
void send_to_query_first(const char *command, char *args, const char *subargs);
// MSG and NOTICE <target> <text>: the target "." is the last nick a message went to, "," the
// last one a message came from, "*" the current channel.
void e_privmsg(const char *command, char *args, const char *subargs);
// REDIRECT <target> <commands>: runs the commands with the current server's output going to the
// target, until the server has answered what they sent (or at once when they sent nothing).
void redirect(const char *command, char *args, const char *subargs);

#endif
