// The connection life cycle: lookup, connect, TLS, registration, close and end of connection.
#include "server_connect.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "alloc.h"
#include "channels.h"
#include "compare.h"
#include "debuglog.h"
#include "dstring.h"
#include "hook.h"
#include "irc.h"
#include "isupport.h"
#include "lastlog.h"
#include "levels.h"
#include "network.h"
#include "newio.h"
#include "outbound.h"
#include "output.h"
#include "output_context.h"
#include "quit_wait.h"
#include "resolver.h"
#include "server.h"
#include "server_input.h"
#include "server_msg_commands.h"
#include "server_queues.h"
#include "ssl.h"
#include "vars.h"
#include "version.h"
#include "window.h"
#include "window_command.h"
#include "window_targets.h"
#include "window_update.h"
#include "xdebug.h"

namespace {

// Limit in bytes for the QUIT text, applied after the version has been inserted.
constexpr size_t kQuitMax = 511;

// Keeps debug.log closed to a secret for a scope, also when a panic unwinds through it.
struct SecretHold {
  SecretHold() { debuglog_hold_secret(); }
  ~SecretHold() { debuglog_release_secret(); }
  // A copy would release the same hold a second time in its destructor.
  SecretHold(const SecretHold &) = delete;
  SecretHold &operator=(const SecretHold &) = delete;
};

bool debugging() {
  return x_debug & kXdebugServerConnect;
}

// Only -1 stands for from_server; other values, including -2, pass through unchanged and are left
// for get_server to reject.
int resolve(int refnum) {
  return refnum == -1 ? from_server : refnum;
}

// Gives the messages a printable host, since a null pointer for %s is undefined.
const char *host_or_none(const Server *s) {
  return s->info->host ? s->info->host : "<none>";
}

// The address family that the description's proto word asks for.
int wanted_family(const char *proto) {
  static const char *const kIpv4[] = {"4", "tcp4", "ipv4", "v4", "ip4"};
  static const char *const kIpv6[] = {"6", "tcp6", "ipv6", "v6", "ip6"};
  // No word, or one that neither table knows, leaves the family open, so the lookup may return
  // both IPv4 and IPv6 addresses. Case does not matter.
  if (!proto) return AF_UNSPEC;
  for (const char *word : kIpv4)
    if (!my_stricmp(proto, word)) return AF_INET;
  for (const char *word : kIpv6)
    if (!my_stricmp(proto, word)) return AF_INET6;
  return AF_UNSPEC;
}

// next_addr belongs to the list unpacked from addrs, so both must go together; otherwise
// server_more_addrs would still report an address after the block is gone.
void free_addresses(Server *s) {
  new_free(&s->addrs);
  s->next_addr = nullptr;
}

// The QUIT text with its first "%s" (only that one) replaced by the client's version; every other
// '%' stays literal, so a message can never act as a format.
std::string quit_text(const char *message) {
  std::string text = message;
  size_t at = text.find("%s");
  // With "bye %s 100%" the version replaces the two characters at position 4 and the final '%'
  // stays as it is.
  if (at != std::string::npos) text.replace(at, 2, irc_version);
  if (text.size() > kQuitMax) text.resize(kQuitMax);
  return text;
}

// The password as the PASS line carries it: "\\" and "\:" lose their backslash.
std::string unescaped_password(const char *password) {
  std::string out;
  for (const char *p = password; *p; p++) {
    // Skipping the backslash lets the next character be copied without being examined again:
    // "a\:b" becomes "a:b", and two backslashes before a colon become one backslash and the colon.
    // In "a\b" the backslash stays. At the end of the string p[1] is the terminator, so the look
    // ahead stays in bounds.
    if (p[0] == '\\' && (p[1] == '\\' || p[1] == ':')) p++;
    out += *p;
  }
  return out;
}

// A connect or handshake attempt failed: the server closes with its remaining addresses, so the
// next server check tries the next one.
void connection_failed(int refnum) {
  set_server_state(refnum, SERVER_ERROR);
  // close_server does not touch addrs or next_addr, which is why the following attempt can go on
  // from the next address.
  close_server(refnum, nullptr);
}

void start_registration(int refnum) {
  Server *s = get_server(refnum);
  // Changes what the descriptor waits for, from the connect or handshake result to ordinary input.
  // It comes before registration so that the replies are read in the right mode.
  new_open(s->des, do_server, is_fd_ssl_enabled(s->des) ? kIoSslRead : kIoRecv, 0, refnum);
  // The nickname from the description wins; connect_to_server has made sure that d_nickname is
  // there as the fallback.
  const char *nick = s->info->nick && *s->info->nick ? s->info->nick : s->d_nickname;
  register_server(refnum, nick);
}

// ---- The three results that arrive before the first line ----------------------------------------

// The lookup's writer closes right after its one block, so a failed read means no more of it
// will ever come: waiting on would call us again on every pass of the main loop.
void lookup_failed(int refnum) {
  Server *s = get_server(refnum);
  yell("DNS lookup failed, possibly because of a bug in async_getaddrinfo!");
  s->des = new_close_with_option(s->des, 0);
  new_free(&s->addrs);
  set_server_state(refnum, SERVER_ERROR);
  set_server_state(refnum, SERVER_CLOSED);
}

// Reply of the name lookup: a 32-bit word (negative: resolver code, 0: no address, else the length
// of the address block), then the block.
void dns_reply(int refnum) {
  Server *s = get_server(refnum);
  // A null addrs means that the length word has not been read yet. Once the block is allocated,
  // later calls go straight to the second half, so addrs doubles as the progress marker of the
  // reply.
  if (!s->addrs) {
    int32_t word = 0;
    char buf[sizeof word + 1];
    ssize_t got = dgets(s->des, buf, sizeof word, -2);
    if (got != static_cast<ssize_t>(sizeof word)) {
      if (got < 0)
        lookup_failed(refnum);
      else if (got > 0)
        yell("Got %ld, expected %ld bytes.  HELP!", static_cast<long>(got),
             static_cast<long>(sizeof word));
      else
        yell("Got part of the dns response, waiting for the rest, stand by...");
      return;
    }
    memcpy(&word, buf, sizeof word);
    s->addr_len = word;
    if (word <= 0) {
      if (word < 0)
        yell("Getaddrinfo(%s) for server %d failed: %s", host_or_none(s), refnum,
             zelk_gai_strerror(word));
      else
        yell("Getaddrinfo(%s) for server (%d) did not resolve.", host_or_none(s), refnum);
      s->des = new_close_with_option(s->des, 0);
      set_server_state(refnum, SERVER_ERROR);
      set_server_state(refnum, SERVER_CLOSED);
      return;
    }
    // For a word of 600 this makes room for the block, and the return leaves the block itself to
    // the next call.
    s->addrs = static_cast<struct addrinfo *>(new_malloc(static_cast<uint32_t>(word) + 1));
    s->addr_offset = 0;
    return;
  }

  // After a partial read addr_offset remembers how far the block is filled: with 200 of 600 bytes
  // in place, the next call asks for 400 at offset 200.
  size_t missing = static_cast<size_t>(s->addr_len - s->addr_offset);
  char *block = reinterpret_cast<char *>(s->addrs);
  ssize_t got = dgets(s->des, block + s->addr_offset, missing, -1);
  if (got != static_cast<ssize_t>(missing)) {
    if (got < 0) {
      lookup_failed(refnum);
    } else if (got > 0) {
      yell("Got %ld, expected %ld bytes", static_cast<long>(got), static_cast<long>(missing));
      s->addr_offset += static_cast<int>(got);
    } else {
      yell("Got part of the dns response, waiting for the rest, stand by...");
    }
    return;
  }

  struct addrinfo *list = unmarshall_getaddrinfo(s->addrs);
  // The lookup's descriptor must be gone before connect_to_server runs, because that function
  // refuses a server whose des is not -1.
  s->des = new_close_with_option(s->des, 0);
  int count = 0;
  for (struct addrinfo *ai = list; ai; ai = ai->ai_next) count++;
  say("DNS lookup for server %d [%s] returned (%d) addresses", refnum, host_or_none(s), count);
  // connect_next_server_address counts up before it tries an address, so three addresses are
  // reported as 1 to 3.
  s->addr_counter = 0;
  s->next_addr = list;
  connect_to_server(refnum);
}

// Reads one 32-bit status word of the connect record; false (reported) on a short read or an
// error.
bool connect_word_ok(int refnum, const char *record, size_t offset) {
  Server *s = get_server(refnum);
  int32_t word;
  // Copied rather than read through a cast pointer, as the record is a plain char buffer with no
  // promise of alignment for an int32_t.
  memcpy(&word, record + offset, sizeof word);
  if (word == 0) return true;
  syserr(refnum, "Could not connect to server [%d] address [%d] because of error: %s", refnum,
         s->addr_counter, strerror(word));
  return false;
}

// Handles the single record that ends a connect attempt. Success leads to the TLS handshake or
// straight to registration; a short record or a failed status goes through connection_failed,
// which leaves the other addresses to later attempts.
void connect_result(int refnum) {
  Server *s = get_server(refnum);
  if (debugging()) yell("do_server: server [%d] is now ready to write", refnum);

  // int32 status, int32 SO_ERROR, int32 local status, local SSu, int32 peer status, peer SSu.
  char record[kConnectRecordSize + 1];
  // Three words fill bytes 0 to 11, so the local address starts at 12 and the peer's status
  // follows it. If an SSu took 128 bytes, the peer status would be at 140 and the peer address at
  // 144.
  constexpr size_t kLocalStatus = 8, kPeerStatus = 12 + sizeof(SSu), kPeer = kPeerStatus + 4;
  if (dgets(s->des, record, kConnectRecordSize, -2) != static_cast<ssize_t>(kConnectRecordSize)) {
    syserr(refnum, "Could not connect to server [%d] address [%d]: (Internal error)", refnum,
           s->addr_counter);
    connection_failed(refnum);
    return;
  }
  // The tests stop at the first word that is not zero, so one failure gives one message. The peer
  // address below is used only once its own status is known to be zero.
  if (!connect_word_ok(refnum, record, 0) || !connect_word_ok(refnum, record, 4) ||
      !connect_word_ok(refnum, record, kLocalStatus) ||
      !connect_word_ok(refnum, record, kPeerStatus)) {
    connection_failed(refnum);
    return;
  }
  memcpy(&s->remote_sockname, record + kPeer, sizeof(SSu));
  new_free(&s->remote_paddr);
  s->remote_paddr = inet_ssu_to_paddr(&s->remote_sockname, NI_NUMERICHOST);
  say("Connected to IP address %s", s->remote_paddr);

  // On a TLS server registration has to wait: the state set here makes do_server pass the next
  // event on this descriptor to ssl_result, which calls start_registration after the certificate
  // check.
  if (!my_stricmp(get_server_type(refnum), "IRC-SSL")) {
    // The descriptor waits for the handshake before it starts: a loaded machine can finish a
    // TLS 1.3 handshake inside ssl_startup's first step, and the verdict it leaves in the
    // descriptor's buffer must not be wiped by a later new_open.
    set_server_state(refnum, SERVER_SSL_CONNECTING);
    new_open(s->des, do_server, kIoSslConnect, 0, refnum);
    if (ssl_startup(s->des, s->des, s->info->host, get_server_cert(refnum)) < 0) {
      syserr(refnum, "Could not start SSL connection to server [%d] address [%d]", refnum,
             s->addr_counter);
      syserr(refnum, "Could not connect to server [%d] address [%d]: (Internal error)", refnum,
             s->addr_counter);
      connection_failed(refnum);
      return;
    }
    return;
  }
  start_registration(refnum);
}

// The certificate verdict when no hook has given one: a clean chain is accepted; an error other
// than the chain, host name or self-signing is never; the rest only with the user's opt-in.
int certificate_verdict(int refnum, int des) {
  if (!get_ssl_verify_error(des)) return 1;
  // Tested before the user's setting, so that ACCEPT_INVALID_SSL_CERT cannot override this kind of
  // error.
  if (get_ssl_other_error(des)) {
    syserr(refnum, "The SSL certificate for server %d is not acceptable", refnum);
    return 0;
  }
  if (get_int_var(ACCEPT_INVALID_SSL_CERT_VAR)) {
    syserr(refnum,
           "The SSL certificate for server %d has problems, but /SET ACCEPT_INVALID_SSL_CERT is ON",
           refnum);
    return 1;
  }
  syserr(refnum, "The SSL certificate for server %d is not acceptable", refnum);
  return 0;
}

void ssl_result(int refnum) {
  Server *s = get_server(refnum);
  if (debugging()) yell("do_server: server [%d] finished ssl setup", refnum);
  // Starts as a failure, so a short or failed read is handled like a refused handshake and not
  // like the success value 0.
  int32_t result = -1;
  char buf[sizeof result + 1];
  ssize_t got = dgets(s->des, buf, sizeof result, -2);
  if (got == static_cast<ssize_t>(sizeof result)) memcpy(&result, buf, sizeof result);
  if (result != 0) {
    syserr(refnum, "SSL_connect returned [%d]", result);
    // The word is the library's error class, not an errno: the session keeps the reason.
    const char *why = get_ssl_handshake_error(s->des);
    if (got == static_cast<ssize_t>(sizeof result) && result > 0 && *why)
      syserr(refnum, "Could not connect to server [%d] address [%d] because of error: %s", refnum,
             s->addr_counter, why);
    else
      syserr(refnum, "Could not connect to server [%d] address [%d]: (Internal error)", refnum,
             s->addr_counter);
    connection_failed(refnum);
    return;
  }

  // -1 means undecided. The reset drops the verdict of an earlier connection and comes before
  // ssl_connected, so a verdict given from here on is kept and certificate_verdict is asked only
  // if there is none.
  s->accept_cert = -1;
  if (ssl_connected(s->des) < 0) {
    syserr(refnum, "ssl_connected() failed");
    syserr(refnum, "Could not connect to server [%d] address [%d]: (Internal error)", refnum,
           s->addr_counter);
    connection_failed(refnum);
    return;
  }
  int des = s->des;
  // Read once, before the hook, so the hook and the refusal message report the same values even if
  // the hook changes the connection.
  int verify = get_ssl_verify_error(des), checkhost = get_ssl_checkhost_error(des);
  int self_signed = get_ssl_self_signed_error(des), other = get_ssl_other_error(des);
  if (s->accept_cert == -1) s->accept_cert = certificate_verdict(refnum, des);
  do_hook(kHookServerSslEval, "%d %s %d %d %d %d %d", refnum, host_or_none(s), verify, checkhost,
          self_signed, other, s->accept_cert);
  // The hook may have closed the server or changed the verdict.
  s = get_server(refnum);
  // A different descriptor means that the connection just examined is no longer this server's, so
  // neither a refusal nor a registration may follow.
  if (!s || s->des != des) return;
  // Acceptance needs exactly 1; any other value refuses the certificate.
  if (s->accept_cert != 1) {
    syserr(refnum,
           "SSL Certificate Verification for server %d failed: (verify error: %d, checkhost "
           "error: %d, self_signed error: %d, other error: %d)",
           refnum, verify, checkhost, self_signed, other);
    // Collected before connection_failed closes the session that holds them.
    std::string reasons = get_ssl_error_reasons(des);
    syserr(refnum, "Could not connect to server [%d] address [%d]: (Certificate refused%s%s)",
           refnum, s->addr_counter, reasons.empty() ? "" : ": ", reasons.c_str());
    connection_failed(refnum);
    return;
  }
  start_registration(refnum);
}

// ---- End of a connection ------------------------------------------------------------------------

// A connection that closed before any line may have met the other transport: switch once and
// start over. True when the switch was made. Never from TLS to plain text while the description
// carries a password: that would hand the password to whoever answers in the clear.
bool switch_transport(int refnum) {
  Server *s = get_server(refnum);
  // The port alone decides which transport to try: 6697 asks for TLS, while 6667 and 6690 ask for
  // plain text.
  bool want_tls = s->info->port > 6690;
  const char *type = s->info->server_type ? s->info->server_type : "";
  const char *next = want_tls ? "IRC-SSL" : "IRC";
  bool downgrade = !want_tls && !strcmp(type, "IRC-SSL");
  bool has_password = s->info->password && *s->info->password;
  // Equal types mean there is nothing left to switch to, which is what stops a second switch: port
  // 6697 goes from IRC to IRC-SSL, and if that closes early too, the function returns false. Port
  // 6667 with IRC-SSL goes to IRC only without a password.
  if (!strcmp(type, next) || (downgrade && has_password)) {
    say("Something went wrong with your connection to %s -- you might need to help me!",
        host_or_none(s));
    return false;
  }
  close_server(refnum, nullptr);
  s = get_server(refnum);
  s->info->server_type = next;
  preserve_serverinfo(s->info);
  // Has to come after close_server, whose own state changes would overwrite the request to
  // reconnect.
  set_server_state(refnum, SERVER_RECONNECT);
  say(want_tls ? "Connection closed from %s - Trying SSL next"
               : "Connection closed from %s - Trying no-SSL next",
      host_or_none(s));
  return true;
}

void connection_ended(int refnum) {
  Server *s = get_server(refnum);
  // Remembered before the state moves to SERVER_EOF, as the hook below depends on what the server
  // was until now.
  int was_registered = is_server_registered(refnum);
  // any_data has to be tested here, because close_server clears it.
  if (!s->any_data && switch_transport(refnum)) return;
  parsing_server_index = refnum;
  destroy_005(refnum);
  s->away_status = 0;
  set_server_state(refnum, SERVER_EOF);
  if (was_registered) do_hook(kHookReconnectRequired, "%d", refnum);
  close_server(refnum, nullptr);
  // Fetched again, since hooks have run and the entry may no longer exist.
  if ((s = get_server(refnum))) say("Connection closed from %s", host_or_none(s));
  parsing_server_index = -2;
}

}  // namespace

// ---- Entry points -------------------------------------------------------------------------------

int is_server_active(int) {
  return 0;
}

// Tells whether an untried address is left from the last lookup, meaning that another attempt
// needs no new one.
int server_more_addrs(int refnum) {
  Server *s = get_server(resolve(refnum));
  return s && s->next_addr ? 1 : 0;
}

// Starts a lookup and returns at once. The answer arrives on pair[0], where do_server sees the
// SERVER_DNS state and calls dns_reply, which goes on to connect.
int grab_server_address(int refnum) {
  refnum = resolve(refnum);
  if (debugging()) yell("Grabbing server addresses for server [%d]", refnum);
  Server *s = get_server(refnum);
  if (!s) {
    say("Server [%d] does not exist -- cannot do hostname lookup", refnum);
    return -1;
  }
  if (s->addrs) {
    if (debugging())
      yell("This server still has addresses left over from last time.  Starting over anyways...");
    // Old addresses must not survive: dns_reply would take a non-null addrs as a sign that the
    // length word was already read.
    free_addresses(s);
  }
  set_server_state(refnum, SERVER_DNS);
  say("Performing DNS lookup for [%s] (server %d)", host_or_none(s), refnum);

  int pair[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) < 0) {
    yell("socketpair: %s", strerror(errno));
    pair[0] = pair[1] = -1;
  }
  new_open(pair[0], do_server, kIoRead, 1, refnum);

  struct addrinfo hints {};
  // Limiting the socket type keeps the resolver from listing the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_family = wanted_family(s->info->proto_type);
  // Large enough for any 32-bit int, which needs at most 11 characters and the terminator.
  char service[16];
  snprintf(service, sizeof service, "%d", s->info->port);
  if (pair[1] >= 0) {
    async_getaddrinfo(s->info->host, service, &hints, pair[1]);
    // While this copy of the writing end stayed open, the reader would never see the end of the
    // stream after the lookup's writer closed.
    close(pair[1]);
  }
  s->des = pair[0];
  return 0;
}

// Starts a connection to the next untried address of an earlier lookup and does no lookup itself.
// It returns 0 when the attempt is under way, with the outcome coming later through
// connect_result, and -1 when none was started.
int connect_to_server(int refnum) {
  refnum = resolve(refnum);
  Server *s = get_server(refnum);
  if (!s) {
    say("Connecting to server %d.  That makes no sense.", refnum);
    return -1;
  }
  if (s->des != -1) {
    say("Network connection to server %d at %s:%d is already open (state [%s])", refnum,
        host_or_none(s), s->info->port, get_server_state_str(refnum));
    say("Use /RECONNECT -FORCE if this connection is stuck");
    from_server = refnum;
    return -1;
  }
  set_server_state(refnum, SERVER_CONNECTING);
  errno = 0;
  memset(&s->local_sockname, 0, sizeof s->local_sockname);
  memset(&s->remote_sockname, 0, sizeof s->remote_sockname);

  int des = connect_next_server_address(refnum);
  if (des < 0) {
    if (debugging()) say("new_des is %d", des);
    say("Unable to connect to server %d at %s:%d", refnum, host_or_none(s), s->info->port);
    say("Use /RECONNECT to reconnect to this server");
    // Replaces the CONNECTING state set above, so a server without a descriptor does not look as
    // if it were still connecting.
    set_server_state(refnum, SERVER_CLOSED);
    return -1;
  }
  if (debugging()) say("connect_next_server_address returned [%d]", des);
  from_server = refnum;
  new_open(des, do_server, kIoConnect, 0, refnum);
  // A host that starts with '/' is not asked for a local socket address; its local_sockname keeps
  // the zeros from above.
  if (!s->info->host || s->info->host[0] != '/') {
    socklen_t len = sizeof s->local_sockname;
    getsockname(des, &s->local_sockname.sa, &len);
  }
  // do_server finds a server by comparing this field with the descriptor, so from here on events
  // on des belong to this server.
  s->des = des;
  clean_server_queues(refnum);
  if (!s->d_nickname) malloc_strcpy(&s->d_nickname, nickname);
  update_all_status();
  return 0;
}

int connect_next_server_address(int refnum) {
  refnum = resolve(refnum);
  Server *s = get_server(refnum);
  if (!s) {
    syserr(-1, "connect_next_server_address: Server %d doesn't exist", refnum);
    return -1;
  }
  if (!s->addrs) {
    syserr(refnum,
           "connect_next_server_address: There are no more addresses available for server %d",
           refnum);
    return -1;
  }
  // Resumes where the previous call stopped. An address without a usable local address or with a
  // failing client_connect is skipped at once, and the counter moves along with the list so that
  // messages name the right one.
  for (s->addr_counter++; s->next_addr; s->next_addr = s->next_addr->ai_next, s->addr_counter++) {
    struct addrinfo *ai = s->next_addr;
    if (debugging())
      yell("Trying to connect to server %d using address [%d] and protocol [%d]", refnum,
           s->addr_counter, ai->ai_family);
    SSu local{};
    socklen_t local_len = 0;
    const char *vhost = s->info->vhost && *s->info->vhost ? s->info->vhost : nullptr;
    if (inet_vhostsockaddr(ai->ai_family, -1, vhost, &local, &local_len) < 0) {
      syserr(refnum,
             "connect_next_server_address: Can't use address [%d]  because I can't get vhost for "
             "protocol [%d]",
             s->addr_counter, ai->ai_family);
      continue;
    }
    SSu remote{};
    memcpy(&remote, ai->ai_addr, ai->ai_addrlen < sizeof remote ? ai->ai_addrlen : sizeof remote);
    // A zero length means there is no local address to bind, which is passed on as null.
    int des = client_connect(local_len ? &local : nullptr, local_len, &remote, ai->ai_addrlen);
    if (des < 0) {
      syserr(refnum,
             "connect_next_server_address: client_connect() failed for server %d address [%d].",
             refnum, s->addr_counter);
      continue;
    }
    char host[NI_MAXHOST], port[NI_MAXSERV];
    if (inet_ntostr(&remote, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) == 0)
      say("Connecting to server refnum %d (%s), using address %d (%s:%s)", refnum, host_or_none(s),
          s->addr_counter, host, port);
    else
      say("Connecting to server refnum %d (%s), using address %d", refnum, host_or_none(s),
          s->addr_counter);
    // Moves past this address now, as the attempt may still fail later; the next call then starts
    // with the following one.
    s->next_addr = ai->ai_next;
    return des;
  }
  say("I'm out of addresses for server %d so I have to stop.", refnum);
  // Clearing the used-up list makes a further call stop at the test for missing addresses.
  free_addresses(s);
  return -1;
}

void register_server(int refnum, const char *nick) {
  refnum = resolve(refnum);
  Server *s = get_server(refnum);
  if (!s) return;
  // Registration may start only from these two states. The state changes before anything is sent,
  // so a repeated call ends here and does not send PASS and USER twice.
  if (s->state != SERVER_CONNECTING && s->state != SERVER_SSL_CONNECTING) {
    if (debugging())
      say("Server [%d] state should be [%d] but it is [%d]", refnum, SERVER_CONNECTING, s->state);
    return;
  }
  set_server_state(refnum, SERVER_REGISTERING);

  // The hook has to run with this server as the current one; the caller's choice is put back right
  // after it.
  int saved_from_server = from_server;
  from_server = refnum;
  do_hook(kHookServerEstablished, "%s %d", host_or_none(s), get_server_port(refnum));
  from_server = saved_from_server;

  // The protocol wants PASS ahead of the NICK and USER registration, so it is sent first.
  if (s->info->password && *s->info->password) {
    // The hook layer and any trace must not carry the password into debug.log.
    SecretHold hold;
    send_to_aserver(refnum, "PASS %s", unescaped_password(s->info->password).c_str());
  }

  const char *realname = s->default_realname ? s->default_realname
                         : get_string_var(DEFAULT_REALNAME_VAR)
                             ? get_string_var(DEFAULT_REALNAME_VAR)
                             : " ";
  malloc_strcpy(&s->realname, realname);

  // The second USER parameter is the default user modes if set, else the local host name for the
  // address family in use, else the general hostname. The family comes from remote_sockname, which
  // connect_result filled in.
  const char *second = send_umode && *send_umode ? send_umode : nullptr;
  if (!second) {
    int af = family(&s->remote_sockname);
    const char *local = af == AF_INET6 ? LocalIPv6HostName : LocalIPv4HostName;
    second = local && *local ? local : hostname;
  }
  const char *username = get_string_var(DEFAULT_USERNAME_VAR);
  if (!username) username = "";
  send_to_aserver(refnum, "USER %s %s %s :%s", username, second, username, s->realname);
  change_server_nickname(refnum, nick);
  if (debugging()) yell("Registered with server [%d]", refnum);
}

void server_is_registered(int refnum, const char *itsname, const char *ourname) {
  refnum = resolve(refnum);
  Server *s = get_server(refnum);
  if (!s) return;
  if (debugging()) yell("We're connected! Throwing away the rest of the addrs");
  // The address in use has proved good, so the untried ones are dropped; a later reconnect needs a
  // fresh lookup.
  free_addresses(s);
  set_server_state(refnum, SERVER_SYNCING);
  s->away_status = 0;
  accept_server_nickname(refnum, ourname);
  malloc_strcpy(&s->itsname, itsname);
  int window = get_server_current_window(refnum);
  if (window > 0 && new_server_lastlog_mask)
    renormalize_window_levels(window, new_server_lastlog_mask);

  // Modes stored for this server take precedence over the global default. They are cleared after
  // being sent, so the same stored text is not sent again on the next registration.
  const char *modes = s->umode[0] ? s->umode : send_umode && *send_umode ? send_umode : nullptr;
  if (modes) {
    std::string copy = modes;
    if (x_debug & kXdebugOutbound)
      yell("Reinstating your user modes on server [%d] to [%s]", refnum, copy.c_str());
    send_to_aserver(refnum, "MODE %s +%s", get_server_nickname(refnum), copy.c_str());
    s->umode[0] = 0;
  }

  userhostbase(refnum, nullptr, nullptr, got_my_userhost, 1);

  // The channel named on the command line is joined on the first registration only.
  if (default_channel) {
    // The global is freed before the JOIN, and the command works on its own writable copy. Any
    // later registration finds default_channel null and joins nothing here.
    char *channel = nullptr;
    malloc_strcpy(&channel, default_channel);
    new_free(&default_channel);
    int saved = from_server;
    from_server = refnum;
    e_channel("JOIN", channel, nullptr);
    from_server = saved;
    new_free(&channel);
  }

  if (s->away_message) {
    // The copy keeps the argument from pointing into the server's own away_message while the
    // setter runs.
    std::string away = s->away_message;
    set_server_away_message(refnum, away.c_str());
  }

  update_all_status();
  do_hook(kHookConnect, "%s %d %s", host_or_none(s), get_server_port(refnum),
          s->itsname ? s->itsname : host_or_none(s));
  window_check_channels();
  // The server becomes active only after the modes, the join and the connect hook; until then it
  // stays in SERVER_SYNCING.
  set_server_state(refnum, SERVER_ACTIVE);
  isonbase(refnum, nullptr, nullptr);
}

void close_server(int refnum, const char *message) {
  refnum = resolve(refnum);
  Server *s = get_server(refnum);
  if (!s) {
    yell("Closing server [%d] makes no sense!", refnum);
    return;
  }
  // Must be read before the state becomes SERVER_CLOSING, since it decides whether a QUIT is sent.
  int was_registered = is_server_registered(refnum);
  set_server_state(refnum, SERVER_CLOSING);
  if (s->waiting_out > s->waiting_in) s->waiting_out = s->waiting_in = 0;

  destroy_waiting_channels(refnum);
  destroy_server_channels(refnum);
  new_free(&s->nickname);
  new_free(&s->s_nickname);
  new_free(&s->realname);
  s->any_data = 0;
  s->uh_addr_set = 0;
  // Without a descriptor there is nobody to send a QUIT to and nothing to close; the cleanup above
  // has still been done.
  if (s->des == -1) return;

  std::string quit;
  if (was_registered) {
    // The caller's message comes first, then the server's stored one, then the user's setting,
    // then "Leaving". An empty message still counts as given, and with it no QUIT is sent.
    const char *text = message                            ? message
                       : s->quit_message                  ? s->quit_message
                       : get_string_var(QUIT_MESSAGE_VAR) ? get_string_var(QUIT_MESSAGE_VAR)
                                                          : "Leaving";
    quit = quit_text(text);
    if (x_debug & kXdebugOutbound) yell("Closing server %d because [%s]", refnum, quit.c_str());
    if (!quit.empty()) send_to_aserver(refnum, "QUIT :%s\n", quit.c_str());
    // The write may have failed and closed the server already.
    if (s->des == -1) return;
    destroy_005(refnum);
    s->away_status = 0;
    set_server_state(refnum, SERVER_EOF);
  }
  do_hook(kHookServerLost, "%d %s %s", refnum, host_or_none(s), quit.c_str());
  // Tested again because the hook may have closed the descriptor itself.
  if (s->des != -1) {
    // After QUIT the server closes: until it does, the connection is left to finish.
    if (!quit.empty())
      quit_wait_add(s->des);
    else
      new_close_with_option(s->des, 0);
    // From now on do_server no longer matches this server to the descriptor; after a QUIT its
    // events go to quit_wait_read instead.
    s->des = -1;
  }
  set_server_state(refnum, SERVER_CLOSED);
}

// Stores the message on each server and closes with null, so close_server picks it up as the
// stored quit message. With a null message the servers keep the ones they had.
int close_all_servers(const char *message) {
  for (int refnum = 0; refnum < server_list_size(); refnum++) {
    Server *s = get_server(refnum);
    if (!s) continue;
    if (message) malloc_strcpy(&s->quit_message, message);
    close_server(refnum, nullptr);
  }
  return 0;
}

// Takes the typed password as line and the server reference as data. An empty line changes
// nothing; otherwise the server is closed and marked for reconnection, because the password is
// sent only during registration.
void password_sendline(char *data, char *line) {
  if (!line || !*line) return;
  int refnum = str_to_servref(data);
  Server *s = get_server(refnum);
  if (!s) return;
  {
    SecretHold hold;
    s->info->password = line;
    preserve_serverinfo(s->info);
  }
  close_server(refnum, nullptr);
  // Set after the close, which would otherwise overwrite it.
  set_server_state(refnum, SERVER_RECONNECT);
}

// The callback for all server descriptors: the state of the server that owns fd selects the step,
// from lookup through connect and handshake to ordinary input. Each step sets up the state that
// the next event will find.
void do_server(int fd) {
  bool claimed = false;
  for (int refnum = 0; refnum < server_list_size(); refnum++) {
    Server *s = get_server(refnum);
    if (!s || s->des != fd) continue;
    // Recorded before the handler runs, because the handler may close the descriptor and the test
    // after the loop must still know that it had an owner.
    claimed = true;
    from_server = refnum;
    int context = MESSAGE_FROM(nullptr, LEVEL_OTHER);
    switch (s->state) {
      case SERVER_DNS:
        dns_reply(refnum);
        break;
      case SERVER_CONNECTING:
        connect_result(refnum);
        break;
      case SERVER_SSL_CONNECTING:
        ssl_result(refnum);
        break;
      default:
        if (server_input_read(refnum, fd) < 0) connection_ended(refnum);
        break;
    }
    // Undoes the context set before the switch; each case breaks out to this point, so the two
    // stay paired.
    pop_message_from(context);
    from_server = primary_server;
  }
  // A descriptor without a server may belong to a connection that is finishing after its QUIT. If
  // quit_wait_read does not know it either, it is closed so that it cannot keep reporting events
  // nobody handles.
  if (!claimed && !quit_wait_read(fd)) {
    syserr(-1, "FD [%d] says it is a server but no server claims it.  Closing it", fd);
    new_close_with_option(fd, 0);
  }
}
