// Virtual hosts.
#include "vhost.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "alloc.h"
#include "dstring.h"
#include "irc.h"
#include "network.h"

namespace {

// Tries one family's part: it is taken only when a socket binds to it. Returns the reason it was
// not taken ("" when it was), and sets *changed.
std::string try_vhost(int af, const std::string &part, char **name, bool *changed) {
  *changed = false;
  // An empty part leaves the current name as it is; only a null argument to switch_hostname clears
  // one.
  if (part.empty()) return "not specified";
  SSu address;
  memset(&address, 0, sizeof address);
  address.ss.ss_family = static_cast<sa_family_t>(af);
  if (inet_strton(part.c_str(), "0", &address, 0)) return "see above";
  socklen_t len = af == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
  int fd = client_bind(&address, len);
  if (fd < 0) return "see above";
  // The socket served only to prove that the address can be bound here, so it is closed at once
  // and the name is stored for later use.
  close(fd);
  malloc_strcpy(name, part.c_str());
  *changed = true;
  return "";
}

std::string report(const char *family, const std::string &reason, const char *name, bool changed) {
  char *text = nullptr;
  if (!reason.empty())
    malloc_sprintf(&text, "%s vhost not changed because (%s)", family, reason.c_str());
  else if (!name)
    malloc_sprintf(&text, "%s vhost unset", family);
  else if (changed)
    malloc_sprintf(&text, "%s vhost changed to [%s]", family, name);
  else
    malloc_sprintf(&text, "%s vhost unchanged from [%s]", family, name);
  // The text is copied into a std::string so that the malloc'ed buffer can be freed before
  // returning.
  std::string result = text;
  new_free(&text);
  return result;
}

}  // namespace

// Null clears both names; otherwise each family is tried on its own, so one may change while the
// other is refused. The result is a malloc'ed string that passes to the caller.
char *switch_hostname(const char *new_hostname) {
  std::string v4_reason, v6_reason;
  bool v4_changed = false, v6_changed = false;
  if (!new_hostname) {
    new_free(&LocalIPv4HostName);
    new_free(&LocalIPv6HostName);
  } else {
    std::string text = new_hostname;
    size_t slash = text.find('/');
    // "a/b" gives a to IPv4 and b to IPv6. Without a slash both families try the whole text, and
    // "/b" leaves IPv4 empty, which try_vhost reports as not specified.
    std::string v4 = slash == std::string::npos ? text : text.substr(0, slash);
    std::string v6 = slash == std::string::npos ? text : text.substr(slash + 1);
    v4_reason = try_vhost(AF_INET, v4, &LocalIPv4HostName, &v4_changed);
    v6_reason = try_vhost(AF_INET6, v6, &LocalIPv6HostName, &v6_changed);
  }
  std::string v4_text = report("IPv4", v4_reason, LocalIPv4HostName, v4_changed);
  std::string v6_text = report("IPv6", v6_reason, LocalIPv6HostName, v6_changed);
  char *result = nullptr;
  malloc_sprintf(&result, "%s, %s", v4_text.c_str(), v6_text.c_str());
  return result;
}
