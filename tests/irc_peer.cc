// IRC peers for the tests: ngircd, InspIRCd, a scripted fake server and a raw client, on loopback.
#include "irc_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "newio.h"
#include "panic.h"

namespace {

double now_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Port 0 is allowed and leaves the choice to the kernel when the address is bound.
sockaddr_in loopback(int port) {
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(static_cast<uint16_t>(port));
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sin;
}

// Runs a program with its output sent to `log` (or /dev/null) and returns its pid, -1 on failure.
// No shell: the arguments go to the program as they are. With `as_nobody`, a root test runs it as
// the user and group nobody.
pid_t spawn(const std::vector<std::string> &argv, const std::string &log, bool as_nobody = false) {
  pid_t pid = fork();
  // The parent leaves here with the child's pid, or -1 if fork() failed. What follows runs in the
  // child.
  if (pid != 0) return pid;
  // The groups go first and the user last, since after setuid() the process would no longer have
  // the right to change its groups.
  if (as_nobody && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
    _exit(126);
  // Opened after the change of user, so nobody must be able to write to the log's directory.
  int out = open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  int in = open("/dev/null", O_RDONLY);
  if (in >= 0) dup2(in, 0);
  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  // execv() finds the end of the arguments by this null pointer.
  args.push_back(nullptr);
  execv(args[0], args.data());
  // Reached only if execv() failed. _exit() keeps the child from running the parent's exit
  // handlers and flushing its copied stdio buffers.
  _exit(127);
}

// Waits for fd to become readable for at most `seconds`: 1 readable, 0 time-out, -1 error.
int wait_readable(int fd, double seconds) {
  pollfd pfd{fd, POLLIN, 0};
  // Fractions of a millisecond are cut off, so 0.0005 seconds only looks and does not wait.
  int ms = seconds <= 0 ? 0 : static_cast<int>(seconds * 1000);
  int n = poll(&pfd, 1, ms);
  // An interrupted poll() counts as an error too. A closed connection counts as readable, and
  // recv() then returns 0.
  return n < 0 ? -1 : n;
}

// A new directory for a daemon's throw-away files, open to the user the daemon may drop to; ""
// when none could be made.
std::string make_peer_dir(const char *name) {
  std::string tmpl = std::string("/tmp/zelk-") + name + "-XXXXXX";
  // mkdtemp() writes the chosen name over the X's in tmpl, which is then the path to return.
  if (!mkdtemp(tmpl.data())) return "";
  // mkdtemp() makes the directory with mode 0700, which would shut out a daemon running as nobody.
  chmod(tmpl.c_str(), 0777);
  return tmpl;
}

// Ends the daemon (TERM, then KILL after two seconds) and removes its directory.
void stop_peer(pid_t *pid, std::string *dir) {
  if (*pid > 0) {
    kill(*pid, SIGTERM);
    int status = 0;
    // Up to 100 looks, 20 ms apart, make the two seconds. With WNOHANG, waitpid() returns 0 while
    // the daemon still runs.
    for (int i = 0; i < 100 && waitpid(*pid, &status, WNOHANG) == 0; i++) usleep(20 * 1000);
    // If the loop has already reaped the daemon, this call gives -1 and not 0, so no KILL goes to
    // a pid that is no longer ours.
    if (waitpid(*pid, &status, WNOHANG) == 0) {
      kill(*pid, SIGKILL);
      waitpid(*pid, &status, 0);
    }
    *pid = -1;
  }
  if (!dir->empty()) {
    std::error_code ec;
    // With an error_code the removal does not throw on a file system error, which matters because
    // destructors end up here.
    std::filesystem::remove_all(*dir, ec);
    // With pid and directory reset, a further call, such as the destructor's after stop(), does
    // nothing.
    dir->clear();
  }
}

// Writes a self-signed certificate for localhost and its key (PEM, readable by the user the daemon
// drops to), valid from `from_days` to `to_days` days from now. False when the library fails.
bool write_certificate(const std::string &cert_path, const std::string &key_path, long from_days,
                       long to_days) {
  EVP_PKEY *key = EVP_RSA_gen(2048);
  X509 *cert = X509_new();
  bool ok = key && cert;
  if (ok) {
    // The field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The offsets are seconds from now: -2 and -1 days give a certificate that ran out yesterday.
    X509_gmtime_adj(X509_getm_notBefore(cert), from_days * 86400);
    X509_gmtime_adj(X509_getm_notAfter(cert), to_days * 86400);
    X509_set_pubkey(cert, key);
    X509_NAME *name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("localhost"), -1, -1, 0);
    // Issuer and subject being equal makes it self-signed. Signing comes last because the
    // signature covers the fields set before it.
    X509_set_issuer_name(cert, name);
    ok = X509_sign(cert, key, EVP_sha256()) > 0;
  }
  // ok carries through the chain: after one failure no further file is opened, and the frees below
  // accept null.
  FILE *out = ok ? fopen(cert_path.c_str(), "w") : nullptr;
  ok = out && PEM_write_X509(out, cert) == 1;
  if (out) fclose(out);
  out = ok ? fopen(key_path.c_str(), "w") : nullptr;
  ok = out && PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (out) fclose(out);
  X509_free(cert);
  EVP_PKEY_free(key);
  // The key must be readable for the daemon once it runs as nobody.
  return ok && chmod(key_path.c_str(), 0644) == 0;
}

}  // namespace

// Binds to port 0, asks which port the kernel chose and closes the socket, so that a daemon can
// bind that port itself. Returns 0 on failure.
int irc_peer_free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in sin = loopback(0);
  socklen_t len = sizeof sin;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr *>(&sin), sizeof sin) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr *>(&sin), &len) == 0)
    port = ntohs(sin.sin_port);
  close(fd);
  return port;
}

// Tries again every 50 ms, because a daemon just started needs a moment before it listens. There
// is at least one attempt, even with 0 seconds. The caller owns the returned socket.
int irc_peer_connect(int port, double seconds) {
  double deadline = now_seconds() + seconds;
  do {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in sin = loopback(port);
    if (connect(fd, reinterpret_cast<sockaddr *>(&sin), sizeof sin) == 0) return fd;
    close(fd);
    usleep(50 * 1000);
  } while (now_seconds() < deadline);
  return -1;
}

void irc_peer_init_engine() {
  if (!newio_initialized()) init_newio();
  // Writing to a peer that has gone then fails with an error instead of ending the test program.
  signal(SIGPIPE, SIG_IGN);
}

// Runs the client's event loop until done() holds. The condition is tested first, so one that is
// already true costs no input or output.
bool irc_peer_pump(const std::function<bool()> &done, double seconds) {
  double deadline = now_seconds() + seconds;
  while (!done()) {
    if (now_seconds() > deadline) return false;
    // Short slices bring done() and the deadline up for testing about every 20 ms, even when no
    // descriptor is active.
    timeval slice{0, 20 * 1000};
    if (do_wait(&slice) > 0) do_filedesc();
  }
  return true;
}

// ---- ngircd -------------------------------------------------------------------------------------

NgircdPeer::~NgircdPeer() {
  stop();
}

// On failure error_ says why. The daemon counts as started once its ports accept a connection, not
// when the process exists.
bool NgircdPeer::start(Tls tls, const std::string &extra) {
  if (access("/usr/sbin/ngircd", X_OK) != 0) {
    error_ = "/usr/sbin/ngircd is not installed";
    return false;
  }
  // ngircd drops to nobody before it writes its pid file.
  dir_ = make_peer_dir("ngircd");
  if (dir_.empty()) {
    error_ = "mkdtemp failed";
    return false;
  }
  port_ = irc_peer_free_port();
  if (tls != Tls::kNone) {
    tls_port_ = irc_peer_free_port();
    bool expired = tls == Tls::kExpired;
    // The validity runs from two days ago to one day ago for kExpired, otherwise from now until
    // tomorrow.
    if (!write_certificate(dir_ + "/cert.pem", dir_ + "/key.pem", expired ? -2 : 0,
                           expired ? -1 : 1)) {
      error_ = "could not make a certificate";
      return false;
    }
  }
  std::string conf = dir_ + "/ngircd.conf";
  {
    // The enclosing block closes the stream, so the file is fully written before the daemon reads
    // it.
    std::ofstream out(conf);
    out << "[Global]\n"
        << "Name = " << name_ << "\n"
        << "Info = zelk test peer\n"
        << "Listen = 127.0.0.1\n"
        << "Ports = " << port_ << "\n"
        << "MotdPhrase = zelk test peer\n"
        << "PidFile = " << dir_ << "/ngircd.pid\n";
    // Only root can change user. In a test run by an ordinary user the daemon stays as that user.
    if (geteuid() == 0) out << "ServerUID = 65534\nServerGID = 65534\n";
    // Ident and DNS are off so that logins do not wait for lookups.
    out << "[Limits]\nMaxConnectionsIP = 0\n"
        << "[Options]\nPAM = no\nIdent = no\nDNS = no\n";
    if (tls != Tls::kNone)
      out << "[SSL]\nCertFile = " << dir_ << "/cert.pem\nKeyFile = " << dir_ << "/key.pem\n"
          << "Ports = " << tls_port_ << "\n";
    // Lines in extra without a section header of their own fall into the section written last:
    // [SSL] with TLS, [Options] without.
    out << extra;
  }
  // -n keeps ngircd in the foreground, so pid_ is the daemon itself and stop() signals the right
  // process.
  pid_ = spawn({"/usr/sbin/ngircd", "-n", "-f", conf}, dir_ + "/ngircd.log");
  if (pid_ < 0) {
    error_ = "fork failed";
    return false;
  }
  int probe = irc_peer_connect(port_, 10);
  if (probe < 0) {
    error_ = "ngircd never accepted on port " + std::to_string(port_);
    stop();
    return false;
  }
  close(probe);
  if (tls != Tls::kNone) {
    // This proves only that the port accepts TCP. No TLS handshake takes place.
    probe = irc_peer_connect(tls_port_, 10);
    if (probe < 0) {
      error_ = "ngircd never accepted on TLS port " + std::to_string(tls_port_);
      stop();
      return false;
    }
    close(probe);
  }
  return true;
}

void NgircdPeer::stop() {
  stop_peer(&pid_, &dir_);
}

// ---- InspIRCd -----------------------------------------------------------------------------------

InspircdPeer::~InspircdPeer() {
  stop();
}

// Follows the same path as the ngircd start, without TLS.
bool InspircdPeer::start() {
  if (access("/usr/sbin/inspircd", X_OK) != 0) {
    error_ = "/usr/sbin/inspircd is not installed";
    return false;
  }
  dir_ = make_peer_dir("inspircd");
  if (dir_.empty()) {
    error_ = "mkdtemp failed";
    return false;
  }
  port_ = irc_peer_free_port();
  std::string conf = dir_ + "/inspircd.conf";
  {
    std::ofstream out(conf);
    // Fake lag is off and the command rate high so that flood control does not slow a test that
    // sends many lines. Host names are not resolved.
    out << "<server name=\"" << name_ << "\" description=\"zelk test peer\" network=\"ZelkTest\">\n"
        << "<admin name=\"zelk\" nick=\"zelk\" email=\"zelk@peer.test\">\n"
        << "<bind address=\"127.0.0.1\" port=\"" << port_ << "\" type=\"clients\">\n"
        << "<connect name=\"main\" allow=\"127.0.0.1\" timeout=\"60\" pingfreq=\"120\" "
           "sendq=\"262144\" recvqsoft=\"8192\" recvqhard=\"8192\" threshold=\"1000\" "
           "commandrate=\"100000\" fakelag=\"off\" localmax=\"100\" globalmax=\"100\" "
           "maxchans=\"20\" limit=\"100\" resolvehostnames=\"no\">\n"
        << "<pid file=\"" << dir_ << "/inspircd.pid\">\n"
        << "<log method=\"file\" type=\"* -USERINPUT -USEROUTPUT\" level=\"default\" target=\""
        << dir_ << "/ircd.log\">\n"
        << "<files motd=\"" << dir_ << "/motd.txt\">\n"
        << "<dns timeout=\"1\">\n"
        << "<performance clonesonconnect=\"no\" softlimit=\"100\">\n"
        << "<module name=\"cap\">\n"
        << "<module name=\"namesx\">\n";
  }
  // The temporary stream is closed at the end of the statement, before the daemon starts.
  std::ofstream(dir_ + "/motd.txt") << "zelk test peer\n";
  // Here spawn() changes the user before the program starts, whereas ngircd does so itself from
  // its configuration. --nofork keeps pid_ valid.
  pid_ =
      spawn({"/usr/sbin/inspircd", "--nofork", "--config=" + conf}, dir_ + "/inspircd.log", true);
  if (pid_ < 0) {
    error_ = "fork failed";
    return false;
  }
  int probe = irc_peer_connect(port_, 10);
  if (probe < 0) {
    error_ = "inspircd never accepted on port " + std::to_string(port_);
    stop();
    return false;
  }
  close(probe);
  return true;
}

void InspircdPeer::stop() {
  stop_peer(&pid_, &dir_);
}

// ---- The fake server ----------------------------------------------------------------------------

FakeServer::~FakeServer() {
  // The thread looks at stop_ between waits of 50 ms. The listening socket is closed only after
  // the join, since the thread may still be polling it.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listen_fd_ >= 0) close(listen_fd_);
}

// The socket is bound and listening before the thread starts, so port_ is known and a client may
// connect as soon as this returns. Port 0 takes any free one.
bool FakeServer::start(std::vector<FakeStep> script, double step_seconds, int port) {
  listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listen_fd_ < 0) return false;
  int on = 1;
  // Lets a fixed port be bound again while old connections on it are still in TIME_WAIT.
  setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in sin = loopback(port);
  socklen_t len = sizeof sin;
  if (bind(listen_fd_, reinterpret_cast<sockaddr *>(&sin), sizeof sin) != 0 ||
      listen(listen_fd_, 4) != 0 ||
      getsockname(listen_fd_, reinterpret_cast<sockaddr *>(&sin), &len) != 0)
    return false;
  port_ = ntohs(sin.sin_port);
  thread_ = std::thread(&FakeServer::run, this, std::move(script), step_seconds);
  return true;
}

// Returns a copy made under the lock, so the caller can walk it while the thread adds lines.
std::vector<std::string> FakeServer::lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

bool FakeServer::wait_for(const std::string &text, double seconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The search covers all lines so far, so one that came before the call counts as well.
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
    for (const std::string &l : lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  });
}

// True once the thread is through, whether the script was completed or broken off.
bool FakeServer::finished() {
  std::lock_guard<std::mutex> lock(mutex_);
  return finished_;
}

// Reads what is there within `seconds` into complete lines. False once the peer closed.
bool FakeServer::read_more(int fd, double seconds) {
  int ready = wait_readable(fd, seconds);
  // A time-out returns true, because the connection is still there. Only an error gives false
  // here.
  if (ready <= 0) return ready == 0;
  char buf[4096];
  ssize_t n = recv(fd, buf, sizeof buf, 0);
  if (n <= 0) return false;
  // Locked after the wait and the recv(), so the test's calls are not held up while the line is
  // quiet.
  std::lock_guard<std::mutex> lock(mutex_);
  partial_.append(buf, static_cast<size_t>(n));
  size_t nl;
  // An unfinished line stays in partial_: "NICK a\r\nUS" yields "NICK a" and keeps "US" for the
  // next read.
  while ((nl = partial_.find('\n')) != std::string::npos) {
    std::string line = partial_.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line);
    partial_.erase(0, nl + 1);
  }
  changed_.notify_all();
  return true;
}

// Serves a single client, playing the steps in order on the thread that start() made.
void FakeServer::run(std::vector<FakeStep> script, double step_seconds) {
  int fd = -1;
  while (!stop_ && fd < 0) {
    if (wait_readable(listen_fd_, 0.05) > 0) fd = accept(listen_fd_, nullptr, nullptr);
  }
  bool open = fd >= 0;
  size_t seen = 0;  // lines already matched by an earlier expectation
  for (const FakeStep &step : script) {
    if (!open || stop_) break;
    if (step.kind == FakeStep::kSend) {
      // MSG_NOSIGNAL turns a send to a departed client into an error, which ends the script.
      if (send(fd, step.text.data(), step.text.size(), MSG_NOSIGNAL) < 0) open = false;
    } else if (step.kind == FakeStep::kSleep) {
      // The step's text is the pause in milliseconds, so "200" waits 0.2 seconds.
      usleep(static_cast<useconds_t>(std::atoi(step.text.c_str())) * 1000);
    } else if (step.kind == FakeStep::kClose) {
      break;
    } else {
      // Each expectation gets the full step_seconds anew.
      double deadline = now_seconds() + step_seconds;
      bool found = false;
      while (!found && open && !stop_ && now_seconds() < deadline) {
        {
          // The inner block gives the lock back before read_more(), which takes the same mutex and
          // would otherwise deadlock.
          std::lock_guard<std::mutex> lock(mutex_);
          // seen also moves past the matching line and those skipped before it. After CAP, NICK
          // and USER, expecting NICK leaves it at 2, so a later step expecting CAP does not find
          // the first line.
          for (; seen < lines_.size() && !found; seen++)
            found = lines_[seen].find(step.text) != std::string::npos;
        }
        if (!found) open = read_more(fd, 0.05);
      }
      // An unmet expectation breaks the script off, and the sends after it are not made.
      if (!found) break;
    }
  }
  // Without a closing step, keep collecting until the client goes away or the test ends.
  bool keep_reading = open && (script.empty() || script.back().kind != FakeStep::kClose);
  while (keep_reading && !stop_ && read_more(fd, 0.05)) {
  }
  // Closed before finished_ is set, so a test that sees finished() knows the connection has ended.
  if (fd >= 0) close(fd);
  std::lock_guard<std::mutex> lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

// ---- The raw client -----------------------------------------------------------------------------

RawClient::~RawClient() {
  close();
}

// With an empty nick this is a bare TCP connection. Otherwise it registers and waits up to 10
// seconds for the welcome numeric 001.
bool RawClient::connect(int port, const std::string &nick) {
  fd_ = irc_peer_connect(port, 5);
  if (fd_ < 0) return false;
  if (nick.empty()) return true;
  return send_line("NICK " + nick) && send_line("USER " + nick + " 0 * :raw test client") &&
         wait_for(" 001 ", 10);
}

// True only if the whole line with its CR LF went out in one send. False when there is no
// connection.
bool RawClient::send_line(const std::string &line) {
  std::string wire = line + "\r\n";
  return fd_ >= 0 &&
         send(fd_, wire.data(), wire.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(wire.size());
}

bool RawClient::read_line(std::string *line, double seconds) {
  double deadline = now_seconds() + seconds;
  for (;;) {
    // The buffer is looked at before the clock, so a line already received is returned even when
    // no time is left.
    size_t nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      *line = buffer_.substr(0, nl);
      if (!line->empty() && line->back() == '\r') line->pop_back();
      buffer_.erase(0, nl + 1);
      return true;
    }
    double left = deadline - now_seconds();
    // Time-out, error and closed connection all give false. A partial line stays in buffer_ for
    // the next call.
    if (fd_ < 0 || left <= 0 || wait_readable(fd_, left) <= 0) return false;
    char buf[4096];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    buffer_.append(buf, static_cast<size_t>(n));
  }
}

// Uses up lines as far as the match: those before it are dropped and cannot be found by a later
// call. One deadline covers them all.
bool RawClient::wait_for(const std::string &text, double seconds, std::string *found) {
  double deadline = now_seconds() + seconds;
  std::string line;
  while (read_line(&line, deadline - now_seconds())) {
    // Answered here so that the server does not drop the client while it waits. "PING :abc" gives
    // "PONG :abc".
    if (line.rfind("PING ", 0) == 0) send_line("PONG " + line.substr(5));
    if (line.find(text) != std::string::npos) {
      if (found) *found = line;
      return true;
    }
  }
  return false;
}

void RawClient::close() {
  // The :: is needed because the member close() hides the system call. With fd_ at -1, closing
  // again does nothing.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}
