// The engine's own IPv4 resolver.
#include "resolver.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The engine's flags and codes are the common numbering; the C library's constants must match it.
static_assert(AI_PASSIVE == 1 && AI_CANONNAME == 2 && AI_NUMERICHOST == 4 &&
              AI_NUMERICSERV == 0x400);
static_assert(NI_NUMERICHOST == 1 && NI_NUMERICSERV == 2 && NI_NAMEREQD == 8);
static_assert(EAI_NONAME == -2 && EAI_FAMILY == -6 && EAI_SERVICE == -8 && EAI_MEMORY == -10);

namespace {

// Copies at most size - 1 bytes and a NUL, as both the host and service buffers want.
void copy_out(char *out, socklen_t size, const char *text) {
  // The "%s" format keeps a percent sign in a looked-up name from being read as a directive. A
  // longer text is cut without an error: "6667" into 4 bytes becomes "666".
  snprintf(out, size, "%s", text);
}

// Service to port in host order, or a resolver code: "6667" is taken as it is; a name is looked
// up for the socket type's protocol.
int service_port(const char *service, const struct addrinfo *hints, int *port) {
  *port = 0;
  // No service is a success with port 0, so a caller can resolve just a host.
  if (!service || !*service) return 0;
  if (isdigit(static_cast<unsigned char>(*service))) {
    *port = atoi(service);
    return 0;
  }
  if (hints && (hints->ai_flags & AI_NUMERICSERV)) return EAI_NONAME;
  // Null hints or a socket type of 0 fall to tcp.
  const char *proto = (hints && hints->ai_socktype == SOCK_DGRAM) ? "udp" : "tcp";
  struct servent *entry = getservbyname(service, proto);
  if (!entry) return EAI_SERVICE;
  *port = ntohs(static_cast<uint16_t>(entry->s_port));
  return 0;
}

}  // namespace

// On success *result holds exactly one record, which the caller releases with zelk_freeaddrinfo;
// on failure it stays null and the return value is one of the EAI codes.
int zelk_getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                     struct addrinfo **result) {
  *result = nullptr;
  if (hints && hints->ai_family != AF_UNSPEC && hints->ai_family != AF_INET) return EAI_FAMILY;
  int flags = hints ? hints->ai_flags : 0;

  int port;
  // Runs before the allocations, so this early return has nothing to free.
  if (int code = service_port(service, hints, &port)) return code;

  // Zeroed memory leaves ai_next and ai_canonname null, which zelk_freeaddrinfo relies on to stop
  // after this record and to free no name.
  auto *record = static_cast<struct addrinfo *>(calloc(1, sizeof(struct addrinfo)));
  auto *address = static_cast<struct sockaddr_in *>(calloc(1, sizeof(struct sockaddr_in)));
  // Either one may have succeeded alone; free ignores the null one.
  if (!record || !address) {
    free(record);
    free(address);
    return EAI_MEMORY;
  }
  address->sin_family = AF_INET;
  address->sin_port = htons(static_cast<uint16_t>(port));

  if (node) {
    // inet_aton rather than inet_addr, whose failure value is also the valid 255.255.255.255.
    struct in_addr dotted;
    if (inet_aton(node, &dotted)) {
      address->sin_addr = dotted;
    } else {
      struct hostent *entry = nullptr;
      // Under AI_NUMERICHOST the entry stays null, so a node that isn't dotted ends as EAI_NONAME
      // without a lookup.
      if (!(flags & AI_NUMERICHOST)) entry = gethostbyname(node);
      if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) {
        free(record);
        free(address);
        return EAI_NONAME;
      }
      // Only the first address of a host with several is used.
      memcpy(&address->sin_addr, entry->h_addr_list[0], sizeof(address->sin_addr));
      if ((flags & AI_CANONNAME) && entry->h_name) {
        // h_name lives in storage the C library owns and reuses, while zelk_freeaddrinfo frees
        // ai_canonname, so the record needs its own copy.
        record->ai_canonname = strdup(entry->h_name);
        if (!record->ai_canonname) {
          free(record);
          free(address);
          return EAI_MEMORY;
        }
      }
    }
  } else {
    address->sin_addr.s_addr = htonl((flags & AI_PASSIVE) ? INADDR_ANY : INADDR_LOOPBACK);
  }

  record->ai_family = AF_INET;
  record->ai_socktype = hints ? hints->ai_socktype : 0;
  record->ai_protocol = hints ? hints->ai_protocol : 0;
  record->ai_addrlen = sizeof(struct sockaddr_in);
  record->ai_addr = reinterpret_cast<struct sockaddr *>(address);
  *result = record;
  return 0;
}

// A null or zero-sized buffer skips its half, so host and port can be asked for separately.
int zelk_getnameinfo(const struct sockaddr *address, socklen_t, char *host, socklen_t hostlen,
                     char *serv, socklen_t servlen, int flags) {
  if (!address || address->sa_family != AF_INET) return EAI_FAMILY;
  struct sockaddr_in in;
  // Reads a whole sockaddr_in, so the caller must supply that many bytes; copying avoids relying
  // on the alignment of its buffer.
  memcpy(&in, address, sizeof(in));

  if (host && hostlen) {
    struct hostent *entry = nullptr;
    if (!(flags & NI_NUMERICHOST))
      entry = gethostbyaddr(&in.sin_addr, sizeof(in.sin_addr), AF_INET);
    if (entry && entry->h_name) {
      copy_out(host, hostlen, entry->h_name);
    } else {
      // A failed reverse lookup is an error only under NI_NAMEREQD; otherwise the dotted address
      // stands in for the name.
      if (!(flags & NI_NUMERICHOST) && (flags & NI_NAMEREQD)) return EAI_NONAME;
      copy_out(host, hostlen, inet_ntoa(in.sin_addr));
    }
  }
  if (serv && servlen) {
    // The longest port, 65535, takes 6 bytes with its NUL.
    char port[8];
    snprintf(port, sizeof(port), "%u", static_cast<unsigned>(ntohs(in.sin_port)));
    copy_out(serv, servlen, port);
  }
  return 0;
}

void zelk_freeaddrinfo(struct addrinfo *list) {
  while (list) {
    // Read before the record holding it is freed.
    struct addrinfo *next = list->ai_next;
    free(list->ai_addr);
    free(list->ai_canonname);
    free(list);
    list = next;
  }
}

// Returns string literals, which the caller must not free.
const char *zelk_gai_strerror(int code) {
  switch (code) {
    case 0:
      return "no error";
    case EAI_NONAME:
      return "node or service not known";
    case EAI_FAMILY:
      return "address family not supported";
    case EAI_SERVICE:
      return "service not supported";
    case EAI_MEMORY:
      return "out of memory";
    default:
      return "resolver failure";
  }
}
