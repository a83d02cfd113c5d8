// irc_peer.h: IRC peers for the tests, all on 127.0.0.1.
//
// NgircdPeer runs a real ngircd in the foreground with a throw-away configuration in a temporary
// directory (plain port, optionally a TLS port with a self-signed certificate) and kills it when
// the object goes away; InspircdPeer does the same with InspIRCd, for a second server's
// behaviour (rfc1459 case mapping, multi-prefix NAMES, STATUSMSG). FakeServer is a one-connection
// server on its own thread that follows a short script (wait for a line, send lines, close) and
// records every line it received, for what a real server will not do (closing mid-registration, odd
// numerics, overlong lines). RawClient is a second, blocking client that the test thread drives
// line by line.
//
// The engine under test stays on the test's thread; only FakeServer owns a thread, and its
// accessors lock. Every wait has a time-out so that a broken peer fails a test instead of hanging.
#ifndef ZELK_TESTS_IRC_PEER_H
#define ZELK_TESTS_IRC_PEER_H

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP port on 127.0.0.1 that nothing listened on a moment ago (0 when none could be found).
int irc_peer_free_port();

// Connects to 127.0.0.1:port, retrying until `seconds` have passed. Returns the descriptor or -1.
int irc_peer_connect(int port, double seconds);

// Sets up the engine's descriptor layer once per process (a layer another test set up already is
// kept) and ignores SIGPIPE, as the engine's start-up does.
void irc_peer_init_engine();

// Runs the engine's descriptor layer (wait, then the read callbacks) on the calling thread until
// done() holds; false when `seconds` pass first. Requires: init_newio() has run.
bool irc_peer_pump(const std::function<bool()> &done, double seconds);

class NgircdPeer {
 public:
  NgircdPeer() = default;
  ~NgircdPeer();
  NgircdPeer(const NgircdPeer &) = delete;
  NgircdPeer &operator=(const NgircdPeer &) = delete;

  // What the TLS port offers: none, a self-signed certificate for localhost valid for a day, or a
  // self-signed one for localhost that expired yesterday.
  enum class Tls { kNone, kSelfSigned, kExpired };

  // Writes the configuration and starts ngircd; with `tls` it also makes a certificate and listens
  // for TLS on tls_port(). `extra` is appended to the configuration (more sections). Returns false
  // (with a reason in error()) when ngircd is missing or its port never accepts.
  bool start(Tls tls = Tls::kNone, const std::string &extra = "");
  void stop();

  int port() const { return port_; }
  int tls_port() const { return tls_port_; }
  const std::string &dir() const { return dir_; }
  const std::string &name() const { return name_; }  // the server's own name ("irc.peer.test")
  const std::string &error() const { return error_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int tls_port_ = 0;
  std::string dir_;
  std::string name_ = "irc.peer.test";
  std::string error_;
};

// A real InspIRCd in the foreground with a throw-away configuration (plain port on 127.0.0.1,
// NAMESX for multi-prefix NAMES); it announces CASEMAPPING=rfc1459 and STATUSMSG. A root test runs
// it as nobody.
class InspircdPeer {
 public:
  InspircdPeer() = default;
  ~InspircdPeer();
  InspircdPeer(const InspircdPeer &) = delete;
  InspircdPeer &operator=(const InspircdPeer &) = delete;

  // Returns false (with a reason in error()) when inspircd is missing or its port never accepts.
  bool start();
  void stop();

  int port() const { return port_; }
  const std::string &name() const { return name_; }  // the server's own name ("irc.insp.test")
  const std::string &error() const { return error_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string dir_;
  std::string name_ = "irc.insp.test";
  std::string error_;
};

// One step of a FakeServer script.
struct FakeStep {
  enum Kind { kExpect, kSend, kClose, kSleep };
  Kind kind;
  std::string text;  // kExpect: a substring of a received line; kSend: the bytes sent as they are
                     // (give the CR LF yourself); kSleep: milliseconds as decimal text
};

class FakeServer {
 public:
  FakeServer() = default;
  ~FakeServer();
  FakeServer(const FakeServer &) = delete;
  FakeServer &operator=(const FakeServer &) = delete;

  // Listens on a free port and runs the script on its own thread for the first connection. An
  // expectation not met within `step_seconds` ends the script (the connection is then closed).
  // `port` 0 takes a free one. Returns false when no listening socket could be made.
  bool start(std::vector<FakeStep> script, double step_seconds = 10, int port = 0);

  int port() const { return port_; }
  // Every line received so far, without its CR LF.
  std::vector<std::string> lines();
  // Waits until a received line contains `text`; true when one did within `seconds`.
  bool wait_for(const std::string &text, double seconds);
  // True once the connection is closed: by a kClose step, by the peer, or after a failed
  // expectation. A script that ends without kClose keeps reading until the peer closes.
  bool finished();

 private:
  void run(std::vector<FakeStep> script, double step_seconds);
  bool read_more(int fd, double seconds);

  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  std::string partial_;
  bool finished_ = false;
  std::atomic<bool> stop_{false};
};

class RawClient {
 public:
  RawClient() = default;
  ~RawClient();
  RawClient(const RawClient &) = delete;
  RawClient &operator=(const RawClient &) = delete;

  // Connects and, when `nick` is not empty, registers with NICK and USER and waits for the 001.
  bool connect(int port, const std::string &nick = "");
  // Sends the line with CR LF appended.
  bool send_line(const std::string &line);
  // The next line (without CR LF) within `seconds`; false on time-out or close.
  bool read_line(std::string *line, double seconds);
  // Reads lines (answering PING) until one contains `text`; true when found within `seconds`.
  bool wait_for(const std::string &text, double seconds, std::string *line = nullptr);
  void close();

 private:
  int fd_ = -1;
  std::string buffer_;
};

#endif
