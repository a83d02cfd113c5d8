// $serverctl(): looking servers up, reading and writing their fields, listing them by pattern and
// reading a server list file.
#include "serverctl.h"

#include <sys/socket.h>

#include <cinttypes>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "function_args.h"
#include "irc.h"
#include "isupport.h"
#include "server.h"
#include "server_session.h"
#include "ssl.h"
#include "wildcard.h"

namespace {

char *number(intmax_t n) {
  return func_integer(n);
}

// Lets the getters below hand over unset fields directly: a null pointer gives the empty string.
char *text(const char *value) {
  return func_result(value ? value : "");
}

char *empty() {
  return func_empty();
}

// The first name of the table that the word begins (over the word's length, any case); -1 when
// none does.
int pick(const char *word, const char *const *names, int count) {
  // Without this test an empty word would compare equal over zero characters and pick the first
  // entry of the table.
  if (!word || !*word) return -1;
  size_t len = strlen(word);
  // Table order settles ambiguous words, so a name that begins another must stand before it. With
  // "005" ahead of "005s", the word "005" stops at the first, while "005s" differs in its fourth
  // character and goes on to the second.
  for (int i = 0; i < count; i++)
    if (my_strnicmp(word, names[i], len) == 0) return i;
  return -1;
}

// Takes the count from the array's type, so a table can grow without a separate length to keep in
// step.
template <size_t N>
int pick(const char *word, const char *const (&names)[N]) {
  return pick(word, names, static_cast<int>(N));
}

// Copies the remainder into its own string, so later parsing of the argument buffer does not
// change it. A null rest gives an empty string.
std::string rest_of(char *rest) {
  return rest ? skip_spaces(rest) : "";
}

// A refnum word: -1 is from_server; -2 when invalid or missing.
int refnum_word(char **rest) {
  bool found = false;
  intmax_t n = next_func_integer(rest, &found);
  if (!found) return -2;
  int refnum = n == -1 ? from_server : static_cast<int>(n);
  return is_server_valid(refnum) ? refnum : -2;
}

void append_word(std::string *list, const std::string &word) {
  if (!list->empty()) *list += ' ';
  *list += word;
}

// The refnums of the valid servers whose name (by `which`) matches the pattern.
char *match_servers(const std::string &pattern, const char *(*which)(int)) {
  // The list holds refnums, not names: matches at 0 and 3 give "0 3". Servers without a name of
  // the chosen kind are passed over, and no match gives an empty result.
  std::string list;
  for (int refnum = 0; refnum < number_of_servers; refnum++) {
    if (!is_server_valid(refnum)) continue;
    const char *name = which(refnum);
    if (name && wild_match(pattern.c_str(), name)) append_word(&list, std::to_string(refnum));
  }
  return text(list.c_str());
}

// Collects each group once, ignoring case and keeping the first spelling and the order of the
// refnums. Servers without a group share one entry: "Home", "" and "home" give "Home <default>".
char *all_groups() {
  std::vector<std::string> groups;
  for (int refnum = 0; refnum < number_of_servers; refnum++) {
    if (!is_server_valid(refnum)) continue;
    const char *group = get_server_group(refnum);
    std::string name = group && *group ? group : "<default>";
    bool seen = false;
    for (const std::string &g : groups)
      if (my_stricmp(g.c_str(), name.c_str()) == 0) seen = true;
    if (!seen) groups.push_back(name);
  }
  std::string list;
  for (const std::string &g : groups) append_word(&list, g);
  return text(list.c_str());
}

// A negative des is no descriptor, so it is ruled out before is_fd_ssl_enabled is asked about it.
bool has_tls(const Server *s) {
  return s->des >= 0 && is_fd_ssl_enabled(s->des);
}

// ---- GET ----------------------------------------------------------------------------------------

const char *const kTlsItems[] = {
    "SSL_CIPHER",
    "SSL_VERIFY_RESULT",
    "SSL_VERIFY_ERROR",
    "SSL_PEM",
    "SSL_CERT_HASH",
    "SSL_PKEY_BITS",
    "SSL_SUBJECT",
    "SSL_SUBJECT_URL",
    "SSL_ISSUER",
    "SSL_ISSUER_URL",
    "SSL_VERSION",
    "SSL_CHECKHOST_RESULT",
    "SSL_CHECKHOST_ERROR",
    "SSL_SELF_SIGNED",
    "SSL_SELF_SIGNED_ERROR",
    "SSL_OTHER_ERROR",
    "SSL_MOST_SERIOUS_ERROR",
    "SSL_SANS",
    "SSL_ACCEPT_CERT",
};

// The case numbers are positions in kTlsItems, so an entry inserted there shifts the ones after
// it. Abbreviations follow the table as well: "SSL_VERIFY" picks position 1, SSL_VERIFY_RESULT,
// and so gives an empty result, while "SSL_VERIFY_E" reaches position 2.
char *get_tls_item(const Server *s, const char *item) {
  if (!has_tls(s)) return empty();
  int fd = s->des;
  switch (pick(item, kTlsItems)) {
    case 0:
      return text(get_ssl_cipher(fd));
    case 2:
      return number(get_ssl_verify_error(fd));
    case 3:
      return text(get_ssl_pem(fd));
    case 4:
      return text(get_ssl_cert_hash(fd));
    case 5:
      return number(get_ssl_pkey_bits(fd));
    case 6:
      return text(get_ssl_subject(fd));
    case 7:
      return text(get_ssl_u_cert_subject(fd));
    case 8:
      return text(get_ssl_issuer(fd));
    case 9:
      return text(get_ssl_u_cert_issuer(fd));
    case 10:
      return text(get_ssl_ssl_version(fd));
    case 12:
      return number(get_ssl_checkhost_error(fd));
    case 14:
      return number(get_ssl_self_signed_error(fd));
    case 15:
      return number(get_ssl_other_error(fd));
    case 16:
      return number(get_ssl_most_serious_error(fd));
    case 17:
      return text(get_ssl_sans(fd));
    case 18:
      // This one is read from the Server and not from the descriptor, but the check at the top
      // still makes it empty without a TLS connection.
      return number(s->accept_cert);
    default:
      return empty();  // the RESULT items and anything unknown
  }
}

// get_item switches on positions in this table, so new names belong at the end unless the cases
// are renumbered. The order also fixes what short words mean: "N" is NAME at 10, and "NI" is
// NICKNAME at 11.
const char *const kGetItems[] = {
    "AWAY",
    "AWAY_STATUS",
    "MAXCACHESIZE",
    "MAXISON",
    "MAXUSERHOST",
    "ISONLEN",
    "CONNECTED",
    "COOKIE",
    "GROUP",
    "ITSNAME",
    "NAME",
    "NICKNAME",
    "PASSWORD",
    "PORT",
    "PADDR",
    "LOCALPORT",
    "QUIT_MESSAGE",
    "SSL",
    "UMODE",
    "UNIQUE_ID",
    "USERHOST",
    "VERSION",
    "005",
    "005s",
    "STATE",
    "STATUS",
    "ALTNAME",
    "ALTNAMES",
    "ADDRFAMILY",
    "PROTOCOL",
    "VHOST",
    "ADDRSLEFT",
    "AUTOCLOSE",
    "FULLDESC",
    "CERT",
    "REALNAME",
    "DEFAULT_REALNAME",
    "OPEN",
    "NEXT_SERVER_IN_GROUP",
};

const char *address_family(const Server *s) {
  switch (s->remote_sockname.sa.sa_family) {
    case AF_INET:
      return "ipv4";
    case AF_INET6:
      return "ipv6";
    case AF_UNIX:
      return "unix";
    default:
      return "unknown";
  }
}

// An empty pattern lists every name. The names come out in the order of the a005 list, without
// their values.
char *isupport_names(const Server *s, const std::string &pattern) {
  std::string list;
  for (int i = 0; i < s->a005.max; i++) {
    const char *name = s->a005.list[i]->name;
    if (pattern.empty() || wild_match(pattern.c_str(), name)) append_word(&list, name);
  }
  return text(list.c_str());
}

// Relies on serverctl having passed refnum through refnum_word, which accepts only valid servers;
// s is used without a null check.
char *get_item(int refnum, const char *item, char *rest) {
  Server *s = get_server(refnum);
  // Comes before the table lookup and compares four characters, underscore included. Plain "SSL"
  // therefore falls through to kGetItems and reports the server type.
  if (my_strnicmp(item, "SSL_", 4) == 0) return get_tls_item(s, item);
  bool open = is_server_open(refnum) != 0;
  switch (pick(item, kGetItems)) {
    case 0:
      return text(s->away_message);
    case 1:
      return number(s->away_status);
    case 2:
      return number(s->max_cached_chan_size);
    case 3:
      return number(s->ison_max);
    case 4:
      return number(s->userhost_max);
    case 5:
      return number(s->ison_len);
    case 6:
      return number(is_server_registered(refnum) ? 1 : 0);
    case 7:
      return text(s->cookie);
    case 8: {
      const char *group = get_server_group(refnum);
      // Uses the same word for a missing group as all_groups does, so scripts can compare the two
      // results.
      return text(group && *group ? group : "<default>");
    }
    case 9:
      return text(get_server_itsname(refnum));
    case 10: {
      const char *name = get_server_name(refnum);
      return text(name ? name : "<none>");
    }
    case 11:
      return text(get_server_nickname(refnum));
    case 12:
      return text(s->info->password);
    case 13:
      return number(get_server_port(refnum));
    case 14:
      // The address is given only while the server is open, so one left in the field by an earlier
      // connection is not reported.
      return text(open ? s->remote_paddr : "");
    case 15:
      return number(get_server_local_port(refnum));
    case 16:
      return text(get_server_quit_message(refnum));
    case 17:
    case 29:
      return text(get_server_type(refnum));
    case 18:
      return text(get_umode(refnum));
    case 19:
      return text(get_server_unique_id(refnum));
    case 20:
      return text(get_server_userhost(refnum));
    case 21:
      return text(s->version_string);
    case 22: {
      // The name is one word that may be quoted; without it the result is empty.
      char *name = next_func_qword(&rest);
      return text(name ? get_server_005(refnum, name) : "");
    }
    case 23:
      return isupport_names(s, rest_of(rest));
    case 24:
    case 25:
      return text(get_server_state_str(refnum));
    case 26:
    case 27: {
      char *names = get_server_altnames(refnum);
      char *result = text(names);
      // The list belongs to this function, so it is freed here, and only after text() has built
      // the result from it.
      new_free(&names);
      return result;
    }
    case 28:
      return text(address_family(s));
    case 30: {
      const char *vhost = get_server_vhost(refnum);
      return text(vhost && *vhost ? vhost : "<none>");
    }
    case 31: {
      // Counts the nodes from next_addr to the end of the chain: with next_addr on the second of
      // three addresses the answer is 2, and a null next_addr gives 0.
      int left = 0;
      for (struct addrinfo *a = s->next_addr; a; a = a->ai_next) left++;
      return number(left);
    }
    case 32:
      return number(s->autoclose);
    case 33:
      return text(s->info->fulldesc);
    case 34:
      return text(s->info->cert);
    case 35:
      return text(s->realname);
    case 36:
      return text(get_server_default_realname(refnum));
    case 37:
      return number(open ? 1 : 0);
    case 38:
      return number(next_server_in_group(refnum, 1));
    default:
      return empty();
  }
}

// ---- SET ----------------------------------------------------------------------------------------

const char *const kSetItems[] = {
    "AWAY",        "AWAY_STATUS", "MAXCACHESIZE", "MAXISON",
    "MAXUSERHOST", "ISONLEN",     "CONNECTED",    "COOKIE",
    "GROUP",       "ITSNAME",     "NAME",         "NICKNAME",
    "PASSWORD",    "PORT",        "PRIMARY",      "QUIT_MESSAGE",
    "SSL",         "UMODE",       "UNIQUE_ID",    "USERHOST",
    "VERSION",     "VHOST",       "005",          "ALTNAME",
    "ALTNAMES",    "AUTOCLOSE",   "REALNAME",     "DEFAULT_REALNAME",
};

enum class DescField { kHost, kPassword, kServerType, kVhost };

// Changes one field of the server's description and rebuilds it; it counts from the next
// connection on.
void set_description(Server *s, DescField field, const std::string &value) {
  // The pointer stored below is borrowed from value, which belongs to the caller, so
  // preserve_serverinfo has to run before this function returns.
  ServerInfo *si = s->info;
  switch (field) {
    case DescField::kHost:
      si->host = value.c_str();
      break;
    case DescField::kPassword:
      si->password = value.c_str();
      break;
    case DescField::kServerType:
      si->server_type = value.c_str();
      break;
    case DescField::kVhost:
      si->vhost = value.c_str();
      break;
  }
  preserve_serverinfo(si);
}

// Missing and malformed words are kept apart because AWAY_STATUS and SSL_ACCEPT_CERT accept a
// missing number and leave the field alone, while the callers of set_number refuse both.
enum class NumberWord { kMissing, kNotANumber, kNumber };

// The next word read as a whole number (base from its prefix) that fits an int, into *cell only
// when it is one.
NumberWord take_number(char **rest, int *cell) {
  char *word = next_func_word(rest);
  if (!word) return NumberWord::kMissing;
  char *end = nullptr;
  intmax_t n = strtoimax(word, &end, 0);
  // The whole word must be used up: "0x10" gives 16 and "010" gives 8, but "12abc" stops early and
  // is refused. Values too big for intmax_t come back as its limits, which the int range test then
  // rejects.
  if (end == word || *end || n < INT_MIN || n > INT_MAX) return NumberWord::kNotANumber;
  *cell = static_cast<int>(n);
  return NumberWord::kNumber;
}

bool set_number(char **rest, int *cell) {
  return take_number(rest, cell) == NumberWord::kNumber;
}

// An empty result does not by itself mean failure: UNIQUE_ID, USERHOST, VERSION, VHOST, ALTNAME,
// ALTNAMES and both real name items return it after storing the value too. The case numbers are
// positions in kSetItems, which differ from those in kGetItems.
char *set_item(int refnum, const char *item, char *rest) {
  Server *s = get_server(refnum);
  if (my_strnicmp(item, "SSL_", 4) == 0) {
    if (!has_tls(s)) return empty();
    // Needs the full name, unlike the abbreviated items below. Any other SSL_ item changes nothing
    // and still returns 1 on a TLS connection.
    if (my_stricmp(item, "SSL_ACCEPT_CERT") == 0 &&
        take_number(&rest, &s->accept_cert) == NumberWord::kNotANumber)
      return empty();
    return number(1);
  }
  // Taken before any case parses rest, because text items want the whole remainder, blanks
  // included, while number items read just the next word from rest.
  std::string value = rest_of(rest);
  switch (pick(item, kSetItems)) {
    case 0:
      set_server_away_message(refnum, value.c_str());
      return number(1);
    case 1:
      // With no word given, the status stays as it is and the result is still 1; only a malformed
      // number gives an empty result.
      return take_number(&rest, &s->away_status) == NumberWord::kNotANumber ? empty() : number(1);
    case 2:
      return set_number(&rest, &s->max_cached_chan_size) ? number(1) : empty();
    case 3:
      return set_number(&rest, &s->ison_max) ? number(1) : empty();
    case 4:
      return set_number(&rest, &s->userhost_max) ? number(1) : empty();
    case 5:
      return set_number(&rest, &s->ison_len) ? number(1) : empty();
    case 7:
      malloc_strcpy(&s->cookie, value.c_str());
      return number(1);
    case 8:
      set_server_group(refnum, value.c_str());
      return number(1);
    case 9:
      malloc_strcpy(&s->itsname, value.c_str());
      return number(1);
    case 10:
      set_description(s, DescField::kHost, value);
      return number(1);
    case 11:
      change_server_nickname(refnum, value.c_str());
      return number(1);
    case 12:
      set_description(s, DescField::kPassword, value);
      return number(1);
    case 13: {
      // Read into a local first, so a bad word leaves the description untouched. A negative port
      // is stored as 0.
      int port = 0;
      if (!set_number(&rest, &port)) return empty();
      s->info->port = port < 0 ? 0 : port;
      preserve_serverinfo(s->info);
      return number(1);
    }
    case 14:
      primary_server = refnum;
      return number(1);
    case 15:
      set_server_quit_message(refnum, value.c_str());
      return number(1);
    case 16:
      set_description(s, DescField::kServerType, value);
      return number(1);
    case 17:
      // Modes can be set only while the server is closed. The old string is emptied first, so
      // update_user_mode does not add to earlier modes.
      if (is_server_open(refnum)) return empty();
      s->umode[0] = 0;
      update_user_mode(refnum, value.c_str());
      return number(1);
    case 18:
      set_server_unique_id(refnum, value.c_str());
      return empty();
    case 19:
      malloc_strcpy(&s->userhost, value.c_str());
      return empty();
    case 20:
      set_server_version_string(refnum, value.c_str());
      return empty();
    case 21:
      set_description(s, DescField::kVhost, value);
      return empty();
    case 22: {
      char *name = next_func_qword(&rest);
      if (!name) return empty();
      std::string token_value = rest_of(rest);
      // An empty value is passed on as null and answered with 0: "005 NICKLEN 9" passes "9" and
      // returns 1, "005 NICKLEN" passes null and returns 0.
      set_server_005(refnum, name, token_value.empty() ? nullptr : token_value.c_str());
      return number(token_value.empty() ? 0 : 1);
    }
    case 23: {
      // ALTNAME adds to the list where ALTNAMES replaces it: the current names are read, the value
      // is appended and the whole is set again, so "a b" and "c" become "a b c".
      char *names = get_server_altnames(refnum);
      std::string words = names ? names : "";
      new_free(&names);
      append_word(&words, value);
      reset_server_altnames(refnum, words.c_str());
      return empty();
    }
    case 24:
      reset_server_altnames(refnum, value.c_str());
      return empty();
    case 25:
      return set_number(&rest, &s->autoclose) ? number(1) : empty();
    case 26:
    case 27:
      // Both names write the default real name, whereas GET REALNAME reads s->realname, so a value
      // set here need not show there.
      set_server_default_realname(refnum, value.c_str());
      return empty();
    default:
      return empty();  // CONNECTED and anything unknown
  }
}

// Positions are the case numbers in serverctl, and the order decides short verbs: "G" is GET and
// "GM" is GMATCH, "RE" is REFNUM and "REA" is READ_FILE.
const char *const kVerbs[] = {
    "ADD",    "DELETE", "LAST_SERVER", "FROM_SERVER", "DONT_CONNECT",
    "REFNUM", "UPDATE", "ALLGROUPS",   "GET",         "SET",
    "OMATCH", "IMATCH", "GMATCH",      "MAX",         "READ_FILE",
};

}  // namespace

// Takes the verb off the front of input and leaves rest at its arguments, which each case consumes
// from left to right. Bad refnums, missing items and unknown verbs all end in an empty result.
char *serverctl(char *input) {
  char *rest = input;
  char *verb = next_func_qword(&rest);
  switch (pick(verb, kVerbs)) {
    case 2:
      return number(last_server);
    case 3:
      return number(from_server);
    case 4: {
      std::string value = rest_of(rest);
      // Without a value the flag is only read. Text that does not begin with a decimal number
      // turns it to 0.
      if (!value.empty()) dont_connect = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
      return number(dont_connect);
    }
    case 5: {
      int refnum = str_to_servref(rest_of(rest).c_str());
      return refnum == -2 ? empty() : number(refnum);
    }
    case 6: {
      int refnum = refnum_word(&rest);
      if (refnum == -2) return empty();
      int updated = update_server_from_raw_desc(refnum, rest_of(rest).c_str());
      return updated == -2 ? empty() : number(updated);
    }
    case 7:
      return all_groups();
    case 8:
    case 9: {
      int refnum = refnum_word(&rest);
      // The item is read only after a valid refnum, and what follows it stays in rest for get_item
      // or set_item: "SET 0 PORT 6667" leaves "6667".
      char *item = refnum == -2 ? nullptr : next_func_qword(&rest);
      if (!item) return empty();
      return pick(verb, kVerbs) == 8 ? get_item(refnum, item, rest) : set_item(refnum, item, rest);
    }
    case 10:
      return match_servers(rest_of(rest), get_server_name);
    case 11:
      return match_servers(rest_of(rest), get_server_itsname);
    case 12:
      // Patterns are tested against the group as stored, without the "<default>" wording that
      // ALLGROUPS and GET GROUP substitute.
      return match_servers(rest_of(rest), get_server_group);
    case 13:
      return number(number_of_servers);
    case 14:
      read_server_file(rest_of(rest).c_str());
      return empty();
    default:
      return empty();  // ADD, DELETE and anything unknown
  }
}
