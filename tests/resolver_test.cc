// The engine's own IPv4 resolver, on numeric addresses and "localhost" only.
#include "resolver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>
#include <string>

namespace {

// Checks forward lookup, reverse lookup and error texts of the resolver against tables of cases. A
// Lookup row holds the node, service and hints for zelk_getaddrinfo, with the code, address and
// port it must give. On success the single IPv4 result is examined and then handed to
// zelk_freeaddrinfo; on failure the result pointer must be null and there is nothing to free. The
// reverse table goes the other way, from a socket address to host and service text.
struct Lookup {
  const char *what;
  const char *node;
  const char *service;
  int family;
  int socktype;
  int flags;
  // Zero for success, otherwise an EAI_ code; address and port are then not looked at.
  int code;
  const char *address;  // dotted form expected on success
  int port;
};

TEST(ResolverTest, GetaddrinfoTable) {
  // 4294967295 is 2^32 - 1, so as one number it means 255.255.255.255. That address has the same
  // bits as INADDR_NONE, the error value of inet_addr, and must still count as a valid address.
  const Lookup cases[] = {
      {"dotted address and numeric service", "127.0.0.1", "6667", AF_INET, SOCK_STREAM, 0, 0,
       "127.0.0.1", 6667},
      {"host name", "localhost", nullptr, AF_UNSPEC, SOCK_STREAM, 0, 0, "127.0.0.1", 0},
      {"empty service", "localhost", "", AF_INET, SOCK_STREAM, 0, 0, "127.0.0.1", 0},
      {"no node, passive", nullptr, "6667", AF_INET, SOCK_STREAM, AI_PASSIVE, 0, "0.0.0.0", 6667},
      {"no node", nullptr, nullptr, AF_INET, SOCK_STREAM, 0, 0, "127.0.0.1", 0},
      {"named service", "127.0.0.1", "ircd", AF_INET, SOCK_STREAM, 0, 0, "127.0.0.1", 6667},
      {"digits first is a port", "127.0.0.1", "80x", AF_INET, SOCK_STREAM, 0, 0, "127.0.0.1", 80},
      {"all ones is the broadcast address", "255.255.255.255", nullptr, AF_INET, SOCK_STREAM,
       AI_NUMERICHOST, 0, "255.255.255.255", 0},
      {"one number is the whole address", "4294967295", nullptr, AF_INET, SOCK_STREAM,
       AI_NUMERICHOST, 0, "255.255.255.255", 0},
      {"numeric host wanted", "localhost", nullptr, AF_INET, SOCK_STREAM, AI_NUMERICHOST,
       EAI_NONAME, nullptr, 0},
      {"numeric service wanted", "127.0.0.1", "ircd", AF_INET, SOCK_STREAM, AI_NUMERICSERV,
       EAI_NONAME, nullptr, 0},
      {"unknown service", "127.0.0.1", "no-such-service-here", AF_INET, SOCK_STREAM, 0, EAI_SERVICE,
       nullptr, 0},
      {"a path as service", nullptr, "/tmp/socket", AF_UNSPEC, SOCK_STREAM, 0, EAI_SERVICE, nullptr,
       0},
      {"IPv6", "::1", nullptr, AF_INET6, SOCK_STREAM, 0, EAI_FAMILY, nullptr, 0},
      {"local family", nullptr, "/tmp/socket", AF_UNIX, SOCK_STREAM, 0, EAI_FAMILY, nullptr, 0},
  };
  for (const Lookup &c : cases) {
    SCOPED_TRACE(c.what);
    // Zeroed first, so that the hint fields the table does not set are 0.
    struct addrinfo hints = {};
    hints.ai_family = c.family;
    hints.ai_socktype = c.socktype;
    hints.ai_flags = c.flags;
    struct addrinfo *result = nullptr;
    // A wrong code ends the test here, before a result that may not exist is read.
    ASSERT_EQ(c.code, zelk_getaddrinfo(c.node, c.service, &hints, &result));
    if (c.code) {
      EXPECT_EQ(nullptr, result);
      continue;
    }
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(AF_INET, result->ai_family);
    EXPECT_EQ(c.socktype, result->ai_socktype);
    EXPECT_EQ(static_cast<socklen_t>(sizeof(struct sockaddr_in)), result->ai_addrlen);
    // Exactly one entry is expected, also for AF_UNSPEC.
    EXPECT_EQ(nullptr, result->ai_next);
    EXPECT_EQ(nullptr, result->ai_canonname);
    auto *in = reinterpret_cast<struct sockaddr_in *>(result->ai_addr);
    EXPECT_EQ(AF_INET, in->sin_family);
    // inet_ntoa returns a static buffer, so the text is compared at once and not kept.
    EXPECT_STREQ(c.address, inet_ntoa(in->sin_addr));
    EXPECT_EQ(c.port, ntohs(in->sin_port));
    zelk_freeaddrinfo(result);
  }
}

TEST(ResolverTest, CanonicalNameAndNoHints) {
  struct addrinfo hints = {};
  hints.ai_flags = AI_CANONNAME;
  hints.ai_protocol = IPPROTO_TCP;
  struct addrinfo *result = nullptr;
  ASSERT_EQ(0, zelk_getaddrinfo("localhost", nullptr, &hints, &result));
  ASSERT_NE(nullptr, result->ai_canonname);
  EXPECT_STREQ("localhost", result->ai_canonname);
  EXPECT_EQ(IPPROTO_TCP, result->ai_protocol);
  zelk_freeaddrinfo(result);

  // Null hints ask for no socket type, so the entry reports 0 instead of a chosen one.
  ASSERT_EQ(0, zelk_getaddrinfo("127.0.0.1", "6667", nullptr, &result));
  EXPECT_EQ(0, result->ai_socktype);
  zelk_freeaddrinfo(result);
}

TEST(ResolverTest, GetnameinfoTable) {
  struct Case {
    const char *what;
    const char *address;
    int flags;
    socklen_t hostlen;
    int code;
    const char *host;
  } cases[] = {
      {"reverse entry", "127.0.0.1", 0, 64, 0, "localhost"},
      {"numeric host", "127.0.0.1", NI_NUMERICHOST, 64, 0, "127.0.0.1"},
      {"no reverse entry gives the dotted form", "192.0.2.1", 0, 64, 0, "192.0.2.1"},
      {"no reverse entry, name required", "192.0.2.1", NI_NAMEREQD, 64, EAI_NONAME, ""},
      {"numeric host wins over name required", "192.0.2.1", NI_NUMERICHOST | NI_NAMEREQD, 64, 0,
       "192.0.2.1"},
      {"cut to the buffer", "127.0.0.1", NI_NUMERICHOST, 4, 0, "127"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    struct sockaddr_in in = {};
    in.sin_family = AF_INET;
    in.sin_port = htons(6667);
    inet_pton(AF_INET, c.address, &in.sin_addr);
    // Both start empty, so the EAI_NONAME row also shows that no host text is left behind on
    // failure.
    char host[64] = "", serv[16] = "";
    EXPECT_EQ(c.code, zelk_getnameinfo(reinterpret_cast<struct sockaddr *>(&in), sizeof(in), host,
                                       c.hostlen, serv, sizeof(serv), c.flags));
    EXPECT_STREQ(c.host, host);
    if (!c.code) {
      // The port comes back as digits without NI_NUMERICSERV, although the name ircd resolves to
      // 6667 in the forward table.
      EXPECT_STREQ("6667", serv);
    }
  }

  struct sockaddr_in6 in6 = {};
  in6.sin6_family = AF_INET6;
  char host[64];
  EXPECT_EQ(EAI_FAMILY, zelk_getnameinfo(reinterpret_cast<struct sockaddr *>(&in6), sizeof(in6),
                                         host, sizeof(host), nullptr, 0, 0));
  // A null address of length 0 is refused with the same code as an IPv6 one.
  EXPECT_EQ(EAI_FAMILY, zelk_getnameinfo(nullptr, 0, host, sizeof(host), nullptr, 0, 0));
}

TEST(ResolverTest, ErrorTexts) {
  // The last four rows are codes without a text of their own, negative or positive, which share
  // one fallback.
  struct Case {
    int code;
    const char *text;
  } cases[] = {
      {0, "no error"},
      {EAI_NONAME, "node or service not known"},
      {EAI_FAMILY, "address family not supported"},
      {EAI_SERVICE, "service not supported"},
      {EAI_MEMORY, "out of memory"},
      {-1, "resolver failure"},
      {-3, "resolver failure"},
      {-9, "resolver failure"},
      {7, "resolver failure"},
  };
  for (const Case &c : cases) EXPECT_STREQ(c.text, zelk_gai_strerror(c.code)) << c.code;
}

}  // namespace
