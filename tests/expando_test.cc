// The one-character expandos as $-expansion reads them: each value from a window on a server with
// a channel, what a window without a channel or server gives, $K's CMDCHARS, $H during a numeric,
// and the lookup order that lets user variables hide an expando.
#include "expando.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "alloc.h"
#include "channels.h"
#include "dstring.h"
#include "expand.h"
#include "functions.h"
#include "input.h"
#include "irc.h"
#include "numerics.h"
#include "runtime_stack.h"
#include "server.h"
#include "server_session.h"
#include "symbol_table.h"
#include "systimer.h"
#include "timeutil.h"
#include "vars.h"
#include "version.h"
#include "window_layout.h"
#include "window_test_screen.h"

namespace {

constexpr const char kExpandoNames[] = ".,:;$ABCDEFGHIJKLMNOPQRSTUVWXYZ";

class ExpandoTest : public WindowScreenTest {
 protected:
  void SetUp() override {
    WindowScreenTest::SetUp();
    init_functions();
    init_expandos();
    window_ = new_window(screen);
    make_window_current_by_refnum(window_);
  }
  void TearDown() override {
    for (const char *name = kExpandoNames; *name; name++)
      delete_builtin_expando(std::string(1, *name).c_str());
    remove_channel(nullptr, 0);
    set_var_value(CMDCHARS_VAR, nullptr, 0);
    dead = 1;
    destroy_server_list();
    dead = 0;
    from_server = primary_server = parsing_server_index = -2;
    current_numeric = 0;
    WindowScreenTest::TearDown();
  }

  static std::string expanded(const std::string &text) {
    char *result = expand_alias(text.c_str(), "");
    std::string out = result;
    new_free(&result);
    return out;
  }

  // A server for the window, registered as "me", the current one, on channel #c with modes.
  int window_on_channel() {
    int server = str_to_newserv("irc.exp.test:6667");
    set_window_server(window_, server);
    accept_server_nickname(server, "me");
    from_server = server;
    add_channel("#c", server);
    add_to_channel("#c", "@me", server, 0, 0, 0, 0);
    update_channel_mode("#c", "+nt");
    return server;
  }

  int window_ = -1;
};

TEST_F(ExpandoTest, ValuesFromTheWindowItsServerAndChannel) {
  int server = window_on_channel();
  set_server_sent_nick(server, "sentto");
  set_server_recv_nick(server, "from");
  set_server_joined_nick(server, "joiner");
  set_server_public_nick(server, "talker");
  set_server_sent_body(server, "the body");
  set_server_away_message(server, "gone fishing");
  set_server_invite_channel(server, "#invited");
  set_server_version_string(server, "ircd-9");
  malloc_strcpy(&get_server(server)->realname, "Real Name");
  set_var_value(STATUS_OPER_VAR, "*", 0);
  update_user_mode(server, "+o");
  malloc_strcpy(&last_notify_nick, "newcomer");
  malloc_strcpy(&cut_buffer, "cut text");
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);

  struct Case {
    const char *text;
    std::string value;
  } cases[] = {
      {"$.", "sentto"},
      {"$,", "from"},
      {"$:", "joiner"},
      {"$;", "talker"},
      {"[$$]", "[$]"},
      {"$A", "gone fishing"},
      {"$B", "the body"},
      {"$C", "#c"},
      {"$D", "newcomer"},
      {"$G", banner()},
      {"$I", "#invited"},
      {"$J", irc_version},
      {"$M", "nt"},
      {"$N", "me"},
      {"$O", "*"},
      {"$P", "@"},
      {"$Q", ""},
      {"$R", "ircd-9"},
      {"$S", "irc.exp.test"},
      {"$T", "#c"},
      {"$U", "cut text"},
      {"$V", internal_version},
      {"$W", cwd},
      {"$X", get_server_userhost(server)},
      {"$Y", "Real Name"},
      {"$Z", get_clock()},
  };
  for (const Case &c : cases) EXPECT_EQ(expanded(c.text), c.value) << c.text;

  // $W has no length limit: a working directory of more than 260 bytes.
  char deep[] = "/tmp/zelk-cwd-XXXXXX";
  ASSERT_NE(mkdtemp(deep), nullptr);
  std::string path = deep;
  while (path.size() < 300) {
    path += "/" + std::string(40, 'd');
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  }
  ASSERT_EQ(chdir(path.c_str()), 0);
  EXPECT_EQ(expanded("$W"), path);
  ASSERT_EQ(chdir(cwd), 0);
  std::string rm = std::string("rm -rf '") + deep + "'";
  EXPECT_EQ(system(rm.c_str()), 0);

  // The clock expandos are whole seconds.
  idle_time = get_time(nullptr);
  idle_time.tv_sec -= 42;
  EXPECT_EQ(expanded("$E"), "42");
  EXPECT_EQ(expanded("$F"), std::to_string(start_time.tv_sec));
  new_free(&last_notify_nick);
  new_free(&cut_buffer);
}

TEST_F(ExpandoTest, WindowsWithoutChannelOrServer) {
  // No server at all: the server expandos are empty, the channel one "0".
  for (const char *text : {"$N", "$S", "$Y", "$M", "$P", "$Q", "$T"})
    EXPECT_EQ(expanded(text), "") << text;
  EXPECT_EQ(expanded("$C"), "0");

  // A server but no channel.
  int server = str_to_newserv("irc.exp.test:6667");
  set_window_server(window_, server);
  accept_server_nickname(server, "me");
  EXPECT_EQ(expanded("$C"), "0");
  for (const char *text : {"$M", "$P", "$T"}) EXPECT_EQ(expanded(text), "") << text;
  EXPECT_EQ(expanded("$N"), "me");

  // Not an operator: $O is empty however STATUS_OPER is set.
  set_var_value(STATUS_OPER_VAR, "*", 0);
  from_server = server;
  EXPECT_EQ(expanded("$O"), "");
  from_server = -1;
  EXPECT_EQ(expanded("$O"), "");
}

TEST_F(ExpandoTest, CommandCharacterAndNumeric) {
  struct Case {
    const char *cmdchars;
    const char *value;
  } cases[] = {{nullptr, "/"}, {"#/", "#"}};
  for (const Case &c : cases) {
    set_var_value(CMDCHARS_VAR, c.cmdchars, 0);
    EXPECT_EQ(expanded("$K"), c.value) << (c.cmdchars ? c.cmdchars : "unset");
  }
  current_numeric = 1;
  EXPECT_EQ(expanded("$H"), "001");
  current_numeric = 433;
  EXPECT_EQ(expanded("$H"), "433");
  for (int outside : {0, -1}) {
    current_numeric = outside;
    EXPECT_EQ(expanded("$H"), "") << outside;
  }
}

// $S names the server whose line is being parsed, else the window's; $R falls back to the
// primary server when there is no current one.
TEST_F(ExpandoTest, ServerChoiceOfSAndR) {
  int mine = window_on_channel();
  int other = str_to_newserv("irc.other.test:6667");
  malloc_strcpy(&get_server(other)->itsname, "other.net");
  set_server_version_string(mine, "mine-1");
  set_server_version_string(other, "other-2");
  EXPECT_EQ(expanded("$S"), "irc.exp.test");
  parsing_server_index = other;
  EXPECT_EQ(expanded("$S"), "other.net");
  parsing_server_index = -2;

  from_server = -2;
  primary_server = other;
  EXPECT_EQ(expanded("$R"), "other-2");
  primary_server = -2;
  EXPECT_EQ(expanded("$R"), "");
  from_server = mine;
  EXPECT_EQ(expanded("$R"), "mine-1");
}

TEST_F(ExpandoTest, UserVariablesHideAnExpando) {
  window_on_channel();
  add_var_alias("N", "shadow", 0);
  EXPECT_EQ(expanded("$N"), "shadow");
  EXPECT_EQ(expanded("$BUILTIN_EXPANDO(N)"), "me");
  delete_var_alias("N", 0);
  EXPECT_EQ(expanded("$N"), "me");

  // A local variable comes first of all.
  make_local_stack("expando test");
  add_local_alias("C", "local", 0);
  EXPECT_EQ(expanded("$C"), "local");
  destroy_local_stack();
  EXPECT_EQ(expanded("$C"), "#c");

  // The environment comes after the expando.
  setenv("J", "from the environment", 1);
  EXPECT_EQ(expanded("$J"), irc_version);
  unsetenv("J");
}

}  // namespace
