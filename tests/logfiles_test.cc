// LOG log files: which lines a TARGETS, WINDOWS or SERVERS log takes, the LOG command's options
// and messages, and $logctl().
#include "logfiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "alloc.h"
#include "functions.h"
#include "levels.h"
#include "server.h"
#include "sessionlog.h"
#include "test_output.h"
#include "window_test_screen.h"

namespace {

// Runs the LOG command and $logctl() on text as a user would type it, feeds lines in through
// add_to_logs() and compares what reaches the files. log() empties the collected messages before
// each command, so was_said() answers for the latest command alone. ctl() reads back or changes
// the same logs that log() made, and several tests count on the first log they create having
// refnum 1. The two tests of failing writes provoke real system errors, one through a file size
// limit and one by swapping the descriptor under the open log.
class LogfilesTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    char pattern[] = "/tmp/zelk_logfiles_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    window_ = new_window(screen);
    // New logs take their server from here: a log made without a SERVER option listens to server
    // 0, as the tests below expect.
    from_server = 0;
  }
  void TearDown() override {
    from_server = -2;
    WindowScreenTest::TearDown();
  }

  void log(const std::string &text) {
    said.clear();
    // The command gets a writable, zero-terminated copy, so the caller's text stays untouched.
    std::string buffer = text;
    logcmd("LOG", buffer.data(), nullptr);
  }
  std::string ctl(const std::string &input) {
    std::string buffer = input;
    char *result = logctl(buffer.data());
    // The result is allocated for the caller, so it is copied before being freed.
    std::string text = result;
    new_free(&result);
    return text;
  }
  // The file's lines without the started and ended banners.
  std::vector<std::string> written(const std::string &name) {
    std::vector<std::string> lines;
    // With position 0, rfind() matches at the start of the line only, so a message that mentions
    // "IRC log " further on is kept.
    for (const std::string &line : file_lines(dir_ + "/" + name))
      if (line.rfind("IRC log ", 0) != 0) lines.push_back(line);
    return lines;
  }

  std::string dir_;
  int window_ = -1;
};

// Puts /dev/full under the descriptor that has path open: from now on its disk is full.
bool fill_disk_under(const std::string &path) {
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // On an error read_symlink() returns an empty path, which differs from the one looked for, so
    // entries that cannot be read are skipped.
    if (std::filesystem::read_symlink(entry.path(), error) != path) continue;
    int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    // dup2() closes the log's file and puts /dev/full under the same number. The stream above it
    // notices nothing, and its next write out fails with "No space left on device".
    bool put = full >= 0 && dup2(full, std::stoi(entry.path().filename())) >= 0;
    // Only the extra descriptor is closed; the duplicate under the log's number stays open.
    if (full >= 0) close(full);
    return put;
  }
  return false;
}

TEST_F(LogfilesTest, ATargetsLogTakesTheLinesOfItsTargetsOnItsServer) {
  // The words are worked through from left to right, and NEW makes its log the one that the
  // options after it apply to.
  log("NEW FILENAME " + dir_ + "/chan.log ADD #chan ON");
  EXPECT_TRUE(was_said("Added #chan to log name list"));
  add_to_logs(window_, 0, "#chan", LEVEL_PUBLIC, "<bob> for the log");
  add_to_logs(window_, 0, "#other", LEVEL_PUBLIC, "<bob> another channel");
  add_to_logs(window_, 0, nullptr, LEVEL_OTHER, "no target at all");
  add_to_logs(window_, 1, "#chan", LEVEL_PUBLIC, "<bob> another server");
  add_to_logs(window_, 0, "#CHAN", LEVEL_PUBLIC, "<amy> the case differs");
  log("1 LEVEL -PUBLIC");
  add_to_logs(window_, 0, "#chan", LEVEL_PUBLIC, "<bob> a level it no longer takes");
  log("1 OFF");
  // The level is OTHER because PUBLIC was just taken out: only OFF can keep this line from the
  // file.
  add_to_logs(window_, 0, "#chan", LEVEL_OTHER, "after OFF");
  EXPECT_EQ(written("chan.log"),
            (std::vector<std::string>{"<bob> for the log", "<amy> the case differs"}));
  // Read unfiltered here, since written() drops the banner this checks for.
  std::vector<std::string> all = file_lines(dir_ + "/chan.log");
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front().rfind("IRC log started ", 0), 0u) << all.front();
}

TEST_F(LogfilesTest, ALogWithoutTargetsTakesTheLinesWithoutATarget) {
  // SERVER ALL lifts the tie to server 0, so the line from server 5 is taken too. The channel line
  // still stays out: it has a target, and this log lists none.
  log("NEW FILENAME " + dir_ + "/plain.log SERVER ALL ON");
  add_to_logs(window_, 0, nullptr, LEVEL_OTHER, "server notice");
  add_to_logs(window_, 5, nullptr, LEVEL_OTHER, "another server's notice");
  add_to_logs(window_, 0, "#chan", LEVEL_PUBLIC, "a channel line");
  EXPECT_EQ(written("plain.log"),
            (std::vector<std::string>{"server notice", "another server's notice"}));
}

TEST_F(LogfilesTest, WindowsAndServersLogs) {
  int other = new_window(screen);
  // ADD takes the window's user refnum, while add_to_logs() below is given window_ itself.
  log("NEW TYPE WINDOWS NAME bywin FILENAME " + dir_ + "/win.log ADD " +
      std::to_string(get_window_user_refnum(window_)) + " ON");
  EXPECT_TRUE(
      was_said("Added " + std::to_string(get_window_user_refnum(window_)) + " to log window list"));
  // TYPE accepts the short form S for SERVERS. The second 3 is refused as a duplicate, but ALL is
  // an entry of its own.
  log("NEW TYPE S FILENAME " + dir_ + "/srv.log ADD 3,3,ALL ON");
  EXPECT_TRUE(was_said("Added 3 to log name list"));
  EXPECT_TRUE(was_said("3 already on log refnum list"));
  add_to_logs(window_, 3, nullptr, LEVEL_OTHER, "in the window, server 3");
  // Another window keeps this line out of win.log, and server 4 matches only the ALL entry, so
  // srv.log gets it once. Its target #x plays no part in either log.
  add_to_logs(other, 4, "#x", LEVEL_PUBLIC, "elsewhere, server 4");
  EXPECT_EQ(written("win.log"), (std::vector<std::string>{"in the window, server 3"}));
  // Server 3 is listed and ALL too: its line is written twice.
  EXPECT_EQ(written("srv.log"),
            (std::vector<std::string>{"in the window, server 3", "in the window, server 3",
                                      "elsewhere, server 4"}));
}

TEST_F(LogfilesTest, CommandMessages) {
  log("ON");
  EXPECT_TRUE(was_said("ON: You need to specify a logfile first"));
  log("bogus NEW NAME first");
  EXPECT_TRUE(was_said("LOG: Invalid option: [bogus]"));
  EXPECT_EQ(ctl("REFNUM first"), "1");  // the rest of the line still ran
  log("first ON");
  EXPECT_TRUE(was_said("ON: You need to specify a filename for this log first"));
  // NEW has already made a second log when NAME fails, since names are compared without regard to
  // case. That nameless log is the refnum 2 left at the end.
  log("NEW NAME FIRST");
  EXPECT_TRUE(was_said("FIRST is not unique!"));
  log("first FILENAME");
  EXPECT_TRUE(was_said("Log first does not have a filename"));
  log("first ADD");
  EXPECT_TRUE(was_said("ADD: Add nicknames/channels to be logged to this file"));
  log("first REMOVE nobody");
  EXPECT_TRUE(was_said("nobody is not on the list for this log!"));
  log("first TYPE X");
  EXPECT_TRUE(was_said("TYPE: Unknown type of log"));
  log("first SERVER some");
  EXPECT_TRUE(was_said("/LOG SERVER: The log's server needs to be a number or ALL"));

  log("first ADD a,b");
  log("first TYPE TARGETS");  // a new type empties the list
  EXPECT_EQ(ctl("GET first TARGETS"), "");

  log("first TYPE SERVERS");
  std::string many;
  // Servers 0 to 32 are 33 entries for a list that holds 32: 31 is the last to fit and 32 is
  // refused.
  for (int server = 0; server < 33; server++)
    many += (many.empty() ? "" : ",") + std::to_string(server);
  log("first ADD " + many);
  EXPECT_TRUE(was_said("Added 31 to log name list"));
  EXPECT_TRUE(was_said("Could not add 32 to log name list!"));

  log("first DESCRIBE");
  EXPECT_TRUE(was_said(" Logfile refnum 1 is OFF"));
  EXPECT_TRUE(was_said("\t         Type: SERVERS"));
  EXPECT_TRUE(was_said("\t Rewrite Rule: <NONE>"));
  log("");
  EXPECT_TRUE(was_said("Logfiles:"));
  EXPECT_TRUE(was_said("Log  1 [first] logging SERVERS is OFF, file <NONE> server 0 targets 0,1,"));
  // KILL also drops the selection, so the ON after it complains just as it does with no log named.
  // The remaining log keeps its refnum 2.
  log("first KILL ON");
  EXPECT_TRUE(was_said("ON: You need to specify a logfile first"));
  EXPECT_EQ(ctl("REFNUMS"), "2");
}

TEST_F(LogfilesTest, Logctl) {
  // Outside the writing of a line no log is current, which reads as -1.
  EXPECT_EQ(ctl("CURRENT"), "-1");
  EXPECT_EQ(ctl("NEW"), "1");
  EXPECT_EQ(ctl("NEW"), "2");
  EXPECT_EQ(ctl("LAST_CREATED"), "2");
  EXPECT_EQ(ctl("SET 1 NAME chanlog"), "1");
  EXPECT_EQ(ctl("REFNUM chanlog"), "1");
  // Commas and spaces both separate targets here, and GET joins them again with commas.
  EXPECT_EQ(ctl("ADD chanlog #a,#b #c"), "1");
  EXPECT_EQ(ctl("GET 1 TARGETS"), "#a,#b,#c");
  EXPECT_EQ(ctl("DELETE 1 #b"), "1");
  // MATCH compares whole names without regard to case; PMATCH below takes a wildcard pattern.
  EXPECT_EQ(ctl("MATCH #A"), "1");
  EXPECT_EQ(ctl("PMATCH #*"), "1");
  EXPECT_EQ(ctl("MATCH #b"), "");
  // The file name has to come before STATUS ON, because a log without one cannot be turned on.
  EXPECT_EQ(ctl("SET 1 FILENAME " + dir_ + "/ctl.log"), "1");
  EXPECT_EQ(ctl("SET 1 STATUS ON"), "1");
  EXPECT_EQ(ctl("REFNUMS ACTIVE"), "1");
  EXPECT_EQ(ctl("REFNUMS INACTIVE"), "2");
  EXPECT_EQ(ctl("GET 1 STATUS"), "1");
  EXPECT_EQ(ctl("GET 2 TYPE"), "TARGETS");
  EXPECT_EQ(ctl("SET 2 BOGUS x"), "");
  EXPECT_EQ(ctl("GET 9 NAME"), "");
  EXPECT_EQ(ctl("FROB"), "");

  // The log being written is CURRENT while its line is written.
  init_functions();
  // The rule is stored unexpanded and evaluated for each line written. There $logctl(CURRENT)
  // gives 1, the log's refnum, and $1- the line's text, hence "1 rewritten".
  EXPECT_EQ(ctl("SET 1 REWRITE $logctl(CURRENT) $1-"), "1");
  add_to_logs(window_, 0, "#a", LEVEL_PUBLIC, "rewritten");
  EXPECT_EQ(written("ctl.log"), (std::vector<std::string>{"1 rewritten"}));
}

// A LOG file that cannot be written says so once and goes OFF; a file size limit stands in for
// a full disk.
TEST_F(LogfilesTest, AnUnwritableLogIsReportedOnceAndTurnedOff) {
  std::string path = dir_ + "/full.log";
  log("NEW FILENAME " + path + " SERVER ALL ON");
  std::string refnum = ctl("LAST_CREATED");
  ASSERT_EQ(ctl("GET " + refnum + " STATUS"), "1");
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  // Leaves room for 60 bytes beyond the start banner. Each line takes 14 with its newline, so four
  // fit (56) and a fifth is cut after 4 bytes, which is why at most five are expected below.
  small.rlim_cur = std::filesystem::file_size(path) + 60;
  // By default this signal ends the process. Ignored, it lets the write fail with "File too
  // large", the error the log has to report.
  void (*saved_xfsz)(int) = signal(SIGXFSZ, SIG_IGN);
  said.clear();
  setrlimit(RLIMIT_FSIZE, &small);
  for (int i = 0; i < 20; i++) add_to_logs(window_, 0, nullptr, LEVEL_OTHER, "a line to log");
  // The limit holds for every file the process writes, so it is lifted before anything else runs.
  // That works because only the soft limit was lowered.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, saved_xfsz);
  int reports = 0;
  for (const std::string &line : said)
    if (line.find("Couldn't write to logfile " + path + ": File too large -- logging turned off") !=
        std::string::npos)
      reports++;
  // Twenty lines were offered, but the first failure turns the log off, so the later ones are
  // never tried.
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(ctl("GET " + refnum + " STATUS"), "0");
  EXPECT_LE(written("full.log").size(), 5u);  // the last one cut short
}

// The report of a LOG file on a full disk reaches the session log, the record of the session.
TEST_F(LogfilesTest, AFullDiskIsReportedInTheSessionLog) {
  std::string path = dir_ + "/full.log", session = dir_ + "/session.log";
  log("NEW FILENAME " + path + " SERVER ALL ON");
  // Done only once the log is open: the path is found through the descriptor that holds it.
  ASSERT_TRUE(fill_disk_under(path));
  irclog_fp = fopen(session.c_str(), "a");
  ASSERT_NE(irclog_fp, nullptr);
  add_to_logs(window_, 0, nullptr, LEVEL_OTHER, "a line to log");
  fclose(irclog_fp);
  // Closing flushed the session log for reading; the pointer is cleared so that no later message
  // is written to a closed stream.
  irclog_fp = nullptr;
  std::string report =
      "Couldn't write to logfile " + path + ": No space left on device -- logging turned off";
  EXPECT_TRUE(was_said(report));
  // The logged line itself is absent: add_to_logs() feeds LOG files, and only the report goes to
  // the session log.
  EXPECT_EQ(file_lines(session), std::vector<std::string>{report});
  EXPECT_EQ(ctl("GET " + ctl("LAST_CREATED") + " STATUS"), "0");
}

}  // namespace
