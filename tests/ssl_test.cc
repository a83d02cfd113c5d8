// TLS sessions against a local `openssl s_server` with throw-away certificates on 127.0.0.1: the
// verification results a self-signed certificate gives, the certificate facts read back, the
// report, client certificates (an encrypted key fails without asking), the accessors on plain
// descriptors, the root-certificate setting and the providers.
#include "ssl.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "hook.h"
#include "irc_peer.h"
#include "newio.h"
#include "output.h"
#include "transform.h"
#include "vars.h"
#include "xdebug.h"

extern char **environ;

namespace {

// Screen lines captured by the hook that SetUp installs. SetUp empties the list, and a test that
// looks for later lines clears it again first.
std::vector<std::string> shown;

// Matches a part of a line, so a caller can leave out the pieces that vary, such as a channel
// number or a cipher name.
bool shown_line(const std::string &text) {
  for (const std::string &line : shown)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// Runs a program with standard input from /dev/null and output into `log`; its pid, or -1.
pid_t spawn(const std::vector<std::string> &argv, const std::string &log) {
  // posix_spawn takes an array of non-const pointers that ends in a null one. The pointers borrow
  // the strings in argv, which outlive the call.
  std::vector<char *> args;
  for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  // Descriptor 2 becomes a copy of 1 after 1 has been opened on the log, so both streams land in
  // the same file. Doing this first would send errors to the old standard output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn returns an error number, and what it leaves in pid after a failure is unspecified,
  // hence the reset to -1. It does not search PATH, so args[0] has to be a full path.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool run_to_end(const std::vector<std::string> &argv, const std::string &log) {
  pid_t pid = spawn(argv, log);
  int status = 0;
  // The pid test has to come first: waitpid with -1 would wait for whichever child ends next, such
  // as a running server.
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

std::string slurp(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A self-signed certificate and key in a temporary directory.
struct TestCert {
  std::string dir;
  std::string cert;
  std::string key;

  // subject as openssl's -subj takes it; sans as -addext takes it ("" for none); pass phrase ""
  // for a plain key.
  bool make(const std::string &subject, const std::string &sans, const std::string &pass = "") {
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // literal.
    char tmpl[] = "/tmp/zelk-ssl-XXXXXX";
    if (!mkdtemp(tmpl)) return false;
    dir = tmpl;
    cert = dir + "/cert.pem";
    key = dir + "/key.pem";
    std::vector<std::string> argv = {"/usr/bin/openssl",
                                     "req",
                                     "-x509",
                                     "-newkey",
                                     "rsa:2048",
                                     "-utf8",
                                     "-subj",
                                     subject,
                                     "-days",
                                     "1",
                                     "-keyout",
                                     key,
                                     "-out",
                                     cert};
    // Without -nodes openssl would want a pass phrase for the new key, and its standard input is
    // /dev/null. With a pass phrase the key file is written encrypted.
    if (pass.empty())
      argv.push_back("-nodes");
    else
      argv.insert(argv.end(), {"-passout", "pass:" + pass});
    if (!sans.empty()) argv.insert(argv.end(), {"-addext", "subjectAltName=" + sans});
    return run_to_end(argv, dir + "/openssl.log");
  }
  // The certificate followed by its key, as a client certificate file holds them.
  std::string combined() const {
    std::string path = dir + "/client.pem";
    std::ofstream(path) << slurp(cert) << slurp(key);
    return path;
  }
  // "ab:cd:..." as the engine shows the SHA-1 digest.
  std::string sha1() const {
    // The command prints one line such as "sha1 Fingerprint=AB:CD:...". What follows the equals
    // sign up to the newline is kept and lowered to "ab:cd:...". A failed run gives "", which
    // matches no real digest.
    std::string out = dir + "/fingerprint";
    if (!run_to_end({"/usr/bin/openssl", "x509", "-noout", "-fingerprint", "-sha1", "-in", cert},
                    out))
      return "";
    std::string text = slurp(out);
    text = text.substr(text.find('=') + 1);
    text = text.substr(0, text.find('\n'));
    // tolower is undefined for negative values, so each character passes through unsigned char.
    for (char &c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
  }
};

// `openssl s_server` on 127.0.0.1, killed when the object goes away.
class TlsServer {
 public:
  // Waiting after the signal reaps the child, so no zombie is left and the server has ended before
  // the next test begins.
  ~TlsServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool start(const TestCert &cert) {
    port_ = irc_peer_free_port();
    pid_ = spawn({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port_),
                  "-cert", cert.cert, "-key", cert.key, "-www"},
                 cert.dir + "/s_server.log");
    if (pid_ < 0) return false;
    // Probing costs the server one accepted connection, which -www takes in its stride.
    int probe = irc_peer_connect(port_, 10);
    // pid_ is already set here, so the destructor still stops a server that never began to answer.
    if (probe < 0) return false;
    close(probe);
    return true;
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

void ignore_input(int) {}

// Whether the process has a file of that name mapped.
bool maps_library(const std::string &name) {
  // The slash in front ties the match to the start of a file name, so a library whose name merely
  // ends the same way does not count.
  std::string maps = slurp("/proc/self/maps");
  return maps.find("/" + name) != std::string::npos;
}

constexpr int kSilentNoise = 1;  // the "^" noise level of ON

class SslTest : public testing::Test {
 protected:
  void SetUp() override {
    irc_peer_init_engine();
    init_variables_stage1();
    init_transforms();  // the hooks get names in their URL form
    saved_screen_ = output_outside.screen;
    // A lambda without captures converts to the plain function pointer the hook needs; it can
    // still reach the list because that lives at namespace scope.
    output_outside.screen = [](const char *text) { shown.emplace_back(text); };
    shown.clear();
  }
  void TearDown() override {
    // Hooks are dropped after each test, or the silent one added in SilencedHookHidesTheReportOnly
    // would hide the report from later tests.
    flush_on_hooks();
    if (fd_ >= 0) new_close_with_option(fd_, 0);
    output_outside.screen = saved_screen_;
    x_debug = 0;
  }

  // Connects, starts TLS and steps the handshake until its status is posted. Returns the status
  // (0 success), or -100 when the session did not start or never finished.
  int handshake(int port, const char *hostname, const char *client_cert = nullptr) {
    // The descriptor goes into the member at once, so TearDown closes it even when a later step
    // returns -100.
    fd_ = irc_peer_connect(port, 5);
    if (fd_ < 0) return -100;
    new_open(fd_, ignore_input, kIoSslConnect, 1, -1);
    if (ssl_startup(fd_, fd_, hostname, client_cert) != 0) return -100;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The result arrives as the four bytes of an int in the descriptor's input buffer, so the loop
    // goes on until that many are pending or ten seconds have passed.
    while (get_pending_bytes(fd_) < 4) {
      if (std::chrono::steady_clock::now() > deadline) return -100;
      // Each wait is at most a tenth of a second, so a silent server cannot keep the loop from
      // looking at the deadline.
      if (my_isreadable(fd_, 0.1) > 0) ssl_connect(fd_, 1);
    }
    int status = -100;
    // The bytes are read straight into the int. It starts as -100, so a read that stores nothing
    // still reports a failure.
    dgets(fd_, reinterpret_cast<char *>(&status), sizeof status, -2);
    return status;
  }

  void (*saved_screen_)(const char *) = nullptr;
  int fd_ = -1;
};

TEST_F(SslTest, SelfSignedCertificateFactsAndReport) {
  TestCert cert;
  // The two escapes are the UTF-8 bytes of an accented e. The blank after them also ends the hex
  // escape, which would otherwise take in a following hex digit.
  ASSERT_TRUE(cert.make("/O=Caf\xc3\xa9 Z/CN=irc.test.example",
                        "DNS:irc.test.example,DNS:alt.test.example"));
  TlsServer server;
  ASSERT_TRUE(server.start(cert));

  ASSERT_EQ(handshake(server.port(), "irc.test.example"), 0);
  ASSERT_EQ(ssl_connected(fd_), 1);

  // A self-signed certificate sets the general flag and its own flag, but not the "other" one, so
  // a caller can tell it from worse failures. 18 is OpenSSL's code for a self-signed certificate
  // at depth 0.
  EXPECT_EQ(get_ssl_verify_error(fd_), 1);
  EXPECT_EQ(get_ssl_self_signed_error(fd_), 1);
  EXPECT_EQ(get_ssl_checkhost_error(fd_), 0);
  EXPECT_EQ(get_ssl_other_error(fd_), 0);
  EXPECT_EQ(get_ssl_most_serious_error(fd_), 18);
  // The name is shown in the reverse of the order given to openssl: O went in first, yet CN comes
  // out first.
  EXPECT_STREQ(get_ssl_subject(fd_), "CN=irc.test.example,O=Caf\xc3\xa9 Z");
  // The URL form of the same name: "=" becomes %3D, "," becomes %2C, the blank %20, and the
  // accented letter its two bytes %C3%A9.
  EXPECT_STREQ(get_ssl_u_cert_subject(fd_), "CN%3Dirc.test.example%2CO%3DCaf%C3%A9%20Z");
  // A self-signed certificate is its own issuer.
  EXPECT_STREQ(get_ssl_issuer(fd_), get_ssl_subject(fd_));
  // The DNS: tags are dropped and the names are joined by blanks, in certificate order.
  EXPECT_STREQ(get_ssl_sans(fd_), "irc.test.example alt.test.example");
  EXPECT_EQ(get_ssl_pkey_bits(fd_), 2048);
  EXPECT_EQ(get_ssl_cert_hash(fd_), cert.sha1());
  // A SHA-1 digest has 20 bytes: 40 hex digits and 19 colons make 59 characters.
  EXPECT_EQ(strlen(get_ssl_cert_hash(fd_)), 59u);
  EXPECT_EQ(get_ssl_pem(fd_), slurp(cert.cert));
  EXPECT_STREQ(get_ssl_ssl_version(fd_), "TLSv1.3");
  EXPECT_STRNE(get_ssl_cipher(fd_), "");

  // Pieces that differ between runs are cut off, such as what follows "channel [" and the cipher
  // after the version. The order of the lines is not checked.
  for (const char *line : {
           "SSL negotiation for channel [",
           "ssl cert verify error: err=18 (self-signed certificate), depth=0",
           "SSL negotiation complete using TLSv1.3 (",
           "SSL certificate subject: CN=irc.test.example,O=Caf\xc3\xa9 Z",
           "SSL certificate public key length: 2048 bits",
           "SSL certificate SANs: irc.test.example alt.test.example",
           "SSL certificate verification -- Any error: YES",
           "SSL certificate verification -- Self-signed error: YES",
           "SSL certificate verification -- Bad Hostname error: NO",
           "SSL certificate verification -- Other serious error: NO (self-signed certificate)",
       })
    EXPECT_TRUE(shown_line(line)) << line;

  // Encrypted traffic both ways: s_server -www answers a request with a status page.
  const char request[] = "GET / HTTP/1.0\r\n\r\n";
  EXPECT_EQ(ssl_write(fd_, request, strlen(request)), static_cast<int>(strlen(request)));
  // The handshake is over, so the descriptor is opened again in the reading mode before waiting
  // for the reply.
  new_open(fd_, ignore_input, kIoSslRead, 1, -1);
  char line[512];
  ASSERT_EQ(my_isreadable(fd_, 5), 1);
  // ssl_read puts the decrypted bytes into the descriptor's buffer, and dgets then takes a line
  // from there.
  EXPECT_GT(ssl_read(fd_, 1), 0);
  ASSERT_GT(dgets(fd_, line, sizeof line - 1, 1), 0);
  // The first eight characters are exactly "HTTP/1.0"; the status after them does not matter here.
  EXPECT_EQ(std::string(line).substr(0, 8), "HTTP/1.0");
}

TEST_F(SslTest, HostMismatchOutranksSelfSigned) {
  TestCert cert;
  ASSERT_TRUE(cert.make("/CN=irc.test.example", ""));
  TlsServer server;
  ASSERT_TRUE(server.start(cert));

  ASSERT_EQ(handshake(server.port(), "wrong.test.example"), 0);
  ASSERT_EQ(ssl_connected(fd_), 1);
  // Both faults are recorded, and the most serious one is 62, OpenSSL's code for a host name
  // mismatch, instead of the 18 that a self-signed certificate gives alone.
  EXPECT_EQ(get_ssl_self_signed_error(fd_), 1);
  EXPECT_EQ(get_ssl_checkhost_error(fd_), 1);
  EXPECT_EQ(get_ssl_other_error(fd_), 0);
  EXPECT_EQ(get_ssl_most_serious_error(fd_), 62);
  // Without alternative names the line ends after the colon.
  EXPECT_STREQ(get_ssl_sans(fd_), "");
  bool bare = false;
  // shown_line cannot tell whether a line ends after the matched text, so the last 22 characters,
  // the length of the label with its trailing blank, are compared. The size test comes first
  // because size() - 22 would wrap around on a shorter line.
  for (const std::string &line : shown)
    if (line.size() >= 22 && line.compare(line.size() - 22, 22, "SSL certificate SANs: ") == 0)
      bare = true;
  EXPECT_TRUE(bare);
}

TEST_F(SslTest, SilencedHookHidesTheReportOnly) {
  TestCert cert;
  ASSERT_TRUE(cert.make("/CN=irc.test.example", ""));
  TlsServer server;
  ASSERT_TRUE(server.start(cert));
  add_hook(kHookSslServerCert, "*", nullptr, "", kSilentNoise, 0, 0, 0);  // ON ^SSL_SERVER_CERT

  ASSERT_EQ(handshake(server.port(), "irc.test.example"), 0);
  ASSERT_EQ(ssl_connected(fd_), 1);
  // Three different parts of the report are looked for, and none may appear. The accessors below
  // still answer, since the facts are stored whether or not they are shown.
  EXPECT_FALSE(shown_line("SSL negotiation complete"));
  EXPECT_FALSE(shown_line("SSL certificate subject:"));
  EXPECT_FALSE(shown_line("SSL certificate verification --"));
  EXPECT_EQ(get_ssl_self_signed_error(fd_), 1);
  EXPECT_STREQ(get_ssl_subject(fd_), "CN=irc.test.example");
}

TEST_F(SslTest, TrustedRootVerifiesCleanly) {
  TestCert cert;
  ASSERT_TRUE(cert.make("/CN=irc.test.example", "DNS:irc.test.example"));
  TlsServer server;
  ASSERT_TRUE(server.start(cert));

  // The certificate is its own issuer, so naming its file as the root lets the chain end there.
  // The string is freed before the handshake, so the setting has to hold without it.
  builtin_variable value{nullptr, 0};
  malloc_strcpy(&value.string, cert.cert.c_str());
  set_ssl_root_certs_location(&value);
  new_free(&value.string);

  ASSERT_EQ(handshake(server.port(), "irc.test.example"), 0);
  ASSERT_EQ(ssl_connected(fd_), 1);
  // The same kind of certificate gave 18 without a root; now each flag and the code are 0.
  EXPECT_EQ(get_ssl_verify_error(fd_), 0);
  EXPECT_EQ(get_ssl_self_signed_error(fd_), 0);
  EXPECT_EQ(get_ssl_checkhost_error(fd_), 0);
  EXPECT_EQ(get_ssl_other_error(fd_), 0);
  EXPECT_EQ(get_ssl_most_serious_error(fd_), 0);
  EXPECT_TRUE(shown_line("ssl cert OK at depth=0"));
  EXPECT_TRUE(shown_line("(file: " + cert.cert + ")"));
}

TEST_F(SslTest, ClientCertificates) {
  TestCert server_cert;
  ASSERT_TRUE(server_cert.make("/CN=irc.test.example", ""));
  TlsServer server;
  ASSERT_TRUE(server.start(server_cert));

  // The server is not told to ask for a client certificate, so what is tested is that the file
  // loads and the session still succeeds.
  TestCert plain;
  ASSERT_TRUE(plain.make("/CN=client", ""));
  std::string plain_file = plain.combined();
  EXPECT_EQ(handshake(server.port(), "irc.test.example", plain_file.c_str()), 0);
  EXPECT_TRUE(shown_line("Using client certificate file " + plain_file));
  EXPECT_TRUE(shown_line("Success"));
  // The first session is closed by hand because the next handshake overwrites fd_. Setting -1
  // keeps a later failure from closing the same number twice.
  new_close_with_option(fd_, 0);
  fd_ = -1;

  // A key behind a pass phrase fails at once: nothing may wait for an answer on the terminal.
  TestCert locked;
  ASSERT_TRUE(locked.make("/CN=client", "", "secret"));
  std::string locked_file = locked.combined();
  int saved_stdin = dup(0);
  close(0);
  shown.clear();
  auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(handshake(server.port(), "irc.test.example", locked_file.c_str()), -100);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5));
  dup2(saved_stdin, 0);
  close(saved_stdin);
  EXPECT_TRUE(shown_line("SSL_use_PrivateKey_file(" + locked_file + ") for fd " +
                         std::to_string(fd_) + " failed"));
}

TEST_F(SslTest, PlainDescriptorsAnswerNeutrally) {
  int pair[2];
  // The pair gives two open descriptors that never had a TLS session, so the answers come from the
  // missing session and not from a bad number.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  using Text = const char *(*)(int);
  // The text accessors answer with an empty string and not with null, so a caller can print the
  // result without a test.
  for (Text get :
       {get_ssl_cipher, get_ssl_pem, get_ssl_cert_hash, get_ssl_subject, get_ssl_u_cert_subject,
        get_ssl_issuer, get_ssl_u_cert_issuer, get_ssl_ssl_version, get_ssl_sans})
    EXPECT_STREQ(get(pair[0]), "");
  using Number = int (*)(int);
  // The three specific flags and the most serious code give -1 without a session, which keeps that
  // case apart from 0, "no such error". The general flag and the key length give plain 0.
  struct NumberCase {
    Number get;
    int neutral;
  } numbers[] = {{get_ssl_verify_error, 0},     {get_ssl_pkey_bits, 0},
                 {get_ssl_checkhost_error, -1}, {get_ssl_self_signed_error, -1},
                 {get_ssl_other_error, -1},     {get_ssl_most_serious_error, -1}};
  for (const NumberCase &c : numbers) EXPECT_EQ(c.get(pair[0]), c.neutral);

  EXPECT_EQ(is_fd_ssl_enabled(pair[0]), 0);
  // The unary plus turns each lambda into a function pointer; without it the list would hold four
  // different types and the loop could not deduce one.
  for (auto call :
       {+[](int fd) { return ssl_connect(fd, 1); }, +[](int fd) { return ssl_read(fd, 1); },
        +[](int fd) { return ssl_connected(fd); }, +[](int fd) { return ssl_write(fd, "x", 1); }}) {
    // Cleared before each call, so the EINVAL found afterwards cannot be left over from the one
    // before.
    errno = 0;
    EXPECT_EQ(call(pair[0]), -1);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(ssl_shutdown(pair[0]), -1);
  EXPECT_EQ(client_ssl_enabled(), 1);
  close(pair[0]);
  close(pair[1]);
}

TEST_F(SslTest, RootLocationSetting) {
  // The library's suggested locations are looked for once it is loaded.
  ASSERT_EQ(ssl_load_providers(), 0);
  x_debug = kXdebugSsl;
  char dir_template[] = "/tmp/zelk-roots-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  std::string dir = dir_template;

  builtin_variable value{nullptr, 0};
  malloc_strcpy(&value.string, dir.c_str());
  set_ssl_root_certs_location(&value);
  EXPECT_TRUE(
      shown_line("SSL >>> The new value of the /set is a directory, so setting the directory"));

  // A path that cannot be resolved changes nothing.
  shown.clear();
  malloc_strcpy(&value.string, (dir + "/missing").c_str());
  set_ssl_root_certs_location(&value);
  EXPECT_TRUE(shown_line("SSL >>> I already have a directory location: " + dir));

  shown.clear();
  // A null string stands for an unset variable. The stored directory is forgotten and the search
  // for a default one starts, which the lines below show.
  new_free(&value.string);
  set_ssl_root_certs_location(&value);
  EXPECT_TRUE(shown_line("SSL >>> The new value is: (unset)"));
  EXPECT_TRUE(
      shown_line("SSL >>> There is no default location for the directory, looking for one."));
  EXPECT_FALSE(shown_line("I already have a directory location: " + dir));
  // rmdir removes empty directories only; nothing was ever written into this one.
  rmdir(dir.c_str());
}

// Run in a fresh process: once loaded, the library stays.
TEST_F(SslTest, LibsslIsLoadedByTheFirstSession) {
  // In this style the child runs the test binary afresh, so libraries that earlier tests loaded
  // are not mapped in it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code carries the result to the parent: 0 when the library was absent before and
  // mapped after a successful start, 1 when one of these fails, 2 when no socket pair could be
  // made.
  auto start_a_session = [this] {
    bool before = maps_library("libssl.so.3");
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) exit(2);
    fd_ = pair[0];
    new_open(fd_, ignore_input, kIoSslConnect, 1, -1);
    // Nobody answers at the other end of the pair, so this covers starting a session and not a
    // handshake.
    bool started = ssl_startup(fd_, fd_, "irc.test.example", nullptr) == 0;
    exit(!before && started && maps_library("libssl.so.3") ? 0 : 1);
  };
  EXPECT_EXIT(start_a_session(), testing::ExitedWithCode(0), "");
}

TEST_F(SslTest, LegacyProviderServesBlowfish) {
  ASSERT_EQ(ssl_load_providers(), 0);
  // In OpenSSL 3 the first two ciphers live in the legacy provider and AES in the default one. AES
  // is in the list because loading a provider explicitly turns off the automatic loading of the
  // default, which would then be missing.
  for (const char *name : {"BF-CBC", "CAST5-CBC", "AES-256-CBC"}) {
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    EXPECT_NE(cipher, nullptr) << name;
    // EVP_CIPHER_free accepts null, so a failed fetch does not need its own branch.
    EVP_CIPHER_free(cipher);
  }
}

// Run in a fresh process: once loaded, a provider stays loaded.
TEST_F(SslTest, MissingLegacyProviderIsReported) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto load_without_modules = [] {
    // OpenSSL looks for provider modules in the directory this variable names, so the legacy
    // module cannot be found. The change is made in the child and does not reach the other tests.
    setenv("OPENSSL_MODULES", "/nonexistent", 1);
    bool failed = ssl_load_providers() == -1;
    bool told = shown_line("Could not load the OpenSSL \"legacy\" provider: ");
    exit(failed && told ? 0 : 1);
  };
  EXPECT_EXIT(load_without_modules(), testing::ExitedWithCode(0), "");
}

}  // namespace
