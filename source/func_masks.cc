// Address patterns and ban masks.
#include "func_masks.h"

#include <cctype>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>

#include "address.h"
#include "compare.h"
#include "dstring.h"
#include "function_args.h"

namespace {

// Builds and trims nick!user@host patterns. $mask reads a type number and an address in either
// order, splits the address at the first "!" and the first "@" after it, prepares a shortened user
// and a wildcarded host, and lets the type choose which of these pieces go into the mask. The
// other two functions work alone: one fills the empty parts of an address with "*", the other
// strips leading wildcards.
constexpr size_t kMaskMaxBytes = 2048;

// "3", " -3": optional blanks and a minus sign, then digits only.
bool is_type_number(const char *word) {
  while (*word == ' ' || *word == '\t') word++;
  if (*word == '-') word++;
  if (!isdigit(static_cast<unsigned char>(*word))) return false;
  while (isdigit(static_cast<unsigned char>(*word))) word++;
  // Anything after the digits, a blank included, makes $mask take the word as an address instead.
  return !*word;
}

// The host with its most specific part replaced by "*":
// 2001:db8:1::5 -> 2001:db8:*, 1.2.3.4 -> 1.2.3.*, aaa.bbbbb.ccc -> *.bbbbb.ccc,
// a.b.co.uk -> *.b.co.uk, x.y.z -> x.y.z (too short a tail to wildcard).
std::string wildcard_host(const std::string &host) {
  size_t first_colon = host.find(':');
  if (first_colon != std::string::npos) {
    size_t second = host.find(':', first_colon + 1);
    // Two colons mark an IPv6 address, and the cut keeps both: ::1 becomes ::*.
    if (second != std::string::npos) return host.substr(0, second + 1) + "*";
  }
  size_t dots = 0;
  for (char c : host) dots += c == '.';
  bool numeric = host.find_first_not_of("0123456789.") == std::string::npos;
  if (numeric && dots == 3) return host.substr(0, host.rfind('.') + 1) + "*";
  if (dots < 2) return host;
  size_t last = host.rfind('.');
  size_t second_last = host.rfind('.', last - 1);
  // The tail is measured with its leading dot: ".bbb.cc" has 7 characters and is enough after the
  // "*", while ".co.uk" has 6 and needs one more label.
  if (host.size() - second_last >= 7) return "*" + host.substr(second_last);
  if (dots == 2) return host;
  return "*" + host.substr(host.rfind('.', second_last - 1));
}

}  // namespace

char *function_uhc(char *input) {
  char *text = skip_spaces(input);
  if (!*text) return func_empty();
  char *nick, *user, *host;
  if (figure_out_address(text, &nick, &user, &host) != 0) return func_result(text);
  char *result = nullptr;
  malloc_sprintf(&result, "%s!%s@%s", *nick ? nick : "*", *user ? user : "*", *host ? host : "*");
  return result;
}

char *function_deuhc(char *input) {
  if (!std::strchr(input, '!') || !std::strchr(input, '@')) return func_empty();
  const char *text = input;
  if (!std::strncmp(text, "*!", 2)) {
    text += 2;
    // "*!*@host" gives "host" and "*!joe@host" gives "joe@host"; "nick!*@host" keeps its "*"
    // because "*@" is looked for only behind a leading "*!".
    if (!std::strncmp(text, "*@", 2)) text += 2;
  }
  return func_result(text);
}

// $mask(3 n!longusername@aaa.bbbbb.ccc) -> "*!*ongusername@*.bbbbb.ccc"
char *function_mask(char *input) {
  char *first = next_func_qword(&input);
  if (!first) return func_empty();
  intmax_t type;
  const char *address;
  if (is_type_number(first)) {
    type = strtoimax(first, nullptr, 10);
    address = input ? skip_spaces(input) : "";
  } else {
    address = first;
    bool found = false;
    type = next_func_integer(&input, &found);
    if (!found) return func_empty();
  }

  // Without a "!" the nick stays "*", so type 5 turns joe@host into *!joe@host.
  std::string text = address, nick = "*", rest = text;
  if (size_t bang = text.find('!'); bang != std::string::npos) {
    nick = text.substr(0, bang);
    rest = text.substr(bang + 1);
  }
  size_t at = rest.find('@');
  if (at == std::string::npos) return func_empty();
  std::string user = rest.substr(0, at), host = rest.substr(at + 1);
  std::string wild = wildcard_host(host);
  // A user of 8 or more characters loses its first one, so "username" becomes "sername"; the "*"
  // put before it in the mask covers the lost character.
  std::string shortuser = user.size() >= 8 ? user.substr(1) : user;

  std::string mask;
  switch (type) {
    case 0:
      mask = "*!" + user + "@" + host;
      break;
    case 1:
      mask = "*!*" + shortuser + "@" + host;
      break;
    case 2:
      mask = "*!*@" + host;
      break;
    case 3:
      mask = "*!*" + shortuser + "@" + wild;
      break;
    case 4:
      mask = "*!*@" + wild;
      break;
    case 5:
      mask = nick + "!" + user + "@" + host;
      break;
    case 6:
      mask = nick + "!*" + shortuser + "@" + host;
      break;
    case 7:
      mask = nick + "!*@" + host;
      break;
    case 8:
      mask = nick + "!*" + shortuser + "@" + wild;
      break;
    case 9:
      mask = nick + "!*@" + wild;
      break;
    case 10:
      mask = "*!*" + user + "@*";
      break;
    default:
      return func_empty();
  }
  if (mask.size() > kMaskMaxBytes) mask.resize(kMaskMaxBytes);
  return func_result(mask.c_str());
}
