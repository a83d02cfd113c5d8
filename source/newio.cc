// The descriptor layer.
#include "newio.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "alloc.h"
#include "network.h"
#include "output.h"
#include "panic.h"
#include "ssl.h"
#include "timer.h"
#include "timeutil.h"
#include "xdebug.h"

int global_max_vfd = -1;
int global_max_channel = -1;

namespace {

constexpr unsigned kBufferStep = 8192;  // initial size and growth step of every input buffer
constexpr size_t kReadSize = 8192;      // at most this much is read per ready descriptor and pass
constexpr int kMaxSegments = 16;        // appends allowed without the owner taking a line
constexpr int kMaxZeroTimeouts = 10000;
constexpr size_t kKeptUnsentSize = 65536;  // an emptied queue keeps its block up to this size

struct myio_struct {
  int channel;
  char *buffer;
  unsigned buffer_size;  // usable bytes; the block has 2 more, for the NUL after the data
  unsigned read_pos;     // unread bytes are buffer[read_pos .. write_pos)
  unsigned write_pos;
  short segments;  // appends since the buffer was last drained or compacted
  short error;     // -1 once the descriptor failed; it must then be closed
  short clean;     // 1: the owner has taken what it can; 0: its read callback is due
  short held;      // 1 while reading is suspended
  void (*callback)(int vfd);
  int (*io_callback)(int vfd, int quiet);
  void (*failure_callback)(int vfd, int error);
  int quiet;
  int server;  // refnum messages are reported for; -1 none
  // Bytes accepted by new_write and not yet taken by the system: unsent[unsent_pos ..
  // unsent_len), written in order whenever the wait finds the descriptor writable.
  char *unsent;
  size_t unsent_pos;
  size_t unsent_len;
  size_t unsent_size;
  struct timeval unsent_moved;  // when the system last took bytes (or the queue was empty)
  short close_when_sent;        // closed by its owner: close it once the queue is empty
  short stall_told;             // bit 1: told the queue is slow; bit 2: told it refused bytes
  short refused;                // a write was refused for want of room since the queue moved
  int write_error;              // errno of the write that failed; the queue is dropped then
  short at_end;                 // the failure was the end of the input (or a read error)
};

bool initialized = false;
std::vector<myio_struct *> io_rec;  // by descriptor number
std::vector<uint8_t> readables;     // interest sets, by descriptor number
std::vector<uint8_t> writables;
int polls = 0;  // consecutive zero time-outs

// Records closed while callbacks run are only unlinked, and freed once the outermost dispatch
// is over: a callback may close its own descriptor (or another) and the loop must not be left
// holding a freed record.
int dispatch_depth = 0;
std::vector<myio_struct *> closed_records;

void free_record(myio_struct *rec) {
  new_free(&rec->buffer);
  new_free(&rec->unsent);
  new_free(&rec);
}

class DispatchScope {
 public:
  DispatchScope() { dispatch_depth++; }
  ~DispatchScope() {
    if (--dispatch_depth) return;
    for (myio_struct *rec : closed_records) free_record(rec);
    closed_records.clear();
  }
  DispatchScope(const DispatchScope &) = delete;
  DispatchScope &operator=(const DispatchScope &) = delete;
};

void release_record(myio_struct *rec) {
  if (dispatch_depth) {
    rec->channel = -1;
    closed_records.push_back(rec);
  } else {
    free_record(rec);
  }
}

myio_struct *lookup(int vfd) {
  if (vfd < 0 || static_cast<size_t>(vfd) >= io_rec.size()) return nullptr;
  return io_rec[vfd];
}

// Descriptor numbers are bounded by the open-file limit, which may be raised after start-up.
void make_room(int vfd) {
  if (static_cast<size_t>(vfd) < io_rec.size()) return;
  io_rec.resize(vfd + 1, nullptr);
  readables.resize(vfd + 1, 0);
  writables.resize(vfd + 1, 0);
}

void trace(const char *format, auto... args) {
  if (x_debug & kXdebugInbound) yell(format, args...);
}

// ---- I/O callbacks: they move what the system has into the buffer ----

int read_into_buffer(int channel, int quiet, bool use_recv) {
  char data[kReadSize];
  ssize_t count =
      use_recv ? recv(channel, data, sizeof(data), 0) : read(channel, data, sizeof(data));
  myio_struct *rec = io_rec[channel];
  const char *who = use_recv ? "unix_recv" : "unix_read";
  if (count == 0) {
    if (!quiet) syserr(rec->server, "%s: EOF for fd %d ", who, channel);
    return 0;
  }
  if (count < 0) {
    if (!quiet) syserr(rec->server, "%s: read(%d) failed: %s", who, channel, strerror(errno));
    return -1;
  }
  if (dgets_buffer(channel, data, count)) {
    if (!quiet)
      syserr(rec->server, "%s: dgets_buffer(%d, %.*s) failed", who, channel,
             static_cast<int>(count), data);
    return -1;
  }
  return static_cast<int>(count);
}

int unix_read(int channel, int quiet) {
  return read_into_buffer(channel, quiet, false);
}
int unix_recv(int channel, int quiet) {
  return read_into_buffer(channel, quiet, true);
}

// Accept record: int32 new descriptor (-1 on failure), then the peer's SSu.
int unix_accept(int channel, int quiet) {
  SSu peer = {};
  socklen_t len = sizeof(peer);
  int32_t new_fd = my_accept(channel, &peer, &len);
  if (new_fd < 0 && !quiet)
    syserr(io_rec[channel]->server, "unix_accept: my_accept(%d) failed: %s", channel,
           strerror(errno));
  char record[kAcceptRecordSize];
  memcpy(record, &new_fd, sizeof(new_fd));
  memcpy(record + sizeof(new_fd), &peer, sizeof(peer));
  // A refused record would leave nobody owning the new connection.
  if (dgets_buffer(channel, record, sizeof(record)) && new_fd >= 0) close(new_fd);
  return static_cast<int>(kAcceptRecordSize);
}

// Each errno is cleared before its call, so 0 in the record means that call worked.
int unix_connect(int channel, int) {
  int32_t pending_error = 0;
  socklen_t len = sizeof(pending_error);
  errno = 0;
  getsockopt(channel, SOL_SOCKET, SO_ERROR, &pending_error, &len);
  int32_t sockopt_errno = errno;

  SSu local = {};
  len = sizeof(local);
  errno = 0;
  getsockname(channel, &local.sa, &len);
  int32_t local_errno = errno;

  SSu remote = {};
  len = sizeof(remote);
  errno = 0;
  getpeername(channel, &remote.sa, &len);
  int32_t remote_errno = errno;

  char record[kConnectRecordSize];
  char *at = record;
  for (auto [part, size] : {std::pair<const void *, size_t>{&sockopt_errno, 4},
                            {&pending_error, 4},
                            {&local_errno, 4},
                            {&local, sizeof(local)},
                            {&remote_errno, 4},
                            {&remote, sizeof(remote)}}) {
    memcpy(at, part, size);
    at += size;
  }
  dgets_buffer(channel, record, sizeof(record));
  return static_cast<int>(kConnectRecordSize);
}

// An event with no data: the read callback sees an empty line.
int passthrough_event(int channel, int) {
  dgets_buffer(channel, "\n", 1);
  return 1;
}

enum Wait { kWaitNone, kWaitRead, kWaitWrite };

struct IoType {
  int (*io_callback)(int vfd, int quiet);  // null: nothing is ever read
  Wait wait;
};

// By I/O type, from kIoRead on.
// clang-format off
const IoType io_types[] = {
    {unix_read, kWaitRead},           // kIoRead
    {unix_accept, kWaitRead},         // kIoAccept
    {ssl_read, kWaitRead},            // kIoSslRead
    {unix_connect, kWaitWrite},       // kIoConnect
    {unix_recv, kWaitRead},           // kIoRecv
    {nullptr, kWaitNone},             // kIoNone
    {ssl_connect, kWaitRead},         // kIoSslConnect
    {passthrough_event, kWaitRead},   // kIoPassthroughRead
    {passthrough_event, kWaitWrite},  // kIoPassthroughWrite
};
// clang-format on
static_assert(std::size(io_types) == kIoPassthroughWrite - kIoRead + 1);

// ---- The queue of unsent bytes ----

size_t unsent_bytes(const myio_struct *rec) {
  return rec->unsent_len - rec->unsent_pos;
}

ssize_t write_some(int vfd, const char *data, size_t len) {
  return is_fd_ssl_enabled(vfd) ? ssl_write(vfd, data, len) : write(vfd, data, len);
}

// Writes what the system takes of data now: the count taken, or -1 when the write failed (EAGAIN
// is not a failure: the count is then what was taken before it).
ssize_t write_now(int vfd, const char *data, size_t len) {
  size_t done = 0;
  while (done < len) {
    ssize_t n = write_some(vfd, data + done, len - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n == 0) errno = EIO;
    return -1;
  }
  return static_cast<ssize_t>(done);
}

void append_unsent(myio_struct *rec, const char *data, size_t len) {
  if (rec->unsent_len + len > rec->unsent_size && rec->unsent_pos) {
    memmove(rec->unsent, rec->unsent + rec->unsent_pos, unsent_bytes(rec));
    rec->unsent_len -= rec->unsent_pos;
    rec->unsent_pos = 0;
  }
  if (rec->unsent_len + len > rec->unsent_size) {
    size_t size = rec->unsent_size ? rec->unsent_size : kBufferStep;
    while (size < rec->unsent_len + len) size *= 2;
    new_realloc(&rec->unsent, size);
    rec->unsent_size = size;
  }
  memcpy(rec->unsent + rec->unsent_len, data, len);
  rec->unsent_len += len;
}

// Writes what the system takes of the queue. False when the write failed: the queue is dropped
// (said unless quiet) and write_error keeps the reason for the owner's next new_write.
bool drain_unsent(myio_struct *rec) {
  size_t waiting = unsent_bytes(rec);
  if (!waiting) return true;
  ssize_t done = write_now(rec->channel, rec->unsent + rec->unsent_pos, waiting);
  if (done < 0) {
    rec->write_error = errno;
    if (!rec->quiet)
      syserr(rec->server, "new_write: write(%d) failed: %s (%zu bytes not sent)", rec->channel,
             strerror(errno), waiting);
    rec->unsent_pos = rec->unsent_len = 0;
    return false;
  }
  if (done) get_time(&rec->unsent_moved);
  rec->unsent_pos += static_cast<size_t>(done);
  if (rec->unsent_pos == rec->unsent_len) {
    rec->unsent_pos = rec->unsent_len = 0;
    rec->stall_told = rec->refused = 0;
    // What a long stall made room for is given back.
    if (rec->unsent_size > kKeptUnsentSize) {
      new_free(&rec->unsent);
      rec->unsent_size = 0;
    }
  }
  return true;
}

// The wait found the descriptor writable (or failed): write the queue, and close a descriptor
// whose owner let it go once nothing is left for it.
void unsent_event(int vfd) {
  myio_struct *rec = lookup(vfd);
  if (!rec) return;
  bool written = drain_unsent(rec);
  if (rec->close_when_sent && (!written || !unsent_bytes(rec))) new_close_with_option(vfd, 0);
}

// ---- The wait ----

void fd_is_invalid(int vfd) {
  syserr(-1, "kdoit(select): Closing channel %d because: %s", vfd, strerror(EBADF));
  readables[vfd] = writables[vfd] = 0;
  myio_struct *rec = lookup(vfd);
  if (!rec) {
    syserr(-1, "fd_is_invalid called on unsetup channel %d", vfd);
    return;
  }
  void (*failure)(int, int) = rec->failure_callback;
  new_close_with_option(vfd, 0);
  if (failure) failure(vfd, 0);
}

void new_io_event(int vfd) {
  myio_struct *rec = lookup(vfd);
  if (!rec) return;  // closed by a callback earlier in this pass
  if (!rec->clean) panic(1, "new_io_event: vfd [%d] hasn't been cleaned yet", vfd);
  int count = rec->io_callback(vfd, rec->quiet);
  if ((rec = lookup(vfd)) == nullptr) return;
  if (count <= 0) {
    rec->error = -1;
    rec->at_end = 1;
    rec->clean = 0;
    if (!rec->quiet) syserr(rec->server, "new_io_event: fd %d must be closed", vfd);
    trace("VFD [%d] FAILED [%d]", vfd, count);
  } else {
    trace("VFD [%d], did [%d]", vfd, count);
  }
}

struct timespec to_timespec(double seconds) {
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(seconds);
  ts.tv_nsec = static_cast<long>((seconds - static_cast<double>(ts.tv_sec)) * 1000000) * 1000;
  return ts;
}

int kdoit(struct timeval *timeout) {
  std::vector<struct pollfd> watched;
  for (int vfd = 0; vfd <= global_max_channel; vfd++) {
    short events = (readables[vfd] ? POLLIN : 0) | (writables[vfd] ? POLLOUT : 0);
    if (io_rec[vfd] && unsent_bytes(io_rec[vfd])) events |= POLLOUT;
    if (events) watched.push_back({vfd, events, 0});
  }
  struct timespec ts;
  if (timeout) {
    ts.tv_sec = timeout->tv_sec < 0 ? 0 : timeout->tv_sec;
    ts.tv_nsec = timeout->tv_sec < 0 ? 0 : timeout->tv_usec * 1000;
  }
  errno = 0;
  int ready = ppoll(watched.data(), watched.size(), timeout ? &ts : nullptr, nullptr);
  if (ready == 0) return 0;
  if (ready < 0) {
    if (errno != EINTR) syserr(-1, "kdoit(select): select() failed: %s", strerror(errno));
    return -1;
  }

  DispatchScope scope;
  // poll names a closed descriptor where select fails as a whole; the rest waits for the next
  // pass, as it would after a failed select.
  bool invalid = false;
  for (const struct pollfd &entry : watched) {
    if (entry.revents & POLLNVAL) {
      invalid = true;
      fd_is_invalid(entry.fd);
    }
  }
  if (invalid) {
    errno = EBADF;
    return -1;
  }
  // A hang-up or an error counts as ready, as select reports it: the I/O callback finds out, and
  // the queue's write.
  constexpr short kTrouble = POLLHUP | POLLERR;
  for (const struct pollfd &entry : watched) {
    int vfd = entry.fd;
    if (!entry.revents) continue;
    myio_struct *rec = lookup(vfd);
    if (rec && unsent_bytes(rec) && (entry.revents & (POLLOUT | kTrouble))) unsent_event(vfd);
    if ((readables[vfd] && (entry.revents & (POLLIN | kTrouble))) ||
        (writables[vfd] && (entry.revents & (POLLOUT | kTrouble))))
      new_io_event(vfd);
  }
  return ready;
}

int wait_for_one(int vfd, short events, double seconds) {
  struct pollfd entry = {vfd, events, 0};
  struct timespec ts = to_timespec(seconds);
  return ppoll(&entry, 1, &ts, nullptr);
}

}  // namespace

bool newio_initialized() { return initialized; }

void init_newio() {
  if (initialized) panic(1, "init_newio() called twice.");
  initialized = true;
  long limit = sysconf(_SC_OPEN_MAX);
  make_room(static_cast<int>(limit > 0 ? limit - 1 : 1023));
}

int new_open(int channel, void (*callback)(int), int io_type, int quiet, int server) {
  if (channel < 0) return channel;

  if (io_type < kIoRead || io_type > kIoPassthroughWrite)
    panic(1, "New_open doesn't recognize io type %d", io_type);
  const IoType &type = io_types[io_type - kIoRead];

  make_room(channel);
  if (channel > global_max_vfd) global_max_vfd = channel;
  if (channel > global_max_channel) global_max_channel = channel;

  myio_struct *rec = io_rec[channel];
  if (!rec) {
    rec = static_cast<myio_struct *>(new_malloc(sizeof(myio_struct)));
    memset(rec, 0, sizeof(*rec));
    rec->buffer = static_cast<char *>(new_malloc(kBufferStep + 2));
    rec->buffer_size = kBufferStep;
    io_rec[channel] = rec;
  }
  rec->channel = channel;
  rec->buffer[0] = 0;
  rec->write_pos = rec->read_pos = 0;
  rec->segments = rec->error = rec->held = 0;
  rec->clean = 1;
  rec->quiet = quiet;
  rec->server = server;
  rec->callback = callback;
  rec->io_callback = type.io_callback;
  rec->failure_callback = nullptr;
  readables[channel] = type.wait == kWaitRead;
  writables[channel] = type.wait == kWaitWrite;
  return channel;
}

int new_open_failure_callback(int channel, void (*callback)(int, int)) {
  myio_struct *rec = lookup(channel);
  if (!rec) {
    syserr(-1, "new_open_failure_callback: Called for Channel %d that is not set up", channel);
    return -1;
  }
  rec->failure_callback = callback;
  return 0;
}

int new_close_with_option(int vfd, int is_virtual) {
  if (vfd == -1) return -1;
  myio_struct *rec = lookup(vfd);
  if (!rec) {
    if (!is_virtual && close(vfd))
      syserr(-1, "unix_close: close(%d) failed: %s", vfd, strerror(errno));
    return -1;
  }
  if (is_fd_ssl_enabled(vfd)) ssl_shutdown(vfd);
  readables[vfd] = writables[vfd] = 0;
  if (!is_virtual && close(vfd) && !rec->quiet)
    syserr(rec->server, "unix_close: close(%d) failed: %s", vfd, strerror(errno));
  io_rec[vfd] = nullptr;
  release_record(rec);
  if (vfd == global_max_vfd) {
    while (global_max_vfd >= 0 && !io_rec[global_max_vfd]) global_max_vfd--;
  }
  return -1;
}

int new_write(int vfd, const void *data, size_t len, size_t bound) {
  const char *bytes = static_cast<const char *>(data);
  myio_struct *rec = lookup(vfd);
  if (!rec) return write_some(vfd, bytes, len) < 0 ? -1 : 0;
  if (rec->write_error) {
    errno = rec->write_error;
    return -1;
  }
  // Once full, refused until the queue has emptied: what is written then never leaves a gap.
  // (Bytes too many for even an empty queue are refused alone.)
  if (rec->refused || unsent_bytes(rec) + len > bound) {
    if (unsent_bytes(rec)) rec->refused = 1;
    errno = ENOBUFS;
    return -1;
  }
  // Asked each time: a TLS handshake, for one, puts its socket back to waiting.
  int flags = fcntl(vfd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(vfd, F_SETFL, flags | O_NONBLOCK);
  if (!unsent_bytes(rec)) {
    // Nothing waits before these bytes: the system takes what it can at once.
    ssize_t done = write_now(vfd, bytes, len);
    if (done < 0) {
      rec->write_error = errno;
      return -1;
    }
    bytes += done;
    len -= static_cast<size_t>(done);
    get_time(&rec->unsent_moved);
  }
  if (len) append_unsent(rec, bytes, len);
  return 0;
}

size_t get_unsent_bytes(int vfd) {
  myio_struct *rec = lookup(vfd);
  return rec ? unsent_bytes(rec) : 0;
}

int new_write_stalled(int vfd, double seconds) {
  myio_struct *rec = lookup(vfd);
  if (!rec) return 0;
  if (rec->refused && !(rec->stall_told & 2)) {
    rec->stall_told |= 3;
    return 2;
  }
  if (unsent_bytes(rec) && !(rec->stall_told & 1) &&
      time_diff(rec->unsent_moved, get_time(nullptr)) >= seconds) {
    rec->stall_told |= 1;
    return 1;
  }
  return 0;
}

int new_close_when_sent(int vfd) {
  myio_struct *rec = lookup(vfd);
  if (!rec || !unsent_bytes(rec)) return new_close_with_option(vfd, 0);
  readables[vfd] = writables[vfd] = 0;
  rec->close_when_sent = 1;
  return -1;
}

int dgets_buffer(int vfd, const void *data, ssize_t len) {
  if (len < 0) return 0;
  myio_struct *rec = lookup(vfd);
  if (!rec) panic(1, "dgets called on unsetup channel %d", vfd);

  if (rec->segments > kMaxSegments) {
    if (!rec->quiet)
      syserr(rec->server,
             "dgets_buffer: Too many read()s on channel [%d] without a newline -- shutting off "
             "bad peer",
             vfd);
    rec->error = -1;
    rec->clean = 0;
    return -1;
  }
  if (rec->read_pos == rec->write_pos) {
    rec->read_pos = rec->write_pos = 0;
    rec->buffer[0] = 0;
    rec->segments = 0;
  } else if (rec->read_pos) {
    unsigned unread = rec->write_pos - rec->read_pos;
    memmove(rec->buffer, rec->buffer + rec->read_pos, unread);
    rec->read_pos = 0;
    rec->write_pos = unread;
    rec->buffer[unread] = 0;
    rec->segments = 1;
  }
  size_t size = static_cast<size_t>(len);
  if (rec->write_pos + size > rec->buffer_size) {
    size_t steps = (rec->write_pos + size - rec->buffer_size + kBufferStep - 1) / kBufferStep;
    rec->buffer_size += static_cast<unsigned>(steps * kBufferStep);
    new_realloc(&rec->buffer, rec->buffer_size + 2);
  }
  memcpy(rec->buffer + rec->write_pos, data, size);
  rec->write_pos += static_cast<unsigned>(size);
  rec->buffer[rec->write_pos] = 0;
  rec->segments++;
  rec->clean = 0;
  return 0;
}

ssize_t dgets(int vfd, char *buf, size_t buflen, int buffer) {
  if (!buflen) {
    syserr(get_server_by_vfd(vfd),
           "dgets: Destination buffer for vfd [%d] is zero length. This is surely a bug.", vfd);
    return -1;
  }
  myio_struct *rec = lookup(vfd);
  if (!rec) panic(1, "dgets called on unsetup vfd %d", vfd);
  const char *start = rec->buffer + rec->read_pos;
  size_t available = rec->write_pos - rec->read_pos;
  bool line_mode = buffer == 0 || buffer == 1;
  // What came before the end of the input is still handed over, a last line without its newline
  // too; the owner learns of the end afterwards.
  bool last_lines = rec->error && rec->at_end && available && line_mode;
  if (rec->error && !last_lines) {
    if (!rec->quiet) syserr(rec->server, "dgets: fd [%d] must be closed", vfd);
    return -1;
  }
  if (!available) {
    rec->read_pos = rec->write_pos = 0;
    rec->clean = 1;
    if (line_mode) buf[0] = 0;
    return 0;
  }

  ssize_t result = 0;
  switch (buffer) {
    case 1:
    case 0: {
      const char *newline = static_cast<const char *>(memchr(start, '\n', available));
      if (!newline && buffer == 1 && !last_lines) {
        rec->clean = 1;
        return 0;
      }
      size_t consumed = newline ? static_cast<size_t>(newline - start) + 1 : available;
      // A last line given its newline keeps room for it; what does not fit comes next time.
      if (!newline && last_lines && consumed >= buflen && buflen > 1) consumed = buflen - 1;
      size_t copied = consumed < buflen ? consumed : buflen;
      memcpy(buf, start, copied);
      if (consumed > copied) {
        buf[copied - 1] = '\n';
        trace("VFD [%d], Truncated (did [%ld], max [%ld])", vfd, static_cast<long>(consumed),
              static_cast<long>(copied));
      } else if (!newline && last_lines) {
        if (copied < buflen) copied++;
        buf[copied - 1] = '\n';
      }
      buf[copied] = 0;
      rec->read_pos += static_cast<unsigned>(consumed);
      result = buf[copied - 1] == '\n' ? static_cast<ssize_t>(copied) : 0;
      break;
    }
    case -2:
      if (available < buflen) {
        yell("dgets: Wanted %ld bytes, have %ld bytes", static_cast<long>(buflen),
             static_cast<long>(available));
        rec->clean = 1;
        return 0;
      }
      [[fallthrough]];
    case -1: {
      size_t copied = available < buflen ? available : buflen;
      memcpy(buf, start, copied);
      rec->read_pos += static_cast<unsigned>(copied);
      result = static_cast<ssize_t>(copied);
      break;
    }
    default:
      panic(1, "dgets: vfd [%d] asked for unknown mode %d", vfd, buffer);
  }
  if (rec->read_pos == rec->write_pos) {
    rec->read_pos = rec->write_pos = 0;
    rec->clean = !rec->error;  // a failed descriptor's owner is called until it closes it
  }
  return result;
}

int do_wait(struct timeval *timeout) {
  if (timeout) {
    if (timeout->tv_sec || timeout->tv_usec) {
      polls = 0;
    } else {
      // A timer is due; a loop that never waits means one is never run.
      if (polls++ > kMaxZeroTimeouts) {
        dump_timers();
        panic(1, "Stuck in a polling loop. Help!");
      }
      return 0;
    }
  }
  for (int vfd = 0; vfd <= global_max_vfd; vfd++)
    if (io_rec[vfd] && !io_rec[vfd]->clean) return 1;
  return kdoit(timeout);
}

void do_filedesc() {
  DispatchScope scope;
  for (int vfd = 0; vfd <= global_max_vfd; vfd++) {
    // Looked up again after each call: the callback may close the descriptor.
    while (myio_struct *rec = lookup(vfd)) {
      if (rec->clean) break;
      rec->callback(vfd);
    }
  }
}

void new_hold_fd(int vfd) {
  myio_struct *rec = lookup(vfd);
  if (!rec) return;
  readables[vfd] = 0;
  rec->held = 1;
}

void new_unhold_fd(int vfd) {
  myio_struct *rec = lookup(vfd);
  if (!rec) return;
  readables[vfd] = 1;
  rec->held = 0;
}

void new_quiet_fd(int vfd) {
  if (myio_struct *rec = lookup(vfd)) rec->quiet = 1;
}

int get_pending_bytes(int vfd) {
  myio_struct *rec = lookup(vfd);
  return rec ? static_cast<int>(rec->write_pos - rec->read_pos) : 0;
}

int get_server_by_vfd(int vfd) {
  myio_struct *rec = lookup(vfd);
  if (!rec) panic(1, "get_server_by_vfd(%d): vfd is not set up!", vfd);
  return rec->server;
}

void my_sleep(double seconds) {
  struct timespec ts = to_timespec(seconds);
  ppoll(nullptr, 0, &ts, nullptr);
}

int my_isreadable(int vfd, double seconds) {
  return wait_for_one(vfd, POLLIN, seconds);
}
int my_iswritable(int vfd, double seconds) {
  return wait_for_one(vfd, POLLOUT, seconds);
}

bool write_all(int fd, const void *data, size_t size) {
  const char *bytes = static_cast<const char *>(data);
  while (size > 0) {
    ssize_t wrote = write(fd, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    size -= static_cast<size_t>(wrote);
  }
  return true;
}
