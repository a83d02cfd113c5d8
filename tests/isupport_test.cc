// ISUPPORT tokens: setting, bare tokens, removal, case-sensitive names, and CASEMAPPING.
#include "isupport.h"

#include <gtest/gtest.h>

#include <string>

#include "output.h"
#include "server.h"
#include "server_fixture.h"
#include "vars.h"

namespace {

// Runs tables of steps against one server to check how its 005 tokens are stored, looked up and
// dropped, and which comparison table results. The fixture registers that server before each test
// and keeps its refnum. Steps of a table run in order on the same server, so a row can rely on
// what earlier rows left behind.
class IsupportTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    refnum_ = str_to_newserv("irc.alpha.test");
  }
};

// Turns a null result into visible text, so an absent token stays distinct from a bare token,
// whose value is a single blank.
std::string value_of(int refnum, const char *name) {
  const char *value = get_server_005(refnum, name);
  return value ? value : "(unset)";
}

TEST_F(IsupportTest, SetReplaceRemove) {
  const struct {
    const char *description, *setting, *value, *lookup, *expected;
  } steps[] = {
      {"set", "NETWORK", "AlphaNet", "NETWORK", "AlphaNet"},
      {"replace", "NETWORK", "OtherNet", "NETWORK", "OtherNet"},
      {"bare token", "WHOX", " ", "WHOX", " "},
      {"names are case-sensitive", "Network", "lower", "NETWORK", "OtherNet"},
      {"the other case is its own token", "Network", "lower", "Network", "lower"},
      {"no prefix match", "NICKLEN", "30", "NICK", "(unset)"},
      {"empty value removes", "NETWORK", "", "NETWORK", "(unset)"},
      {"null value removes", "WHOX", nullptr, "WHOX", "(unset)"},
      {"removing an unset token", "NOSUCH", nullptr, "NOSUCH", "(unset)"},
      {"others untouched", "X", nullptr, "Network", "lower"},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.description);
    set_server_005(refnum_, step.setting, step.value);
    EXPECT_EQ(value_of(refnum_, step.lookup), step.expected);
  }
  // Network and NICKLEN are still set here, so the call has tokens to drop; CHANTYPES then shows
  // that the refnum takes new ones afterwards.
  destroy_005(refnum_);
  EXPECT_EQ(value_of(refnum_, "Network"), "(unset)");
  EXPECT_EQ(value_of(refnum_, "NICKLEN"), "(unset)");
  set_server_005(refnum_, "CHANTYPES", "#&");
  EXPECT_EQ(value_of(refnum_, "CHANTYPES"), "#&");
}

TEST_F(IsupportTest, CasemappingChoosesTheComparison) {
  EXPECT_EQ(get_server_stricmp_table(refnum_), 1);
  const struct {
    const char *setting, *value;
    int expected;
  } steps[] = {
      {"CASEMAPPING", "ascii", 0}, {"CASEMAPPING", "rfc1459", 1},
      {"casemapping", "ASCII", 0}, {"CASEMAPPING", "strict-rfc1459", 1},
      {"CASEMAPPING", "ascii", 0}, {"CASEMAPPING", nullptr, 1},
      {"CASEMAPPING", "ascii", 0}, {"OTHER", "rfc1459", 0},
  };
  // The ascii rows bring the table to 0 first, so a following 1 is a real change, as when a null
  // value falls back to the default.
  for (const auto &step : steps) {
    SCOPED_TRACE(testing::Message() << step.setting << "=" << (step.value ? step.value : "-"));
    set_server_005(refnum_, step.setting, step.value);
    EXPECT_EQ(get_server_stricmp_table(refnum_), step.expected);
  }
  destroy_005(refnum_);  // the mapping outlives the tokens of a connection
  EXPECT_EQ(get_server_stricmp_table(refnum_), 0);
}

TEST_F(IsupportTest, BadRefnums) {
  set_server_005(7, "NETWORK", "x");
  destroy_005(7);
  EXPECT_EQ(get_server_005(7, "NETWORK"), nullptr);
  EXPECT_EQ(get_server_005(-2, "NETWORK"), nullptr);
  EXPECT_EQ(get_server_stricmp_table(7), -1);
  EXPECT_EQ(get_server_stricmp_table(-2), -1);
  // Refnum -1 stands for from_server, so that has to name a real server before the call.
  from_server = refnum_;
  set_server_005(-1, "NETWORK", "Current");
  EXPECT_EQ(value_of(refnum_, "NETWORK"), "Current");
  from_server = -2;
}

}  // namespace
