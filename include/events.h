// events.h: the inbound handlers of the channel and user events of the command table (parse.h):
// membership, modes and topics, invitations, KILL, WALLOPS, SILENCE, the PING/PONG exchange and
// ERROR. Each raises its hook and shows a default line unless the hook suppresses it.
//
// So far only what a connection needs to stay up exists: PING and ERROR.
// Engine thread only; called by the parser while a line is dispatched.
#ifndef ZELK_EVENTS_H
#define ZELK_EVENTS_H

// Handlers in the parser's signature: the sender ("" without prefix), the command word and the
// null-terminated arguments, which they may join in place (PasteArgs).

// PING token: raises PING ("%s %s": sender, the arguments joined) and unless suppressed answers
// "PONG" with them.
void p_ping(const char *from, const char *comm, char **ArgList);
// ERROR text (also "ERROR:"): raises ERROR ("%s %s": sender, text) and unless suppressed says
// them; a sender that is missing or does not begin with a letter or digit is shown as "*".
void p_error(const char *from, const char *comm, char **ArgList);

#endif
