// Window targets: query lists and their stamps, moving a query between windows, the special
// target words, SWITCH_QUERY, and channels joined for a window (CHANNEL, REJOIN, waiting lists).
#include "window_targets.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "alloc.h"
#include "channel_windows.h"
#include "channels.h"
#include "echo_commands.h"
#include "message_router.h"
#include "parse.h"
#include "server.h"
#include "server_session.h"
#include "test_socket.h"
#include "window_command.h"
#include "window_test_screen.h"

namespace {

// Runs window commands against a server whose connection is one end of a local socket pair, so
// that a test can read at the other end exactly what the client sent. SetUp gives two windows that
// server and leaves it selected in from_server. A test then runs command text through window() and
// reads back the target list, the current query, the waiting channels, the collected lines or the
// socket. Lists, server state and unread socket text carry over from step to step within a test,
// so the order of its steps matters.
class WindowTargetsTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    server_ = str_to_newserv("irc.targets.test:6667");
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair_), 0);
    // The end the test reads from is non-blocking, so a read that finds nothing returns instead of
    // hanging the test.
    fcntl(pair_[1], F_SETFL, O_NONBLOCK);
    // The server entry gets its descriptor directly, with no connection attempt. It does not count
    // as registered yet; tests that need that call set_server_state with SERVER_ACTIVE.
    get_server(server_)->des = pair_[0];
    accept_server_nickname(server_, "me");
    from_server = server_;
    windows_ = make_windows(2);
    for (int w : windows_) set_window_server(w, server_);
  }
  void TearDown() override {
    remove_channel(nullptr, 0);
    // The fixture owns both descriptors. Taking the number out of the server entry before closing
    // them leaves destroy_server_list no stale descriptor to work on.
    get_server(server_)->des = -1;
    close(pair_[0]);
    close(pair_[1]);
    dead = 1;
    destroy_server_list();
    dead = 0;
    // Both globals outlive the test and would otherwise name a server that is gone; -2 is the
    // value for no server.
    from_server = primary_server = -2;
    WindowScreenTest::TearDown();
  }

  // Makes the window its screen's current one, and so its server's.
  void focus(int refnum) { set_screens_current_window(screen, refnum); }
  void window(const std::string &text) {
    // Clearing first means that was_said() afterwards sees the lines of this command alone. The
    // command gets a local copy because it takes a writable buffer.
    said.clear();
    std::string buffer = text;
    windowcmd("WINDOW", buffer.data(), nullptr);
  }
  // Reading empties the socket, so a bare sent() in a test discards what earlier steps wrote.
  std::string sent() { return read_available(pair_[1], 50); }
  std::string nicks(int refnum) {
    // The list belongs to the caller, so it is copied into a string before it is freed.
    char *list = get_nicklist_by_window(refnum);
    std::string text = list;
    new_free(&list);
    return text;
  }
  std::string query(int refnum) {
    const char *q = get_window_equery(refnum);
    return q ? q : "";
  }
  std::string waiting(int refnum) {
    char *list = get_window_waiting_channels(refnum);
    // A null list reads as an empty one, since a std::string cannot be built from null.
    std::string text = list ? list : "";
    new_free(&list);
    return text;
  }

  int server_ = -1;
  int pair_[2] = {-1, -1};
  std::vector<int> windows_;
};

TEST_F(WindowTargetsTest, QueryMakesTheLastCurrentAndAddKeepsIt) {
  int w = get_window_refnum(0);
  window("QUERY alice,bob");
  EXPECT_EQ(query(w), "bob");
  EXPECT_EQ(nicks(w), "alice bob");
  EXPECT_TRUE(was_said("Added alice to window target list"));
  window("ADD carol");
  EXPECT_EQ(query(w), "bob");
  EXPECT_EQ(nicks(w), "alice bob carol");
  EXPECT_STREQ(get_window_target(0), "bob");

  // The list is alice bob carol with bob current. QUERY without an argument takes out bob alone,
  // and alice becomes current while carol stays.
  window("QUERY");  // ends the current conversation only
  EXPECT_EQ(query(w), "alice");
  EXPECT_TRUE(was_said("Removed bob from window target list"));
  window("REMOVE alice");
  EXPECT_EQ(nicks(w), "carol");
  window("-QUERY");
  EXPECT_EQ(nicks(w), "");
  EXPECT_TRUE(was_said("All conversations in this window ended"));
  EXPECT_EQ(get_window_target(0), nullptr);
}

// The QUERY command is WINDOW QUERY on the current window; typed text then goes to the query.
TEST_F(WindowTargetsTest, TheQueryCommandChoosesWhereTypedTextGoes) {
  std::string args = "bob";
  ::query("QUERY", args.data(), nullptr);
  EXPECT_STREQ(get_window_target(0), "bob");
  send_text(server_, get_window_target(0), "hi there", nullptr, 1, 0);
  EXPECT_EQ(sent(), "PRIVMSG bob :hi there\r\n");
  ::query("QUERY", nullptr, nullptr);
  EXPECT_EQ(get_window_target(0), nullptr);
  EXPECT_TRUE(was_said("Removed bob from window target list"));
}

TEST_F(WindowTargetsTest, AQueryMovesFromAnotherWindowOfTheServer) {
  focus(windows_[0]);
  window("QUERY bob");
  focus(windows_[1]);
  // A target belongs to one window per server, so querying bob here takes him off the list of
  // windows_[0]. That is why both a removal and an addition are reported.
  window("QUERY bob");
  EXPECT_EQ(nicks(windows_[0]), "");
  EXPECT_EQ(query(windows_[1]), "bob");
  EXPECT_TRUE(was_said("Removed bob from window target list"));
  EXPECT_TRUE(was_said("Added bob to window target list"));
  EXPECT_EQ(get_window_for_target(server_, "bob"), windows_[1]);
  EXPECT_EQ(get_window_for_target(server_ + 1, "bob"), 0);
}

TEST_F(WindowTargetsTest, ChatTargetsAreFoundOnAnyServer) {
  // The target is stored under server_ but found under -2 and under 42, which is no server here:
  // for a name starting with = the server plays no part in the match.
  add_window_target(windows_[0], "=peer", server_, 1);
  EXPECT_EQ(get_window_for_target(-2, "=peer"), windows_[0]);
  EXPECT_EQ(get_window_for_target(42, "=peer"), windows_[0]);
}

TEST_F(WindowTargetsTest, SwitchQueryCyclesAndRaisesTheHook) {
  watch_hook(kHookSwitchQuery, "SQ");
  int w = get_window_refnum(0);
  window("QUERY alice,bob");
  // The hook reports the user refnum, not the internal one that w holds.
  std::string me = std::to_string(get_window_user_refnum(w));
  // From alice bob with bob current, the first switch gives alice and the second wraps round to
  // bob. The hook arguments are the window, the old target and the new one.
  switch_query(0, nullptr);
  EXPECT_EQ(query(w), "alice");
  switch_query(0, nullptr);
  EXPECT_EQ(query(w), "bob");
  ASSERT_EQ(hooks.size(), 2u);
  EXPECT_EQ(hooks[0], "SQ " + me + " bob alice");
  EXPECT_EQ(hooks[1], "SQ " + me + " alice bob");

  // Two options in one command: the first empties the list, so solo is the sole target left.
  window("-QUERY QUERY solo");
  switch_query(0, nullptr);  // one target: nothing to switch to
  EXPECT_EQ(query(w), "solo");
  EXPECT_EQ(hooks.size(), 2u);
}

TEST_F(WindowTargetsTest, SpecialTargetWords) {
  EXPECT_EQ(get_target_special(0, server_, "."), nullptr);
  EXPECT_TRUE(was_said("You have not messaged anyone yet"));
  EXPECT_EQ(get_target_special(0, server_, ","), nullptr);
  EXPECT_TRUE(was_said("You have not recieved a message yet"));
  EXPECT_EQ(get_target_special(0, server_, "*"), nullptr);
  EXPECT_TRUE(was_said("You are not on a channel"));
  set_server_sent_nick(server_, "sam");
  set_server_recv_nick(server_, "rita");
  EXPECT_STREQ(get_target_special(0, server_, "."), "sam");
  EXPECT_STREQ(get_target_special(0, server_, ","), "rita");
  // Two dots are an ordinary target and come back unchanged, although a single dot stands for the
  // last nick messaged.
  EXPECT_STREQ(get_target_special(0, server_, ".."), "..");
  window("QUERY .");
  EXPECT_EQ(query(get_window_refnum(0)), "sam");
}

TEST_F(WindowTargetsTest, ChannelMovesJoinedChannelsAndJoinsTheOthersForTheWindow) {
  focus(windows_[0]);
  // A channel nobody waits for goes to the server's current window, which is why the focus is set
  // first.
  add_channel("#a", server_);
  ASSERT_EQ(get_channel_window("#a", server_), windows_[0]);
  focus(windows_[1]);
  sent();
  // Keys pair with channels by position. #a is already joined, so it moves without a JOIN and its
  // k1 goes unused; #b is sent with k2; nochan is refused without stopping the others.
  window("CHANNEL \"#a,#b,nochan k1,k2\"");
  EXPECT_EQ(get_channel_window("#a", server_), windows_[1]);
  EXPECT_TRUE(was_said("You are now talking to channel #a"));
  EXPECT_TRUE(was_said("CHANNEL: nochan is not a valid channel name"));
  EXPECT_EQ(sent(), "JOIN #b k2\r\n");
  EXPECT_EQ(waiting(windows_[1]), "#b");

  // The server's JOIN reply: the channel comes to the window that waits for it.
  focus(windows_[0]);
  // The focus is on windows_[0], where #a went when nobody waited for it. Landing in windows_[1]
  // shows that a waiting entry outranks the current window, and the entry is then used up.
  add_channel("#b", server_);
  EXPECT_EQ(get_channel_window("#b", server_), windows_[1]);
  EXPECT_EQ(waiting(windows_[1]), "");

  window("CHANNEL");
  EXPECT_TRUE(was_said("There are no channels in this window"));
}

TEST_F(WindowTargetsTest, RejoinNeedsARegisteredServer) {
  window("REJOIN #x");
  EXPECT_TRUE(was_said("You are not connected to a server."));
  set_server_state(server_, SERVER_ACTIVE);
  sent();
  window("REJOIN");
  EXPECT_TRUE(was_said("REJOIN: Must provide a channel argument"));
  // The 0 goes out as a JOIN of its own ahead of the rest, bad is dropped with a message, and the
  // two remaining channels share one JOIN with the key.
  window("REJOIN 0,bad,#x,#y key");
  EXPECT_TRUE(was_said("CHANNEL: bad is not a valid channel name"));
  EXPECT_EQ(sent(), "JOIN 0\r\nJOIN #x,#y key\r\n");
  EXPECT_EQ(waiting(get_window_refnum(0)), "#x #y");
  window("REJOIN -invite");
  EXPECT_TRUE(was_said("You have not been invited to a channel!"));

  // Another window asking for the same channel takes it off the first one's list.
  int other = get_window_refnum(0) == windows_[0] ? windows_[1] : windows_[0];
  windowcmd_rejoin(other, nullptr);  // the minus form does nothing
  std::string args = "#x";
  char *cursor = args.data();
  windowcmd_rejoin(other, &cursor);
  EXPECT_EQ(waiting(other), "#x");
  EXPECT_EQ(waiting(get_window_refnum(0)), "#y");
  // Claiming removes the entry, so the second claim finds no window and gives -1.
  EXPECT_EQ(claim_waiting_channel("#x", server_), other);
  EXPECT_EQ(claim_waiting_channel("#x", server_), -1);
  destroy_waiting_channels(server_);
  EXPECT_EQ(waiting(get_window_refnum(0)), "");
}

// A join the server refuses leaves the waiting list of the window that asked; the other channel
// still waits.
TEST_F(WindowTargetsTest, ARefusedJoinLeavesTheWaitingList) {
  set_server_state(server_, SERVER_ACTIVE);
  int asking = get_window_refnum(0);
  for (const char *numeric : {"471", "473", "474", "475", "476", "477"}) {
    SCOPED_TRACE(numeric);
    window("REJOIN #x,#y");
    sent();
    // Both channels must be waiting before the refusal, or the check after it would prove nothing
    // about #x.
    EXPECT_EQ(waiting(asking), "#x #y");
    std::string line = std::string(":irc.targets.test ") + numeric + " me #x :Cannot join channel";
    // parse_server takes no server argument, so from_server has to say whose line this is. The
    // length passed includes the terminating null.
    from_server = server_;
    parse_server(line.c_str(), line.size() + 1);
    EXPECT_EQ(waiting(asking), "#y");
    // #y still waits at this point; dropping it lets the next numeric start from an empty list.
    destroy_waiting_channels(server_);
  }
}

TEST_F(WindowTargetsTest, ChannelWithoutServerStopsTheCommand) {
  set_window_server(0, -2);
  // The failed CHANNEL must end the whole command: had NAME still run, the window would be called
  // never.
  window("CHANNEL #a NAME never");
  EXPECT_TRUE(was_said("This window is not connected to a server."));
  EXPECT_EQ(get_window_by_refnum_direct(0)->name, nullptr);
}

}  // namespace
