// $serverctl() on a server of a socket pair: lookups, GET and SET items with their abbreviations,
// the 005 tokens, the groups; then a live TLS connection to ngircd, whose certificate a hook
// accepts through SSL_ACCEPT_CERT.
#include "serverctl.h"

#include <gtest/gtest.h>

#include <string>

#include "alloc.h"
#include "functions.h"
#include "isupport.h"
#include "queue_fixture.h"

namespace {

class ServerctlTest : public QueueFixture {
 protected:
  void SetUp() override {
    QueueFixture::SetUp();
    init_functions();
  }
  static std::string ctl(const std::string &input) {
    std::string copy = input;
    char *result = serverctl(copy.data());
    std::string text = result;
    new_free(&result);
    return text;
  }
};

TEST_F(ServerctlTest, GetAndSetItems) {
  struct Case {
    const char *input;
    const char *result;
  } cases[] = {
      {"GET -1 NICKNAME", "me"},
      {"GET 0 ST", "ACTIVE"},
      {"GET 0 S", "IRC"},
      {"GET 0 NAME", "irc.queue.test"},
      {"GET 0 GROUP", "<default>"},
      {"GET 0 CONNECTED", "1"},
      {"GET 0 MAXISON", "1"},
      {"GET 0 ISONLEN", "500"},
      {"GET 0 VHOST", "<none>"},
      {"GET 0 SSL_CIPHER", ""},
      {"GET 0 NOSUCHITEM", ""},
      {"GET 7 NAME", ""},
      {"GET 0", ""},
      {"SET 0 ISONLEN 0x100", "1"},
      {"GET 0 ISONLEN", "256"},
      {"SET 0 MAXISON", ""},
      // A word that is not wholly a number changes nothing.
      {"SET 0 MAXISON abc", ""},
      {"SET 0 MAXISON 3x", ""},
      {"SET 0 MAXISON 99999999999", ""},
      {"GET 0 MAXISON", "1"},
      {"SET 0 MAXUSERHOST -", ""},
      {"SET 0 ISONLEN 0x", ""},
      {"GET 0 ISONLEN", "256"},
      {"SET 0 MAXCACHESIZE many", ""},
      {"SET 0 AUTOCLOSE yes", ""},
      {"SET 0 AWAY_STATUS on", ""},

      {"SET 0 PASSWORD sesame", "1"},
      {"GET 0 PA", "sesame"},
      {"SET 0 UMODE +i", ""},
      {"SET 0 005 NETWORK ExampleNet", "1"},
      {"GET 0 005 NETWORK", "ExampleNet"},
      {"GET 0 005s NET*", "NETWORK"},
      {"SET 0 005 NETWORK", "0"},
      {"GET 0 005 NETWORK", ""},
      {"SET 0 SSL_ACCEPT_CERT 1", ""},
      {"REFNUM irc.queue.test", "0"},
      {"REFNUM irc.nowhere.test", ""},
      {"OMATCH *.queue.*", "0"},
      {"MAX", "1"},
      {"FROM_SERVER", "0"},
      {"ADD irc.new.test", ""},
      {"DELETE 0", ""},
      {"", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    from_server = refnum_;
    EXPECT_EQ(ctl(c.input), c.result);
  }
  EXPECT_EQ(server_list_size(), 1);
  EXPECT_EQ(sent(), Lines{});
  // The port of the description (GET reads the connection's).
  EXPECT_EQ(ctl("SET 0 PORT x"), "");
  EXPECT_EQ(get_server(refnum_)->info->port, 6667);
  EXPECT_EQ(ctl("SET 0 PORT 010"), "1");
  EXPECT_EQ(get_server(refnum_)->info->port, 8);
  // The new nickname is asked of the server.
  EXPECT_EQ(ctl("SET -1 NICKNAME other"), "1");
  EXPECT_EQ(sent(), Lines{"NICK other"});
  // The script interface is the built-in function.
  EXPECT_EQ(run("echo $serverctl(GET 0 NAME)"), Lines{"irc.queue.test"});
}

TEST_F(ServerctlTest, GroupsAreListedOnce) {
  str_to_newserv("irc.one.test:6667:::Alpha");
  str_to_newserv("irc.two.test:6667:::alpha");
  str_to_newserv("irc.three.test:6667:::Beta");
  EXPECT_EQ(ctl("ALLGROUPS"), "<default> Alpha Beta");
  EXPECT_EQ(ctl("GMATCH alpha"), "1 2");
}

// A live TLS session: the cipher and the state are read back; an expired certificate is refused
// unless a script accepts it from the verdict's hook.
TEST_F(ServerctlTest, ALiveTlsConnection) {
  set_test_identity();
  NgircdPeer peer;
  ASSERT_TRUE(peer.start(NgircdPeer::Tls::kExpired)) << peer.error();
  run("on ^server_ssl_eval * {@serverctl(SET $0 SSL_ACCEPT_CERT 1)}");
  int refnum = connect_test_server("localhost:" + std::to_string(peer.tls_port()) + "::::IRC-SSL");
  ASSERT_EQ(get_server_state(refnum), SERVER_ACTIVE) << all_shown();
  std::string r = std::to_string(refnum);
  EXPECT_EQ(ctl("GET " + r + " STATE"), "ACTIVE");
  EXPECT_EQ(ctl("GET " + r + " SSL"), "IRC-SSL");
  EXPECT_NE(ctl("GET " + r + " SSL_CIPHER"), "");
  EXPECT_EQ(ctl("GET " + r + " SSL_VERSION").substr(0, 4), "TLSv");
  EXPECT_EQ(ctl("GET " + r + " SSL_ACCEPT_CERT"), "1");
  EXPECT_NE(ctl("GET " + r + " SSL_OTHER_ERROR"), "0");
  EXPECT_EQ(ctl("GET " + r + " ADDRFAMILY"), "ipv4");
  EXPECT_NE(ctl("GET " + r + " SSL_PEM").find("BEGIN CERTIFICATE"), std::string::npos);
}

}  // namespace
