// The engine's command line, environment, exit routine and quit prompt.
#include "irc.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "alloc.h"
#include "server.h"
#include "serverctl.h"
#include "vars.h"
#include "xdebug.h"

namespace {

// SetUp unsets these so that the shell running the tests cannot decide a result. The Environment
// test sets names from this list too, so a name it sets that is neither here nor reset by SetUp
// would leak into later cases. HOME is absent because SetUp gives it a fixed value each time.
const char *const kClearedEnvironment[] = {
    "IRCNICK", "IRCUSER", "IRCNAME",  "NAME",    "REALNAME", "IRCPORT",   "ZELKRC",
    "IRCRC",   "IRCLIB",  "IRCUMODE", "IRCPATH", "IRCHOST",  "IRCSERVER",
};

// A std::string cannot be built from a null pointer, so an unset global or variable becomes a
// visible word and the comparison fails instead of crashing.
std::string text(const char *value) {
  return value ? value : "<null>";
}

class ParseArgsTest : public testing::Test {
 protected:
  // parse_args leaves its results in globals, so the looping tests call this again before each
  // case as well as having gtest run it. It must stay repeatable. It does not empty the server
  // list, which is why tests look at the last entry.
  void SetUp() override {
    // The variable table lasts for the whole process, so it is built here just when no earlier
    // test has done so.
    if (!is_var_builtin("DEFAULT_USERNAME")) init_variables_stage1();
    for (const char *name : kClearedEnvironment) unsetenv(name);
    setenv("HOME", "/home/tester", 1);
    setenv("IRCUSER", "tester", 1);
    dumb_mode = quick_startup = dont_connect = background = 0;
    use_input = 1;
    irc_port = 6667;
    x_debug = 0;
    // The -c and IRCUMODE cases leave strings in these two globals, and the next case must not
    // inherit them.
    new_free(&default_channel);
    new_free(&send_umode);
  }

  // Runs parse_args on "zelk" followed by args.
  void parse(std::vector<std::string> args) {
    // The program name goes in before any address is taken, since inserting can move the strings
    // and leave argv dangling. The pointers refer to this call's own copy of args, which is gone
    // on return, so a test that inspects argv afterwards has to build its own.
    args.insert(args.begin(), "zelk");
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    parse_args(static_cast<int>(args.size()), argv.data());
  }
};

TEST_F(ParseArgsTest, Options) {
  const std::string long_nick(40, 'n');
  struct Case {
    std::vector<std::string> args;
    // A function, not a value, because the global has to be read after parse has run, long after
    // the table is built.
    std::function<std::string()> field;
    std::string expected;
  };
  // A nickname of 40 characters is cut to 30, not refused. One argument holding blanks or a tab is
  // split like several: "-S -n joe<TAB>irc.example.net" gives joe. For -d the two digits read
  // dumb_mode 1, use_input 1, so input stays on.
  const Case cases[] = {
      {{}, [] { return std::string(nickname); }, "tester"},
      {{"-n", long_nick}, [] { return std::string(nickname); }, std::string(30, 'n')},
      {{"bob"}, [] { return std::string(nickname); }, "bob"},
      {{"irc.example.net"}, [] { return std::string(nickname); }, "tester"},
      {{"bob", "irc.example.net"}, [] { return std::string(nickname); }, "bob"},
      {{"-S -n joe\tirc.example.net"}, [] { return std::string(nickname); }, "joe"},
      {{"-z", "zed"}, [] { return text(get_string_var(DEFAULT_USERNAME_VAR)); }, "zed"},
      {{"-z", "zed"}, [] { return std::string(nickname); }, "zed"},
      {{"-c", "#chan"}, [] { return text(default_channel); }, "#chan"},
      {{"-p", "7000"}, [] { return std::to_string(irc_port); }, "7000"},
      {{"-l", "/tmp/one"}, [] { return text(zelkrc_file); }, "/tmp/one"},
      {{"-L", "/tmp/two"}, [] { return text(zelkrc_file); }, "/tmp/two"},
      {{"-q"}, [] { return std::to_string(quick_startup); }, "1"},
      {{"-s"}, [] { return std::to_string(dont_connect); }, "1"},
      {{"-x"}, [] { return std::to_string(x_debug); }, std::to_string(0x0FFFFFFF)},
      {{"-d"}, [] { return std::to_string(dumb_mode) + std::to_string(use_input); }, "11"},
      {{"-b"},
       [] {
         // The digits are dumb_mode, use_input and background in that order: "101" means that -b,
         // unlike -d, turns input off.
         return std::to_string(dumb_mode) + std::to_string(use_input) + std::to_string(background);
       },
       "101"},
      {{"-a", "-B", "-S"}, [] { return std::string(nickname); }, "tester"},
  };
  for (const Case &c : cases) {
    // Without this, irc_port would still be 7000 in the rows after -p.
    SetUp();
    std::string joined;
    for (const std::string &arg : c.args) joined += arg + " ";
    SCOPED_TRACE(joined);
    parse(c.args);
    EXPECT_EQ(c.field(), c.expected);
  }
}

// A word holding a ':' or a '.' is a server, and after -n so is every word; the server list
// then ends with it.
TEST_F(ParseArgsTest, ServerWordsAreNeverTakenForTheNickname) {
  struct Case {
    std::vector<std::string> args;
    const char *nick;
    const char *last_server;
  };
  // Without -n the first plain word is the nickname and the second a server, as in "bob
  // otherhost". Brackets keep the colons of an IPv6 address apart from the port, and the stored
  // name drops them: [::1]:6667 gives ::1.
  const Case cases[] = {
      {{"-n", "joe", "localhost:6697"}, "joe", "localhost"},
      {{"localhost:6697"}, "tester", "localhost"},
      {{"-n", "joe", "srvhost"}, "joe", "srvhost"},
      {{"bob", "otherhost"}, "bob", "otherhost"},
      {{"[::1]:6667"}, "tester", "::1"},
  };
  for (const Case &c : cases) {
    SetUp();
    SCOPED_TRACE(c.args.back());
    parse(c.args);
    EXPECT_EQ(std::string(nickname), c.nick);
    // This must be an ASSERT: with an empty list the next line would ask for index -1.
    ASSERT_GT(server_list_size(), 0);
    EXPECT_EQ(std::string(get_server_name(server_list_size() - 1)), c.last_server);
  }
}

// Once parsed, the passwords of the server words are overwritten in argv itself (which the
// process listing shows), and the servers keep them.
TEST_F(ParseArgsTest, ServerPasswordsAreOverwrittenInArgv) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shown;  // argv afterwards
    const char *password;            // of the last server
  };
  // The mask has the password's own length, six stars for "secret" and two for "s3", while port
  // and nickname stay readable. One argument may carry several servers, and each password in it is
  // masked.
  const Case cases[] = {
      {{"-n", "joe", "p1.example.net:6667:secret"},
       {"-n", "joe", "p1.example.net:6667:******"},
       "secret"},
      {{"bob", "p2.example.net:6667:secret:nick"},
       {"bob", "p2.example.net:6667:******:nick"},
       "secret"},
      {{"H=p3.example.net:PA=s3:N=al"}, {"H=p3.example.net:PA=**:N=al"}, "s3"},
      {{"bob", "p4.example.net:1:one p5.example.net:2:two"},
       {"bob", "p4.example.net:1:*** p5.example.net:2:***"},
       "two"},
      {{"-S -n joe p6.example.net:6667:secret"},
       {"-S -n joe p6.example.net:6667:******"},
       "secret"},
      {{"p7.example.net:6667"}, {"p7.example.net:6667"}, ""},
  };
  for (const Case &c : cases) {
    SetUp();
    SCOPED_TRACE(c.args.back());
    // The parse helper cannot serve here, because its strings no longer exist once it returns and
    // this test reads argv afterwards.
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "zelk");
    std::vector<char *> argv;
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    parse_args(static_cast<int>(args.size()), argv.data());
    std::vector<std::string> shown;
    // Copying starts after the program name and goes through argv as a C string, so a terminator
    // written in place of a star would shorten the text and fail the comparison.
    for (size_t i = 1; i < args.size(); i++) shown.emplace_back(argv[i]);
    EXPECT_EQ(shown, c.shown);
    // Server numbers start at 0: with three servers in the list the query is "GET 2 PASSWORD".
    std::string query = "GET " + std::to_string(server_list_size() - 1) + " PASSWORD";
    char *password = serverctl(query.data());
    EXPECT_STREQ(password, c.password);
    // The reply belongs to the caller and has to be released here.
    new_free(&password);
  }
}

TEST_F(ParseArgsTest, Environment) {
  struct Case {
    const char *name;
    const char *value;
    std::function<std::string()> field;
    std::string expected;
  };
  // IRCLIB gains a trailing slash, and the load path then adds "/script" to that, hence the double
  // slash in "/opt/zelk//script". IRCPATH replaces the whole default load path instead of adding
  // to it.
  const Case cases[] = {
      {"HOME", "/home/tester", [] { return text(zelkrc_file); }, "/home/tester/.zelkrc"},
      {"HOME", "/home/tester", [] { return text(ircrc_file); }, "/home/tester/.ircrc"},
      {"HOME", "/home/tester", [] { return text(my_path); }, "/home/tester"},
      {"ZELKRC", "/etc/z.rc", [] { return text(zelkrc_file); }, "/etc/z.rc"},
      {"IRCRC", "/etc/i.rc", [] { return text(ircrc_file); }, "/etc/i.rc"},
      {"IRCNICK", "envnick", [] { return std::string(nickname); }, "envnick"},
      {"IRCPORT", "6697", [] { return std::to_string(irc_port); }, "6697"},
      {"IRCUMODE", "+iw", [] { return text(send_umode); }, "+iw"},
      {"IRCNAME", "Real Person", [] { return text(get_string_var(DEFAULT_REALNAME_VAR)); },
       "Real Person"},
      {"REALNAME", "Other Person", [] { return text(get_string_var(DEFAULT_REALNAME_VAR)); },
       "Other Person"},
      {"IRCLIB", "/opt/zelk", [] { return text(irc_lib); }, "/opt/zelk/"},
      {"IRCLIB", "/opt/zelk", [] { return text(get_string_var(LOAD_PATH_VAR)); },
       "~/.zelk:~/.irc:/opt/zelk//script:."},
      {"IRCPATH", "/a:/b", [] { return text(get_string_var(LOAD_PATH_VAR)); }, "/a:/b"},
  };
  for (const Case &c : cases) {
    SetUp();
    SCOPED_TRACE(c.name);
    // This has to follow SetUp, which would unset the variable again. The last argument allows
    // overwriting, which HOME needs since it already has a value.
    setenv(c.name, c.value, 1);
    parse({});
    EXPECT_EQ(c.field(), c.expected);
  }
}

TEST_F(ParseArgsTest, LibraryDirectoryIsTheExecutablesWithoutIrclib) {
  parse({});
  char path[1024];
  // readlink writes no terminator and returns -1 on failure, so the length is checked first and
  // then used to build the string.
  ssize_t len = readlink("/proc/self/exe", path, sizeof path - 1);
  ASSERT_GT(len, 0);
  std::string exe(path, len);
  // An executable at /build/irc_test gives "/build", without the trailing slash that an IRCLIB
  // value receives.
  EXPECT_EQ(text(irc_lib), exe.substr(0, exe.rfind('/')));
}

// EXPECT_EXIT takes a regular expression, and the messages are full of brackets: unquoted,
// "[9lives]" would match a single character out of that set.
std::string regex_quote(const std::string &text) {
  std::string out;
  for (char ch : text) {
    if (strchr("\\^$.|?*+()[]{}", ch)) out += '\\';
    out += ch;
  }
  return out;
}

// A usage line: padded with blanks to `width` characters, then a newline.
std::string padded(const char *line, size_t width) {
  // The line must not be longer than width, because the subtraction is unsigned and would wrap.
  // The first usage line has 47 characters, so it gets 23 blanks; a tab counts as one character.
  std::string out = line;
  out.append(width - out.size(), ' ');
  return out + "\n";
}

TEST_F(ParseArgsTest, RefusalsExitWithTheirMessages) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // The message may match anywhere in the output, so each -h row checks a few neighbouring lines
  // of the same usage text. Asking for help exits with 1, just as an unknown switch does.
  const Case cases[] = {
      {{"-b", "-q"}, 1, "Cannot use -b and -q at the same time\n"},
      {{"-b", "-s"}, 1, "Cannot use -b and -s at the same time\n"},
      {{"-n", "9lives"},
       1,
       "Invalid nickname: [9lives]\nPlease restart ZELK with a valid nickname\n"},
      {{"-h"},
       1,
       padded("Usage: zelk [switches] [nickname] [server list]", 70) +
           padded("  The [nickname] can be up to 30 characters long", 70)},
      {{"-h"},
       1,
       padded("  The [switches] are zero or more of the following:", 70) +
           padded("      -a\tThe [server list] adds to default server list", 69)},
      {{"-h"}, 1, padded("      -H <host>\tUse a virtual host instead of default hostname\t", 69)},
      {{"-h"},
       1,
       padded("      -p <port>\tThe program will use <port> as the default portnum", 69) +
           padded("      -z <user>\tThe program will use <user> as your default username", 69)},
      {{"-y"}, 1, "Usage: zelk [switches]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0]);
    // The parse runs in a child process, so its exit does not end the test and its changes to
    // globals never reach the next case.
    EXPECT_EXIT(parse(c.args), testing::ExitedWithCode(c.status), regex_quote(c.message));
  }
}

TEST_F(ParseArgsTest, VersionGoesToStandardOutputAndExitsZero) {
  auto version = [this] {
    dup2(2, 1);  // the death test matches what reaches standard error
    parse({"-v"});
  };
  // The known text is quoted, but the ".*" after it is a live pattern that lets the compile
  // metadata vary.
  EXPECT_EXIT(version(), testing::ExitedWithCode(0),
              regex_quote("Quend ZELK5-3.0.3 (Commit id: 2170) (Date of release: 20250227) (git: "
                          "vintrel)\n\rCompile metadata: ") +
                  ".*Configure options: --host=i686-pc-os2-emx");
}

// The whole start-up, the loop and the exit on a terminate signal. Run in a fresh process: start-up
// sets up tables that other tests of this binary have set up already.
TEST(EngineMain, StartsRunsTheLoopAndExitsOnTerminate) {
  // This style runs the test binary again for the child instead of just forking, which is what
  // makes the process fresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    setenv("HOME", "/home/tester", 1);
    setenv("IRCUSER", "tester", 1);
    // The thread has to start first, since the engine call below holds this one until exit. The
    // delay leaves time for start-up: a SIGTERM arriving before a handler is in place would kill
    // the process, and that does not count as exit code 0.
    std::thread([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      kill(getpid(), SIGTERM);
    }).detach();
    // argv needs writable characters, so these are arrays and not literals. The -s switch keeps
    // the client from connecting.
    char arg0[] = "zelk", arg1[] = "-s";
    char *argv[] = {arg0, arg1, nullptr};
    zelk_engine_main(2, argv);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(0),
              "ZELK Version 5 -- .*\nVersion \\(ZELK5-3\\.0\\.3\\), Commit Id \\(2170\\) -- "
              "Date \\(20250227\\)\n.*OpenSSL version: 0x[0-9a-f]{8}\nProcess \\[[0-9]+\\]\n");
}

// A start-up script that never ends: a terminate or hang-up signal still ends the client within
// a second, through the exit routine, which closes the session log. ^C interrupts the loop, and
// the main loop then runs the timer that ends the client.
TEST(EngineMain, ASignalEndsAnEndlessLoop) {
  // The child is a fresh run of the binary: it names the files by its parent's pid.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child passes getppid() and the parent getpid(), so both reach the same path: parent 4000
  // with SIGTERM (15) gives /tmp/zelk-loop-4000-15.
  auto dir_of = [](pid_t parent, int sig) {
    return "/tmp/zelk-loop-" + std::to_string(parent) + "-" + std::to_string(sig);
  };
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    auto run = [&] {
      std::string dir = dir_of(getppid(), sig), script = dir + "/startup.zs";
      std::filesystem::create_directories(dir);
      // The temporary stream closes at the end of this statement, so the script is complete on
      // disk before the engine reads it. The timer line must precede the loop, as nothing after
      // the loop would be reached.
      std::ofstream(script) << "set logfile " << dir
                            << "/session.log\nset log on\ntimer 0 exit\nwhile (1) {}\n";
      setenv("HOME", dir.c_str(), 1);
      setenv("IRCUSER", "tester", 1);
      std::thread([sig] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        kill(getpid(), sig);
        // The thread doubles as a watchdog: status 3 fails the expectation, so a stuck loop cannot
        // hang the tests.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        _exit(3);  // the loop held on
      }).detach();
      std::string arg0 = "zelk", arg1 = "-s", arg2 = "-l";
      char *argv[] = {arg0.data(), arg1.data(), arg2.data(), script.data(), nullptr};
      zelk_engine_main(4, argv);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "") << sig;
    std::string dir = dir_of(getpid(), sig);
    std::ifstream in(dir + "/session.log");
    std::string line, last;
    while (std::getline(in, line)) last = line;
    // Exit code 0 alone would not show that the log was closed. Searching backwards from position
    // 0 tests for a prefix, and a missing log leaves last empty, which fails too.
    EXPECT_EQ(last.rfind("IRC log ended ", 0), 0u) << sig << ": " << last;
    std::filesystem::remove_all(dir);
  }
}

// The first argument of irc_exit is not the exit status: the same 1 ends with 0 normally and with
// 1 once dead is set. That assignment sits inside the statement, so it happens in the child alone.
TEST(IrcExit, OrderlyExitAndReentry) {
  dumb_mode = 1;
  EXPECT_EXIT(irc_exit(1, "bye %d", 1), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        dead = 1;
        irc_exit(1, nullptr);
      },
      testing::ExitedWithCode(1), "");
}

TEST(IrcExit, CrashNoticeThenOrderlyExit) {
  dumb_mode = 1;
  // The handler is called directly, without a real fault. ExitedWithCode also proves that the
  // process left by exiting and was not killed by the signal.
  EXPECT_EXIT(coredump(SIGSEGV), testing::ExitedWithCode(0),
              "ZELK has trapped a critical protection error\\..*This version of ZELK is "
              "--->\\[ZELK5-3\\.0\\.3 \\(2170\\)\\].*The date of release is  --->\\[20250227\\]");
}

TEST(QuitPrompt, AnyPrefixOfYesQuits) {
  dumb_mode = 1;
  // Case does not matter, and each of these is a leading part of "yes" or the whole word.
  for (const char *yes : {"y", "Ye", "YES"})
    EXPECT_EXIT(quit_response(nullptr, yes), testing::ExitedWithCode(0), "") << yes;
  // These calls run in the test process itself, so a wrong quit would end the whole binary. "yess"
  // is longer than the word, and the empty answer counts as a no although it is formally a prefix.
  for (const char *no : {"", "yess", "no"}) quit_response(nullptr, no);  // and nothing happens
  SUCCEED();
}

}  // namespace
