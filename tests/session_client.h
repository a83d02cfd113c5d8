// session_client.h: test helpers for running the whole client in the test's process: the front
// end on the in-memory window system, the real engine on its thread, keys typed into the window
// and the screen read back from the cell grid. The engine ends the process when it exits, so each
// session runs in a child (a death test).
#ifndef ZELK_TESTS_SESSION_CLIENT_H
#define ZELK_TESTS_SESSION_CLIENT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "irc_peer.h"
#include "pm_test_window.h"
#include "pmstart.h"

inline bool wait_for(const std::function<bool()> &done, int ms = 10000) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The grid's text, one line per row, wide characters' right halves left out.
inline std::string screen_text() {
  std::lock_guard lock(pm_grid_lock);
  std::string text;
  if (!the_screen.grid) return text;
  for (int row = 0; row < the_screen.rows; row++) {
    for (int col = 0; col < the_screen.cols; col++) {
      uint32_t cp = the_screen.grid[row * the_screen.cols + col].cp;
      if (cp == 0) {
        if (!(the_screen.grid[row * the_screen.cols + col].attr & 0x40)) text += ' ';
        continue;
      }
      if (cp < 0x80) {
        text += (char)cp;
      } else {
        char buf[5] = {};
        int n = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        for (int i = n - 1; i > 0; i--, cp >>= 6) buf[i] = (char)(0x80 | (cp & 0x3F));
        buf[0] = (char)((n == 2 ? 0xC0 : n == 3 ? 0xE0 : 0xF0) | cp);
        text += buf;
      }
    }
    text += '\n';
  }
  return text;
}

inline HWND client_window() {
  std::lock_guard lock(pm_grid_lock);
  return the_screen.hwndClient;
}

inline void type(const std::string &text) {
  HWND client = client_window();
  for (char ch : text) pm_headless_key(client, KC_CHAR, (unsigned char)ch, 0);
  pm_headless_key(client, KC_VIRTUALKEY | KC_CHAR, '\r', VK_ENTER);
}

// Starts the client with `args` in a fresh home directory and waits for its main screen. The
// sessions pass -s, so the client lists its servers instead of connecting to any.
inline std::thread start_client(std::vector<std::string> args) {
  char pattern[] = "/tmp/zelk_session_XXXXXX";
  if (!mkdtemp(pattern)) abort();
  setenv("HOME", pattern, 1);
  std::filesystem::current_path(pattern);
  for (const char *name : {"VNTL_FONT", "VNTL_FONT_SIZE", "VNTL_NOBUFFER", "VNTL_NO_ENGINE",
                           "VNTL_MENU", "IRCSERVER", "IRCNICK", "ZELKRC", "IRCRC"})
    unsetenv(name);
  std::thread front_end([args] {
    static std::vector<std::string> kept = args;
    static std::vector<char *> argv;
    for (std::string &arg : kept) argv.push_back(arg.data());
    argv.push_back(nullptr);
    exit(pm_backend_start((int)kept.size(), argv.data()));
  });
  if (!wait_for([] { return pm_ready.load() == 1; })) {
    fprintf(stderr, "the engine never made its main screen\n");
    _exit(3);
  }
  return front_end;
}

// The peers of a session against a server: ngircd and a second client, bob, connected to it. The
// parent process makes them, so that the session's child (the death test) uses them.
class PeerSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "fast");  // a re-run of SetUp would start other peers
    ASSERT_TRUE(peer_.start()) << peer_.error();
    ASSERT_TRUE(bob_.connect(peer_.port(), "bob"));
  }
  std::string server() { return "127.0.0.1:" + std::to_string(peer_.port()); }

  NgircdPeer peer_;
  RawClient bob_;
};

#endif
