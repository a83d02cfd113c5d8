// The built-in expandos: one handler per one-character variable, each a new string from the
// client's current state, and the table that start-up registers in the symbol table.
#include "expando.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdint>
#include <cstdlib>

#include "alloc.h"
#include "channels.h"
#include "dstring.h"
#include "input.h"
#include "irc.h"
#include "numerics.h"
#include "server.h"
#include "server_session.h"
#include "symbol_table.h"
#include "systimer.h"
#include "timeutil.h"
#include "vars.h"
#include "version.h"
#include "window.h"
#include "window_targets.h"

namespace {

// Hands back a fresh string, so a caller that frees a handler's result never touches the client
// state it was read from. Some handlers pass null when they have nothing to report.
char *copy(const char *text) {
  return malloc_strcdup(1, text);
}

// The current window's current channel, on the window's server.
const char *current_channel() {
  return get_window_echannel(0);
}

char *alias_sent_nick() {
  return copy(get_server_sent_nick(from_server));
}
char *alias_recv_nick() {
  return copy(get_server_recv_nick(from_server));
}
char *alias_joined_nick() {
  return copy(get_server_joined_nick(from_server));
}
char *alias_public_nick() {
  return copy(get_server_public_nick(from_server));
}
char *alias_dollar() {
  return copy("$");
}
char *alias_away() {
  return copy(get_server_away_message(from_server));
}
char *alias_msg_body() {
  return copy(get_server_sent_body(from_server));
}
// Gives "0" when the window has no channel, so the result is not empty in that case.
char *alias_channel() {
  const char *channel = current_channel();
  return copy(channel ? channel : "0");
}
char *alias_detected() {
  return copy(last_notify_nick);
}
char *alias_idle() {
  char *text = nullptr;
  // Only whole seconds are subtracted and fractions are ignored: from 98.9 to 100.1 gives 2,
  // though 1.2 seconds passed. The cast to intmax_t matches %jd whatever the width of time_t.
  malloc_sprintf(&text, "%jd", static_cast<intmax_t>(get_time(nullptr).tv_sec - idle_time.tv_sec));
  return text;
}
char *alias_online() {
  char *text = nullptr;
  // The start moment itself as a count of seconds, not the time elapsed since then.
  malloc_sprintf(&text, "%jd", static_cast<intmax_t>(start_time.tv_sec));
  return text;
}
char *alias_banner() {
  return copy(banner());
}
// Outside a numeric reply there is no number to give: "", never "000".
char *alias_current_numeric() {
  if (current_numeric < 1) return copy("");
  char *text = nullptr;
  // Padded to three digits: 1 becomes "001", while 433 stays as it is.
  malloc_sprintf(&text, "%03d", current_numeric);
  return text;
}
char *alias_invite() {
  return copy(get_server_invite_channel(from_server));
}
char *alias_version_str() {
  return copy(irc_version);
}
char *alias_cmdchar() {
  const char *cmdchars = get_string_var(CMDCHARS_VAR);
  if (!cmdchars) return copy("/");
  // Only the first character counts: "/!" gives "/". A variable that is set but empty gives "",
  // because the "/" default covers only a null one.
  char first[2] = {cmdchars[0], '\0'};
  return copy(first);
}
char *alias_line() {
  return copy(get_input());
}
char *alias_modes() {
  const char *channel = current_channel();
  // The mode is asked of the window's server, not from_server, because the channel name came from
  // that window.
  return copy(channel ? get_channel_mode(channel, get_window_server(0)) : nullptr);
}
char *alias_nick() {
  int server = get_window_server(0);
  return copy(is_server_valid(server) ? get_server_nickname(server) : nullptr);
}
char *alias_oper() {
  // The test for -1 comes first, so the operator lookup is skipped when there is no server.
  if (from_server == -1 || !get_server_operator(from_server)) return copy("");
  return copy(get_string_var(STATUS_OPER_VAR));
}
char *alias_chanop() {
  const char *channel = current_channel();
  return copy(channel && get_channel_oper(channel, get_window_server(0)) ? "@" : "");
}
char *alias_query_nick() {
  return copy(get_window_equery(0));
}
char *alias_server_version() {
  // -2 in from_server falls back to primary_server; if that is -2 as well, no version lookup is
  // made.
  int server = from_server == -2 ? primary_server : from_server;
  return copy(server == -2 ? nullptr : get_server_version_string(server));
}
char *alias_server() {
  // parsing_server_index wins unless it is -2; only then does the current window decide.
  int server = parsing_server_index != -2 ? parsing_server_index : get_window_server(0);
  return copy(is_server_valid(server) ? get_server_itsname(server) : nullptr);
}
char *alias_target() {
  return copy(get_window_target(0));
}
char *alias_buffer() {
  return copy(cut_buffer);
}
char *alias_version() {
  return copy(internal_version);
}
// getcwd with no buffer allocates one as long as the path needs: no length limit.
char *alias_currdir() {
  // A null return means getcwd failed, and the result is then "". The buffer comes from the C
  // library's allocator, so it goes back through free, not new_free.
  char *cwd = getcwd(nullptr, 0);
  char *dir = copy(cwd ? cwd : "");
  free(cwd);
  return dir;
}
char *alias_show_userhost() {
  return copy(get_server_userhost(from_server));
}
char *alias_show_realname() {
  int server = get_window_server(0);
  return copy(is_server_valid(server) ? get_server_realname(server) : nullptr);
}
char *alias_time() {
  return copy(get_clock());
}

struct BuiltinExpandoRow {
  const char *name;
  BuiltinExpando func;
};

// The row of nulls must stay last, since init_expandos finds the end by its null name. A handler
// without a row here is not registered.
const BuiltinExpandoRow built_in[] = {
    {".", alias_sent_nick},
    {",", alias_recv_nick},
    {":", alias_joined_nick},
    {";", alias_public_nick},
    {"$", alias_dollar},
    {"A", alias_away},
    {"B", alias_msg_body},
    {"C", alias_channel},
    {"D", alias_detected},
    {"E", alias_idle},
    {"F", alias_online},
    {"G", alias_banner},
    {"H", alias_current_numeric},
    {"I", alias_invite},
    {"J", alias_version_str},
    {"K", alias_cmdchar},
    {"L", alias_line},
    {"M", alias_modes},
    {"N", alias_nick},
    {"O", alias_oper},
    {"P", alias_chanop},
    {"Q", alias_query_nick},
    {"R", alias_server_version},
    {"S", alias_server},
    {"T", alias_target},
    {"U", alias_buffer},
    {"V", alias_version},
    {"W", alias_currdir},
    {"X", alias_show_userhost},
    {"Y", alias_show_realname},
    {"Z", alias_time},
    {nullptr, nullptr},
};

}  // namespace

// Only registers the function pointers; no handler runs here, so the state they read need not be
// ready yet.
void init_expandos() {
  for (const BuiltinExpandoRow *row = built_in; row->name; row++)
    add_builtin_expando(row->name, row->func);
}
