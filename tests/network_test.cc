// Socket functions, address conversions and the lookup block, on loopback only.
#include "network.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "irc.h"

namespace {

// The port is given in host order and stored in network order, which is why the checks below read
// it back through ntohs.
SSu ipv4(const char *dotted, int port) {
  SSu address = {};
  address.si.sin_family = AF_INET;
  address.si.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, dotted, &address.si.sin_addr);
  return address;
}

// Any family other than AF_INET6 is read as IPv4, so call it only with an address that has been
// filled in.
std::string dotted(const SSu &address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.sa.sa_family == AF_INET6)
    inet_ntop(AF_INET6, &address.si6.sin6_addr, text, sizeof(text));
  else
    inet_ntop(AF_INET, &address.si.sin_addr, text, sizeof(text));
  return text;
}

// The next descriptor the system would hand out: shows that no socket was left open.
int next_descriptor() {
  // dup gives the lowest free number, so equal answers before and after a call mean that the call
  // left no descriptor open.
  int fd = dup(0);
  close(fd);
  return fd;
}

TEST(NetworkTest, TextToAddress) {
  // preset is put into the address before the call, as the family that is wanted. The number
  // 2130706433 is 127 * 16777216 + 1, the 32-bit form of 127.0.0.1. A null port leaves port 0.
  struct Case {
    const char *what;
    const char *host;
    const char *port;
    int preset;
    int flags;
    int result;
    const char *address;
    int port_number;
  } cases[] = {
      {"32-bit number, any family", "2130706433", "6667", AF_UNSPEC, 0, 0, "127.0.0.1", 6667},
      {"32-bit number, no port", "2130706433", nullptr, AF_INET, 0, 0, "127.0.0.1", 0},
      {"dotted", "127.0.0.1", "7000", AF_INET, 0, 0, "127.0.0.1", 7000},
      {"name", "localhost", nullptr, AF_UNSPEC, 0, 0, "127.0.0.1", 0},
      {"name, numeric host wanted", "localhost", nullptr, AF_UNSPEC, AI_NUMERICHOST, -1, "", 0},
      {"IPv6 is not resolved", "::1", nullptr, AF_INET6, 0, -1, "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SSu address = {};
    address.sa.sa_family = static_cast<sa_family_t>(c.preset);
    ASSERT_EQ(c.result, inet_strton(c.host, c.port, &address, c.flags));
    // After a failure the contents of address are not looked at, so the last two columns of such a
    // case are only fillers.
    if (c.result) continue;
    EXPECT_EQ(AF_INET, family(&address));
    EXPECT_EQ(c.address, dotted(address));
    EXPECT_EQ(c.port_number, ntohs(address.si.sin_port));
  }
}

TEST(NetworkTest, AddressToText) {
  SSu address = ipv4("127.0.0.1", 6667);
  char host[64], port[16];
  EXPECT_EQ(0, inet_ntostr(&address, host, sizeof(host), port, sizeof(port), kNiDecimalIpv4));
  EXPECT_STREQ("2130706433", host);
  EXPECT_STREQ("6667", port);
  EXPECT_EQ(0, inet_ntostr(&address, host, sizeof(host), port, sizeof(port), NI_NUMERICHOST));
  EXPECT_STREQ("127.0.0.1", host);
  // Without a numeric flag the address is looked up by name, so this relies on the machine calling
  // its loopback address localhost. The null buffer of size 0 leaves the port out.
  EXPECT_EQ(0, inet_ntostr(&address, host, sizeof(host), nullptr, 0, 0));
  EXPECT_STREQ("localhost", host);

  char *text = inet_ssu_to_paddr(&address, 0);
  EXPECT_STREQ("127.0.0.1", text);
  // The text belongs to the caller. That goes for "<error>" below as well, which comes back in
  // place of a null pointer and must be freed in the same way.
  new_free(&text);
  SSu v6 = {};
  v6.si6.sin6_family = AF_INET6;
  text = inet_ssu_to_paddr(&v6, 0);
  EXPECT_STREQ("<error>", text);
  new_free(&text);
  EXPECT_EQ(-1, inet_ntostr(&v6, host, sizeof(host), nullptr, 0, 0));
}

TEST(NetworkTest, NamesAndNumbers) {
  struct Case {
    const char *what;
    int (*convert)(int, const char *, char *, int);
    const char *input;
    int result;
    const char *output;
  } cases[] = {
      {"name to number", inet_hntop, "localhost", 0, "127.0.0.1"},
      {"number to number", inet_hntop, "127.0.0.1", 0, "127.0.0.1"},
      {"number to name", inet_ptohn, "127.0.0.1", 0, "localhost"},
      {"a name is not a number", inet_ptohn, "localhost", -1, ""},
      {"no name for the number", inet_ptohn, "192.0.2.1", -1, ""},
      {"either way: number", one_to_another, "127.0.0.1", 0, "localhost"},
      {"either way: name", one_to_another, "localhost", 0, "127.0.0.1"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    char out[256] = "";
    EXPECT_EQ(c.result, c.convert(AF_INET, c.input, out, sizeof(out)));
    if (!c.result) {
      EXPECT_STREQ(c.output, out);
    }
  }
}

TEST(NetworkTest, LocalAddressesToBind) {
  // Port -1 marks an outgoing connection and a port from 0 up a listener. host is the argument of
  // the call, vhost the configured name, and a resulting length of 0 means there is nothing to
  // bind. The 16 is the size of an IPv4 socket address.
  struct Case {
    const char *what;
    int af;
    int port;
    const char *host;
    const char *vhost;
    socklen_t len;
    const char *address;
  } cases[] = {
      {"local sockets bind nothing", AF_UNIX, -1, nullptr, nullptr, 0, ""},
      {"outgoing without a vhost binds nothing", AF_INET, -1, nullptr, nullptr, 0, ""},
      {"outgoing with the configured vhost", AF_INET, -1, nullptr, "127.0.0.1", 16, "127.0.0.1"},
      {"outgoing with a given host", AF_INET, -1, "localhost", nullptr, 16, "127.0.0.1"},
      {"listening anywhere", AF_INET, 7000, nullptr, nullptr, 16, "0.0.0.0"},
      {"listening on a host", AF_INET, 7000, "127.0.0.1", nullptr, 16, "127.0.0.1"},
  };
  char *saved = LocalIPv4HostName;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The pointer is cleared, not freed, because saved still holds the original string.
    // malloc_strcpy then starts from null and makes a string of the case's own, which is freed at
    // the end of the pass.
    LocalIPv4HostName = nullptr;
    if (c.vhost) malloc_strcpy(&LocalIPv4HostName, c.vhost);
    SSu address = {};
    // Starts at a length no case expects, so a call that forgets to set it cannot pass as "nothing
    // to bind".
    socklen_t len = 99;
    EXPECT_EQ(0, inet_vhostsockaddr(c.af, c.port, c.host, &address, &len));
    EXPECT_EQ(c.len, len);
    if (len) {
      EXPECT_EQ(c.address, dotted(address));
      // An outgoing address carries port 0, which leaves the choice to the system.
      EXPECT_EQ(c.port == -1 ? 0 : c.port, ntohs(address.si.sin_port));
    }
    new_free(&LocalIPv4HostName);
  }
  LocalIPv4HostName = saved;

  SSu address = {};
  socklen_t len;
  EXPECT_EQ(-1, inet_vhostsockaddr(AF_INET6, 7000, nullptr, &address, &len));
}

TEST(NetworkTest, BindConnectAccept) {
  struct Case {
    const char *what;
    int af;
    const char *loopback;
  } cases[] = {{"IPv4", AF_INET, "127.0.0.1"}, {"IPv6", AF_INET6, "::1"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The probe only asks whether the system knows the family, so a machine without IPv6 skips
    // that case and does not fail it.
    int probe = socket(c.af, SOCK_STREAM, 0);
    if (probe < 0) continue;  // no such family here
    close(probe);

    SSu listen_addr = {};
    socklen_t len;
    if (c.af == AF_INET) {
      // Port 0 lets the system pick a free port. client_bind writes the chosen one back into
      // listen_addr, and the connect below depends on that.
      listen_addr = ipv4(c.loopback, 0);
      len = sizeof(listen_addr.si);
    } else {
      listen_addr.si6.sin6_family = AF_INET6;
      inet_pton(AF_INET6, c.loopback, &listen_addr.si6.sin6_addr);
      len = sizeof(listen_addr.si6);
    }
    int listener = client_bind(&listen_addr, len);
    ASSERT_GE(listener, 0);
    EXPECT_NE(0, c.af == AF_INET ? listen_addr.si.sin_port : listen_addr.si6.sin6_port);

    // One thread can connect before it accepts, because the system completes the connection in the
    // listener's queue and my_accept picks it up afterwards.
    int client = client_connect(nullptr, 0, &listen_addr, len);
    ASSERT_GE(client, 0);
    EXPECT_FALSE(fcntl(client, F_GETFL) & O_NONBLOCK);
    SSu peer = {};
    socklen_t peer_len = sizeof(peer);
    int server = my_accept(listener, &peer, &peer_len);
    ASSERT_GE(server, 0);
    EXPECT_EQ(c.af, family(&peer));
    EXPECT_FALSE(fcntl(server, F_GETFL) & O_NONBLOCK);
    EXPECT_FALSE(fcntl(listener, F_GETFL) & O_NONBLOCK);
    // No program the client starts inherits a socket of its own.
    for (int fd : {listener, client, server}) EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
    ASSERT_EQ(5, write(client, "hello", 5));
    // The buffer is zeroed and longer than the five bytes read, so the text is terminated for the
    // comparison.
    char buf[8] = "";
    EXPECT_EQ(5, read(server, buf, sizeof(buf)));
    EXPECT_STREQ("hello", buf);
    close(server);
    close(client);

    // Nothing waiting: the accept fails at once instead of blocking.
    peer_len = sizeof(peer);
    // The listener is in blocking mode, as checked above, so a plain accept would hang here;
    // my_accept itself has to avoid the wait.
    EXPECT_EQ(-1, my_accept(listener, &peer, &peer_len));
    close(listener);
  }
}

TEST(NetworkTest, ConnectRefusals) {
  SSu remote = ipv4("127.0.0.1", 6667);
  SSu local = {};
  // An IPv6 local address against an IPv4 remote one: the families must agree. The number of
  // AF_INET6 differs between systems, so the expected report is built from the constant.
  local.si6.sin6_family = AF_INET6;
  int before = next_descriptor();
  testing::internal::CaptureStdout();
  EXPECT_EQ(-1, client_connect(&local, sizeof(local.si6), &remote, sizeof(remote.si)));
  EXPECT_NE(std::string::npos,
            testing::internal::GetCapturedStdout().find(
                "client_connect: local addr protocol (" + std::to_string(AF_INET6) +
                ") is different from remote addr protocol (2)"));
  // A missing remote address, or one of length 0, is refused, and so is a bind without an address.
  // The descriptor check after these calls covers the mismatch above too.
  EXPECT_EQ(-1, client_connect(nullptr, 0, nullptr, 0));
  EXPECT_EQ(-1, client_connect(nullptr, 0, &remote, 0));
  EXPECT_EQ(-1, client_bind(nullptr, 0));
  EXPECT_EQ(before, next_descriptor());

  // Binding a local address in use fails and closes the socket.
  SSu taken = ipv4("127.0.0.1", 0);
  int listener = client_bind(&taken, sizeof(taken.si));
  ASSERT_GE(listener, 0);
  // Measured again, because the listener now holds a descriptor of its own.
  before = next_descriptor();
  // The first bind wrote the port it was given into taken, so this call asks for exactly that port
  // and not for any free one.
  EXPECT_EQ(-1, client_bind(&taken, sizeof(taken.si)));
  EXPECT_EQ(before, next_descriptor());
  close(listener);
}

TEST(NetworkTest, ListenOnTheVirtualHost) {
  SSu address = {};
  // address is output only: it starts zeroed and comes back with the family and the port the
  // system chose.
  int fd = ip_bindery(AF_INET, 0, &address);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(AF_INET, family(&address));
  EXPECT_NE(0, address.si.sin_port);
  close(fd);
  EXPECT_EQ(-1, ip_bindery(AF_UNIX, 0, &address));
}

TEST(NetworkTest, LocalNamesAreServices) {
  struct addrinfo hints = {};
  struct addrinfo *result = nullptr;
  // A name that starts with '/' gives EAI_SERVICE here, even with a numeric port beside it. In the
  // second call there is no service, the family is AF_UNIX, and the answer is EAI_FAMILY.
  EXPECT_EQ(EAI_SERVICE, my_getaddrinfo("/tmp/zelk.sock", "6667", &hints, &result));
  hints.ai_family = AF_UNIX;
  EXPECT_EQ(EAI_FAMILY, my_getaddrinfo("sock", nullptr, &hints, &result));
}

// Reads a whole lookup block from the other end of the pair.
std::vector<char> read_block(int fd) {
  // Reads until the end of the stream, so the writing end must be closed first; with it still
  // open, read would wait forever.
  std::vector<char> bytes;
  char chunk[512];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof(chunk))) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  return bytes;
}

// The block opens with four bytes in host order: the length of the records that follow, or a
// negative lookup error. The caller must have checked that four bytes are there.
int32_t count_word(const std::vector<char> &bytes) {
  int32_t word;
  memcpy(&word, bytes.data(), sizeof(word));
  return word;
}

TEST(NetworkTest, LookupBlockRoundTrip) {
  // A record is the addrinfo followed by its socket address. With a name, the 10 bytes of
  // "localhost" and its terminator are added and the sum is rounded up: with sizes of 48 and 16
  // and an alignment of 8, 74 becomes 80.
  const size_t record = sizeof(struct addrinfo) + sizeof(struct sockaddr_in);
  struct Case {
    const char *what;
    const char *node;
    int flags;
    int af;
    int32_t count;
    const char *canonical;
  } cases[] = {
      {"one address", "127.0.0.1", 0, AF_INET, static_cast<int32_t>(record), nullptr},
      {"with its name", "localhost", AI_CANONNAME, AF_INET,
       static_cast<int32_t>((record + 10 + kLookupRecordAlign - 1) / kLookupRecordAlign *
                            kLookupRecordAlign),
       "localhost"},
      {"failed lookup: the code alone", "::1", 0, AF_INET6, EAI_FAMILY, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    int pair[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
    struct addrinfo hints = {};
    hints.ai_family = c.af;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = c.flags;
    // The call returns 0 for the failed lookup too, because the error code was delivered through
    // the descriptor.
    EXPECT_EQ(0, async_getaddrinfo(c.node, "6667", &hints, pair[1]));
    close(pair[1]);
    std::vector<char> bytes = read_block(pair[0]);
    close(pair[0]);

    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(c.count, count_word(bytes));
    if (c.count < 0) {
      EXPECT_EQ(4u, bytes.size());
      continue;
    }
    ASSERT_EQ(4u + c.count, bytes.size());
    // The count word is not part of the block that is unpacked, so the copy starts four bytes in.
    void *block = new_malloc(c.count + 1);
    memcpy(block, bytes.data() + 4, c.count);
    struct addrinfo *list = unmarshall_getaddrinfo(block);
    EXPECT_EQ(nullptr, list->ai_next);
    EXPECT_EQ(SOCK_STREAM, list->ai_socktype);
    SSu address = {};
    memcpy(&address, list->ai_addr, list->ai_addrlen);
    EXPECT_EQ("127.0.0.1", dotted(address));
    EXPECT_EQ(6667, ntohs(address.si.sin_port));
    if (c.canonical) {
      EXPECT_STREQ(c.canonical, list->ai_canonname);
    } else {
      EXPECT_EQ(nullptr, list->ai_canonname);
    }
    // The unpacked list lies inside the block, so this one call releases it and freeaddrinfo must
    // not be used on it.
    new_free(&block);
  }
}

TEST(NetworkTest, LookupBlockOfTwoAddresses) {
  struct sockaddr_in addresses[2] = {ipv4("127.0.0.1", 6667).si, ipv4("127.0.0.2", 6697).si};
  struct addrinfo records[2] = {};
  for (int i = 0; i < 2; i++) {
    records[i].ai_family = AF_INET;
    records[i].ai_socktype = SOCK_STREAM;
    records[i].ai_addrlen = sizeof(addresses[i]);
    records[i].ai_addr = reinterpret_cast<struct sockaddr *>(&addresses[i]);
  }
  // The second record's ai_next stays null from the initialiser and ends the list.
  records[0].ai_next = &records[1];

  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  EXPECT_EQ(0, marshall_getaddrinfo(pair[1], records));
  close(pair[1]);
  std::vector<char> bytes = read_block(pair[0]);
  close(pair[0]);

  const int32_t record = sizeof(struct addrinfo) + sizeof(struct sockaddr_in);
  // Without canonical names there is nothing to add to the two records, so the length is exactly
  // twice the record size.
  ASSERT_EQ(2 * record, count_word(bytes));
  void *block = new_malloc(2 * record + 1);
  memcpy(block, bytes.data() + 4, 2 * record);
  struct addrinfo *list = unmarshall_getaddrinfo(block);
  ASSERT_NE(nullptr, list->ai_next);
  // The links are rebuilt as addresses inside the new block: the second record begins right where
  // the first one ends.
  EXPECT_EQ(static_cast<char *>(block) + record, reinterpret_cast<char *>(list->ai_next));
  EXPECT_EQ(nullptr, list->ai_next->ai_next);
  SSu second = {};
  memcpy(&second, list->ai_next->ai_addr, list->ai_next->ai_addrlen);
  EXPECT_EQ("127.0.0.2", dotted(second));
  EXPECT_EQ(6697, ntohs(second.si.sin_port));
  new_free(&block);
}

}  // namespace
