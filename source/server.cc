// The server list: descriptions, creation, lookup, listing and removal of servers, the server list
// file, and the state accessors of the record.
#include "server.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "debuglog.h"
#include "dstring.h"
#include "files.h"
#include "hook.h"
#include "irc.h"
#include "isupport.h"
#include "notify.h"
#include "output.h"
#include "panic.h"
#include "server_queues.h"
#include "wildcard.h"
#include "window_update.h"
#include "words.h"

// Keeps client-wide servers in an array indexed by refnum, where an empty slot is null and may be
// filled again. Text descriptions are cut up in place into a ServerInfo whose fields borrow the
// caller's buffer; creation and update then call preserve_serverinfo, which gives the record its
// own copy before that buffer is freed. Lookups go through get_server, where -1 stands for
// from_server and -2 for no server. State changes pass through set_server_state, which runs the
// hooks and refreshes the status display, so a record must be in its slot before its state is set
// and must stay there until its deletion has been announced.
Server **server_list = nullptr;
int number_of_servers = 0;
int from_server = -2;
int primary_server = -2;
int last_server = -2;
int parsing_server_index = -2;
int connected_to_server = 0;

namespace {

constexpr size_t kServerFileLine = 2048;
constexpr size_t kAltnameMax = 60;

// Indexed directly by the state number, so the order here must follow the SERVER_ constants.
const char *const kStateNames[] = {
    "CREATED", "RECONNECT", "DNS",   "CONNECTING", "SSL_CONNECTING", "REGISTERING", "SYNCING",
    "ACTIVE",  "EOF",       "ERROR", "CLOSING",    "CLOSED",         "DELETED"};
constexpr int kStateCount = sizeof(kStateNames) / sizeof(kStateNames[0]);

// The nine description fields, in their positional order.
enum Field { kHost, kPort, kPassword, kNick, kGroup, kType, kProto, kVhost, kCert, kFieldCount };

// Names of the FIELD=value words with the number of letters that select each; tried in this order.
struct FieldName {
  // Only the first letters of the name are compared, so "H", "HOST" and "HXY" all select the host,
  // while "P" alone selects nothing because its three names need two letters.
  const char *name;
  size_t letters;
  Field field;
};
const FieldName kFieldNames[] = {
    {"HOST", 1, kHost},   {"PORT", 2, kPort},   {"PASS", 2, kPassword},
    {"NICK", 1, kNick},   {"GROUP", 1, kGroup}, {"TYPE", 1, kType},
    {"PROTO", 2, kProto}, {"VHOST", 1, kVhost}, {"CERT", 1, kCert},
};

// The port is an int and has no slot: kPort yields null, so callers must deal with it before they
// dereference the result.
const char **field_slot(ServerInfo *si, Field field) {
  switch (field) {
    case kHost:
      return &si->host;
    case kPassword:
      return &si->password;
    case kNick:
      return &si->nick;
    case kGroup:
      return &si->group;
    case kType:
      return &si->server_type;
    case kProto:
      return &si->proto_type;
    case kVhost:
      return &si->vhost;
    case kCert:
      return &si->cert;
    default:
      return nullptr;
  }
}

// Other numbers pass through unchanged, even invalid ones; get_server does the range check.
int resolve(int refnum) {
  return refnum == -1 ? from_server : refnum;
}

// The value of a decimal text that is_number accepted; -2 (no server) when it is out of range.
int decimal_refnum(const char *text) {
  // strtoll saturates on overflow, so an overlong number still lands outside the int range and
  // becomes -2.
  long long value = strtoll(text, nullptr, 10);
  return value < INT_MIN || value > INT_MAX ? -2 : static_cast<int>(value);
}

// "6697" -> port 6697, type "IRC-SSL"; "-6667" -> 6667.
void store_port(ServerInfo *si, const char *text) {
  long long port = strtoll(text, nullptr, 10);
  // LLONG_MIN has no positive counterpart, so it is mapped to LLONG_MAX before the clamp to
  // INT_MAX.
  if (port < 0) port = port == LLONG_MIN ? LLONG_MAX : -port;
  si->port = static_cast<int>(port > INT_MAX ? INT_MAX : port);
  // The port also picks the type, so a type word takes effect only when it comes after the port:
  // "h:6697::::IRC" ends up as plain IRC.
  si->server_type = (si->port == 6697 || si->port == 7000) ? "IRC-SSL" : "IRC";
}

}  // namespace

// ---- Descriptions -------------------------------------------------------------------------------

int clear_serverinfo(ServerInfo *si) {
  // Marks the record as ready for str_to_serverinfo. Nothing is freed here, so the owner of
  // freestr and fulldesc must save those pointers first.
  si->clean = 1;
  si->freestr = nullptr;
  si->fulldesc = nullptr;
  si->refnum = -2;
  si->host = nullptr;
  si->port = 0;
  si->password = nullptr;
  si->nick = nullptr;
  si->group = nullptr;
  si->server_type = nullptr;
  si->proto_type = nullptr;
  si->vhost = nullptr;
  si->cert = nullptr;
  return 0;
}

// Examples: "irc.example.test:6667:secret:nick", "H=irc.example.test:PO=6697:N=nick",
// "[::1]:6667", "5" (server refnum 5, when it exists).
int str_to_serverinfo(char *str, ServerInfo *si) {
  // The text is cut up in place and the fields point into it, so str must be writable and outlive
  // si or a preserve_serverinfo call.
  if (!str) panic(1, "str_to_serverinfo: str == NULL");
  if (!si->clean) panic(1, "str_to_serverinfo: serverinfo is not clean!");
  si->clean = 0;

  // A number that names no existing server falls through and is parsed as a host.
  if (is_number(str)) {
    int named = decimal_refnum(str);
    if (is_server_valid(resolve(named))) {
      // Stored as written, not resolved, which is why users of si->refnum pass it through resolve.
      si->refnum = named;
      return 0;
    }
  }

  int position = 0;
  char *word = str;
  for (;;) {
    ssize_t colon = findchar_honor_escapes(word, ':');
    char *equals = strchr(word, '=');
    Field field;
    char *value = word;
    // An '=' counts only when it stands before the word's colon; one further on belongs to a later
    // word.
    if (equals && (colon < 0 || equals < word + colon)) {
      *equals = 0;
      const FieldName *found = nullptr;
      for (const FieldName &row : kFieldNames)
        if (!my_strnicmp(word, row.name, row.letters)) {
          found = &row;
          break;
        }
      if (!found) {
        say("Server desc field type [%s] not recognized.", word);
        // An unknown name still uses up a position: in "X=1:6667" the second word is taken as the
        // port. The limit of ten also ends a long run of unknown names.
        if (colon < 0 || ++position >= 10) return 0;
        word += colon + 1;
        continue;
      }
      field = found->field;
      value = equals + 1;
      // Positional words carry on behind the named field, so in "PO=6697:secret" the second word
      // is the password.
      position = field + 1;
    } else {
      // Words past the ninth field are ignored, including the empty one behind the closing colon
      // of a canonical description.
      if (position >= kFieldCount) return 0;
      field = static_cast<Field>(position++);
    }

    // A bracketed host or vhost may hold colons: the word ends at the first colon behind the
    // matching bracket, and whatever stands between the bracket and that colon is dropped.
    char *rest = value;
    if ((field == kHost || field == kVhost) && *value == '[') {
      ssize_t close = MatchingBracket(value + 1, '[', ']');
      // Without a matching bracket the field stays unset and parsing ends, keeping the fields
      // already found.
      if (close < 0) return 0;
      // For "[::1]:6667" close is 3, counted from behind the bracket. The ']' at index 4 becomes
      // the terminator, rest starts at index 5 on the colon, and value moves on to "::1".
      value[close + 1] = 0;
      rest = value + close + 2;
      value++;
    }
    ssize_t end = findchar_honor_escapes(rest, ':');
    if (end >= 0) rest[end] = 0;

    // The port goes first because field_slot has no pointer to offer for it.
    if (field == kPort)
      store_port(si, value);
    else
      *field_slot(si, field) = value;

    if (end < 0) return 0;
    word = rest + end + 1;
  }
}

// The canonical text, "host:port:password:nick:group:type:proto:vhost:cert:".
static std::string canonical_description(const ServerInfo *si) {
  auto text = [](const char *field) { return std::string(field ? field : ""); };
  auto address = [&](const char *field) {
    // A host or vhost with colons gets its brackets back, otherwise its colons would read as field
    // separators.
    return field && strchr(field, ':') ? "[" + text(field) + "]" : text(field);
  };
  return address(si->host) + ":" + std::to_string(si->port) + ":" + text(si->password) + ":" +
         text(si->nick) + ":" + text(si->group) + ":" + text(si->server_type) + ":" +
         text(si->proto_type) + ":" + address(si->vhost) + ":" + text(si->cert) + ":";
}

// The fields are copied into the record's own block rather than re-read from the canonical text:
// a value holding '=' (a base64 password) or ':' (a group set by a script) would not survive
// being parsed again.
void preserve_serverinfo(ServerInfo *si) {
  // The text and the block are both built before anything is released, because the current fields
  // may point into the old freestr.
  std::string desc = canonical_description(si);
  std::string block;
  for (int field = 0; field < kFieldCount; field++) {
    if (field == kPort) continue;
    const char *value = *field_slot(si, static_cast<Field>(field));
    // A null field is stored as an empty string, so afterwards the text fields are never null and
    // callers may test *field directly.
    block.append(value ? value : "").push_back('\0');
  }
  int port = si->port;

  // clear_serverinfo drops these pointers without freeing them, so they are set aside here and
  // released at the end.
  char *old_freestr = si->freestr;
  char *old_fulldesc = si->fulldesc;
  clear_serverinfo(si);
  si->clean = 0;
  si->port = port;
  si->fulldesc = malloc_strext(desc.c_str(), static_cast<long>(desc.size()) + 1);
  si->freestr = static_cast<char *>(new_malloc(static_cast<uint32_t>(block.size())));
  memcpy(si->freestr, block.data(), block.size());
  // The strings are walked in the order they were appended; both loops must skip the same field or
  // the values would shift.
  const char *cursor = si->freestr;
  for (int field = 0; field < kFieldCount; field++) {
    if (field == kPort) continue;
    *field_slot(si, static_cast<Field>(field)) = cursor;
    cursor += strlen(cursor) + 1;
  }
  new_free(&old_freestr);
  new_free(&old_fulldesc);
}

// ---- Alternate names ----------------------------------------------------------------------------

// "irc.alpha.test" -> "alpha", "chat.alpha.test" -> "chat", "192.0.2.1" stays whole.
static std::string first_altname(const char *host) {
  std::string name = host;
  size_t digits = 0;
  while (isdigit(static_cast<unsigned char>(name[digits]))) digits++;
  // Digits followed by a dot at the start are enough to count as an address, so "7.example.test"
  // stays whole too.
  if (digits > 0 && name[digits] == '.') return name;
  size_t dot = name.find('.');
  if (dot == std::string::npos) return name;
  // Only the three letters are tested, not the dot: "ircnet.alpha.test" also gives "alpha". With
  // one dot, as in "irc.alpha", the rest of the name is kept.
  if (name.compare(0, 3, "irc") == 0) {
    name.erase(0, dot + 1);
    size_t end = name.empty() ? std::string::npos : name.find('.', 1);
    if (end != std::string::npos) name.resize(end);
  } else {
    name.resize(dot);
  }
  if (name.size() > kAltnameMax) name.resize(kAltnameMax);
  return name;
}

// The bucket entry owns the copy, and free_altnames releases it.
static void add_altname(Server *s, const char *name) {
  char *copy = nullptr;
  malloc_strcpy(&copy, name);
  add_to_bucket(s->altnames, copy, nullptr);
}

static void free_altnames(Server *s) {
  if (!s->altnames) return;
  // The names are separate allocations, so they are freed while the bucket can still be read.
  for (int i = 0; i < s->altnames->numitems; i++) {
    char *name = const_cast<char *>(s->altnames->list[i].name);
    new_free(&name);
  }
  free_bucket(&s->altnames);
}

// The result belongs to the record and is gone once the names are reset or the server is deleted.
const char *get_server_altname(int refnum, int which) {
  Server *s = get_server(refnum);
  if (!s || !s->altnames || which < 0 || which >= s->altnames->numitems) return nullptr;
  return s->altnames->list[which].name;
}

char *get_server_altnames(int refnum) {
  Server *s = get_server(refnum);
  if (!s || !s->altnames) return nullptr;
  // The caller frees the result, which stays null when the bucket holds no names.
  char *result = nullptr;
  for (int i = 0; i < s->altnames->numitems; i++)
    malloc_strcat_word(&result, " ", s->altnames->list[i].name, 1);
  return result;
}

void reset_server_altnames(int refnum, const char *words) {
  Server *s = get_server(refnum);
  if (!s) return;
  free_altnames(s);
  // Null words leave an empty bucket, not a missing one.
  s->altnames = new_bucket();
  if (!words) return;
  char *copy = nullptr;
  malloc_strcpy(&copy, words);
  char *rest = copy;
  while (char *word = universal_next_arg_count(rest, &rest, 1, 1, 1, "\"")) add_altname(s, word);
  // The words pointed into this copy, but add_altname duplicated them.
  new_free(&copy);
}

// ---- Creation and update ------------------------------------------------------------------------

int serverinfo_to_newserv(ServerInfo *si) {
  // The lowest empty slot is used first, so the other servers keep their numbers: with 0 and 2
  // taken, the new server becomes 1. The array grows only when it is full.
  int refnum = 0;
  while (refnum < number_of_servers && server_list[refnum]) refnum++;
  if (refnum == number_of_servers) {
    new_realloc(&server_list, static_cast<uint32_t>(sizeof(Server *) * (number_of_servers + 1)));
    server_list[number_of_servers++] = nullptr;
  }

  Server *s = static_cast<Server *>(new_malloc(sizeof(Server)));
  // Members not set below start as zero or null, which malloc_strcpy needs for d_nickname.
  memset(static_cast<void *>(s), 0, sizeof(Server));
  s->info = static_cast<ServerInfo *>(new_malloc(sizeof(ServerInfo)));
  clear_serverinfo(s->info);
  ServerInfo *info = s->info;
  // These pointers are borrowed from the caller's buffer until preserve_serverinfo copies the
  // strings a few lines down.
  info->host = si->host;
  // A port of 0 means that none was given, so the client's default is used.
  info->port = si->port ? si->port : irc_port;
  info->password = si->password;
  info->nick = si->nick;
  info->group = si->group;
  info->server_type = si->server_type;
  info->proto_type = si->proto_type;
  info->vhost = si->vhost;
  info->cert = si->cert;
  preserve_serverinfo(info);

  s->altnames = new_bucket();
  // Must follow preserve_serverinfo, which turns a missing host into an empty string that
  // first_altname can read.
  add_altname(s, first_altname(info->host).c_str());

  // A descriptor of -1 means not connected; the zero left by memset would count as open.
  s->des = -1;
  s->state = SERVER_CREATED;
  malloc_strcpy(&s->d_nickname, *info->nick ? info->nick : nickname);
  s->a005 = alist{nullptr, 0, 0, strncmp, HASH_SENSITIVE};
  s->stricmp_table = 1;
  s->line_length = 512;
  s->max_cached_chan_size = -1;
  s->ison_len = 500;
  s->ison_max = 1;
  s->userhost_max = 1;
  s->autoclose = 1;
  // The record enters the list before the calls below, because they find it by its number.
  server_list[refnum] = s;

  make_notify_list(refnum);
  // The hooks therefore report a new server as going from CREATED to RECONNECT.
  set_server_state(refnum, SERVER_RECONNECT);
  return refnum;
}

int str_to_newserv(const char *desc) {
  char *copy = nullptr;
  malloc_strcpy(&copy, desc ? desc : "");
  ServerInfo si;
  clear_serverinfo(&si);
  str_to_serverinfo(copy, &si);
  int refnum = serverinfo_to_newserv(&si);
  // The new record holds its own copies by now, so the parsed text can go.
  new_free(&copy);
  return refnum;
}

void update_refnum_serverinfo(int refnum, ServerInfo *si) {
  Server *s = get_server(refnum);
  if (!s) return;
  ServerInfo *info = s->info;
  // The host is never replaced here, and a port of 0 leaves the current one.
  if (si->port) info->port = si->port;
  // Null means the field was not given and the old value stays; an empty string was given and
  // clears it.
  for (Field field : {kPassword, kNick, kGroup, kType, kProto, kVhost, kCert})
    if (const char *value = *field_slot(si, field)) *field_slot(info, field) = value;
  preserve_serverinfo(info);
  // An empty nick clears the description's field but leaves the default nickname as it was.
  if (si->nick && *si->nick) malloc_strcpy(&s->d_nickname, si->nick);
}

int update_server_from_raw_desc(int refnum, const char *desc) {
  // Resolved first so that the caller gets the real number back, even when it passed -1.
  refnum = resolve(refnum);
  if (!is_server_valid(refnum)) return -2;
  char *copy = nullptr;
  malloc_strcpy(&copy, desc ? desc : "");
  ServerInfo si;
  clear_serverinfo(&si);
  str_to_serverinfo(copy, &si);
  update_refnum_serverinfo(refnum, &si);
  new_free(&copy);
  return refnum;
}

namespace {

// Parses each description of the first length bytes of list, in a copy, and hands it to use with
// the copy (the fields point into it; taking the words off moves no byte of a word).
template <typename Use>
void each_description(const char *list, size_t length, Use use) {
  // Descriptions may carry server passwords: no trace of their words.
  DebuglogSecretHold secret(true);
  char *copy = malloc_strext(list, static_cast<long>(length));
  char *rest = copy;
  while (char *word = universal_next_arg_count(rest, &rest, 1, 1, 1, "\"")) {
    // Each word starts from a cleared record; str_to_serverinfo panics on one that has been used.
    ServerInfo si;
    clear_serverinfo(&si);
    str_to_serverinfo(word, &si);
    use(&si, copy);
  }
  // The fields handed to use end here, so it must have copied whatever it keeps.
  new_free(&copy);
}

}  // namespace

void add_servers(const char *list, const char *group) {
  if (!list) return;
  each_description(list, strlen(list), [group](ServerInfo *si, const char *) {
    // The group is only a default; one named in the description wins.
    if (group && !si->group) si->group = group;
    int refnum;
    // An explicit refnum is updated, then a server that matches the description; only when neither
    // exists is one created. Reading the same list twice thus updates its servers and does not
    // double them.
    if (si->refnum != -2)
      update_refnum_serverinfo(resolve(si->refnum), si);
    else if ((refnum = serverinfo_to_servref(si)) != -2)
      update_refnum_serverinfo(refnum, si);
    else
      serverinfo_to_newserv(si);
  });
}

void hide_server_passwords(char *list, size_t length) {
  // The copy has the same layout as the list, so an offset in one is valid in the other: in
  // "h:1:pw" the password starts at offset 4, and bytes 4 and 5 of the list become stars.
  each_description(list, length, [list](ServerInfo *si, const char *copy) {
    if (si->password) memset(list + (si->password - copy), '*', strlen(si->password));
  });
}

// ---- Lookups ------------------------------------------------------------------------------------

int serverinfo_matches_servref(ServerInfo *si, int refnum) {
  if (!si->host && si->refnum == -2) return 0;
  refnum = resolve(refnum);
  Server *s = get_server(refnum);
  if (!s || !s->info->host) return 0;
  // A refnum match settles it without looking at port or password.
  if (si->refnum != -2 && resolve(si->refnum) == refnum) return 1;
  if (!si->host) return 0;
  if (is_number(si->host) && decimal_refnum(si->host) == refnum) return 1;
  // Port and password narrow the search only when given. They are checked before the names, so a
  // mismatch rules the server out whichever name would fit.
  if (si->port && si->port != s->info->port) return 0;
  if (si->password) {
    const char *password = s->info->password;
    if (!password || !wild_match(si->password, password)) return 0;
  }
  if (wild_match(si->host, s->info->host)) return 1;
  if (s->itsname && wild_match(si->host, s->itsname)) return 1;
  // An empty group is no name and is skipped, so that a pattern such as "*" is not tried against
  // it.
  if (s->info->group && *s->info->group && wild_match(si->host, s->info->group)) return 1;
  if (const char *network = get_server_005(refnum, "NETWORK"))
    if (wild_match(si->host, network)) return 1;
  for (int i = 0; s->altnames && i < s->altnames->numitems; i++)
    if (wild_match(si->host, s->altnames->list[i].name)) return 1;
  return 0;
}

int serverinfo_to_servref(ServerInfo *si) {
  if (!si->host) return -2;
  // Connected servers are searched first, then the others, so with two matches the open one wins
  // even if its number is higher.
  for (int open = 1; open >= 0; open--)
    for (int refnum = 0; refnum < number_of_servers; refnum++) {
      Server *s = server_list[refnum];
      if (!s || (s->des != -1) != (open == 1)) continue;
      if (serverinfo_matches_servref(si, refnum)) return refnum;
    }
  return -2;
}

// Parses a private copy of desc into si; the caller frees *copy.
static int find_servref(const char *desc, ServerInfo *si, char **copy) {
  malloc_strcpy(copy, desc ? desc : "");
  clear_serverinfo(si);
  str_to_serverinfo(*copy, si);
  // str_to_serverinfo sets a refnum only after finding that server, so it needs no further check.
  if (si->refnum != -2) return resolve(si->refnum);
  return serverinfo_to_servref(si);
}

int str_to_servref(const char *desc) {
  char *copy = nullptr;
  ServerInfo si;
  int refnum = find_servref(desc, &si, &copy);
  new_free(&copy);
  return refnum;
}

int str_to_servref_with_update(const char *desc) {
  char *copy = nullptr;
  ServerInfo si;
  int refnum = find_servref(desc, &si, &copy);
  if (refnum != -2) update_refnum_serverinfo(refnum, &si);
  new_free(&copy);
  return refnum;
}

int next_server_in_group(int refnum, int direction) {
  // Keeps the modulo below from dividing by zero.
  if (number_of_servers == 0) return refnum;
  // Servers without a group all report "<default>" and so form a group of their own.
  const char *group = get_server_group(refnum);
  int at = resolve(refnum);
  for (int step = 0; step < number_of_servers; step++) {
    // The second modulo keeps the index from going negative: from 0 with direction -1 and 3
    // servers, -1 becomes 2.
    at = ((at + direction) % number_of_servers + number_of_servers) % number_of_servers;
    if (is_server_valid(at) && !my_stricmp(get_server_group(at), group)) return at;
  }
  return refnum;
}

// ---- The list -----------------------------------------------------------------------------------

int server_list_size() {
  return number_of_servers;
}

Server *get_server(int refnum) {
  // The result is null for an out-of-range number and for an empty slot alike, so callers must
  // test it.
  refnum = resolve(refnum);
  if (refnum < 0 || refnum >= number_of_servers) return nullptr;
  return server_list[refnum];
}

int is_server_valid(int refnum) {
  return get_server(refnum) != nullptr;
}

char *create_server_list() {
  char *result = nullptr;
  // With no open server the caller gets an empty string, not null, and frees it either way.
  malloc_strcpy(&result, "");
  for (int refnum = 0; refnum < number_of_servers; refnum++) {
    Server *s = server_list[refnum];
    if (!s || s->des == -1) continue;
    if (*result) malloc_strcat(&result, " ");
    malloc_strcat(&result, s->itsname ? s->itsname : s->info->host);
  }
  return result;
}

// No line of the listing carries the description's password.
void display_server_list() {
  if (!server_list) {
    say("The server list is empty");
    return;
  }
  if (Server *s = get_server(from_server))
    say("Current server: %s %d", s->info->host, s->info->port);
  else
    say("Current server: <None>");
  if (Server *s = primary_server == -2 ? nullptr : get_server(primary_server))
    say("Primary server: %s %d", s->info->host, s->info->port);
  else
    say("Primary server: <None>");

  say("Server list:");
  for (int refnum = 0; refnum < number_of_servers; refnum++) {
    Server *s = server_list[refnum];
    if (!s) continue;
    const char *host = s->info->host;
    int port = s->info->port;
    const char *group = get_server_group(refnum);
    const char *type = get_server_type(refnum);
    const char *state = get_server_state_str(refnum);
    const char *vhost = get_server_vhost(refnum);
    // Three forms: no nickname yet, a closed connection that shows the last nickname as "was", and
    // an open one.
    if (!s->nickname)
      say("\t%d) %s %d [%s] %s [%s] (vhost: %s)", refnum, host, port, group, type, state, vhost);
    else if (s->des == -1)
      say("\t%d) %s %d (was %s) [%s] %s [%s] (vhost: %s)", refnum, host, port, s->nickname, group,
          type, state, vhost);
    else
      say("\t%d) %s %d (%s) [%s] %s [%s] (vhost: %s)", refnum, host, port, s->nickname, group, type,
          state, vhost);
  }
}

static void delete_server(int refnum) {
  Server *s = server_list[refnum];
  say("Deleting server [%d]", refnum);
  // Announced while the record is still complete, so that hooks can look the server up.
  set_server_state(refnum, SERVER_DELETED);
  clean_server_queues(refnum);
  for (char **field :
       {&s->remote_paddr, &s->nickname,         &s->s_nickname,     &s->d_nickname,
        &s->realname,     &s->default_realname, &s->itsname,        &s->version_string,
        &s->unique_id,    &s->cookie,           &s->userhost,       &s->away_message,
        &s->quit_message, &s->redirect,         &s->invite_channel, &s->last_notify_nick,
        &s->joined_nick,  &s->public_nick,      &s->recv_nick,      &s->sent_nick,
        &s->sent_body,    &s->funny_match})
    new_free(field);
  new_free(&s->addrs);
  // It pointed into the address list just freed.
  s->next_addr = nullptr;
  destroy_notify_list(refnum);
  destroy_005(refnum);
  free_altnames(s);
  // The description's text fields lie in this block and go with it, so they are not freed one by
  // one.
  new_free(&s->info->freestr);
  new_free(&s->info->fulldesc);
  new_free(&s->info);
  // Freed last, since the calls above reach the record by its number. The array is not shortened,
  // so the other servers keep their refnums.
  new_free(&server_list[refnum]);
}

void remove_from_server_list(int refnum) {
  refnum = resolve(refnum);
  if (!is_server_valid(refnum)) return;
  // Empty slots do not count, so number_of_servers cannot be used for this test.
  int servers = 0;
  for (int i = 0; i < number_of_servers; i++)
    if (server_list[i]) servers++;
  if (servers == 1 && !dead) {
    say("You can't delete the last server!");
    return;
  }
  delete_server(refnum);
}

// The last server goes too: the refusal in remove_from_server_list protects a running client.
void destroy_server_list() {
  for (int refnum = 0; refnum < number_of_servers; refnum++)
    if (server_list[refnum]) delete_server(refnum);
  new_free(&server_list);
  number_of_servers = 0;
}

// "# comment", "[group]" and lines of one or more descriptions.
int read_server_file(const char *path) {
  char full[kPathBufferSize];
  if (normalize_filename(path, full) < 0) return -1;
  FILE *file = fopen(full, "re");
  if (!file) return -1;
  char line[kServerFileLine];
  char *group = nullptr;
  while (fgets(line, sizeof line, file)) {
    if (char *newline = strchr(line, '\n')) *newline = 0;
    if (line[0] == '#' || line[0] == 0) continue;
    if (line[0] == '[') {
      // The last ']' ends the name, so a group name may contain brackets itself.
      if (char *close = strrchr(line + 1, ']')) *close = 0;
      malloc_strcpy(&group, line + 1);
      continue;
    }
    // add_servers copies what it keeps, so line and group can be reused for the next line.
    add_servers(line, group);
  }
  fclose(file);
  new_free(&group);
  return 0;
}

// The name is used whole: a name that is too long for a path fails to open, never a shorter one.
void read_default_server_file() {
  // When the variable is set it replaces the default file entirely, even if its file cannot be
  // opened.
  if (const char *name = getenv("IRC_SERVERS_FILE")) {
    read_server_file(name);
    return;
  }
  if (!irc_lib) return;
  std::string path = std::string(irc_lib) + "Quend.servers";
  read_server_file(path.c_str());
}

// ---- Names --------------------------------------------------------------------------------------

const char *get_server_name(int refnum) {
  Server *s = get_server(refnum);
  return s && s->info->host ? s->info->host : "<none>";
}

const char *get_server_itsname(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return "<none>";
  // Until the server has given its own name, the host from the description stands in.
  return s->itsname ? s->itsname : get_server_name(refnum);
}

const char *get_server_group(int refnum) {
  Server *s = get_server(refnum);
  return s && s->info->group && *s->info->group ? s->info->group : "<default>";
}

void set_server_group(int refnum, const char *group) {
  Server *s = get_server(refnum);
  if (!s) return;
  // The caller's pointer is held only until the next line copies it; a null group is stored as an
  // empty one.
  s->info->group = group;
  preserve_serverinfo(s->info);
}

const char *get_server_type(int refnum) {
  Server *s = get_server(refnum);
  return s && s->info->server_type && *s->info->server_type ? s->info->server_type : "IRC";
}

const char *get_server_vhost(int refnum) {
  Server *s = get_server(refnum);
  return s && s->info->vhost && *s->info->vhost ? s->info->vhost : "<none>";
}

const char *get_server_cert(int refnum) {
  Server *s = get_server(refnum);
  // Unlike the getters above, this returns null and not a placeholder text, so an empty value also
  // means no certificate.
  return s && s->info->cert && *s->info->cert ? s->info->cert : nullptr;
}

// ---- Connection states --------------------------------------------------------------------------

void set_server_state(int refnum, int state) {
  Server *s = get_server(refnum);
  if (!s) return;
  int old = s->state;
  // Stored before the hooks run, so a handler that asks for the state sees the new one.
  s->state = state;
  // A number outside the table is reported as "UNKNOWN" and never used as an index.
  const char *old_name = old >= 0 && old < kStateCount ? kStateNames[old] : "UNKNOWN";
  const char *new_name = state >= 0 && state < kStateCount ? kStateNames[state] : "UNKNOWN";
  do_hook(kHookServerState, "%d %s %s", refnum, old_name, new_name);
  do_hook(kHookServerStatus, "%d %s %s", refnum, old_name, new_name);
  update_all_status();
}

int get_server_state(int refnum) {
  Server *s = get_server(refnum);
  // -1 matches no state, so tests such as is_server_registered come out false for a missing
  // server.
  return s ? s->state : -1;
}

const char *get_server_state_str(int refnum) {
  Server *s = get_server(refnum);
  if (!s) return "";
  return s->state >= 0 && s->state < kStateCount ? kStateNames[s->state] : "UNKNOWN";
}

int is_server_registered(int refnum) {
  int state = get_server_state(refnum);
  return state == SERVER_SYNCING || state == SERVER_ACTIVE;
}

int is_server_open(int refnum) {
  Server *s = get_server(refnum);
  return s && s->des != -1;
}
