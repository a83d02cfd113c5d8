/* The least a client can do with a flood: connect, register, split what the server sends into
 * lines, answer each PING and write every line to standard output (a terminal's pane). What it
 * reaches is what the terminal takes, the floor a real client is measured against.
 * Usage: floor_reader HOST PORT NICK */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

static void send_all(int fd, const char *text, size_t length) {
  while (length > 0) {
    ssize_t sent = write(fd, text, length);
    if (sent <= 0) exit(1);
    text += sent;
    length -= (size_t)sent;
  }
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: floor_reader HOST PORT NICK\n");
    return 2;
  }
  struct sockaddr_in to = {0};
  to.sin_family = AF_INET;
  to.sin_port = htons((unsigned short)atoi(argv[2]));
  if (inet_pton(AF_INET, argv[1], &to.sin_addr) != 1) return 2;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0 || connect(fd, (struct sockaddr *)&to, sizeof to) != 0) return 1;

  char hello[256];
  int n = snprintf(hello, sizeof hello, "NICK %s\r\nUSER %s 0 * :%s\r\n", argv[3], argv[3],
                   argv[3]);
  send_all(fd, hello, (size_t)n);

  static char buffer[1 << 16];
  static char out[1 << 17];
  size_t have = 0;
  for (;;) {
    ssize_t got = read(fd, buffer + have, sizeof buffer - have);
    if (got <= 0) return 0;
    have += (size_t)got;
    size_t used = 0, written = 0;
    char *start = buffer;
    char *end;
    while ((end = memchr(start, '\n', have - (size_t)(start - buffer))) != NULL) {
      size_t length = (size_t)(end - start);
      if (length && start[length - 1] == '\r') length--;
      if (length >= 5 && memcmp(start, "PING ", 5) == 0) {
        char pong[600];
        size_t rest = length - 5 < 512 ? length - 5 : 512;
        memcpy(pong, "PONG ", 5);
        memcpy(pong + 5, start + 5, rest);
        memcpy(pong + 5 + rest, "\r\n", 2);
        if (written) fwrite(out, 1, written, stdout), written = 0;
        fflush(stdout);
        send_all(fd, pong, rest + 7);
      }
      if (written + length + 1 > sizeof out) {
        fwrite(out, 1, written, stdout);
        written = 0;
      }
      memcpy(out + written, start, length);
      out[written + length] = '\n';
      written += length + 1;
      start = end + 1;
    }
    if (written) fwrite(out, 1, written, stdout);
    fflush(stdout);
    used = (size_t)(start - buffer);
    memmove(buffer, start, have - used);
    have -= used;
    if (have == sizeof buffer) have = 0; /* a line longer than the buffer: dropped */
  }
}
