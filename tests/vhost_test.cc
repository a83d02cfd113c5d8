// Switching the virtual hosts: what is taken, what is kept, and the report.
#include "vhost.h"

#include <gtest/gtest.h>

#include <string>

#include "alloc.h"
#include "irc.h"
#include "test_output.h"
#include "vars.h"

namespace {

class VhostTest : public testing::Test {
 protected:
  void SetUp() override { init_variables_stage1(); }
  void TearDown() override {
    char *text = switch_hostname(nullptr);
    new_free(&text);
  }

  // The report of switch_hostname, the syserr lines it printed left out.
  std::string report(const char *text) {
    std::string result;
    shown_by([&] {
      char *line = switch_hostname(text);
      result = line;
      new_free(&line);
    });
    return result;
  }
};

TEST_F(VhostTest, SetKeepAndClear) {
  std::string v4 = report("127.0.0.1");
  EXPECT_EQ(v4, "IPv4 vhost changed to [127.0.0.1], IPv6 vhost not changed because (see above)");
  ASSERT_NE(LocalIPv4HostName, nullptr);
  EXPECT_STREQ(LocalIPv4HostName, "127.0.0.1");
  EXPECT_EQ(LocalIPv6HostName, nullptr);

  // An empty IPv4 part leaves IPv4 alone.
  std::string v6 = report("/::1");
  EXPECT_EQ(v6.rfind("IPv4 vhost not changed because (not specified), IPv6 vhost ", 0), 0u) << v6;
  EXPECT_STREQ(LocalIPv4HostName, "127.0.0.1");
  if (LocalIPv6HostName)
    EXPECT_EQ(v6.substr(v6.find(", ") + 2), "IPv6 vhost changed to [::1]");
  else
    EXPECT_EQ(v6.substr(v6.find(", ") + 2), "IPv6 vhost not changed because (see above)");

  // An address that is not ours cannot be bound: the old name stays.
  std::string refused = report("192.0.2.1/");
  EXPECT_EQ(refused.rfind("IPv4 vhost not changed because (see above), IPv6 vhost ", 0), 0u)
      << refused;
  EXPECT_STREQ(LocalIPv4HostName, "127.0.0.1");

  EXPECT_EQ(report(nullptr), "IPv4 vhost unset, IPv6 vhost unset");
  EXPECT_EQ(LocalIPv4HostName, nullptr);
  EXPECT_EQ(LocalIPv6HostName, nullptr);
}

}  // namespace
