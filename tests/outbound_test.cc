// The outbound formatter: the 510-byte limit on a character boundary, embedded line ends,
// payloads, the choice of server, the debug echo that never shows a password, write failures.
#include "outbound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "irc.h"
#include "newio.h"
#include "output.h"
#include "server.h"
#include "server_fixture.h"
#include "vars.h"
#include "xdebug.h"

namespace {

// A server whose descriptor is one end of a socket pair; the test reads the other end.
class OutboundTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    paired_server("irc.out.test");
    from_server = -2;
  }
};

TEST_F(OutboundTest, LongLinesAreCutTo510BytesOnACharacterBoundary) {
  struct Case {
    const char *name;
    std::string text;
    size_t sent;  // bytes before CR LF
  };
  const std::string a(600, 'a');
  const Case cases[] = {
      {"ascii", a, 510},
      {"exactly 510", a.substr(0, 510), 510},
      {"2-byte character across the limit", a.substr(0, 509) + "\xc3\xa9" + "b", 509},
      {"2-byte character ending at the limit", a.substr(0, 508) + "\xc3\xa9" + "b", 510},
      {"3-byte character across the limit", a.substr(0, 508) + "\xe2\x82\xac" + "b", 508},
      {"4-byte character across the limit", a.substr(0, 507) + "\xf0\x9f\x98\x80" + "b", 507},
      {"4-byte character ending at the limit", a.substr(0, 506) + "\xf0\x9f\x98\x80" + "b", 510},
      {"bytes that are not UTF-8", a.substr(0, 505) + std::string(10, '\xa9'), 510},
      {"latin-1 text", a.substr(0, 509) + "\xe9\xe9\xe9", 510},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    send_to_aserver(refnum_, "%s", c.text.c_str());
    EXPECT_EQ(wire(), c.text.substr(0, c.sent) + "\r\n");
  }
}

TEST_F(OutboundTest, LineEndsAtEmbeddedCrOrLf) {
  struct Case {
    const char *name;
    const char *payload;
    const char *format;
    const char *expected;
  };
  const Case cases[] = {
      {"newline in the format", nullptr, "QUIT :bye\n", "QUIT :bye\r\n"},
      {"CR in the format", nullptr, "PRIVMSG x :one\rtwo", "PRIVMSG x :one\r\n"},
      {"newline in the payload", "hello\nJOIN #evil", "PRIVMSG #c", "PRIVMSG #c :hello\r\n"},
      {"payload", "hello  world", "PRIVMSG #c", "PRIVMSG #c :hello  world\r\n"},
      {"empty payload", "", "TOPIC #c", "TOPIC #c :\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    send_to_aserver_with_payload(refnum_, c.payload, "%s", c.format);
    EXPECT_EQ(wire(), c.expected);
  }
  x_debug = kXdebugOutbound;
  send_to_aserver(refnum_, "NICK a\nb");
  EXPECT_TRUE(shown_containing("[" + std::to_string(pair_[0]) +
                               "] -> Truncating outbound line at embedded CR/LF"));
}

TEST_F(OutboundTest, ChoosesTheServer) {
  send_to_server("PING :none");  // from_server and primary_server both -2
  EXPECT_EQ(wire(), "");
  EXPECT_TRUE(shown.empty());

  primary_server = refnum_;
  send_to_server("PING :primary");
  EXPECT_EQ(wire(), "PING :primary\r\n");
  EXPECT_EQ(get_server(refnum_)->sent, 1);

  from_server = refnum_;
  primary_server = -2;
  send_to_aserver(-1, "PING :current");
  EXPECT_EQ(wire(), "PING :current\r\n");

  get_server(refnum_)->des = -1;
  send_to_aserver(refnum_, "PING :nowhere");
  EXPECT_TRUE(shown_containing("You are not connected to a server, use /SERVER to connect."));
}

TEST_F(OutboundTest, DebugEchoNeverShowsAPassword) {
  x_debug = kXdebugOutbound;
  send_to_aserver(refnum_, "PASS %s", "hunter2");
  send_to_aserver(refnum_, "NICK zelk");
  EXPECT_EQ(wire(), "PASS hunter2\r\nNICK zelk\r\n");
  EXPECT_TRUE(shown_containing("] -> [NICK zelk]"));
  for (const std::string &line : shown) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST_F(OutboundTest, WriteFailureResetsARegisteredServerOnly) {
  close(pair_[1]);
  pair_[1] = -1;
  set_server_state(refnum_, SERVER_REGISTERING);
  send_to_aserver(refnum_, "NICK zelk");
  EXPECT_EQ(get_server_state(refnum_), SERVER_REGISTERING);
  EXPECT_TRUE(is_server_open(refnum_));

  set_var_value(NO_FAIL_DISCONNECT_VAR, "ON", 0);
  set_server_state(refnum_, SERVER_ACTIVE);
  send_to_aserver(refnum_, "NICK zelk");
  EXPECT_EQ(get_server_state(refnum_), SERVER_ACTIVE);

  set_var_value(NO_FAIL_DISCONNECT_VAR, "OFF", 0);
  send_to_aserver(refnum_, "NICK zelk");
  EXPECT_TRUE(shown_containing("Write to server failed.  Resetting connection."));
  EXPECT_EQ(get_server_state(refnum_), SERVER_CLOSED);
  EXPECT_FALSE(is_server_open(refnum_));
  pair_[0] = -1;  // closed with the server
}

// A server whose descriptor the descriptor layer owns, and whose peer reads only when told.
class SlowServerTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    paired_server("irc.slow.test", true);
  }
  // One pass of the main loop's wait and dispatch.
  static void pass() {
    struct timeval brief = {0, 20000};
    if (do_wait(&brief) > 0) do_filedesc();
  }
};

TEST_F(SlowServerTest, AServerThatDoesNotReadIsToldAndGetsEveryLineInOrder) {
  // The peer reads nothing: lines wait in the queue until it is full, and the loop goes on.
  std::string text(392, 'p');
  int lines = 0;
  while (!shown_containing("is not reading")) {
    send_to_aserver(refnum_, "PRIVMSG #p :%d %s", lines++, text.c_str());
    ASSERT_LT(lines, 100000);
  }
  EXPECT_EQ(shown.back().substr(shown.back().find("Server")),
            "Server irc.slow.test is not reading: " + std::to_string(get_unsent_bytes(pair_[0])) +
                " bytes wait to be sent, and lines are dropped until it has taken them");
  int kept = lines - 1;  // the line that found the queue full
  // Short enough to fit, but nothing is taken before the rest has gone.
  send_to_aserver(refnum_, "PRIVMSG #p :dropped too");
  EXPECT_EQ(shown.size(), 1u);  // said once

  // Once the peer reads, every kept line arrives, in order.
  std::string bytes;
  char buffer[65536];
  size_t expected = static_cast<size_t>(kept) * (text.size() + 15);  // a rough lower bound
  for (int i = 0; i < 100000 && get_unsent_bytes(pair_[0]); i++) {
    for (ssize_t n; (n = read(pair_[1], buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, static_cast<size_t>(n));
    pass();
  }
  for (ssize_t n; (n = read(pair_[1], buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<size_t>(n));
  EXPECT_GT(bytes.size(), expected);
  int next = 0;
  for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    ASSERT_EQ(bytes.substr(start, end - start), "PRIVMSG #p :" + std::to_string(next) + " " + text);
    next++;
  }
  EXPECT_EQ(next, kept);
  send_to_aserver(refnum_, "PRIVMSG #p :later");
  EXPECT_EQ(wire(), "PRIVMSG #p :later\r\n");
}

}  // namespace
