// Script menus: MENU, MENUITEM, SUBMENU and $menucontrol() through the interpreter, the menu bar
// they make in the in-memory window, a chosen item typing its command, and the model shared by
// the engine and front-end threads.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "pm_test_window.h"
#include "script_test.h"
#include "test_socket.h"
#include "vlmenu.h"

namespace {

// The interpreter, an in-memory client window on this thread (the front-end thread here) and the
// key socket its menu choices are written to.
class PmMenu : public ScriptTest {
 protected:
  void SetUp() override {
    setenv("VNTL_MENU", "", 1);
    ScriptTest::SetUp();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, keys_), 0);
    pm_key_wr = keys_[1];
  }
  void TearDown() override {
    for (const char *name : {"Main", "Tools", "Empty", "M", "Sub"}) vlmenu_remove(name);
    pm_key_wr = -1;
    close(keys_[0]);
    close(keys_[1]);
    ScriptTest::TearDown();
    unsetenv("VNTL_MENU");
  }

  // The bar as the window shows it once the front end has handled everything queued.
  std::string bar() {
    win_.drain();
    return pm_headless_menu_bar(win_.frame);
  }
  // The user chooses an item; what the front end wrote into the key socket.
  std::string choose(const std::string &label) {
    if (!pm_headless_menu_choose(win_.frame, label)) return "(not chosen)";
    win_.drain();
    return read_available(keys_[0]);
  }
  // Each line of the text as a statement of its own; what they show is a failure.
  static void run_lines(const std::string &text) {
    for (size_t at = 0, end; at < text.size(); at = end + 1) {
      end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      size_t start = text.find_first_not_of(' ', at);
      if (start >= end) continue;
      std::string line = text.substr(start, end - start);
      for (const std::string &shown : run(line)) ADD_FAILURE() << line << ": " << shown;
    }
  }
  static std::string eval(const std::string &expression) {
    std::vector<std::string> lines = run("echo [" + expression + "]");
    return lines.empty() ? "(nothing shown)" : lines[0];
  }

  PmTestWindow win_{20, 5};
  int keys_[2] = {-1, -1};
};

constexpr const char *kMenus = R"(
  menuitem Main -cn 5 Away {away gone}
  menuitem Main Separator
  submenu Main Tools -x
  menuitem Tools 1 "Join x" /join #x
  menuitem Tools -b 2 Part {part #x; echo bye}
  menuitem Tools Nothing
  submenu Tools Main Back
)";

TEST_F(PmMenu, ScriptBuildsTheBar) {
  run_lines(kMenus);
  ASSERT_EQ(vlmenu_build_frame(win_.frame, "Main"), 1);
  // Main holds itself through Tools: the inner entry is built once, without a pull-down.
  EXPECT_EQ(bar(),
            "Away [checked] [disabled]\n"
            "-\n"
            "Tools\n"
            "  Join x\n"
            "  Part [break]\n"
            "  Nothing\n"
            "  Back\n");
  EXPECT_EQ(vlmenu_build_frame(win_.frame, "Nowhere"), 0);
  EXPECT_EQ(vlmenu_build_frame(win_.frame, nullptr), 0);
  run("menu Empty");
  EXPECT_EQ(vlmenu_build_frame(win_.frame, "Empty"), 0) << "a menu without items";
  EXPECT_EQ(vlmenu_build_frame(0, "Main"), 0);
  EXPECT_NE(bar(), "") << "a failed request leaves the bar alone";
}

TEST_F(PmMenu, ChoosingAnItemTypesItsCommand) {
  run_lines(kMenus);
  ASSERT_EQ(vlmenu_build_frame(win_.frame, "Main"), 1);
  win_.drain();
  EXPECT_EQ(choose("Join x"), "/join #x\r");
  EXPECT_EQ(choose("Part"), "part #x; echo bye\r") << "the block without its braces";
  EXPECT_EQ(choose("Nothing"), "") << "an empty command writes nothing";
  EXPECT_EQ(choose("Away"), "(not chosen)") << "disabled";
  EXPECT_EQ(choose("Tools"), "(not chosen)") << "opens a pull-down";
  pm_key_wr = -1;
  EXPECT_EQ(choose("Join x"), "") << "no key socket yet";
}

TEST_F(PmMenu, MenucontrolChecksAndRelabels) {
  run_lines(kMenus);
  ASSERT_EQ(vlmenu_build_frame(win_.frame, "Main"), 1);
  EXPECT_EQ(eval("$menucontrol(Main 5 check off)"), "[1]");
  EXPECT_EQ(bar().substr(0, bar().find('\n')), "Away [disabled]") << "the shown bar follows";
  EXPECT_EQ(eval("$menucontrol(Tools 1 check ON)"), "[1]");
  EXPECT_NE(bar().find("  Join x [checked]\n"), std::string::npos) << bar();
  EXPECT_EQ(eval("$menucontrol(Tools 1 check 0)"), "[1]");
  EXPECT_NE(bar().find("  Join x\n"), std::string::npos) << bar();
  EXPECT_EQ(eval("$menucontrol(Main 9 check on)"), "[]");
  EXPECT_EQ(eval("$menucontrol(Nowhere 5 check on)"), "[]");
  EXPECT_EQ(eval("$menucontrol(Main)"), "[]");
  EXPECT_EQ(eval("$menucontrol(Main 5 colour red)"), "[1]") << "an item there, nothing changed";

  // A new label shows from the next bar on.
  EXPECT_EQ(eval("$menucontrol(Tools 2 text Leave the channel)"), "[1]");
  EXPECT_NE(bar().find("  Part [break]\n"), std::string::npos);
  ASSERT_EQ(vlmenu_build_frame(win_.frame, "Main"), 1);
  EXPECT_NE(bar().find("  Leave the channel [break]\n"), std::string::npos) << bar();
  EXPECT_EQ(choose("Leave the channel"), "part #x; echo bye\r");
}

TEST_F(PmMenu, RemovedMenuLeavesTheBarHarmless) {
  run_lines(kMenus);
  ASSERT_EQ(vlmenu_build_frame(win_.frame, "Main"), 1);
  win_.drain();
  run("menu -Tools");
  EXPECT_NE(bar(), "") << "the bar built from it stays";
  EXPECT_EQ(choose("Join x"), "") << "its items type nothing any more";
  EXPECT_EQ(eval("$menucontrol(Tools 1 check on)"), "[]");
  ASSERT_EQ(vlmenu_build_frame(win_.frame, "Main"), 1);
  EXPECT_EQ(bar(), "Away [checked] [disabled]\n-\nTools\n") << "Tools is gone: no pull-down";
  run("menu -Main");
  EXPECT_EQ(vlmenu_build_frame(win_.frame, "Main"), 0);
  EXPECT_EQ(vlmenu_remove("Main"), 0);
}

TEST_F(PmMenu, NothingWithoutVntlMenu) {
  unsetenv("VNTL_MENU");
  run_lines(kMenus);
  EXPECT_EQ(vlmenu_build_frame(win_.frame, "Main"), 0);
  EXPECT_EQ(eval("$menucontrol(Main 5 check on)"), "[]");
  setenv("VNTL_MENU", "1", 1);
  run("menuitem Main A {echo a}");
  unsetenv("VNTL_MENU");
  run("menu -Main");
  EXPECT_EQ(vlmenu_build_frame(win_.frame, "Main"), 1) << "MENU -Main did nothing";
}

TEST_F(PmMenu, MenuitemWordsAndLabels) {
  run_lines(R"(
    menuitem M
    menuitem M -q -bd 7
    menuitem M -d 12 "Two words" say hi there
    menuitem M 3 Open
  )");
  ASSERT_EQ(vlmenu_build_frame(win_.frame, "M"), 1);
  EXPECT_EQ(bar(), "Two words\nOpen\n") << "no label, no item";
  EXPECT_EQ(choose("Two words"), "say hi there\r");
  EXPECT_EQ(choose("Open"), "") << "no command";
  EXPECT_EQ(eval("$menucontrol(M 12 check on)"), "[1]");
}

// The engine thread changes the menus while the front-end thread builds bars from them and
// chooses their items; under the sanitizers a race on the model or a freed item would show.
TEST_F(PmMenu, EngineChangesWhileTheFrontEndReads) {
  std::atomic<bool> done{false};
  std::thread engine([&] {
    for (int i = 0; i < 300; i++) {
      std::string n = std::to_string(i % 7);
      vlmenu_add_item("Main", ("Item" + n).c_str(), ("/echo " + n).c_str(), 0, i % 7);
      vlmenu_add_submenu("Main", "Sub", "Sub", 0);
      vlmenu_add_item("Sub", ("Deep" + n).c_str(), "/echo deep", 0, 1);
      vlmenu_set_item("Main", i % 7, "check", i % 2 ? "on" : "off");
      vlmenu_set_item("Main", i % 7, "text", ("Item" + n).c_str());
      if (i % 10 == 9) {
        vlmenu_remove("Sub");
        vlmenu_remove("Main");
      }
    }
    done = true;
  });
  // The chosen items are typed into a pipe, which is read as it fills (a full one would hold the
  // front end's write, as the engine always reads it).
  std::string typed;
  while (!done) {
    vlmenu_build_frame(win_.frame, "Main");
    win_.drain();
    pm_headless_menu_choose(win_.frame, "Item3");
    pm_headless_menu_choose(win_.frame, "Deep1");
    win_.drain();
    typed += read_available(keys_[0]);
  }
  engine.join();
  typed += read_available(keys_[0]);
  for (size_t at = 0, end; at < typed.size(); at = end + 1) {
    end = typed.find('\r', at);
    ASSERT_NE(end, std::string::npos) << typed.substr(at);
    std::string line = typed.substr(at, end - at);
    EXPECT_TRUE(line == "/echo 3" || line == "/echo deep") << line;
  }
}

// ---- The front end's other built-ins ------------------------------------------------------------
TEST_F(PmMenu, FrontEndFunctions) {
  pm_last_click_line = -1;
  EXPECT_EQ(eval("$lastclickline()"), "[-1]");
  pm_click(2, 5, 1);
  EXPECT_EQ(eval("$LastClickLine()"), "[2]");
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(eval("$exedir()"), "[" + exe + "]");
  EXPECT_EQ(eval("$drivetype()"), "[hpfs]");
  EXPECT_EQ(eval("$newwindow()"), "[0]");
  EXPECT_EQ(eval("$winitem()"), "[]");
  EXPECT_EQ(eval("$uh()"), "[]");
  EXPECT_EQ(eval("$uh( )"), "[]");
  EXPECT_EQ(eval("$uh(#chan)"), "[]");
  EXPECT_EQ(eval("$uh(nobody)"), "[]");
}

TEST_F(PmMenu, TitlebarAndTheIgnoredCommands) {
  std::string before = pm_headless_title(win_.frame);
  run("titlebar");
  win_.drain();
  EXPECT_EQ(pm_headless_title(win_.frame), before);
  run("TitleBar My client");
  win_.drain();
  EXPECT_EQ(pm_headless_title(win_.frame), "My client");
  for (const char *line : {"statusbar anything at all", "nicklist on", "mmpm play x.wav",
                           "urlfeed http://x", "codepage 850"})
    EXPECT_TRUE(run(line).empty()) << line;
}

// The title keeps whole characters: 254 letters and an 'é' (two bytes) are cut before the 'é'.
TEST_F(PmMenu, TitleIsCutBetweenCharacters) {
  pm_set_titlebar((std::string(254, 'a') + "\xc3\xa9").c_str());
  win_.drain();
  EXPECT_EQ(pm_headless_title(win_.frame), std::string(254, 'a'));
  pm_set_titlebar((std::string(253, 'a') + "\xc3\xa9").c_str());
  win_.drain();
  EXPECT_EQ(pm_headless_title(win_.frame), std::string(253, 'a') + "\xc3\xa9");
  pm_set_titlebar((std::string(252, 'a') + "\xf0\x9f\x98\x80").c_str());
  win_.drain();
  EXPECT_EQ(pm_headless_title(win_.frame), std::string(252, 'a'));
}

}  // namespace
