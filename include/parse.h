// parse.h: the incoming line parser. It turns one line received from an IRC server into a call of
// the handler for its command: the line is offered to the RAW_IRC hook, optionally mangled, split
// into message tags, sender prefix, command word and at most 20 arguments, and dispatched to
// numbered_command (numerics.h) for a number, through the table rfc1459 for a named command, or
// to rfc1459_odd for anything the client does not handle. Also the small helpers every inbound
// handler shares (PasteArgs, is_channel, is_target_channel_wall) and the repair of inbound bytes
// into valid UTF-8 (rfc1459_any_to_utf8).
//
// Reading lines off the server's descriptor is the server input's; what each command does is its
// handler's module (PRIVMSG and NOTICE, numerics, channel and user events).
//
// Engine thread only.
#ifndef ZELK_PARSE_H
#define ZELK_PARSE_H

#include <cstddef>

// The mangle mask (display_line.h) applied to every line from a server before it is parsed; set
// by SET MANGLE_INBOUND. 0 = no mangling.
extern int inbound_line_mangler;

// The line being dispatched: its message-tag text (after '@', up to the first blank) and the
// user@host part of its sender (after the first '!'). Both are "" (never null) when the line has
// none, before the first line and between lines. Borrowed: a reader that needs either after the
// dispatch copies it.
extern char *Tags;
extern char *FromUserHost;

// Every inbound handler: the sender ("" when the line had no prefix), the command word, and the
// arguments (at most 20, null-terminated). The words point into the parser's private copy of the
// line, so a handler may cut them up in place; none of them outlives the dispatch.
using InboundHandler = void (*)(const char *from, const char *comm, char **ArgList);

// One row of the command table: the command word (case-sensitive), its handler (null: a known
// command the client does not handle, shown like an unknown one) and flags that the dispatch does
// not read.
struct protocol_command {
  const char *command;  // null ends the table
  InboundHandler inbound_handler;
  int flags;
};
extern const protocol_command rfc1459[];

// Parses and dispatches one line; a null or empty line does nothing. The line itself is not
// changed (the size is not used). Afterwards from_server is -1, FromUserHost is what it was before
// the call and Tags is "".
void parse_server(const char *line, size_t size);

// The fallback for a line nobody handles: raises ODD_SERVER_STUFF ("%s %s %s": sender, command,
// text; "*" for a missing sender or command) and unless a hook suppresses it says
// "Odd server stuff: ...". Joins the arguments in place.
void rfc1459_odd(const char *from, const char *comm, char **ArgList);

// Joins entry `start` of ArgList and every entry after it back into one string, in place, keeping
// the runs of blanks between them as received, and ends the list after entry `start`. Returns
// that entry (borrowed from the list), or null, changing nothing, when any entry before `start` is
// null or empty (or entry `start` itself is null).
char *PasteArgs(char **ArgList, int start);

// Non-zero when name begins with a channel prefix of from_server (its 005 CHANTYPES, else one of
// "!#&+"); 0 for null or "".
int is_channel(const char *name);

// Non-zero when the target begins with a status-message prefix of from_server (its 005
// STATUSMSG); 0 for null or "" and when the server sent no STATUSMSG.
int is_target_channel_wall(const char *target);

// Makes the raw line in a buffer of `size` bytes valid UTF-8 in place, recoding the parts that
// are not (a payload that is one whole CTCP of a PRIVMSG or NOTICE is left as it is). When the
// recoded line does not fit, it is written to a new block stored in *extra instead, which the
// caller then uses and frees. Requires: line holds a string within size bytes; extra not null.
void rfc1459_any_to_utf8(char *line, size_t size, char **extra);

// ---- Seams --------------------------------------------------------------------------------------

// What dispatching reaches outside this module, for tests to stand in for: the ON hooks
// (do_hook), the numeric replies (numbered_command), the table named commands are looked up in
// (rfc1459) and the user-visible fallback line (say).
struct ParseOutside {
  int (*hook)(int which, const char *format, ...);
  InboundHandler numeric;
  const protocol_command *table;
  void (*say)(const char *format, ...);
};
extern ParseOutside parse_outside;

#endif
