// vhost.h: switching the virtual host names (LocalIPv4HostName, LocalIPv6HostName in irc.h) that
// outgoing connections bind to. A name is accepted only when a socket can be bound to it.
//
// Binding the connections themselves is network.h's. Engine thread only.
#ifndef ZELK_VHOST_H
#define ZELK_VHOST_H

// Sets the IPv4 and IPv6 virtual hosts from "v4/v6" (one side may be empty) or from one name for
// both; null clears both. A side that is empty or cannot be bound keeps its old name. Returns a
// new text (the caller frees it with new_free) saying what happened to each family, as
// "IPv4 vhost changed to [host], IPv6 vhost not changed because (see above)".
char *switch_hostname(const char *new_hostname);

#endif
