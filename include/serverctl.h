// serverctl.h: $serverctl(), the scripts' interface to the server list: looking servers up,
// reading and writing the fields of a server (GET/SET refnum item), listing servers by pattern
// (OMATCH, IMATCH, GMATCH), the groups, and reading a server list file. Verbs and items may be
// shortened to any beginning; the first in table order wins. Every failure gives "", and nothing
// is printed. The server records are server.h's; a SET of a description field counts from the
// next connection on.
//
// Engine thread only.
#ifndef ZELK_SERVERCTL_H
#define ZELK_SERVERCTL_H

// Built-in function handler: input belongs to the dispatcher and may be cut in place; the result
// is a new string, "" rather than null.
char *serverctl(char *input);

#endif
