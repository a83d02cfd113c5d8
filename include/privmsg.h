// privmsg.h: the inbound PRIVMSG and NOTICE handlers, which carry the client's main traffic. Each
// hands embedded CTCPs to the CTCP layer, works out what kind of message it is (public in a
// channel, private, to a group, a server notice), applies the ignore rules, raises the hooks from
// the general to the specific one inside an output context naming the channel or nick and the
// level, and shows the default line when no hook suppressed it. While a handler runs, the
// server's doing-privmsg or doing-notice flag is set, which the message router reads.
//
// Parsing the line is parse.h's, CTCP handling ctcp.h's, the ignore rules ignore.h's, the channel
// facts channels.h's and channel_windows.h's; choosing the window is the output layer's.
//
// Engine thread only.
#ifndef ZELK_PRIVMSG_H
#define ZELK_PRIVMSG_H

// The inbound handlers of PRIVMSG and NOTICE (signature of parse.h's InboundHandler): ArgList[0]
// is the target, the rest is the text. A line without target or text goes to rfc1459_odd. The
// arguments may be cut up in place; nothing is kept.
void p_privmsg(const char *from, const char *comm, char **ArgList);
void p_notice(const char *from, const char *comm, char **ArgList);

// Parses what follows "Received KILL message for " in a server notice (victim, "From" killer,
// optional "Path:" path, reason) and raises the KILL hook with `server` and those parts. Returns 1
// when the hook suppressed the notice; 0 otherwise, also when the text is ill-formed (that is
// yelled). target names the output context. Nothing is kept.
int p_killmsg(const char *server, const char *target, const char *text);

#endif
