// Whole start-ups of the front end on the in-memory window system: the "vintrel.log" lines, the
// font and buffer settings, and a session with a stand-in engine on the engine thread.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "irc.h"
#include "pm_test_window.h"
#include "pmstart.h"
#include "pmterm.h"
#include "pmwinproc.h"

namespace {

// Runs each test in a directory of its own, so that "vintrel.log" starts empty, and puts the
// front end's environment variables back afterwards.
class PmStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pm_startup_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    for (const char *name : kVariables) {
      const char *value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    pm_active = nullptr;
    pm_ready = 0;
    pm_key_wr = -1;
    pm_wake_wr = -1;
    need_redraw = 0;
  }

  void TearDown() override {
    pm_active = nullptr;
    pm_ready = 0;
    pm_key_wr = -1;
    pm_wake_wr = -1;
    pm_engine_main = zelk_engine_main;
    for (size_t i = 0; i < saved_.size(); i++) {
      if (saved_[i])
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kVariables[i]);
    }
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(dir_);
  }

  static std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    std::ifstream log("vintrel.log");
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  // Starts the front end on a thread of its own and waits until its window is up.
  void start() {
    front_end_ = std::thread([this] { result_ = pm_backend_start(1, argv_); });
    ASSERT_TRUE(wait_for([] { return pm_active.load() != nullptr; }));
    {
      std::lock_guard lock(pm_grid_lock);
      client_ = the_screen.hwndClient;
      frame_ = the_screen.hwndFrame;
    }
    ASSERT_TRUE(pm_headless_wait_idle(client_, 5000));
  }

  // Waits for the front end's thread to return from pm_backend_start.
  int finish() {
    front_end_.join();
    return result_;
  }

  static bool wait_for(const std::function<bool()> &done) {
    for (int i = 0; i < 500; i++) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }

  static constexpr const char *kVariables[] = {"VNTL_FONT", "VNTL_FONT_SIZE", "VNTL_NOBUFFER",
                                               "VNTL_NO_ENGINE", "VNTL_MENU"};
  std::string dir_;
  std::filesystem::path old_cwd_;
  std::vector<std::optional<std::string>> saved_;
  char name_[5] = "zelk";
  char *argv_[2] = {name_, nullptr};
  std::thread front_end_;
  int result_ = -2;
  HWND client_ = 0, frame_ = 0;
};

void expect_lines(const std::vector<std::string> &lines, const std::vector<std::string> &patterns) {
  ASSERT_EQ(lines.size(), patterns.size());
  for (size_t i = 0; i < lines.size(); i++)
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i])))
        << "line " << i << ": " << lines[i] << "\n  wanted: " << patterns[i];
}

TEST_F(PmStartup, WithoutEngineTheWindowStaysUntilClosed) {
  setenv("VNTL_NO_ENGINE", "", 1);
  start();
  {
    std::lock_guard lock(pm_grid_lock);
    EXPECT_EQ(the_screen.cols, 80) << "640 x 400 pixels of 8 x 16 cells";
    EXPECT_EQ(the_screen.rows, 25);
    EXPECT_EQ(the_screen.nobuffer, 0);
    EXPECT_NE(the_screen.hpsMem, 0u);
  }
  EXPECT_EQ(pm_headless_title(frame_), "Vintrel  build 1220a (double buffer)");
  pm_headless_close(client_);
  EXPECT_EQ(finish(), 0);
  expect_lines(log_lines(),
               {
                   R"(pm_backend_start: begin \(argc=1\))",
                   R"(WinInitialize -> hab=[0-9a-f]+)",
                   R"(WinCreateMsgQueue -> hmq=[0-9a-f]+)",
                   R"(WinRegisterClass ok)",
                   R"(WinCreateStdWindow -> frame=[0-9a-f]+ client=[0-9a-f]+ err=0)",
                   R"(GpiCreatePS -> hps=[0-9a-f]+)",
                   R"(bitmap font 'System Monospaced' matched size 80 decipt \(want 80\) match=1)",
                   R"(font req 'System Monospaced' 8pt -> matched 'System Monospaced' fixed=1 )"
                   R"(outline=0 cx=8 cy=16 desc=4)",
                   R"(load_font -> cxCell=8 cyCell=16)",
                   R"(term_init -> 1 \(cols=0 rows=0\))",
                   R"(VNTL_NO_ENGINE set: skipping engine thread)",
                   R"(entering PM message loop)",
                   R"(message loop exited; shutting down)",
               });
}

TEST_F(PmStartup, NoBufferNeedsAValue) {
  struct {
    const char *value;
    int nobuffer;
  } const cases[] = {{nullptr, 0}, {"", 0}, {"1", 1}};
  setenv("VNTL_NO_ENGINE", "1", 1);
  for (const auto &c : cases) {
    if (c.value)
      setenv("VNTL_NOBUFFER", c.value, 1);
    else
      unsetenv("VNTL_NOBUFFER");
    pm_active = nullptr;
    start();
    {
      std::lock_guard lock(pm_grid_lock);
      EXPECT_EQ(the_screen.nobuffer, c.nobuffer) << (c.value ? c.value : "unset");
      EXPECT_EQ(the_screen.hpsMem != 0, c.nobuffer == 0) << (c.value ? c.value : "unset");
    }
    pm_headless_close(client_);
    EXPECT_EQ(finish(), 0);
  }
}

struct FontCase {
  const char *font, *size;
  const char *bitmap_line;  // null: no bitmap font was found
  const char *result_line;
  LONG cx, cy;
  int box_set;
};

TEST_F(PmStartup, FontChoice) {
  const FontCase cases[] = {
      {nullptr, nullptr, "bitmap font 'System Monospaced' matched size 80 decipt (want 80) match=1",
       "font req 'System Monospaced' 8pt -> matched 'System Monospaced' fixed=1 outline=0 cx=8 "
       "cy=16 desc=4",
       8, 16, 0},
      {"", nullptr, "bitmap font 'System Monospaced' matched size 80 decipt (want 80) match=1",
       "font req 'System Monospaced' 8pt -> matched 'System Monospaced' fixed=1 outline=0 cx=8 "
       "cy=16 desc=4",
       8, 16, 0},
      {nullptr, "5", "bitmap font 'System Monospaced' matched size 80 decipt (want 80) match=1",
       "font req 'System Monospaced' 8pt -> matched 'System Monospaced' fixed=1 outline=0 cx=8 "
       "cy=16 desc=4",
       8, 16, 0},
      {nullptr, "49", "bitmap font 'System Monospaced' matched size 80 decipt (want 80) match=1",
       "font req 'System Monospaced' 8pt -> matched 'System Monospaced' fixed=1 outline=0 cx=8 "
       "cy=16 desc=4",
       8, 16, 0},
      {nullptr, "abc", "bitmap font 'System Monospaced' matched size 80 decipt (want 80) match=1",
       "font req 'System Monospaced' 8pt -> matched 'System Monospaced' fixed=1 outline=0 cx=8 "
       "cy=16 desc=4",
       8, 16, 0},
      {nullptr, "0", "bitmap font 'System Monospaced' matched size 80 decipt (want 80) match=1",
       "font req 'System Monospaced' 8pt -> matched 'System Monospaced' fixed=1 outline=0 cx=8 "
       "cy=16 desc=4",
       8, 16, 0},
      {nullptr, "6", "bitmap font 'System Monospaced' matched size 80 decipt (want 60) match=1",
       "font req 'System Monospaced' 6pt -> matched 'System Monospaced' fixed=1 outline=0 cx=8 "
       "cy=16 desc=4",
       8, 16, 0},
      {nullptr, "48", "bitmap font 'System Monospaced' matched size 120 decipt (want 480) match=2",
       "font req 'System Monospaced' 48pt -> matched 'System Monospaced' fixed=1 outline=0 cx=12 "
       "cy=24 desc=6",
       12, 24, 0},
      {nullptr, "10", "bitmap font 'System Monospaced' matched size 80 decipt (want 100) match=1",
       "font req 'System Monospaced' 10pt -> matched 'System Monospaced' fixed=1 outline=0 cx=8 "
       "cy=16 desc=4",
       8, 16, 0},
      // Only an outline font of this face: a character box of 8 x 96 / 72 = 10 pixels.
      {"Workplace Sans Mono", nullptr, nullptr,
       "font req 'Workplace Sans Mono' 8pt -> matched 'Workplace Sans Mono' fixed=1 outline=1 "
       "cx=5 cy=10 desc=2",
       5, 10, 1},
      // No font of this face at all: the same name is asked for as an outline font.
      {"No Such Face", "24", nullptr,
       "font req 'No Such Face' 24pt -> matched 'Workplace Sans Mono' fixed=1 outline=1 cx=16 "
       "cy=32 desc=8",
       16, 32, 1},
  };
  for (const FontCase &c : cases) {
    const char *label = c.font ? c.font : c.size ? c.size : "defaults";
    if (c.font)
      setenv("VNTL_FONT", c.font, 1);
    else
      unsetenv("VNTL_FONT");
    if (c.size)
      setenv("VNTL_FONT_SIZE", c.size, 1);
    else
      unsetenv("VNTL_FONT_SIZE");
    std::filesystem::remove("vintrel.log");
    PmTestWindow win(4, 2);
    load_font(&the_screen);
    std::vector<std::string> expected;
    if (c.bitmap_line) expected.push_back(c.bitmap_line);
    expected.push_back(c.result_line);
    expected.push_back("load_font -> cxCell=" + std::to_string(c.cx) +
                       " cyCell=" + std::to_string(c.cy));
    EXPECT_EQ(log_lines(), expected) << label;
    EXPECT_EQ(the_screen.cxCell, c.cx) << label;
    EXPECT_EQ(the_screen.cyCell, c.cy) << label;
    EXPECT_EQ(the_screen.box_set, c.box_set) << label;
    if (c.box_set) {
      EXPECT_STREQ(the_screen.fa_r.szFacename, c.font) << label;
      EXPECT_EQ(the_screen.fa_r.fsFontUse, 6) << label;
      EXPECT_EQ(the_screen.box_r.cy, c.cy << 16) << label;
    }
  }
}

TEST_F(PmStartup, EngineReturningEndsTheFrontEnd) {
  static int seen_argc;
  static std::string seen_name;
  pm_engine_main = [](int argc, char **argv) {
    seen_argc = argc;
    seen_name = argv[0];
    return 0;
  };
  front_end_ = std::thread([this] { result_ = pm_backend_start(1, argv_); });
  EXPECT_EQ(finish(), 0);
  EXPECT_EQ(seen_argc, 1);
  EXPECT_EQ(seen_name, "zelk");
  std::vector<std::string> lines = log_lines();
  auto at = [&lines](const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  long size = static_cast<long>(lines.size());
  EXPECT_LT(at("starting engine thread"), at("entering PM message loop"));
  EXPECT_LT(at("engine_thread: entering zelk_engine_main"),
            at("engine_thread: zelk_engine_main returned -> posting WM_QUIT"));
  EXPECT_LT(at("engine_thread: zelk_engine_main returned -> posting WM_QUIT"), size);
  EXPECT_EQ(lines.back(), "message loop exited; shutting down");
}

// The exit routine's side: the front end is stopped and its window is down before the engine
// goes on to run the exit handlers, and the front-end thread does not end the process itself.
int stopping_engine(int, char **) {
  pm_stop_front_end();
  std::ifstream log("vintrel.log");
  std::string line, last;
  while (std::getline(log, line)) last = line;
  if (last != "message loop exited; shutting down") _exit(3);
  pm_stop_front_end();  // again: returns at once
  exit(7);
}

TEST_F(PmStartup, StoppingTheFrontEndBeforeTheExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        pm_engine_main = stopping_engine;
        pm_backend_start(1, argv_);
        _exit(5);  // not reached: the front-end thread waits for the engine's exit
      },
      testing::ExitedWithCode(7), "");
}

// A front-end thread that cannot get to its stop (here it waits for the grid the engine holds, as
// a starved thread would keep it waiting) does not turn an orderly end into a failure: after the
// bound the process ends with status 0, without the exit handlers.
int engine_with_a_wedged_front_end(int, char **) {
  std::unique_lock grid(pm_grid_lock);
  WinPostMsg(the_screen.hwndClient, WM_TIMER, MPFROM2SHORT(kCaretTimerId, 0), 0);
  pm_stop_front_end();
  _exit(3);
}

TEST_F(PmStartup, AFrontEndThatDoesNotStopInTimeStillEndsTheClientWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        pm_engine_main = engine_with_a_wedged_front_end;
        pm_backend_start(1, argv_);
        _exit(5);
      },
      testing::ExitedWithCode(0), "");
}

// What a stand-in engine saw of the front end.
struct EngineView {
  int key_fds[2], wake_fds[2];
  std::string keys;  // typed up to the carriage return
  std::string wake;  // wake bytes up to 'Q'
  int need_redraw_seen = 0;
};
EngineView engine_view;

// Behaves as the engine's screen does: sizes and clears the grid, makes the two channels, marks
// itself ready and draws; redraws after a resize and returns when asked to quit.
int stand_in_engine(int, char **) {
  EngineView &v = engine_view;
  term_init();
  term_clrscr();
  socketpair(AF_UNIX, SOCK_STREAM, 0, v.key_fds);
  socketpair(AF_UNIX, SOCK_STREAM, 0, v.wake_fds);
  pm_key_wr = v.key_fds[1];
  pm_wake_wr = v.wake_fds[1];
  pm_mark_ready();
  tputs_x("\x1b[1;31mhi");
  term_flush();
  char byte;
  while (read(v.key_fds[0], &byte, 1) == 1 && byte != '\r') v.keys += byte;
  while (read(v.wake_fds[0], &byte, 1) == 1) {
    v.wake += byte;
    if (byte == 'Q') break;
    v.need_redraw_seen = need_redraw;
    need_redraw = 0;
    term_resize();
    term_clrscr();
    tputs_x("\x1b[1;31mhi");
    term_flush();
  }
  return 0;
}

TEST_F(PmStartup, SessionWithAnEngine) {
  engine_view = EngineView{};
  pm_engine_main = stand_in_engine;
  start();
  ASSERT_TRUE(wait_for([] { return pm_ready.load() == 1; }));
  // The bold red "h" is painted at the top left: its glyph's first pixel pair is at (1, 2).
  auto h_painted = [this] {
    int rows;
    {
      std::lock_guard lock(pm_grid_lock);
      rows = the_screen.rows;
    }
    return pm_headless_pixel(client_, 1, rows * 16 - 1 - 2) == 0xFF5555;
  };
  EXPECT_TRUE(wait_for(h_painted));
  pm_headless_key(client_, KC_CHAR, 'o', 0);
  pm_headless_key(client_, KC_CHAR, 'k', 0);
  pm_headless_key(client_, KC_VIRTUALKEY | KC_CHAR, '\r', VK_ENTER);
  ASSERT_TRUE(wait_for([] { return engine_view.keys == "ok"; })) << engine_view.keys;
  // Becoming ready asked for one redraw, which the stand-in makes after the typed line.
  ASSERT_TRUE(wait_for([] { return engine_view.wake == "R"; }));
  pm_headless_resize(frame_, 320, 160);
  ASSERT_TRUE(wait_for([] { return engine_view.wake == "RR"; }));
  EXPECT_TRUE(wait_for([] {
    std::lock_guard lock(pm_grid_lock);
    return the_screen.cols == 40 && the_screen.rows == 10;
  })) << "the engine resizes the grid";
  EXPECT_TRUE(wait_for(h_painted)) << "and draws again";
  pm_headless_close(client_);
  EXPECT_EQ(finish(), 0) << "the engine returned, which ends the message loop";
  EXPECT_EQ(engine_view.wake, "RRQ");
  EXPECT_EQ(engine_view.need_redraw_seen, 1);
  for (int fd : {engine_view.key_fds[0], engine_view.key_fds[1], engine_view.wake_fds[0],
                 engine_view.wake_fds[1]})
    close(fd);
}

}  // namespace
