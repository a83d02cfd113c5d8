// SERVER, DISCONNECT and RECONNECT: listing, adding, updating, deleting, the +/- forms, the safety
// valve of RECONNECT -SAFE, and what a close leaves behind.
#include "server_commands.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "alloc.h"
#include "debuglog.h"
#include "dstring.h"
#include "irc.h"
#include "irc_peer.h"
#include "newio.h"
#include "output.h"
#include "server.h"
#include "server_fixture.h"
#include "vars.h"

namespace {

// Drives the command handlers directly on servers whose connection is one end of a local socket
// pair, so a test can choose any state and read what the server sent without a network.
class ServerCommandsTest : public ServerFixture {
 protected:
  // The peer ends close only after the base teardown; closed earlier, a write to a server's end
  // during that teardown would meet a broken socket.
  void TearDown() override {
    ServerFixture::TearDown();
    for (int fd : peers_) close(fd);
  }

  // Runs the command with a writable copy of its arguments.
  void run(void (*handler)(const char *, char *, const char *), const char *command,
           const char *args) {
    // The handler takes its arguments as a plain char pointer, and a string literal must not be
    // written to, so each call gets its own heap copy, freed once the handler returns.
    char *copy = nullptr;
    malloc_strcpy(&copy, args);
    handler(command, copy, nullptr);
    new_free(&copy);
  }

  // Gives the server a connected descriptor in the state; the test reads the peer end.
  int open_in_state(int refnum, int state) {
    // One end becomes the server's descriptor with do_server as its callback, the other is the
    // test's. The state is then set by hand, so no registration has to take place.
    int pair[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    get_server(refnum)->des = new_open(pair[0], do_server, kIoRecv, 0, refnum);
    set_server_state(refnum, state);
    peers_.push_back(pair[1]);
    return pair[1];
  }

  // Owned by the fixture: TearDown closes each of these, so a test must not close the descriptor
  // that open_in_state returned.
  std::vector<int> peers_;
};

std::string read_all(int fd) {
  return read_available(fd, 100);
}

TEST_F(ServerCommandsTest, AddUpdateDeleteAndList) {
  struct Step {
    const char *args;
    const char *said;
  };
  // The order matters, as each step works on the list the earlier ones left. The third address
  // matches server 0, so it updates that entry instead of adding server 2; once server 1 is
  // deleted, server 0 is the last and its deletion is refused.
  const Step steps[] = {
      {"", "The server list is empty"},
      {"-ADD irc.one.test:6667", "Server [irc.one.test:6667] added as server 0"},
      {"-A irc.two.test", "Server [irc.two.test] added as server 1"},
      {"-ADD irc.one.test:6667:::::::", "Server [0] updated with [irc.one.test:6667:::::::]"},
      {"-ADD", "Need argument to /SERVER -ADD"},
      {"-UPDATE x irc.one.test", "Usage: /SERVER -UPDATE refnum descr"},
      {"-UPDATE 1", "Usage: /SERVER -UPDATE refnum descr"},
      {"-UP 1 :7000", "Server 1 description updated"},
      {"-DELETE", "Need argument to /SERVER -DELETE"},
      {"-DELETE irc.none.test", "No such server [irc.none.test] in list"},
      {"-DE irc.two.test", "Deleting server [1]"},
      {"-DELETE irc.one.test", "You can't delete the last server!"},
      {"", "Server list:"},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.args);
    // Both bad -UPDATE forms expect the same usage line, so without the clear the second could
    // pass on the output of the first.
    shown.clear();
    run(servercmd, "SERVER", step.args);
    EXPECT_TRUE(shown_containing(step.said));
  }
}

TEST_F(ServerCommandsTest, PasswordInADescriptionStaysOutOfTheDebugLog) {
  char dir[] = "/tmp/zelk-debuglog-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  std::filesystem::path saved = std::filesystem::current_path();
  // The log is read back below by the relative name debug.log, so the test moves into a directory
  // of its own and returns before removing it.
  std::filesystem::current_path(dir);
  run(debuglogcmd, "DEBUGLOG", "ON");
  run(servercmd, "SERVER", "-ADD irc.one.test:6667:hunter2");
  // This marker proves that the log was being written; an empty file would also lack the password.
  debuglog("after the command");
  run(debuglogcmd, "DEBUGLOG", "OFF");
  std::ifstream file("debug.log");
  std::stringstream log;
  log << file.rdbuf();
  std::filesystem::current_path(saved);
  std::filesystem::remove_all(dir);
  EXPECT_NE(log.str().find("after the command"), std::string::npos);
  EXPECT_EQ(log.str().find("hunter2"), std::string::npos) << log.str();
  // The password did reach the server entry, so its absence from the log is not due to the
  // description being misread.
  EXPECT_STREQ(get_server(0)->info->password, "hunter2");
  // Nor does it reach the screen: the confirmation stars it out.
  EXPECT_TRUE(shown_containing("Server [irc.one.test:6667:*******] added as server 0"));
  EXPECT_FALSE(shown_containing("hunter2"));
}

TEST_F(ServerCommandsTest, OpenServersAreNotDeletedOrUpdated) {
  // A second entry keeps the refusal below from being the one about the last server, and gives the
  // open server refnum 1.
  str_to_newserv("irc.one.test");
  int two = str_to_newserv("irc.two.test");
  open_in_state(two, SERVER_REGISTERING);
  run(servercmd, "SERVER", "-DELETE irc.two.test");
  EXPECT_TRUE(shown_containing("Can not delete server 1 because it is open"));
  run(servercmd, "SERVER", "-UPDATE 1 :7000");
  EXPECT_TRUE(shown_containing("Can't update a server that is open"));
  EXPECT_TRUE(is_server_valid(two));
}

TEST_F(ServerCommandsTest, PlusFormReconnectsOnlyAClosedServer) {
  int one = str_to_newserv("irc.one.test");
  set_server_state(one, SERVER_CLOSED);
  run(servercmd, "SERVER", "+irc.one.test");
  EXPECT_EQ(get_server_state(one), SERVER_RECONNECT);
  // A server still closing is left alone: the same command that moved it from CLOSED to RECONNECT
  // must not change this state.
  set_server_state(one, SERVER_CLOSING);
  run(servercmd, "SERVER", "+irc.one.test");
  EXPECT_EQ(get_server_state(one), SERVER_CLOSING);
  run(servercmd, "SERVER", "+irc.none.test");
  EXPECT_TRUE(shown_containing("No such server [irc.none.test] in list"));
}

TEST_F(ServerCommandsTest, SameServerIsOnlyReported) {
  int one = str_to_newserv("irc.one.test:6667");
  from_server = one;
  set_server_state(one, SERVER_CLOSED);
  // The name without its port still finds the entry added with 6667. As that is the current server
  // and it is closed, both lines appear and a reconnect is set up.
  run(servercmd, "SERVER", "irc.one.test");
  EXPECT_TRUE(shown_containing("Reconnecting to server 0"));
  EXPECT_TRUE(shown_containing("This window is associated with server 0 (irc.one.test:6667)"));
  EXPECT_EQ(get_server_state(one), SERVER_RECONNECT);
}

TEST_F(ServerCommandsTest, DisconnectSendsQuitAndCloses) {
  int one = str_to_newserv("irc.one.test");
  int peer = open_in_state(one, SERVER_ACTIVE);
  from_server = one;
  // The first word picks the server and the rest is the quit message, so the peer reads "going
  // away" after the colon.
  run(disconnectcmd, "DISCONNECT", "irc.one.test going away");
  EXPECT_TRUE(shown_containing("Disconnecting from server irc.one.test"));
  EXPECT_EQ(read_all(peer), "QUIT :going away\r\n");
  EXPECT_EQ(get_server_state(one), SERVER_CLOSED);
  EXPECT_TRUE(shown_containing("You are not connected to a server, use /SERVER to connect."));

  run(disconnectcmd, "DISCONNECT", "irc.none.test");
  EXPECT_TRUE(shown_containing("No such server!"));
}

// With empty arguments the command acts on from_server. No descriptor was ever opened, so the
// state ends at CLOSING, where the test above, with a socket, reaches CLOSED.
TEST_F(ServerCommandsTest, DisconnectWithoutDescriptorLeavesClosing) {
  int one = str_to_newserv("irc.one.test");
  from_server = one;
  run(disconnectcmd, "DISCONNECT", "");
  EXPECT_EQ(get_server_state(one), SERVER_CLOSING);
}

TEST_F(ServerCommandsTest, ReconnectSafeRefusesARegisteredServer) {
  int one = str_to_newserv("irc.one.test");
  int peer = open_in_state(one, SERVER_ACTIVE);
  from_server = one;
  run(reconnectcmd, "RECONNECT", "-SAFE irc.one.test");
  EXPECT_TRUE(shown_containing(
      "You cannot /RECONNECT -SAFE to a server you are actively on (irc.one.test)"));
  EXPECT_TRUE(shown_containing("Use /DISCONNECT first.  This is a safety valve"));
  EXPECT_EQ(get_server_state(one), SERVER_ACTIVE);

  // Forced: QUIT "Reconnecting", no address is left, so the next check looks the name up again.
  run(reconnectcmd, "RECONNECT", "-FORCE irc.one.test");
  // This is the first read from the peer, so an exact match also shows that the refused -SAFE
  // attempt sent nothing.
  EXPECT_EQ(read_all(peer), "QUIT :Reconnecting\r\n");
  EXPECT_TRUE(shown_containing("Reconnecting to server irc.one.test"));
  EXPECT_EQ(get_server_state(one), SERVER_RECONNECT);
}

}  // namespace
