// parse.h: the incoming line parser. It turns one line received from an IRC server into a call of
// the handler for its command, optionally mangling the line first.
//
// So far only the inbound mangle mask exists; the parser comes with the protocol handlers.
// Engine thread only.
#ifndef ZELK_PARSE_H
#define ZELK_PARSE_H

// The mangle mask (display_line.h) applied to every line from a server before it is parsed; set
// by SET MANGLE_INBOUND. 0 = no mangling.
extern int inbound_line_mangler;

#endif
