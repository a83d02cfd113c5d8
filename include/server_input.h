// server_input.h: reading a connected server's protocol lines, one line per call, and handing
// each to the incoming line parser (parse.h) after recoding it to UTF-8 and offering it to the
// RAW_IRC_BYTES hook. It is the line branch of do_server (server_connect.h), which finds the
// server, sets from_server and the output context, and handles the end of the connection.
//
// Engine thread only. A parser handler may run the main loop again; each call has its own buffer.
#ifndef ZELK_SERVER_INPUT_H
#define ZELK_SERVER_INPUT_H

// Takes the next complete line off fd and parses it: up to 8191 bytes of message tags, then a
// message of at most the server's line_length bytes (512 when unset), its line end counted; the
// rest of a longer line is dropped.
// Returns 1 when a line was taken, 0 when no complete line is buffered yet, -1 at end of file or
// on a read error (the caller ends the connection). Requires: refnum a valid server owning fd.
int server_input_read(int refnum, int fd);

#endif
