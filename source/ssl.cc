// TLS sessions: no session exists yet, so each call takes the no-session path.
#include "ssl.h"

#include <cerrno>

int ssl_connect(int, int) {
  errno = EINVAL;
  return -1;
}

int ssl_read(int, int) {
  errno = EINVAL;
  return -1;
}

int ssl_shutdown(int) {
  return -1;
}

int is_fd_ssl_enabled(int) {
  return 0;
}
