// The incoming line parser: one server line in, one handler call out.
#include "parse.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "display_line.h"
#include "dstring.h"
#include "events.h"
#include "hook.h"
#include "isupport.h"
#include "numerics.h"
#include "output.h"
#include "privmsg.h"
#include "recode.h"
#include "server.h"
#include "xdebug.h"

int inbound_line_mangler = 0;

namespace {

// Slot 0 is the command word, 1 to 20 the arguments, and one more for the null that ends them.
constexpr int kMaxArgs = 20;
constexpr int kArgSlots = kMaxArgs + 2;

char no_text[] = "";

}  // namespace

char *Tags = no_text;
char *FromUserHost = no_text;

// Known commands in ASCII order; a row without a handler falls to rfc1459_odd like an unknown
// command. The handlers not built yet are null until their modules fill them in.
// clang-format off
const protocol_command rfc1459[] = {
    {"ADMIN",    nullptr, 0},
    {"AWAY",     nullptr, 0},
    {"CONNECT",  nullptr, 0},
    {"ERROR",    p_error, 0},
    {"ERROR:",   p_error, 0},
    {"INFO",     nullptr, 0},
    {"INVITE",   p_invite, 0},
    {"ISON",     nullptr, 1},
    {"JOIN",     p_join, 0},
    {"KICK",     p_kick, 0},
    {"KILL",     p_kill, 0},
    {"LINKS",    nullptr, 0},
    {"LIST",     nullptr, 0},
    {"MODE",     p_mode, 0},
    {"NAMES",    nullptr, 0},
    {"NICK",     p_nick, 1},
    {"NOTICE",   p_notice, 0},
    {"OPER",     nullptr, 0},
    {"PART",     p_part, 0},
    {"PASS",     nullptr, 0},
    {"PING",     p_ping,  0},
    {"PONG",     p_pong, 0},
    {"PRIVMSG",  p_privmsg, 0},
    {"QUIT",     p_quit, 1},
    {"REHASH",   nullptr, 0},
    {"RESTART",  nullptr, 0},
    {"RPONG",    p_rpong, 0},
    {"SERVER",   nullptr, 1},
    {"SILENCE",  p_silence, 0},
    {"SQUIT",    nullptr, 0},
    {"STATS",    nullptr, 0},
    {"SUMMON",   nullptr, 0},
    {"TIME",     nullptr, 0},
    {"TOPIC",    p_topic, 0},
    {"TRACE",    nullptr, 0},
    {"USER",     nullptr, 0},
    {"USERHOST", nullptr, 1},
    {"USERS",    nullptr, 0},
    {"VERSION",  nullptr, 0},
    {"WALLOPS",  p_wallops, 0},
    {"WHO",      nullptr, 1},
    {"WHOIS",    nullptr, 0},
    {"WHOWAS",   nullptr, 0},
    {nullptr,    nullptr, 0},
};
// clang-format on

ParseOutside parse_outside = {do_hook, numbered_command, rfc1459, say};

namespace {

// Puts the current-line state back however the dispatch ends (a panic unwinds through here too).
// Tags is restored like FromUserHost so that a line parsed from inside a handler (a wait) does not
// blank the tags of the line still being handled; between lines both are "".
class LineStateGuard {
 public:
  LineStateGuard() : saved_userhost_(FromUserHost), saved_tags_(Tags) {}
  ~LineStateGuard() {
    from_server = -1;
    FromUserHost = saved_userhost_;
    Tags = saved_tags_;
  }
  LineStateGuard(const LineStateGuard &) = delete;
  LineStateGuard &operator=(const LineStateGuard &) = delete;

 private:
  char *saved_userhost_;
  char *saved_tags_;
};

// Overwrites the run of blanks at *cursor with NUL bytes and moves past it.
char *cut_blanks(char *cursor) {
  while (*cursor == ' ') *cursor++ = '\0';
  return cursor;
}

char *end_of_word(char *cursor) {
  while (*cursor && *cursor != ' ') ++cursor;
  return cursor;
}

// A sender has to look like a nick or a server name; "-foo" or "(x" do not. Empty senders and
// ones that begin outside ASCII pass.
bool sender_is_odd(const char *from) {
  unsigned char first = static_cast<unsigned char>(from[0]);
  if (first == 0 || first >= 0x80) return false;
  if (first >= '0' && first <= '9') return false;
  if (first >= 'A' && first <= '~') return false;
  return first != '*';
}

// "cmd a b :rest of it" -> {"cmd", "a", "b", "rest of it"}; the 21st word takes the rest as is.
// Returns the number of words stored; words[count] is null.
int split_words(char *cursor, char **words) {
  int count = 0;
  while (*cursor && count <= kMaxArgs) {
    bool trailing = *cursor == ':';
    if (trailing) std::memmove(cursor, cursor + 1, std::strlen(cursor));
    words[count++] = cursor;
    if (trailing || count > kMaxArgs) break;
    char *end = end_of_word(cursor);
    cursor = cut_blanks(end);
  }
  words[count] = nullptr;
  return count;
}

void dispatch(const char *from, char **words, int count) {
  const char *command = count > 0 ? words[0] : "";
  char **ArgList = words + 1;
  if (count < 2 || sender_is_odd(from)) {
    rfc1459_odd(from, command, ArgList);
    return;
  }
  if (is_number(command)) {
    parse_outside.numeric(from, command, ArgList);
    return;
  }
  for (const protocol_command *row = parse_outside.table; row->command; ++row) {
    if (std::strcmp(row->command, command) == 0 && row->inbound_handler) {
      row->inbound_handler(from, command, ArgList);
      return;
    }
  }
  rfc1459_odd(from, command, ArgList);
}

}  // namespace

void parse_server(const char *line, size_t /*size*/) {
  if (!line || !*line) return;
  LineStateGuard guard;

  int shown = line[0] == ':' ? parse_outside.hook(kHookRawIrc, "%s", line + 1)
                             : parse_outside.hook(kHookRawIrc, "* %s", line);
  if (shown == 0) return;

  std::string copy;
  if (inbound_line_mangler) {
    char *mangled = new_normalize_string(line, 1, inbound_line_mangler);
    copy = mangled;
    new_free(&mangled);
  } else {
    copy = line;
  }
  char *cursor = copy.data();
  FromUserHost = no_text;

  // "@time=2024-01-01T00:00:00Z :irc.example 001 me :Welcome"
  if (*cursor == '@') {
    Tags = cursor + 1;
    cursor = cut_blanks(end_of_word(cursor));
  } else {
    Tags = no_text;
  }

  // ":nick!user@host PRIVMSG #chan :text" or ":irc.example NOTICE * :text"
  const char *from = "";
  if (*cursor == ':') {
    char *sender = cursor + 1;
    cursor = cut_blanks(end_of_word(sender));
    if (char *bang = std::strchr(sender, '!')) {
      *bang = '\0';
      FromUserHost = bang + 1;
    }
    from = sender;
  }

  char *words[kArgSlots] = {};
  int count = split_words(cursor, words);
  dispatch(from, words, count);
}

void rfc1459_odd(const char *from, const char *comm, char **ArgList) {
  const char *text = PasteArgs(ArgList, 0);
  if (!text) text = "";
  if (!from || !*from) from = "*";
  if (!comm || !*comm) comm = "*";
  if (parse_outside.hook(kHookOddServerStuff, "%s %s %s", from, comm, text))
    parse_outside.say("Odd server stuff: \"%s %s\" (%s)", comm, text, from);
}

char *PasteArgs(char **ArgList, int start) {
  for (int i = 0; i < start; ++i)
    if (!ArgList[i] || !*ArgList[i]) return nullptr;
  if (!ArgList[start]) return nullptr;
  // The blanks that separated the words were overwritten by NULs; put them back, but never walk
  // past where the next word begins (an empty last word would otherwise lead off the line).
  for (int i = start; ArgList[i] && ArgList[i + 1]; ++i) {
    char *gap = ArgList[i] + std::strlen(ArgList[i]);
    while (gap < ArgList[i + 1] && *gap == '\0') *gap++ = ' ';
  }
  ArgList[start + 1] = nullptr;
  return ArgList[start];
}

int is_channel(const char *name) {
  if (!name || !*name) return 0;
  const char *chantypes = get_server_005(from_server, "CHANTYPES");
  if (!chantypes || !*chantypes) chantypes = "!#&+";
  return std::strchr(chantypes, name[0]) != nullptr;
}

int is_target_channel_wall(const char *target) {
  if (!target || !*target) return 0;
  const char *statusmsg = get_server_005(from_server, "STATUSMSG");
  return statusmsg && std::strchr(statusmsg, target[0]) != nullptr;
}

// ---- Repairing inbound bytes --------------------------------------------------------------------

namespace {

bool needs_recoding(std::string &text) {
  if (is_iso2022_jp(text.c_str())) return true;
  return invalid_utf8str(text.data()) > 0;
}

// ":nick!user@host PRIVMSG #chan" -> sender "nick", command "PRIVMSG", target "#chan"; tags are
// skipped, and a line without prefix has no sender.
struct LineHead {
  std::string sender, command, target;
};

LineHead split_head(const std::string &server_part) {
  LineHead head;
  size_t pos = 0;
  auto next_word = [&]() {
    while (pos < server_part.size() && server_part[pos] == ' ') ++pos;
    size_t start = pos;
    while (pos < server_part.size() && server_part[pos] != ' ') ++pos;
    return server_part.substr(start, pos - start);
  };
  std::string word = next_word();
  if (!word.empty() && word[0] == '@') word = next_word();
  if (!word.empty() && word[0] == ':') {
    head.sender = word.substr(
        1, word.find('!') == std::string::npos ? std::string::npos : word.find('!') - 1);
    word = next_word();
  }
  head.command = word;
  head.target = next_word();
  return head;
}

// ":\001...\001": one whole CTCP, which may carry binary (encrypted) data.
bool is_one_ctcp(const std::string &payload) {
  if (payload.size() < 3 || payload[0] != ':' || payload[1] != '\001') return false;
  return payload.find('\001', 2) == payload.size() - 1;
}

void recode_trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
void recode_trace(const char *format, ...) {
  if (!(x_debug & kXdebugRecode)) return;
  va_list args;
  va_start(args, format);
  char *text = nullptr;
  malloc_vsprintf(&text, format, args);
  va_end(args);
  yell("%s", text);
  new_free(&text);
}

}  // namespace

void rfc1459_any_to_utf8(char *line, size_t size, char **extra) {
  recode_trace(">> Received %s", line);
  bool jis = is_iso2022_jp(line);
  if (jis) recode_trace(">> This looks like a JIS message...");
  int invalid = jis ? 0 : invalid_utf8str(line);
  if (!jis && invalid == 0) return;
  if (invalid) recode_trace(">> There are %d invalid utf8 sequences...", invalid);

  std::string server_part = line, payload;
  size_t colon = server_part.find(" :");
  if (colon != std::string::npos) {
    payload = server_part.substr(colon + 1);
    server_part.resize(colon);
    recode_trace(">> Found payload (%ld bytes): %s", static_cast<long>(payload.size()),
                 payload.c_str());
  }
  recode_trace(">> server part is %s, payload_part is %s", server_part.c_str(), payload.c_str());

  char *server_extra = nullptr;
  char *payload_extra = nullptr;
  if (needs_recoding(server_part)) {
    recode_trace(">> Need to recode server part for %d", from_server);
    const char *recoded =
        inbound_recode("0", from_server, nullptr, server_part.c_str(), &server_extra);
    if (recoded) server_part = recoded;
    recode_trace(">> Recoded server part: %s", server_part.c_str());
  }
  if (!payload.empty() && needs_recoding(payload)) {
    LineHead head = split_head(server_part);
    bool ctcp = (head.command == "PRIVMSG" || head.command == "NOTICE") && is_one_ctcp(payload);
    if (!ctcp) {
      recode_trace(">> Need to recode payload part for %d", from_server);
      recode_trace(">> Recoding payload from [%s], to [%s], server [%d]", head.sender.c_str(),
                   head.target.c_str(), from_server);
      const char *recoded = inbound_recode(
          head.sender.empty() ? nullptr : head.sender.c_str(), from_server,
          head.target.empty() ? nullptr : head.target.c_str(), payload.c_str(), &payload_extra);
      if (recoded) payload = recoded;
      recode_trace(">> Recoded payload part: %s", payload.c_str());
    }
  }
  recode_trace(">> server part: %s", server_part.c_str());
  recode_trace(">> payload part: %s", payload.c_str());

  std::string rebuilt = server_part;
  if (!payload.empty()) rebuilt += " " + payload;
  if (rebuilt.size() >= size) {
    *extra = static_cast<char *>(new_malloc(rebuilt.size() + 2));
    std::memcpy(*extra, rebuilt.c_str(), rebuilt.size() + 1);
  } else {
    std::memcpy(line, rebuilt.c_str(), rebuilt.size() + 1);
  }
  recode_trace(">> Reconstituted UTF8 message: %s", *extra ? *extra : line);
  new_free(&server_extra);
  new_free(&payload_extra);
}
