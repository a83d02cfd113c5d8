// test_output.h: what the user sees of a piece of engine code, for the interpreter's tests.
#ifndef ZELK_TESTS_TEST_OUTPUT_H
#define ZELK_TESTS_TEST_OUTPUT_H

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "output.h"
#include "vars.h"

// The lines printed by body with window display on, without the banner that say puts in front of
// its lines once the SET variables exist (as in a run of the whole binary).
inline std::string stdout_of(const std::function<void()> &body) {
  int old_display = swap_window_display(1);  // an earlier test may have left it off
  testing::internal::CaptureStdout();
  body();
  std::string out = testing::internal::GetCapturedStdout();
  swap_window_display(old_display);
  const char *banner = is_var_builtin("BANNER_EXPAND") ? get_string_var(BANNER_VAR) : nullptr;
  if (!banner || !*banner) return out;
  std::string prefix = std::string(banner) + " ";
  std::string lines;
  for (size_t pos = 0; pos < out.size();) {
    size_t end = out.find('\n', pos);
    end = end == std::string::npos ? out.size() : end + 1;
    std::string line = out.substr(pos, end - pos);
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    lines += line;
    pos = end;
  }
  return lines;
}

// The text cut into lines, without their newlines.
inline std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of a file (none when it cannot be read).
inline std::vector<std::string> file_lines(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return split_lines(text.str());
}

// The lines the body hands to the window layer, caught before they reach any window.
inline std::vector<std::string> shown_by(const std::function<void()> &body) {
  static std::vector<std::string> screen_lines;
  void (*screen)(const char *) = output_outside.screen;
  output_outside.screen = [](const char *text) { screen_lines.push_back(text); };
  screen_lines.clear();
  body();
  output_outside.screen = screen;
  return std::exchange(screen_lines, {});
}

#endif
