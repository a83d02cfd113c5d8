// numerics.h: the numeric server replies. So far only the line prefix that their display and
// XECHO -BANNER share exists.
// Engine thread only.
#ifndef ZELK_NUMERICS_H
#define ZELK_NUMERICS_H

// The prefix of server output: the numeric being handled as three digits while SET SHOW_NUMERICS
// is on, else SET BANNER ($-expanded when SET BANNER_EXPAND is on), "" when unset. A static
// buffer of at most 79 characters, overwritten by the next call.
const char *banner();

// The handler of every server line whose command word is a number (the parser's handler
// signature: sender, command word, null-terminated arguments; the first argument is our own
// nick). So far it completes registration on 001 and hands a refused nickname (432, 433) to the
// session, then shows the arguments after our nick behind the banner; a reply with nothing after
// our nick is shown as the parser's fallback does.
void numbered_command(const char *from, const char *comm, char **ArgList);

#endif
