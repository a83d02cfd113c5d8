// File names, compressed script files and programs run on pipes.
#include "files.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"
#include "loadfile.h"
#include "output.h"

namespace {

// Copies text into a path buffer; false when it does not fit (a path is never cut short).
bool copy_path(char *result, const std::string &text) {
  if (text.size() >= kPathBufferSize) return false;
  memcpy(result, text.c_str(), text.size() + 1);
  return true;
}

const char *home_directory() {
  const char *home = getenv("HOME");
  if (home && *home) return home;
  const passwd *entry = getpwuid(getuid());
  return entry ? entry->pw_dir : nullptr;
}

// The expanded, absolute name's status; false when it cannot be examined.
bool examine(const char *name, struct stat *sb) {
  char full[kPathBufferSize];
  if (normalize_filename(name, full) < 0) return false;
  return zelk_stat(full, sb) == 0;
}

// ---- Decompressors ------------------------------------------------------------------------------

struct Decompressors {
  std::string gunzip, uncompress, bunzip;
};

// Where on the PATH each decompressor lives ("" when missing); looked up once per run.
const Decompressors &decompressors() {
  static const Decompressors found = [] {
    Decompressors d;
    const char *path = getenv("PATH");
    char where[kPathBufferSize];
    if (path_search("gunzip", path, where) == 0) d.gunzip = where;
    if (path_search("uncompress", path, where) == 0) d.uncompress = where;
    if (path_search("bunzip2", path, where) == 0 || path_search("bunzip", path, where) == 0)
      d.bunzip = where;
    return d;
  }();
  return found;
}

bool ends_with(const std::string &name, const char *suffix) {
  size_t n = strlen(suffix);
  return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
}

// The decompressor for a compressed name and the word naming it in messages; null for a plain
// name. ".tar.gz" ends in ".gz" too.
const std::string *decompressor_for(const std::string &name, const char **word) {
  const Decompressors &d = decompressors();
  if (ends_with(name, ".gz") || ends_with(name, ".z")) {
    *word = "gunzip";
    return &d.gunzip;
  }
  if (ends_with(name, ".Z")) {
    *word = "uncompress";
    return &d.uncompress;
  }
  if (ends_with(name, ".bz2")) {
    *word = "bunzip";
    return &d.bunzip;
  }
  return nullptr;
}

}  // namespace

// ---- In a child, before exec ---------------------------------------------------------------------

// Puts the child's end of a pipe on one of its standard descriptors.
void child_dup(int fd, int target) {
  if (fd != target)
    dup2(fd, target);
  else
    fcntl(fd, F_SETFD, 0);  // already in place: only keep it open across exec
}

void child_close_descriptors() {
  // Marked rather than closed, so that a descriptor the child itself still needs until exec (one
  // that tells the parent it has run) works until then.
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (int fd = 3; fd < 65536; fd++) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Every program runs with the real ids, so nothing started here ever gains the process's
// effective privileges. A child that cannot drop them or start ends at once.
void child_drop_privileges() {
  if (setgid(getgid()) < 0 || setuid(getuid()) < 0) _exit(127);
}

// ---- Names --------------------------------------------------------------------------------------

int expand_twiddle(const char *str, char *result) {
  if (!str) return -1;
  if (str[0] != '~') return copy_path(result, str) ? 0 : -1;
  const char *slash = strchr(str, '/');
  std::string user(str + 1, slash ? static_cast<size_t>(slash - str - 1) : strlen(str + 1));
  const char *home = nullptr;
  if (user.empty()) {
    home = home_directory();
  } else {
    const passwd *entry = getpwnam(user.c_str());
    if (entry) home = entry->pw_dir;
  }
  if (!home) return -1;
  return copy_path(result, std::string(home) + (slash ? slash : "")) ? 0 : -1;
}

int normalize_filename(const char *str, char *result) {
  char expanded[kPathBufferSize];
  if (expand_twiddle(str, expanded) < 0) return -1;
  // realpath writes at most PATH_MAX bytes, which is kPathBufferSize.
  return realpath(expanded, result) ? 0 : -1;
}

int normalize_new_filename(const char *str, char *result) {
  if (normalize_filename(str, result) == 0) return 0;
  return normalize_entry_filename(str, result);
}

int normalize_entry_filename(const char *str, char *result) {
  char expanded[kPathBufferSize];
  if (expand_twiddle(str, expanded) < 0) return -1;
  std::string name = expanded;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  size_t slash = name.rfind('/');
  std::string dir = slash == std::string::npos ? "./" : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // ".", ".." and "/" are directories themselves, never links: their canonical path is the name.
  if (base.empty() || base == "." || base == "..") return normalize_filename(name.c_str(), result);
  char dirpath[kPathBufferSize];
  if (normalize_filename(dir.c_str(), dirpath) != 0) return -1;
  std::string parent = dirpath;
  if (parent.back() != '/') parent += '/';
  return copy_path(result, parent + base) ? 0 : -1;
}

int path_search(const char *name, const char *path, char *result) {
  if (!name) return -1;
  if (strchr(name, '/') && file_exists(name)) {
    // Only the tilde is expanded, so that the name opens as found.
    return expand_twiddle(name, result);
  }
  if (!path) return -1;
  const char *element = path;
  for (;;) {
    const char *colon = strchr(element, ':');
    std::string dir(element, colon ? static_cast<size_t>(colon - element) : strlen(element));
    std::string candidate = dir + "/" + name;
    if (normalize_filename(candidate.c_str(), result) == 0) return 0;
    if (!colon) break;
    element = colon + 1;
  }
  return -1;
}

int file_exists(const char *name) {
  struct stat sb;
  return examine(name, &sb) ? 1 : 0;
}

int64_t file_size(const char *name) {
  struct stat sb;
  return examine(name, &sb) ? static_cast<int64_t>(sb.st_size) : -1;
}

int isdir(const char *name) {
  struct stat sb;
  return examine(name, &sb) && S_ISDIR(sb.st_mode) ? 1 : 0;
}

int isdir2(const char *directory, const struct dirent *entry) {
  if (entry->d_type == DT_DIR) return 1;
  if (entry->d_type == DT_REG) return 0;
  // The whole path, however long: a cut one would examine some other file.
  std::string path = std::string(directory) + "/" + entry->d_name;
  struct stat sb;
  return stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode) ? 1 : 0;
}

// ---- Opening script files -----------------------------------------------------------------------

zelk_loadfile *uzfopen(char **name, const char *path, int do_error, struct stat *statbuf) {
  static const char *const suffixes[] = {"", ".gz", ".Z", ".z", ".bz2"};
  char found[kPathBufferSize];
  bool have = false;
  for (const char *suffix : suffixes) {
    std::string candidate = std::string(*name) + suffix;
    if (path_search(candidate.c_str(), path, found) == 0) {
      have = true;
      break;
    }
  }
  if (!have) {
    if (do_error) yell("File not found: %s", *name);
    return nullptr;
  }

  struct stat sb;
  if (zelk_stat(found, &sb) < 0) {
    if (do_error) yell("%s could not be accessed", found);
    return nullptr;
  }
  if (S_ISDIR(sb.st_mode)) {
    if (do_error) yell("%s is a directory", found);
    return nullptr;
  }
  if (statbuf) *statbuf = sb;
  malloc_strcpy(name, found);

  const char *word = nullptr;
  const std::string *program = decompressor_for(found, &word);
  if (!program) return zelk_fopen(found, "r", do_error);
  if (program->empty()) {
    const Decompressors &d = decompressors();
    if (d.gunzip.empty() && d.uncompress.empty() && d.bunzip.empty()) {
      if (do_error) yell("Cannot open compressed file %s becuase no uncompressor was found", found);
    } else if (!strcmp(word, "uncompress")) {
      yell("Cannot open file %s becuase uncompress was not found", found);
    } else {
      yell("Cannot open file %s because %s was not found", found, word);
    }
    return nullptr;
  }
  return open_compression(program->c_str(), found);
}

zelk_loadfile *open_compression(const char *executable, const char *filename) {
  // A name beginning with '-' would be read as an option: hand it over as "./name".
  std::string file = filename[0] == '-' ? std::string("./") + filename : std::string(filename);
  // The argument vector is made before fork: the child only calls what is safe after a fork.
  std::string program(executable);
  char dash_d[] = "-d", dash_c[] = "-c";
  char *argv[] = {program.data(), dash_d, dash_c, file.data(), nullptr};

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) < 0) {
    yell("Cannot start decompression: %s\n", strerror(errno));
    return nullptr;
  }
  pid_t pid = fork();
  if (pid < 0) {
    yell("Cannot start decompression: %s\n", strerror(errno));
    close(fds[0]);
    close(fds[1]);
    return nullptr;
  }
  if (pid == 0) {
    child_dup(fds[1], STDOUT_FILENO);
    close(STDERR_FILENO);
    child_close_descriptors();
    child_drop_privileges();
    execv(argv[0], argv);
    _exit(127);
  }
  close(fds[1]);
  FILE *fp = fdopen(fds[0], "r");
  if (!fp) {
    yell("Cannot start decompression: %s\n", strerror(errno));
    close(fds[0]);
    return nullptr;
  }
  auto *elf = static_cast<zelk_loadfile *>(new_malloc(sizeof(zelk_loadfile)));
  elf->fp = fp;
  elf->eof = 0;
  return elf;
}

// ---- Running programs ---------------------------------------------------------------------------

char *exec_pipe(const char *executable, const char *input, size_t *len, char *const *args) {
  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) < 0) {
    yell("Cannot open pipes for %s: %s", executable, strerror(errno));
    return nullptr;
  }
  if (pipe2(from_child, O_CLOEXEC) < 0) {
    yell("Cannot open pipes for %s: %s", executable, strerror(errno));
    close(to_child[0]);
    close(to_child[1]);
    return nullptr;
  }
  pid_t pid = fork();
  if (pid < 0) {
    yell("Cannot fork for %s: %s", executable, strerror(errno));
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);
    return nullptr;
  }
  if (pid == 0) {
    child_dup(to_child[0], STDIN_FILENO);
    child_dup(from_child[1], STDOUT_FILENO);
    child_close_descriptors();
    child_drop_privileges();
    execvp(executable, args);
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);

  // Writing and reading interleave: a program that answers before it has read all its input would
  // otherwise fill its pipe and wait on us while we wait on it.
  int writer = to_child[1];
  fcntl(writer, F_SETFL, O_NONBLOCK);
  size_t to_write = input ? *len : 0;
  size_t written = 0;
  if (!to_write) {
    close(writer);
    writer = -1;
  }
  std::string output;
  bool broken = false;
  for (;;) {
    pollfd fds[2] = {{from_child[0], POLLIN, 0}, {writer, POLLOUT, 0}};
    int ready = poll(fds, writer >= 0 ? 2 : 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      yell("Broken select call: %s", strerror(errno));
      broken = true;
      break;
    }
    if (writer >= 0 && fds[1].revents) {
      ssize_t n = write(writer, input + written, to_write - written);
      if (n > 0) written += static_cast<size_t>(n);
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == to_write) {
        close(writer);
        writer = -1;
      }
    }
    if (fds[0].revents) {
      char chunk[4096];
      ssize_t n = read(from_child[0], chunk, sizeof chunk);
      if (n > 0) {
        output.append(chunk, static_cast<size_t>(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        break;
      }
    }
  }
  if (writer >= 0) close(writer);
  close(from_child[0]);
  if (broken) return nullptr;
  char *result = static_cast<char *>(new_malloc(static_cast<uint32_t>(output.size() + 1)));
  memcpy(result, output.data(), output.size());
  result[output.size()] = '\0';
  *len = output.size();
  return result;
}

FILE **open_exec(const char *executable, char *const *args) {
  static FILE *streams[3];
  int pipes[3][2];
  int made = 0;
  for (; made < 3; made++) {
    if (pipe2(pipes[made], O_CLOEXEC) < 0) break;
  }
  auto close_all = [&] {
    for (int i = 0; i < made; i++) {
      close(pipes[i][0]);
      close(pipes[i][1]);
    }
  };
  if (made < 3) {
    yell("Cannot open exec pipes: %s\n", strerror(errno));
    close_all();
    return nullptr;
  }
  pid_t pid = fork();
  if (pid < 0) {
    yell("Cannot fork for exec: %s\n", strerror(errno));
    close_all();
    return nullptr;
  }
  if (pid == 0) {
    child_dup(pipes[0][0], STDIN_FILENO);
    child_dup(pipes[1][1], STDOUT_FILENO);
    child_dup(pipes[2][1], STDERR_FILENO);
    child_close_descriptors();
    child_drop_privileges();
    execvp(executable, args);
    _exit(127);
  }
  close(pipes[0][0]);
  close(pipes[1][1]);
  close(pipes[2][1]);
  // A child that does not read its input makes a write fail, never wait.
  fcntl(pipes[0][1], F_SETFL, O_NONBLOCK);
  static const char *const labels[3] = {"STDIN", "STDOUT", "STDERR"};
  static const char *const modes[3] = {"w", "r", "r"};
  const int ends[3] = {pipes[0][1], pipes[1][0], pipes[2][0]};
  for (int i = 0; i < 3; i++) {
    streams[i] = fdopen(ends[i], modes[i]);
    if (!streams[i]) {
      yell("Cannot open exec %s: %s\n", labels[i], strerror(errno));
      for (int j = 0; j < 3; j++) {
        if (j < i)
          fclose(streams[j]);
        else
          close(ends[j]);
      }
      return nullptr;
    }
  }
  return streams;
}
