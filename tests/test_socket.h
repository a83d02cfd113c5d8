// test_socket.h: reading what the engine wrote to the test's end of a socket pair.
#ifndef ZELK_TESTS_TEST_SOCKET_H
#define ZELK_TESTS_TEST_SOCKET_H

#include <poll.h>
#include <unistd.h>

#include <string>

// Everything readable on fd, waiting at most wait_ms for each further piece (0: only what is
// there now).
inline std::string read_available(int fd, int wait_ms = 0) {
  std::string bytes;
  char buf[4096];
  pollfd pfd{fd, POLLIN, 0};
  while (poll(&pfd, 1, wait_ms) > 0) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  return bytes;
}

#endif
