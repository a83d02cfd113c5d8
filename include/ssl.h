// ssl.h: TLS client sessions over descriptors of the descriptor layer (newio.h), keyed by the
// descriptor number. The descriptor layer calls ssl_connect and ssl_read as the I/O callbacks of
// I/O types 7 and 3, and ssl_shutdown when it closes a descriptor that has a session.
//
// So far no session can be started: every descriptor is one without a session, and the calls
// answer as the session code does for such a descriptor.
// Engine thread only.
#ifndef ZELK_SSL_H
#define ZELK_SSL_H

// One handshake step; the result status goes into the descriptor's buffer. Returns 1, or -1 with
// errno EINVAL when the descriptor has no session.
int ssl_connect(int vfd, int quiet);

// Reads decrypted bytes into the descriptor's buffer. Returns the last read's count, or -1 with
// errno EINVAL when the descriptor has no session.
int ssl_read(int vfd, int quiet);

// Ends and forgets the descriptor's session. Returns 0, or -1 when it has none.
int ssl_shutdown(int vfd);

// 1 when the descriptor has a session, else 0.
int is_fd_ssl_enabled(int vfd);

#endif
