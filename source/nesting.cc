// The nesting bound: a count of levels and a check of the stack room left.
#include "nesting.h"

#include <pthread.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "irc.h"
#include "output.h"
#include "runtime_stack.h"
#include "signals.h"

namespace {

int depth = 0;
bool refusing = false;  // a level was refused; cleared when the depth is back to 0

// The formats of the reports report_once made since the outermost level began; the first few
// are enough for the reports a recursion repeats.
constexpr size_t kRememberedReports = 64;
std::vector<const char *> reported;

// The lowest usable stack address of the calling thread; 0 when it cannot be told. Asked for once
// per thread; the variables need no initialiser of their own, so reading them costs no call.
uintptr_t stack_floor() {
  thread_local bool known = false;
  thread_local uintptr_t floor = 0;
  if (known) return floor;
  known = true;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return floor;
  void *base = nullptr;
  size_t size = 0;
  int rc = pthread_attr_getstack(&attr, &base, &size);
  pthread_attr_destroy(&attr);
  if (rc == 0) floor = reinterpret_cast<uintptr_t>(base);
  return floor;
}

bool stack_nearly_full(long reserve = kStackReserve) {
  char here;
  uintptr_t floor = stack_floor();
  auto at = reinterpret_cast<uintptr_t>(&here);
  return floor != 0 && at < floor + reserve;
}

}  // namespace

bool nesting_room(const char *what, int levels) {
  if (depth == 0) {
    refusing = false;
    reported.clear();
  }
  if (refusing || interrupting_signal_pending()) return false;
  int frames = wind_index < 0 ? 0 : wind_index;
  if (depth + frames + levels > kMaxStackFrames || stack_nearly_full()) {
    nesting_abandon(what);
    return false;
  }
  return true;
}

bool nesting_fits(int levels) {
  if ((depth > 0 && refusing) || interrupting_signal_pending()) return false;
  int frames = wind_index < 0 ? 0 : wind_index;
  // The levels' own frames would have taken some of the room: twice the reserve is room to spare.
  return depth + frames + levels <= kMaxStackFrames && !stack_nearly_full(2 * kStackReserve);
}

void nesting_abandon(const char *what) {
  if (refusing) return;
  refusing = true;
  system_exception++;
  yell("Too much recursion; abandoning [%-.40s]", what ? what : "");
}

NestingLevel::NestingLevel(const char *what) : entered(nesting_room(what, 1)) {
  if (entered) depth++;
}

NestingLevel::~NestingLevel() {
  if (entered) depth--;
}

void report_once(void (*report)(const char *, ...), const char *format, ...) {
  if (depth > 0) {
    if (std::find(reported.begin(), reported.end(), format) != reported.end()) return;
    if (reported.size() < kRememberedReports) reported.push_back(format);
  }
  va_list args;
  va_start(args, format);
  std::string text = formatted(format, args);
  va_end(args);
  report("%s", text.c_str());
}

int nesting_depth() {
  return depth;
}
