// Further screens: starting the extra-screen program and letting in its two connections.
#include "screen_create.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "files.h"
#include "irc.h"
#include "network.h"
#include "newio.h"
#include "output.h"
#include "panic.h"
#include "rng.h"
#include "screen.h"
#include "term_input.h"
#include "timeutil.h"
#include "vars.h"
#include "window.h"
#include "words.h"

namespace {

constexpr double kConnectionWait = 10;    // seconds for each of the two connections
constexpr double kTokenWait = 2;          // seconds a connection has to say its token
constexpr double kWaitSlice = 0.25;       // how often a wait looks at the launcher meanwhile
constexpr size_t kControlLineMax = 8192;  // as do_screens reads them
constexpr const char kLoopback[] = "127.0.0.1";
constexpr const char kPaneldName[] = "zelk5-paneld4";

enum class Launcher { kNone, kScreen, kTmux, kXterm };

Launcher choose_launcher() {
  if (const char *type = get_string_var(PANELD_TYPE_VAR); type && *type) {
    if (!my_stricmp(type, "SCREEN")) return Launcher::kScreen;
    if (!my_stricmp(type, "TMUX")) return Launcher::kTmux;
    if (!my_stricmp(type, "XTERM")) return Launcher::kXterm;
    return Launcher::kNone;
  }
  if (getenv("STY")) return Launcher::kScreen;
  if (getenv("TMUX")) return Launcher::kTmux;
  if (getenv("DISPLAY")) return Launcher::kXterm;
  return Launcher::kNone;
}

// The token file: a private directory (mode 0700) holding one file (mode 0600) with the token
// and a newline. Both go when this does.
class TokenFile {
 public:
  ~TokenFile() {
    if (!path_.empty()) unlink(path_.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
  }
  bool make(const std::string &token) {
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zelk-screen-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return false;
    dir_ = buf.data();
    std::string path = dir_ + "/token";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    path_ = path;
    std::string line = token + "\n";
    bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    return close(fd) == 0 && written;
  }
  const std::string &path() const { return path_; }

 private:
  std::string dir_, path_;
};

// A fresh random token; empty when the random source fails.
std::string new_token() {
  char *uuid = uuid4_generate_no_dashes();
  std::string token = uuid ? uuid : "";
  new_free(&uuid);
  return token;
}

// The words of one of the *_OPTIONS settings, dequoted.
void add_option_words(std::vector<std::string> &argv, int var) {
  const char *options = get_string_var(var);
  if (!options || !*options) return;
  char *copy = nullptr;
  malloc_strcpy(&copy, options);
  char **words = nullptr;
  int count = split_wordlist(copy, &words, 1);
  for (int i = 0; i < count; i++) argv.emplace_back(words[i]);
  new_free(&words);
  new_free(&copy);
}

std::string xterm_program() {
  const char *xterm = get_string_var(XTERM_VAR);
  if (!xterm || !*xterm) xterm = getenv("XTERM");
  return xterm && *xterm ? xterm : "xterm";
}

bool can_run(const std::string &program) {
  char found[kPathBufferSize];
  return path_search(program.c_str(), getenv("PATH"), found) == 0 && access(found, X_OK) == 0;
}

// tmux opens the window in the server of the session the client runs in ($TMUX), else in the
// user's default server when one is running. Options may name another server: then it is theirs.
bool tmux_has_server() {
  const char *options = get_string_var(TMUX_OPTIONS_VAR);
  if (getenv("TMUX") || (options && *options)) return true;
  const char *tmpdir = getenv("TMUX_TMPDIR");
  std::string socket = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/tmux-" +
                       std::to_string(getuid()) + "/default";
  struct stat sb;
  return stat(socket.c_str(), &sb) == 0 && S_ISSOCK(sb.st_mode);
}

// Why the launcher cannot open a screen where the client runs, said in one line before anything
// starts; false when nothing stands in its way.
bool refuse_launcher(Launcher launcher) {
  std::string program = launcher == Launcher::kScreen ? "screen"
                        : launcher == Launcher::kTmux ? "tmux"
                                                      : xterm_program();
  if (!can_run(program)) {
    say("WINDOW CREATE: there is no %s to open the new screen in", program.c_str());
    return true;
  }
  if (launcher == Launcher::kTmux && !tmux_has_server()) {
    say("WINDOW CREATE: no tmux server to open the new screen in (TMUX is not set)");
    return true;
  }
  if (launcher == Launcher::kXterm && !getenv("DISPLAY")) {
    say("WINDOW CREATE: %s needs a display (DISPLAY is not set)", program.c_str());
    return true;
  }
  return false;
}

// tmux runs its window's command through the shell.
std::string shell_quoted(const std::string &word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::vector<std::string> launch_command(Launcher launcher, const std::string &program,
                                        const std::string &token_file, int port) {
  std::vector<std::string> paneld = {program, "-k", token_file, kLoopback, std::to_string(port)};
  std::vector<std::string> argv;
  switch (launcher) {
    case Launcher::kScreen:
      argv.emplace_back("screen");
      add_option_words(argv, SCREEN_OPTIONS_VAR);
      argv.insert(argv.end(), paneld.begin(), paneld.end());
      break;
    case Launcher::kTmux: {
      argv.emplace_back("tmux");
      add_option_words(argv, TMUX_OPTIONS_VAR);
      argv.emplace_back("new-window");
      std::string line = shell_quoted(program) + " -k " + shell_quoted(token_file);
      argv.push_back(line + " " + kLoopback + " " + std::to_string(port));
      break;
    }
    case Launcher::kXterm: {
      argv.emplace_back(xterm_program());
      argv.emplace_back("-geometry");
      argv.push_back(std::to_string(get_screen_columns(main_screen)) + "x" +
                     std::to_string(get_screen_lines(main_screen)));
      add_option_words(argv, XTERM_OPTIONS_VAR);
      argv.emplace_back("-e");
      argv.insert(argv.end(), paneld.begin(), paneld.end());
      break;
    }
    case Launcher::kNone:
      break;
  }
  return argv;
}

// The launcher, and how it ended once it has.
struct Launch {
  pid_t pid = -1;
  bool ended = false;
  int status = 0;

  void look() {
    if (ended || pid < 0) return;
    if (waitpid(pid, &status, WNOHANG) == pid) ended = true;
  }
  // screen and tmux hand the program to their server and end with 0; any other end is a failure.
  bool failed() const { return ended && !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }
  void report(int error) const {
    if (WIFEXITED(status))
      yell("child %s with %d", "exited", WEXITSTATUS(status));
    else
      yell("child %s with %d", "signaled", WTERMSIG(status));
    yell("Errno is %d", error);
  }
};

// In the child: its own session, the standard descriptors on /dev/null (a closed one would be the
// next file the program opens), nothing else inherited, default signal handling. Only system calls
// between fork and exec.
[[noreturn]] void exec_launcher(char *const *argv) {
  child_drop_privileges();
  setsid();
  int null = open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; fd++)
    if (null >= 0) dup2(null, fd);
  if (close_range(3, ~0U, 0) != 0)
    for (int fd = 3; fd < 256; fd++) close(fd);
  for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGPIPE}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execvp(argv[0], argv);
  _exit(127);
}

bool start_launcher(const std::vector<std::string> &command, Launch *launch) {
  std::vector<char *> argv;
  for (const std::string &word : command) argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  launch->pid = fork();
  if (launch->pid == 0) exec_launcher(argv.data());
  return launch->pid > 0;
}

double seconds_since(const struct timeval &start) {
  return time_diff(start, get_time(nullptr));
}

// One line read byte by byte, so that nothing behind its newline is taken from the descriptor: at
// most `max` bytes, within `seconds`. What came before the time ran out when no newline did.
std::string read_line_raw(int fd, size_t max, double seconds) {
  std::string line;
  struct timeval start = get_time(nullptr);
  while (line.size() < max && (line.empty() || line.back() != '\n')) {
    double left = seconds - seconds_since(start);
    if (left <= 0) break;
    int ready = my_isreadable(fd, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char c;
    ssize_t n = read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line += c;
  }
  return line;
}

// The connection opens with the token and a newline, compared in a time that does not depend on
// where a guess goes wrong.
bool says_token(int fd, const std::string &token, double seconds) {
  std::string expected = token + "\n";
  std::string line = read_line_raw(fd, expected.size(), seconds);
  if (line.size() != expected.size()) return false;
  volatile unsigned char difference = 0;
  for (size_t i = 0; i < line.size(); i++)
    difference = difference | static_cast<unsigned char>(line[i] ^ expected[i]);
  return difference == 0;
}

enum class Wait { kConnected, kTimedOut, kLauncherFailed, kError };

// Waits for the next connection that opens with the token; strangers are closed unanswered.
Wait accept_paneld(int listener, const std::string &token, Launch *launch, int *fd, int *error) {
  struct timeval start = get_time(nullptr);
  for (;;) {
    double left = kConnectionWait - seconds_since(start);
    if (left <= 0) return Wait::kTimedOut;
    int ready = my_isreadable(listener, std::min(left, kWaitSlice));
    *error = errno;
    launch->look();
    if (launch->failed()) return Wait::kLauncherFailed;
    if (ready < 0 && *error == EINTR) continue;
    if (ready < 0) return Wait::kError;
    if (ready == 0) continue;
    SSu peer;
    socklen_t len = sizeof peer;
    int conn = my_accept(listener, &peer, &len);
    if (conn < 0) {
      *error = errno;
      return Wait::kError;
    }
    if (says_token(conn, token, std::min(left, kTokenWait))) {
      *fd = conn;
      return Wait::kConnected;
    }
    close(conn);
  }
}

// The screen's input and output: one stream on the data connection serves both.
bool attach_data_connection(int screen, int fd) {
  FILE *fp = fdopen(fd, "r+");
  if (!fp) return false;
  set_screen_fdin(screen, fd);
  set_screen_fdout(screen, fd);
  set_screen_fpin(screen, fp);
  set_screen_fpout(screen, fp);
  new_open(fd, do_screens, kIoRead, 0, -1);
  return true;
}

int fail(int screen, int listener) {
  if (listener >= 0) close(listener);
  if (screen >= 0) kill_screen(screen);
  return -1;
}

}  // namespace

std::string paneld_program(const char *configured, const std::string &exe_dir) {
  std::string program = configured ? configured : "";
  const char *stated = var_defaults[PANELD_PATH_VAR].string;
  if (!stated || program != stated || access(program.c_str(), X_OK) == 0 || exe_dir.empty())
    return program;
  std::string beside = exe_dir + "/" + kPaneldName;
  return access(beside.c_str(), X_OK) == 0 ? beside : program;
}

int create_additional_screen() {
  // A screen is drawn by the full-screen display code, which the plain mode does not run.
  if (dumb_mode) {
    say("WINDOW CREATE: without a full-screen display there are no new screens");
    return -1;
  }
  const char *configured = get_string_var(PANELD_PATH_VAR);
  if (!configured || !*configured) {
    say("You need to /SET PANELD_PATH before using /WINDOW CREATE");
    return -1;
  }
  Launcher launcher = choose_launcher();
  if (launcher == Launcher::kNone) {
    say("I don't know how to create new windows for this terminal");
    return -1;
  }
  if (refuse_launcher(launcher)) return -1;
  say(launcher == Launcher::kScreen ? "Opening new screen..."
      : launcher == Launcher::kTmux ? "Opening new tmux..."
                                    : "Opening new window...");

  SSu local{};
  local.si.sin_family = AF_INET;
  local.si.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int listener = client_bind(&local, sizeof local.si);
  std::string token = new_token();
  TokenFile token_file;
  if (listener < 0 || token.empty() || !token_file.make(token)) {
    yell("Couldn't establish server side of new screen");
    return fail(-1, listener);
  }

  create_new_screen();
  int screen = last_input_screen;  // create_new_screen makes the new screen the input screen

  std::string exe_dir;
  if (!executable_directory(&exe_dir)) exe_dir.clear();
  std::vector<std::string> command = launch_command(launcher, paneld_program(configured, exe_dir),
                                                    token_file.path(), ntohs(local.si.sin_port));
  Launch launch;
  if (!start_launcher(command, &launch)) {
    say("I couldnt fire up a new paneld process");
    return fail(screen, listener);
  }

  int data = -1, error = 0;
  Wait waited = accept_paneld(listener, token, &launch, &data, &error);
  if (waited == Wait::kTimedOut) launch.look();
  if (waited == Wait::kLauncherFailed || (waited == Wait::kTimedOut && launch.ended)) {
    launch.report(error);
    return fail(screen, listener);
  }
  if (waited != Wait::kConnected || !attach_data_connection(screen, data)) {
    if (data >= 0) close(data);
    fail(screen, listener);
    yell("Couldn't establish data connection to new screen");
    return -1;
  }

  int control = -1;
  waited = accept_paneld(listener, token, &launch, &control, &error);
  if (waited == Wait::kTimedOut) {
    say("The paneld only connected once -- it's probably an old, incompatable version.");
    return fail(screen, listener);
  }
  if (waited == Wait::kLauncherFailed) {
    launch.report(error);
    return fail(screen, listener);
  }
  if (waited != Wait::kConnected) {
    fail(screen, listener);
    yell("Couldn't establish control connection to new screen");
    return -1;
  }
  set_screen_control(screen, control);
  // The announcement ("version=4") is handled before the screen can take input: keys typed at
  // once could otherwise be read in the same pass ahead of it and find the screen without one.
  std::string announcement = read_line_raw(control, kControlLineMax, kTokenWait);
  new_open(control, do_screens, kIoRead, 0, -1);
  if (!announcement.empty()) {
    dgets_buffer(control, announcement.data(), static_cast<ssize_t>(announcement.size()));
    do_screens(control);
  }
  close(listener);
  if (!get_screen_alive(screen)) return -1;  // it announced a version it cannot speak
  int window = new_window(screen);
  if (window < 0) {
    kill_screen(screen);  // no half-made screen outlives the failure
    panic(1, "WINDOW is NULL and it shouldnt be!");
  }
  return window;
}
