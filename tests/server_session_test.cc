// Session fields of a server: neutral answers for bad refnums, defaults of a new server, the
// message-kind flags, user modes, nicknames, away state and our user@host.
#include "server_session.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "dstring.h"
#include "irc.h"
#include "output.h"
#include "panic.h"
#include "server.h"
#include "server_fixture.h"
#include "server_queues.h"
#include "vars.h"

namespace {

// Runs the session accessors against a server that has been added to the list but has no
// connection, then reads the lines they send over a paired one. Two tables of function pointers
// let one loop put the plain fields through the same checks, for a good refnum and for bad ones,
// while fields with rules of their own get separate tests. The tests share refnum_, from_server
// and shown. Refnum -1 is resolved through from_server, so that global has to be set before such a
// call. Some tests write straight into the Server record to set up a state without a connection.
std::string or_null(const char *text) {
  return text ? text : "(null)";
}

// The list is empty before set-up adds its one server, so refnum_ is 0. The texts expected in
// MessageKindFlags spell out that number, and the port test reads back the 6697 given here.
class ServerSessionTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    refnum_ = str_to_newserv("irc.alpha.test:6697");
  }
};

using IntGetter = int (*)(int);
using IntSetter = void (*)(int, int);
using StringGetter = const char *(*)(int);
using StringSetter = void (*)(int, const char *);

struct IntField {
  const char *name;
  IntSetter set;
  IntGetter get;
  int fresh;  // the value of a new server
};
// None of the fresh values is 42 or 43, the numbers the test writes, so a setter that did nothing
// would be noticed; a new row has to keep to that. max_cached_chan_size starts at -1, which is
// also the answer for a bad refnum, so only the later 42 tells the two apart.
const IntField kIntFields[] = {
    {"line_length", set_server_line_length, get_server_line_length, 512},
    {"max_cached_chan_size", set_server_max_cached_chan_size, get_server_max_cached_chan_size, -1},
    {"ison_len", set_server_ison_len, get_server_ison_len, 500},
    {"ison_max", set_server_ison_max, get_server_ison_max, 1},
    {"userhost_max", set_server_userhost_max, get_server_userhost_max, 1},
    {"stricmp_table", set_server_stricmp_table, get_server_stricmp_table, 1},
    {"autoclose", set_server_autoclose, get_server_autoclose, 1},
    {"sent", set_server_sent, get_server_sent, 0},
    {"funny_min", set_server_funny_min, get_server_funny_min, 0},
    {"funny_max", set_server_funny_max, get_server_funny_max, 0},
    {"funny_flags", set_server_funny_flags, get_server_funny_flags, 0},
};

// There is no member for a fresh value because the fields listed below all start as null.
struct StringField {
  const char *name;
  StringSetter set;
  StringGetter get;
};
// A field fits this table only if it starts as null and a null written to it reads back as null.
// The quit message and the real name fall back to settings, so they are tested apart.
const StringField kStringFields[] = {
    {"funny_match", set_server_funny_match, get_server_funny_match},
    {"invite_channel", set_server_invite_channel, get_server_invite_channel},
    {"joined_nick", set_server_joined_nick, get_server_joined_nick},
    {"public_nick", set_server_public_nick, get_server_public_nick},
    {"recv_nick", set_server_recv_nick, get_server_recv_nick},
    {"sent_nick", set_server_sent_nick, get_server_sent_nick},
    {"sent_body", set_server_sent_body, get_server_sent_body},
    {"redirect", set_server_redirect, get_server_redirect},
    {"cookie", set_server_cookie, get_server_cookie},
    {"version_string", set_server_version_string, get_server_version_string},
};

TEST_F(ServerSessionTest, FieldsOfANewServerAndTheirSetters) {
  for (const IntField &field : kIntFields) {
    SCOPED_TRACE(field.name);
    EXPECT_EQ(field.get(refnum_), field.fresh);
    field.set(refnum_, 42);
    EXPECT_EQ(field.get(refnum_), 42);
    // Refnum -1 means the server in from_server, so 43 has to land on refnum_. from_server goes
    // back to -2 before the read, which then depends on the explicit refnum alone.
    from_server = refnum_;
    field.set(-1, 43);
    from_server = -2;
    EXPECT_EQ(field.get(refnum_), 43);
  }
  for (const StringField &field : kStringFields) {
    SCOPED_TRACE(field.name);
    EXPECT_EQ(field.get(refnum_), nullptr);
    field.set(refnum_, "text");
    // Going through or_null turns a null answer into a plain mismatch; building a std::string from
    // a null pointer is undefined.
    EXPECT_EQ(or_null(field.get(refnum_)), "text");
    field.set(refnum_, nullptr);
    EXPECT_EQ(field.get(refnum_), nullptr);
  }
  // One call fills four fields. The three numbers differ, so arguments stored in the wrong field
  // would be noticed.
  set_server_funny_stuff(refnum_, 2, 9, 4, "#a*");
  EXPECT_EQ(get_server_funny_min(refnum_), 2);
  EXPECT_EQ(get_server_funny_max(refnum_), 9);
  EXPECT_EQ(get_server_funny_flags(refnum_), 4);
  EXPECT_EQ(or_null(get_server_funny_match(refnum_)), "#a*");
}

TEST_F(ServerSessionTest, BadRefnumAnswers) {
  // -2 stands for no server and 9 lies past the end of a list that holds one. The setters are
  // called as well: they must leave the neutral answer of the getter unchanged.
  for (int refnum : {-2, 9}) {
    SCOPED_TRACE(refnum);
    for (const IntField &field : kIntFields) {
      field.set(refnum, 5);
      EXPECT_EQ(field.get(refnum), -1) << field.name;
    }
    for (const StringField &field : kStringFields) {
      field.set(refnum, "x");
      EXPECT_EQ(field.get(refnum), nullptr) << field.name;
    }
    EXPECT_STREQ(get_server_nickname(refnum), "<invalid server>");
    EXPECT_EQ(get_pending_nickname(refnum), nullptr);
    EXPECT_EQ(is_me(refnum, "bob"), 0);
    EXPECT_STREQ(get_umode(refnum), "");
    EXPECT_EQ(get_server_operator(refnum), 0);
    EXPECT_EQ(get_server_away_status(refnum), 0);
    EXPECT_EQ(get_server_port(refnum), 0);
    EXPECT_EQ(get_server_local_port(refnum), 0);
    EXPECT_EQ(get_server_ssl_enabled(refnum), 0);
    EXPECT_STREQ(get_server_ssl_cipher(refnum), "");
    EXPECT_EQ(get_server_doing_privmsg(refnum), -1);
    EXPECT_EQ(get_server_doing_notice(refnum), -1);
    EXPECT_EQ(get_server_doing_ctcp(refnum), -1);
    EXPECT_EQ(get_server_protocol_state(refnum), -1);
    EXPECT_EQ(get_server_quit_message(refnum), nullptr);
    EXPECT_EQ(get_server_default_realname(refnum), nullptr);
    EXPECT_EQ(get_server_realname(refnum), nullptr);
    EXPECT_EQ(get_server_unique_id(refnum), nullptr);
  }
  // These two getters panic on a bad refnum instead of giving a neutral answer;
  // panic_recovery_point returns false when the call it wraps has panicked.
  EXPECT_FALSE(panic_recovery_point([] { get_server_local_addr(9); }));
  EXPECT_FALSE(panic_recovery_point([] { get_server_uh_addr(9); }));
  set_server_away_message(9, "gone");
  EXPECT_TRUE(shown_containing("You are not connected to a server."));
  // The next call is expected to show the same text, so the earlier line has to go first or it
  // would satisfy the check.
  shown.clear();
  set_server_away_status(9, 1);
  EXPECT_TRUE(shown_containing("You are not connected to a server."));
}

// The three flags are bits of one protocol state. Notice is bit 1, while privmsg and ctcp take
// bits 0 and 2 between them, so those two together read 1 + 4 = 5.
TEST_F(ServerSessionTest, MessageKindFlags) {
  set_server_doing_privmsg(refnum_, 1);
  set_server_doing_ctcp(refnum_, 1);
  EXPECT_EQ(get_server_protocol_state(refnum_), 5);
  // A flag takes 0 or 1. Other values are reported and leave the flag as it was, which the getters
  // show after both refusals.
  set_server_doing_privmsg(refnum_, 2);
  EXPECT_TRUE(shown_containing("set_server_doing_privmsg server 0 value 2 is invalid"));
  set_server_doing_notice(refnum_, -1);
  EXPECT_TRUE(shown_containing("set_server_doing_notice server 0 value -1 is invalid"));
  EXPECT_EQ(get_server_doing_privmsg(refnum_), 1);
  EXPECT_EQ(get_server_doing_notice(refnum_), 0);
  set_server_doing_ctcp(refnum_, 0);
  EXPECT_EQ(get_server_doing_ctcp(refnum_), 0);

  set_server_protocol_state(refnum_, 0);
  EXPECT_EQ(get_server_protocol_state(refnum_), 0);
  // 6 | 8 is 14, binary 1110; without bit 3 it is 110, so 6 is stored and notice is on.
  set_server_protocol_state(refnum_, 6 | 8);  // only bits 0 to 2 count
  EXPECT_EQ(get_server_protocol_state(refnum_), 6);
  EXPECT_EQ(get_server_doing_notice(refnum_), 1);
  shown.clear();
  // A negative state is refused whole, not masked: the low three bits of -3 would give 5, yet the
  // state stays 6.
  set_server_protocol_state(refnum_, -3);
  EXPECT_FALSE(shown.empty());
  EXPECT_EQ(get_server_protocol_state(refnum_), 6);
}

TEST_F(ServerSessionTest, UserModes) {
  // Letters are applied from left to right under the latest sign, and letters before any sign are
  // added. "+iw-i" adds i and w, then removes i, leaving w. The result is ordered by character
  // code, so "iOo" becomes "Oio"; a letter is held once, and removing an absent one changes
  // nothing.
  const struct {
    const char *start, *apply, *expected;
  } cases[] = {
      {"", "+iw-i", "w"}, {"", "+wi", "iw"}, {"iw", "-w+o", "io"}, {"io", "+ii", "io"},
      {"", "iOo", "Oio"}, {"s", "-s-s", ""}, {"w", "", "w"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << c.apply);
    Server *s = get_server(refnum_);
    // The start text goes straight into the record, so a row tests only the update and does not
    // depend on the row before it.
    strcpy(s->umode, c.start);
    update_user_mode(refnum_, c.apply);
    EXPECT_STREQ(get_umode(refnum_), c.expected);
  }
  strcpy(get_server(refnum_)->umode, "");
  EXPECT_EQ(get_server_operator(refnum_), 0);
  add_user_mode(refnum_, 'O');
  EXPECT_EQ(get_server_operator(refnum_), 1);
  // O is removed before o is added, so each letter is shown to be enough by itself.
  remove_user_mode(refnum_, 'O');
  add_user_mode(refnum_, 'o');
  EXPECT_EQ(get_server_operator(refnum_), 1);

  // These are 26 + 26 + 10 = 62 different modes, but the text stops at 53 characters. The digits
  // are applied last and still stand first, so the limit does not simply drop the latest letters.
  std::string many;
  for (char letter = 'A'; letter <= 'Z'; letter++) many += letter;
  for (char letter = 'a'; letter <= 'z'; letter++) many += letter;
  many += "0123456789";
  update_user_mode(refnum_, ("+" + many).c_str());
  EXPECT_EQ(strlen(get_umode(refnum_)), 53u);
  EXPECT_EQ(std::string(get_umode(refnum_), 3), "012");
}

// A new nickname takes two steps: change_server_nickname records it as pending and in d_nickname,
// and accept_server_nickname puts it in force and clears the pending one. The accepted name may
// differ from the one asked for, as alice_ does here.
TEST_F(ServerSessionTest, Nicknames) {
  EXPECT_STREQ(get_server_nickname(refnum_), "<not registered yet>");
  change_server_nickname(refnum_, "alice");
  EXPECT_STREQ(get_pending_nickname(refnum_), "alice");
  EXPECT_STREQ(get_server(refnum_)->d_nickname, "alice");

  // The server is made primary first because the global nickname is expected to follow the
  // nickname accepted there.
  primary_server = refnum_;
  accept_server_nickname(refnum_, "alice_");
  EXPECT_STREQ(get_server_nickname(refnum_), "alice_");
  EXPECT_EQ(get_pending_nickname(refnum_), nullptr);
  EXPECT_STREQ(nickname, "alice_");
  EXPECT_EQ(is_me(refnum_, "ALICE_"), 1);
  EXPECT_EQ(is_me(refnum_, "alice"), 0);

  // A nickname equal to the unique id, ignoring case, is not kept in d_nickname, which reads "0"
  // instead. This has to hold whichever comes first: here the id is set before the nickname, and
  // with carol it is set after.
  set_server_unique_id(refnum_, "001AAAAAA");
  change_server_nickname(refnum_, "001aaaaaa");
  EXPECT_STREQ(get_server(refnum_)->d_nickname, "0");
  accept_server_nickname(refnum_, "001AAAAAA");
  EXPECT_STREQ(get_server(refnum_)->d_nickname, "0");
  change_server_nickname(refnum_, "carol");
  set_server_unique_id(refnum_, "CAROL");
  EXPECT_STREQ(get_server(refnum_)->d_nickname, "0");
  EXPECT_STREQ(get_server_unique_id(refnum_), "CAROL");
}

TEST_F(ServerSessionTest, RefusedNicknames) {
  change_server_nickname(refnum_, "taken");
  // No nickname has been accepted yet, and servers write * in its place in that case. There is
  // nothing to fall back on, so the user is told to choose one.
  nickname_change_rejected(refnum_, "*");
  EXPECT_TRUE(shown_containing("Use the /NICK command to set a new nick to continue connecting."));
  EXPECT_TRUE(shown_containing(
      "If you get disconnected, you will also need to do /server +0 to reconnect."));

  // With an accepted nickname and an active server, a refusal just drops the pending name: bob
  // stays in force and nothing is shown.
  accept_server_nickname(refnum_, "bob");
  set_server_state(refnum_, SERVER_ACTIVE);
  change_server_nickname(refnum_, "taken");
  shown.clear();
  nickname_change_rejected(refnum_, "bob");
  EXPECT_STREQ(get_server_nickname(refnum_), "bob");
  EXPECT_EQ(get_pending_nickname(refnum_), nullptr);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ServerSessionTest, AwayState) {
  set_server_away_message(refnum_, "lunch");
  EXPECT_STREQ(get_server_away_message(refnum_), "lunch");
  // Refnum -2 names no server, so the answer has to come from some registered one: null before the
  // state becomes active, "lunch" after it.
  EXPECT_EQ(get_server_away_message(-2), nullptr);  // only registered servers count
  set_server_state(refnum_, SERVER_ACTIVE);
  EXPECT_STREQ(get_server_away_message(-2), "lunch");
  set_server_away_message(refnum_, "");
  EXPECT_EQ(get_server_away_message(refnum_), nullptr);
  // The message is set again so that the null has something to clear; an empty text and null have
  // the same effect.
  set_server_away_message(refnum_, "again");
  set_server_away_message(refnum_, nullptr);
  EXPECT_EQ(get_server_away_message(refnum_), nullptr);

  // The status is kept as 0 or 1, so 7 reads back as 1.
  set_server_away_status(refnum_, 7);
  EXPECT_EQ(get_server_away_status(refnum_), 1);
  set_server_away_status(refnum_, 0);
  EXPECT_EQ(get_server_away_status(refnum_), 0);
}

// The lines the session functions send, read from the other end of the server's connection.
class ServerSessionLinesTest : public ServerFixture {
 protected:
  // paired_server connects the server to an end that wire() can read. from_server is then set to
  // -2, so the calls have to work from the refnum they are given.
  void SetUp() override {
    ServerFixture::SetUp();
    paired_server("irc.alpha.test:6697", false, nullptr);
    from_server = -2;
  }
};

// wire() returns what was sent since its last call, so an expected text covers only the calls
// between two reads.
TEST_F(ServerSessionLinesTest, NickAwayAndCookieLines) {
  change_server_nickname(refnum_, "alice");
  EXPECT_EQ(wire(), "NICK alice\r\n");
  change_server_nickname(refnum_, nullptr);  // asks again for the pending one
  EXPECT_EQ(wire(), "NICK alice\r\n");

  set_server_away_message(refnum_, "gone");  // not registered: only stored
  EXPECT_EQ(wire(), "");
  set_server_state(refnum_, SERVER_ACTIVE);
  set_server_away_message(refnum_, "gone");
  // Repeating the same message sends it again, so callers must not count on unchanged text being
  // held back.
  set_server_away_message(refnum_, "gone");
  EXPECT_EQ(wire(), "AWAY :gone\r\nAWAY :gone\r\n");
  set_server_away_message(refnum_, "");
  EXPECT_EQ(wire(), "AWAY :\r\n");

  // Without a stored cookie nothing is sent, not even an empty COOKIE line.
  use_server_cookie(refnum_);
  EXPECT_EQ(wire(), "");
  set_server_cookie(refnum_, "c00kie");
  use_server_cookie(refnum_);
  EXPECT_EQ(wire(), "COOKIE c00kie\r\n");
}

// The server's own text wins, then the setting, then null. The quit setting is cleared before the
// server's own text, so the null at the end shows that neither source had one.
TEST_F(ServerSessionTest, FallbacksToSettings) {
  const char *quit = get_server_quit_message(refnum_);
  ASSERT_NE(quit, nullptr);
  EXPECT_STREQ(quit, get_string_var(QUIT_MESSAGE_VAR));
  set_server_quit_message(refnum_, "bye");
  EXPECT_STREQ(get_server_quit_message(refnum_), "bye");
  set_var_value(QUIT_MESSAGE_VAR, nullptr, 0);
  set_server_quit_message(refnum_, nullptr);
  EXPECT_EQ(get_server_quit_message(refnum_), nullptr);

  set_var_value(DEFAULT_REALNAME_VAR, "Real Name", 0);
  EXPECT_STREQ(get_server_default_realname(refnum_), "Real Name");
  set_server_default_realname(refnum_, "Own Name");
  EXPECT_STREQ(get_server_default_realname(refnum_), "Own Name");
}

TEST_F(ServerSessionTest, PortsAndAddresses) {
  EXPECT_EQ(get_server_port(refnum_), 6697);
  EXPECT_EQ(get_server_local_port(refnum_), 0);
  Server *s = get_server(refnum_);
  s->remote_sockname.si.sin_family = AF_INET;
  // Socket records hold ports and addresses in network byte order. The port getters convert to
  // host order, while get_server_local_addr returns the record as it stands, so its port needs
  // ntohs.
  s->remote_sockname.si.sin_port = htons(7000);
  s->remote_sockname.si.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  s->local_sockname.si.sin_family = AF_INET;
  s->local_sockname.si.sin_port = htons(40000);
  s->local_sockname.si.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  s->des = 99;  // stands for an open connection
  // With an open descriptor the port comes from the remote address, 7000, and no longer from the
  // description's 6697.
  EXPECT_EQ(get_server_port(refnum_), 7000);
  EXPECT_EQ(get_server_local_port(refnum_), 40000);
  EXPECT_EQ(ntohs(get_server_local_addr(refnum_).si.sin_port), 40000);
  // The made-up descriptor is withdrawn before tear-down, so it is not taken for a real
  // connection.
  s->des = -1;
}

// Until a reply tells us our user@host, the text is built from the username setting, or "Unknown"
// without one, and the local hostname. This also holds for a bad refnum, which still gets a usable
// text.
TEST_F(ServerSessionTest, OwnUserhost) {
  set_var_value(DEFAULT_USERNAME_VAR, nullptr, 0);
  EXPECT_EQ(std::string(get_server_userhost(refnum_)), std::string("Unknown@") + hostname);
  set_var_value(DEFAULT_USERNAME_VAR, "me", 0);
  EXPECT_EQ(std::string(get_server_userhost(9)), std::string("me@") + hostname);

  // The item only points at these arrays, so they have to live until got_my_userhost returns.
  char user[] = "u", host[] = "192.0.2.5";
  UserhostItemT item = {nullptr, 0, 1, 0, user, host, nullptr};
  got_my_userhost(refnum_, &item, "ignored", "ignored");
  EXPECT_STREQ(get_server_userhost(refnum_), "u@192.0.2.5");
  SSu address = get_server_uh_addr(refnum_);
  EXPECT_EQ(address.si.sin_family, AF_INET);
  EXPECT_EQ(ntohl(address.si.sin_addr.s_addr), 0xC0000205u);
  EXPECT_TRUE(shown.empty());

  int other = str_to_newserv("b.test");
  // The text is written into the record directly, since a reply handled by got_my_userhost brings
  // user and host separately and so could not lack the @ here.
  malloc_strcpy(&get_server(other)->userhost, "no-at-sign");
  get_server_uh_addr(other);
  EXPECT_TRUE(shown_containing(
      "Cannot set your userhost to [no-at-sign] because it does notcontain a @ character!"));
  shown.clear();
  get_server_uh_addr(other);  // worked out once, whatever the outcome
  EXPECT_TRUE(shown.empty());
}

}  // namespace
