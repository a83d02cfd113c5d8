// Numeric server replies: the banner and a first numbered_command.
#include "numerics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "expand.h"
#include "irc.h"
#include "isupport.h"
#include "output.h"
#include "parse.h"
#include "server.h"
#include "server_connect.h"
#include "server_session.h"
#include "vars.h"

const char *banner() {
  static char buffer[80];
  if (current_numeric > 0 && get_int_var(SHOW_NUMERICS_VAR)) {
    std::snprintf(buffer, sizeof buffer, "%3.3d", current_numeric);
    return buffer;
  }
  const char *text = get_string_var(BANNER_VAR);
  if (!text) text = "";
  if (get_int_var(BANNER_EXPAND_VAR)) {
    char *expanded = expand_alias(text, "");
    std::snprintf(buffer, sizeof buffer, "%s", expanded);
    new_free(&expanded);
  } else {
    std::snprintf(buffer, sizeof buffer, "%s", text);
  }
  return buffer;
}

namespace {

// 005: "nick TOKEN=value -GONE +LIST=more BARE :are supported by this server". Tokens run from the
// second argument up to the closing text, the first argument holding a blank.
void store_isupport_tokens(char **ArgList) {
  for (int i = 1; ArgList[i] && !std::strchr(ArgList[i], ' '); i++) {
    std::string word = ArgList[i];
    size_t equals = word.find('=');
    std::string name = word.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
    if (name.empty()) continue;
    if (name[0] == '-') {
      set_server_005(from_server, name.c_str() + 1, nullptr);
    } else if (name[0] == '+') {
      const char *old = get_server_005(from_server, name.c_str() + 1);
      std::string joined = (old && std::strcmp(old, " ") != 0 ? old : "") + value;
      set_server_005(from_server, name.c_str() + 1, joined.empty() ? " " : joined.c_str());
    } else {
      set_server_005(from_server, name.c_str(), value.empty() ? " " : value.c_str());
    }
  }
}

}  // namespace

void numbered_command(const char *from, const char *comm, char **ArgList) {
  int numeric = std::atoi(comm);
  if (numeric == 1) server_is_registered(from_server, from, ArgList[0]);
  if (numeric == 5 && ArgList[0]) store_isupport_tokens(ArgList);
  if ((numeric == 432 || numeric == 433) && ArgList[1])
    nickname_change_rejected(from_server, ArgList[1]);
  const char *text = ArgList[0] ? PasteArgs(ArgList + 1, 0) : nullptr;
  if (!text) {
    rfc1459_odd(from, comm, ArgList);
    return;
  }
  put_it("%s %s", banner(), text);
}
