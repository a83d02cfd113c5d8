// Child processes: real /bin/sh commands started with typed EXEC lines and served by the engine's
// main loop; what reaches the window, the server and the process, the messages, the flags,
// $execctl(), WAIT %proc, and that no child is left behind.
#include "exec.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "commands.h"
#include "display_line.h"
#include "display_list.h"
#include "dstring.h"
#include "functions.h"
#include "hook.h"
#include "irc.h"
#include "irc_peer.h"
#include "levels.h"
#include "mainloop.h"
#include "newio.h"
#include "output_context.h"
#include "pm_test_window.h"
#include "screen.h"
#include "server.h"
#include "server_fixture.h"
#include "server_session.h"
#include "signal_names.h"
#include "signals.h"
#include "statement.h"
#include "timer.h"
#include "vars.h"
#include "wait_commands.h"
#include "window.h"

namespace {

// Registered in SetUp() for signals_wake_fd(). It reads the waiting bytes and throws them away,
// because only their arrival matters; left unread, they would keep the descriptor readable and the
// loop would keep turning on them.
void drain_wake(int fd) {
  char discard[64];
  while (dgets(fd, discard, sizeof discard - 1, -1) > 0) {
  }
}

// Does no work itself: SetUp() repeats it every 0.02 seconds only so that a pass of the loop does
// not wait for long.
int tick(void *) {
  return 0;
}

// Passes execctl() a writable copy, since it takes a non-const pointer. The result belongs to the
// caller, so it is copied into a std::string before new_free() releases it.
std::string ctl(const std::string &input) {
  std::string buffer = input;
  char *result = execctl(buffer.data());
  std::string text = result;
  new_free(&result);
  return text;
}

// The children of this process that still exist, zombies included; with `programs`, only those
// that are running a program of their own (exec done, not yet ended).
std::vector<pid_t> children(bool programs) {
  std::vector<pid_t> pids;
  // A forked child keeps our name until its exec succeeds, so this name is compared below to tell
  // a child that is still our own image from one running a program.
  std::ifstream own("/proc/self/comm");
  std::string me;
  std::getline(own, me);
  DIR *dir = opendir("/proc");
  while (dirent *entry = readdir(dir)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string text;
    // Entries that are not processes mostly have no stat file, and a process may end between
    // readdir() and the open. "." does open, as /proc/stat, but its first line has no parentheses
    // and is skipped two lines below.
    if (!std::getline(stat, text)) continue;
    // The name in stat may itself hold blanks and parentheses, so the fields are counted from the
    // last ')'. In "12 (a) b) S 7 ..." the text from close + 2 is "S 7 ...", which gives state S
    // and parent 7.
    size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string state, ppid;
    fields >> state >> ppid;
    if (ppid != std::to_string(getpid())) continue;
    // A zombie still has an entry and the name of its program, so the state has to be tested as
    // well as the name.
    if (programs && (state == "Z" || text.substr(open + 1, close - open - 1) == me)) continue;
    pids.push_back(std::stoi(entry->d_name));
  }
  closedir(dir);
  return pids;
}

// Zombies count too, so zero means that each child has been reaped and not merely that it has
// ended.
int count_children() {
  return static_cast<int>(children(false).size());
}

// The descriptors the process has open, as the numbers /proc lists, joined by blanks.
std::string descriptors_of(pid_t pid) {
  std::vector<int> fds;
  DIR *dir = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  // This text can never equal "0 1 2", so a test waiting for that list goes on waiting and then
  // shows "gone" in its failure message.
  if (!dir) return "gone";
  while (dirent *entry = readdir(dir))
    if (entry->d_name[0] != '.') fds.push_back(std::stoi(entry->d_name));
  closedir(dir);
  // Sorted as numbers, because readdir() promises no order and as text 10 would come before 2.
  std::sort(fds.begin(), fds.end());
  std::string text;
  for (int fd : fds) text += (text.empty() ? "" : " ") + std::to_string(fd);
  return text;
}

// Gives each test a connected server on a socket pair, a current window on the main screen and a
// served SIGCHLD. A test types lines with type(), lets the loop work with pump() or run(), then
// compares new_lines() and sent(), which both hand out only what came since their last call. The
// engine's state is process-wide, so TearDown() must end every process and put settings back for
// the next test.
class ExecTest : public testing::Test {
 protected:
  void SetUp() override {
    init_levels();
    init_variables_stage1();
    // The engine's tables, signal setup and wake descriptor belong to the whole test process, so
    // only the first test sets them up; the rest of SetUp() runs for each test.
    static bool once = false;
    if (!once) {
      init_commands();
      init_functions();
      init_signal_names();
      irc_peer_init_engine();
      init_signals();
      new_open(signals_wake_fd(), drain_wake, kIoRead, 1, -1);
      once = true;
    }
    my_signal(SIGCHLD, child_reap);
    // With SIGPIPE ignored, writing to a pipe whose reader is gone returns an error instead of
    // killing the test process. AFailedWriteIsAFailure depends on it.
    my_signal(SIGPIPE, SIG_IGN);
    const char *banner = get_string_var(BANNER_VAR);
    // Kept as a copy, with a null banner stored as empty text; TearDown() turns empty text back
    // into null.
    saved_banner_ = banner ? banner : "";
    set_var_value(BANNER_VAR, nullptr, 0);
    // A repeating timer bounds every wait of the loop, so a lost wake-up only slows a test.
    add_timer(0, "exec_test_tick", 0.02, -1, tick, nullptr, nullptr, kGeneralTimer, -1, 0, 0);

    server_ = str_to_newserv("irc.exec.test:6667");
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair_), 0);
    // Our end must not block: sent() reads until read() returns nothing more, and on a blocking
    // socket that last read would hang the test.
    fcntl(pair_[1], F_SETFL, O_NONBLOCK);
    get_server(server_)->des = pair_[0];
    accept_server_nickname(server_, "me");
    set_server_state(server_, SERVER_ACTIVE);  // connected: the loop's server check leaves it be
    from_server = server_;

    // The main loop makes a window of a screen current on every pass: the windows are on the
    // main screen, drawn into the test window's grid.
    saved_dumb_mode_ = dumb_mode;
    dumb_mode = 0;
    if (main_screen == -1) create_new_screen();
    set_screen_columns(main_screen, 80);
    set_screen_lines(main_screen, 25);
    last_input_screen = main_screen;
    context_ = MESSAGE_FROM(nullptr, LEVEL_OTHER);
    window_ = new_window(main_screen);
    make_window_current_by_refnum(window_);
    set_window_server(window_, server_);
  }

  void TearDown() override {
    // REFNUMS gives a list such as "%0 %3". SIGNAL is called here with the bare number, so the '%'
    // is cut off, and signal 9 cannot be caught or ignored by a stubborn child.
    for (std::istringstream refs(ctl("REFNUMS")); refs;) {
      std::string ref;
      if (!(refs >> ref)) break;
      ctl("SIGNAL " + ref.substr(1) + " 9");
    }
    // Records go away only while the loop is served, so this has to come before the windows and
    // the server that they may still name are removed.
    pump([] { return ctl("REFNUMS").empty(); });
    flush_on_hooks();
    remove_timer("exec_test_tick");
    pop_message_from(context_);
    dead = 1;
    delete_all_windows();
    dead = 0;
    dumb_mode = saved_dumb_mode_;
    reset_test_servers(pair_[0]);
    close(pair_[0]);
    close(pair_[1]);
    // Reset here as well as in the test that sets it, because a failed ASSERT leaves that test
    // before its own reset.
    set_var_value(SHELL_LIMIT_VAR, "0", 0);
    set_var_value(BANNER_VAR, saved_banner_.empty() ? nullptr : saved_banner_.c_str(), 0);
  }

  // Runs a line as if it was typed.
  static void type(const std::string &line) { parse_statement(line.c_str(), 1, nullptr); }

  // Runs passes of the main loop until done() holds; false after five seconds.
  static bool pump(const std::function<bool()> &done) {
    // The time is looked at only between passes, so the limit relies on io() returning, which the
    // tick timer sees to. A condition that already holds runs no pass at all.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      io("exec test");
    }
    return true;
  }

  // Types the line and serves the loop until every process has ended.
  static void run(const std::string &line) {
    type(line);
    EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); })) << line;
  }

  // The newest process's refnum, as text.
  static std::string newest() {
    std::string refs = ctl("REFNUMS");
    size_t blank = refs.rfind(' ');
    // Skips the blank and the '%' of the last entry: "%0 %3" has its blank at 2, and substr(4) is
    // "3"; the single entry "%7" uses substr(1), "7". An empty list would make substr() throw, so
    // take the number right after typing the command, before the loop can remove the record.
    return refs.substr(blank == std::string::npos ? 1 : blank + 2);
  }

  std::vector<std::string> window_lines() const { return lines_of(window_); }

  static std::vector<std::string> lines_of(int window) {
    std::vector<std::string> lines;
    WindowStru *w = get_window_by_refnum_direct(window);
    // display_ip is the end marker of the list, not a line of it, so the walk stops before it.
    for (DisplayStru *line = w->top_of_scrollback; line != w->display_ip; line = line->next) {
      char *plain = normalized_string_to_plain_text(line->line);
      lines.emplace_back(plain);
      new_free(&plain);
    }
    return lines;
  }

  // The window's lines since the last call.
  std::vector<std::string> new_lines() {
    std::vector<std::string> all = window_lines();
    // seen_ is the index of the first line not handed out yet. That holds only while the window
    // keeps all its lines; if any were dropped from the top, the index would point at the wrong
    // place.
    std::vector<std::string> fresh(all.begin() + static_cast<long>(seen_), all.end());
    seen_ = all.size();
    return fresh;
  }

  // Every protocol line sent to the server so far, without CR LF.
  std::vector<std::string> sent() {
    // Reading takes the bytes out of the socket, so a later call returns only what was written
    // after this one. OutputToAnIrcTarget relies on that to see the NOTICE alone.
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(pair_[1], buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<size_t>(n));
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
         start = end + 2)
      lines.push_back(bytes.substr(start, end - start));
    return lines;
  }

  PmTestWindow terminal_{80, 25};
  int saved_dumb_mode_ = 0;
  int server_ = -2;
  int pair_[2] = {-1, -1};
  int context_ = -1;
  int window_ = -1;
  size_t seen_ = 0;
  std::string saved_banner_;
};

using Lines = std::vector<std::string>;

TEST_F(ExecTest, OutputLinesShowInTheWindowAndTheEndIsReported) {
  // The doubled backslashes leave \n in the typed line for the shell's printf to turn into
  // newlines. The end notice quotes the command as typed, with the backslash still in it.
  type("/exec printf 'a\\nb\\n'");
  std::string n = newest();
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  EXPECT_EQ(
      new_lines(),
      (Lines{"a", "b", "Process " + n + " (printf 'a\\nb\\n') terminated with return code 0"}));
}

TEST_F(ExecTest, ExitCodesAndSignalsAreReported) {
  // $$ is the shell's own pid, so the kill commands end the very process the engine started and
  // its wait status carries the signal.
  struct Case {
    const char *command;
    std::string ending;
  } cases[] = {
      {"exit 3", "terminated with return code 3"},
      {"kill -9 $$", "terminated with signal KILL (9)"},
      {"kill -TERM $$", "terminated with signal TERM (15)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    type(std::string("/exec ") + c.command);
    std::string n = newest();
    EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
    EXPECT_EQ(new_lines(), (Lines{"Process " + n + " (" + c.command + ") " + c.ending}));
  }
}

TEST_F(ExecTest, LineCommandsReplaceTheDisplay) {
  // In these lines $* is the output line alone for -LINE and -ERROR, but refnum, signal and return
  // code for -EXIT and -END. So "exit 4" gives "done %d 0 4", where %d stands for the refnum, and
  // $1- leaves "0 0".
  struct Case {
    const char *line;
    Lines shown;
    const char *notice;  // the end notice's command, null when -EXIT replaces it
  } cases[] = {
      {"/exec -line {echo got $*} printf 'x\\ny\\n'", {"got x", "got y"}, "printf 'x\\ny\\n'"},
      {"/exec -error {echo err $*} sh -c 'echo oops >&2'", {"err oops"}, "sh -c 'echo oops >&2'"},
      {"/exec -exit {echo done $*} exit 4", {"done %d 0 4"}, nullptr},
      {"/exec -end {echo first $1-} -end {echo second $1-} true",
       {"first 0 0", "second 0 0"},
       "true"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    type(c.line);
    std::string n = newest();
    EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
    Lines expected = c.shown;
    for (std::string &line : expected)
      if (size_t at = line.find("%d"); at != std::string::npos) line.replace(at, 2, n);
    if (c.notice)
      expected.push_back("Process " + n + " (" + c.notice + ") terminated with return code 0");
    EXPECT_EQ(new_lines(), expected);
  }
}

TEST_F(ExecTest, HooksSeeEachLineAndCanSuppressIt) {
  type("/on ^exec * {echo hooked $*}");
  type("/on ^exec_errors * {echo hooked error $*}");
  type("/on ^exec_exit * {echo hooked exit $*}");
  new_lines();
  type("/exec sh -c 'echo one; echo two >&2; exit 5'");
  std::string n = newest();
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  Lines lines = new_lines();
  // The last line stays out of the sort, so the comparison still proves that the exit hook ran
  // after both output hooks.
  std::sort(lines.begin(), lines.end() - 1);  // the two pipes may be read in either order
  EXPECT_EQ(lines, (Lines{"hooked " + n + " one", "hooked error " + n + " two",
                          "hooked exit " + n + " 0 5"}));
}

TEST_F(ExecTest, ShellLimitStopsTheOutput) {
  set_var_value(SHELL_LIMIT_VAR, "3", 0);
  type("/exec printf '1\\n2\\n3\\n4\\n5\\n'");
  std::string n = newest();
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  Lines lines = new_lines();
  // An ASSERT, because the iterators below reach four lines in and would run past the end of a
  // shorter list.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(
      Lines(lines.begin(), lines.begin() + 4),
      (Lines{"1", "2", "3",
             "Ignoring process " + n + " (reached output limit): printf '1\\n2\\n3\\n4\\n5\\n'"}));
  EXPECT_EQ(lines.size(), 5u);  // and the end notice; nothing more of the output

  // With the variable back at 0, the limit of the next command can come only from its -LIMIT flag.
  set_var_value(SHELL_LIMIT_VAR, "0", 0);
  run("/exec -limit 1 printf 'p\\nq\\n'");
  EXPECT_EQ(new_lines()[0], "p");
}

TEST_F(ExecTest, InputFeedsARunningProcess) {
  type("/exec cat");
  std::string n = newest();
  type("/exec -in %" + n + " hello there");
  EXPECT_TRUE(pump([this] { return window_lines().size() >= 2; }));
  EXPECT_EQ(new_lines(), (Lines{"hello there", "hello there"}));  // the echo, then cat's answer
  EXPECT_EQ(ctl("GET " + n + " LINES_SENT"), "1");

  type("/msg %" + n + " by message");
  // window_lines() counts from the start of the test: two lines were there already, and the
  // message adds its echo and cat's answer, which makes four.
  EXPECT_TRUE(pump([this] { return window_lines().size() >= 4; }));
  new_lines();

  type("/exec -closein %" + n);
  type("/exec -in %" + n + " late");
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  EXPECT_EQ(new_lines(), (Lines{"Cannot send text to -CLOSEd process %" + n,
                                "Process " + n + " (cat) terminated with return code 0"}));
}

// Perl closes its standard input and prints "closed" only afterwards, unbuffered, so once that
// line shows the pipe has no reader left. The sleep keeps the process alive, so that the write
// fails for the closed pipe and not because the process has ended.
TEST_F(ExecTest, AFailedWriteIsAFailure) {
  // (The shell keeps a copy of its standard input even after closing it.)
  type("/exec -direct perl -e \"close STDIN; $| = 1; print qq(closed\\n); sleep 5\"");
  std::string n = newest();
  EXPECT_TRUE(pump([this] { return !window_lines().empty(); }));
  EXPECT_EQ(new_lines(), (Lines{"closed"}));
  EXPECT_EQ(text_to_process(("%" + n).c_str(), "lost", 1), -1);
  EXPECT_EQ(new_lines(), (Lines{"Was unable to write text lost to process %" + n}));
  EXPECT_EQ(ctl("GET " + n + " LINES_SENT"), "0");
}

TEST_F(ExecTest, TheLastLineWithoutANewlineIsShown) {
  // The cases cover output with no newline at all, a rest after a complete line, and the same on
  // standard error. The rest must show before the end notice.
  struct Case {
    const char *command;
    Lines shown;
  } cases[] = {
      {"printf 'no-newline-at-end'", {"no-newline-at-end"}},
      {"printf 'a\\nb'", {"a", "b"}},
      {"sh -c \"printf 'x\\ny' >&2\"", {"x", "y"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.command);
    type(std::string("/exec ") + c.command);
    std::string n = newest();
    EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
    Lines expected = c.shown;
    expected.push_back("Process " + n + " (" + c.command + ") terminated with return code 0");
    EXPECT_EQ(new_lines(), expected);
  }
}

TEST_F(ExecTest, AnOverlongLineComesInPiecesAndWhatFollowsIsKept) {
  run("/exec -line {echo $strlen($*)} -direct perl -e \"print 'x' x 200000, qq(\\nafter\\n)\"");
  // 200000 / 8192 is 24, and 24 * 8192 is 196608, so 24 full pieces are followed by one of 3392
  // characters and then by the 5 of "after".
  Lines expected(200000 / 8192, "8192");
  expected.push_back(std::to_string(200000 % 8192));
  expected.push_back("5");  // "after"
  Lines lines = new_lines();
  ASSERT_GT(lines.size(), expected.size());
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(expected.size())), expected);
  EXPECT_EQ(lines[expected.size()].rfind("Process ", 0), 0u);  // and then only the end notice
}

TEST_F(ExecTest, AChildThatDoesNotReadNeverHoldsTheLoop) {
  type("/exec -name slow sleep 30");
  new_lines();
  // Far more than a pipe holds: what the child has not read waits in the queue.
  std::string text(200, 'x');
  // 1000 lines of 200 characters are about 200,000 bytes, and the loop gets no pass in between, so
  // each call must queue what the pipe will not take and return at once.
  for (int i = 0; i < 1000; i++) ASSERT_EQ(text_to_process("%slow", text.c_str(), 0), 0) << i;
  type("/echo typed-later");
  EXPECT_EQ(new_lines(), (Lines{"typed-later"}));
  // Past the queue's bound text is refused at once, with the usual warning.
  type("/on ^yell \"Was unable to write text yyy*\" {echo refused}");
  new_lines();
  // Each block is a quarter of the bound and the earlier text still waits in the queue, so three
  // blocks fit and the fourth and fifth are refused.
  std::string block(kUnsentBound / 4, 'y');
  int refused = 0;
  for (int i = 0; i < 5; i++)
    if (text_to_process("%slow", block.c_str(), 0) < 0) refused++;
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(new_lines(), (Lines{"refused", "refused"}));
}

TEST_F(ExecTest, QueuedInputReachesTheChildInOrderBeforeItsEnd) {
  // The child reads only after a while, then counts the lines it gets, and those out of order.
  type(
      "/exec -name counter -direct perl -e \"select(undef, undef, undef, 0.3); "
      "while (<STDIN>) { $bad++ if $_ + 0 != $n++ } print $n, qq( ), $bad + 0, qq(\\n)\"");
  new_lines();
  // Some 300 lines of about 1000 bytes are far more than a pipe holds, so most of them wait in the
  // queue when -CLOSEIN is typed. Perl's $_ + 0 reads the leading number of a line, "12zzz" as 12,
  // and compares it with the running count, so "300 0" means that all came and none out of order.
  std::string padding(994, 'z');
  for (int i = 0; i < 300; i++)
    ASSERT_EQ(text_to_process("%counter", (std::to_string(i) + padding).c_str(), 0), 0);
  type("/exec -closein %counter");  // after what was queued
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  Lines lines = new_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "300 0");
}

TEST_F(ExecTest, ChildrenHoldOnlyTheirStandardDescriptors) {
  // A descriptor of ours that is not close-on-exec, besides the server's socket pair.
  int witness = fcntl(open("/dev/null", O_RDONLY), F_DUPFD, 200);
  // The F_DUPFD copy does not have the close-on-exec flag, so exec alone would not close it. A
  // number from 200 up would stand out in a child's list.
  ASSERT_GE(witness, 200);
  struct Kind {
    const char *what, *line;
  } kinds[] = {
      {"EXEC", "/exec sleep 5"},
      {"$exec()", "/eval @ handles = exec(sleep 5)"},
  };
  for (const Kind &kind : kinds) {
    SCOPED_TRACE(kind.what);
    type(kind.line);
    std::vector<pid_t> programs;
    // The lambda stores the list it tests, so the loop below visits the same children that ended
    // the wait.
    EXPECT_TRUE(pump([&] { return !(programs = children(true)).empty(); }));
    for (pid_t pid : programs) {
      // While the program is being loaded, the loader holds its libraries open for a moment;
      // a descriptor inherited from us stays.
      std::string held;
      EXPECT_TRUE(pump([&] { return (held = descriptors_of(pid)) == "0 1 2"; }))
          << pid << ": " << held;
      kill(pid, SIGKILL);
    }
    EXPECT_TRUE(pump([] { return children(true).empty(); }));
  }
  close(witness);
}

TEST_F(ExecTest, OutputGoesToTheWindowsTargetWithOut) {
  type("/query friend");
  type("/exec -out printf 'l1\\nl2\\n'");
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  EXPECT_EQ(sent(), (Lines{"PRIVMSG friend :l1", "PRIVMSG friend :l2"}));
  type("/query");
  new_lines();
  type("/exec -out echo nowhere");
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  Lines lines = new_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "No query or channel in this window for -OUT");
}

TEST_F(ExecTest, FlagsAndTheirRefusals) {
  // A refused flag does not always end the command: -MSG without a target is reported, parsing
  // goes on, and the missing command is reported too.
  struct Case {
    const char *line;
    Lines shown;
  } cases[] = {
      {"/exec", {"No processes are running"}},
      {"/exec -name",
       {"EXEC: Error: After all flags, there should be either a %proc or commands to run"}},
      {"/exec %99 text", {"EXEC: Error: The process %99 is not a valid process"}},
      {"/exec -nolaunch -line echo hi", {"EXEC: Error: Need {...} argument for -LINE flag"}},
      {"/exec -msg",
       {"EXEC: Error: -MSG requires a nick or channel argument",
        "EXEC: Error: After all flags, there should be either a %proc or commands to run"}},
      {"/exec -wintarget nosuch -nolaunch true", {"Target window not found"}},
      {"/exec -in %98 x", {"EXEC: Error: The process %98 is not a valid process"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    type(c.line);
    EXPECT_EQ(new_lines(), c.shown);
  }
}

TEST_F(ExecTest, NamesListingAndUnknownFlagWords) {
  type("/exec -nolaunch -name job -name job sleep 5");
  std::string n = newest();
  type("/exec -nolaunch -foo true");  // -FOO is neither a flag nor a signal: dropped
  std::string m = newest();
  type("/exec");
  // Pid -1 marks a record that was never launched. The second -NAME is refused and the first stays
  // in force, and the lookup of %JOB below finds "job" whatever the case.
  EXPECT_EQ(new_lines(),
            (Lines{"Process " + n + " (sleep 5) is now called job", "The name job is not unique!",
                   "Process List:", "        " + n + " (job) (pid -1): sleep 5",
                   "        " + m + " (pid -1): true"}));
  EXPECT_EQ(ctl("GET " + m + " COMMANDS"), "true");
  EXPECT_EQ(ctl("REFNUM %JOB"), n);
}

TEST_F(ExecTest, ASignalBeforeLaunchDisownsTheProcess) {
  type("/exec -nolaunch -name idle sleep 5");
  std::string n = newest();
  // The record has pid -1 here, and kill() with pid -1 would signal every process the user may
  // signal. So nothing may be sent; the record just ends as if the signal had killed it.
  type("/exec -9 %idle");
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  EXPECT_EQ(new_lines(), (Lines{"Process " + n + " (sleep 5) is now called idle",
                                "Sending signal KILL (9) to process " + n + ": sleep 5",
                                "Process " + n + " (sleep 5) terminated with signal KILL (9)"}));
  EXPECT_EQ(count_children(), 0);
}

TEST_F(ExecTest, SignalsAndTheLoneMinusReachALaunchedProcess) {
  // Without the shell, which forks its program: the signal goes to the program itself.
  type("/exec -direct -name sleeper sleep 30");
  std::string n = newest();
  type("/exec -TERM %sleeper");
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  EXPECT_EQ(new_lines(), (Lines{"Process " + n + " (sleep 30) is now called sleeper",
                                "Sending signal TERM (15) to process " + n + ": sleep 30",
                                "Process " + n + " (sleep 30) terminated with signal TERM (15)"}));

  type("/exec cat");
  n = newest();
  type("/exec - %" + n);  // -CLOSE: cat sees the end of its input
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  EXPECT_EQ(ctl("REFNUMS"), "");
}

TEST_F(ExecTest, ASetUpOrExecFailureEndsNonZero) {
  // A program that cannot be started still ends like any other process: the reason arrives as a
  // line, then the end notice with code 255.
  run("/exec -direct /nonexistent/program arg");
  Lines lines = new_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "*** Error running program \"/nonexistent/program arg\": No such file or directory");
  EXPECT_NE(lines[1].find("terminated with return code 255"), std::string::npos) << lines[1];

  set_var_value(SHELL_VAR, "/no/sh", 0);
  new_lines();
  run("/exec true");
  lines = new_lines();
  // Put back before the asserts, since a failed ASSERT returns at once and TearDown() does not
  // reset this variable.
  set_var_value(SHELL_VAR, "/bin/sh", 0);
  ASSERT_EQ(lines.size(), 2u) << lines[0];
  EXPECT_EQ(lines[0],
            "*** Error running program \"/no/sh -c true\": No such file or "
            "directory");
}

TEST_F(ExecTest, DirectRunsWithoutTheShell) {
  // The quotes still group "two words" into one argument, but with no shell in between $HOME
  // reaches printf unexpanded.
  run("/exec -direct printf \"%s|%s\\n\" \"two words\" $HOME");
  EXPECT_EQ(new_lines()[0], "two words|$HOME");
}

TEST_F(ExecTest, OutputToAnIrcTarget) {
  run("/exec -msg #chan printf 'l1\\nl2\\n'");
  EXPECT_EQ(sent(), (Lines{"PRIVMSG #chan :l1", "PRIVMSG #chan :l2"}));
  run("/exec -notice friend echo hi");
  EXPECT_EQ(sent(), (Lines{"NOTICE friend :hi"}));
}

TEST_F(ExecTest, WindowFlagsAimTheOutput) {
  int other = new_window(main_screen);
  // The flags and notices use the window's user refnum, while lines_of() and
  // make_window_current_by_refnum() take the one new_window() returned.
  std::string user = std::to_string(get_window_user_refnum(other));
  type("/exec -wintarget " + user + " echo elsewhere");
  std::string n = newest();
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  EXPECT_EQ(new_lines(),
            (Lines{"Output from process " + n + " (echo elsewhere) now going to window " + user}));
  Lines there = lines_of(other);
  EXPECT_EQ(there, (Lines{"elsewhere",
                          "Process " + n + " (echo elsewhere) terminated with return code 0"}));

  // -WINDOW: the window current when the command ran, even once another is current.
  make_window_current_by_refnum(window_);
  std::string command = "sh -c 'sleep 0.2; echo here'";
  type("/exec -window " + command);
  n = newest();
  std::string current = std::to_string(get_window_user_refnum(window_));
  // The loop has not run since the command was typed, so all of its output is read with the other
  // window current. The line count at the end proves that nothing went there.
  make_window_current_by_refnum(other);
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  EXPECT_EQ(new_lines(),
            (Lines{"Output from process " + n + " (" + command + ") now going to window " + current,
                   "here", "Process " + n + " (" + command + ") terminated with return code 0"}));
  EXPECT_EQ(lines_of(other).size(), there.size());
}

TEST_F(ExecTest, WaitForAProcess) {
  type("/exec -name w sh -c 'sleep 0.2; exit 6'");
  // Only leaves a command to run at the end and returns; the plain WAIT on the next line is what
  // serves the loop. The command gets the name as it was given, then signal and code: "w 0 6".
  type("/wait %w -cmd echo waited $*");
  type("/wait %w");
  EXPECT_EQ(ctl("REFNUMS"), "");              // WAIT returned only once the process was gone
  EXPECT_EQ(new_lines()[1], "waited w 0 6");  // after "...is now called w"
  type("/wait %nosuch");                      // nothing to wait for
  type("/wait %nosuch echo x");
  EXPECT_EQ(new_lines(), (Lines{}));
  // Called directly, the function warns about an unknown process, while WAIT above passed over it
  // in silence.
  add_process_wait("%nosuch", "echo x");
  EXPECT_EQ(new_lines(), (Lines{"Cannot add wait command to invalid process %nosuch"}));
}

TEST_F(ExecTest, ExecctlReadsAndChangesTheRecords) {
  std::string n = ctl("NEW echo from ctl");
  // The order matters, since later rows read what earlier ones set, and the STDOUTC row decides
  // what the launched process shows at the end. A refused value gives "0", but an unknown field or
  // record gives an empty result.
  struct Case {
    std::string input, result;
  } cases[] = {
      {"REFNUM %" + n, n},
      {"REFNUM %nosuch", "0"},
      {"GET " + n + " COMMANDS", "echo from ctl"},
      {"GET " + n + " PID", "-1"},
      {"GET " + n + " LOGICAL", ""},
      {"GET " + n + " NOSUCHFIELD", ""},
      {"SET " + n + " LOGICAL ctl", "1"},
      {"GET " + n + " LOGICAL_DESC", "%ctl"},
      {"SET " + n + " REDIRECT privmsg", "0"},
      {"SET " + n + " REDIRECT NOTICE", "1"},
      {"SET " + n + " WINDOW_REFNUM 0", "0"},
      {"SET " + n + " LINES_LIMIT 7", "1"},
      {"GET " + n + " LINES_LIMIT", "7"},
      {"SET " + n + " DIRECT 2", "0"},
      {"SET " + n + " STDOUTC echo seen $*", "1"},
      {"GET " + n + " stdoutc", "echo seen $*"},
      {"SET " + n + " NOSUCH x", ""},
      {"GET 999 PID", ""},
      {"SIGNAL " + n + " 99", "0"},
      {"BOGUS", ""},
      {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(ctl(c.input), c.result);
  }
  EXPECT_EQ(ctl("LAUNCH " + n), "");
  EXPECT_NE(ctl("GET " + n + " PID"), "-1");
  EXPECT_EQ(ctl("SET " + n + " COMMANDS other"), "0");  // refused once launched
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  EXPECT_EQ(new_lines()[0], "seen from ctl");
}

TEST_F(ExecTest, ScriptsReachTheRecordsThroughExecctl) {
  run("/exec -name lc -line {echo $execctl(GET $execctl(REFNUM %lc) LINES_RECVD) $*} "
      "printf 'a\\nb\\n'");
  Lines lines = new_lines();
  ASSERT_GE(lines.size(), 3u);
  // The first line is the naming notice and is skipped. LINES_RECVD already counts the line being
  // handled, so the first one shows 1.
  EXPECT_EQ(Lines(lines.begin() + 1, lines.begin() + 3), (Lines{"1 a", "2 b"}));

  type("/eval echo serial $getserial(HOOK + 5) pid $pid() info $info(v)");
  EXPECT_EQ(new_lines(), (Lines{"serial 5 pid " + std::to_string(getpid()) + " info zelk5 3 0 3"}));
}

TEST_F(ExecTest, NoChildIsLeftBehind) {
  type("/exec printf 'x\\n'");
  type("/exec sleep 30");
  std::string sleeper = newest();
  type("/exec sh -c 'exit 1'");
  type("/exec -direct /nonexistent/program");
  type("/exec -9 %" + sleeper);
  // The file functions' process handles keep no record of their child: the loop reaps it too.
  type("/eval echo $exec(true)");
  // The echoed result of $exec() is the window's last line and holds three handles, each of which
  // has to be closed.
  std::istringstream refnums(window_lines().back());
  int handles = 0;
  for (std::string refnum; refnums >> refnum; handles++) type("/eval @close(" + refnum + ")");
  EXPECT_EQ(handles, 3);
  // Both conditions are needed: the $exec() child has no record, so an empty REFNUMS says nothing
  // about it.
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty() && count_children() == 0; }));
  EXPECT_EQ(count_children(), 0);
}

TEST_F(ExecTest, TheExitRoutineEndsEveryProcess) {
  type("/exec -name polite -exit {echo gone $*} sleep 30");
  type(
      "/exec -name stubborn -exit {echo gone $*} -direct sh -c \"trap '' TERM; echo ready; "
      "sleep 30\"");
  // "ready" is printed after the trap is set. Without this wait TERM could arrive first and end
  // the process that is meant to survive it.
  EXPECT_TRUE(pump([this] { return !window_lines().empty() && window_lines().back() == "ready"; }));
  new_lines();
  clean_up_processes();  // TERM, up to two seconds, then KILL for what is left
  EXPECT_TRUE(pump([] { return ctl("REFNUMS").empty(); }));
  Lines lines = new_lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Closing all left over exec's");
  // The two processes may be reported in either order, so only the lines after the heading are
  // sorted. Signal 15 for one and 9 for the other shows that KILL was used only where TERM had
  // failed.
  std::sort(lines.begin() + 1, lines.end());
  EXPECT_EQ(lines[1], "gone polite 15 0");
  EXPECT_EQ(lines[2], "gone stubborn 9 0");
  EXPECT_EQ(count_children(), 0);
}

}  // namespace
