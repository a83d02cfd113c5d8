// Splitting nick!user@host texts and the fallback user@host.
#include "address.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "irc.h"
#include "vars.h"

namespace {

// Splits address texts with figure_out_address and builds the user@host used when none is known.
// Parts missing from an accepted text come back as empty strings rather than null, and a refused
// text gives -1 with nick left null.
TEST(Address, FigureOutAddress) {
  struct Case {
    const char *text;
    int result;
    const char *nick, *user, *host;
  } cases[] = {
      {"nick!user@host.example", 0, "nick", "user", "host.example"},
      {"nick!user", 0, "nick", "user", ""},
      {"user@host.example", 0, "", "user", "host.example"},
      {"nick", 0, "nick", "", ""},
      {"irc.example.net", -1, "", "", ""},
      {"#channel", -1, "", "", ""},
      {"&local", -1, "", "", ""},
      {"n!u@h@x", 0, "n", "u", "h@x"},
  };
  for (const Case &c : cases) {
    char *nick = nullptr, *user = nullptr, *host = nullptr;
    ASSERT_EQ(figure_out_address(c.text, &nick, &user, &host), c.result) << c.text;
    // The empty strings in the refused rows are never compared: nick is null there, and
    // EXPECT_STREQ would not take null as equal to "".
    if (c.result) {
      EXPECT_EQ(nick, nullptr) << c.text;
      continue;
    }
    EXPECT_STREQ(nick, c.nick) << c.text;
    EXPECT_STREQ(user, c.user) << c.text;
    EXPECT_STREQ(host, c.host) << c.text;
  }
}

// The parts stay valid until the next call, whatever the caller did with its own text.
TEST(Address, PartsLiveInTheStaticCopy) {
  std::string text = "someone!id@place";
  char *nick, *user, *host;
  ASSERT_EQ(figure_out_address(text.c_str(), &nick, &user, &host), 0);
  // Overwrites the 16 characters in place. A host that pointed into text would now read "xxxxx".
  text.assign(text.size(), 'x');
  EXPECT_STREQ(host, "place");
}

TEST(Address, FallbackUserhost) {
  init_variables_stage1();
  strcpy(hostname, "box.example");
  set_var_value(DEFAULT_USERNAME_VAR, "", 0);
  // An empty variable counts as unset and gives "Unknown".
  EXPECT_STREQ(get_my_fallback_userhost(), "Unknown@box.example");
  set_var_value(DEFAULT_USERNAME_VAR, "zelker", 0);
  EXPECT_STREQ(get_my_fallback_userhost(), "zelker@box.example");
}

}  // namespace
