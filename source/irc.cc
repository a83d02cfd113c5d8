// The engine's main routine, its command line and its exit routine.
#include "irc.h"

#include <getopt.h>
#include <openssl/opensslv.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "channels.h"
#include "commands.h"
#include "compare.h"
#include "ctcp.h"
#include "dbhandle.h"
#include "dcc.h"
#include "dstring.h"
#include "exec.h"
#include "expando.h"
#include "functions.h"
#include "hook.h"
#include "input.h"
#include "keys.h"
#include "lastlog.h"
#include "levels.h"
#include "load.h"
#include "logfiles.h"
#include "mainloop.h"
#include "newio.h"
#include "openssl_lib.h"
#include "output.h"
#include "output_context.h"
#include "panic.h"
#include "quit_wait.h"
#include "recode.h"
#include "runtime_stack.h"
#include "screen.h"
#include "server.h"
#include "sessionlog.h"
#include "signal_names.h"
#include "signals.h"
#include "ssl.h"
#include "statement.h"
#include "status.h"
#include "symbol_table.h"
#include "systimer.h"
#include "term.h"
#include "timer.h"
#include "transform.h"
#include "vars.h"
#include "version.h"
#include "vhost.h"
#include "window.h"
#include "xdebug.h"

char nickname[31];
int use_input = 1;
int background = 0;
int dumb_mode = 0;
int foreground = 1;
int do_window_notifies = 1;
int global_beep_ok = 1;
int quick_startup = 0;
int dont_connect = 0;
int irc_port = 6667;
char *default_channel = nullptr;
char *send_umode = nullptr;
char hostname[81];
char *my_path = nullptr;
char *irc_lib = nullptr;
char exedir[1024];
char *zelkrc_file = nullptr;
char *ircrc_file = nullptr;
char *startup_file = nullptr;
char *LocalIPv4HostName = nullptr;
char *LocalIPv6HostName = nullptr;

struct timeval start_time;
struct timeval idle_time;
struct timeval now;

int dead = 0;
int cntl_c_hit = 0;
int dead_children_processes = 0;
int system_reset = 0;
int system_exception = 0;

int current_numeric = 0;
int oper_command = 0;
char *cut_buffer = nullptr;
char *last_notify_nick = nullptr;
int outbound_line_mangler = 0;

namespace {

int segv_recurse = 0;
int in_it = 0;

// A signal's exit ends the client within a second: it waits less for the servers to close.
bool exit_by_signal = false;
constexpr double kSignalExitQuitWait = 0.5;

// The thread that runs the engine; until zelk_engine_main starts, every thread counts as it.
std::atomic<bool> engine_thread_known{false};
pthread_t engine_thread_id;

bool on_engine_thread() {
  return !engine_thread_known.load() || pthread_equal(pthread_self(), engine_thread_id);
}

// ---- Version facts ------------------------------------------------------------------------------

const char kCompiler[] = "g++ " __VERSION__;
const char kConfigureOptions[] =
    "--host=i686-pc-os2-emx --with-ssl --without-ipv6 --without-perl --without-python "
    "--without-ruby";
const char kCompileFlags[] = "-O2 -DPM_FRONTEND -DUSE_GPI_TERM";
const char kCompileLibs[] = "-lssl -lcrypto -lsocket";
const char kCompileLink[] = "g++ -o zelk main.o libvintrel.a libzelk_engine.a -lssl -lcrypto";

// Used when neither the command line, IRCSERVER nor the server list file names a server.
const char kDefaultServers[] = "irc.libera.chat irc.oftc.net irc.efnet.org";

// ---- The usage text -----------------------------------------------------------------------------

struct HelpLine {
  const char *text;
  size_t width;  // padded with blanks to this many characters
};

// clang-format off
const HelpLine kSwitchHelp[] = {
    {"Usage: zelk [switches] [nickname] [server list]", 70},
    {"  The [nickname] can be up to 30 characters long", 70},
    {"  The [server list] are one or more server descriptions", 70},
    {"  The [switches] are zero or more of the following:", 70},
    {"      -a\tThe [server list] adds to default server list", 69},
    {"      -b\tThe program should run in the background ``bot mode''", 69},
    {"      -B\tLoads your .ircrc file before you connect to a server.", 69},
    {"      -d\tThe program should run in ``dumb mode'' (no fancy screen)", 69},
    {"      -h\tPrint this help message", 69},
    {"      -q\tThe program will not load your .ircrc file", 69},
    {"      -s\tThe program will not connect to a server upon startup", 69},
    {"      -v\tPrint the version of this irc client and exit", 69},
    {"      -x\tRun the client in full X_DEBUG mode", 69},
    {"      -c <chan>\tJoin <chan> after first connection to a server", 69},
    {"      -H <host>\tUse a virtual host instead of default hostname\t", 69},
    {"      -l <file>\tLoads <file> instead of your .ircrc file", 69},
    {"      -L <file>\tLoads <file> instead of your .ircrc file", 69},
    {"      -n <nick>\tThe program will use <nick> as your default nickname", 69},
    {"      -p <port>\tThe program will use <port> as the default portnum", 69},
    {"      -z <user>\tThe program will use <user> as your default username", 69},
};
// clang-format on

std::string switch_help() {
  std::string help;
  for (const HelpLine &line : kSwitchHelp) {
    std::string text = line.text;
    if (text.size() < line.width) text.append(line.width - text.size(), ' ');
    help += text + "\n";
  }
  return help;
}

[[noreturn]] void usage() {
  fputs(switch_help().c_str(), stderr);
  exit(1);
}

[[noreturn]] void print_version() {
  printf("Quend %s (Commit id: %lu) (Date of release: %s) (git: %s)\n\r", irc_version, commit_id,
         internal_version, "vintrel");
  printf("Compile metadata: %s\n", compile_info);
  printf("Compiler: %s\n", kCompiler);
  printf("Configure options: %s\n", kConfigureOptions);
  printf("Compilation FLAGS: %s\n", kCompileFlags);
  printf("Compilation LIBS: %s\n", kCompileLibs);
  printf("Compilation link: %s\n", kCompileLink);
  // The library the client would load; a session that never needs it never loads it.
  if (const CryptoLibrary *crypto = openssl_crypto()) {
    printf("OpenSSL version: %#8.8lx\n", static_cast<unsigned long>(crypto->OpenSSL_version_num()));
    printf("OpenSSL version: %s\n", crypto->OpenSSL_version(OPENSSL_VERSION));
  } else {
    printf("OpenSSL version: not available (%s)\n", openssl_unavailable());
  }
  exit(0);
}

// ---- Command line and environment -------------------------------------------------------------

void set_nickname(const char *nick) {
  snprintf(nickname, sizeof nickname, "%s", nick);
}

bool var_is_empty(int index) {
  const char *value = get_string_var(index);
  return !value || !*value;
}

const char *env_nonempty(const char *name) {
  const char *value = getenv(name);
  return value && *value ? value : nullptr;
}

void read_password_entry() {
  const struct passwd *entry = getpwuid(getuid());
  if (!entry) return;
  if (entry->pw_gecos && *entry->pw_gecos) {
    std::string realname = entry->pw_gecos;
    realname = realname.substr(0, realname.find(','));
    set_var_value(DEFAULT_REALNAME_VAR, realname.c_str(), 0);
  }
  if (entry->pw_name && *entry->pw_name) set_var_value(DEFAULT_USERNAME_VAR, entry->pw_name, 0);
  if (entry->pw_dir && *entry->pw_dir) malloc_strcpy(&my_path, entry->pw_dir);
}

void find_user_name() {
  const char *value;
  if (var_is_empty(DEFAULT_USERNAME_VAR) && (value = env_nonempty("LOGNAME")))
    set_var_value(DEFAULT_USERNAME_VAR, value, 0);
  if ((value = env_nonempty("IRCUSER"))) {
    set_var_value(DEFAULT_USERNAME_VAR, value, 0);
  } else if (var_is_empty(DEFAULT_USERNAME_VAR)) {
    if ((value = env_nonempty("USER"))) {
      set_var_value(DEFAULT_USERNAME_VAR, value, 0);
    } else if ((value = env_nonempty("HOME"))) {
      const char *slash = strrchr(value, '/');
      set_var_value(DEFAULT_USERNAME_VAR, slash ? slash + 1 : value, 0);
    } else {
      fputs("I dont know what your user name is.\n", stderr);
      fputs("Set your LOGNAME environment variable\n", stderr);
      fputs("and restart ZELK.\n", stderr);
      exit(1);
    }
  }
}

}  // namespace

bool executable_directory(std::string *dir) {
  ssize_t len = readlink("/proc/self/exe", exedir, sizeof exedir - 1);
  if (len <= 0 || static_cast<size_t>(len) >= sizeof exedir - 1) return false;
  exedir[len] = 0;
  std::string path = exedir;
  size_t cut = path.rfind('/');
  if (cut == std::string::npos) cut = path.rfind('\\');
  if (cut == std::string::npos) return false;
  *dir = path.substr(0, cut);
  return true;
}

namespace {

void read_environment(const char **vhost) {
  const char *value;
  if ((value = getenv("IRCNICK"))) set_nickname(value);
  find_user_name();

  if ((value = getenv("IRCNAME")) || (value = getenv("NAME")) || (value = getenv("REALNAME")))
    set_var_value(DEFAULT_REALNAME_VAR, value, 0);
  else if (var_is_empty(DEFAULT_REALNAME_VAR))
    set_var_value(DEFAULT_REALNAME_VAR, "*Unknown*", 0);

  if ((value = getenv("HOME")))
    malloc_strcpy(&my_path, value);
  else if (!my_path)
    malloc_strcpy(&my_path, "/");

  if ((value = getenv("IRCPORT"))) irc_port = static_cast<int>(strtol(value, nullptr, 10));

  if ((value = getenv("ZELKRC")))
    malloc_strcpy(&zelkrc_file, value);
  else
    malloc_sprintf(&zelkrc_file, "%s/.zelkrc", my_path);
  if ((value = getenv("IRCRC")))
    malloc_strcpy(&ircrc_file, value);
  else
    malloc_sprintf(&ircrc_file, "%s/.ircrc", my_path);

  std::string dir;
  if ((value = getenv("IRCLIB")))
    malloc_sprintf(&irc_lib, "%s/", value);
  else if (executable_directory(&dir))
    malloc_strcpy(&irc_lib, dir.c_str());
  else
    malloc_strcpy(&irc_lib, "/usr/local/share/zelk5/");

  if ((value = getenv("IRCUMODE"))) malloc_strcpy(&send_umode, value);

  if ((value = getenv("IRCPATH"))) {
    set_var_value(LOAD_PATH_VAR, value, 0);
  } else {
    char *load_path = nullptr;
    malloc_sprintf(&load_path, "~/.zelk:~/.irc:%s/script:.", irc_lib);
    set_var_value(LOAD_PATH_VAR, load_path, 0);
    new_free(&load_path);
  }

  if ((value = env_nonempty("IRCHOST"))) *vhost = value;
}

// A word of the re-split arguments, and where it stands in the process's own argv.
struct ArgWord {
  std::string text;
  char *origin;
};

// An interpreter line hands all options over as one word ("zelk -S -n nick server"): split every
// argument at runs of blanks and tabs.
std::vector<ArgWord> resplit_arguments(int argc, char **argv) {
  std::vector<ArgWord> words;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    size_t at = 0;
    while ((at = arg.find_first_not_of(" \t", at)) != std::string::npos) {
      size_t end = arg.find_first_of(" \t", at);
      words.push_back({arg.substr(at, end == std::string::npos ? end : end - at), argv[i] + at});
      at = end;
    }
  }
  return words;
}

// The server descriptions on the command line are read by every local user in the process
// listing: once parsed, their passwords are overwritten in the process's own argv.
void hide_argument_passwords(const std::vector<ArgWord> &words, char *arg) {
  for (const ArgWord &word : words)
    if (word.text.data() == arg) return hide_server_passwords(word.origin, word.text.size());
  hide_server_passwords(arg, strlen(arg));
}

}  // namespace

void parse_args(int argc, char **argv) {
  const char *vhost = nullptr;
  bool add_default_servers = false;
  bool nickname_given = false;

  nickname[0] = 0;
  read_password_entry();
  read_environment(&vhost);

  // getopt permutes the vector it is given, so it gets a copy of the pointers.
  std::vector<ArgWord> words;
  std::vector<char *> args(argv, argv + argc);
  if (argc > 1 && (!strncmp(argv[1], "-S", 2) || strpbrk(argv[1], " \t"))) {
    words = resplit_arguments(argc, argv);
    args.resize(1);
    for (ArgWord &word : words) args.push_back(word.text.data());
  }
  args.push_back(nullptr);
  int count = static_cast<int>(args.size()) - 1;

  optind = 0;  // a fresh scan, also when called again
  int option;
  while ((option = getopt(count, args.data(), "aBbc:dhH:l:L:n:p:qsSvxz:")) != EOF) {
    switch (option) {
      case 'a':
        add_default_servers = true;
        break;
      case 'B':
      case 'S':
        break;
      case 'b':
        dumb_mode = 1;
        use_input = 0;
        background = 1;
        break;
      case 'c':
        malloc_strcpy(&default_channel, optarg);
        break;
      case 'd':
        dumb_mode = 1;
        break;
      case 'H':
        vhost = optarg;
        break;
      case 'l':
      case 'L':
        malloc_strcpy(&zelkrc_file, optarg);
        break;
      case 'n':
        set_nickname(optarg);
        nickname_given = true;
        break;
      case 'p':
        irc_port = static_cast<int>(strtol(optarg, nullptr, 10));
        break;
      case 'q':
        quick_startup = 1;
        break;
      case 's':
        dont_connect = 1;
        break;
      case 'v':
        print_version();
      case 'x':
        x_debug = 0x0FFFFFFF;
        break;
      case 'z':
        set_var_value(DEFAULT_USERNAME_VAR, optarg, 0);
        break;
      default:
        usage();
    }
  }

  // The first word is the nickname, unless -n named it or the word can only be a server: a
  // nickname never holds a '.' or a ':'. Every other word is a server description.
  for (int i = optind; i < count; i++) {
    char *arg = args[i];
    if (!*arg) continue;
    if (i == optind && !nickname_given && !strpbrk(arg, ".:")) {
      set_nickname(arg);
    } else {
      add_servers(arg, nullptr);
      hide_argument_passwords(words, arg);
    }
  }
  if (!*nickname) set_nickname(nonull(get_string_var(DEFAULT_USERNAME_VAR)));

  if (!use_input) {
    if (quick_startup) {
      fputs("Cannot use -b and -q at the same time\n", stderr);
      exit(1);
    }
    if (dont_connect) {
      fputs("Cannot use -b and -s at the same time\n", stderr);
      exit(1);
    }
  }

  char typed[sizeof nickname];
  memcpy(typed, nickname, sizeof typed);
  if (!check_nickname(nickname, 1)) {
    fprintf(stderr, "Invalid nickname: [%s]\n", typed);
    fputs("Please restart ZELK with a valid nickname\n", stderr);
    exit(1);
  }
  if (const char *servers = getenv("IRCSERVER")) add_servers(servers, nullptr);
  if (server_list_size() == 0 || add_default_servers) read_default_server_file();
  if (server_list_size() == 0) add_servers(kDefaultServers, nullptr);

  if (vhost) {
    char *report = switch_hostname(vhost);
    fprintf(stderr, "%s\n", report);
    new_free(&report);
  }
  if (!LocalIPv4HostName && !LocalIPv6HostName) {
    if (gethostname(hostname, 80) || !*hostname) {
      fputs("I don't know what your hostname is and I can't do much without it.\n", stderr);
      exit(1);
    }
    hostname[80] = 0;
  }
}

void load_ircrc() {
  if (startup_file || quick_startup) return;
  if (zelkrc_file && !access(zelkrc_file, R_OK))
    malloc_strcpy(&startup_file, zelkrc_file);
  else if (ircrc_file && !access(ircrc_file, R_OK))
    malloc_strcpy(&startup_file, ircrc_file);
  else
    malloc_strcpy(&startup_file, "global");

  char *file = nullptr;
  malloc_strcpy(&file, startup_file);
  load("LOAD", file, "");
  new_free(&file);
}

// ---- Start-up -----------------------------------------------------------------------------------

namespace {

// The signal layer's wake-up pipe ends the wait for a signal that arrives just before it; the
// byte itself means nothing.
void drain_signal_wake(int fd) {
  char discard[64];
  while (dgets(fd, discard, sizeof discard - 1, -1) > 0) {
  }
}

// With -b the parent reports the child and leaves at once; the child is the client.
void go_background() {
  if (use_input) {
    fprintf(stderr, "Process [%d]", static_cast<int>(getpid()));
    fputc('\n', stderr);
    dumb_mode = 0;
    return;
  }
  pid_t child = fork();
  if (child < 0) {
    fprintf(stderr, "Could not fork a child process: %s\n", strerror(errno));
    _exit(1);
  }
  if (child > 0) {
    fprintf(stderr, "Process [%d] running in background\n", static_cast<int>(child));
    _exit(0);
  }
}

void install_signals() {
  init_signals();
  init_signal_names();
  new_open(signals_wake_fd(), drain_signal_wake, kIoRead, 1, -1);
  my_signal(SIGSEGV, coredump);
  my_signal(SIGBUS, coredump);
  my_signal(SIGQUIT, SIG_IGN);
  my_signal(SIGHUP, sig_irc_exit);
  my_signal(SIGTERM, sig_irc_exit);
  set_interrupting_signal(SIGHUP);
  set_interrupting_signal(SIGTERM);
  set_fatal_signal(SIGHUP, write_closing_lines);
  set_fatal_signal(SIGTERM, write_closing_lines);
  set_interrupting_signal(SIGINT);
  my_signal(SIGPIPE, SIG_IGN);
  my_signal(SIGCHLD, child_reap);
  my_signal(SIGINT, cntl_c);
  my_signal(SIGALRM, nothing);
  my_signal(SIGUSR1, sig_user1);
  my_signal(SIGUSR2, sig_user2);
}

void start_screen() {
  if (!dumb_mode && init_screen() == 0) {
    my_signal(SIGCONT, [](int) {
      if (term_cont) term_cont();
    });
    my_signal(SIGWINCH, sig_refresh_screen);
    init_variables_stage2();
    permit_status_update(1);
    build_status(nullptr);
    update_input(-1, 1);
    return;
  }
  if (background) {
    my_signal(SIGHUP, SIG_IGN);
    if (!freopen("/dev/null", "w", stdout)) syserr(-1, "freopen(/dev/null): %s", strerror(errno));
  }
  dumb_mode = 1;
  create_new_screen();
  new_window(main_screen);
  init_variables_stage2();
  build_status(nullptr);
}

void run_startup_statements() {
  init_termkeys();
  make_local_stack("TOP");
  // The scripts' rule keeps its CP437 default: a script file in UTF-8 is never recoded, and one
  // that is not UTF-8 needs an encoding that gives every byte a character (UTF-8 gives none).
  parse_statement("ALIAS purge {foreach $0 ii {purge $0.$ii};^ASSIGN -ii;^ASSIGN -$0}", 0, nullptr);
  load_ircrc();
  init_input();
  parse_statement("ENCODING CONSOLE UTF-8", 0, nullptr);
}

}  // namespace

int zelk_engine_main(int argc, char **argv) {
  // Flushed once per pass of the main loop: a flood's lines go out in a few large writes.
  static char stdout_buffer[64 * 1024];
  engine_thread_id = pthread_self();
  engine_thread_known = true;

  setlocale(LC_ALL, "");
  // Numbers are read and written the same way whatever the user's locale.
  setlocale(LC_NUMERIC, "C");
  create_utf8_locale();
  setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
  timer_clock(&now);
  start_time = now;

  init_levels();
  init_transforms();
  init_recodings();
  init_variables_stage1();
  parse_args(argc, argv);

  init_binds();
  init_keys();
  init_commands();
  init_functions();
  init_expandos();
  init_newio();
  init_ctcp();

  fprintf(stderr, "ZELK Version 5 -- %s\n", ridiculous_version_name);
  fputs("zelk: written by the zelk developers\n", stderr);
  fprintf(stderr, "Version (%s), Commit Id (%lu) -- Date (%s)\n", irc_version, commit_id,
          internal_version);
  fprintf(stderr, "%s\n", compile_info);
  // The version built against: the library itself is loaded only when TLS or a cipher needs it.
  fprintf(stderr, "OpenSSL version: %#8.8lx\n", static_cast<unsigned long>(OPENSSL_VERSION_NUMBER));
  go_background();

  install_signals();
  real_message_from(nullptr, LEVEL_OTHER, __FILE_NAME__, __LINE__);
  start_screen();
  run_startup_statements();

  if (dont_connect)
    display_server_list();
  else
    set_window_server(0, 0);
  window_check_servers();

  timer_clock(&now);
  idle_time = now;
  reset_system_timers();

  // A panic abandons the whole nest of passes and comes back here; the loop then goes on.
  for (;;) {
    bool panicked = !panic_recovery_point([] {
      for (;;) {
        io("main");
        system_exception = 0;
      }
    });
    if (panicked) system_reset = 1;
  }
}

// ---- Exit ---------------------------------------------------------------------------------------

void irc_exit(int really_quit, const char *format, ...) {
  if (dead == 1) exit(1);
  if (dead == 2) _exit(1);
  if (dead > 2) kill(getpid(), SIGKILL);
  dead++;

  if (!really_quit) {
    my_signal(SIGABRT, SIG_DFL);
    kill(getpid(), SIGABRT);
    kill(getpid(), SIGQUIT);
    exit(1);
  }

  close_all_dcc();
  char reason[2048] = "Default";
  if (format) {
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
  }
  do_hook(kHookExit, "%s", reason);
  close_all_servers(reason);
  // The servers take the QUIT and close; an exit a signal asked for may not wait long for them.
  quit_wait_finish(exit_by_signal ? kSignalExitQuitWait : kQuitWaitSeconds);

  builtin_variable off = {nullptr, 0};
  logger(&off);
  close_all_logfiles();
  get_child_exit(-1);
  clean_up_processes();
  close_all_dbms();

  if (!dumb_mode) {
    cursor_to_input();
    if (term_cr) term_cr();
    if (term_clreol) term_clreol();
    if (term_reset) term_reset();
  }

  int old_display = swap_window_display(0);
  remove_channel(nullptr, 0);
  builtin_variable no_lastlog = {nullptr, 0};
  set_lastlog_size(&no_lastlog);
  delete_all_windows();
  destroy_server_list();
  remove_bindings();
  flush_on_hooks();
  flush_all_symbols();
  swap_window_display(old_display);

  fputc('\r', stdout);
  fflush(stdout);
  // The window goes first: the exit handlers free what its thread would still paint from.
  if (pm_stop_front_end) pm_stop_front_end();
  exit(0);
}

// ---- Signal functions ---------------------------------------------------------------------------

// A fault while the client is already exiting, or on the front end's thread (where the engine's
// state is not this thread's to tear down), ends the process by the fault's default action: a
// second irc_exit would run the exit routine twice, or on two threads at once.
void coredump(int) {
  if (segv_recurse++) exit(1);
  bool may_exit = !dead && on_engine_thread();
  if (!dead) {
    if (term_reset) term_reset();
    static const char kFrame[] =
        "* * * * * * * * * * * * * * * * * * * * * * * * * * * * * * * *\n";
    fputs("\n\n\n", stderr);
    fputs(kFrame, stderr);
    fputs("\tZELK has trapped a critical protection error.\n", stderr);
    fputs("\tThis is probably due to a bug in the program.\n", stderr);
    fputs("\n", stderr);
    fputs("\tIf you can, please fill in the bug report form of the Quend\n", stderr);
    fputs("\tdistribution; otherwise tell your local IRC administrator.\n", stderr);
    fputs("\n", stderr);
    fprintf(stderr, "\tThis version of ZELK is --->[%s (%lu)]\n", irc_version, commit_id);
    fprintf(stderr, "\tThe date of release is  --->[%s]\n", internal_version);
    fputs("\n", stderr);
    fputs("\tThe program will now terminate.\n", stderr);
    fputs(kFrame, stderr);
    fflush(stdout);
    panic_dump_call_stack();
    while (x_debug & kXdebugCrash) sleep(1);
  }
  if (!may_exit) return;
  irc_exit((x_debug & kXdebugCrash) ? 0 : 1, "Hmmm. %s (%lu) has another bug.  Go figure...",
           irc_version, commit_id);
}

void sig_irc_exit(int) {
  exit_by_signal = true;
  irc_exit(1, nullptr);
}

void cntl_c(int) {
  cntl_c_hit++;
  if (cntl_c_hit >= 5)
    irc_exit(1, "User pressed ^C five times.");
  else if (cntl_c_hit > 1)
    kill(getpid(), SIGUSR2);
}

void child_reap(int) {
  dead_children_processes = 1;
}

void nothing(int) {}

void sig_user1(int) {
  say("Got SIGUSR1, closing DCC connections and EXECed processes");
  close_all_dcc();
  clean_up_processes();
}

void sig_user2(int) {
  system_exception++;
}

// ---- The quit prompt ----------------------------------------------------------------------------

void irc_quit(uint32_t, char *) {
  if (in_it) return;
  in_it = 1;
  add_wait_prompt("Do you really want to quit? ", quit_response, "", 1, 1);
  in_it = 0;
}

void quit_response(char *, const char *line) {
  size_t len = line ? strlen(line) : 0;
  if (len && !my_strnicmp(line, "yes", len)) irc_exit(1, nullptr);
}
