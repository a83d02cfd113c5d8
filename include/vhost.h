// vhost.h: the virtual host names that outgoing connections bind to.
//
// So far only a stand-in for switch_hostname exists.
// Engine thread only.
#ifndef ZELK_VHOST_H
#define ZELK_VHOST_H

// Sets (or with null clears) the IPv4 and IPv6 virtual hosts, "v4/v6" or one name for both, and
// returns a new text reporting what happened; the caller frees it with new_free.
char *switch_hostname(const char *new_hostname);

#endif
