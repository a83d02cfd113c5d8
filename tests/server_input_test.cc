// Server input: lines from the descriptor reach the parser without their line ends, one per
// call; RAW_IRC_BYTES may keep a line from the parser; the end of the connection is handled.
#include "server_input.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "hook.h"
#include "irc.h"
#include "irc_peer.h"
#include "newio.h"
#include "output.h"
#include "parse.h"
#include "server.h"
#include "vars.h"
#include "xdebug.h"

namespace {

constexpr int kSilent = 1;  // the "^" noise level

std::vector<std::string> parsed;  // what the parser was offered, as its RAW_IRC text
std::vector<std::string> shown;

int record_raw_irc(int which, const char *format, ...) {
  if (which != kHookRawIrc) return -1;
  char text[8200];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  parsed.push_back(text);
  return 0;  // handled: the parser goes no further
}

void record_line(const char *text) {
  shown.push_back(text);
}

class ServerInputTest : public testing::Test {
 protected:
  void SetUp() override {
    irc_peer_init_engine();
    init_variables_stage1();
    saved_hook_ = parse_outside.hook;
    parse_outside.hook = record_raw_irc;
    saved_screen_ = output_outside.screen;
    output_outside.screen = record_line;
    parsed.clear();
    shown.clear();
    refnum_ = str_to_newserv("irc.in.test");
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair_), 0);
    get_server(refnum_)->des = new_open(pair_[0], do_server, kIoRecv, 0, refnum_);
    set_server_state(refnum_, SERVER_ACTIVE);
  }
  void TearDown() override {
    if (Server *s = get_server(refnum_); s && s->des != -1)
      s->des = new_close_with_option(s->des, 0);
    if (pair_[1] >= 0) close(pair_[1]);
    dead = 1;
    destroy_server_list();
    dead = 0;
    flush_on_hooks();
    x_debug = 0;
    from_server = primary_server = -2;
    parse_outside.hook = saved_hook_;
    output_outside.screen = saved_screen_;
  }

  void peer_sends(const std::string &bytes) {
    ASSERT_EQ(write(pair_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void pump_for(size_t lines) {
    irc_peer_pump([&] { return parsed.size() >= lines; }, 2);
  }

  int refnum_ = -2;
  int pair_[2] = {-1, -1};
  int (*saved_hook_)(int, const char *, ...) = nullptr;
  void (*saved_screen_)(const char *) = nullptr;
};

TEST_F(ServerInputTest, LineEndsAreRemoved) {
  // The last line is longer than the server's 512-byte line length: the descriptor layer cuts it.
  std::string overlong = "PING :" + std::string(600, 'x');
  peer_sends("PING :crlf\r\nPING :lf\n:srv NOTICE x :a  b\r\n" + overlong + "\r\n");
  pump_for(4);
  const std::vector<std::string> expected = {"* PING :crlf", "* PING :lf", "srv NOTICE x :a  b",
                                             "* " + overlong.substr(0, 511)};
  EXPECT_EQ(parsed, expected);
  EXPECT_EQ(last_server, refnum_);
  EXPECT_EQ(parsing_server_index, -2);
  EXPECT_EQ(get_server(refnum_)->any_data, 1);
}

TEST_F(ServerInputTest, PartialLineWaitsForItsEnd) {
  peer_sends("PING :hal");
  irc_peer_pump([] { return false; }, 0.2);
  EXPECT_TRUE(parsed.empty());
  peer_sends("f\r\n");
  pump_for(1);
  EXPECT_EQ(parsed, std::vector<std::string>{"* PING :half"});
}

TEST_F(ServerInputTest, RawBytesHookCanKeepALineFromTheParser) {
  add_hook(kHookRawIrcBytes, "*secret*", nullptr, "", kSilent, 0, 0, 0);
  peer_sends("PRIVMSG x :secret\r\nPRIVMSG x :public\r\n");
  pump_for(1);
  irc_peer_pump([] { return false; }, 0.1);
  EXPECT_EQ(parsed, std::vector<std::string>{"* PRIVMSG x :public"});
  EXPECT_EQ(get_server(refnum_)->any_data, 1);
}

TEST_F(ServerInputTest, InboundDebugShowsEachLine) {
  x_debug = kXdebugInbound;
  peer_sends("PING :traced\r\n");
  pump_for(1);
  bool found = false;
  for (const std::string &line : shown)
    found = found ||
            line.find("[" + std::to_string(pair_[0]) + "] <- [PING :traced]") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST_F(ServerInputTest, EndOfFileClosesTheServer) {
  close(pair_[1]);
  pair_[1] = -1;
  get_server(refnum_)->any_data = 1;
  irc_peer_pump([&] { return get_server_state(refnum_) == SERVER_CLOSED; }, 2);
  EXPECT_EQ(get_server_state(refnum_), SERVER_CLOSED);
  EXPECT_FALSE(is_server_open(refnum_));
  bool said = false;
  for (const std::string &line : shown)
    said = said || line.find("Connection closed from irc.in.test") != std::string::npos;
  EXPECT_TRUE(said);
}

}  // namespace
