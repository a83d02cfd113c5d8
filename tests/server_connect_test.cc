// The connection life cycle against real and scripted peers on 127.0.0.1: lookup, connect,
// registration up to ACTIVE, QUIT on close, refused connects, refused nicknames, early ends and
// the switch between TLS and plain TCP.
#include "server_connect.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dstring.h"
#include "irc.h"
#include "irc_peer.h"
#include "isupport.h"
#include "newio.h"
#include "output.h"
#include "server.h"
#include "server_fixture.h"
#include "vars.h"
#include "window_update.h"

namespace {

// Drives whole connections from a server description to their end and checks the state reached,
// the text the user was shown and what the other side received. Real ngircd peers serve the
// registration and TLS tests, a scripted peer the exact wire order, and a bare socket pair the
// losses that need no handshake. Most waiting goes through irc_peer_pump, which runs the engine
// until a condition holds or a time limit passes, so the state is checked again afterwards. The
// recorded lines are static and shared with the base fixture, so loops over several cases clear
// them on each pass.
class ServerConnectTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    set_test_identity();
  }
  void TearDown() override {
    // Windows go first, while the servers they were made for still exist; the base then empties
    // the server list.
    delete_test_windows();
    ServerFixture::TearDown();
  }
};

std::string desc_for(int port, const std::string &rest = "") {
  return "127.0.0.1:" + std::to_string(port) + rest;
}

TEST_F(ServerConnectTest, RegistersWithNgircdAndQuitsWithTheReason) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  RawClient watcher;
  ASSERT_TRUE(watcher.connect(peer.port(), "watcher"));
  ASSERT_TRUE(watcher.send_line("JOIN #zelk"));
  // The watcher has to be in the channel before the tested client, since a server relays JOIN and
  // QUIT only to those who share a channel.
  ASSERT_TRUE(watcher.wait_for("JOIN", 5));

  int refnum = connect_test_server(desc_for(peer.port()), SERVER_ACTIVE);
  ASSERT_EQ(get_server_state(refnum), SERVER_ACTIVE) << all_shown();
  EXPECT_TRUE(shown_containing("Performing DNS lookup for [127.0.0.1] (server 0)"));
  EXPECT_TRUE(shown_containing("DNS lookup for server 0 [127.0.0.1] returned (1) addresses"));
  EXPECT_TRUE(shown_containing("Connected to IP address 127.0.0.1"));
  EXPECT_STREQ(get_server_itsname(refnum), peer.name().c_str());
  EXPECT_STREQ(get_server_nickname(refnum), "zelktest");
  EXPECT_EQ(server_more_addrs(refnum), 0);  // the welcome numeric dropped the rest
  // ACTIVE is reached on the welcome, and the 005 lines follow it, so they may still be unread
  // when the connect helper returns.
  irc_peer_pump([] { return shown_containing("are supported on this server"); }, 5);
  EXPECT_TRUE(shown_containing("are supported on this server")) << all_shown();  // 005
  // The 005 tokens are kept, and ngircd's CASEMAPPING=ascii switches name comparison to ASCII.
  EXPECT_STREQ(get_server_005(refnum, "CASEMAPPING"), "ascii");
  EXPECT_NE(get_server_005(refnum, "CHANTYPES"), nullptr);
  EXPECT_EQ(get_server_stricmp_table(refnum), 0);

  // Lines after registration: the watcher sees them, and the QUIT carries the version.
  send_to_aserver(refnum, "JOIN #zelk");
  // Seeing the client's prefix proves that the server has handled the JOIN. Closing earlier could
  // lose the QUIT, as the two would not yet share a channel.
  ASSERT_TRUE(watcher.wait_for("zelktest!", 5));
  close_server(refnum, "Leaving with %s and 100%%");
  std::string quit;
  ASSERT_TRUE(watcher.wait_for("QUIT", 5, &quit));
  EXPECT_NE(quit.find("Leaving with ZELK5-3.0.3 and 100%%"), std::string::npos) << quit;
  EXPECT_EQ(get_server_state(refnum), SERVER_CLOSED);
  EXPECT_FALSE(is_server_open(refnum));
}

TEST_F(ServerConnectTest, TheCommandLineChannelIsJoinedOnce) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  RawClient watcher;
  ASSERT_TRUE(watcher.connect(peer.port(), "watcher"));
  ASSERT_TRUE(watcher.send_line("JOIN #zelk"));
  ASSERT_TRUE(watcher.wait_for("JOIN", 5));

  // Set before the connection starts, because the engine itself sends the JOIN once registration
  // completes; the test never sends one.
  malloc_strcpy(&default_channel, "#zelk");
  // connect_test_server is not used here: the window has to be made between creating the server
  // and starting its lookup.
  int refnum = str_to_newserv(desc_for(peer.port()).c_str());
  make_server_window(refnum);  // the channel is joined for the server's window
  grab_server_address(refnum);
  irc_peer_pump([&] { return get_server_state(refnum) == SERVER_ACTIVE; }, 10);
  ASSERT_EQ(get_server_state(refnum), SERVER_ACTIVE) << all_shown();
  EXPECT_TRUE(watcher.wait_for("zelktest!", 5));
  EXPECT_EQ(default_channel, nullptr);  // forgotten: a reconnection does not join it again
  close_server(refnum, "done");
}

TEST_F(ServerConnectTest, RefusedNicknameWaitsForAnotherOne) {
  NgircdPeer peer;
  ASSERT_TRUE(peer.start()) << peer.error();
  RawClient holder;
  // The holder registers first, so the nickname that SetUp chose is already taken when the tested
  // client asks for it.
  ASSERT_TRUE(holder.connect(peer.port(), "zelktest"));

  int refnum = str_to_newserv(desc_for(peer.port()).c_str());
  grab_server_address(refnum);
  // A refusal leaves the state at REGISTERING, so there is no state change to wait for; the prompt
  // to the user is the only sign.
  irc_peer_pump(
      [] { return shown_containing("Use the /NICK command to set a new nick to continue"); }, 10);
  EXPECT_TRUE(shown_containing("Use the /NICK command to set a new nick to continue connecting."))
      << all_shown();
  EXPECT_EQ(get_server_state(refnum), SERVER_REGISTERING);

  // What /NICK does: ask again; the server takes it and the registration completes.
  change_server_nickname(refnum, "zelkother");
  irc_peer_pump([&] { return get_server_state(refnum) == SERVER_ACTIVE; }, 10);
  ASSERT_EQ(get_server_state(refnum), SERVER_ACTIVE) << all_shown();
  EXPECT_STREQ(get_server_nickname(refnum), "zelkother");
}

// A certificate that is only self-signed is refused unless the user opted in; an expired one is
// refused whatever the setting. The closing line says why.
TEST_F(ServerConnectTest, InvalidCertificateNeedsTheUsersConsent) {
  NgircdPeer self_signed;
  ASSERT_TRUE(self_signed.start(NgircdPeer::Tls::kSelfSigned)) << self_signed.error();
  NgircdPeer expired;
  ASSERT_TRUE(expired.start(NgircdPeer::Tls::kExpired)) << expired.error();
  struct Case {
    const NgircdPeer *peer;
    const char *accept_invalid;
    const char *host;
    int state;
    // Each text must occur somewhere in a shown line; other lines may appear as well.
    std::vector<std::string> said;
  };
  // The fixed "server [0]" holds on each pass only because the loop removes its server at the end,
  // which frees number 0 for the next one.
  const std::string refused = "Could not connect to server [0] address [1]: (Certificate refused: ";
  const Case cases[] = {
      {&self_signed,
       "OFF",
       "localhost",
       SERVER_CLOSED,
       {"SSL Certificate Verification for server 0 failed", refused + "self-signed certificate)"}},
      {&self_signed,
       "OFF",
       "127.0.0.1",
       SERVER_CLOSED,
       {refused + "self-signed certificate, IP address mismatch)"}},
      {&self_signed,
       "ON",
       "localhost",
       SERVER_ACTIVE,
       {"The SSL certificate for server 0 has problems, but /SET ACCEPT_INVALID_SSL_CERT is ON"}},
      {&expired,
       "OFF",
       "localhost",
       SERVER_CLOSED,
       {"The SSL certificate for server 0 is not acceptable",
        refused + "self-signed certificate, certificate has expired)"}},
      {&expired,
       "ON",
       "localhost",
       SERVER_CLOSED,
       {"The SSL certificate for server 0 is not acceptable",
        refused + "self-signed certificate, certificate has expired)"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.peer == &expired ? "expired, " : "self-signed, ") +
                 c.accept_invalid + " " + c.host);
    shown.clear();
    set_var_value(ACCEPT_INVALID_SSL_CERT_VAR, c.accept_invalid, 0);
    std::string desc =
        std::string(c.host) + ":" + std::to_string(c.peer->tls_port()) + "::::IRC-SSL";
    int refnum = connect_test_server(desc, c.state);
    EXPECT_EQ(get_server_state(refnum), c.state) << all_shown();
    for (const std::string &said : c.said) EXPECT_TRUE(shown_containing(said)) << all_shown();
    EXPECT_FALSE(shown_containing("(Internal error)")) << all_shown();
    // Only the case that reaches ACTIVE still has an open connection here; it is closed before its
    // entry is removed.
    if (is_server_open(refnum)) close_server(refnum, nullptr);
    // The server being removed is the only one in the list, so dead is raised around the removal,
    // as reset_test_servers does when it empties the list, and lowered again before the next case
    // connects.
    dead = 1;
    remove_from_server_list(refnum);
    dead = 0;
  }
  // The last case leaves the setting ON, so it is put back for whatever runs later in this
  // process.
  set_var_value(ACCEPT_INVALID_SSL_CERT_VAR, "OFF", 0);
}

// A server that answers the TLS handshake in plain text: the closing line gives the library's
// reason, not the error class read as a system error.
TEST_F(ServerConnectTest, AFailedHandshakeSaysWhyInTheLibrarysWords) {
  FakeServer fake;
  // The client expects a TLS record, so OpenSSL takes the first bytes of this text for a record
  // header and reports a wrong version number.
  ASSERT_TRUE(fake.start({{FakeStep::kSend, "NOTICE AUTH :*** Looking up your hostname\r\n"}}));
  int refnum = connect_test_server(desc_for(fake.port(), "::::IRC-SSL"), SERVER_CLOSED);
  EXPECT_EQ(get_server_state(refnum), SERVER_CLOSED) << all_shown();
  EXPECT_TRUE(
      shown_containing("Could not connect to server [0] address [1] because of error: "
                       "error:0A00010B:SSL routines::wrong version number"))
      << all_shown();
  // OpenSSL's error class SSL_ERROR_SSL is 1, the same number as EPERM. Passed to strerror it
  // would read as a permission error, which this line rules out.
  EXPECT_FALSE(shown_containing(strerror(EPERM)));
}

// A registered session whose connection is lost raises RECONNECT_REQUIRED once and stays closed;
// a connection lost during registration raises none.
TEST_F(ServerConnectTest, ALostSessionAsksForAReconnectOnce) {
  watch(kHookReconnectRequired, "RECONNECT_REQUIRED");
  for (int state : {SERVER_ACTIVE, SERVER_REGISTERING}) {
    SCOPED_TRACE(state);
    hooks.clear();
    if (pair_[1] >= 0) close(pair_[1]);
    // With engine_reads set, the descriptor layer watches this end, so closing the other one
    // reaches do_server as an end of file.
    paired_server(state == SERVER_ACTIVE ? "irc.lost.test" : "irc.early.test", true);
    Server *s = get_server(refnum_);
    s->any_data = 1;  // lines came: no switch of transport
    set_server_state(refnum_, state);
    close(pair_[1]);
    pair_[1] = -1;
    irc_peer_pump([&] { return get_server_state(refnum_) == SERVER_CLOSED; }, 5);
    EXPECT_EQ(get_server_state(refnum_), SERVER_CLOSED) << all_shown();
    // The hooks are compared only after this check of the windows' servers, so a second raising or
    // a new connection attempt caused by it would show up.
    window_check_servers();
    EXPECT_EQ(get_server_state(refnum_), SERVER_CLOSED);
    if (state == SERVER_ACTIVE)
      EXPECT_EQ(hooks, std::vector<std::string>{"RECONNECT_REQUIRED " + std::to_string(refnum_)});
    else
      EXPECT_EQ(hooks, std::vector<std::string>{});
  }
}

TEST_F(ServerConnectTest, RefusedConnectEndsClosed) {
  // Nothing listens on this port, so loopback answers the connect at once with ECONNREFUSED. The
  // description yields a single address, which leaves none to try next.
  int port = irc_peer_free_port();
  int refnum = connect_test_server(desc_for(port), SERVER_CLOSED);
  EXPECT_EQ(get_server_state(refnum), SERVER_CLOSED);
  EXPECT_TRUE(shown_containing("Could not connect to server [0] address [1] because of error: " +
                               std::string(strerror(ECONNREFUSED))))
      << all_shown();
  EXPECT_EQ(server_more_addrs(refnum), 0);
}

TEST_F(ServerConnectTest, ServerClosingMidRegistration) {
  FakeServer fake;
  // The notice comes first so that the close does not count as one before any data, which would
  // bring in the change of transport. The close waits for NICK, the last of the three lines
  // checked below.
  ASSERT_TRUE(fake.start({{FakeStep::kSend, ":fake.test NOTICE * :*** Looking up your host\r\n"},
                          {FakeStep::kExpect, "NICK zelktest"},
                          {FakeStep::kClose, ""}}));
  int refnum = connect_test_server(desc_for(fake.port(), ":pass\\:word\\\\"), SERVER_CLOSED);
  EXPECT_EQ(get_server_state(refnum), SERVER_CLOSED) << all_shown();
  EXPECT_TRUE(shown_containing("Connection closed from 127.0.0.1")) << all_shown();
  EXPECT_FALSE(shown_containing("Trying"));
  std::vector<std::string> lines = fake.lines();
  // Stops the test before the indexing below could run past the end of a shorter list.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "PASS pass:word\\");  // escapes undone on the wire only
  EXPECT_EQ(lines[1], "USER zelk zelkhost zelk :zelk tester");
  EXPECT_EQ(lines[2], "NICK zelktest");
}

// A server that closes before sending anything is tried once over the other transport, except
// that a password never goes from TLS to plain text.
TEST_F(ServerConnectTest, EarlyCloseSwitchesTransportOnce) {
  struct Case {
    const char *name;
    // Never connected to: the port only appears in the description, where it helps to decide
    // whether the other transport is worth trying.
    int port;
    const char *type;
    const char *password;
    const char *said;
    const char *type_after;
    int state_after;
  };
  const Case cases[] = {
      {"plain high port tries TLS", 7001, "IRC", "",
       "Connection closed from 127.0.0.1 - Trying SSL next", "IRC-SSL", SERVER_RECONNECT},
      {"TLS low port tries plain", 6667, "IRC-SSL", "",
       "Connection closed from 127.0.0.1 - Trying no-SSL next", "IRC", SERVER_RECONNECT},
      {"TLS with a password stays TLS", 6667, "IRC-SSL", "secret",
       "Something went wrong with your connection to 127.0.0.1 -- you might need to help me!",
       "IRC-SSL", SERVER_CLOSED},
      {"already TLS on a TLS port", 7001, "IRC-SSL", "",
       "Something went wrong with your connection to 127.0.0.1 -- you might need to help me!",
       "IRC-SSL", SERVER_CLOSED},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    std::string desc = desc_for(c.port, std::string(":") + c.password + ":::" + c.type);
    int refnum = str_to_newserv(desc.c_str());
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Server *s = get_server(refnum);
    // The socket pair stands in for a connection already made. No handshake runs even for IRC-SSL,
    // and the state is set by hand to the point where the close is to arrive.
    s->des = new_open(pair[0], do_server, kIoRecv, 0, refnum);
    set_server_state(refnum, SERVER_REGISTERING);
    // Closed without a byte written, so the engine meets the end of file with no data ever
    // received.
    close(pair[1]);
    irc_peer_pump([&] { return get_server_state(refnum) != SERVER_REGISTERING; }, 5);
    // The state can change before the descriptor is given up, so this waits for the second step as
    // well.
    irc_peer_pump([&] { return s->des == -1; }, 5);
    EXPECT_TRUE(shown_containing(c.said)) << all_shown();
    EXPECT_STREQ(get_server_type(refnum), c.type_after);
    EXPECT_EQ(get_server_state(refnum), c.state_after);
    EXPECT_STREQ(get_server(refnum)->info->password, c.password);
  }
}

}  // namespace
