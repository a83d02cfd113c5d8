// Channels bound to windows: where a new channel goes (and a CHANNEL_CLAIM taking it), moving
// the current channel between windows with SWITCH_CHANNELS, rotating, windows going away, repair.
#include "channel_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc.h"
#include "channels.h"
#include "hook.h"
#include "keys.h"
#include "server.h"
#include "server_fixture.h"
#include "window_test_screen.h"

namespace {

int claiming_window = -1;  // the window a CHANNEL_CLAIM hook claims for; -1 = none

class ChannelWindowsTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    server_ = str_to_newserv("irc.bind.test");
    from_server = server_;
    windows_ = make_windows(2);
    for (int w : windows_) set_window_server(w, server_);
    claiming_window = -1;
    saved_run_ = hook_outside.run_command;
    // A CHANNEL_CLAIM body claims "#claimed" for claiming_window, as WINDOW CLAIM would.
    hook_outside.run_command = [](const char *, const char *body, const char *args, ArgListT *) {
      hooks.push_back(std::string(body) + " " + args);
      if (std::string(body) == "CLAIM" && claiming_window > 0)
        window_claims_channel(claiming_window, from_server, "#claimed");
    };
    watch_hook(kHookChannelClaim, "CLAIM");
    watch_hook(kHookSwitchChannels, "SWITCH");
  }
  void TearDown() override {
    hook_outside.run_command = saved_run_;
    remove_channel(nullptr, 0);
    reset_test_servers();
    WindowScreenTest::TearDown();
  }

  std::string user(int window) { return std::to_string(get_window_user_refnum(window)); }
  std::string taken_all(int window) {
    char *list = window_all_channels(window, server_);
    std::string text = list ? list : "";
    new_free(&list);
    return text;
  }

  int server_ = -1;
  std::vector<int> windows_;
  void (*saved_run_)(const char *, const char *, const char *, ArgListT *) = nullptr;
};

TEST_F(ChannelWindowsTest, NewChannelsGoToTheCurrentWindowUnlessClaimed) {
  int current = get_server_current_window(server_);
  int other = current == windows_[0] ? windows_[1] : windows_[0];
  add_channel("#a", server_);
  EXPECT_EQ(get_channel_window("#a", server_), current);
  EXPECT_STREQ(window_current_channel(current, server_), "#a");
  EXPECT_EQ(hooks.front(), "CLAIM " + std::to_string(server_) + " #a " + user(current));

  claiming_window = other;
  add_channel("#claimed", server_);
  EXPECT_EQ(get_channel_window("#claimed", server_), other);
  EXPECT_EQ(window_claims_channel(other, server_, "#claimed"), -1);  // only during the hook

  // A second JOIN of a known channel keeps its window.
  claiming_window = -1;
  add_channel("#claimed", server_);
  EXPECT_EQ(get_channel_window("#claimed", server_), other);
}

TEST_F(ChannelWindowsTest, MovingTheCurrentChannelRaisesSwitchForBothWindows) {
  int one = windows_[0], two = windows_[1];
  add_channel("#a", server_);
  add_channel("#b", server_);
  set_channel_window("#a", server_, one, 1);
  set_channel_window("#b", server_, one, 1);
  set_channel_window("#x", server_, one, 1);  // unknown: a yell, nothing else
  EXPECT_TRUE(was_said("set_channel_window is acting on a channel that doesn't exist"));
  EXPECT_STREQ(window_current_channel(one, server_), "#b");

  hooks.clear();
  move_channel_to_window("#b", server_, one, two);
  EXPECT_EQ(hooks, (std::vector<std::string>{"SWITCH " + user(one) + " #b #a",
                                             "SWITCH " + user(two) + " 0 #b"}));
  EXPECT_EQ(is_current_channel("#b", server_), 1);
  EXPECT_EQ(taken_all(one), "#a");

  // Leaving the channel takes it from its window, which has no other one.
  hooks.clear();
  remove_channel("#b", server_);
  EXPECT_EQ(hooks, (std::vector<std::string>{"SWITCH " + user(two) + " #b 0"}));
  EXPECT_EQ(window_current_channel(two, server_), nullptr);
}

TEST_F(ChannelWindowsTest, SwitchChannelsRotatesFromTheLeastRecent) {
  int one = windows_[0];
  make_window_current_informally(one);
  add_channel("#a", server_);
  set_channel_window("#a", server_, one, 1);
  switch_channels(0, nullptr);  // a single channel: nothing
  EXPECT_STREQ(window_current_channel(one, server_), "#a");
  add_channel("#b", server_);
  add_channel("#c", server_);
  set_channel_window("#b", server_, one, 1);
  set_channel_window("#c", server_, one, 1);
  // The key function of that name (bound to ^X) is the one that rotates.
  KeyFunction key = nullptr;
  for (const KeyFunctionRow &row : key_function_table)
    if (std::string(row.name) == "SWITCH_CHANNELS") key = row.handler;
  ASSERT_NE(key, nullptr);
  std::vector<std::string> seen;
  for (int i = 0; i < 3; i++) {
    key(0x18, nullptr);
    seen.push_back(window_current_channel(one, server_));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"#a", "#b", "#c"}));
}

TEST_F(ChannelWindowsTest, WindowsGoingAwayAndRepair) {
  int one = windows_[0], two = windows_[1];
  add_channel("#a", server_);
  set_channel_window("#a", server_, one, 1);
  reassign_window_channels(one);
  EXPECT_EQ(get_channel_window("#a", server_), two);

  // Only a skipped, fixed window is left.
  win(one)->skip = 1;
  win(one)->fixed_size = 1;
  reassign_window_channels(two);
  EXPECT_EQ(get_channel_window("#a", server_), one);
  EXPECT_TRUE(was_said("to a skipped/fixed window [" + user(one) + "] -- not my first choice."));

  // An unbound channel is bound to the first window of its server by the check.
  find_channel("#a", server_)->window = -1;
  channel_check_windows();
  EXPECT_GT(get_channel_window("#a", server_), 0);
  EXPECT_TRUE(was_said("Repaired referential integrity failure: channel [#a] on server [" +
                       std::to_string(server_) + "] was not connected to any window"));
}

}  // namespace
