// events.h: the inbound handlers of the channel and user events of the command table (parse.h):
// membership (JOIN, PART, KICK, QUIT, NICK), modes and topics, invitations, KILL, WALLOPS,
// SILENCE, the PING/PONG exchange and ERROR. Each keeps the channel records (channels.h) and the
// server's session in step, applies the ignore rules, raises its hooks and shows its line unless a
// hook suppresses it. A line that lacks a required argument goes to rfc1459_odd unchanged.
//
// PRIVMSG and NOTICE are privmsg.h's, numeric replies numerics.h's.
// Engine thread only; called by the parser while a line is dispatched.
#ifndef ZELK_EVENTS_H
#define ZELK_EVENTS_H

// Handlers in the parser's signature: the sender ("" without prefix), the command word and the
// null-terminated arguments, which they may cut up or join in place (PasteArgs). from_server,
// FromUserHost describe the line.

// JOIN channel (a 0x07 and 'o'/'v' letters after the name mark status): adds the channel (ours,
// then asks for its modes) or the nick, then JOIN and "%s (%s) has joined channel %s%s".
void p_join(const char *from, const char *comm, char **ArgList);
// PART channel [reason]: PART and its line, then the channel or the nick is removed (even when
// ignored).
void p_part(const char *from, const char *comm, char **ArgList);
// KICK channel victim [comment]: KICK and its line; our own kick removes the channel.
void p_kick(const char *from, const char *comm, char **ArgList);
// QUIT [reason]: CHANNEL_SIGNOFF per channel, SIGNOFF and "Signoff: %s (%s)", then the nick
// leaves every channel of the server.
void p_quit(const char *from, const char *comm, char **ArgList);
// NICK new: our own change is accepted first; CHANNEL_NICK per channel, NICKNAME and its line,
// then the nick is renamed in every channel.
void p_nick(const char *from, const char *comm, char **ArgList);
// MODE target modes...: MODE_STRIPPED per letter under SET MODE_STRIPPER, MODE and its line, then
// the channel's or our user modes change.
void p_mode(const char *from, const char *comm, char **ArgList);
// TOPIC channel topic: TOPIC and its line (the stored topic is not touched).
void p_topic(const char *from, const char *comm, char **ArgList);
// INVITE invitee channel: remembers the channel and inviter; INVITE and its line.
void p_invite(const char *from, const char *comm, char **ArgList);
// KILL victim [reason]: our own kill raises DISCONNECT (a server's is a rejection); the kill of
// another user is that user's signoff.
void p_kill(const char *from, const char *comm, char **ArgList);
// WALLOPS text (also "OPERWALL - text"): OPERWALL, WALLOP and "!%s%s! %s".
void p_wallops(const char *from, const char *comm, char **ArgList);
// SILENCE +mask or -mask: SILENCE and its line.
void p_silence(const char *from, const char *comm, char **ArgList);
// PING token: raises PING ("%s %s": sender, the arguments joined) and unless suppressed answers
// "PONG" with them.
void p_ping(const char *from, const char *comm, char **ArgList);
// PONG server text: first offered to the server's waits and redirect, then PONG and its line.
void p_pong(const char *from, const char *comm, char **ArgList);
// RPONG me remote milliseconds sent-time: the "Pingtime" line.
void p_rpong(const char *from, const char *comm, char **ArgList);
// ERROR text (also "ERROR:"): raises ERROR ("%s %s": sender, text) and unless suppressed says
// them; a sender that is missing or does not begin with a letter or digit is shown as "*".
void p_error(const char *from, const char *comm, char **ArgList);

#endif
