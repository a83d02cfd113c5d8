// The connections of closed sessions that wait, after QUIT, for the server's ERROR or close.
#include "quit_wait.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "compare.h"
#include "newio.h"
#include "timer.h"
#include "timeutil.h"

namespace {

// A descriptor and the time at which it is closed at the latest. quit_wait_add appends these and
// close_waiting is the one place that erases them, so the vector stays in the order in which the
// waits began.
struct Waiting {
  int des;
  struct timeval deadline;
};

std::vector<Waiting> waiting;
constexpr char kTimerName[] = "QUIT_WAIT";

void close_waiting(size_t index) {
  // The descriptor is copied out first, because erase moves the later elements down over this one.
  int des = waiting[index].des;
  waiting.erase(waiting.begin() + static_cast<long>(index));
  new_close_with_option(des, 0);
}

int expire_waiting(void *);

// One timer for the earliest deadline (the oldest descriptor: all wait equally long).
void arm_timer() {
  if (waiting.empty() || timer_exists(kTimerName) == 1) return;
  struct timeval now;
  timer_clock(&now);
  // A deadline already passed gives a negative rest, say -0.2, and the timer is then set to 0.001
  // seconds.
  double left = time_diff(now, waiting.front().deadline);
  add_timer(0, kTimerName, left > 0.001 ? left : 0.001, 1, expire_waiting, nullptr, nullptr,
            kGeneralTimer, -1, 0, 0);
}

int expire_waiting(void *) {
  struct timeval now;
  timer_clock(&now);
  // The index advances only past entries that stay, since closing one moves its successor into the
  // same place. A deadline equal to now counts as reached.
  for (size_t i = 0; i < waiting.size();) {
    if (timercmp(&now, &waiting[i].deadline, <))
      i++;
    else
      close_waiting(i);
  }
  arm_timer();
  return 0;
}

long index_of(int des) {
  for (size_t i = 0; i < waiting.size(); i++)
    if (waiting[i].des == des) return static_cast<long>(i);
  return -1;
}

// "ERROR :Closing link", with or without tags and a sender in front.
bool is_error_line(const char *line) {
  // The tags are tried before the sender, the order they have on a line: "@t=1 :srv ERROR :x"
  // loses "@t=1 " first and ":srv " next.
  for (char lead : {'@', ':'})
    if (*line == lead) {
      const char *blank = strchr(line, ' ');
      if (!blank) return false;
      line = blank + 1;
    }
  // strchr also finds the terminating NUL, so a bare "ERROR" matches while "ERRORS" does not.
  return my_strnicmp(line, "ERROR", 5) == 0 && strchr(" \r\n", line[5]);
}

}  // namespace

void quit_wait_add(int des) {
  new_quiet_fd(des);
  struct timeval deadline;
  timer_clock(&deadline);
  deadline.tv_sec += static_cast<time_t>(kQuitWaitSeconds);
  waiting.push_back({des, deadline});
  arm_timer();
}

// The result tells whether the descriptor is one of those waiting, even if this call has just
// closed it. A return of 0 from dgets leaves it waiting for more.
bool quit_wait_read(int des) {
  long index = index_of(des);
  if (index < 0) return false;
  char line[2049];
  for (;;) {
    ssize_t got = dgets(des, line, sizeof line - 1, 1);
    if (got == 0) break;
    if (got < 0 || is_error_line(line)) {
      close_waiting(static_cast<size_t>(index));
      break;
    }
  }
  return true;
}

int quit_wait_count() {
  return static_cast<int>(waiting.size());
}

void quit_wait_finish(double seconds) {
  // Lines already read may hold the ERROR.
  std::vector<Waiting> copy = waiting;
  // The loop runs over a copy because quit_wait_read may erase from waiting.
  for (const Waiting &w : copy) quit_wait_read(w.des);
  using Clock = std::chrono::steady_clock;
  Clock::time_point deadline =
      Clock::now() + std::chrono::microseconds(static_cast<long>(seconds * 1e6));
  // The descriptor layer reads no more: the sockets are read directly, for their end of file.
  while (!waiting.empty()) {
    long left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    std::vector<struct pollfd> watched;
    for (const Waiting &w : waiting) watched.push_back({w.des, POLLIN, 0});
    // An interrupted poll leaves every revents at the 0 it was given, so the loop below skips all
    // entries and the remaining time is worked out again.
    if (poll(watched.data(), watched.size(), static_cast<int>(left)) < 0 && errno != EINTR) break;
    for (const struct pollfd &entry : watched) {
      if (!entry.revents) continue;
      char scratch[4096];
      ssize_t got = recv(entry.fd, scratch, sizeof scratch, MSG_DONTWAIT);
      if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR))) continue;
      // The index is looked up anew, as each close shifts the entries behind it.
      close_waiting(static_cast<size_t>(index_of(entry.fd)));
    }
  }
  while (!waiting.empty()) close_waiting(0);
}
