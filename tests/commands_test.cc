// The built-in command table and the commands that pass a line on to the server.
#include "commands.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "load.h"
#include "symbol_table.h"
#include "vars.h"

namespace {

// Both recorders append here, so the vector shows the order in which lines went out. It is global
// and outlives a single test: SetUp empties it, and the case loop empties it again before each
// command.
std::vector<std::string> sent;  // each line, with " :payload" when it had one

// Takes the place of the plain send function in commands_outside. The line is formatted as the
// command asked, so sent holds finished text; vsnprintf keeps at most 1023 characters plus the
// terminator.
void record_send(const char *format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  sent.push_back(line);
}

// The payload is appended after formatting, not passed through it, so a percent sign in it stays
// as it is. The " :" is added here, which lets a case tell the two send paths apart: "KILL victim
// :go away" came this way, "KILL victim" came through record_send.
void record_send_with_payload(const char *payload, const char *format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  sent.push_back(std::string(line) + " :" + payload);
}

// A piece counts as a line once its newline is found, so "a\nb" gives just {"a"}. Empty output
// gives an empty vector, which is what cases that expect silence compare with.
std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  return lines;
}

class CommandsTest : public testing::Test {
 protected:
  // The variables are initialised before set_var_value changes one of them, and the recorders are
  // in place before a test body can run a command.
  void SetUp() override {
    init_variables_stage1();
    set_var_value(DISPATCH_UNKNOWN_COMMANDS_VAR, "OFF", 0);
    init_commands();
    commands_outside = {record_send, record_send_with_payload};
    sent.clear();
  }
  void TearDown() override { commands_outside = saved_; }

  // The result comes back through the third argument. It starts as null, so a name that sets no
  // handler is reported as null.
  BuiltinCommand handler_of(const char *name) {
    BuiltinCommand handler = nullptr;
    get_cmd_alias(name, nullptr, &handler);
    return handler;
  }

  // Runs the registered command with args as typed; returns what was said.
  std::vector<std::string> run(const char *name, const std::string &args) {
    BuiltinCommand handler = handler_of(name);
    EXPECT_NE(handler, nullptr) << name;
    // EXPECT_NE notes a failure and carries on, so this return is what keeps a null handler from
    // being called.
    if (!handler) return {};
    // Handlers take a writable char pointer, so they get a private copy that lives until the
    // output has been collected.
    std::string copy = args;
    testing::internal::CaptureStdout();
    handler(name, copy.data(), nullptr);
    return split_lines(testing::internal::GetCapturedStdout());
  }

  // Initialised when the fixture is constructed, which is before SetUp installs the recorders, so
  // it holds the functions that TearDown puts back.
  CommandsOutside saved_ = commands_outside;
};

TEST_F(CommandsTest, EveryNameIsRegistered) {
  const char *names[] = {
      "",         "#",       ":",        "ABORT",     "ADMIN",      "ALIAS",      "ASSIGN",
      "AWAY",     "BEEP",    "BIND",     "BLESS",     "BOTMODE",    "BREAK",      "CALL",
      "CD",       "CHANNEL", "CLEAR",    "COMMENT",   "CONNECT",    "CONTINUE",   "CTCP",
      "DEBUGLOG", "DEFER",   "DEOP",     "DESCRIBE",  "DIE",        "DISCONNECT", "DO",
      "DUMP",     "ECHO",    "ENCODING", "ENCRYPT",   "EVAL",       "EXEC",       "EXIT",
      "FE",       "FEC",     "FLUSH",    "FOR",       "FOREACH",    "HOOK",       "HOSTNAME",
      "IF",       "IGNORE",  "INFO",     "INPUT",     "INPUT_CHAR", "INVITE",     "ISON",
      "JOIN",     "KICK",    "KILL",     "KNOCK",     "LASTLOG",    "LICENSE",    "LINKS",
      "LIST",     "LOAD",    "LOCAL",    "LOG",       "LUSERS",     "MAP",        "ME",
      "MESG",     "MODE",    "MOTD",     "MSG",       "NAMES",      "NICK",       "NOTE",
      "NOTICE",   "NOTIFY",  "ON",       "OPER",      "PACKAGE",    "PARSEKEY",   "PART",
      "PAUSE",    "PING",    "POP",      "PRETEND",   "PUSH",       "QUERY",      "QUEUE",
      "QUIT",     "QUOTE",   "RBIND",    "RECONNECT", "REDIRECT",   "REHASH",     "REPEAT",
      "RESTART",  "RETURN",  "RPING",    "SAY",       "SEND",       "SENDLINE",   "SERVER",
      "SERVLIST", "SET",     "SETENV",   "SHIFT",     "SHOOK",      "SILENCE",    "SLEEP",
      "SQUERY",   "SQUIT",   "STACK",    "STATS",     "STUB",       "SUBPACKAGE", "SWITCH",
      "TIME",     "TIMER",   "TOPIC",    "TRACE",     "TYPE",       "UNCLEAR",    "UNLESS",
      "UNLOAD",   "UNSHIFT", "UNTIL",    "UPING",     "USERHOST",   "USERIP",     "USLEEP",
      "USRIP",    "VERSION", "WAIT",     "WALLCHOPS", "WALLOPS",    "WHICH",      "WHILE",
      "WHO",      "WHOIS",   "WHOWAS",   "WINDOW",    "XDEBUG",     "XECHO",      "XEVAL",
      "XQUOTE",   "XTYPE",
  };
  for (const char *name : names) EXPECT_NE(handler_of(name), nullptr) << "[" << name << "]";
  // These check which function is behind a name, not just that there is one. LOAD and WHICH share
  // a handler, and run passes the command name as the first argument.
  EXPECT_EQ(handler_of("LOAD"), &load);
  EXPECT_EQ(handler_of("WHICH"), &load);
  EXPECT_EQ(handler_of("SET"), &setcmd);
  EXPECT_EQ(handler_of("COMMENT"), &commentcmd);
  EXPECT_EQ(handler_of("NOSUCHCOMMAND"), nullptr);
}

// Each row gives the lines expected on the recorders and those expected on stdout. MODE without
// arguments sends nothing and prints its usage, while COMMENT and # do neither. Blanks inside
// arguments survive, as the LINKS row with two blanks shows, and KNOCK without a message keeps its
// trailing blank.
TEST_F(CommandsTest, ServerCommandsSendTheirLine) {
  struct Case {
    const char *command;
    const char *args;
    std::vector<std::string> sent;
    std::vector<std::string> said;
  } cases[] = {
      {"STATS", "", {"STATS"}, {}},
      {"STATS", "u", {"STATS u"}, {}},
      {"LINKS", "*.net  irc.example", {"LINKS *.net  irc.example"}, {}},
      {"KILL", "", {"KILL *"}, {}},
      {"KILL", "victim", {"KILL victim"}, {}},
      {"KILL", "victim go away", {"KILL victim :go away"}, {}},
      {"PART", "* bye now", {"PART * :bye now"}, {}},
      {"WALLCHOPS", "#chan hi", {"WALLCHOPS #chan :hi"}, {}},
      {"MODE", "#chan +o nick", {"MODE #chan +o nick"}, {}},
      {"KNOCK", "#chan", {"KNOCK #chan "}, {}},
      {"MODE", "", {}, {"Usage: MODE <*|#channel> [arguments]"}},
      {"MODE", "* +i", {}, {"*** MODE * is not valid since you are not on a channel"}},
      {"COMMENT", "anything at all", {}, {}},
      {"#", "anything", {}, {}},
  };
  for (const Case &c : cases) {
    sent.clear();
    std::vector<std::string> said = run(c.command, c.args);
    EXPECT_EQ(sent, c.sent) << c.command << " " << c.args;
    EXPECT_EQ(said, c.said) << c.command << " " << c.args;
  }
}

}  // namespace
