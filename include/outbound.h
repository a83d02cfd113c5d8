// outbound.h: every protocol line the client sends to a server. A printf-style format (and an
// optional payload appended as the trailing parameter) becomes one line of at most 510 bytes plus
// CR LF, cut before any embedded CR or LF and never inside a UTF-8 character; the line is offered
// to the SEND_TO_SERVER hook and handed to the descriptor layer (newio.h), which writes it without
// waiting, plainly or through its TLS session, and queues what the server has not taken yet. A
// server that takes nothing is said not to be reading; past the queue's bound lines are dropped.
// There is no flood control.
//
// Converting text for its target is the message router's (message_router.h) and the recoder's
// (recode.h); closing a server after a failed write is server_connect.h's.
//
// Engine thread only. A SEND_TO_SERVER hook may send lines itself; each call has its own buffer.
#ifndef ZELK_OUTBOUND_H
#define ZELK_OUTBOUND_H

#include <cstdarg>
#include <cstddef>

// Sends the formatted line to from_server, or to primary_server when from_server is -2. Nothing
// is sent (and nothing printed) when neither names a server.
void send_to_server(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same with payload (null: none; "" is an empty trailing parameter) appended after " :". The
// payload is taken as already converted for the server.
void send_to_server_with_payload(const char *payload, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
// Sends the formatted line to the server refnum (-1: from_server). A server without a connection
// raises DISCONNECT and says so; an invalid refnum does nothing.
void send_to_aserver(int refnum, const char *format, ...) __attribute__((format(printf, 2, 3)));
void send_to_aserver_with_payload(int refnum, const char *payload, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// The worker of the four above.
void vsend_to_aserver_with_payload(int refnum, const char *payload, const char *format,
                                   va_list args) __attribute__((format(printf, 3, 0)));
// Says in the window, once until the server's queue of unsent bytes has emptied, that the server
// is not reading: when it has taken none of them for ten seconds, or when the queue is full (lines
// are then dropped). The main loop asks on every pass, so a stall is told even when nothing more
// is sent. Nothing for an invalid server or one without a connection.
void report_unsent(int refnum);

// Writes the bytes as they are (no line end added), through the descriptor's queue. A failed
// write of a registered server closes it unless SET NO_FAIL_DISCONNECT is on. When the server has
// taken nothing for a while, or the queue is full (the bytes are then dropped), the window is
// told (report_unsent). Nothing happens for an invalid server, a server without a connection, or
// null bytes.
void send_to_aserver_raw(int refnum, size_t len, const char *buffer);

#endif
