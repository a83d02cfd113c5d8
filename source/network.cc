// Socket functions and socket addresses.
#include "network.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compare.h"
#include "dstring.h"
#include "irc.h"
#include "newio.h"
#include "output.h"
#include "resolver.h"
#include "xdebug.h"

namespace {

// syserr's %s must never see a null pointer.
const char *text_or_null(const char *text) {
  return text ? text : "(null)";
}

// The address length the socket calls want for each family.
socklen_t ssu_length(const SSu *address) {
  switch (family(address)) {
    case AF_UNIX:
      // The length covers the path without its terminating NUL; strnlen keeps the scan inside
      // sun_path when the path fills it.
      return static_cast<socklen_t>(offsetof(struct sockaddr_un, sun_path) +
                                    strnlen(address->su.sun_path, sizeof(address->su.sun_path)));
    case AF_INET:
      return sizeof(struct sockaddr_in);
    case AF_INET6:
      return sizeof(struct sockaddr_in6);
    default:
      // Zero means no usable address: ip_bindery and client_bind both refuse a zero length.
      return 0;
  }
}

// Resolves and copies the first address into *address (the rest of it zeroed). Returns the
// resolver's code.
int resolve_first(const char *node, const char *service, const struct addrinfo *hints,
                  SSu *address) {
  struct addrinfo *result = nullptr;
  // On failure *address is left untouched, and there is no list to free.
  if (int code = my_getaddrinfo(node, service, hints, &result)) return code;
  memset(address, 0, sizeof(*address));
  // The copy is capped at the size of the union, whatever length the resolver reports.
  size_t length = result->ai_addrlen < sizeof(*address) ? result->ai_addrlen : sizeof(*address);
  memcpy(address, result->ai_addr, length);
  my_freeaddrinfo(result);
  return 0;
}

const char *vhost_name(int af) {
  if (af == AF_INET) return LocalIPv4HostName;
  if (af == AF_INET6) return LocalIPv6HostName;
  return nullptr;
}

// inet_ntostr without the report, so that each caller can report in its own words.
int address_to_text(SSu *name, char *host, int hsize, char *port, int psize, int flags) {
  if ((flags & kNiDecimalIpv4) && family(name) == AF_INET) {
    if (host && hsize > 0)
      snprintf(host, hsize, "%lu", static_cast<unsigned long>(ntohl(name->si.sin_addr.s_addr)));
    if (port && psize > 0)
      snprintf(port, psize, "%u", static_cast<unsigned>(ntohs(name->si.sin_port)));
    return 0;
  }
  // kNiDecimalIpv4 is this program's own flag, so it is masked out before the call. The port is
  // requested as a number, never as a service name.
  return zelk_getnameinfo(&name->sa, ssu_length(name), host, host ? hsize : 0, port,
                          port ? psize : 0, (flags & ~kNiDecimalIpv4) | NI_NUMERICSERV);
}

// Rounds up to a multiple of the alignment: were that 8, 61 would give 68 / 8 = 8 units, or 64
// bytes.
size_t round_up(size_t size) {
  return (size + kLookupRecordAlign - 1) / kLookupRecordAlign * kLookupRecordAlign;
}

// Bytes one record takes in a marshalled block: the struct, its address, the canonical name with
// its NUL, then padding. marshall_getaddrinfo and unmarshall_getaddrinfo both step by this value,
// so a change to the layout must be made in all three. On 64-bit Linux an IPv4 record without a
// name takes 48 + 16 = 64 bytes before rounding.
size_t record_size(const struct addrinfo *record) {
  size_t size = sizeof(struct addrinfo) + record->ai_addrlen;
  if (record->ai_canonname) size += strlen(record->ai_canonname) + 1;
  return round_up(size);
}

}  // namespace

int family(const SSu *address) {
  return address->sa.sa_family;
}

// ---- Sockets ----

int client_socket(int af) {
  int fd = socket(af, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    syserr(-1, "Socket: socket(%d,%d,%d) failed: %s", af, 1, 0, strerror(errno));
    return -1;
  }
  // With lingering off, close returns at once and the kernel still tries to deliver what is
  // queued. The results of these option calls are ignored, so a socket that refuses one is still
  // used.
  struct linger no_linger = {0, 0};
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &no_linger, sizeof(no_linger));
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
  return fd;
}

// Opens a listening socket on *local and returns it for the caller to close. *local is also an
// output: it is overwritten with the address actually bound.
int client_bind(SSu *local, socklen_t len) {
  if (!local || !len) {
    syserr(-1, "client_bind: address to bind to not provided");
    return -1;
  }
  int fd = client_socket(family(local));
  if (fd < 0) {
    syserr(-1, "client_bind: socket(%d) failed: %s", family(local), strerror(errno));
    return -1;
  }
  if (bind(fd, &local->sa, len)) {
    syserr(-1, "client_bind: bind(%d) failed: %s", fd, strerror(errno));
    close(fd);
    return -1;
  }
  socklen_t bound_len = sizeof(*local);
  // When port 0 was asked for, the kernel has picked one, and this is how the caller learns which.
  if (getsockname(fd, &local->sa, &bound_len)) {
    syserr(-1, "client_bind: getsockname(%d) failed: %s", fd, strerror(errno));
    close(fd);
    return -1;
  }
  if (listen(fd, 4)) {
    syserr(-1, "client_bind: listen(%d,4) failed: %s", fd, strerror(errno));
    close(fd);
    return -1;
  }
  return fd;
}

// Starts a stream connection, bound first to *local when one is given. A null local or a zero
// local_len leaves the source address to the system.
int client_connect(SSu *local, socklen_t local_len, SSu *remote, socklen_t remote_len) {
  if (!remote || !remote_len) {
    syserr(-1, "client_connect: remote addr missing (connect to who?)");
    return -1;
  }
  bool bind_local = local && local_len;
  if (bind_local && family(local) != family(remote)) {
    syserr(-1,
           "client_connect: local addr protocol (%d) is different from remote addr protocol (%d)",
           family(local), family(remote));
    return -1;
  }
  int fd = client_socket(family(remote));
  if (fd < 0) {
    syserr(-1, "client_connect: socket(%d) failed: %s", family(remote), strerror(errno));
    return -1;
  }
  if (bind_local && bind(fd, &local->sa, local_len)) {
    syserr(-1, "client_connect: bind(%d) failed: %s", fd, strerror(errno));
    close(fd);
    return -1;
  }
  set_non_blocking(fd);
  // EINPROGRESS counts as success, so the returned descriptor may still be connecting. The outcome
  // shows once it becomes writable, which is when unix_connect in the descriptor layer reads
  // SO_ERROR. remote_len was only tested for zero; the length used here follows from the family.
  if (connect(fd, &remote->sa, ssu_length(remote)) == 0 || errno == EINPROGRESS) {
    set_blocking(fd);
    if (x_debug & kXdebugServerConnect) yell("Connected on des [%d]", fd);
    return fd;
  }
  // Reporting, fcntl and close may all change errno, so the reason is saved here and put back for
  // the caller before returning.
  int error = errno;
  syserr(-1, "Connect: connect(%d) failed: %s", fd, strerror(error));
  set_blocking(fd);
  syserr(-1, "client_connect: connect(%d) failed: %s", fd, strerror(error));
  close(fd);
  errno = error;
  return -1;
}

int my_accept(int fd, SSu *addr, socklen_t *len) {
  // A connection that was ready can be gone by the time it is accepted; a non-blocking accept then
  // fails instead of hanging the client.
  set_non_blocking(fd);
  int new_fd = accept4(fd, &addr->sa, len, SOCK_CLOEXEC);
  // Saved before set_blocking can overwrite it, since the caller reports errno too.
  int error = errno;
  set_blocking(fd);
  if (new_fd < 0) {
    syserr(-1, "my_accept: accept(%d) failed: %s", fd, strerror(error));
    errno = error;
    return -1;
  }
  set_blocking(new_fd);
  return new_fd;
}

int set_non_blocking(int fd) {
  // The flags are read first so that only O_NONBLOCK changes and the other status flags survive.
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) {
    syserr(-1, "set_non_blocking: fcntl(%d, F_GETFL) failed: %s", fd, strerror(errno));
    return -1;
  }
  if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    syserr(-1, "set_non_blocking: fcntl(%d, F_SETFL) failed: %s", fd, strerror(errno));
    return -1;
  }
  return 0;
}

int set_blocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) {
    syserr(-1, "set_blocking: fcntl(%d, F_GETFL) failed: %s", fd, strerror(errno));
    return -1;
  }
  if (fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    syserr(-1, "set_blocking: fcntl(%d, F_SETFL) failed: %s", fd, strerror(errno));
    return -1;
  }
  return 0;
}

// ---- Local addresses ----

int inet_vhostsockaddr(int af, int port, const char *host, SSu *address, socklen_t *len) {
  // A local socket has no virtual host: success with a zero length tells the caller there is
  // nothing to bind, and *address is not written.
  if (af == AF_UNIX) {
    *len = 0;
    return 0;
  }
  // An explicit host wins over the configured virtual host; the result may still be null.
  const char *name = (host && *host) ? host : vhost_name(af);
  char service_text[16];
  const char *service = nullptr;
  struct addrinfo hints = {};
  hints.ai_family = af;
  hints.ai_socktype = SOCK_STREAM;
  // Port -1 marks an outgoing connection, while any other value, 0 included, is a port to listen
  // on.
  if ((af == AF_INET || af == AF_INET6) && port == -1) {
    // An outgoing connection binds only when a virtual host is configured.
    if (!name) {
      *len = 0;
      return 0;
    }
  } else if (port != -1) {
    snprintf(service_text, sizeof(service_text), "%d", port);
    service = service_text;
    // With AI_PASSIVE and no name, the resolver returns the wildcard address, so the socket
    // listens on all interfaces.
    hints.ai_flags = AI_PASSIVE;
  }

  if (int code = resolve_first(name, service, &hints, address)) {
    syserr(-1, "inet_vhostsockaddr: my_getaddrinfo(%s,%s) failed: %s", text_or_null(name),
           text_or_null(service), zelk_gai_strerror(code));
    return -1;
  }
  *len = ssu_length(address);
  return 0;
}

int ip_bindery(int af, unsigned short port, SSu *address) {
  socklen_t len = 0;
  // The port is an unsigned short, so it can never be the -1 of an outgoing connection, and IPv4
  // or IPv6 without a virtual host gets the wildcard address.
  if (inet_vhostsockaddr(af, port, nullptr, address, &len)) {
    syserr(-1, "ip_bindery: inet_vhostsockaddr(%d,%d) failed.", af, port);
    return -1;
  }
  // Reached for AF_UNIX, for example, where the call above succeeds with a zero length.
  if (!len) {
    syserr(-1, "ip_bindery: inet_vhostsockaddr(%d,%d) didn't return an address I could bind", af,
           port);
    return -1;
  }
  int fd = client_bind(address, len);
  if (fd < 0) {
    syserr(-1, "ip_bindery: client_bind(%d,%d) failed.", af, port);
    return -1;
  }
  return fd;
}

// ---- Conversions ----

int inet_strton(const char *host, const char *port, SSu *address, int flags) {
  // The family already stored in *address is an input that restricts the lookup, so the caller
  // must set it; AF_UNSPEC accepts either kind of address.
  int af = family(address);
  // "2130706433" is the 32-bit value of 127.0.0.1: no lookup.
  if ((af == AF_UNSPEC || af == AF_INET) && is_number(host)) {
    // This also wipes the family, which is why it was read beforehand and is set again next.
    memset(address, 0, sizeof(*address));
    address->si.sin_family = AF_INET;
    address->si.sin_addr.s_addr = htonl(static_cast<uint32_t>(strtoll(host, nullptr, 10)));
    if (port) address->si.sin_port = htons(static_cast<uint16_t>(atoi(port)));
    return 0;
  }
  struct addrinfo hints = {};
  hints.ai_flags = flags;
  hints.ai_family = af;
  hints.ai_socktype = SOCK_STREAM;
  if (int code = resolve_first(host, port, &hints, address)) {
    syserr(-1, "inet_strton: my_getaddrinfo(%s,%s) failed: %s", text_or_null(host),
           text_or_null(port), zelk_gai_strerror(code));
    return -1;
  }
  return 0;
}

int inet_ntostr(SSu *name, char *host, int hsize, char *port, int psize, int flags) {
  if (int code = address_to_text(name, host, hsize, port, psize, flags)) {
    syserr(-1, "inet_ntostr: Getnameinfo(sockaddr->p_addr) failed: %s", zelk_gai_strerror(code));
    return -1;
  }
  return 0;
}

char *inet_ssu_to_paddr(SSu *name, int flags) {
  static char host[8192];
  char *result = nullptr;
  // NI_NUMERICHOST is forced, so no reverse lookup is made whatever flags the caller passes.
  if (int code = address_to_text(name, host, sizeof(host), nullptr, 0, flags | NI_NUMERICHOST)) {
    syserr(-1, "inet_sa_to_paddr: Getnameinfo(sockaddr->p_addr) failed: %s",
           zelk_gai_strerror(code));
    return malloc_strcpy(&result, "<error>");
  }
  return malloc_strcpy(&result, host);
}

// Turns a host name into its numeric address text, using the first address the resolver returns
// for af.
int inet_hntop(int af, const char *host, char *out, int size) {
  SSu address = {};
  address.sa.sa_family = static_cast<sa_family_t>(af);
  if (inet_strton(host, nullptr, &address, 0)) {
    syserr(-1, "inet_hntop: inet_strton(%d,%s) failed", af, text_or_null(host));
    return -1;
  }
  if (inet_ntostr(&address, out, size, nullptr, 0, NI_NUMERICHOST)) {
    syserr(-1, "inet_hntop: inet_ntostr(%d,%s) failed", af, text_or_null(host));
    return -1;
  }
  return 0;
}

int inet_ptohn(int af, const char *ip, char *out, int size) {
  SSu address = {};
  address.sa.sa_family = static_cast<sa_family_t>(af);
  // AI_NUMERICHOST rejects anything that is not already an address, so a host name fails here
  // without a forward lookup.
  if (inet_strton(ip, nullptr, &address, AI_NUMERICHOST)) {
    syserr(-1, "inet_ptohn: inet_strton(%d,%s) failed", af, text_or_null(ip));
    return -1;
  }
  // NI_NAMEREQD makes an address without a reverse name an error instead of returning the address
  // text.
  if (inet_ntostr(&address, out, size, nullptr, 0, NI_NAMEREQD)) {
    syserr(-1, "inet_ptohn: inet_ntostr(%d,%s) failed", af, text_or_null(ip));
    return -1;
  }
  return 0;
}

int one_to_another(int af, const char *what, char *out, int size) {
  // The first attempt is expected to fail for a host name, so the display is switched off around
  // both and restored before the final report.
  int old_display = swap_window_display(0);
  // An address is tried first, and a name falls through to the forward lookup. An address without
  // a reverse name also reaches inet_hntop, which then returns its numeric text.
  bool done = inet_ptohn(af, what, out, size) == 0 || inet_hntop(af, what, out, size) == 0;
  swap_window_display(old_display);
  if (!done) {
    syserr(-1, "one_to_another: both inet_ptohn and inet_hntop failed (%d,%s)", af,
           text_or_null(what));
    return -1;
  }
  return 0;
}

// ---- Lookups for the server code ----

int my_getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                   struct addrinfo **result) {
  // A local socket is named by its path, which the resolver sees as a service.
  if ((node && strchr(node, '/')) || (hints && hints->ai_family == AF_UNIX))
    return zelk_getaddrinfo(nullptr, node, hints, result);
  return zelk_getaddrinfo(node, service, hints, result);
}

void my_freeaddrinfo(struct addrinfo *list) {
  zelk_freeaddrinfo(list);
}

// Sends the lookup's outcome to fd, starting with a 32-bit word: the resolver's code alone on
// failure, or the byte count followed by the records on success. The return value is 0 either way,
// so the reader has to judge by that word.
int async_getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, int fd) {
  struct addrinfo *result = nullptr;
  if (int code = my_getaddrinfo(node, service, hints, &result)) {
    int32_t word = code;
    write_all(fd, reinterpret_cast<const char *>(&word), sizeof(word));
    return 0;
  }
  marshall_getaddrinfo(fd, result);
  my_freeaddrinfo(result);
  return 0;
}

// Flattens the list into one block and sends it with a single write_all call. The first pass sizes
// the block, the second fills it; an empty list sends just a zero count. The caller keeps
// ownership of the list.
int marshall_getaddrinfo(int fd, struct addrinfo *result) {
  size_t total = 0;
  for (struct addrinfo *record = result; record; record = record->ai_next)
    total += record_size(record);

  std::vector<char> block(sizeof(int32_t) + total, 0);
  int32_t word = static_cast<int32_t>(total);
  memcpy(block.data(), &word, sizeof(word));
  size_t offset = sizeof(word);
  for (struct addrinfo *record = result; record; record = record->ai_next) {
    // The pointers inside the struct are copied as they are. They mean nothing to the reader
    // except as null or non-null, which is how unmarshall_getaddrinfo knows whether a name or
    // another record follows.
    memcpy(&block[offset], record, sizeof(*record));
    memcpy(&block[offset + sizeof(*record)], record->ai_addr, record->ai_addrlen);
    if (record->ai_canonname)
      strcpy(&block[offset + sizeof(*record) + record->ai_addrlen], record->ai_canonname);
    offset += record_size(record);
  }
  return write_all(fd, block.data(), block.size()) ? 0 : -1;
}

// Rebuilds the list in place from the records without their leading count. The block must hold at
// least one record and be aligned for struct addrinfo. The result points into it, so the block
// must outlive the list and is released as a whole.
struct addrinfo *unmarshall_getaddrinfo(void *block) {
  char *bytes = static_cast<char *>(block);
  size_t offset = 0;
  for (;;) {
    auto *record = reinterpret_cast<struct addrinfo *>(bytes + offset);
    char *address = bytes + offset + sizeof(*record);
    record->ai_addr = reinterpret_cast<struct sockaddr *>(address);
    // This must come before record_size, which measures the name through the pointer.
    if (record->ai_canonname) record->ai_canonname = address + record->ai_addrlen;
    size_t size = record_size(record);
    // The sender's pointer is tested before being replaced; a null one marks the last record.
    if (!record->ai_next) break;
    record->ai_next = reinterpret_cast<struct addrinfo *>(bytes + offset + size);
    offset += size;
  }
  return static_cast<struct addrinfo *>(block);
}
