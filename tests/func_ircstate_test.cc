// The server-state functions without a connection: servers that are only described, bad
// refnums, the notify list by state and server, and the message-encryption entry of a target.
#include "func_ircstate.h"

#include <string>

#include "message_crypt.h"
#include "notify.h"
#include "server.h"
#include "server_fixture.h"
#include "string_functions.h"

namespace {

// One call and its exact result; the calls name refnums, so they are built at run time.
struct Call {
  std::string call, expected;
};

class FuncIrcstateTest : public StringFunctions {
 protected:
  void SetUp() override {
    StringFunctions::SetUp();
    from_server = primary_server = -2;
    first_ = str_to_newserv("irc.one.test:6667");
    second_ = str_to_newserv("irc.two.test:7000");
    from_server = first_;
    set_var_value(NOTIFY_USERHOST_AUTOMATIC_VAR, "OFF", 0);
  }
  void TearDown() override {
    clear_crypto_list();
    set_var_value(NOTIFY_USERHOST_AUTOMATIC_VAR, "ON", 0);
    reset_test_servers();
    StringFunctions::TearDown();
  }

  int first_ = -2, second_ = -2;
};

TEST_F(FuncIrcstateTest, ServersThatAreOnlyDescribed) {
  std::string size = std::to_string(server_list_size());
  const Call cases[] = {
      {"$myservers()", ""},   // none is open
      {"$myservers(x)", ""},  // none is registered
      {"$isconnected()", "0"},
      {"$isconnected(-1)", "0"},
      {"$servports()", "6667 0"},
      {"$servports(" + std::to_string(second_) + ")", "7000 0"},
      {"$servports(" + size + ")", ""},
      {"$servports(-5)", ""},
      {"$usermode(" + size + ")", ""},
      {"$isencrypted(" + size + ")", "0"},
      {"$cipher()", ""},
      {"$isaway()", "0"},
  };
  for (const Call &c : cases) EXPECT_EQ(result(c.call), c.expected) << c.call;
  set_server_away_message(second_, "gone");
  EXPECT_EQ(result("$isaway(" + std::to_string(second_) + ")"), "1");
  EXPECT_EQ(result("$isaway()"), "0");
  from_server = -2;
  EXPECT_EQ(result("$servports()"), "");  // no current server
}

TEST_F(FuncIrcstateTest, NotifyNicksByStateAndServer) {
  run("NOTIFY joe bob");
  notify_mark(first_, "joe", 1, 0);
  std::string all = result("$notify()");
  EXPECT_TRUE(all == "joe bob" || all == "bob joe") << all;
  std::string second = std::to_string(second_);
  const Call cases[] = {
      {"$notify(on)", "joe"},
      {"$notify(ON)", "joe"},
      {"$notify(off)", "bob"},
      {"$notify(offline)", "bob"},
      {"$notify(on serv " + second + ")", ""},  // nobody seen there yet
      {"$notify(serv)", ""},
      {"$notify(serv 99)", ""},
      {"$notify(whatever on)", "joe"},
  };
  for (const Call &c : cases) EXPECT_EQ(result(c.call), c.expected) << c.call;
  EXPECT_EQ(result("$numwords($notify(off serv " + second + "))"), "2");
}

TEST_F(FuncIrcstateTest, EncryptionParametersOfATarget) {
  run("ENCRYPT bob sesame");
  run("ENCRYPT -AES #chan \"two words\"");
  const Call cases[] = {
      {"$encryptparm(bob)", "bob sesame"},
      {"$encryptparm(BOB)", "bob sesame"},
      {"$encryptparm(#chan)", "#chan two words"},
      {"$encryptparm(alice)", ""},
      {"$encryptparm()", ""},
  };
  for (const Call &c : cases) EXPECT_EQ(result(c.call), c.expected) << c.call;
}

}  // namespace
