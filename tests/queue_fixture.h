// queue_fixture.h: the fixture of the WHO, ISON/USERHOST, notify and $serverctl tests: a
// registered server on a socket pair whose replies the test feeds to the parser, the built-in
// commands for the script blocks, and the banner "***".
#ifndef ZELK_TESTS_QUEUE_FIXTURE_H
#define ZELK_TESTS_QUEUE_FIXTURE_H

#include <string>
#include <vector>

#include "commands.h"
#include "parse.h"
#include "runtime_stack.h"
#include "server_fixture.h"
#include "statement.h"

using Lines = std::vector<std::string>;

class QueueFixture : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    init_commands();
    set_var_value(BANNER_VAR, "***", 0);
    depth_ = wind_index;
    ASSERT_EQ(make_local_stack("QUEUE_TEST"), 1);
    paired_server("irc.queue.test");
    set_server_state(refnum_, SERVER_ACTIVE);
  }
  void TearDown() override {
    while (wind_index > depth_) destroy_local_stack();
    ServerFixture::TearDown();
  }

  // Runs script statements; what they showed.
  Lines run(const std::string &statements) {
    shown.clear();
    from_server = refnum_;
    parse_block(statements.c_str(), "", 0);
    return shown;
  }

  // Feeds one line from the server to the parser; what it showed.
  Lines feed(const std::string &line) {
    shown.clear();
    from_server = refnum_;
    parse_server(line.c_str(), line.size() + 1);
    return shown;
  }

 private:
  int depth_ = -1;
};

#endif
