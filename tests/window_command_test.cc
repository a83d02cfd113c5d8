// The WINDOW command: option abbreviations, the word loop with window descriptions, the
// WINDOW_COMMAND hook, KILL and its kin, LEVEL, MERGE, NAME, LIST and the display-side options.
#include "window_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "display_list.h"
#include "lastlog.h"
#include "server.h"
#include "status.h"
#include "vars.h"
#include "window_targets.h"
#include "window_test_screen.h"

namespace {

class WindowCommandTest : public WindowScreenTest {
 protected:
  // Runs "/WINDOW text" and gives back what it said.
  std::vector<std::string> window(const std::string &text) {
    said.clear();
    // windowcmd takes a writable buffer, so it gets a copy and the caller's text stays as it was.
    std::string buffer = text;
    windowcmd("WINDOW", buffer.data(), nullptr);
    return said;
  }
  int user(int refnum) { return get_window_user_refnum(refnum); }
  // The mask is copied out of the window first, so the conversion works on the copy.
  std::string level_of(int refnum) {
    Mask mask = win(refnum)->window_mask;
    return mask_to_str(&mask);
  }
};

// A word selects the first option that begins with it, ignoring case: "S" gives SCRATCH while "SH"
// gives SHOW. The order of the table is therefore part of the behaviour, and moving an entry can
// change what a short word does. The empty word begins every option and so gives the first one,
// ADD.
TEST(WindowOptionTable, AbbreviationsSelectTheFirstOptionInTableOrder) {
  struct Case {
    const char *word;
    const char *option;
  } cases[] = {
      {"S", "SCRATCH"},
      {"SH", "SHOW"},
      {"K", "KILL"},
      {"L", "LAST"},
      {"", "ADD"},
      {"KILL", "KILL"},
      {"KILL_", "KILL_ALL_HIDDEN"},
      {"KILLA", "KILLABLE"},
      {"KILLS", "KILLSWAP"},
      {"kill_o", "KILL_OTHERS"},
      {"N", "NAME"},
      {"NOS", "NOSERV"},
      {"NOTIFY", "NOTIFY"},
      {"NOTIFY_", "NOTIFY_LEVEL"},
      {"STATUS_F", "STATUS_FORMAT"},
      {"STATUS_P", "STATUS_PREFIX_WHEN_CURRENT"},
      {"SCROLL", "SCROLL"},
      {"SCROLL_", "SCROLL_BACKWARD"},
      {"LOG", "LOG"},
      {"LOG_", "LOG_MANGLE"},
      {"DE", "DELETE"},
      {"DES", "DESCRIBE"},
      {"C", "CHANNEL"},
      {"CLEAR", "CLEAR"},
      {"REF", "REFNUM"},
      {"R", "REBUILD_SCROLLBACK"},
      {"TOPLINES", "TOPLINES"},
      {"U", "UNCLEAR"},
  };
  for (const Case &c : cases) EXPECT_STREQ(window_option_for(c.word), c.option) << c.word;
  // The word must be a beginning of the option, not the other way round: UNCLEARX is longer than
  // UNCLEAR and finds nothing.
  EXPECT_EQ(window_option_for("ZAP"), nullptr);
  EXPECT_EQ(window_option_for("UNCLEARX"), nullptr);
}

TEST_F(WindowCommandTest, NewThenNameActsOnTheNewWindow) {
  int first = new_window(screen);
  // One command carries two options. NEW makes its window the current one, and NAME then applies
  // to that window, so the first stays unnamed.
  window("NEW NAME talk");
  int made = get_window_refnum(0);
  EXPECT_NE(made, first);
  ASSERT_NE(win(made)->name, nullptr);
  EXPECT_STREQ(win(made)->name, "talk");
  EXPECT_EQ(win(first)->name, nullptr);
  EXPECT_EQ(lookup_window("talk"), made);
}

TEST_F(WindowCommandTest, ADescriptionChoosesTheWindowAndABadWordStops) {
  std::vector<int> made = make_windows(3);
  // Another window is made current first, so only the description can be the reason that the
  // second one is hidden.
  make_window_current_by_refnum(made[0]);
  // The command line takes the user's number for a window, while the accessors in these tests take
  // the refnum that new_window gave.
  window(std::to_string(user(made[1])) + " HIDE");
  EXPECT_EQ(win(made[1])->screen_, -1);
  EXPECT_GE(win(made[0])->screen_, 0);

  // A word that is neither an option nor a window ends the command. The message quotes both the
  // word and the text from that word on.
  std::vector<std::string> out = window("nosuch HIDE");
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out[0].find("WINDOW: Invalid window or option: [nosuch] (from [nosuch HIDE])"),
            std::string::npos)
      << out[0];
  EXPECT_GE(win(get_window_refnum(0))->screen_, 0);  // HIDE never ran
}

TEST_F(WindowCommandTest, KillAndItsMinusForm) {
  std::vector<int> made = make_windows(2);
  // The last window made is the current one, so this would remove made[1] if the minus form killed
  // anything.
  window("-KILL");
  EXPECT_TRUE(window_is_valid(made[1]));
  // KILL goes on with the current window: the NAME lands there.
  window("KILL NAME left");
  EXPECT_FALSE(window_is_valid(made[1]));
  EXPECT_STREQ(win(made[0])->name, "left");

  // This applies to made[0], the window left after the kill above.
  window("KILLABLE OFF");
  // With a second window present, the refusal below cannot be put down to made[0] being the only
  // one.
  int other = new_window(screen);
  make_window_current_by_refnum(made[0]);
  // A refused KILL also stops the command, so NAME does not run and the window is still called
  // "left".
  std::vector<std::string> out = window("KILL NAME never");
  EXPECT_TRUE(window_is_valid(made[0]));
  EXPECT_TRUE(was_said("You cannot kill an unkillable window"));
  EXPECT_STREQ(win(made[0])->name, "left");
  EXPECT_TRUE(window_is_valid(other));
}

TEST_F(WindowCommandTest, KillOthersAndKillAllHidden) {
  // Each window stands for one rule: made[0] is current, made[1] is unkillable, made[2] is an
  // ordinary visible window, and the fourth is hidden. Only made[2] may go with KILL_OTHERS.
  std::vector<int> made = make_windows(3);
  int hidden = new_window(-1);
  set_window_killable(made[1], 0);
  make_window_current_by_refnum(made[0]);
  window("KILL_OTHERS");
  EXPECT_TRUE(window_is_valid(made[0]));
  EXPECT_TRUE(window_is_valid(made[1]));  // unkillable
  EXPECT_FALSE(window_is_valid(made[2]));
  EXPECT_TRUE(window_is_valid(hidden));  // another list
  window("KILL_ALL_HIDDEN");
  EXPECT_FALSE(window_is_valid(hidden));
}

TEST_F(WindowCommandTest, TheHookFollowsEveryOptionAndAStopShowsMinusOne) {
  // The hook is watched before the window exists and the command runs, so the count below covers
  // every option of the command.
  watch_hook(kHookWindowCommand, "WC");
  int only = new_window(screen);
  window("SKIP ON SKIP NAME x");
  // The second SKIP takes NAME for its value, refuses it and stops the command.
  std::string me = std::to_string(user(only));
  // The count is asserted before indexing; it also proves that no third option ran, so the
  // trailing "x" was not taken for a window or a name.
  ASSERT_EQ(hooks.size(), 2u);
  EXPECT_EQ(hooks[0], "WC " + me + " " + me + " SKIP");
  // An option that stops the command reports -1 in place of the second window number, and its hook
  // still runs.
  EXPECT_EQ(hooks[1], "WC " + me + " -1 SKIP");
  EXPECT_EQ(win(only)->name, nullptr);
  EXPECT_TRUE(was_said("Window SKIP is ON"));
}

TEST_F(WindowCommandTest, NoArgumentsDescribesTheCurrentWindow) {
  new_window(screen);
  window("NAME desk");
  std::vector<std::string> out = window("");
  // The size is asserted first because the next check reads the first line; a short answer would
  // also mean that part of the description is missing.
  ASSERT_GT(out.size(), 10u);
  EXPECT_NE(out[0].find("Window desk (1)"), std::string::npos) << out[0];
  EXPECT_TRUE(was_said("\tQuery User: <None>"));
  EXPECT_TRUE(was_said("\tUpdate %B on status bar every 10 lines"));
  EXPECT_TRUE(was_said("\tAdjust Scrollback on Resize mode is ON"));
}

// All rows run on one window and in this order, and some depend on the rows before them.
// NOTIFY_NAME starts unset, becomes "bob", is then given "BOB", which differs only in case and so
// is reported with "is" instead of "changed to", and is removed by "-".
TEST_F(WindowCommandTest, OptionMessages) {
  new_window(screen);
  // The large numbers are chosen for 32-bit wraparound. 4294967346 is 2^32 + 50 and would become
  // 50, a valid slider position. 4294967295 is 2^32 - 1 and would become -1, which SCROLL_LINES
  // accepts. Both must be judged by their full value. For NUMBER the two bounds in the message are
  // themselves refused, so 1 to 1000 remain.
  struct Case {
    const char *command;
    // This may be just part of a line: the row for the scrolling maximum leaves out the number
    // that follows, which depends on the window's height.
    const char *said;
  } cases[] = {
      {"SKIP", "Window SKIP is OFF"},
      {"SKIP maybe", "Value for SKIP must be ON, OFF, or TOGGLE"},
      {"HOLD_SLIDER 101", "Hold slider must be 0 to 100!"},
      {"HOLD_SLIDER 0", "Window hold slider is 0"},
      {"HOLD_INTERVAL 0", "Hold interval must be a positive value!"},
      {"HOLD_INTERVAL 99999999", "Hold interval must be a positive value!"},
      {"HOLD_SLIDER 4294967346", "Hold slider must be 0 to 100!"},
      {"SCROLL_LINES 0", "Window SCROLL_LINES must be -1 or a positive value"},
      {"SCROLL_LINES", "Window SCROLL_LINES is <default>"},
      {"SCROLL_LINES 4294967295", "Maximum lines that may be scrolled is"},
      {"NUMBER 1001", "Window number must be between 0 and 1001"},
      {"NUMBER 0", "Window number must be between 0 and 1001"},
      {"NUMBER", "Window number missing"},
      {"TOPLINE x", "Usage: /WINDOW TOPLINE <number> \"<string>\""},
      {"TOPLINE 10", "/WINDOW TOPLINE number must be 1 to 9."},
      {"LASTLOG abc", "/WINDOW LASTLOG takes a number (you said abc)"},
      {"LASTLOG -1", "Lastlog size must be non-negative"},
      {"LASTLOG 99999999999", "Lastlog size must be non-negative"},
      {"NAME 12", "You cannot name your window a number, that could confuse your script."},
      {"NAME", "You must specify a name for the window!"},
      {"NOTIFY_NAME", "Window NOTIFY NAME is unset"},
      {"NOTIFY_NAME bob", "Window NOTIFY NAME changed to bob"},
      {"NOTIFY_NAME BOB", "Window NOTIFY NAME is BOB"},
      {"NOTIFY_NAME -", "Window NOTIFY NAME unset"},
      {"LOGFILE", "Window LOGFILE is not set."},
      {"PUSH STACK", "Window stack:"},
      {"CREATE", "Cannot create new screen!"},
      {"ADD", "ADD: Add nicknames to be redirected to this window"},
  };
  for (const Case &c : cases) {
    // The helper clears the earlier output, so a message can only come from the command of its own
    // row.
    window(c.command);
    EXPECT_TRUE(was_said(c.said)) << c.command << " said " << testing::PrintToString(said);
  }
}

// An option that refuses its word stops the command there: the word is not read again as a window.
TEST_F(WindowCommandTest, ARefusedNumberIsTheOnlyMessage) {
  new_window(screen);
  struct Case {
    const char *command;
    const char *said;
  } cases[] = {
      {"SHRINK x", "*** SHRINK: You must specify a number"},
      {"GROW x", "*** GROW: You must specify a number"},
      {"HOLD_INTERVAL x", "*** HOLD_INTERVAL: You must specify a number"},
  };
  // The whole output is compared, so a second complaint about "x" as an unknown window or option
  // would fail the test.
  for (const Case &c : cases)
    EXPECT_EQ(window(c.command), std::vector<std::string>{c.said}) << c.command;
}

// A window's own status format survives every later compile; the others follow SET.
TEST_F(WindowCommandTest, AWindowsStatusFormatStaysItsOwn) {
  std::vector<int> made = make_windows(2);
  make_window_current_by_refnum(made[0]);
  window("STATUS_FORMAT \"only here\" STATUS_FORMAT2 \"second\"");
  // Setting the variables after the window has its own formats makes them apply to every window,
  // and the first window must keep its texts through that.
  set_var_value(STATUS_FORMAT_VAR, "from set", 0);
  set_var_value(STATUS_FORMAT2_VAR, "set two", 0);
  EXPECT_STREQ(win(made[0])->status.line[0].raw_format, "only here");
  EXPECT_STREQ(win(made[0])->status.line[2].raw_format, "second");
  EXPECT_STREQ(win(made[1])->status.line[0].raw_format, "from set");
  EXPECT_STREQ(win(made[0])->status.line[0].format, "only here");

  // Without a text the option gives up the window's own format and takes the value of SET again.
  // Only that one line is released; STATUS_FORMAT2 keeps its own text.
  window("STATUS_FORMAT");
  EXPECT_STREQ(win(made[0])->status.line[0].raw_format, "from set");
  set_var_value(STATUS_FORMAT_VAR, "set again", 0);
  EXPECT_STREQ(win(made[0])->status.line[0].raw_format, "set again");
  EXPECT_STREQ(win(made[0])->status.line[2].raw_format, "second");
}

TEST_F(WindowCommandTest, NumericOptionsStoreWhatTheyAccept) {
  int only = new_window(screen);
  int rows = win(only)->display_lines;
  // 100 is more than the window has rows, so the value is cut to the row count and the message
  // gives the limit, with the requested number in brackets.
  window("SCROLL_LINES 100");
  EXPECT_EQ(win(only)->scroll_lines, rows);
  EXPECT_TRUE(was_said("Maximum lines that may be scrolled is " + std::to_string(rows) + " [100]"));

  // A lastlog smaller than two windowfuls is raised to that size, so 0 is accepted but stored as
  // twice the row count.
  window("LASTLOG 0");
  EXPECT_EQ(win(only)->lastlog_max, 2 * rows);
  EXPECT_TRUE(was_said("Lastlog size is " + std::to_string(2 * rows)));

  // Top lines count from 1 for the user and from 0 in the array, so number 3 is topline[2].
  // Without a string the line exists but is empty; a "-" removes it and leaves null.
  window("TOPLINE 3");
  ASSERT_NE(win(only)->topline[2], nullptr);
  EXPECT_STREQ(win(only)->topline[2], "");
  window("TOPLINE 3 \"a top line\"");
  EXPECT_STREQ(win(only)->topline[2], "a top line");
  window("TOPLINE 3 -");
  EXPECT_EQ(win(only)->topline[2], nullptr);

  // 1000 is the highest number accepted. The lookup by number must find the window under its new
  // number at once.
  window("NUMBER 1000");
  EXPECT_EQ(user(only), 1000);
  EXPECT_EQ(get_window_by_refnum_direct(1000), win(only));
}

// Taking a number in use swaps the two: windows numbered 1 and 2 become 2 and 1, so no number is
// lost or held twice. The refnums in "made" do not change and still lead to the same windows.
TEST_F(WindowCommandTest, NumberExchangesRefnumsWithTheWindowThatHadIt) {
  std::vector<int> made = make_windows(2);
  int first_user = user(made[0]);
  make_window_current_by_refnum(made[1]);
  window("NUMBER " + std::to_string(first_user));
  EXPECT_EQ(user(made[1]), first_user);
  EXPECT_EQ(user(made[0]), first_user + 1);
  // The numbers are looked up from the other side too, because a swap that changed only the
  // windows' own fields would leave the lookup pointing at the old ones.
  EXPECT_EQ(get_window_by_refnum_direct(first_user), win(made[1]));
  EXPECT_EQ(get_window_by_refnum_direct(first_user + 1), win(made[0]));
}

TEST_F(WindowCommandTest, NamesAreUniqueButMayChangeCase) {
  std::vector<int> made = make_windows(2);
  make_window_current_by_refnum(made[0]);
  window("NAME chat");
  make_window_current_by_refnum(made[1]);
  // Names are compared without regard to case, so CHAT collides with the other window's "chat" and
  // this window stays unnamed.
  window("NAME CHAT");
  EXPECT_TRUE(was_said("CHAT is not unique!"));
  EXPECT_EQ(win(made[1])->name, nullptr);
  make_window_current_by_refnum(made[0]);
  // The window's own name is not a collision, so the same word is now accepted and changes only
  // the case.
  window("NAME CHAT");
  EXPECT_STREQ(win(made[0])->name, "CHAT");
  window("-NAME");
  EXPECT_EQ(win(made[0])->name, nullptr);
}

TEST_F(WindowCommandTest, LevelsMoveBetweenWindowsOfOneServer) {
  std::vector<int> made = make_windows(2);  // the first window has every level
  make_window_current_by_refnum(made[1]);
  // Setting a level takes it away from the other window of the same server and leaves that
  // window's remaining levels alone. The levels are listed in a fixed order, not as typed:
  // MSGS,PUBLICS reads back as PUBLICS MSGS.
  window("LEVEL MSGS,PUBLICS");
  EXPECT_EQ(level_of(made[1]), "PUBLICS MSGS");
  EXPECT_TRUE(was_said("Window level is PUBLICS MSGS"));
  Mask first = win(made[0])->window_mask;
  EXPECT_EQ(mask_isset(&first, LEVEL_MSG), 0);
  EXPECT_EQ(mask_isset(&first, LEVEL_NOTICE), 1);

  // A sign changes the present set instead of replacing it: "+" adds to it and "-" takes out of
  // it.
  window("LEVEL +NOTICES");
  EXPECT_EQ(level_of(made[1]), "PUBLICS MSGS NOTICES");
  window("LEVEL -PUBLICS");
  EXPECT_EQ(level_of(made[1]), "MSGS NOTICES");
  // The mask read earlier is a copy from before the NOTICES change, so it has to be read again.
  first = win(made[0])->window_mask;
  EXPECT_EQ(mask_isset(&first, LEVEL_NOTICE), 0);
}

TEST_F(WindowCommandTest, MergeNeedsTheSameServerAndMovesTheQueries) {
  std::vector<int> made = make_windows(2);
  make_window_current_by_refnum(made[1]);
  // The current window keeps its server while the other gets a different one, so the merge is
  // refused and both windows stay.
  set_window_server(made[0], 3);
  window("MERGE " + std::to_string(user(made[0])));
  EXPECT_TRUE(was_said("Cannot merge window " + std::to_string(user(made[1])) + " into window " +
                       std::to_string(user(made[0])) + " - different server"));
  set_window_server(made[0], -2);
  // The query belongs to the window about to disappear. After the merge the same nick must lead to
  // the window that took it over, which also becomes the current one.
  add_window_target(made[1], "bob", -2, 1);
  window("MERGE " + std::to_string(user(made[0])));
  EXPECT_FALSE(window_is_valid(made[1]));
  EXPECT_EQ(get_window_refnum(0), made[0]);
  EXPECT_EQ(get_window_for_target(-2, "bob"), made[0]);
}

TEST_F(WindowCommandTest, ListShowsAHeaderAndOneLinePerWindow) {
  std::vector<int> made = make_windows(2);
  // The name goes to made[1], the current window after make_windows. The hidden one below is
  // made[0].
  window("NAME longwindowname");
  make_window_current_by_refnum(made[0]);
  window("HIDE");
  window("LIST");
  // One header and two windows make three lines, so hidden windows are listed as well; here the
  // hidden one comes last.
  ASSERT_EQ(said.size(), 3u) << testing::PrintToString(said);
  std::string header = "Ref" + std::string(10, ' ') + "Nick" + std::string(11, ' ') + "Name" +
                       std::string(6, ' ') + "Channel Query     Server     Level";
  EXPECT_NE(said[0].find(header), std::string::npos) << said[0];
  EXPECT_NE(said[2].find(" Hidden"), std::string::npos) << said[2];
  // The twelve characters from offset 9 are six blanks and "<None>", so the placeholder stands
  // flush right in its column.
  EXPECT_EQ(said[1].substr(9, 12), "      <None>") << said[1];  // no server, so no nickname
  window("LISTER longwindowname");
  ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);  // one description: no header
}

// The window log's file is SET LOGFILE, a dot and what the window talks to; a target's '/' and a
// leading '.' cannot take the file out of the log's directory.
TEST_F(WindowCommandTest, WindowLogNamesStayInTheLogDirectory) {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zelk_wlogname_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The full path puts every log of this test under its own directory, with "irc" as the start of
  // each file name.
  set_var_value(LOGFILE_VAR, (dir / "irc").c_str(), 0);
  struct Case {
    const char *query;  // null: the window talks to nobody
    // The name is "irc", a dot and the changed target. For "../../evil" the leading dot and both
    // slashes become "_", while the other dots stay, which gives "_._.._evil".
    const char *file;
  } cases[] = {
      {nullptr, "irc.Window_1"},
      {"../../evil", "irc._._.._evil"},
      {".hidden", "irc._hidden"},
      {"bob", "irc.bob"},
  };
  int only = new_window(screen);
  for (const Case &c : cases) {
    if (c.query) window(std::string("QUERY ") + c.query);
    // Switching the log on creates the file, and switching it off closes it before the check.
    window("LOG ON");
    window("LOG OFF");
    EXPECT_TRUE(std::filesystem::exists(dir / c.file)) << (c.query ? c.query : "(none)");
    // The query is dropped after each row, so the next log is named after its own target alone.
    window("-QUERY");
  }
  size_t files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(dir))
    files += entry.is_regular_file();
  // An equal count shows that each row made a file of its own and that nothing else appeared in
  // the directory.
  EXPECT_EQ(files, std::size(cases));
  EXPECT_FALSE(std::filesystem::exists(dir.parent_path().parent_path() / "evil"));
  EXPECT_EQ(win(only)->log, 0);
  // The setting outlives the test, so it must stop naming the directory that is removed next.
  set_var_value(LOGFILE_VAR, "irc.log", 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
