// The C library's regular expressions with a bound on what compiling and matching may cost.
#include "bounded_regex.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "newio.h"
#include "signals.h"

namespace {

// What a group being read has so far: the weight of what it holds, and the weight of its last
// operand (the one a following repetition repeats).
struct Group {
  size_t total = 0;
  size_t last = 0;
};

size_t saturating(size_t weight) {
  return std::min(weight, kMaxRegexWeight + 1);
}

// The end of the bracket expression that opens at `open`; the end of the text when it is not
// closed (the library refuses it then).
const char *bracket_end(const char *open) {
  const char *at = open + 1;
  if (*at == '^') at++;
  if (*at == ']') at++;  // a "]" first in the list is one of its characters
  while (*at && *at != ']') {
    if (at[0] == '[' && (at[1] == ':' || at[1] == '=' || at[1] == '.')) {
      const char *close = strstr(at + 2, at[1] == ':' ? ":]" : at[1] == '=' ? "=]" : ".]");
      if (!close) return at + strlen(at);
      at = close + 2;
    } else {
      at++;
    }
  }
  return *at ? at + 1 : at;
}

// How many copies of its operand the interval at `open` ("{m}", "{m,}", "{m,n}") makes, and
// where it ends; 0 when the brace starts no interval.
size_t interval_copies(const char *open, const char **end) {
  char *after = nullptr;
  if (open[1] < '0' || open[1] > '9') return 0;
  unsigned long low = strtoul(open + 1, &after, 10);
  unsigned long high = low;
  if (*after == ',') {
    if (after[1] >= '0' && after[1] <= '9') {
      high = strtoul(after + 1, &after, 10);
    } else {
      high = low + 1;  // {m,} is m copies and one repeated without end
      after++;
    }
  }
  if (*after != '}') return 0;
  *end = after + 1;
  return std::max<unsigned long>({low, high, 1});
}

// The expression's size with every repetition written out (the library's own expansion: "x+" is
// "xx*", "x{m,n}" n copies of x), counted in atoms, groups and operators; a bracket counts twice,
// for the sets of characters it becomes. Saturates past the limit; SIZE_MAX for a nesting past
// its limit.
size_t expression_weight(const char *expression, bool *back_references) {
  std::vector<Group> groups(1);
  for (const char *at = expression; *at;) {
    Group &group = groups.back();
    size_t atom = 1;
    const char *next = at + 1;
    switch (*at) {
      case '\\':
        if (at[1] >= '1' && at[1] <= '9') *back_references = true;
        if (at[1]) next = at + 2;
        break;
      case '[':
        next = bracket_end(at);
        atom = 2;
        break;
      case '(':
        if (static_cast<int>(groups.size()) > kMaxRegexNesting) return SIZE_MAX;
        groups.emplace_back();
        at = next;
        continue;
      case ')':
        if (groups.size() > 1) {
          size_t inner = saturating(group.total + 2);
          groups.pop_back();
          groups.back().total = saturating(groups.back().total + inner);
          groups.back().last = inner;
          at = next;
          continue;
        }
        break;  // an unmatched ")" is an ordinary character
      case '|':
        group.total = saturating(group.total + 1);
        group.last = 0;
        at = next;
        continue;
      case '*':
      case '?':
      case '+':
      case '{': {
        size_t copies = *at == '+' ? 2 : 1;
        if (*at == '{') copies = interval_copies(at, &next);
        if (copies == 0) break;  // a brace that opens no interval
        size_t repeated = saturating(group.last * copies + 1);
        group.total = saturating(group.total - group.last + repeated);
        group.last = repeated;
        at = next;
        continue;
      }
      default:
        break;
    }
    group.total = saturating(group.total + atom);
    group.last = atom;
    at = next;
  }
  size_t weight = 0;
  for (const Group &group : groups) weight = saturating(weight + group.total);
  return weight;
}

using Clock = std::chrono::steady_clock;

// Reads into reply from fd until it is full, the writer closes, the deadline passes or a signal
// that interrupts scripts arrives; returns the bytes read.
size_t read_until(int fd, std::vector<char> &reply, Clock::time_point deadline) {
  size_t got = 0;
  while (got < reply.size() && !interrupting_signal_pending()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    struct pollfd ready = {fd, POLLIN, 0};
    int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    ssize_t n = read(fd, reply.data() + got, reply.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

// The match in a child process, which writes its code and then, on success, its records; the
// kernel ends it at its budget of processor time, and it is killed when the wait is over.
int match_apart(const regex_t *record, const char *text, size_t count, regmatch_t *matches) {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) < 0) return REG_ESPACE;
  pid_t child = fork();
  if (child < 0) {
    close(channel[0]);
    close(channel[1]);
    return REG_ESPACE;
  }
  if (child == 0) {
    close(channel[0]);
    // Past its processor time the kernel ends the child (SIGXCPU, by its default action), without
    // a core file; and it ends with the client, should the client end first.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    signal(SIGXCPU, SIG_DFL);
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    struct rlimit budget = {kMatchBudgetSeconds, kMatchBudgetSeconds + 1};
    setrlimit(RLIMIT_CPU, &budget);
    int code = regexec(record, text, count, matches, 0);
    if (write_all(channel[1], &code, sizeof code) && code == 0)
      write_all(channel[1], matches, count * sizeof *matches);
    _exit(0);
  }
  close(channel[1]);
  std::vector<char> reply(sizeof(int) + count * sizeof *matches);
  size_t got =
      read_until(channel[0], reply, Clock::now() + std::chrono::milliseconds(kMatchWaitMs));
  close(channel[0]);
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  int code = REG_ESPACE;
  if (got >= sizeof code) memcpy(&code, reply.data(), sizeof code);
  if (code == 0 && got < reply.size()) return REG_ESPACE;
  if (code == 0 && count > 0) memcpy(matches, reply.data() + sizeof code, count * sizeof *matches);
  return code;
}

}  // namespace

int bounded_regcomp(BoundedRegex *compiled, const char *expression, int flags) {
  compiled->back_references = false;
  compiled->weight = expression_weight(expression, &compiled->back_references);
  if (compiled->weight > kMaxRegexWeight)
    compiled->code = REG_ESIZE;
  else
    compiled->code = regcomp(&compiled->record, expression, flags);
  return compiled->code;
}

void bounded_regfree(BoundedRegex *compiled) {
  if (compiled->code == 0) regfree(&compiled->record);
  compiled->code = REG_BADPAT;
}

int bounded_regexec(const BoundedRegex &compiled, const char *text, size_t count,
                    regmatch_t *matches) {
  double bytes = static_cast<double>(strlen(text));
  if (!compiled.back_references &&
      bytes * bytes * static_cast<double>(compiled.weight) <= kInPlaceMatchCost)
    return regexec(&compiled.record, text, count, matches, 0);
  return match_apart(&compiled.record, text, count, matches);
}
