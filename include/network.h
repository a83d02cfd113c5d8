// network.h: socket functions and socket addresses. One address type, SSu, serves every family;
// the functions make listening sockets, start non-blocking connects, accept, convert between host
// names, numeric addresses and SSu, find the virtual-host address to bind to, and resolve a
// server's name so that the result reaches the engine through a descriptor (the lookup block).
//
// Resolution itself is resolver.h's (IPv4 only); registering and reading descriptors is newio.h's.
// Every failure is reported here through syserr(-1, ...) and returned as -1 (or "<error>").
//
// SSu uses the platform's native layout: the family is the sa_family field (AF_INET 2, AF_INET6,
// AF_UNIX 1), and there is no length byte.
//
// Engine thread only.
#ifndef ZELK_NETWORK_H
#define ZELK_NETWORK_H

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstdint>

// A socket address of any family, 128 bytes; the family says which view is valid.
union SSu {
  struct sockaddr sa;
  struct sockaddr_storage ss;
  struct sockaddr_in si;
  struct sockaddr_in6 si6;
  struct sockaddr_un su;
};
static_assert(sizeof(SSu) == 128, "SSu is part of the accept and connect records");

// inet_ntostr() flag: an IPv4 host as its 32-bit value in decimal, not looked up.
inline constexpr int kNiDecimalIpv4 = 0x4000;

// The address family of an SSu.
int family(const SSu *address);

// A stream socket of the family with lingering off, SO_REUSEADDR and SO_KEEPALIVE on; -1 on
// failure (reported).
int client_socket(int af);

// A socket listening (backlog 4) on the address, whose bound form (the port chosen) is written
// back into *local. Returns the descriptor, or -1 (reported; the socket is closed).
int client_bind(SSu *local, socklen_t len);

// Starts a non-blocking connect to `remote`, first binding `local` when it is given with a
// non-zero length (it must be of the remote's family). Returns the descriptor in blocking mode,
// the connect possibly still in progress (register it with I/O type 4), or -1 (reported).
int client_connect(SSu *local, socklen_t local_len, SSu *remote, socklen_t remote_len);

// Accepts a connection on a listening socket without blocking; the peer's address goes into
// *addr. Returns the new descriptor (in blocking mode), or -1 (reported).
int my_accept(int fd, SSu *addr, socklen_t *len);

// Clear or set the descriptor's blocking mode. Return 0, or -1 (reported).
int set_non_blocking(int fd);
int set_blocking(int fd);

// The local address to bind an outgoing (port -1) or listening socket of the family to, from
// `host` or else the configured virtual host name. Returns 0 with *len 0 when there is nothing to
// bind, 0 with the address and its length, or -1 (reported).
int inet_vhostsockaddr(int af, int port, const char *host, SSu *address, socklen_t *len);

// A socket listening on the port of the virtual host; its address goes into *address. Returns
// the descriptor, or -1 (reported).
int ip_bindery(int af, unsigned short port, SSu *address);

// Text to address, under the family preset in *address (0 any). A plain decimal host is an IPv4
// address's 32-bit value. `port` may be null. Returns 0, or -1 (reported).
int inet_strton(const char *host, const char *port, SSu *address, int flags);

// Address to host text and port text (either buffer may be null with a size of 0); `flags` are
// NI_* and kNiDecimalIpv4. Returns 0, or -1 (reported).
int inet_ntostr(SSu *name, char *host, int hsize, char *port, int psize, int flags);

// The numeric host text of an address as a new string (the caller frees it with new_free);
// "<error>" (also new) when it cannot be converted (reported).
char *inet_ssu_to_paddr(SSu *name, int flags);

// Host name to numeric address text, and numeric address to host name, into `out` (`size` bytes).
// `af` may be 0 for any family. Return 0, or -1 (reported).
int inet_hntop(int af, const char *host, char *out, int size);
int inet_ptohn(int af, const char *ip, char *out, int size);

// Whichever of inet_ptohn and inet_hntop works, with window output off meanwhile. Returns 0, or
// -1 (reported) when neither does.
int one_to_another(int af, const char *what, char *out, int size);

// zelk_getaddrinfo (resolver.h), except that a node holding a '/' or a local-family hint is
// looked up as a service with no node. Returns 0 with a list the caller frees with
// my_freeaddrinfo, or a resolver code.
int my_getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                   struct addrinfo **result);
void my_freeaddrinfo(struct addrinfo *list);

// The lookup block written to a descriptor, integers in host order: an int32 N, then N bytes of
// records when N > 0 (N 0: no address; N < 0: N is the resolver code, nothing follows). Each
// record is a struct addrinfo as the header (pointer fields are only non-null markers), the
// address, the canonical name and its NUL when the marker says so, and zero bytes up to the next
// multiple of kLookupRecordAlign; N is the sum of the records.
inline constexpr size_t kLookupRecordAlign = alignof(struct addrinfo);

// Resolves and writes the lookup block into `fd` (always: a failed lookup writes only its code).
// Returns 0.
int async_getaddrinfo(const char *node, const char *service, const struct addrinfo *hints, int fd);

// Writes the lookup block of `result` (null: N 0) into `fd`. Returns 0, or -1 when the write
// fails.
int marshall_getaddrinfo(int fd, struct addrinfo *result);

// Turns the N bytes of a lookup block in place into a chained list, whose records point into
// the block; returns the first record. The block stays owned by the caller and must outlive the
// list; do not pass the list to my_freeaddrinfo. Requires: `block` aligned to
// kLookupRecordAlign (the client allocator's blocks are), N > 0.
struct addrinfo *unmarshall_getaddrinfo(void *block);

#endif
