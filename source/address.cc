// Splitting nick!user@host addresses.
#include "address.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "irc.h"
#include "vars.h"

// Cuts a static copy in place, so the three results hold only until the next call; on -1 they are
// left unset.
int figure_out_address(const char *nuh, char **nick, char **user, char **host) {
  static std::string copy;
  static char empty[1];
  if (nuh[0] == '#' || nuh[0] == '&') return -1;
  if (std::strchr(nuh, '.') && !std::strpbrk(nuh, "!@")) return -1;

  copy = nuh;
  char *text = copy.data();
  char *bang = std::strchr(text, '!');
  // Searching past the '!' keeps an '@' inside the nick: a@b!c@d gives a@b, c and d.
  char *at = std::strchr(bang ? bang : text, '@');
  if (bang) {
    *bang = '\0';
    *nick = text;
    if (at) {
      *at = '\0';
      *user = bang + 1;
      *host = at + 1;
    } else {
      // "nick!user" without a host: the host is left open.
      *user = bang + 1;
      *host = empty;
    }
  } else if (at) {
    *at = '\0';
    *nick = empty;
    *user = text;
    *host = at + 1;
  } else {
    *nick = text;
    *user = *host = empty;
  }
  return 0;
}

// The result sits in a static buffer that the next call overwrites; a null or empty name becomes
// Unknown.
const char *get_my_fallback_userhost() {
  static char userhost[2048];
  const char *user = get_string_var(DEFAULT_USERNAME_VAR);
  snprintf(userhost, sizeof userhost, "%s@%s", user && *user ? user : "Unknown", hostname);
  return userhost;
}
