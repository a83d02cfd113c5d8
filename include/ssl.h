// ssl.h: TLS client sessions over descriptors of the descriptor layer (newio.h), keyed by the
// descriptor number (vfd). One OpenSSL client context serves every session; it is made by the
// first ssl_startup. The handshake verifies the peer (chain and host name) and records every
// verification error and the peer certificate's facts, but never fails on them: whether the
// certificate is acceptable is decided afterwards by the connection code (server_connect.h) from
// the values the get_ssl_* accessors give.
//
// The descriptor layer calls ssl_connect and ssl_read as the I/O callbacks of I/O types 7 and 3,
// and ssl_shutdown when it closes a descriptor that has a session. The first TLS context and the
// first block cipher (cipher.h) call ssl_load_providers, not start-up: loading them touches
// megabytes of the library that a session without either never needs. The library itself is
// loaded by the first session (openssl_lib.h); when it cannot be, ssl_startup fails with
// "TLS is not available: " and the loader's reason.
//
// Engine thread only; nothing here is locked (the verification callback runs inside the
// library's handshake call on the same thread).
#ifndef ZELK_SSL_H
#define ZELK_SSL_H

#include <cstddef>
#include <string>

#include "vars.h"

// ---- Start-up -----------------------------------------------------------------------------------

// Loads libcrypto, then the OpenSSL "default" provider and, next to it, the "legacy" one
// (Blowfish and CAST5 live there). Returns 0, or -1 when the library or either provider cannot be
// loaded; each failure is yelled with its reason. A provider once loaded stays loaded; later calls
// only try the missing ones.
int ssl_load_providers();

// ---- Sessions -----------------------------------------------------------------------------------

// Starts TLS on the connected socket `channel`, named `vfd` from then on (the server code passes
// the same number for both). hostname (may be null) is the name the peer's certificate must carry
// and is sent as the server name indication unless it is an IP address; cert names a PEM file
// holding the client certificate and its private key (null or "" for none; a key file that needs
// a pass phrase fails instead of prompting). Returns 0 when the handshake is under way, -1 (errno
// EINVAL, one syserr line naming the failing call) otherwise. Nothing is kept of the arguments.
// Requires: channel registered with new_open (the handshake status is posted into its buffer).
int ssl_startup(int vfd, int channel, const char *hostname, const char *cert);

// One handshake step; when the handshake ends, the status (0 success, else the library's error
// code) is posted into the descriptor's buffer as a 4-byte native int. Returns 1, or -1 with
// errno EINVAL when the descriptor has no session.
int ssl_connect(int vfd, int quiet);

// Completes a finished handshake: records the certificate's facts, raises SSL_SERVER_CERT and,
// unless the hook suppresses it, prints the report. Returns 1; -1 when the peer sent no
// certificate (the session's connection object is then gone) or the descriptor has no session
// (errno EINVAL).
int ssl_connected(int vfd);

// Reads decrypted bytes into the descriptor's buffer. Returns the last read's count (0 at the end
// of the session, negative on failure; 1 when only part of a record has come), or -1 with errno
// EINVAL when the descriptor has no session.
int ssl_read(int vfd, int quiet);

// Writes len bytes of data through the session and flushes it; on a non-blocking socket it may
// take only some of them. Returns the bytes taken; -1 with errno EAGAIN when the socket has no
// room, EINVAL when the descriptor has no session or no connection object, else the failure's.
int ssl_write(int vfd, const void *data, size_t len);

// Ends and forgets the descriptor's session (sends the close notification). Returns 0, or -1
// when it has none.
int ssl_shutdown(int vfd);

// 1 when the descriptor has a session, else 0.
int is_fd_ssl_enabled(int vfd);
// 1: TLS support is built in.
int client_ssl_enabled();

// ---- Certificate facts --------------------------------------------------------------------------
// Texts are borrowed from the session (valid until ssl_shutdown; callers copy them); "" when the
// descriptor has no session or no connection object, or before ssl_connected filled them.

const char *get_ssl_cipher(int vfd);  // asked of the library each time
const char *get_ssl_pem(int vfd);
const char *get_ssl_cert_hash(int vfd);       // SHA-1, "ab:cd:..." lower case
const char *get_ssl_subject(int vfd);         // RFC 2253, UTF-8 kept
const char *get_ssl_u_cert_subject(int vfd);  // URL-encoded: one word
const char *get_ssl_issuer(int vfd);
const char *get_ssl_u_cert_issuer(int vfd);
const char *get_ssl_ssl_version(int vfd);
const char *get_ssl_sans(int vfd);  // DNS alternative names, blank-separated

// 0 when the descriptor has no session or no connection object.
int get_ssl_verify_error(int vfd);  // 1 once any verification error was seen
int get_ssl_pkey_bits(int vfd);
// -1 when the descriptor has no session or no connection object; else -1 while unknown, 1 when an
// error of the class was seen, 0 when the handshake ended without one.
int get_ssl_checkhost_error(int vfd);    // host-name mismatch
int get_ssl_self_signed_error(int vfd);  // self-signed server certificate
int get_ssl_other_error(int vfd);        // any other verification error
// The library's verification code judged most serious (0 none); -1 without a session.
int get_ssl_most_serious_error(int vfd);
// The library's words for each verification error seen, oldest first, each once, joined by ", "
// ("certificate has expired, self-signed certificate"); "" for none or without a session.
std::string get_ssl_error_reasons(int vfd);
// Why the handshake failed, in the library's words ("error:0A00010B:SSL routines::wrong version
// number"), or the system's for a failed read or write; "" when it has not failed or without a
// session.
const char *get_ssl_handshake_error(int vfd);

// ---- Settings -----------------------------------------------------------------------------------

// Change callback of SSL_ROOT_CERTS_LOCATION: a directory or file of trusted roots; unset falls
// back to the library's defaults, a path that does not exist changes nothing. Locations given to
// an existing context are added to what it trusts. The library's defaults are looked for only
// once it is loaded (else by the first context): the setting alone never loads it.
void set_ssl_root_certs_location(builtin_variable *value);

// Applies a cipher list to the context; the library's result, or 0 when there is no context yet.
int set_ssl_ciphers(const char *value);

#endif
