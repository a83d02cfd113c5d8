// System and process functions.
#include "sysfuncs.h"

#include <signal.h>
#include <strings.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alloc.h"
#include "build_info.h"
#include "exec.h"
#include "function_args.h"
#include "functions.h"
#include "hook.h"
#include "irc.h"
#include "levels.h"
#include "load.h"
#include "output_context.h"
#include "statement.h"
#include "vars.h"
#include "version.h"

namespace {

char *result(const std::string &text) {
  return func_result(text.c_str());
}

// A JSON string with its quotes, backslashes and control bytes escaped.
std::string json_escaped(const char *text) {
  std::string out;
  for (const char *p = text; *p; p++) {
    unsigned char ch = static_cast<unsigned char>(*p);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (ch < 0x20) {
      char escape[8];
      snprintf(escape, sizeof escape, "\\u%04x", ch);
      out += escape;
    } else {
      out += static_cast<char>(ch);
    }
  }
  return out;
}

std::string build_texts_json() {
  return std::string("{\"configure_args\": \"") + json_escaped(ZELK_INFO_CONFIGURE_ARGS) +
         "\", \"compiler_version\": \"" + json_escaped(ZELK_INFO_COMPILER_VERSION) +
         "\", \"final_link\": \"" + json_escaped(ZELK_INFO_FINAL_LINK) + "\", \"cflags\": \"" +
         json_escaped(ZELK_INFO_CFLAGS) + "\", \"libs\": \"" + json_escaped(ZELK_INFO_LIBS) + "\"}";
}

struct InfoKey {
  const char *key;
  size_t length;  // how many characters of the word are compared
  std::string (*value)();
};

// In matching order: the first key whose first `length` characters the word begins with wins.
const InfoKey kInfoKeys[] = {
    {"C", 1, [] { return std::string(compile_info); }},
    {"I", 1, [] { return std::to_string(commit_id); }},
    {"M", 1, [] { return std::string(get_int_var(OLD_MATH_PARSER_VAR) ? "0" : "1"); }},
    {"O", 1, [] { return std::string(compile_time_options); }},
    {"S", 1, [] { return std::string(ZELK_INFO_C_SUM); }},
    {"R", 1, [] { return std::string(ridiculous_version_name); }},
    {"V", 1, [] { return std::string(useful_info); }},
    {"W", 1, [] { return std::string("1"); }},
    {"Z:configure_args", 8, [] { return std::string(ZELK_INFO_CONFIGURE_ARGS); }},
    {"Z:compiler_version", 8, [] { return std::string(ZELK_INFO_COMPILER_VERSION); }},
    {"Z:final_link", 6, [] { return std::string(ZELK_INFO_FINAL_LINK); }},
    {"Z:cflags", 6, [] { return std::string(ZELK_INFO_CFLAGS); }},
    {"Z:libs", 6, [] { return std::string(ZELK_INFO_LIBS); }},
    {"Z", 1, build_texts_json},
};

}  // namespace

char *function_info(char *input) {
  char *word = next_func_word(&input);
  if (!word || !*word) return func_empty();
  size_t len = strlen(word);
  for (const InfoKey &row : kInfoKeys)
    if (len >= row.length && strncasecmp(word, row.key, row.length) == 0)
      return result(row.value());
  return func_empty();
}

char *function_uname(char *input) {
  struct utsname names;
  if (uname(&names) < 0) return result("unknown");
  const char *format = input && *input ? input : "%s %r";
  std::string out;
  for (const char *p = format; *p; p++) {
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 's':
        out += names.sysname;
        break;
      case 'n':
        out += names.nodename;
        break;
      case 'r':
        out += names.release;
        break;
      case 'v':
        out += names.version;
        break;
      case 'm':
        out += names.machine;
        break;
      case 'a':
        out += std::string(names.sysname) + " " + names.nodename + " " + names.release + " " +
               names.version + " " + names.machine;
        break;
      case '%':
        out += '%';
        break;
      default:
        out += '%';
        out += *p;
    }
  }
  if (out.size() > 2047) out.resize(2047);
  return result(out);
}

char *function_getenv(char *input) {
  char *name = next_func_word(&input);
  const char *value = name && *name ? getenv(name) : nullptr;
  return result(value ? value : "");
}

char *function_pid(char *) {
  return func_integer(getpid());
}

char *function_ppid(char *) {
  return func_integer(getppid());
}

char *function_getuid(char *) {
  return func_integer(getuid());
}

char *function_getgid(char *) {
  return func_integer(getgid());
}

char *function_getpgrp(char *) {
  return func_integer(getpgrp());
}

char *function_getlogin(char *) {
  const char *login = getlogin();
  return result(login ? login : "");
}

char *function_ttyname(char *) {
  const char *name = ttyname(STDIN_FILENO);
  return result(name ? name : "");
}

char *function_killpid(char *input) {
  char *word = next_func_word(&input);
  int sig = word ? signal_word_number(word) : -1;
  if (sig < 0) return func_empty();
  int sent = 0;
  while ((word = next_func_word(&input)) != nullptr) {
    // 0 and negative numbers would reach a whole process group, -1 every process we may signal.
    long pid = strtol(word, nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), sig) == 0) sent++;
  }
  return func_integer(sent);
}

char *function_execctl(char *input) {
  return execctl(input);
}

char *function_startupfile(char *) {
  return result(startup_file ? startup_file : "");
}

char *function_irclib(char *) {
  return result(irc_lib ? irc_lib : "");
}

char *function_curcmd(char *) {
  return result(current_command ? current_command : "");
}

char *function_loadinfo(char *) {
  const char *package = current_package();
  return result(std::to_string(current_line()) + " " + current_filename() + " " + current_loader() +
                " " + (package ? package : ""));
}

char *function_outputinfo(char *) {
  const char *level = level_to_str(get_who_level());
  const char *who = get_who_from();
  std::string text = level ? level : "";
  if (who) text += std::string(" ") + who;
  return result(text);
}

char *function_getserial(char *input) {
  char *kind = next_func_word(&input);
  char *direction = next_func_word(&input);
  if (!kind || strcasecmp(kind, "HOOK") != 0 || !direction) return func_empty();
  int dir = strcmp(direction, "+") == 0 ? 1 : strcmp(direction, "-") == 0 ? -1 : 0;
  if (!dir) return func_empty();
  intmax_t from = next_func_integer(&input);
  return func_integer(hook_find_free_serial(dir, static_cast<int>(from), kHookNotFound));
}

char *function_pledge(char *input) {
  while (input && (*input == ' ' || *input == '\t')) input++;
  if (!input || *input != '{') return func_empty();
  char *promises = nullptr, *execpromises = nullptr;
  int test = 0;
  kwargs keys[] = {{"promises", kKwargString, &promises, 0},
                   {"execpromises", kKwargString, &execpromises, 0},
                   {"test", kKwargBoolean, &test, 0},
                   {nullptr, 0, nullptr, 0}};
  int parsed = parse_kwargs(keys, input);
  new_free(&promises);
  new_free(&execpromises);
  return result(parsed == 0 && test ? "0" : "");
}

char *function_unveil(char *input) {
  while (input && (*input == ' ' || *input == '\t')) input++;
  // The two-word form (path, permissions) has no test flag, and nothing is restricted.
  if (!input || *input != '{') return func_empty();
  char *path = nullptr, *permissions = nullptr;
  int test = 0, close = 0;
  kwargs keys[] = {{"path", kKwargString, &path, 0},
                   {"permissions", kKwargString, &permissions, 0},
                   {"test", kKwargBoolean, &test, 0},
                   {"close", kKwargBoolean, &close, 0},
                   {nullptr, 0, nullptr, 0}};
  int parsed = parse_kwargs(keys, input);
  new_free(&path);
  new_free(&permissions);
  return result(parsed == 0 && test ? "0" : "");
}
