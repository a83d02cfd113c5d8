// TLS sessions: the one client context, the per-descriptor session records, the handshake with
// its verification callback, encrypted reads and writes, and the certificate accessors.
#include "ssl.h"

#include <arpa/inet.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "files.h"
#include "hook.h"
#include "network.h"
#include "newio.h"
#include "openssl_lib.h"
#include "output.h"
#include "panic.h"
#include "transform.h"
#include "words.h"
#include "xdebug.h"

namespace {

// Runs TLS client sessions, one list record per vfd, over a single shared context. ssl_startup
// prepares the record, creates the context on first use and starts the handshake, which
// ssl_connect carries on until it can post a result on the channel. During the handshake
// verify_callback stores certificate errors in the record. ssl_connected then adds the
// certificate's facts, which the accessors report, ssl_read and ssl_write move the data, and
// ssl_shutdown unlinks and frees the record.
constexpr int kSelfSignedCode = X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT;  // 18
constexpr int kHostMismatchCode = X509_V_ERR_HOSTNAME_MISMATCH;          // 62

// One failed check, as seen by verify_callback. The nodes belong to the record's errors list and
// are freed by free_metadata; a subject longer than 255 characters is cut.
struct ssl_cert_error {
  ssl_cert_error *next;
  int err;    // the library's verification code
  int depth;  // 0 = the server's own certificate
  char oneline[256];
};

// The strings are owned by the record. The error flags start at -1, verify_callback raises them to
// 1, and ssl_connected turns those still at -1 into 0, so a 0 means that the handshake finished
// without that kind of error.
struct ssl_metadata {
  int vfd;           // -1 after shutdown
  int verify_error;  // -1 unknown, 1 an error was seen, 0 none
  char *pem;
  char *cert_hash;
  int pkey_bits;
  char *subject;
  char *u_cert_subject;
  char *issuer;
  char *u_cert_issuer;
  char *ssl_version;
  char *sans;
  ssl_cert_error *errors;  // newest first
  int checkhost_error;     // -1 unknown, 1 seen, 0 none
  int self_signed_error;
  int other_error;
  int most_serious_error;  // 0 = none
  char *handshake_error;   // the library's words for a failed handshake; null until one fails
};

// vfd is the key for lookups, while channel is the descriptor the library reads and writes. The
// library holds this record's address as extra data of ssl, so the record must stay where it is
// until ssl is freed.
struct ssl_info_T {
  ssl_info_T *next;
  int active;
  int vfd;
  int channel;  // -1 until set
  SSL_CTX *ctx;
  SSL *ssl;
  ssl_metadata md;
  char *hostname;
};

// The libraries, set when the first TLS context or provider needs them; both are set while any
// session exists.
const CryptoLibrary *crypto = nullptr;
// Can still be null while crypto is set, because ssl_load_providers needs only crypto.
const TlsLibrary *tls = nullptr;

// Shared by all sessions and kept once made. It stays null when make_context fails, and the next
// ssl_startup then tries again.
SSL_CTX *ctx = nullptr;
int mydata_index = -1;
// The directory and the file are independent: either may be null, and both are handed to the
// library together.
char *x509_default_cert_location_dir = nullptr;
char *x509_default_cert_location_file = nullptr;
ssl_info_T *ssl_list = nullptr;

// Also finds a record whose ssl is null; code that goes on to use the connection calls
// find_live_ssl instead.
ssl_info_T *find_ssl(int vfd) {
  for (ssl_info_T *x = ssl_list; x; x = x->next)
    if (x->vfd == vfd) return x;
  return nullptr;
}

// A record whose connection object is gone (failed negotiation) answers as no session does.
ssl_info_T *find_live_ssl(int vfd) {
  ssl_info_T *x = find_ssl(vfd);
  return x && x->ssl ? x : nullptr;
}

const char *or_empty(const char *text) {
  return text ? text : "";
}

const char *or_none(const char *text) {
  return text ? text : "<none>";
}

// The attribute has the compiler check the arguments against the format. It needs a declaration of
// its own because GCC does not accept it in this place on a definition.
void ssl_trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
void ssl_trace(const char *format, ...) {
  if (!(x_debug & kXdebugSsl)) return;
  char line[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The finished line goes through "%s" so that a percent sign in a path or message is not read as
  // a format again.
  yell("%s", line);
}

// An encrypted key file must fail rather than make the library ask on the terminal.
int refuse_passphrase(char *, int, int, void *) {
  return 0;
}

constexpr const char *kNoReason = "no reason given";

// The library's queued errors, taken off the queue, joined by "; ".
std::string library_errors() {
  std::string text;
  // ERR_get_error removes the oldest entry and returns 0 once the queue is empty, so the text runs
  // from oldest to newest and nothing is left for a later call to find.
  while (unsigned long code = crypto->ERR_get_error()) {
    char buf[256];
    crypto->ERR_error_string_n(code, buf, sizeof buf);
    if (!text.empty()) text += "; ";
    text += buf;
  }
  // ssl_connect compares the result with kNoReason to learn that the queue was empty, so both must
  // keep using the same constant.
  return text.empty() ? kNoReason : text;
}

// A new string of the memory BIO's contents (the caller frees it); frees the BIO.
char *bio_to_string(BIO *bio) {
  char *data = nullptr;
  // data points into the BIO's own buffer, so the bytes must be copied before BIO_free. An empty
  // BIO gives an empty string, not null.
  long len = crypto->BIO_ctrl(bio, BIO_CTRL_INFO, 0, &data);  // BIO_get_mem_data
  char *result = static_cast<char *>(new_malloc(static_cast<uint32_t>(len + 1)));
  if (len > 0) memcpy(result, data, static_cast<size_t>(len));
  result[len] = 0;
  crypto->BIO_free(bio);
  return result;
}

char *name_rfc2253(X509_NAME *name) {
  BIO *bio = crypto->BIO_new(crypto->BIO_s_mem());
  // With ASN1_STRFLGS_ESC_MSB cleared, bytes above 127 stay as UTF-8 instead of turning into
  // backslash escapes. The caller frees the result.
  crypto->X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
  return bio_to_string(bio);
}

// The "+URL" form keeps a name one word for hooks; a plain copy when the encoder gives nothing.
char *url_form(const char *text) {
  size_t len = 0;
  // Empty text skips the encoder and leaves encoded null, so the copy below supplies the empty
  // string.
  char *encoded = *text ? transform_string_dyn("+URL", text, 0, &len) : nullptr;
  if (!encoded) malloc_strcpy(&encoded, text);
  return encoded;
}

// Gives lowercase hex pairs joined by colons: the bytes 0a ff become "0a:ff", and the 20 bytes of
// SHA-1 make 59 characters. The result is an empty string when the digest cannot be computed; the
// caller frees it either way.
char *sha1_digest(X509 *cert) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  std::string hex;
  if (crypto->X509_digest(cert, crypto->EVP_sha1(), md, &n)) {
    for (unsigned int i = 0; i < n; i++) {
      char pair[4];
      snprintf(pair, sizeof pair, i ? ":%02x" : "%02x", md[i]);
      hex += pair;
    }
  }
  return malloc_strcdup(1, hex.c_str());
}

// Returns the certificate's DNS names separated by spaces, in a new string that the caller frees.
// A certificate without the extension gives an empty string, and entries of other types, such as
// IP addresses, are passed over.
char *dns_sans(X509 *cert) {
  char *sans = malloc_strcdup(1, "");
  auto *names = static_cast<GENERAL_NAMES *>(
      crypto->X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (!names) return sans;
  // sk_GENERAL_NAME_num and sk_GENERAL_NAME_value, written out.
  const auto *stack = reinterpret_cast<const OPENSSL_STACK *>(names);
  for (int i = 0; i < crypto->OPENSSL_sk_num(stack); i++) {
    const auto *name = static_cast<const GENERAL_NAME *>(crypto->OPENSSL_sk_value(stack, i));
    if (name->type != GEN_DNS) continue;
    unsigned char *utf8 = nullptr;
    // On success the library allocates utf8 and returns its length without the ending NUL.
    // Comparing that length with strlen shows whether a NUL lies inside the name: 9 against 19 for
    // the example below.
    int len = crypto->ASN1_STRING_to_UTF8(&utf8, name->d.dNSName);
    if (len < 0) continue;
    // An embedded NUL would let "good.test\0.evil.test" pass as another name.
    if (strlen(reinterpret_cast<char *>(utf8)) == static_cast<size_t>(len))
      malloc_strcat_word(&sans, " ", reinterpret_cast<char *>(utf8), 0);
    // The library allocated this buffer, so it has to go back through the library's own free
    // function.
    crypto->CRYPTO_free(utf8, OPENSSL_FILE, OPENSSL_LINE);  // OPENSSL_free
  }
  crypto->GENERAL_NAMES_free(names);
  return sans;
}

// The facts read off the certificate; the verification errors stay.
void free_certificate_facts(ssl_metadata *md) {
  new_free(&md->pem);
  new_free(&md->cert_hash);
  new_free(&md->subject);
  new_free(&md->u_cert_subject);
  new_free(&md->issuer);
  new_free(&md->u_cert_issuer);
  new_free(&md->ssl_version);
  new_free(&md->sans);
}

void free_metadata(ssl_metadata *md) {
  free_certificate_facts(md);
  new_free(&md->handshake_error);
  while (ssl_cert_error *e = md->errors) {
    // The head moves on before its node is freed, because next is stored in that node.
    md->errors = e->next;
    new_free(&e);
  }
}

// Works on a record that is already linked and leaves next alone. A new record must be zeroed
// first, since the pointers in it are read here before they are set.
void reset_record(ssl_info_T *x, int vfd) {
  free_metadata(&x->md);
  new_free(&x->hostname);
  x->active = 0;
  x->vfd = vfd;
  x->channel = -1;
  x->ctx = nullptr;
  x->ssl = nullptr;
  x->md.vfd = vfd;
  x->md.pkey_bits = 0;
  x->md.verify_error = -1;
  x->md.checkhost_error = -1;
  x->md.self_signed_error = -1;
  x->md.other_error = -1;
  x->md.most_serious_error = 0;
}

// The order of seriousness is other, then host-name mismatch, then self-signed; the first error
// of the other class is kept.
int more_serious(int recorded, int code) {
  // For errors arriving as 18, 62, 20, 18 the recorded value goes 18, 62, 20 and stays 20.
  if (recorded == 0 || recorded == kSelfSignedCode) return code;
  if (recorded == kHostMismatchCode && code != kSelfSignedCode) return code;
  return recorded;
}

// Never fails the handshake: acceptance is decided from what is recorded here.
int verify_callback(int preverify_ok, X509_STORE_CTX *store) {
  X509 *cert = crypto->X509_STORE_CTX_get_current_cert(store);
  int err = crypto->X509_STORE_CTX_get_error(store);
  int depth = crypto->X509_STORE_CTX_get_error_depth(store);
  // Two steps lead from the store to the record: the library keeps the SSL in the store's extra
  // data, and ssl_startup put the record in the SSL's. Without a record the error is still printed
  // but not stored.
  auto *ssl = static_cast<SSL *>(
      crypto->X509_STORE_CTX_get_ex_data(store, tls->SSL_get_ex_data_X509_STORE_CTX_idx()));
  auto *x = ssl ? static_cast<ssl_info_T *>(tls->SSL_get_ex_data(ssl, mydata_index)) : nullptr;

  char subject[256] = "";
  char issuer[256] = "";
  if (cert) {
    crypto->X509_NAME_oneline(crypto->X509_get_subject_name(cert), subject, sizeof subject);
    crypto->X509_NAME_oneline(crypto->X509_get_issuer_name(cert), issuer, sizeof issuer);
  }

  if (preverify_ok) {
    say("ssl cert OK at depth=%d, %s issued by %s", depth, subject, issuer);
    return 1;
  }
  if (x) {
    auto *e = static_cast<ssl_cert_error *>(new_malloc(sizeof(ssl_cert_error)));
    e->err = err;
    e->depth = depth;
    snprintf(e->oneline, sizeof e->oneline, "%s", subject);
    // Adding at the head gives the newest-first order that get_ssl_error_reasons relies on.
    e->next = x->md.errors;
    x->md.errors = e;
    x->md.verify_error = 1;
    if (err == kSelfSignedCode)
      x->md.self_signed_error = 1;
    else if (err == kHostMismatchCode)
      x->md.checkhost_error = 1;
    else
      x->md.other_error = 1;
    x->md.most_serious_error = more_serious(x->md.most_serious_error, err);
  }
  say("ssl cert verify error: err=%d (%s), depth=%d, %s issued by %s", err,
      crypto->X509_verify_cert_error_string(err), depth, subject, issuer);
  // Returning 1 makes the library go on with the chain, so one handshake can record several
  // errors.
  return 1;
}

void load_root_locations() {
  say("Verifying SSL certificates using (dir: %s), (file: %s)",
      or_none(x509_default_cert_location_dir), or_none(x509_default_cert_location_file));
  // The library treats a call with neither location as a failure, so there is nothing to load and
  // no message to give.
  if (!x509_default_cert_location_dir && !x509_default_cert_location_file) return;
  if (!tls->SSL_CTX_load_verify_locations(ctx, x509_default_cert_location_file,
                                          x509_default_cert_location_dir))
    yell("Could not load the SSL root certificates: %s", library_errors().c_str());
}

bool is_ip_literal(const char *host) {
  // Sixteen bytes hold the larger of the two address kinds; only the success of the parse matters,
  // not the address.
  unsigned char addr[16];
  return inet_pton(AF_INET, host, addr) == 1 || inet_pton(AF_INET6, host, addr) == 1;
}

// The library's reasons would otherwise be read as those of a later, unrelated call.
int startup_failed() {
  crypto->ERR_clear_error();
  // Set after the library call, so that the call cannot change the errno the caller sees.
  errno = EINVAL;
  return -1;
}

// Finds where the library would look for trusted roots: its environment variable, else its
// compiled-in default.
const char *library_suggestion(const char *env_name, const char *compiled_in) {
  // A variable that is set but empty counts as unset.
  const char *env = getenv(env_name);
  return env && *env ? env : compiled_in;
}

// A location that is already set wins, so a suggestion never replaces the user's choice. A
// suggestion is taken only when it exists and is a directory, and otherwise the location stays
// null.
void look_for_default_dir() {
  if (x509_default_cert_location_dir) {
    ssl_trace("SSL >>> I already have a directory location: %s", x509_default_cert_location_dir);
    return;
  }
  ssl_trace("SSL >>> There is no default location for the directory, looking for one.");
  const char *suggestion = library_suggestion(crypto->X509_get_default_cert_dir_env(),
                                              crypto->X509_get_default_cert_dir());
  if (!suggestion || !*suggestion) {
    ssl_trace("SSL >>> OpenSSL didn't suggest anything..");
    return;
  }
  ssl_trace("SSL >>> OpenSSL suggests %s", suggestion);
  struct stat st;
  if (stat(suggestion, &st) != 0) {
    ssl_trace("SSL >>> I couldn't stat that...");
  } else if (S_ISDIR(st.st_mode)) {
    ssl_trace("SSL >>> We have a winner for the directory.");
    malloc_strcpy(&x509_default_cert_location_dir, suggestion);
  } else {
    ssl_trace("SSL >>> It wasn't a directory.");
  }
}

// The counterpart for the single file, which must be a regular file.
void look_for_default_file() {
  if (x509_default_cert_location_file) {
    ssl_trace("SSL >>> I already have a file location: %s", x509_default_cert_location_file);
    return;
  }
  ssl_trace("SSL >>> There is no default location for the file, looking for one.");
  const char *suggestion = library_suggestion(crypto->X509_get_default_cert_file_env(),
                                              crypto->X509_get_default_cert_file());
  if (!suggestion || !*suggestion) {
    ssl_trace("SSL >>> OpenSSL didn't suggest anything..");
    return;
  }
  ssl_trace("SSL >> OpenSSL suggests %s", suggestion);
  struct stat st;
  if (stat(suggestion, &st) != 0) {
    ssl_trace("SSL >>> I couldn't stat that.");
  } else if (S_ISREG(st.st_mode)) {
    ssl_trace("SSL >>> We have a winner for the file.");
    malloc_strcpy(&x509_default_cert_location_file, suggestion);
  } else {
    ssl_trace("SSL >>> It wasn't a file.");
  }
}

// The type of the path decides which location it replaces, and the other one keeps its value. A
// path that cannot be normalized or found, or is neither a directory nor a regular file, changes
// nothing.
void take_root_path(const char *value) {
  char path[kPathBufferSize];
  if (normalize_filename(value, path) != 0) return;
  struct stat st;
  if (stat(path, &st) != 0) {
    ssl_trace("SSL >>> The new value of the /set does not exist, punting: %s", path);
    return;
  }
  ssl_trace("SSL >>> Evaluating new value of the /set: %s", path);
  if (S_ISDIR(st.st_mode)) {
    ssl_trace("SSL >>> The new value of the /set is a directory, so setting the directory");
    malloc_strcpy(&x509_default_cert_location_dir, path);
  } else if (S_ISREG(st.st_mode)) {
    ssl_trace("SSL >>> The new value of the /set is a file, so setting the file");
    malloc_strcpy(&x509_default_cert_location_file, path);
  } else {
    ssl_trace("SSL >>> The new value of the /set is neither file nor directory, so doing nothing.");
  }
}

// Requires: crypto and tls set.
void make_context() {
  // The result is not checked: a provider that fails to load is reported there, and the context is
  // still attempted.
  ssl_load_providers();
  // This is what the SSL_get_ex_new_index macro expands to. It reserves the slot in which each SSL
  // carries its record, and ssl_startup and verify_callback must use the same index.
  mydata_index = crypto->CRYPTO_get_ex_new_index(
      CRYPTO_EX_INDEX_SSL, 0, const_cast<char *>("mydata index"), nullptr, nullptr, nullptr);
  tls->OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
  tls->OPENSSL_init_ssl(0, nullptr);
  ctx = tls->SSL_CTX_new(tls->TLS_client_method());
  if (!ctx) return;
  // SSL_CTX_set_session_cache_mode
  tls->SSL_CTX_ctrl(ctx, SSL_CTRL_SET_SESS_CACHE_MODE, SSL_SESS_CACHE_BOTH, nullptr);
  tls->SSL_CTX_set_timeout(ctx, 300);
  tls->SSL_CTX_set_default_passwd_cb(ctx, refuse_passphrase);
  // The library's suggestions wait until it is loaded (see set_ssl_root_certs_location).
  look_for_default_dir();
  look_for_default_file();
  load_root_locations();
  // SSL_VERIFY_PEER has the server's chain checked and verify_callback called with the results;
  // SSL_VERIFY_CLIENT_ONCE has no effect on a client.
  tls->SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_CLIENT_ONCE, verify_callback);
  const char *ciphers = get_string_var(SSL_CIPHERS_VAR);
  // A null or empty setting leaves the library's default cipher list in place.
  if (ciphers && *ciphers) tls->SSL_CTX_set_cipher_list(ctx, ciphers);
}

}  // namespace

// ---- Start-up -----------------------------------------------------------------------------------

int ssl_load_providers() {
  if (!crypto && !(crypto = openssl_crypto())) {
    yell("The OpenSSL library is not available: %s", openssl_unavailable());
    return -1;
  }
  // Held for the life of the process: the ciphers fetched through them stay valid.
  static OSSL_PROVIDER *loaded[2] = {nullptr, nullptr};
  // Loading any provider by name turns off the library's automatic loading of the default one, so
  // "default" has to be named along with "legacy".
  const char *names[2] = {"default", "legacy"};
  int result = 0;
  for (int i = 0; i < 2; i++) {
    const char *name = names[i];
    // A provider that loaded earlier is skipped, so a repeated call tries only those that failed.
    // One failure does not stop the other from being loaded.
    if (!loaded[i] && !(loaded[i] = crypto->OSSL_PROVIDER_load(nullptr, name))) {
      yell("Could not load the OpenSSL \"%s\" provider: %s", name, library_errors().c_str());
      result = -1;
    }
  }
  return result;
}

// ---- Sessions -----------------------------------------------------------------------------------

int ssl_startup(int vfd, int channel, const char *hostname, const char *cert) {
  int server = get_server_by_vfd(vfd);
  if (!tls) {
    if (!(tls = openssl_tls())) {
      syserr(server, "TLS is not available: %s", openssl_unavailable());
      errno = EINVAL;
      return -1;
    }
    crypto = openssl_crypto();
  }
  ssl_info_T *x = find_ssl(vfd);
  // A failed negotiation leaves its record in the list, so a vfd may already have one; using it
  // again keeps one record per vfd. A new record is zeroed because reset_record reads its
  // pointers.
  if (!x) {
    x = static_cast<ssl_info_T *>(new_malloc(sizeof(ssl_info_T)));
    memset(x, 0, sizeof *x);
    x->next = ssl_list;
    ssl_list = x;
  }
  reset_record(x, vfd);

  x->channel = channel;
  if (!ctx) make_context();
  x->ctx = ctx;
  // Has to come after reset_record, which frees the hostname.
  if (hostname) malloc_strcpy(&x->hostname, hostname);

  say("SSL negotiation for channel [%d] in progress...", channel);

  if (!ctx || !(x->ssl = tls->SSL_new(ctx))) {
    // Unlinks and frees x, so x must not be used from here on.
    ssl_shutdown(vfd);
    syserr(server, "Could not make new SSL (vfd [%d]/channel [%d])", vfd, channel);
    return startup_failed();
  }
  // Has to be set before the key file is read below, since that is when the library would ask for
  // a passphrase.
  tls->SSL_set_default_passwd_cb(x->ssl, refuse_passphrase);

  // The one PEM file must hold both the certificate and its private key. A null or empty name
  // means that no client certificate is offered.
  if (cert && *cert) {
    yell("Using client certificate file %s", cert);
    if (tls->SSL_use_certificate_file(x->ssl, cert, SSL_FILETYPE_PEM) != 1) {
      syserr(server, "SSL_use_certificate_file(%s) for fd %d failed", cert, vfd);
      return startup_failed();
    }
    if (tls->SSL_use_PrivateKey_file(x->ssl, cert, SSL_FILETYPE_PEM) != 1) {
      syserr(server, "SSL_use_PrivateKey_file(%s) for fd %d failed", cert, vfd);
      return startup_failed();
    }
    yell("Success");
  }

  // The descriptor layer writes without waiting: a write may take part of its bytes, and is
  // retried from the layer's queue, whose start may have moved.
  tls->SSL_ctrl(x->ssl, SSL_CTRL_MODE,
                SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER, nullptr);
  if (tls->SSL_set_fd(x->ssl, channel) != 1) {
    syserr(server, "SSL_set_fd(%d) for fd %d failed", channel, vfd);
    return startup_failed();
  }
  // Has to happen before ssl_connect, because verify_callback runs inside the handshake and finds
  // the record through this slot.
  if (tls->SSL_set_ex_data(x->ssl, mydata_index, x) != 1) {
    syserr(server, "SSL_set_ex_data(%d) for fd %d failed", mydata_index, vfd);
    return startup_failed();
  }
  if (x->hostname) {
    // Makes the library compare the certificate with this name; a mismatch reaches verify_callback
    // as kHostMismatchCode. Without a hostname no name is compared.
    if (tls->SSL_set1_host(x->ssl, x->hostname) != 1) {
      syserr(server, "SSL_set1_host(%s) for fd %d failed", x->hostname, vfd);
      return startup_failed();
    }
    // Servers that host several names pick the certificate by this; IP literals are not allowed.
    // SSL_set_tlsext_host_name
    if (!is_ip_literal(x->hostname) && tls->SSL_ctrl(x->ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME,
                                                     TLSEXT_NAMETYPE_host_name, x->hostname) != 1) {
      syserr(server, "SSL_set_tlsext_host_name(%s) for fd %d failed", x->hostname, vfd);
      return startup_failed();
    }
  }
  // SSL_get_error also looks at the error queue, so old entries could make an unfinished handshake
  // look like a failed one.
  crypto->ERR_clear_error();

  // With a descriptor that does not wait, SSL_connect returns when it needs more bytes from the
  // server instead of holding up the caller.
  set_non_blocking(channel);
  // The result is not used, because a handshake failure is reported through the channel. The 0
  // returned here therefore means that the negotiation has begun, not that it succeeded.
  ssl_connect(vfd, 0);
  return 0;
}

// Takes the handshake as far as it can go now. The return value 1 covers success, failure and an
// unfinished handshake alike; the outcome is the int posted with dgets_buffer, 0 for success and
// otherwise the SSL_get_error code. The value -1 means that the vfd has no live session.
int ssl_connect(int vfd, int) {
  ssl_info_T *x = find_live_ssl(vfd);
  if (!x) {
    errno = EINVAL;
    return -1;
  }
  int server = get_server_by_vfd(vfd);
  int result = tls->SSL_connect(x->ssl);
  if (result == 1) {
    syserr(server, "ssl_connect: connection successful!");
    int status = 0;
    dgets_buffer(x->channel, &status, sizeof status);
    return 1;
  }
  // Saved at once, since the calls that follow may change errno before it is needed for the
  // system's message.
  int saved_errno = errno;
  // Must come before library_errors, which empties the queue that SSL_get_error examines.
  int code = tls->SSL_get_error(x->ssl, result);
  // The handshake is waiting for the socket. Nothing is posted, and ssl_connect has to be called
  // again when the socket is ready.
  if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) return 1;
  syserr(server, "ssl_connect: posting error %d", code);
  // The library's words; a failed read or write that left it nothing to say is the system's.
  std::string why = library_errors();
  if (why == kNoReason && code == SSL_ERROR_SYSCALL && saved_errno) why = strerror(saved_errno);
  malloc_strcpy(&x->md.handshake_error, why.c_str());
  dgets_buffer(x->channel, &code, sizeof code);
  return 1;
}

int ssl_connected(int vfd) {
  ssl_info_T *x = find_live_ssl(vfd);
  if (!x) {
    errno = EINVAL;
    return -1;
  }
  // Undoes the set_non_blocking of ssl_startup, which was there for the handshake.
  set_blocking(x->channel);
  X509 *cert = tls->SSL_get1_peer_certificate(x->ssl);
  if (!cert) {
    syserr(get_server_by_vfd(vfd), "SSL negotiation failed - reporting as error");
    // The connection is freed but the record stays in the list, so get_ssl_handshake_error can
    // still give the reason. The accessors that need a live session answer as if there were none.
    x->ctx = nullptr;
    tls->SSL_free(x->ssl);
    x->ssl = nullptr;
    if (write(x->channel, "", 1) < 0) {
      // The connection is being given up either way.
    }
    return -1;
  }

  ssl_metadata *md = &x->md;
  // A flag still at -1 means that verify_callback met no error of that kind, which is now certain;
  // a flag at 1 is kept.
  for (int *flag :
       {&md->verify_error, &md->checkhost_error, &md->self_signed_error, &md->other_error})
    if (*flag == -1) *flag = 0;

  // Drops what an earlier call stored before the fields are filled again. The verification errors
  // came from this handshake and must survive.
  free_certificate_facts(md);
  BIO *pem = crypto->BIO_new(crypto->BIO_s_mem());
  crypto->PEM_write_bio_X509(pem, cert);
  md->pem = bio_to_string(pem);
  md->cert_hash = sha1_digest(cert);
  md->subject = name_rfc2253(crypto->X509_get_subject_name(cert));
  md->u_cert_subject = url_form(md->subject);
  md->issuer = name_rfc2253(crypto->X509_get_issuer_name(cert));
  md->u_cert_issuer = url_form(md->issuer);
  // This key is borrowed from cert and is not freed; cert itself carries a reference of its own
  // and is released at the end.
  EVP_PKEY *key = crypto->X509_get0_pubkey(cert);
  md->pkey_bits = key ? crypto->EVP_PKEY_get_bits(key) : 0;
  md->ssl_version = malloc_strcdup(1, tls->SSL_get_version(x->ssl));
  md->sans = dns_sans(cert);

  // The encoded subject and issuer are passed because a space in the plain names would shift the
  // arguments after them. The summary below is printed only when do_hook returns nonzero.
  if (do_hook(kHookSslServerCert, "%d %s %s %d %d %s %s %d %d %d %d", md->vfd, md->u_cert_subject,
              md->u_cert_issuer, md->pkey_bits, md->most_serious_error, md->ssl_version,
              md->cert_hash, md->checkhost_error, md->self_signed_error, md->other_error,
              md->verify_error)) {
    auto yes_no = [](int flag) { return flag ? "YES" : "NO"; };
    say("SSL negotiation complete using %s (%s)", md->ssl_version, get_ssl_cipher(vfd));
    say("SSL certificate subject: %s", md->subject);
    say("SSL certificate issuer: %s", md->issuer);
    say("SSL certificate public key length: %d bits", md->pkey_bits);
    say("SSL certificate digest: %s", md->cert_hash);
    say("SSL certificate SANs: %s", md->sans);
    say("SSL certificate verification -- Any error: %s", yes_no(md->verify_error));
    say("SSL certificate verification -- Self-signed error: %s", yes_no(md->self_signed_error));
    say("SSL certificate verification -- Bad Hostname error: %s", yes_no(md->checkhost_error));
    say("SSL certificate verification -- Other serious error: %s (%s)", yes_no(md->other_error),
        crypto->X509_verify_cert_error_string(md->most_serious_error));
  }
  crypto->X509_free(cert);
  return 1;
}

int ssl_read(int vfd, int) {
  ssl_info_T *x = find_live_ssl(vfd);
  if (!x) {
    errno = EINVAL;
    return -1;
  }
  char buffer[8192];
  for (int reads = 0; reads < 1001; reads++) {
    int count = tls->SSL_read(x->ssl, buffer, sizeof buffer);
    if (count < 0) {
      int code = tls->SSL_get_error(x->ssl, count);
      // Cleared only after SSL_get_error has used the queue, so that no entry is left to be blamed
      // on the next call.
      crypto->ERR_clear_error();
      // On a descriptor that does not wait, part of a record has come: the rest comes later.
      if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) return 1;
      return count;
    }
    if (count > 0)
      dgets_buffer(x->channel, buffer, count);
    else
      errno = -1;
    // Decrypted bytes held inside the library do not make the socket readable, so they must be
    // drained now or they could wait until the server sends more. A full record of 16384 bytes
    // takes two reads: after the first 8192 are pending, after the second none.
    if (tls->SSL_pending(x->ssl) <= 0) return count;
  }
  panic(1, "Caught in SSL_pending() loop! (%d)", vfd);
}

// Returns the number of bytes accepted, which may be less than len because partial writes are
// enabled; the caller keeps the rest. On failure it returns -1, and errno tells a busy socket
// (EAGAIN) from a real error.
int ssl_write(int vfd, const void *data, size_t len) {
  ssl_info_T *x = find_ssl(vfd);
  if (!x) {
    errno = EINVAL;
    return -1;
  }
  if (!x->ssl) {
    errno = EINVAL;
    say("SSL write error - ssl socket = 0");
    return -1;
  }
  int count = tls->SSL_write(x->ssl, data, static_cast<int>(len));
  crypto->BIO_ctrl(tls->SSL_get_wbio(x->ssl), BIO_CTRL_FLUSH, 0, nullptr);  // BIO_flush
  if (count > 0) return count;
  int code = tls->SSL_get_error(x->ssl, count);
  crypto->ERR_clear_error();
  if (code == SSL_ERROR_WANT_READ || code == SSL_ERROR_WANT_WRITE) {
    errno = EAGAIN;  // the session takes these bytes when the socket has room
  } else if (code != SSL_ERROR_SYSCALL || !errno) {
    // Protocol errors do not set errno, so they are reported as EIO. A failed system call keeps
    // the errno it set.
    errno = EIO;
  }
  return -1;
}

int ssl_shutdown(int vfd) {
  // link is the address of the pointer that leads to the current record, so the head and a later
  // record are unlinked in the same way.
  ssl_info_T **link = &ssl_list;
  while (*link && (*link)->vfd != vfd) link = &(*link)->next;
  ssl_info_T *x = *link;
  if (!x) return -1;
  *link = x->next;

  x->active = 0;
  x->vfd = -1;
  x->channel = -1;
  if (x->ssl) {
    // Sends the closing alert without waiting for the server's. The SSL is freed before the
    // record, because its extra data points there.
    tls->SSL_shutdown(x->ssl);
    tls->SSL_free(x->ssl);
    x->ssl = nullptr;
  }
  crypto->ERR_clear_error();
  x->md.vfd = -1;
  x->md.verify_error = x->md.checkhost_error = x->md.self_signed_error = x->md.other_error = -1;
  x->md.pkey_bits = 0;
  free_metadata(&x->md);
  new_free(&x->hostname);
  new_free(&x);
  return 0;
}

// Stays 1 after a failed negotiation, until ssl_shutdown removes the record.
int is_fd_ssl_enabled(int vfd) {
  return find_ssl(vfd) ? 1 : 0;
}

int client_ssl_enabled() {
  return 1;
}

// ---- Certificate facts --------------------------------------------------------------------------

const char *get_ssl_cipher(int vfd) {
  ssl_info_T *x = find_live_ssl(vfd);
  // SSL_get_cipher
  return x ? or_empty(tls->SSL_CIPHER_get_name(tls->SSL_get_current_cipher(x->ssl))) : "";
}

namespace {

// The member pointer selects the field. The result belongs to the record and lasts only until
// ssl_connected refreshes the facts or the record is reset or shut down. No live session and a
// fact not yet read both give an empty string.
const char *text_of(int vfd, char *ssl_metadata::*field) {
  ssl_info_T *x = find_live_ssl(vfd);
  return x ? or_empty(x->md.*field) : "";
}

// neutral is the answer when there is no live session; with one, the stored value is returned,
// which may be -1 before ssl_connected has run.
int number_of(int vfd, int ssl_metadata::*field, int neutral) {
  ssl_info_T *x = find_live_ssl(vfd);
  return x ? x->md.*field : neutral;
}

}  // namespace

const char *get_ssl_pem(int vfd) {
  return text_of(vfd, &ssl_metadata::pem);
}
const char *get_ssl_cert_hash(int vfd) {
  return text_of(vfd, &ssl_metadata::cert_hash);
}
const char *get_ssl_subject(int vfd) {
  return text_of(vfd, &ssl_metadata::subject);
}
const char *get_ssl_u_cert_subject(int vfd) {
  return text_of(vfd, &ssl_metadata::u_cert_subject);
}
const char *get_ssl_issuer(int vfd) {
  return text_of(vfd, &ssl_metadata::issuer);
}
const char *get_ssl_u_cert_issuer(int vfd) {
  return text_of(vfd, &ssl_metadata::u_cert_issuer);
}
const char *get_ssl_ssl_version(int vfd) {
  return text_of(vfd, &ssl_metadata::ssl_version);
}
const char *get_ssl_sans(int vfd) {
  return text_of(vfd, &ssl_metadata::sans);
}

int get_ssl_verify_error(int vfd) {
  return number_of(vfd, &ssl_metadata::verify_error, 0);
}
int get_ssl_pkey_bits(int vfd) {
  return number_of(vfd, &ssl_metadata::pkey_bits, 0);
}
int get_ssl_checkhost_error(int vfd) {
  return number_of(vfd, &ssl_metadata::checkhost_error, -1);
}
int get_ssl_self_signed_error(int vfd) {
  return number_of(vfd, &ssl_metadata::self_signed_error, -1);
}
int get_ssl_other_error(int vfd) {
  return number_of(vfd, &ssl_metadata::other_error, -1);
}
// Here -1 means no live session, 0 no error, and any other value the library's code as chosen by
// more_serious.
int get_ssl_most_serious_error(int vfd) {
  return number_of(vfd, &ssl_metadata::most_serious_error, -1);
}

const char *get_ssl_handshake_error(int vfd) {
  // Uses find_ssl, not find_live_ssl, because the text is wanted after the failed connection has
  // been freed.
  ssl_info_T *x = find_ssl(vfd);
  return x && x->md.handshake_error ? x->md.handshake_error : "";
}

std::string get_ssl_error_reasons(int vfd) {
  ssl_info_T *x = find_live_ssl(vfd);
  std::vector<int> codes;  // oldest first, each once
  // The list is newest first and each new code goes to the front, which turns the order round. A
  // repeated code keeps the place of its latest occurrence: errors arriving as 18, 62, 18 give 62,
  // 18.
  for (ssl_cert_error *e = x ? x->md.errors : nullptr; e; e = e->next)
    if (std::find(codes.begin(), codes.end(), e->err) == codes.end())
      codes.insert(codes.begin(), e->err);
  std::string reasons;
  for (int code : codes) {
    if (!reasons.empty()) reasons += ", ";
    reasons += crypto->X509_verify_cert_error_string(code);
  }
  return reasons;
}

// ---- Settings -----------------------------------------------------------------------------------

void set_ssl_root_certs_location(builtin_variable *value) {
  const char *text = value ? value->string : nullptr;
  ssl_trace("SSL >>> HERE WE GO -- SETTING SSL ROOT CERTS LOCATION");
  ssl_trace("SSL >>> The new value is: %s", text ? text : "(unset)");
  // Unsetting clears both locations, so the searches below can take up the library's suggestions
  // again.
  if (!text) {
    ssl_trace("SSL >>> Unsetting previous values for x509_default_cert_location_dir");
    new_free(&x509_default_cert_location_dir);
    new_free(&x509_default_cert_location_file);
  } else {
    take_root_path(text);
  }
  // The library's suggestions need the library: until it is loaded, the first context looks.
  if (!crypto) return;
  look_for_default_dir();
  look_for_default_file();
  // A context that already exists has to be told of the change; one made later loads the locations
  // in make_context.
  if (ctx) load_root_locations();
}

// Returns 0 when there is no context yet; make_context then reads the setting for itself.
// Otherwise the result is the library's, which is 0 when it can use none of the ciphers named.
int set_ssl_ciphers(const char *value) {
  return ctx ? tls->SSL_CTX_set_cipher_list(ctx, value) : 0;
}
