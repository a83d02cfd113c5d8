// resolver.h: the engine's own IPv4 name resolution, built on the C library's classic resolver
// calls (gethostbyname, gethostbyaddr, getservbyname, inet_addr, inet_ntoa). It handles IPv4 only
// and gives at most one address. The functions carry a zelk_ prefix so they never stand in for the
// C library's getaddrinfo family; the records, flags (AI_*, NI_*) and codes (EAI_*) are the C
// library's, whose values these functions follow.
//
// Nothing is printed here: failures are codes, and callers print zelk_gai_strerror() texts.
// Making sockets from the results is left to network.h.
//
// Engine thread only (the classic resolver calls share static results).
#ifndef ZELK_RESOLVER_H
#define ZELK_RESOLVER_H

#include <netdb.h>
#include <sys/socket.h>

// Resolves `node` (null: the local address, 0.0.0.0 with AI_PASSIVE, else 127.0.0.1) and
// `service` (null or "": port 0) under `hints` (may be null). Returns 0 and stores one record in
// *result, or EAI_FAMILY, EAI_NONAME, EAI_SERVICE or EAI_MEMORY. The record belongs to the
// caller, who frees it with zelk_freeaddrinfo (it is made with the system allocator).
int zelk_getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                     struct addrinfo **result);

// Writes the host name (numeric with NI_NUMERICHOST, or when none is found unless NI_NAMEREQD)
// and the port in decimal of an IPv4 address into the buffers that are given with a non-zero size.
// Returns 0, EAI_FAMILY for a null or non-IPv4 address, or EAI_NONAME.
int zelk_getnameinfo(const struct sockaddr *address, socklen_t length, char *host,
                     socklen_t hostlen, char *serv, socklen_t servlen, int flags);

// Frees a list made by zelk_getaddrinfo, along the chain. A null list does nothing.
void zelk_freeaddrinfo(struct addrinfo *list);

// The text of a result code of the functions above; a constant that is never freed.
const char *zelk_gai_strerror(int code);

#endif
