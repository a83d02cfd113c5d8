// After QUIT the connection stays open until the server answers with ERROR or closes, or its time
// is up; a server that was never registered is closed at once. On a socket pair read by the
// descriptor layer.
#include "quit_wait.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "server_fixture.h"
#include "timer.h"

namespace {

using Lines = std::vector<std::string>;
struct timeval fake_now;

class QuitWaitTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    saved_clock_ = timer_clock;
    timer_clock = [](struct timeval *tv) { *tv = fake_now; };
    fake_now = {1000, 0};
  }
  void TearDown() override {
    timer_clock = saved_clock_;
    ServerFixture::TearDown();
  }
  // True once the engine has closed its end: the test's end reads end of file.
  bool engine_closed() {
    struct pollfd entry = {pair_[1], POLLIN, 0};
    char byte;
    return poll(&entry, 1, 0) == 1 && read(pair_[1], &byte, 1) == 0;
  }

  void (*saved_clock_)(struct timeval *) = nullptr;
};

TEST_F(QuitWaitTest, TheConnectionWaitsForTheServersAnswer) {
  enum class Ending { kError, kServerCloses, kTimeUp, kNotRegistered };
  for (Ending ending :
       {Ending::kError, Ending::kServerCloses, Ending::kTimeUp, Ending::kNotRegistered}) {
    SCOPED_TRACE(static_cast<int>(ending));
    if (pair_[1] >= 0) close(pair_[1]);
    std::string name = "irc" + std::to_string(static_cast<int>(ending)) + ".wait.test";
    paired_server(name.c_str(), true);
    set_server_state(refnum_,
                     ending == Ending::kNotRegistered ? SERVER_REGISTERING : SERVER_ACTIVE);
    close_server(refnum_, "bye");
    EXPECT_EQ(get_server_state(refnum_), SERVER_CLOSED);
    EXPECT_EQ(get_server(refnum_)->des, -1);
    if (ending == Ending::kNotRegistered) {
      EXPECT_EQ(sent(), Lines{});
      EXPECT_TRUE(engine_closed());
      EXPECT_EQ(quit_wait_count(), 0);
      continue;
    }
    EXPECT_EQ(sent(), Lines{"QUIT :bye"});
    EXPECT_FALSE(engine_closed());
    EXPECT_EQ(quit_wait_count(), 1);
    shown.clear();
    switch (ending) {
      case Ending::kError:
        peer_sends(":irc.wait.test NOTICE zelk :late news\r\nERROR :Closing Link: (Quit: bye)\r\n");
        irc_peer_pump([] { return quit_wait_count() == 0; }, 5);
        EXPECT_TRUE(engine_closed());
        break;
      case Ending::kServerCloses:
        close(pair_[1]);
        pair_[1] = -1;
        irc_peer_pump([] { return quit_wait_count() == 0; }, 5);
        break;
      case Ending::kTimeUp:
        fake_now.tv_sec += static_cast<time_t>(kQuitWaitSeconds) - 1;
        ExecuteTimers();
        EXPECT_FALSE(engine_closed());
        fake_now.tv_sec += 1;
        fake_now.tv_usec += 1;
        ExecuteTimers();
        EXPECT_TRUE(engine_closed());
        break;
      case Ending::kNotRegistered:
        break;
    }
    EXPECT_EQ(quit_wait_count(), 0);
    EXPECT_EQ(shown, Lines{});  // what came after the QUIT is not shown
  }
}

}  // namespace
