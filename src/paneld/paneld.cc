// zelk5-paneld4: hosts one extra zelk screen in the terminal it runs in. The client starts it
// (inside screen, tmux or an X terminal, for WINDOW CREATE) as
//
//   zelk5-paneld4 -k TOKEN_FILE HOST PORT
//
// It connects to the client twice, first the data connection and then the control connection,
// and opens each with the one-time token read from TOKEN_FILE and a newline, so that the client
// can tell its own program from any other local connection. On the control connection it then
// announces "version=4", the terminal's size as "geom=LINES COLUMNS" and its device as "tty=...",
// and a new "geom=" line whenever the terminal is resized. The terminal is put in raw mode; what
// is typed goes to the data connection as it comes, and what the client sends on it is written to
// the terminal. The program ends, restoring the terminal, when either side closes.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kProtocolVersion = 4;
constexpr size_t kMaxToken = 256;

termios saved_termios;
bool termios_saved = false;
int winch_pipe[2] = {-1, -1};  // the resize handler's note to the loop

void restore_terminal() {
  if (termios_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
  termios_saved = false;
}

void enter_raw_mode() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_termios) != 0) return;
  termios raw = saved_termios;
  cfmakeraw(&raw);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) termios_saved = true;
}

[[noreturn]] void finish(int status) {
  restore_terminal();
  std::exit(status);
}

[[noreturn]] void die(const char *what) {
  restore_terminal();
  std::fprintf(stderr, "zelk5-paneld4: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

void on_winch(int) {
  int saved = errno;
  char note = 'w';
  if (write(winch_pipe[1], &note, 1) < 0) {
    // a full pipe already holds a note
  }
  errno = saved;
}

void on_terminate(int) {
  restore_terminal();
  _exit(0);
}

bool write_all(int fd, const char *data, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, data, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    len -= static_cast<size_t>(n);
  }
  return true;
}

bool send_line(int fd, const std::string &line) {
  std::string text = line + "\n";
  return write_all(fd, text.data(), text.size());
}

// The first line of the token file.
std::string read_token(const char *path) {
  FILE *fp = std::fopen(path, "r");
  if (!fp) die(path);
  char buf[kMaxToken + 2] = {};
  if (!std::fgets(buf, sizeof buf, fp)) buf[0] = 0;
  std::fclose(fp);
  buf[std::strcspn(buf, "\r\n")] = 0;
  return buf;
}

int connect_to(const char *host, const char *port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *list = nullptr;
  int rc = getaddrinfo(host, port, &hints, &list);
  if (rc != 0) {
    std::fprintf(stderr, "zelk5-paneld4: %s: %s\n", host, gai_strerror(rc));
    finish(1);
  }
  int fd = -1;
  for (addrinfo *ai = list; ai && fd < 0; ai = ai->ai_next) {
    fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(list);
  if (fd < 0) die("connect");
  return fd;
}

std::string geometry_line() {
  winsize ws{};
  int lines = 24, columns = 80;
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    lines = ws.ws_row;
    columns = ws.ws_col;
  }
  return "geom=" + std::to_string(lines) + " " + std::to_string(columns);
}

void install_signals() {
  if (pipe2(winch_pipe, O_CLOEXEC | O_NONBLOCK) != 0) die("pipe");
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  action.sa_handler = on_winch;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = on_terminate;
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) sigaction(sig, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

// Copies what one descriptor has to another; false when the source ended or the copy failed.
bool relay(int from, int to) {
  char buf[4096];
  ssize_t n = read(from, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  return write_all(to, buf, static_cast<size_t>(n));
}

void usage() {
  std::fprintf(stderr, "usage: zelk5-paneld4 [-k token-file] host port\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char **argv) {
  std::string token;
  int arg = 1;
  if (arg + 1 < argc && !std::strcmp(argv[arg], "-k")) {
    token = read_token(argv[arg + 1]);
    arg += 2;
  }
  if (argc - arg != 2) usage();
  const char *host = argv[arg], *port = argv[arg + 1];

  install_signals();
  int data = connect_to(host, port);
  if (!send_line(data, token)) die("data connection");
  int control = connect_to(host, port);
  if (!send_line(control, token)) die("control connection");
  const char *tty = ttyname(STDIN_FILENO);
  if (!send_line(control, "version=" + std::to_string(kProtocolVersion)) ||
      !send_line(control, geometry_line()) ||
      !send_line(control, std::string("tty=") + (tty ? tty : "")))
    die("control connection");

  enter_raw_mode();
  pollfd fds[4] = {{STDIN_FILENO, POLLIN, 0},
                   {data, POLLIN, 0},
                   {control, POLLIN, 0},
                   {winch_pipe[0], POLLIN, 0}};
  for (;;) {
    if (poll(fds, 4, -1) < 0) {
      if (errno == EINTR) continue;
      die("poll");
    }
    if (fds[0].revents && !relay(STDIN_FILENO, data)) finish(0);
    if (fds[1].revents && !relay(data, STDOUT_FILENO)) finish(0);
    if (fds[2].revents) {
      // The client sends nothing on the control connection; it only closes it.
      char buf[256];
      ssize_t n = read(control, buf, sizeof buf);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) finish(0);
    }
    if (fds[3].revents) {
      char notes[64];
      while (read(winch_pipe[0], notes, sizeof notes) > 0) {
      }
      if (!send_line(control, geometry_line())) finish(0);
    }
  }
}
