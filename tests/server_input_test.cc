// Server input: lines from the descriptor reach the parser without their line ends, one per
// call; RAW_IRC_BYTES may keep a line from the parser; the end of the connection is handled.
#include "server_input.h"

#include <gtest/gtest.h>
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
#include "server_fixture.h"
#include "vars.h"
#include "xdebug.h"

namespace {

constexpr int kSilent = 1;  // the "^" noise level

std::vector<std::string> parsed;  // what the parser was offered, as its RAW_IRC text
int record_raw_irc(int which, const char *format, ...) {
  if (which != kHookRawIrc) return -1;
  char text[9000];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  parsed.push_back(text);
  return 0;  // handled: the parser goes no further
}

class ServerInputTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    saved_hook_ = parse_outside.hook;
    parse_outside.hook = record_raw_irc;
    parsed.clear();
    paired_server("irc.in.test", true);
    set_server_state(refnum_, SERVER_ACTIVE);
    from_server = -2;
  }
  void TearDown() override {
    ServerFixture::TearDown();
    parse_outside.hook = saved_hook_;
  }

  void pump_for(size_t lines) {
    irc_peer_pump([&] { return parsed.size() >= lines; }, 2);
  }

  int (*saved_hook_)(int, const char *, ...) = nullptr;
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

// Message tags come on top of the line length: 8191 bytes of them, then a whole message. A longer
// message is cut as an untagged one is; a tag part too long to be one counts as message.
TEST_F(ServerInputTest, TagsComeOnTopOfTheLineLength) {
  std::string tags = "@t=" + std::string(8187, 'v') + " ";            // 8191 bytes with the blank
  std::string message = ":srv PRIVMSG me :" + std::string(493, 'm');  // 510 + CR LF
  std::string longer = ":srv PRIVMSG me :" + std::string(700, 'm');
  std::string huge_tags = "@t=" + std::string(8188, 'v') + " " + message;
  peer_sends(tags + message + "\r\n" + tags + longer + "\r\n" + huge_tags + "\r\n");
  pump_for(3);
  const std::vector<std::string> expected = {
      "* " + tags + message, "* " + tags + longer.substr(0, 511), "* " + huge_tags.substr(0, 511)};
  ASSERT_EQ(parsed.size(), 3u);
  for (size_t i = 0; i < 3; i++) EXPECT_EQ(parsed[i], expected[i]) << i;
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
