// Address patterns through the interpreter: $uhc() completes partial addresses, $deuhc() takes
// the leading wildcards off, and $mask() builds the eleven kinds of ban mask with their
// wildcarded hosts (IPv6, dotted quads, long and short domain tails) and shortened user names.
#include "func_masks.h"

#include "string_functions.h"

namespace {

using FuncMasks = StringFunctions;

TEST_F(FuncMasks, UhcCompletesPartialAddresses) {
  const StringCase cases[] = {
      {"$uhc(N)", "N!*@*"},     {"$uhc(U@H)", "*!U@H"},
      {"$uhc(n!u)", "n!u@*"},   {"$uhc(n!u@h)", "n!u@h"},
      {"$uhc(#chan)", "#chan"}, {"$uhc(irc.example.org)", "irc.example.org"},
      {"$uhc()", ""},
  };
  expect_all(cases);
}

TEST_F(FuncMasks, DeuhcRemovesLeadingWildcards) {
  const StringCase cases[] = {
      {"$deuhc(*!*@H)", "H"}, {"$deuhc(*!U@H)", "U@H"}, {"$deuhc(n!u@h)", "n!u@h"},
      {"$deuhc(u@h)", ""},    {"$deuhc(*!u)", ""},      {"$deuhc()", ""},
  };
  expect_all(cases);
}

TEST_F(FuncMasks, EveryMaskType) {
  const char *address = "n!longusername@aaa.bbbbb.ccc";
  const char *expected[] = {
      "*!longusername@aaa.bbbbb.ccc",
      "*!*ongusername@aaa.bbbbb.ccc",
      "*!*@aaa.bbbbb.ccc",
      "*!*ongusername@*.bbbbb.ccc",
      "*!*@*.bbbbb.ccc",
      "n!longusername@aaa.bbbbb.ccc",
      "n!*ongusername@aaa.bbbbb.ccc",
      "n!*@aaa.bbbbb.ccc",
      "n!*ongusername@*.bbbbb.ccc",
      "n!*@*.bbbbb.ccc",
      "*!*longusername@*",
  };
  for (int type = 0; type <= 10; type++) {
    std::string number = std::to_string(type);
    EXPECT_EQ(result("$mask(" + number + " " + address + ")"), expected[type]) << type;
    EXPECT_EQ(result("$mask(" + std::string(address) + " " + number + ")"), expected[type]) << type;
  }
}

TEST_F(FuncMasks, HostsAndUsersAreWildcardedByShape) {
  const StringCase cases[] = {
      {"$mask(4 u@2001:db8:1::5)", "*!*@2001:db8:*"},
      {"$mask(4 u@1.2.3.4)", "*!*@1.2.3.*"},
      {"$mask(4 u@a.b.co.uk)", "*!*@*.b.co.uk"},
      {"$mask(4 u@x.y.z)", "*!*@x.y.z"},  // short tail, two dots: unchanged
      {"$mask(4 u@host.example.com)", "*!*@*.example.com"},
      {"$mask(4 u@localhost)", "*!*@localhost"},
      {"$mask(4 u@1.2.3.4.5)", "*!*@*.3.4.5"},  // not a dotted quad: a short tail, four dots
      {"$mask(3 short@h)", "*!*short@h"},       // fewer than 8 characters: kept whole
      {"$mask(3 eightchr@h)", "*!*ightchr@h"},
      {"$mask(-1 n!u@h)", ""},
      {"$mask(11 n!u@h)", ""},
      {"$mask(3 n!nohost)", ""},  // no '@'
      {"$mask(n!u@h)", ""},       // no type
      {"$mask()", ""},
  };
  expect_all(cases);
}

}  // namespace
