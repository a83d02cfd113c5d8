// The whole client in one process, as a user meets it: the front end on the in-memory window
// system, the real engine on its thread, keys typed into the window and the screen read back from
// the cell grid. The engine ends the process when it exits, so each session runs in a child.
#include <gtest/gtest.h>

#include <thread>

#include "session_client.h"

namespace {

TEST(Session, TypedCommandsShowOnTheScreenAndQuitEndsTheClient) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::thread front_end = start_client({"zelk", "-q", "-s", "tester"});
        type("/echo hello from the input line");
        if (!wait_for([] {
              return screen_text().find("hello from the input line") != std::string::npos;
            })) {
          fprintf(stderr, "not on the screen:\n%s", screen_text().c_str());
          _exit(4);
        }
        type("/quit");
        front_end.join();
        _exit(5);  // not reached: the engine's exit ends the process
      },
      testing::ExitedWithCode(0), "");
}

TEST(Session, ClosingTheWindowEndsTheClient) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::thread front_end = start_client({"zelk", "-q", "-s", "tester"});
        pm_headless_close(client_window());
        front_end.join();
        _exit(5);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
