// The front end in a real GTK window. Each test that needs a display runs itself again in a child
// process under a virtual X server (xvfb-run), so that it passes where no display is set; in the
// child, a stand-in engine draws on the grid, the X server's pixels are read back, and keys and a
// resize are sent through the X server with xdotool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "irc.h"
#include "pmfont.h"
#include "pmglue.h"
#include "pmstart.h"
#include "pmterm.h"
#include "pmwin_gtk.h"
#include "pmwin_headless.h"
#include "screen.h"

extern char **environ;

namespace {

constexpr const char *kUnderX = "ZELK_PM_GTK_UNDER_X";

// Runs args (a program on the PATH) with stdin from /dev/null and, unless show_output, stdout too;
// its exit status, -1 when it could not be started or did not exit normally.
int run(const std::vector<std::string> &args, bool show_output = false, char **env = environ) {
  std::vector<char *> argv;
  for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!show_output) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool have_program(const char *name) {
  return run({"sh", "-c", std::string("command -v ") + name + " >/dev/null"}) == 0;
}

bool wait_for(const std::function<bool()> &done, int timeout_ms = 10000) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < until) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// Each test in a directory of its own (for "vintrel.log"), with the front end's variables unset
// and GDK held to X, so that a desktop's own Wayland session is never used.
class PmGtk : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pm_gtk_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    for (const char *name : {"VNTL_FONT", "VNTL_FONT_SIZE", "VNTL_NOBUFFER", "VNTL_NO_ENGINE",
                             "VNTL_MENU", "WAYLAND_DISPLAY"})
      unsetenv(name);
    setenv("GDK_BACKEND", "x11", 1);
    pm_active = nullptr;
    pm_ready = 0;
    pm_key_wr = -1;
    pm_wake_wr = -1;
  }

  void TearDown() override {
    pmw_gtk_wanted = false;
    pm_engine_main = zelk_engine_main;
    pm_active = nullptr;
    pm_ready = 0;
    pm_key_wr = -1;
    pm_wake_wr = -1;
    std::filesystem::current_path(old_cwd_);
    std::filesystem::remove_all(dir_);
  }

  // Outside the X server: runs this very test in a child under xvfb-run and returns true, after
  // which the caller returns; inside it, returns false and the test goes on.
  bool rerun_under_x_server() {
    if (std::getenv(kUnderX)) return false;
    if (!have_program("xvfb-run") || !have_program("xdotool")) {
      ADD_FAILURE() << "xvfb-run and xdotool are needed (scripts/install-deps test)";
      return true;
    }
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter =
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::string self = std::filesystem::read_symlink("/proc/self/exe");
    std::vector<std::string> env_text{std::string(kUnderX) + "=1"};
    for (char **e = environ; *e; e++) env_text.push_back(*e);
    std::vector<char *> env;
    for (std::string &text : env_text) env.push_back(text.data());
    env.push_back(nullptr);
    EXPECT_EQ(run({"timeout", "120", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", self, filter},
                  true, env.data()),
              0)
        << "the test under the X server failed; its output is above";
    return true;
  }

  static std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    std::ifstream log("vintrel.log");
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  static bool logged(const std::string &line) {
    for (const std::string &seen : log_lines())
      if (seen == line) return true;
    return false;
  }

  void start() {
    front_end_ = std::thread([this] { result_ = pm_backend_start(1, argv_); });
    ASSERT_TRUE(wait_for([] { return pm_active.load() != nullptr; }));
    std::lock_guard lock(pm_grid_lock);
    client_ = the_screen.hwndClient;
    frame_ = the_screen.hwndFrame;
  }

  int finish() {
    front_end_.join();
    return result_;
  }

  std::string dir_;
  std::filesystem::path old_cwd_;
  char name_[5] = "zelk";
  char *argv_[2] = {name_, nullptr};
  std::thread front_end_;
  int result_ = -2;
  HWND client_ = 0, frame_ = 0;
};

// The queues still run, but the terminal stays down, so that the engine takes its plain
// standard-output mode.
TEST_F(PmGtk, WithoutADisplayTheWindowIsKeptInMemory) {
  unsetenv("DISPLAY");
  pmw_gtk_wanted = true;
  setenv("VNTL_NO_ENGINE", "", 1);
  front_end_ = std::thread([this] { result_ = pm_backend_start(1, argv_); });
  ASSERT_TRUE(wait_for([] { return logged("entering PM message loop"); }));
  client_ = the_screen.hwndClient;
  frame_ = the_screen.hwndFrame;
  EXPECT_FALSE(pmw_gtk_active());
  EXPECT_EQ(pm_active.load(), nullptr);
  EXPECT_STREQ(pm_display_missing(), "DISPLAY is not set");
  EXPECT_TRUE(logged("no display (DISPLAY is not set): the terminal is not started"));
  EXPECT_TRUE(logged("term_init -> -1 (cols=0 rows=0)"));
  ASSERT_TRUE(pm_headless_wait_idle(client_, 5000));
  EXPECT_EQ(pm_headless_title(frame_), "Vintrel  build 1220a (double buffer)");
  pm_headless_close(client_);
  EXPECT_EQ(finish(), 0);
  std::vector<std::string> lines = log_lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "no display could be opened: the window is kept in memory only");
  EXPECT_EQ(lines[3].rfind("WinCreateMsgQueue -> hmq=", 0), 0u) << lines[3];
}

// What the stand-in engine saw.
struct EngineView {
  int key_fds[2], wake_fds[2];
  std::string keys;  // typed up to the carriage return
  std::string wake;  // wake bytes up to 'Q'
};
EngineView engine_view;

// Row 0 is a status bar: a blank cell and a full block. Row 1 is text: a blank on blue and a bold
// red full block on blue. The cursor, with its blinking caret, is kept away in the last cell.
void draw_cells() {
  term_clrscr();
  pm_mark_status(1);
  tputs_x("\x1b[31;44m \xe2\x96\x88");
  pm_mark_status(0);
  term_gotoxy(0, 1);
  tputs_x("\x1b[1;31;44m \xe2\x96\x88");
  term_gotoxy(100000, 100000);
}

int stand_in_engine(int, char **) {
  EngineView &v = engine_view;
  term_init();
  socketpair(AF_UNIX, SOCK_STREAM, 0, v.key_fds);
  socketpair(AF_UNIX, SOCK_STREAM, 0, v.wake_fds);
  pm_key_wr = v.key_fds[1];
  pm_wake_wr = v.wake_fds[1];
  pm_mark_ready();
  draw_cells();
  term_flush();
  char byte;
  while (read(v.key_fds[0], &byte, 1) == 1 && byte != '\r') v.keys += byte;
  while (read(v.wake_fds[0], &byte, 1) == 1) {
    v.wake += byte;
    if (byte == 'Q') break;
    need_redraw = 0;
    term_resize();
    draw_cells();
    term_flush();
  }
  return 0;
}

// The colour the X server shows in the middle of a cell; 0xFF000000 until it can be read.
uint32_t cell_colour(HWND client, int col, int row) {
  LONG cx, cy;
  int rows;
  {
    std::lock_guard lock(pm_grid_lock);
    cx = the_screen.cxCell;
    cy = the_screen.cyCell;
    rows = the_screen.rows;
  }
  return pm_gtk_screen_pixel(client, static_cast<int>(col * cx + cx / 2),
                             static_cast<int>((rows - 1 - row) * cy + cy / 2), 2000);
}

struct CellColour {
  const char *what;
  int col, row;
  uint32_t rgb;
};
constexpr CellColour kCells[] = {
    {"status blank", 0, 0, 0xC0C0C0},
    {"status block", 1, 0, 0x000000},
    {"blank on blue", 0, 1, 0x0000AA},
    {"bold red block", 1, 1, 0xFF5555},
};

void expect_cells(HWND client) {
  for (const CellColour &cell : kCells) {
    uint32_t seen = 0;
    EXPECT_TRUE(wait_for([&] {
      return (seen = cell_colour(client, cell.col, cell.row)) == cell.rgb;
    })) << cell.what
        << ": 0x" << std::hex << seen;
  }
}

// The GTK window for the X display, found by its title.
std::vector<std::string> xdotool(std::vector<std::string> then) {
  std::vector<std::string> args{"timeout",       "20",     "xdotool",        "search", "--sync",
                                "--onlyvisible", "--name", "^Vintrel  build"};
  args.insert(args.end(), then.begin(), then.end());
  return args;
}

TEST_F(PmGtk, RealWindowPaintsTheGridAndTakesKeys) {
  if (rerun_under_x_server()) return;
  engine_view = EngineView{};
  pm_engine_main = stand_in_engine;
  pmw_gtk_wanted = true;
  start();
  ASSERT_TRUE(pmw_gtk_active()) << "a display is set: " << std::getenv("DISPLAY");
  ASSERT_TRUE(wait_for([] { return pm_ready.load() == 1; }));

  // No face of the default names is installed: the stand-in is a real monospaced font, and its
  // metrics size the grid to the 640 x 400 window.
  EXPECT_TRUE(logged("font 'Workplace Sans Mono' is not installed: 'DejaVu Sans Mono' stands in"));
  LONG cx, cy, desc;
  int cols, rows;
  {
    std::lock_guard lock(pm_grid_lock);
    cx = the_screen.cxCell;
    cy = the_screen.cyCell;
    desc = the_screen.cyDesc;
    cols = the_screen.cols;
    rows = the_screen.rows;
  }
  EXPECT_TRUE(
      logged("font req 'System Monospaced' 8pt -> matched 'DejaVu Sans Mono' fixed=1 "
             "outline=1 cx=" +
             std::to_string(cx) + " cy=" + std::to_string(cy) + " desc=" + std::to_string(desc)));
  EXPECT_GT(cx, 1);
  EXPECT_GT(cy, cx);
  EXPECT_EQ(cols, 640 / cx);
  EXPECT_EQ(rows, 400 / cy);
  expect_cells(client_);

  ASSERT_EQ(run(xdotool({"windowfocus", "--sync", "key", "o", "k", "ctrl+c", "Up", "Return"})), 0);
  EXPECT_TRUE(wait_for([] { return engine_view.keys == "ok\x03\x10"; })) << engine_view.keys;

  // A click in the cell at column 3, row 2; the grid is anchored at the window's bottom edge.
  std::string x = std::to_string(3 * cx + cx / 2),
              y = std::to_string(400 - (rows - 2) * cy + cy / 2);
  ASSERT_EQ(run(xdotool({"mousemove", "--window", "%1", "--sync", x, y, "click", "1"})), 0);
  EXPECT_TRUE(wait_for([] {
    return pm_last_click_line.load() == 2 && pm_last_click_col.load() == 3;
  })) << pm_last_click_line.load()
      << " " << pm_last_click_col.load();
  EXPECT_EQ(pm_last_click_btn.load(), 1);

  // A resize by the window system reaches the engine, which sizes the grid and draws again.
  ASSERT_EQ(run(xdotool({"windowsize", "--sync", "320", "200"})), 0);
  EXPECT_TRUE(wait_for([&] {
    std::lock_guard lock(pm_grid_lock);
    return the_screen.cols == 320 / cx && the_screen.rows == 200 / cy;
  }));
  EXPECT_EQ(engine_view.wake.substr(0, 1), "R");
  expect_cells(client_);

  pm_set_titlebar("zelk: #test");
  EXPECT_EQ(run({"timeout", "20", "xdotool", "search", "--sync", "--name", "^zelk: #test$"}), 0);

  pm_headless_close(client_);
  EXPECT_EQ(finish(), 0);
  EXPECT_TRUE(!engine_view.wake.empty() && engine_view.wake.back() == 'Q') << engine_view.wake;
  for (int fd : {engine_view.key_fds[0], engine_view.key_fds[1], engine_view.wake_fds[0],
                 engine_view.wake_fds[1]})
    close(fd);
}

struct GtkFontCase {
  const char *font, *size;
  const char *missing_line;  // null: the face is installed
  const char *matched;
  int pixels;  // height of the character box
};

// The face and size rules with the fonts of this machine: every installed font is scalable, so the
// character box of points x 96 / 72 pixels applies, and a missing face gets a monospaced stand-in.
TEST_F(PmGtk, FontsByFaceNameAndSize) {
  if (rerun_under_x_server()) return;
  pmw_gtk_wanted = true;
  ASSERT_TRUE(pmw_gtk_select());
  const GtkFontCase cases[] = {
      {nullptr, nullptr,
       "font 'Workplace Sans Mono' is not installed: 'DejaVu Sans Mono' stands in",
       "DejaVu Sans Mono", 10},
      {"DejaVu Sans Mono", "12", nullptr, "DejaVu Sans Mono", 16},
      {"dejavu sans mono", "5", nullptr, "DejaVu Sans Mono", 10},
      {"No Such Face", "24", "font 'No Such Face' is not installed: 'DejaVu Sans Mono' stands in",
       "DejaVu Sans Mono", 32},
  };
  HAB hab = WinInitialize(0);
  DEVOPENSTRUC dop{nullptr, "DISPLAY", {}};
  HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 5, &dop, 0);
  SIZEL size{0, 0};
  LONG last_cy = 0;
  for (const GtkFontCase &c : cases) {
    const char *label = c.font ? c.font : "defaults";
    c.font ? setenv("VNTL_FONT", c.font, 1) : unsetenv("VNTL_FONT");
    c.size ? setenv("VNTL_FONT_SIZE", c.size, 1) : unsetenv("VNTL_FONT_SIZE");
    std::filesystem::remove("vintrel.log");
    PmTerm t{};
    t.hps = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    load_font(&t);
    std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), c.missing_line ? 3u : 2u) << label;
    if (c.missing_line) {
      EXPECT_EQ(lines[0], c.missing_line) << label;
    }
    EXPECT_NE(lines[lines.size() - 2].find("-> matched '" + std::string(c.matched) +
                                           "' fixed=1 outline=1"),
              std::string::npos)
        << lines[lines.size() - 2];
    EXPECT_EQ(t.box_set, 1) << label;
    EXPECT_EQ(t.box_r.cy, c.pixels << 16) << label;
    EXPECT_GT(t.cyCell, t.cxCell) << label;
    if (c.pixels > 10) {
      EXPECT_GT(t.cyCell, last_cy) << label << ": a larger box, a taller cell";
    }
    last_cy = t.cyCell;
    GpiDestroyPS(t.hps);
  }
  DevCloseDC(hdc);
}

}  // namespace
