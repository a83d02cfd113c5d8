// The incoming line parser: splitting hostile and ordinary lines, dispatch, the fallback line, the
// shared helpers and the repair of inbound bytes.
#include "parse.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <map>
#include <string>
#include <vector>

#include "alloc.h"
#include "compare.h"
#include "hook.h"
#include "isupport.h"
#include "output.h"
#include "recode.h"
#include "server.h"
#include "vars.h"

namespace {

// The parser under test reaches the outside through function pointers, and the fixture points them
// at fakes that append to these globals. A test feeds one line in, then compares the recorded text
// with what it expects. The globals outlive a test, so SetUp empties them, and table-driven tests
// empty them again between cases. Reading hooks_run with [] inserts an empty entry, so a check
// that the whole map is empty must come before such a read.
std::map<int, std::vector<std::string>> hooks_run;  // event -> argument texts
std::map<int, int> hook_answers;                    // event -> what do_hook answers (else -1)
std::vector<std::string> said;
std::vector<std::string> dispatched;

// Formats in two passes: the first measures the length, the second writes the text. Measuring uses
// up a va_list, so it works on a copy and leaves args fresh for the second pass.
std::string vformat(const char *format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length, '\0');
  // The extra byte is the terminating NUL, which lands on the string's own terminator and so does
  // not count in its size.
  std::vsnprintf(text.data(), length + 1, format, args);
  return text;
}

// The text is recorded before the answer is looked up, so a hook that suppresses its event still
// shows up in hooks_run.
int fake_hook(int which, const char *format, ...) {
  va_list args;
  va_start(args, format);
  hooks_run[which].push_back(vformat(format, args));
  va_end(args);
  // find is used because [] would insert 0 for an unset event, and 0 is the answer that
  // suppresses.
  auto answer = hook_answers.find(which);
  return answer == hook_answers.end() ? -1 : answer->second;
}

void fake_say(const char *format, ...) {
  va_list args;
  va_start(args, format);
  said.push_back(vformat(format, args));
  va_end(args);
}

// "COMMAND from=... uh=... tags=... [arg] [arg]": what a handler saw while it ran.
void record(const char *from, const char *comm, char **ArgList) {
  // Everything is copied into a string during the call, because FromUserHost and Tags are empty
  // again once the parser returns.
  std::string text = std::string(comm) + " from=" + from + " uh=" + FromUserHost + " tags=" + Tags;
  // Only the null pointer ends the list. An empty argument is kept and shows as [], so "PRIVMSG #c
  // :" gives " [#c] []".
  for (char **arg = ArgList; *arg; ++arg) text += " [" + std::string(*arg) + "]";
  dispatched.push_back(text);
}

// ADMIN is present with a null handler to cover a command that is known but cannot be dispatched.
// The row with a null command ends the table.
const protocol_command test_table[] = {
    {"ADMIN", nullptr, 0}, {"PING", record, 0},   {"PRIVMSG", record, 0},
    {"QUIT", record, 0},   {nullptr, nullptr, 0},
};

// Replaces the parser's outside functions, its command table and the screen output for one test,
// and gives it a server of its own. Tests may change parse_outside freely, since TearDown puts the
// saved copy back.
class ParseTest : public testing::Test {
 protected:
  void SetUp() override {
    init_variables_stage1();
    // Both saves must come before the assignments below, or TearDown would restore the fakes.
    saved_ = parse_outside;
    saved_screen_ = output_outside.screen;
    output_outside.screen = [](const char *) {};
    parse_outside = {fake_hook, record, test_table, fake_say};
    hooks_run.clear();
    hook_answers.clear();
    said.clear();
    dispatched.clear();
    refnum_ = str_to_newserv("irc.parse.test");
  }
  void TearDown() override {
    destroy_server_list();
    // Some tests set from_server themselves and leave it set. Without this it would still name a
    // destroyed server in the next test.
    from_server = -1;
    parse_outside = saved_;
    output_outside.screen = saved_screen_;
  }
  // Parses the line as the server input would, and checks the state left behind.
  void parse(const std::string &line) {
    // Needed before each line, because the parser is expected to leave from_server at -1.
    from_server = refnum_;
    // Only a pointer to the text is passed, without the string's length, so a NUL inside the line
    // ends it for the parser.
    parse_server(line.c_str(), 8193);
    EXPECT_EQ(from_server, -1);
    EXPECT_STREQ(FromUserHost, "");
    EXPECT_STREQ(Tags, "");
  }
  // The one dispatch (a handler's record, or "odd: " and the ODD_SERVER_STUFF text).
  std::string outcome() {
    // Merges handler records and odd-line hooks, so a line that was dropped, handled twice, or
    // both handled and reported odd gives a count such as "(0 dispatches)" and fails the
    // comparison.
    std::vector<std::string> all = dispatched;
    for (const std::string &odd : hooks_run[kHookOddServerStuff]) all.push_back("odd: " + odd);
    if (all.size() != 1) return "(" + std::to_string(all.size()) + " dispatches)";
    return all[0];
  }
  ParseOutside saved_{};
  void (*saved_screen_)(const char *) = nullptr;
  // A placeholder until SetUp stores the number of the new server.
  int refnum_ = -2;
};

// words(1, 3) gives "a1 a2 a3"; a range with from above to gives an empty string.
std::string words(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += (i > from ? " a" : "a") + std::to_string(i);
  return text;
}

TEST_F(ParseTest, SplitsAndDispatchesLines) {
  // Longer than the 8193 that parse() passes along, yet the whole text is expected to reach the
  // handler.
  const std::string big(10000, 'x');
  const struct {
    const char *description;
    // raw is the text of the raw hook: the sender without its ':', or "*" when the line does not
    // begin with a prefix, then the rest unsplit. Tags are still in it, so a tagged line starts
    // with "* @" even if a prefix follows the tags. The fields are std::string because one line
    // holds a NUL and needs an explicit length of 15.
    std::string line, raw, outcome;
  } cases[] = {
      {"PING without prefix", "PING :irc.example", "* PING :irc.example",
       "PING from= uh= tags= [irc.example]"},
      {"prefix with user@host, trailing text keeps its blanks",
       ":nick!user@host PRIVMSG #chan :hello  world", "nick!user@host PRIVMSG #chan :hello  world",
       "PRIVMSG from=nick uh=user@host tags= [#chan] [hello  world]"},
      {"tags on a numeric", "@time=2024-01-01T00:00:00Z :irc.example 001 me :Welcome",
       "* @time=2024-01-01T00:00:00Z :irc.example 001 me :Welcome",
       "001 from=irc.example uh= tags=time=2024-01-01T00:00:00Z [me] [Welcome]"},
      {"tags with escapes are kept as sent", "@a=b\\sc;d=e\\:f\\\\ :srv PRIVMSG me :x",
       "* @a=b\\sc;d=e\\:f\\\\ :srv PRIVMSG me :x",
       "PRIVMSG from=srv uh= tags=a=b\\sc;d=e\\:f\\\\ [me] [x]"},
      {"25 arguments: the 20th takes the rest", "QUIT " + words(1, 25), "* QUIT " + words(1, 25),
       [] {
         // Arguments 1 to 19 get brackets of their own; a20 to a25 share the last pair, blanks
         // included.
         std::string text = "QUIT from= uh= tags=";
         for (int i = 1; i <= 19; ++i) text += " [a" + std::to_string(i) + "]";
         return text + " [" + words(20, 25) + "]";
       }()},
      {"20th argument after ':' loses the ':'", "QUIT " + words(1, 19) + " :x  y",
       "* QUIT " + words(1, 19) + " :x  y",
       [] {
         std::string text = "QUIT from= uh= tags=";
         for (int i = 1; i <= 19; ++i) text += " [a" + std::to_string(i) + "]";
         return text + " [x  y]";
       }()},
      {"empty trailing parameter",
       "PRIVMSG #c :", "* PRIVMSG #c :", "PRIVMSG from= uh= tags= [#c] []"},
      {"trailing parameter beginning with ':'", "PRIVMSG #c ::x", "* PRIVMSG #c ::x",
       "PRIVMSG from= uh= tags= [#c] [:x]"},
      {"':' inside the trailing parameter", "PRIVMSG #c :a :b", "* PRIVMSG #c :a :b",
       "PRIVMSG from= uh= tags= [#c] [a :b]"},
      {"runs of blanks separate like one", "PRIVMSG   #c    x   ", "* PRIVMSG   #c    x   ",
       "PRIVMSG from= uh= tags= [#c] [x]"},
      {"empty prefix", ": PING x", " PING x", "PING from= uh= tags= [x]"},
      {"prefix beginning with '!'", ":!u@h PRIVMSG #c x", "!u@h PRIVMSG #c x",
       "PRIVMSG from= uh=u@h tags= [#c] [x]"},
      {"sender beginning with a digit", ":1abc PRIVMSG #c x", "1abc PRIVMSG #c x",
       "PRIVMSG from=1abc uh= tags= [#c] [x]"},
      {"sender beginning with '*'", ":*x PRIVMSG #c x", "*x PRIVMSG #c x",
       "PRIVMSG from=*x uh= tags= [#c] [x]"},
      {"sender beginning outside ASCII", ":\xc3\xa9t\xc3\xa9 PRIVMSG #c x",
       "\xc3\xa9t\xc3\xa9 PRIVMSG #c x", "PRIVMSG from=\xc3\xa9t\xc3\xa9 uh= tags= [#c] [x]"},
      {"invalid UTF-8 reaches the handler as it is", ":n!u@h PRIVMSG #c :\xff\xfe",
       "n!u@h PRIVMSG #c :\xff\xfe", "PRIVMSG from=n uh=u@h tags= [#c] [\xff\xfe]"},
      {"10 KB line", "PRIVMSG #c :" + big, "* PRIVMSG #c :" + big,
       "PRIVMSG from= uh= tags= [#c] [" + big + "]"},
      {"a NUL byte ends the line", std::string("PRIVMSG #c :a\0b", 15), "* PRIVMSG #c :a",
       "PRIVMSG from= uh= tags= [#c] [a]"},
      {"sender beginning with '-'", ":-bad PRIVMSG #c x", "-bad PRIVMSG #c x",
       "odd: -bad PRIVMSG #c x"},
      {"sender beginning with '('", ":(x PRIVMSG #c x", "(x PRIVMSG #c x", "odd: (x PRIVMSG #c x"},
      {"QUIT without any argument", "QUIT", "* QUIT", "odd: * QUIT "},
      {"known command without handler", "ADMIN x", "* ADMIN x", "odd: * ADMIN x"},
      {"unknown command", "FROB a  b", "* FROB a  b", "odd: * FROB a  b"},
      {"command names are case-sensitive", "privmsg #c x", "* privmsg #c x", "odd: * privmsg #c x"},
      {"prefix only", ":nick!u@h", "nick!u@h", "odd: nick * "},
      {"tags only", "@a=b   ", "* @a=b   ", "odd: * * "},
      {"blanks only", "   ", "*    ", "odd: * * "},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.description);
    hooks_run.clear();
    dispatched.clear();
    parse(c.line);
    // Stops the test before [0] would read an empty vector, and also requires that the raw hook
    // ran exactly once.
    ASSERT_EQ(hooks_run[kHookRawIrc].size(), 1u);
    EXPECT_EQ(hooks_run[kHookRawIrc][0], c.raw);
    EXPECT_EQ(outcome(), c.outcome);
  }
}

TEST_F(ParseTest, EmptyLineIsIgnored) {
  // Called directly because parse() takes a std::string, which cannot be made from a null pointer.
  parse_server("", 0);
  parse_server(nullptr, 0);
  EXPECT_TRUE(hooks_run.empty());
  EXPECT_TRUE(dispatched.empty());
}

TEST_F(ParseTest, SuppressingRawHookStopsTheLine) {
  hook_answers[kHookRawIrc] = 0;
  // Without the suppression this line would end in the odd-line hook, so an empty record shows
  // that parsing stopped right after the raw hook.
  parse("@bad :-x ADMIN");
  EXPECT_TRUE(dispatched.empty());
  EXPECT_TRUE(hooks_run[kHookOddServerStuff].empty());
}

TEST_F(ParseTest, OddLineIsShownUnlessSuppressed) {
  parse(":srv.example FROB a b");
  EXPECT_EQ(said, std::vector<std::string>{"Odd server stuff: \"FROB a b\" (srv.example)"});
  // Cleared so that the check below sees only what the second line shows.
  said.clear();
  hook_answers[kHookOddServerStuff] = 0;
  parse(":srv.example FROB a b");
  EXPECT_TRUE(said.empty());
}

TEST_F(ParseTest, NestedLineKeepsTheOuterLineState) {
  // Static because the handler must convert to a plain function pointer and therefore cannot
  // capture locals.
  static std::string inner_seen;
  static const protocol_command nesting_table[] = {
      {"PRIVMSG",
       [](const char *, const char *, char **) {
         // Calls parse_server rather than parse(), whose checks expect cleared state, while here
         // the outer line's state must come back.
         parse_server("@inner=1 :other!o@h QUIT bye", 0);
         // Read after the inner line has finished, so it must show the outer sender and tags
         // again.
         inner_seen = std::string(FromUserHost) + " " + Tags;
       },
       0},
      {"QUIT", record, 0},
      {nullptr, nullptr, 0},
  };
  parse_outside.table = nesting_table;
  parse("@outer=1 :n!u@h PRIVMSG #c x");
  EXPECT_EQ(inner_seen, "u@h outer=1");
  EXPECT_EQ(dispatched, std::vector<std::string>{"QUIT from=other uh=o@h tags=inner=1 [bye]"});
}

TEST_F(ParseTest, MangledLineIsParsed) {
  inbound_line_mangler = 1;  // any mask: the line goes through the display-line normaliser first
  parse(":n!u@h PRIVMSG #c :plain");
  // Reset before the outcome is checked. The checks inside parse() do not return early, so a
  // failure there still reaches this line.
  inbound_line_mangler = 0;
  EXPECT_EQ(outcome(), "PRIVMSG from=n uh=u@h tags= [#c] [plain]");
}

// The argument list as the parser leaves it: words separated by NUL runs in one buffer.
struct SplitLine {
  // args points into this buffer, so copying a SplitLine would leave the copy's pointers aimed at
  // the source.
  std::string buffer;
  std::vector<char *> args;
  explicit SplitLine(const std::string &line) : buffer(line) {
    char *cursor = buffer.data();
    while (*cursor) {
      // For "a  b   c" the pointers land at offsets 0, 3 and 7, and the five blanks between them
      // become NULs. A line that starts with a blank would get an empty first argument.
      args.push_back(cursor);
      while (*cursor && *cursor != ' ') ++cursor;
      while (*cursor == ' ') *cursor++ = '\0';
    }
    args.push_back(nullptr);
  }
};

TEST_F(ParseTest, PasteArgsJoinsInPlace) {
  const struct {
    const char *line;
    int start;
    const char *expected;  // null: no result
  } cases[] = {
      {"a  b   c", 0, "a  b   c"},
      {"a  b   c", 1, "b   c"},
      {"a  b   c", 2, "c"},
      {"a  b   c", 3, nullptr},
      {"a", 0, "a"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.line) + " from " + std::to_string(c.start));
    SplitLine split(c.line);
    // Joining turns the NUL runs back into blanks inside the same buffer, which is why the
    // original spacing returns. Start 3 of three words is the null entry and gives no result.
    char *joined = PasteArgs(split.args.data(), c.start);
    if (!c.expected) {
      EXPECT_EQ(joined, nullptr);
      continue;
    }
    ASSERT_NE(joined, nullptr);
    EXPECT_STREQ(joined, c.expected);
    // The joined text is now the last argument: the entry after it has become the end of the list.
    EXPECT_EQ(split.args[c.start + 1], nullptr);
  }

  // An empty entry before the start refuses and changes nothing.
  std::string buffer("a\0\0b", 4);
  // The entries are "a", "" and "b". The start itself is valid; the empty entry before it is what
  // causes the refusal.
  char *args[] = {buffer.data(), buffer.data() + 1, buffer.data() + 3, nullptr};
  EXPECT_EQ(PasteArgs(args, 2), nullptr);
  EXPECT_EQ(args[2], buffer.data() + 3);
}

TEST_F(ParseTest, EmptyLastArgumentJoinsWithoutRunningOff) {
  parse_outside.table = [] {
    static const protocol_command table[] = {
        {"PRIVMSG",
         [](const char *, const char *, char **ArgList) {
           // Here the list comes from the real parser. The empty last argument has no text of its
           // own, but the blank before it is restored, giving "#c ".
           dispatched.push_back(std::string("[") + PasteArgs(ArgList, 0) + "]");
         },
         0},
        {nullptr, nullptr, 0},
    };
    return table;
  }();
  parse("PRIVMSG #c :");
  EXPECT_EQ(dispatched, std::vector<std::string>{"[#c ]"});
}

TEST_F(ParseTest, ChannelNamesFollowTheServer) {
  const struct {
    // A null chantypes or statusmsg means that the server has not announced it. In that state
    // "+foo" counts as a channel, while an announced "#&" rules it out.
    const char *chantypes, *statusmsg, *name;
    int channel, wall;
  } cases[] = {
      {nullptr, nullptr, "+foo", 1, 0}, {nullptr, nullptr, "!foo", 1, 0},
      {nullptr, nullptr, "#foo", 1, 0}, {nullptr, nullptr, "&foo", 1, 0},
      {nullptr, nullptr, "foo", 0, 0},  {nullptr, nullptr, "", 0, 0},
      {"#&", nullptr, "+foo", 0, 0},    {"#&", nullptr, "&foo", 1, 0},
      {nullptr, "@+", "@#foo", 0, 1},   {nullptr, "@+", "#foo", 1, 0},
      {"#", "@", "@#foo", 0, 1},
  };
  // The functions take only a name, so the server whose settings apply comes from from_server.
  from_server = refnum_;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are written for each case, null included, so that nothing carries over from
    // the case before.
    set_server_005(refnum_, "CHANTYPES", c.chantypes);
    set_server_005(refnum_, "STATUSMSG", c.statusmsg);
    EXPECT_EQ(is_channel(c.name) != 0, c.channel != 0);
    EXPECT_EQ(is_target_channel_wall(c.name) != 0, c.wall != 0);
  }
  EXPECT_EQ(is_channel(nullptr), 0);
  EXPECT_EQ(is_target_channel_wall(nullptr), 0);
}

TEST_F(ParseTest, InboundBytesBecomeUtf8) {
  init_recodings();
  const struct {
    const char *description, *line;
    bool unchanged;
  } cases[] = {
      {"valid UTF-8", ":n!u@h PRIVMSG #c :caf\xc3\xa9", true},
      {"one whole CTCP with binary bytes", ":n!u@h PRIVMSG #c :\001SED \xff\xfe\x80\001", true},
      {"CTCP followed by text", ":n!u@h PRIVMSG #c :\001SED \xff\xfe\x80\001 x", false},
      {"Latin-1 text", ":n!u@h PRIVMSG #c :caf\xe9", false},
      {"Latin-1 in the server part", ":n\xe9!u@h PRIVMSG #c :x", false},
  };
  from_server = refnum_;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.description);
    // The repair rewrites the buffer in place and a repaired byte can take two, so each case gets
    // a fresh copy with room to grow.
    char buffer[8193];
    std::snprintf(buffer, sizeof buffer, "%s", c.line);
    char *extra = nullptr;
    rfc1459_any_to_utf8(buffer, sizeof buffer, &extra);
    // The results fit, so no separate allocation is expected.
    EXPECT_EQ(extra, nullptr);
    if (c.unchanged) {
      EXPECT_STREQ(buffer, c.line);
    } else {
      EXPECT_STRNE(buffer, c.line);
      EXPECT_EQ(invalid_utf8str(buffer), 0);
    }
  }
}

TEST_F(ParseTest, RecodedLineThatOutgrowsTheBufferMovesToExtra) {
  init_recodings();
  from_server = refnum_;
  std::string line = ":n!u@h PRIVMSG #c :" + std::string(20, '\xe9');
  // Sized exactly: 19 bytes of prefix, command and target, 20 of text and the NUL make 40. Each
  // \xe9 becomes two bytes, so the result needs 60 and cannot stay here.
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  char *extra = nullptr;
  rfc1459_any_to_utf8(buffer.data(), buffer.size(), &extra);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(
      std::string(extra), ":n!u@h PRIVMSG #c :" + [] {
        std::string text;
        for (int i = 0; i < 20; ++i) text += "\xc3\xa9";
        return text;
      }());
  // The original buffer must be left untouched when the result moves to extra.
  EXPECT_EQ(std::string(buffer.data()), line);
  // The caller owns extra and has to release it.
  new_free(&extra);
}

// Checks the real command table, not test_table, and needs no fixture.
TEST(ParseTable, CommandsInAsciiOrder) {
  int rows = 0;
  for (const protocol_command *row = rfc1459; row->command; ++row, ++rows)
    if (rows) {
      // The first row is skipped because it has no predecessor. The strict comparison also rejects
      // a command listed twice.
      EXPECT_LT(std::string(row[-1].command), std::string(row->command));
    }
  // The closing null row is not counted. Adding or removing a command means changing this number.
  EXPECT_EQ(rows, 43);
}

}  // namespace
