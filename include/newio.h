// newio.h: the descriptor layer. Every descriptor the engine waits on (server connections, the
// pipes that carry name-lookup results, the front end's key and wake-up channels, child-process
// pipes, script sockets) is registered here under its own number (the "vfd"). When a descriptor is
// ready its I/O callback moves bytes, or a fixed-size result record, into the descriptor's input
// buffer; afterwards the owner's read callback takes complete lines or records out with dgets().
//
// The layer waits with poll(), so descriptor numbers are not bounded by an fd_set. Making sockets
// and resolving names is left to network.h; TLS sessions to ssl.h (I/O types 3 and 7 call it).
//
// The main loop calls, once per pass: do_wait(&timeout); when it returns a positive value,
// do_filedesc() runs the read callbacks of every descriptor with buffered data or a pending error;
// 0 means the time-out expired (the caller runs its timers); -1 an interrupted or failed wait
// (errno tells which).
//
// Engine thread only.
#ifndef ZELK_NEWIO_H
#define ZELK_NEWIO_H

#include <sys/time.h>
#include <sys/types.h>

#include <cstddef>

// I/O types of new_open(): they choose how bytes reach the buffer and what the wait watches.
enum {
  kIoRead = 1,              // read() into the buffer; waits for readable
  kIoAccept = 2,            // accept record; waits for readable
  kIoSslRead = 3,           // TLS reads (ssl.h); waits for readable
  kIoConnect = 4,           // connect record; waits for writable
  kIoRecv = 5,              // recv() into the buffer; waits for readable
  kIoNone = 6,              // registered, but neither waited for nor read
  kIoSslConnect = 7,        // TLS handshake steps (ssl.h); waits for readable
  kIoPassthroughRead = 8,   // a newline per readable event
  kIoPassthroughWrite = 9,  // a newline per writable event
};

// Sizes of the records that the accept and connect callbacks put into the buffer.
inline constexpr size_t kAcceptRecordSize = 132;  // s32 new fd, then the peer's SSu
// Connect record: int32 errno of the SO_ERROR query, int32 SO_ERROR, int32 errno of getsockname,
// the local SSu, int32 errno of getpeername, the peer's SSu; each errno 0 when its call worked.
inline constexpr size_t kConnectRecordSize = 272;

// Highest registered descriptor, -1 when none (lowered on close). Read-only outside this module.
extern int global_max_vfd;
// Highest descriptor ever registered (only raised). Read-only outside this module.
extern int global_max_channel;

// Sets up the layer. Panics with "init_newio() called twice." on a second call.
void init_newio();
// True once init_newio has run (tests that share one process set the layer up once).
bool newio_initialized();

// Registers `channel` with the read callback and the I/O type; `quiet` silences this layer's
// messages for it, `server` is the refnum its messages are reported for (-1 none). Returns
// `channel`; a negative channel is returned unchanged and nothing is registered. Re-registering a
// descriptor keeps its buffer but drops what was buffered. Panics on an unknown I/O type.
// Requires: `callback` non-null unless io_type is kIoNone.
int new_open(int channel, void (*callback)(int), int io_type, int quiet, int server);

// Sets the function told (with the vfd and 0) when the wait finds the descriptor invalid; the
// descriptor is already closed when it runs. Returns 0, or -1 (reported) when not registered.
int new_open_failure_callback(int channel, void (*callback)(int, int));

// Unregisters the descriptor (ending any TLS session) and, unless `is_virtual`, closes it.
// An unregistered descriptor is only closed (not at all with `is_virtual`). Always returns -1,
// which callers store into their descriptor field. Safe from inside the descriptor's own callback.
int new_close_with_option(int vfd, int is_virtual);

// Takes buffered input out. Modes: 1 one complete line (0 and nothing consumed while no newline is
// buffered), 0 one line or whatever is buffered, -1 up to `buflen` bytes, -2 exactly `buflen`
// bytes (0 and nothing consumed while fewer are buffered). Line modes copy at most `buflen` bytes
// (a longer line is cut, ending in a newline, its rest dropped), add a NUL, and return the count
// when it ends in a newline, else 0; `buf` must hold buflen + 1 bytes. Returns -1 when the
// descriptor failed or reached end of file (the owner then closes it); at the end of the input the
// line modes first hand over what is left, a last line without a newline given one. Panics when
// not registered.
ssize_t dgets(int vfd, char *buf, size_t buflen, int buffer);

// The most bytes a descriptor's queue of unsent bytes holds: a peer that has not taken that much
// is not reading, and what comes after is refused rather than kept.
inline constexpr size_t kUnsentBound = 4 << 20;

// Writes all of data to a blocking descriptor (a child's pipe back to the client, say), going on
// after EINTR; false when a write fails. Only write(2), so a child may call it after fork.
bool write_all(int fd, const void *data, size_t size);

// Writes bytes to the descriptor without ever waiting: what the system does not take now is
// queued and written, in order, whenever the wait finds the descriptor writable (the descriptor
// is made non-blocking; a TLS session writes through ssl.h). Returns 0 when
// every byte was written or queued; -1 and nothing written or queued when the queue would hold
// more than `bound` bytes, and from then on until it has emptied (errno ENOBUFS), or once a write
// has failed (errno tells; the queue was dropped then, said unless quiet). A descriptor the layer
// does not know gets one plain write.
int new_write(int vfd, const void *data, size_t len, size_t bound);
// Bytes queued and not yet written; 0 for an unregistered descriptor.
size_t get_unsent_bytes(int vfd);
// Once per stall of the queue: 2 after a write was refused for want of room, 1 when bytes have
// waited `seconds` without the system taking any; 0 otherwise. A stall ends when the queue is
// empty.
int new_write_stalled(int vfd, double seconds);
// Closes the descriptor as new_close_with_option(vfd, 0) does, but when bytes are still queued
// only once they are written (or their write fails); it is not read meanwhile. Returns -1.
int new_close_when_sent(int vfd);

// Appends bytes to the descriptor's buffer (used by I/O callbacks, also those of ssl.cc).
// Returns 0, or -1 when a peer has sent more than 16 reads' worth without a newline being taken
// (the descriptor is then failed). A negative `len` does nothing. Panics when not registered.
int dgets_buffer(int vfd, const void *data, ssize_t len);

// Waits for the descriptors or the time-out (null: no limit). Returns a positive value when data
// is ready (1 at once when any descriptor still has unread data), 0 on time-out, -1 on error or
// interrupt (errno tells). A zero time-out returns 0 without waiting; more than 10000 of them in a
// row panic.
int do_wait(struct timeval *timeout);

// Calls the read callback of every descriptor that has unread data or a pending error, until its
// owner has taken what it can. Callbacks may close or open descriptors.
void do_filedesc();

// Suspends and resumes waiting for input on a registered descriptor; others are ignored.
void new_hold_fd(int vfd);
void new_unhold_fd(int vfd);

// Silences this layer's messages for a registered descriptor from now on (as `quiet` of
// new_open); others are ignored.
void new_quiet_fd(int vfd);

// Bytes buffered and not yet taken; 0 for an unregistered descriptor.
int get_pending_bytes(int vfd);

// The server refnum the descriptor was registered for. Panics when it is not registered.
int get_server_by_vfd(int vfd);

// Blocks for that many seconds, watching no descriptor.
void my_sleep(double seconds);
// Waits at most that long for the descriptor to become readable (writable). Returns 1 when it is,
// 0 on time-out, -1 on error.
int my_isreadable(int vfd, double seconds);
int my_iswritable(int vfd, double seconds);

#endif
