// The server list: descriptions in both forms, the canonical text, alternate names, lookups,
// groups, removal, listing and the server list file.
#include "server.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "irc.h"
#include "isupport.h"
#include "output.h"
#include "panic.h"
#include "server_fixture.h"
#include "vars.h"

namespace {

// Adds servers from text descriptions and checks the records, texts and lookups that result,
// mostly with tables of inputs and expected answers. Refnums are list positions handed out from 0,
// so tests that use literal refnums depend on the order of their str_to_newserv calls.
// str_to_serverinfo does the parsing on writable text; other calls create, merge or find servers
// from such descriptions. The tests share the list, the globals from_server and primary_server,
// and shown, which collects output until it is cleared. Writing 99 into des makes a server count
// as open without a connection.
std::string or_null(const char *text) {
  return text ? text : "(null)";
}

class ServerTest : public ServerFixture {
 protected:
  // The made-up descriptors have to go before the base class tears down the servers, or they would
  // be taken for real ones. Removed servers leave gaps in the list, hence the null check. The
  // variable is unset here too, so a test that stops early does not pass it on to the next.
  void TearDown() override {
    for (int refnum = 0; refnum < server_list_size(); refnum++)
      if (Server *s = get_server(refnum)) s->des = -1;  // the tests' descriptors are made up
    ServerFixture::TearDown();
    unsetenv("IRC_SERVERS_FILE");
  }

  // Whether a line shown ends with text.
  static bool shown_line(const std::string &text) {
    // Only the end is compared, so a prefix in front of the text does not matter. The length is
    // checked first because the unsigned subtraction would wrap around for a line shorter than
    // text.
    for (const std::string &line : shown)
      if (line.size() >= text.size() &&
          line.compare(line.size() - text.size(), text.size(), text) == 0)
        return true;
    return false;
  }
};

// A null and an empty string are different expectations: null means the field was not given, ""
// that it was given empty. In "h:6697::::IRC" the password, nick and group are all "".
struct ParseCase {
  const char *description;
  const char *input;
  const char *host, *password, *nick, *group, *type, *proto, *vhost, *cert;
  int port;
};

TEST_F(ServerTest, ParsesBothFormsOfDescription) {
  // Unnamed words fill host, port, password, nick, group, type, proto, vhost and cert in that
  // order. A named field moves the place, so the word after PORT= is the password. Without a type
  // the port decides: 6697 and 7000 give IRC-SSL, other ports IRC, and no port field leaves it
  // null. An empty port counts as given, so "h::pw" has type IRC and port 0. A port too large for
  // an int ends at INT_MAX.
  const ParseCase cases[] = {
      {"host only", "irc.alpha.test", "irc.alpha.test", 0, 0, 0, 0, 0, 0, 0, 0},
      {"TLS port", "h:6697", "h", 0, 0, 0, "IRC-SSL", 0, 0, 0, 6697},
      {"other TLS port", "h:7000", "h", 0, 0, 0, "IRC-SSL", 0, 0, 0, 7000},
      {"minus sign dropped", "h:-6697", "h", 0, 0, 0, "IRC-SSL", 0, 0, 0, 6697},
      {"plain port", "h:6667", "h", 0, 0, 0, "IRC", 0, 0, 0, 6667},
      {"TYPE overrides port", "h:6697::::IRC", "h", "", "", "", "IRC", 0, 0, 0, 6697},
      {"every field", "h:6667:pw:nick:grp:IRC-SSL:ipv4:vh:c.pem", "h", "pw", "nick", "grp",
       "IRC-SSL", "ipv4", "vh", "c.pem", 6667},
      {"tenth positional word ends", "h:1:pw:n:g:IRC:4:v:c:extra", "h", "pw", "n", "g", "IRC", "4",
       "v", "c", 1},
      {"named word after cert", "h:1:pw:n:g:IRC:4:v:c:N=other", "h", "pw", "other", "g", "IRC", "4",
       "v", "c", 1},
      {"bracketed IPv6", "[::1]:6667", "::1", 0, 0, 0, "IRC", 0, 0, 0, 6667},
      {"text after bracket dropped", "[::1]junk:6667", "::1", 0, 0, 0, "IRC", 0, 0, 0, 6667},
      {"unmatched bracket ends", "[::1:6667", 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"escaped colon kept", "h:6667:pa\\:ss:n", "h", "pa\\:ss", "n", 0, "IRC", 0, 0, 0, 6667},
      {"named fields", "HOST=h:PO=6697:N=bob", "h", 0, "bob", 0, "IRC-SSL", 0, 0, 0, 6697},
      {"positional after PORT=", "PORT=7000:secret", 0, "secret", 0, 0, "IRC-SSL", 0, 0, 0, 7000},
      {"lower-case one letter", "g=grp:h=x", "x", 0, 0, "grp", 0, 0, 0, 0, 0},
      {"PASS= keeps '='", "h:PA=abc=:n", "h", "abc=", "n", 0, 0, 0, 0, 0, 0},
      {"PROTO= then vhost", "pr=ipv6:vh.test", 0, 0, 0, 0, 0, "ipv6", "vh.test", 0, 0},
      {"bracketed vhost", "V=[::2]:c.pem", 0, 0, 0, 0, 0, 0, "::2", "c.pem", 0},
      {"unknown field takes port's place", "h:X=1:pw", "h", "pw", 0, 0, 0, 0, 0, 0, 0},
      {"P alone is unknown", "h:P=1", "h", 0, 0, 0, 0, 0, 0, 0, 0},
      {"empty port", "h::pw", "h", "pw", 0, 0, "IRC", 0, 0, 0, 0},
      {"port beyond range", "h:-99999999999999999999", "h", 0, 0, 0, "IRC", 0, 0, 0, INT_MAX},
  };
  for (const ParseCase &c : cases) {
    SCOPED_TRACE(c.description);
    // The parser wants writable text, so the literal is copied. The copy is freed only after the
    // last check, because the fields of si can point into it.
    char *text = nullptr;
    malloc_strcpy(&text, c.input);
    ServerInfo si;
    // This has to come before the parse: the parser panics on a record that is not marked clean.
    clear_serverinfo(&si);
    EXPECT_EQ(str_to_serverinfo(text, &si), 0);
    EXPECT_EQ(or_null(si.host), or_null(c.host));
    EXPECT_EQ(si.port, c.port);
    EXPECT_EQ(or_null(si.password), or_null(c.password));
    EXPECT_EQ(or_null(si.nick), or_null(c.nick));
    EXPECT_EQ(or_null(si.group), or_null(c.group));
    EXPECT_EQ(or_null(si.server_type), or_null(c.type));
    EXPECT_EQ(or_null(si.proto_type), or_null(c.proto));
    EXPECT_EQ(or_null(si.vhost), or_null(c.vhost));
    EXPECT_EQ(or_null(si.cert), or_null(c.cert));
    // None of these inputs is a bare number, the one form that fills in a refnum, so the field
    // keeps its value for no server.
    EXPECT_EQ(si.refnum, -2);
    new_free(&text);
  }
}

TEST_F(ServerTest, ReportsUnknownFieldsAndStopsAtTen) {
  // X=1 is the tenth word. It is reported as unknown but still counts, so N=late, the eleventh, is
  // not read.
  char text[] = "h:1:pw:n:g:IRC:4:v:c:X=1:N=late";
  ServerInfo si;
  clear_serverinfo(&si);
  str_to_serverinfo(text, &si);
  EXPECT_TRUE(shown_line("Server desc field type [X] not recognized."));
  EXPECT_STREQ(si.nick, "n");  // the parse ended before N=late
}

// Both are mistakes of the caller, so they end in a panic and not in an error value. The second
// call gets valid text, which leaves the cleared mark as the only cause.
TEST_F(ServerTest, ParserRefusesNullTextAndUncleanRecord) {
  ServerInfo si;
  clear_serverinfo(&si);
  EXPECT_FALSE(panic_recovery_point([&] { str_to_serverinfo(nullptr, &si); }));
  char text[] = "h";
  si.clean = 0;
  EXPECT_FALSE(panic_recovery_point([&] { str_to_serverinfo(text, &si); }));
}

TEST_F(ServerTest, BareNumberNamesAnExistingServerOnly) {
  int first = str_to_newserv("a.test");
  str_to_newserv("b.test");
  EXPECT_EQ(str_to_servref("1"), 1);
  EXPECT_EQ(str_to_servref("7"), -2);  // parsed as the host "7", which matches nothing
  // The number does not fit an int; it must not wrap around to the refnum of some listed server.
  EXPECT_EQ(str_to_servref("99999999999"), -2);
  from_server = first;
  // -1 stands for the server in from_server, and when that is -2 the answer is -2 too.
  EXPECT_EQ(str_to_servref("-1"), first);
  from_server = -2;
  EXPECT_EQ(str_to_servref("-1"), -2);
  char text[] = "0";
  ServerInfo si;
  clear_serverinfo(&si);
  str_to_serverinfo(text, &si);
  EXPECT_EQ(si.refnum, 0);
  // A bare number that names a listed server fills only refnum. The host stays null, so code using
  // the record has to look at refnum first.
  EXPECT_EQ(si.host, nullptr);
}

// The canonical text writes all nine fields, each followed by a colon. IPv6 addresses get their
// brackets back, escapes stay, and named fields become positional. "h" gains the default port
// 6667, but its type stays empty, since no port was given to derive it from.
TEST_F(ServerTest, CanonicalDescriptions) {
  const struct {
    const char *input, *canonical;
  } cases[] = {
      {"h:6667", "h:6667::::IRC::::"},
      {"h", "h:6667::::::::"},
      {"[::1]:6697", "[::1]:6697::::IRC-SSL::::"},
      {"h:6667:pa\\:ss", "h:6667:pa\\:ss:::IRC::::"},
      {"h:1:PA=abc=:n", "h:1:abc=:n::IRC::::"},
      {"h:1:pw:n:g:T:4:[::2]:c", "h:1:pw:n:g:T:4:[::2]:c:"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.input);
    // str_to_newserv adds a server even if the host is already listed, so the row number is also
    // the refnum. The checks after the loop rely on that for rows 4 and 5.
    int refnum = str_to_newserv(c.input);
    ServerInfo *info = get_server(refnum)->info;
    EXPECT_STREQ(info->fulldesc, c.canonical);
    ASSERT_NE(info->freestr, nullptr);
  }
  // A password holding '=' is still the password once the record owns its text.
  EXPECT_STREQ(get_server(4)->info->password, "abc=");
  // The brackets belong to the written form only; the field holds the bare address.
  EXPECT_STREQ(get_server(5)->info->vhost, "::2");
}

TEST_F(ServerTest, NewServerDefaults) {
  int refnum = str_to_newserv("irc.alpha.test");
  Server *s = get_server(refnum);
  EXPECT_EQ(s->info->port, irc_port);
  EXPECT_STREQ(get_server_type(refnum), "IRC");
  EXPECT_EQ(get_server_state(refnum), SERVER_RECONNECT);
  EXPECT_STREQ(get_server_state_str(refnum), "RECONNECT");
  EXPECT_EQ(s->des, -1);
  // A description without a nick takes the global nickname. The last check shows a nick in the
  // description winning over it.
  EXPECT_STREQ(s->d_nickname, nickname);
  EXPECT_STREQ(get_server_name(refnum), "irc.alpha.test");
  // The server has not yet told its own name, so the host from the description stands in.
  EXPECT_STREQ(get_server_itsname(refnum), "irc.alpha.test");
  EXPECT_STREQ(get_server_group(refnum), "<default>");
  EXPECT_STREQ(get_server_vhost(refnum), "<none>");
  EXPECT_EQ(get_server_cert(refnum), nullptr);
  EXPECT_STREQ(get_server(str_to_newserv("h:1::bob"))->d_nickname, "bob");
}

// The name is the first label of the host, or the second when the first is "irc". Addresses and
// names without a dot stay whole, and "irc." leaves an empty name. Names are cut at 60 characters,
// so the label of 70 loses ten.
TEST_F(ServerTest, FirstAlternateName) {
  const std::string long_label(70, 'x');
  const struct {
    std::string host, altname;
  } cases[] = {
      {"irc.alpha.test", "alpha"},
      {"chat.alpha.test", "chat"},
      {"192.0.2.1", "192.0.2.1"},
      {"localhost", "localhost"},
      {"irc.x", "x"},
      {"irc.", ""},
      {long_label + ".test", std::string(60, 'x')},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.host);
    int refnum = str_to_newserv(c.host.c_str());
    EXPECT_EQ(or_null(get_server_altname(refnum, 0)), c.altname);
    // A new server has exactly one alternate name, at index 0; indexes outside the list give null.
    EXPECT_EQ(get_server_altname(refnum, 1), nullptr);
    EXPECT_EQ(get_server_altname(refnum, -1), nullptr);
  }
}

TEST_F(ServerTest, AlternateNamesReset) {
  int refnum = str_to_newserv("irc.alpha.test");
  // Double quotes keep "two words" as one name. The joined text quotes it again, so it can be
  // passed back to this function unchanged.
  reset_server_altnames(refnum, "one \"two words\" three");
  EXPECT_STREQ(get_server_altname(refnum, 1), "two words");
  char *all = get_server_altnames(refnum);
  EXPECT_STREQ(all, "one \"two words\" three");
  // The joined text is allocated for the caller, who has to free it.
  new_free(&all);
  // Null empties the list, and an empty list is reported as null, not as an empty text.
  reset_server_altnames(refnum, nullptr);
  EXPECT_EQ(get_server_altnames(refnum), nullptr);
}

TEST_F(ServerTest, LookupsByPatternAndName) {
  int alpha = str_to_newserv("irc.alpha.test:6667:secret::Net");
  int beta = str_to_newserv("chat.beta.test:7000");
  // This name and NETWORK normally come from the server itself; here they are set by hand so that
  // lookups can match them without a connection.
  malloc_strcpy(&get_server(beta)->itsname, "hub.beta.test");
  set_server_005(beta, "NETWORK", "BetaNet");
  // The first word may match the host, as a pattern too, an alternate name, the group, the
  // server's own name or its NETWORK. A port other than 0 must be equal, and a password is matched
  // as a pattern: "sec*" fits "secret". A server without a password does not match a description
  // that gives one.
  const struct {
    const char *desc;
    int expected;
  } cases[] = {
      {"irc.alpha.test", alpha},
      {"*.alpha.*", alpha},
      {"alpha", alpha},
      {"Net", alpha},
      {"hub.beta.test", beta},
      {"BetaNet", beta},
      {"chat", beta},
      {"chat.beta.test:7000", beta},
      {"chat.beta.test:6667", -2},
      {"irc.alpha.test:0:sec*", alpha},
      {"irc.alpha.test:0:wrong", -2},
      {"chat.beta.test:0:x", -2},
      {"nowhere", -2},
      {"", -2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.desc);
    EXPECT_EQ(str_to_servref(c.desc), c.expected);
  }
}

TEST_F(ServerTest, OpenServersAreTriedFirst) {
  str_to_newserv("one.test");
  int second = str_to_newserv("two.test");
  EXPECT_EQ(str_to_servref("*.test"), 0);
  // The first server matches as well and stands earlier in the list, so only its being open can
  // make the second one win.
  get_server(second)->des = 99;  // stands for an open connection
  EXPECT_EQ(str_to_servref("*.test"), second);
  // Only open servers are named, which leaves out one.test. The caller frees the text.
  char *names = create_server_list();
  EXPECT_STREQ(names, "two.test");
  new_free(&names);
}

TEST_F(ServerTest, AddServersUpdatesOrCreates) {
  // The group argument applies to descriptions without a group of their own, so b.test keeps
  // "own". Quotes hold one description together as one word of the list.
  add_servers("a.test \"b.test:6667:::own\"", "grp");
  ASSERT_EQ(server_list_size(), 2);
  EXPECT_STREQ(get_server_group(0), "grp");
  EXPECT_STREQ(get_server_group(1), "own");
  // a.test is already listed, so this merges into server 0 and the list does not grow.
  add_servers("a.test:0::newnick", nullptr);
  add_servers("0:7000", nullptr);  // a host that is a refnum names that server
  ASSERT_EQ(server_list_size(), 2);
  EXPECT_EQ(get_server(0)->info->port, 7000);
  // The merge changed the port to 7000 without naming a type, and the type followed the port.
  EXPECT_STREQ(get_server_type(0), "IRC-SSL");
  EXPECT_STREQ(get_server(0)->d_nickname, "newnick");
  EXPECT_STREQ(get_server_group(0), "grp");  // a merge changes only what it names
  add_servers("1:1234", nullptr);
  // A null list adds nothing, even with a group given.
  add_servers(nullptr, "grp");
  EXPECT_EQ(server_list_size(), 2);
}

TEST_F(ServerTest, UpdateFromRawDescription) {
  int refnum = str_to_newserv("a.test:6667:pw");
  // The refnum alone picks the server; the host in the description is not used to find it.
  EXPECT_EQ(update_server_from_raw_desc(refnum, "other.test:6697::nick:g"), refnum);
  Server *s = get_server(refnum);
  EXPECT_STREQ(s->info->host, "a.test");  // the host never changes
  EXPECT_EQ(s->info->port, 6697);
  // The empty word between the colons counts as a given password, so it replaces "pw" and does not
  // leave it alone.
  EXPECT_STREQ(s->info->password, "");
  EXPECT_STREQ(s->d_nickname, "nick");
  EXPECT_STREQ(get_server_group(refnum), "g");
  EXPECT_EQ(update_server_from_raw_desc(9, "x"), -2);
  // Port 0 fits any port, so this finds the server now on 6697 and then applies the new type to
  // it.
  EXPECT_EQ(str_to_servref_with_update("a.test:0::::T"), refnum);
  EXPECT_STREQ(get_server_type(refnum), "T");
}

// Group names are compared without case, so servers 0 and 2 belong together. The walk wraps around
// at both ends, and a server alone in its group gets its own refnum back.
TEST_F(ServerTest, GroupsAndTheirWalk) {
  str_to_newserv("a:1:::A");
  str_to_newserv("b:1:::B");
  str_to_newserv("c:1:::a");
  const struct {
    int from, direction, expected;
  } cases[] = {{0, 1, 2}, {2, 1, 0}, {0, -1, 2}, {1, 1, 1}, {1, -1, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " " << c.direction);
    EXPECT_EQ(next_server_in_group(c.from, c.direction), c.expected);
  }
  set_server_group(1, "A");
  EXPECT_EQ(next_server_in_group(0, 1), 1);
  // Changing the group also rebuilds the canonical text, which would otherwise still name group B.
  EXPECT_STREQ(get_server(1)->info->fulldesc, "b:1:::A:IRC::::");
}

TEST_F(ServerTest, RemovalRefusesTheLastServerAndReusesRefnums) {
  int first = str_to_newserv("a.test");
  remove_from_server_list(first);
  EXPECT_TRUE(shown_line("You can't delete the last server!"));
  EXPECT_TRUE(is_server_valid(first));
  int second = str_to_newserv("b.test");
  str_to_newserv("c.test");
  remove_from_server_list(second);
  EXPECT_TRUE(shown_line("Deleting server [1]"));
  EXPECT_FALSE(is_server_valid(second));
  // Removal leaves a gap, so c.test keeps refnum 2 and the size stays 3. The size is therefore a
  // bound for loops and not a count of servers. The next new server takes the free refnum 1.
  EXPECT_EQ(server_list_size(), 3);
  EXPECT_EQ(str_to_newserv("d.test"), second);
}

TEST_F(ServerTest, ListingNeverShowsThePassword) {
  display_server_list();
  EXPECT_TRUE(shown_line("The server list is empty"));
  shown.clear();
  int refnum = str_to_newserv("irc.alpha.test:6697:hunter2:::IRC-SSL");
  str_to_newserv("b.test:1:::grp");
  // The listing needs a nickname to show: a closed server has it as "(was bob)", an open one as
  // "(bob)".
  malloc_strcpy(&get_server(1)->nickname, "bob");
  primary_server = refnum;
  display_server_list();
  const std::vector<std::string> expected = {
      "Current server: <None>",
      "Primary server: irc.alpha.test 6697",
      "Server list:",
      "\t0) irc.alpha.test 6697 [<default>] IRC-SSL [RECONNECT] (vhost: <none>)",
      "\t1) b.test 1 (was bob) [grp] IRC [RECONNECT] (vhost: <none>)",
  };
  for (const std::string &line : expected) EXPECT_TRUE(shown_line(line)) << line;
  // Only the descriptor changes, so the listing now treats the server as open while its state
  // still reads RECONNECT.
  get_server(1)->des = 99;
  from_server = 1;
  display_server_list();
  EXPECT_TRUE(shown_line("Current server: b.test 1"));
  EXPECT_TRUE(shown_line("\t1) b.test 1 (bob) [grp] IRC [RECONNECT] (vhost: <none>)"));
  // shown is not cleared between the two listings, so this covers the lines of both.
  for (const std::string &line : shown) EXPECT_EQ(line.find("hunter2"), std::string::npos);
}

TEST_F(ServerTest, BadRefnumAnswers) {
  str_to_newserv("a.test");
  // These are no server, a number past the end and a negative one with no meaning. -1 is tested
  // apart because its answer depends on from_server.
  for (int refnum : {-2, 5, -7}) {
    SCOPED_TRACE(refnum);
    EXPECT_EQ(get_server(refnum), nullptr);
    EXPECT_EQ(is_server_valid(refnum), 0);
    EXPECT_STREQ(get_server_name(refnum), "<none>");
    EXPECT_STREQ(get_server_itsname(refnum), "<none>");
    EXPECT_STREQ(get_server_group(refnum), "<default>");
    EXPECT_STREQ(get_server_type(refnum), "IRC");
    EXPECT_STREQ(get_server_vhost(refnum), "<none>");
    EXPECT_EQ(get_server_cert(refnum), nullptr);
    EXPECT_EQ(get_server_altname(refnum, 0), nullptr);
    EXPECT_EQ(get_server_altnames(refnum), nullptr);
    EXPECT_EQ(get_server_state(refnum), -1);
    EXPECT_STREQ(get_server_state_str(refnum), "");
    EXPECT_EQ(is_server_open(refnum), 0);
    EXPECT_EQ(is_server_registered(refnum), 0);
  }
  from_server = -2;
  EXPECT_STREQ(get_server_name(-1), "<none>");
  from_server = 0;
  EXPECT_STREQ(get_server_name(-1), "a.test");
}

class ServerFileTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // mkstemp writes the real name over the X characters, so the pattern has to be an array and
    // not a literal. The file is closed at once because write() opens it again by name.
    char pattern[] = "/tmp/zelk_servers_XXXXXX";
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = pattern;
  }
  void TearDown() override {
    unlink(path_.c_str());
    ServerTest::TearDown();
  }
  // The temporary stream is closed at the end of the statement, so the text is in the file before
  // a reader opens it. Each call replaces the former contents.
  void write(const std::string &text) { std::ofstream(path_) << text; }
  std::string path_;
};

TEST_F(ServerFileTest, ReadsGroupsCommentsAndSeveralDescriptionsALine) {
  // A line starting with [ sets the group for the descriptions after it. The name runs to the last
  // ], which keeps "Net One] trailing" whole, or to the end of the line when there is none, as
  // with "[Bare". A description's own group wins, and comment and blank lines are skipped.
  write(
      "# a comment line\n"
      "\n"
      "[Net One] trailing]\n"
      "a.test b.test:6667:::own\n"
      "[Bare\n"
      "c.test:6697\n");
  EXPECT_EQ(read_server_file(path_.c_str()), 0);
  ASSERT_EQ(server_list_size(), 3);
  EXPECT_STREQ(get_server_group(0), "Net One] trailing");
  EXPECT_STREQ(get_server_group(1), "own");
  EXPECT_STREQ(get_server_group(2), "Bare");
  EXPECT_EQ(get_server(2)->info->port, 6697);
  // A missing file is reported only by the return value; nothing is shown to the user.
  EXPECT_EQ(read_server_file("/nonexistent/zelk.servers"), -1);
  EXPECT_TRUE(shown.empty());
}

TEST_F(ServerFileTest, DefaultFileFromEnvironmentOrLibrary) {
  write("env.test\n");
  setenv("IRC_SERVERS_FILE", path_.c_str(), 1);
  read_default_server_file();
  EXPECT_STREQ(get_server_name(0), "env.test");
  // The variable has to be gone before the second half, so that the file in irc_lib is used.
  unsetenv("IRC_SERVERS_FILE");

  char dir_pattern[] = "/tmp/zelk_lib_XXXXXX";
  ASSERT_NE(mkdtemp(dir_pattern), nullptr);
  std::string library = std::string(dir_pattern) + "/";
  std::ofstream(library + "Quend.servers") << "lib.test\n";
  char *saved_lib = irc_lib;
  irc_lib = const_cast<char *>(library.c_str());
  read_default_server_file();
  // irc_lib points into the local string library, so it has to be put back before that string is
  // destroyed.
  irc_lib = saved_lib;
  // Reading a file adds to the list, so env.test keeps refnum 0 and the new server is 1.
  EXPECT_STREQ(get_server_name(1), "lib.test");
  unlink((library + "Quend.servers").c_str());
  rmdir(dir_pattern);
}

}  // namespace
