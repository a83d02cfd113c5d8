// A flood as a user meets it: the whole client (headless front end, real engine) connected to a
// fake server that sends thousands of channel lines at once. However the painting is spread out,
// every line reaches the window's lastlog and the session log, and the last one is on the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "irc_peer.h"
#include "session_client.h"
#include "test_output.h"

namespace {

constexpr int kFloodLines = 2000;

std::string flood_line(int i) {
  return "flood line " + std::to_string(i) + " of the fox";
}

std::vector<FakeStep> flood_script() {
  std::string flood;
  for (int i = 0; i < kFloodLines; i++) flood += ":bob!b@h PRIVMSG #f :" + flood_line(i) + "\r\n";
  return {
      {FakeStep::kExpect, "USER"},
      {FakeStep::kSend,
       ":fake.test 001 tester :Welcome\r\n"
       ":fake.test 422 tester :MOTD File is missing\r\n"
       ":tester!t@h JOIN :#f\r\n"
       ":fake.test 353 tester = #f :tester bob\r\n"
       ":fake.test 366 tester #f :End of /NAMES list.\r\n"},
      {FakeStep::kExpect, "FLOODME"},
      {FakeStep::kSend, flood},
      {FakeStep::kExpect, "QUIT"},
  };
}

bool screen_shows(const std::string &text) {
  return screen_text().find(text) != std::string::npos;
}

[[noreturn]] void fail(int code, const std::string &why) {
  fprintf(stderr, "%s\nscreen:\n%s", why.c_str(), screen_text().c_str());
  _exit(code);
}

bool log_holds(const std::string &path, const std::string &text) {
  for (const std::string &line : file_lines(path))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(FloodSession, EveryLineIsLoggedAndTheLastOneIsPainted) {
  GTEST_FLAG_SET(death_test_style, "fast");
  std::string log_path =
      (std::filesystem::temp_directory_path() / ("zelk_flood_" + std::to_string(getpid())))
          .string();
  std::filesystem::remove(log_path);
  EXPECT_EXIT(
      {
        // The fake server's thread starts in the child: a thread running in the parent when the
        // death test forks may hold the allocator's lock, and the child would wait on it for ever.
        FakeServer server;
        if (!server.start(flood_script(), 30)) fail(5, "no fake server");
        std::thread front_end =
            start_client({"zelk", "-q", "tester", "127.0.0.1:" + std::to_string(server.port())});
        type("/set logfile " + log_path);
        type("/set log on");
        if (!wait_for([] { return screen_shows("Users on #f"); })) fail(1, "not on #f");
        type("/quote FLOODME");
        std::string last = flood_line(kFloodLines - 1);
        if (!wait_for([&] { return screen_shows(last); }, 30000))
          fail(2, "the last line is not on the screen");
        type("/eval echo newest in the lastlog: $line(1)");
        if (!wait_for([&] { return screen_shows("newest in the lastlog: <bob> " + last); }))
          fail(3, "the last line is not the lastlog's newest");
        type("/set log off");
        if (!wait_for([&] { return log_holds(log_path, "IRC log ended"); }))
          fail(4, "the session log did not end");
        type("/quit");
        front_end.join();
      },
      testing::ExitedWithCode(0), "");
  // Every flood line is in the session log, in order (the echo of the lastlog's newest aside).
  std::vector<std::string> logged;
  for (const std::string &line : file_lines(log_path))
    if (line.rfind("<bob> flood line ", 0) == 0) logged.push_back(line);
  ASSERT_EQ(logged.size(), static_cast<size_t>(kFloodLines));
  for (int i = 0; i < kFloodLines; i++)
    EXPECT_NE(logged[i].find(flood_line(i)), std::string::npos) << logged[i];
  std::filesystem::remove(log_path);
}

}  // namespace
