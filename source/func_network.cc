// The network built-in functions.
#include "func_network.h"

#include <netdb.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstring>

#include "function_args.h"
#include "network.h"
#include "ssl.h"

namespace {

// Converts between IPv4 addresses, integers and host names. The two numeric conversions share one
// parser, which takes numeric hosts only, and give the empty result when it fails. The two name
// lookups hand on their whole input and return what their buffer then holds; it starts as "", so a
// lookup that writes nothing gives "".
constexpr int kHostBufferSize = 256;

// The IPv4 address of a numeric host (or of a plain decimal number); false when it is none.
bool ipv4_address(const char *word, SSu *address) {
  memset(address, 0, sizeof *address);
  address->si.sin_family = AF_INET;
  return word && inet_strton(word, nullptr, address, AI_NUMERICHOST) == 0 &&
         family(address) == AF_INET;
}

}  // namespace

char *function_iptolong(char *input) {
  SSu address;
  if (!ipv4_address(next_func_word(&input), &address)) return func_empty();
  return func_integer(static_cast<intmax_t>(ntohl(address.si.sin_addr.s_addr)));
}

char *function_longtoip(char *input) {
  SSu address;
  char host[kHostBufferSize];
  if (!ipv4_address(next_func_word(&input), &address) ||
      inet_ntostr(&address, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
    return func_empty();
  return func_result(host);
}

char *function_nametoip(char *input) {
  char out[kHostBufferSize] = "";
  inet_hntop(AF_INET, input, out, sizeof out);
  return func_result(out);
}

char *function_iptoname(char *input) {
  char out[kHostBufferSize] = "";
  inet_ptohn(0, input, out, sizeof out);
  return func_result(out);
}

char *function_ssl(char *) {
  return func_integer(client_ssl_enabled());
}
