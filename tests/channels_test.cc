// Channel records without a network: status prefixes from PREFIX, mode changes under CHANMODES,
// key and limit, the warnings of broken servers, renames and removals.
#include "channels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alloc.h"
#include "irc.h"
#include "isupport.h"
#include "output.h"
#include "server.h"
#include "server_fixture.h"
#include "server_session.h"
#include "vars.h"

namespace {

// Drives channel records directly, with no connection: tests create a server entry, set its PREFIX
// or CHANMODES, add channels and nicks, and read the records back through the query functions.
// taken copies a returned heap string and frees it, with null read as empty text. The fixture
// makes the new server the current one, because calls such as is_chanop and update_channel_mode
// are given no server.
std::string taken(char *list) {
  std::string text = list ? list : "";
  new_free(&list);
  return text;
}

class ChannelsTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    server_ = str_to_newserv("irc.channels.test");
    // Gives the server a nickname of our own, so that a later @me entry is recognised as us.
    accept_server_nickname(server_, "me");
    from_server = server_;
  }
  void TearDown() override {
    remove_channel(nullptr, 0);
    ServerFixture::TearDown();
  }

  int server_ = -1;
};

TEST_F(ChannelsTest, StatusPrefixesFromPrefix) {
  // A status of -1 means unknown. Without PREFIX, @ proves operator but says nothing about
  // half-operator or voice, giving 1, -1, -1, while + alone gives 0, 0, 1. When the server did
  // send PREFIX, a missing status is a plain 0.
  struct Case {
    const char *prefix;  // null: the server sent none
    const char *word;
    const char *nick;
    int op, halfop, voice;
  } cases[] = {
      {"(qaohv)~&@%+", "~owner", "owner", 0, 0, 0}, {"(qaohv)~&@%+", "@%+all", "all", 1, 1, 1},
      {nullptr, "@oper", "oper", 1, -1, -1},        {nullptr, "%half", "half", 0, 1, -1},
      {nullptr, "+voiced", "voiced", 0, 0, 1},      {"(ov)@+", "plain", "plain", 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.word);
    set_server_005(server_, "PREFIX", c.prefix);
    add_channel("#c", server_);
    add_to_channel("#c", c.word, server_, 0, 0, 0, 0);
    // #c is added again for each row and must start empty, or the list would still hold the nick
    // of the row before.
    EXPECT_EQ(taken(create_nick_list("#c", server_)), c.nick);
    EXPECT_EQ(is_chanop("#c", c.nick), c.op);
    EXPECT_EQ(is_halfop("#c", c.nick), c.halfop);
    EXPECT_EQ(is_chanvoice("#c", c.nick), c.voice);
  }
  set_server_005(server_, "PREFIX", nullptr);
  add_channel("#c", server_);
  add_to_channel("#c", "@oper", server_, 0, 0, 0, 0);
  add_to_channel("#c", "@", server_, 0, 0, 0, 0);  // nothing left after the prefix
  add_to_channel("#c", "@me", server_, 0, 0, 0, 0);
  // The bare @ left no entry behind. Our own nick is marked with a dot where oper has a question
  // mark.
  EXPECT_EQ(taken(scan_channel("#c")), "@.me @?oper");
  // Follows from @me: our own operator status on the channel is taken from our entry in the names.
  EXPECT_EQ(get_channel_oper("#c", server_), 1);
}

TEST_F(ChannelsTest, ModeChanges) {
  // Mode letters take their arguments from left to right: in "+ov-v a b b", o takes a, +v takes
  // the first b and -v the second. Modes that act on a nick stay out of the mode string. An empty
  // yells list means that nothing at all may be shown.
  struct Case {
    const char *what;
    const char *chanmodes;  // null: the default groups
    const char *modes;
    const char *mode_string;
    int limit;
    std::vector<std::string> yells;
  } cases[] = {
      {"+ov-v", nullptr, "+ov-v a b b", "", 0, {}},
      {"key and limit", nullptr, "+kl sesame 10", "kl sesame 10", 10, {}},
      {"+k without argument",
       nullptr,
       "+k",
       "",
       0,
       {"WARNING:  Mode parser or server is BROKE.  Mode=+k args: ",
        "Defaulting +k to CHANMODE type D",
        "Channel #m is +k, but has no key.  This server broke backwards compatability"}},
      {"+l 0 removes the limit", nullptr, "+l 0", "", 0, {}},
      {"-l without argument", nullptr, "+l-l 5", "", 0, {}},
      {"l in group D", "b,k,,lmnst", "+l", "", 0, {}},
      {"an unknown letter", nullptr, "+X", "X", 0, {"Defaulting +X to CHANMODE type D"}},
      {"extra arguments",
       nullptr,
       "+n stray",
       "n",
       0,
       {"WARNING:  Extra unhandled arguments found in MODE: stray"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    set_server_005(server_, "CHANMODES", c.chanmodes);
    // Adding the channel again also drops its modes; otherwise the key from one row would turn up
    // in the mode string of the next.
    add_channel("#m", server_);
    add_to_channel("#m", "a", server_, 0, 0, 0, 0);
    add_to_channel("#m", "b", server_, 0, 0, 0, 0);
    // Cleared after the setup calls, so that only messages from the mode change are judged.
    shown.clear();
    update_channel_mode("#m", c.modes);
    EXPECT_STREQ(get_channel_mode("#m", server_), c.mode_string);
    EXPECT_EQ(get_channel_limit("#m", server_), c.limit);
    for (const std::string &yell : c.yells) EXPECT_TRUE(shown_containing(yell)) << yell;
    if (c.yells.empty()) {
      // front is evaluated only when the expectation fails, and then the list has an entry.
      EXPECT_TRUE(shown.empty()) << shown.front();
    }
  }
  set_server_005(server_, "CHANMODES", nullptr);
  add_channel("#m", server_);
  add_to_channel("#m", "a", server_, 0, 0, 0, 0);
  add_to_channel("#m", "b", server_, 0, 0, 0, 0);
  update_channel_mode("#m", "+ov-v a b b");
  EXPECT_EQ(is_chanop("#m", "a"), 1);
  EXPECT_EQ(is_chanvoice("#m", "b"), 0);
  update_channel_mode("#m", "+k sesame");
  EXPECT_STREQ(get_channel_key("#m", server_), "sesame");
  update_channel_mode("#m", "-k sesame");
  // A removed key reads as an empty string and not as null.
  EXPECT_STREQ(get_channel_key("#m", server_), "");
}

TEST_F(ChannelsTest, RenamesRemovalsAndUserhosts) {
  add_channel("#one", server_);
  add_channel("#two", server_);
  for (const char *channel : {"#one", "#two"}) add_to_channel(channel, "bob", server_, 0, 0, 0, 0);
  add_userhost_to_channel("#one", "bob", server_, "b@h");
  EXPECT_EQ(fetch_userhost(server_, "#two", "bob"), nullptr);  // that channel's own record
  // With no channel named, the search covers the server's channels and finds the userhost stored
  // under #one.
  EXPECT_STREQ(fetch_userhost(server_, nullptr, "bob"), "b@h");
  // The channel added last comes first.
  EXPECT_EQ(taken(channels_with_nick("bob")), "#two #one");

  // A nick the server cut short in NAMES is repaired by its full name.
  add_to_channel("#one", "longni", server_, 1, 0, 0, 0);
  add_userhost_to_channel("#one", "longnick", server_, "l@h");
  // longni was replaced by the full name; without the repair there would be a third entry.
  EXPECT_EQ(taken(create_nick_list("#one", server_)), "bob longnick");
  // A stranger is added, with a yell.
  add_userhost_to_channel("#two", "carol", server_, "c@h");
  EXPECT_TRUE(
      shown_containing("User [carol!c@h] was not on the names list for channel [#two] on "
                       "server [0] -- adding them"));

  rename_nick("bob", "robert", server_);
  EXPECT_EQ(taken(channels_with_nick("robert")), "#two #one");
  EXPECT_EQ(taken(channels_with_nick("bob")), "");
  // A null channel takes the nick out of every channel it is on, while the channels themselves
  // remain.
  remove_from_channel(nullptr, "robert", server_);
  EXPECT_EQ(what_channel("robert", server_), nullptr);
  EXPECT_EQ(taken(create_channel_list(server_)), "#two #one");
  remove_channel("#TWO", server_);  // names compare without case
  EXPECT_EQ(taken(create_channel_list(server_)), "#one");
  // -1 tells an unknown channel from a known one without a limit, which gives 0. The mode string
  // cannot tell them apart, as it is empty in both cases.
  EXPECT_EQ(get_channel_limit("#two", server_), -1);
  EXPECT_STREQ(get_channel_mode("#two", server_), "");
}

}  // namespace
