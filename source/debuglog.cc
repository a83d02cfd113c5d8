// The debug log: "debug.log" in the current directory, one time-stamped line per call.
#include "debuglog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <string_view>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "output.h"
#include "panic.h"
#include "words.h"

FILE *debuglogf = nullptr;

namespace {

int secret_holds = 0;

// The words after which a typed or sent line carries a password or key: the server and operator
// passwords, the services commands that take one (to NickServ as PRIVMSG, NS or NICKSERV), a
// cipher key.
constexpr std::string_view kSecretWords[] = {"PASS",     "OPER",  "IDENTIFY",
                                             "REGISTER", "GHOST", "ENCRYPT"};

bool is_ascii_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_secret_word(std::string_view word) {
  for (std::string_view secret : kSecretWords) {
    if (word.size() == secret.size() &&
        ascii_strnicmp(word.data(), secret.data(), word.size()) == 0)
      return true;
  }
  return false;
}

// [2026-12-31 01:02:03.0456] text
void write_line(const char *text) {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local;
  localtime_r(&ts.tv_sec, &local);
  char stamp[64];
  strftime(stamp, sizeof stamp, "%F %T", &local);
  fprintf(debuglogf, "[%s.%04ld] %s\n", stamp, ts.tv_nsec / 1000000L, text);
  // The file must be complete even when the client dies right after this line.
  fflush(debuglogf);
}

}  // namespace

void debuglogcmd(const char *, char *args, const char *) {
  char *word = universal_next_arg_count(args, &args, 1, 0, 0, "\"");
  if (word == nullptr) {
    say(debuglogf != nullptr ? "Debug log is ON (debug.log)" : "Debug log is OFF");
  } else if (my_stricmp(word, "ON") == 0) {
    if (debuglogf != nullptr) {
      say("Debug log is ON");
      return;
    }
    // Traces hold whatever the client handles: readable by its owner only, like the session log.
    int fd = open("debug.log", O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && fchmod(fd, 0600) == 0) debuglogf = fdopen(fd, "a");
    if (debuglogf == nullptr) {
      if (fd >= 0) close(fd);
      yell("Cannot open debug.log. help!");
      return;
    }
    write_line("Log file opened");
  } else if (my_stricmp(word, "OFF") == 0) {
    if (debuglogf != nullptr) {
      write_line("Log file closed");
      fclose(debuglogf);
      debuglogf = nullptr;
    }
    say("Debug log is OFF");
  }
}

int debuglog(const char *format, ...) {
  if (debuglogf == nullptr) return -1;
  if (secret_holds > 0) return 0;
  va_list args;
  va_start(args, format);
  char *text = malloc_vsprintf(nullptr, format, args);
  va_end(args);
  if (!debuglog_line_has_secret(text)) write_line(text);
  new_free(&text);
  return 0;
}

int debuglog_line_has_secret(const char *line) {
  if (line == nullptr) return 0;
  // Words are runs of letters, so "NickServ :IDENTIFY", "/oper" and "str [pass x]" all count.
  std::string_view rest(line);
  while (!rest.empty()) {
    size_t start = 0;
    while (start < rest.size() && !is_ascii_letter(rest[start])) start++;
    size_t end = start;
    while (end < rest.size() && is_ascii_letter(rest[end])) end++;
    if (is_secret_word(rest.substr(start, end - start))) return 1;
    rest.remove_prefix(end);
  }
  return 0;
}

int debuglog_secret_held() {
  return secret_holds > 0;
}

void debuglog_hold_secret() {
  secret_holds++;
}

void debuglog_release_secret() {
  // A release without a hold would let a later hold end too early and a secret through.
  if (secret_holds <= 0) panic(0, "debuglog_release_secret: no secret is held");
  secret_holds--;
}
