// create_additional_screen against the real zelk5-paneld4 and stand-ins for the launcher: a
// "screen" script first in PATH runs the program with a FIFO as its keyboard and a file as its
// terminal, and can first connect as a stranger without the token.
#include "screen_create.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input.h"
#include "irc.h"
#include "irc_peer.h"
#include "keys.h"
#include "routing.h"
#include "window_test_screen.h"
#include "window_update.h"

namespace {

// Stands in for screen: its last five words are PROGRAM -k FILE HOST PORT.
const char kFakeScreen[] = R"(#!/bin/bash
if [ -n "$STRANGER_LOG" ]; then
  exec 3<>"/dev/tcp/${@: -2:1}/${@: -1}" || exit 4
  printf '%032d\n' 0 >&3
  cat <&3 >"$STRANGER_LOG"
  exec 3<&-
fi
if [ -n "$LAUNCHER_SLEEP" ]; then sleep "$LAUNCHER_SLEEP"; fi
if [ -n "$LAUNCHER_EXIT" ]; then exit "$LAUNCHER_EXIT"; fi
"$@" <"$PANELD_INPUT" >"$PANELD_OUTPUT" 2>&1 &
)";

// A program that lets itself in properly but announces protocol version 3.
const char kOldPaneld[] = R"(#!/bin/bash
token=$(cat "$2")
exec 3<>"/dev/tcp/$3/$4"; echo "$token" >&3
exec 4<>"/dev/tcp/$3/$4"; echo "$token" >&4; echo "version=3" >&4
cat <&3 >/dev/null
)";

// A file that cannot be opened reads as empty text, so a test that needs the file to be there has
// to check that separately.
std::string file_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream is destroyed at the end of its statement, so the script is written out and
// closed before it is made executable and run.
void write_script(const std::string &path, const char *text) {
  std::ofstream(path) << text;
  chmod(path.c_str(), 0755);
}

// Killed screens stay in the list until their entry is reused, so being listed is not enough and
// the alive flag is checked as well.
int live_screens() {
  int count = 0;
  for (int cursor = 0; traverse_all_screens(&cursor);)
    if (get_screen_alive(cursor) == 1) count++;
  return count;
}

class CreateScreen : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    irc_peer_init_engine();
    // The bindings belong to the process, not to the fixture, so they are set up for the first
    // test only.
    static bool bound = false;
    if (!bound) {
      init_binds();
      init_keys();
      bound = true;
    }
    new_window(screen);
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = std::filesystem::temp_directory_path() / ("zelk_screens_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    write_script(dir_ + "/screen", kFakeScreen);
    // Putting the directory first makes the name "screen" resolve to the script above, even where
    // the real program is installed.
    setenv("PATH", (dir_ + ":" + getenv("PATH")).c_str(), 1);
    input_ = dir_ + "/keys";
    ASSERT_EQ(0, mkfifo(input_.c_str(), 0600));
    keys_ = open(input_.c_str(), O_RDWR);  // so that opening it for the program never blocks
    setenv("PANELD_INPUT", input_.c_str(), 1);
    setenv("PANELD_OUTPUT", (dir_ + "/terminal").c_str(), 1);
    // The script reads these, and an earlier test in this process may have set them.
    for (const char *name : {"STRANGER_LOG", "LAUNCHER_SLEEP", "LAUNCHER_EXIT"}) unsetenv(name);
    set_var_value(PANELD_TYPE_VAR, "SCREEN", 0);
  }
  // Screens a test left open are killed while the FIFO and the directory still exist. The main
  // screen is skipped, since kill_screen refuses it.
  void TearDown() override {
    for (int cursor = 0; traverse_all_screens(&cursor);)
      if (cursor != main_screen && get_screen_alive(cursor) == 1) kill_screen(cursor);
    close(keys_);
    std::filesystem::remove_all(dir_);
    WindowScreenTest::TearDown();
  }

  std::string terminal() const { return file_text(dir_ + "/terminal"); }

  std::string dir_, input_;
  int keys_ = -1;
};

TEST_F(CreateScreen, RefusesWithoutAProgramOrALauncher) {
  set_var_value(PANELD_PATH_VAR, nullptr, 0);
  EXPECT_EQ(-1, create_additional_screen());
  EXPECT_TRUE(was_said("You need to /SET PANELD_PATH before using /WINDOW CREATE"));

  // The program path is made valid again, so the second refusal can only be about the launcher.
  set_var_value(PANELD_PATH_VAR, var_defaults[PANELD_PATH_VAR].string, 0);
  set_var_value(PANELD_TYPE_VAR, nullptr, 0);
  // With no type set the launcher is chosen from the environment, and these three variables are
  // what it could go by.
  for (const char *name : {"STY", "TMUX", "DISPLAY"}) unsetenv(name);
  EXPECT_EQ(-1, create_additional_screen());
  EXPECT_TRUE(was_said("I don't know how to create new windows for this terminal"));
  // The one left is the main screen, so neither refusal left a new screen behind.
  EXPECT_EQ(1, live_screens());
}

// What cannot work where the client runs is said in one line, and nothing is started.
TEST_F(CreateScreen, ALauncherThatCannotWorkHereIsRefusedInOneLine) {
  // The script leaves a tmux.ran file beside itself when it is run. The check after the loop uses
  // that to prove that nothing was started.
  write_script(dir_ + "/tmux", "#!/bin/sh\ntouch \"$0.ran\"\n");
  setenv("TMUX_TMPDIR", dir_.c_str(), 1);  // no tmux server has its socket there
  unsetenv("TMUX");
  struct Case {
    const char *type;
    const char *xterm;    // in the test's directory
    const char *display;  // null: unset
    bool plain;
    std::string said;
  } cases[] = {
      {"SCREEN", "tmux", ":0", true, "without a full-screen display there are no new screens"},
      {"TMUX", "tmux", ":0", false, "no tmux server to open the new screen in (TMUX is not set)"},
      {"XTERM", "tmux", nullptr, false, dir_ + "/tmux needs a display (DISPLAY is not set)"},
      {"XTERM", "nothing", ":0", false,
       "there is no " + dir_ + "/nothing to open the new screen in"},
  };
  // Each row breaks one requirement: the display mode, the tmux server, DISPLAY, or the terminal
  // program itself. The XTERM variable is set in each round, though only the XTERM rows report on
  // it.
  for (const Case &c : cases) {
    set_var_value(PANELD_TYPE_VAR, c.type, 0);
    set_var_value(XTERM_VAR, (dir_ + "/" + c.xterm).c_str(), 0);
    c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
    dumb_mode = c.plain ? 1 : 0;
    said.clear();
    EXPECT_EQ(-1, create_additional_screen()) << c.said;
    // Reset straight after the call, so the plain mode of the first row does not leak into the
    // next one.
    dumb_mode = 0;
    // Comparing the whole list, not searching it, makes a second line of output fail the test.
    EXPECT_EQ(said, std::vector<std::string>{"*** WINDOW CREATE: " + c.said});
    EXPECT_EQ(1, live_screens());
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/tmux.ran"));
  unsetenv("TMUX_TMPDIR");
}

// Unlike the refusals above, this failure comes after the screen was made and the launcher
// started. The screen therefore has to be killed again, which brings the live count back to 1.
TEST_F(CreateScreen, ALauncherThatCannotRunKillsTheNewScreen) {
  setenv("DISPLAY", ":0", 1);
  set_var_value(PANELD_TYPE_VAR, "XTERM", 0);
  write_script(dir_ + "/failing-terminal", "#!/bin/sh\nexit 127\n");
  set_var_value(XTERM_VAR, (dir_ + "/failing-terminal").c_str(), 0);
  EXPECT_EQ(-1, create_additional_screen());
  EXPECT_TRUE(was_said("Opening new window..."));
  EXPECT_TRUE(was_said("child exited with 127"));
  EXPECT_TRUE(was_said("Errno is "));
  EXPECT_TRUE(was_said("The screen is now dead."));
  EXPECT_EQ(1, live_screens());
}

TEST_F(CreateScreen, TheProgramGetsAScreenThatTakesKeysAndShowsItsWindows) {
  // With this set the script first connects on its own, sends 32 zeros where the token belongs and
  // reads until it is disconnected. Only then does it start the program, so the call has to turn
  // one caller away and go on waiting.
  setenv("STRANGER_LOG", (dir_ + "/stranger").c_str(), 1);
  int window = create_additional_screen();
  ASSERT_GT(window, 0);
  EXPECT_TRUE(was_said("Opening new screen..."));
  // The stranger who came first was closed without a word.
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/stranger"));
  // The log holds whatever the client sent to the stranger. The check before this one is needed
  // because a missing file would read as empty too.
  EXPECT_EQ("", file_text(dir_ + "/stranger"));

  int extra = get_window_screennum(window);
  ASSERT_NE(extra, main_screen);
  EXPECT_EQ(1, get_screen_alive(extra));
  EXPECT_EQ(4, get_screen_paneld_version(extra));  // read before the call returned
  // Without a terminal the program reports the usual 24 lines of 80 columns.
  EXPECT_TRUE(irc_peer_pump([&] { return get_screen_lines(extra) == 24; }, 5));
  EXPECT_EQ(80, get_screen_columns(extra));

  // No newline is sent, so the letters stay in the input line, where get_input can see them.
  ASSERT_EQ(3, write(keys_, "abc", 3));
  EXPECT_TRUE(irc_peer_pump(
      [&] { return last_input_screen == extra && std::string(get_input()) == "abc"; }, 5));

  add_to_window(window, "a line for the new screen");
  // Adding the line is not enough: the windows are redrawn and the cursor is put back before the
  // program's output is searched for it.
  update_all_windows();
  cursor_to_input();
  EXPECT_TRUE(irc_peer_pump(
      [&] { return terminal().find("a line for the new screen") != std::string::npos; }, 5))
      << terminal();
  // The terminal file gathers everything the program wrote, so the echo of the keys is still in
  // it.
  EXPECT_NE(std::string::npos, terminal().find("abc"));
}

// Once the stranger has been cut off the script exits with 3 and starts no program. The call must
// notice the exit and return -1.
TEST_F(CreateScreen, AStrangerAloneGetsNothingAndTheLaunchersFailureIsTold) {
  setenv("STRANGER_LOG", (dir_ + "/stranger").c_str(), 1);
  setenv("LAUNCHER_EXIT", "3", 1);
  EXPECT_EQ(-1, create_additional_screen());
  EXPECT_TRUE(was_said("child exited with 3"));
  EXPECT_EQ("", file_text(dir_ + "/stranger"));
  EXPECT_EQ(1, live_screens());
}

// The launcher would sleep 13 seconds and then report success. Returning in under 12 shows that
// the call gave up by its own time limit and did not wait for the launcher to end.
TEST_F(CreateScreen, AWaitThatRunsOutWhileTheLauncherRunsIsAFailure) {
  setenv("STRANGER_LOG", (dir_ + "/stranger").c_str(), 1);
  setenv("LAUNCHER_SLEEP", "13", 1);
  setenv("LAUNCHER_EXIT", "0", 1);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(-1, create_additional_screen());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(12));
  EXPECT_TRUE(was_said("Couldn't establish data connection to new screen"));
  EXPECT_EQ("", file_text(dir_ + "/stranger"));
  EXPECT_EQ(1, live_screens());
}

// The script sends the right token on both connections, so it is let in. What gets the screen
// killed is the version line that follows on the second one.
TEST_F(CreateScreen, AnOtherProtocolVersionKillsTheScreen) {
  write_script(dir_ + "/old-paneld", kOldPaneld);
  set_var_value(PANELD_PATH_VAR, (dir_ + "/old-paneld").c_str(), 0);
  EXPECT_EQ(-1, create_additional_screen());
  EXPECT_TRUE(was_said("PANELD version 3 is incompatable with this binary"));
  EXPECT_EQ(1, live_screens());
}

TEST(PaneldProgram, TheDefaultFallsBackToTheProgramBesideTheClient) {
  const char *stated = var_defaults[PANELD_PATH_VAR].string;
  std::string dir =
      std::filesystem::temp_directory_path() / ("zelk_beside_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string empty_dir = dir + "/empty";
  std::filesystem::create_directories(empty_dir);
  write_script(dir + "/zelk5-paneld4", "#!/bin/sh\n");
  // The result depends on the machine: where the default path is executable it wins, elsewhere the
  // program in dir is taken. The first expectation follows whichever holds.
  bool installed = access(stated, X_OK) == 0;

  EXPECT_EQ(installed ? stated : dir + "/zelk5-paneld4", paneld_program(stated, dir));
  // With nothing to fall back on, the stated path is returned as it is, whether or not it exists.
  EXPECT_EQ(stated, paneld_program(stated, empty_dir));
  EXPECT_EQ(stated, paneld_program(stated, ""));
  // The fallback is for the default path only. Another path comes back unchanged although dir
  // holds a runnable program.
  EXPECT_EQ("/opt/other/paneld", paneld_program("/opt/other/paneld", dir));
  std::filesystem::remove_all(dir);
}

}  // namespace
