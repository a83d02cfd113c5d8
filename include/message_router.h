// message_router.h: the one road by which text is sent to destinations: MSG, NOTICE, SAY, SEND,
// typed text without a command, CTCPs and redirected output all end in send_text, which decides
// per target whether it is a process, a script target, the server, a command, a DCC peer or a
// channel or nick.
//
// So far only the entry point the statement runner needs exists, and it cannot send yet: the
// protocol side is not there.
//
// Engine thread only.
#ifndef ZELK_MESSAGE_ROUTER_H
#define ZELK_MESSAGE_ROUTER_H

// Sends text to each of the comma-separated targets of nick_list on server. command is "PRIVMSG",
// "NOTICE", "MSG" or null; hook 1 raises the SEND_* hooks and echoes, 0 sends silently;
// already_encoded skips recoding. Nothing is kept. Until sending exists, the user is told that the
// text (when not null) could not be sent.
void send_text(int server, const char *nick_list, const char *text, const char *command, int hook,
               int already_encoded);
// Sends the text to a redirection target of server with command (PRIVMSG or NOTICE; null: the
// usual one for the target) unless ON REDIRECT suppresses it (hook non-zero raises it). Non-zero
// when the line went there instead of being shown. Nothing is kept.
int redirect_text(int server, const char *target, const char *text, const char *command, int hook);

#endif
