// Script loading: LOAD, WHICH, PACKAGE, SUBPACKAGE, the three loaders and the load stack.
#include "load.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "dstring.h"
#include "files.h"
#include "loadfile.h"
#include "output.h"
#include "recode.h"
#include "statement.h"
#include "status.h"
#include "vars.h"
#include "window.h"
#include "words.h"

struct load_info {
  char *filename;            // full path of the file being loaded (owned)
  char *package;             // PACKAGE / SUBPACKAGE name, or inherited (owned; may be null)
  const char *loader;        // "std", "pf", "which"; null before the first file
  int32_t package_set_here;  // cleared on entry
  int32_t line;              // line being read, from 1
  int32_t start_line;        // cleared on entry
  struct stat sb;            // the file's status, for its permission bits
};

namespace {

constexpr int kMaxLoadDepth = 10;
// The longest line the standard loader reads at once; the rest of a longer line is dropped.
constexpr int64_t kMaxLineLength = 10239;

load_info load_level[kMaxLoadDepth];
int load_depth = -1;  // innermost level in use; -1 when nothing is loading

void run_statement_default(const char *statement) {
  parse_statement(statement, 0, nullptr);
}

// Alias and function calls keep the frame name borrowed; a literal outlives them all.
void run_block_default(const char *block, const char *args) {
  parse_line_alias_special("LOAD", block, args, nullptr, 0);
}

// The display is off while a file loads, which would hide these: a LOAD that did nothing must not
// look like one that worked.
void say_shown_failure(const char *text) {
  int shown = swap_window_display(1);
  say("%s", text);
  swap_window_display(shown);
}

bool is_executable(const load_info *info) {
  return (info->sb.st_mode & 0111) != 0;
}

void clear_level(load_info *info) {
  new_free(&info->filename);
  new_free(&info->package);
  info->loader = nullptr;
  info->package_set_here = 0;
  info->line = 0;
  info->start_line = 0;
  memset(&info->sb, 0, sizeof info->sb);
}

// One level of the load stack for the length of a LOAD. Leaving it (also when a panic unwinds
// through the loaded script) puts the display, the status bars and the depth back.
class LoadLevel {
 public:
  LoadLevel() : saved_display_(swap_window_display(0)) {
    permit_status_update(0);
    clear_level(&load_level[load_depth]);
  }
  ~LoadLevel() {
    clear_level(&load_level[load_depth]);
    if (get_int_var(DISPLAY_VAR)) swap_window_display(saved_display_);
    permit_status_update(1);
    update_all_status();
    load_depth--;
  }
  LoadLevel(const LoadLevel &) = delete;
  LoadLevel &operator=(const LoadLevel &) = delete;

 private:
  int saved_display_;
};

// Counts one more place that catches RETURN for the length of a loader, and clears a RETURN that
// is still pending afterwards: it ends only the file it was in.
struct CatchReturn {
  CatchReturn() { will_catch_return_exceptions++; }
  ~CatchReturn() {
    will_catch_return_exceptions--;
    return_exception = 0;
  }
  CatchReturn(const CatchReturn &) = delete;
  CatchReturn &operator=(const CatchReturn &) = delete;
};

// Reads, recodes when need be, and runs one file with the chosen loader.
void load_one_file(const char *word, const char *encoding, const char *loader_name,
                   loader_func loader, const char *script_args) {
  load_info *info = &load_level[load_depth];
  const char *path = get_string_var(LOAD_PATH_VAR);
  if (!path) {
    say_shown_failure("LOAD_PATH has not been set");
    return;
  }
  char *name = nullptr;
  malloc_strcpy(&name, word);
  zelk_loadfile *elf = uzfopen(&name, path, 1, &info->sb);
  if (!elf) {
    new_free(&name);
    return;
  }
  char *text = nullptr;
  int64_t size = 0;
  slurp_elf_file(elf, &text, &size);
  if (invalid_utf8str(text)) {
    if (size > static_cast<int64_t>(UINT32_MAX))
      privileged_yell(
          "Loading a non-utf8 file whose size is greater than size_t will probably have problems");
    say("Recoding %s using encoding %s", name, encoding ? encoding : "");
    size_t bytes = static_cast<size_t>(size);
    if (recode_with_iconv(encoding, nullptr, &text, &bytes)) {
      // The recoder leaves no zero byte behind its text; the loaders' readers expect one.
      new_realloc(&text, static_cast<uint32_t>(bytes + 1));
      text[bytes] = '\0';
      size = static_cast<int64_t>(bytes);
    }
  }
  zelk_fclose(elf);
  new_free(&elf);

  if (size > 0) {
    new_free(&info->filename);
    info->filename = name;
    name = nullptr;
    info->line = 1;
    info->loader = loader_name;
    if (load_depth > 0) malloc_strcpy(&info->package, load_level[load_depth - 1].package);
    {
      CatchReturn catching;
      loader(text, size, info->filename, script_args, info);
    }
    new_free(&info->filename);
    new_free(&info->package);
  }
  new_free(&name);
  new_free(&text);
}

// Compares a word with a flag only as far as the word goes, so any prefix selects the flag.
bool flag_is(const char *word, const char *flag) {
  return !my_strnicmp(word, flag, strlen(word));
}

// ---- The standard loader ------------------------------------------------------------------------

// Builds statements out of the lines of a file and runs each as it completes.
class StatementBuilder {
 public:
  StatementBuilder(const char *filename, load_info *info) : filename_(filename), info_(info) {}

  // Feeds one line (newline removed, leading blanks skipped, not empty, not a '#' line). Returns
  // false when a RETURN asks the loader to stop.
  bool feed(const char *line) {
    int lineno = info_->line;
    const char *p = line;
    if (in_comment_) {
      // Only the end of the comment is looked for; the rest of the line goes with it.
      if (strstr(p, "*/")) in_comment_ = false;
      return true;
    }
    bool begins_with_text = !strchr("{};", *p);
    if (begins_with_text && depth_ == 0 && !statement_.empty()) {
      if (!run()) return false;
    }
    join_with_semicolon_ = begins_with_text && depth_ > 0 && !statement_.empty() && !after_brace_;
    const char *segment = p;
    for (; *p; p++) {
      if (!strchr("{};/", *p) || (p > line && p[-1] == '\\')) continue;
      if (*p == '/') {
        if (p[1] == '*' && (!get_int_var(COMMENT_HACK_VAR) || p == line)) {
          // A comment closed later on the same line ends there; either way the rest of the line
          // goes with it.
          append(segment, p);
          in_comment_ = !strstr(p + 2, "*/");
          comment_line_ = lineno;
          return true;
        }
        continue;  // any other '/' is ordinary text
      }
      append(segment, p);
      switch (*p) {
        case '{':
          if (depth_++ == 0) start_line_ = lineno;
          append_text(p == segment ? " {" : "{");
          after_brace_ = rest_is_blank(p + 1);
          break;
        case '}':
          if (depth_ == 0) {
            my_error("Unexpected } in %s, line %d", filename_, lineno);
          } else {
            depth_--;
            append_text("}");
          }
          break;
        case ';':
          append_text(";");
          if (depth_ == 0 && rest_is_blank(p + 1) && !run()) return false;
          break;
      }
      segment = p + 1;
    }
    append(segment, p);
    return true;
  }

  // The end of the text: reports an open comment or brace, else runs what is pending.
  void finish() {
    if (in_comment_)
      my_error("File %s ended with an unterminated comment in line %d", filename_, comment_line_);
    if (statement_.empty()) return;
    if (depth_ > 0) {
      my_error("Unexpected EOF in %s trying to match '{' at line %d", filename_, start_line_);
      statement_.clear();
      return;
    }
    run();
  }

 private:
  static bool rest_is_blank(const char *p) { return p[strspn(p, " \t")] == '\0'; }

  void append(const char *from, const char *to) {
    if (to > from) append_text(std::string(from, static_cast<size_t>(to - from)).c_str());
  }

  void append_text(const char *text) {
    if (join_with_semicolon_) {
      statement_ += ';';
      join_with_semicolon_ = false;
    }
    after_brace_ = false;
    statement_ += text;
  }

  // Runs the statement built so far; false when a RETURN is pending.
  bool run() {
    std::string statement;
    statement.swap(statement_);
    load_outside.run_statement(statement.c_str());
    return !return_exception;
  }

  const char *filename_;
  load_info *info_;
  std::string statement_;
  int depth_ = 0;
  int start_line_ = 0;
  bool in_comment_ = false;
  int comment_line_ = 0;
  bool after_brace_ = false;          // the last thing appended was a '{' that ended its line
  bool join_with_semicolon_ = false;  // this line's first text goes after a ';'
};

// Reads one physical line into buffer (which holds kMaxLineLength + 1 bytes) and counts it; its
// length, -1 at the end of the text.
int64_t read_line(char *buffer, int64_t room, const char **text, int64_t *left, load_info *info,
                  bool *first) {
  if (string_feof(*text, *left)) return -1;
  if (!*first) info->line++;
  *first = false;
  string_fgets(buffer, room, text, left);
  return static_cast<int64_t>(strlen(buffer));
}

// Takes the newline off; true when the line ended in a single backslash before its newline and
// the buffer has room for more, the backslash then removed too.
bool chomp_continues(char *buffer, int64_t *length) {
  bool had_newline = *length > 0 && buffer[*length - 1] == '\n';
  if (had_newline) buffer[--*length] = '\0';
  if (!had_newline || *length == 0 || buffer[*length - 1] != '\\') return false;
  if (*length >= 2 && buffer[*length - 2] == '\\') return false;
  if (*length + 1 >= kMaxLineLength) return false;
  buffer[--*length] = '\0';
  return true;
}

const char *skip_blanks(const char *p) {
  return p + strspn(p, " \t");
}

}  // namespace

LoadOutside load_outside = {run_statement_default, run_block_default};

// ---- Commands -----------------------------------------------------------------------------------

void load(const char *command, char *args, const char *) {
  if (++load_depth == kMaxLoadDepth) {
    load_depth = kMaxLoadDepth - 1;
    dump_load_stack(0);
    char limit[64];
    snprintf(limit, sizeof limit, "No more than %d levels of LOADs allowed", kMaxLoadDepth);
    say_shown_failure(limit);
    return;
  }
  LoadLevel level;

  const char *loader_name = (command && (*command == 'W' || *command == 'w')) ? "which" : "std";
  const char *encoding = find_recoding("scripts", nullptr, nullptr);
  std::string chosen_encoding;
  char *rest = args;
  while (char *word = universal_next_arg_count(rest, &rest, 1, 1, 1, "\"")) {
    const char *script_args = nullptr;
    if (flag_is(word, "-pf")) {
      loader_name = "pf";
      continue;
    }
    if (flag_is(word, "-std")) {
      loader_name = "std";
      continue;
    }
    if (flag_is(word, "-args")) {
      word = universal_next_arg_count(rest, &rest, 1, 1, 1, "\"");
      if (!word) break;
      script_args = rest;
    } else if (flag_is(word, "-encoding")) {
      char *name = universal_next_arg_count(rest, &rest, 1, 1, 1, "\"");
      if (name) {
        chosen_encoding = name;
        encoding = chosen_encoding.c_str();
      }
      continue;
    }
    loader_func loader = !strcmp(loader_name, "pf")      ? loader_pf
                         : !strcmp(loader_name, "which") ? loader_which
                                                         : loader_std;
    load_one_file(word, encoding, loader_name, loader, script_args);
    if (script_args) break;
  }
}

void packagecmd(const char *, char *args, const char *) {
  if (load_depth < 0) return;
  malloc_strcpy(&load_level[load_depth].package, args ? args : "");
}

void subpackagecmd(const char *, char *args, const char *) {
  if (load_depth < 0) return;
  const char *name = args ? args : "";
  load_info *info = &load_level[load_depth];
  if (load_depth == 0) {
    malloc_strcpy(&info->package, name);
    return;
  }
  const char *outer = load_level[load_depth - 1].package;
  char *package = malloc_strcdup(3, outer ? outer : "", "::", name);
  new_free(&info->package);
  info->package = package;
}

// ---- The loaders --------------------------------------------------------------------------------

void loader_std(const char *file_contents, int64_t file_contents_size, const char *filename,
                const char *, load_info *loadinfo) {
  const char *text = file_contents;
  int64_t left = file_contents_size;
  std::string buffer_store(kMaxLineLength + 1, '\0');
  char *buffer = buffer_store.data();
  StatementBuilder builder(filename, loadinfo);
  bool first = true;
  bool first_line = true;
  for (;;) {
    int64_t length = read_line(buffer, kMaxLineLength, &text, &left, loadinfo, &first);
    if (length < 0) break;
    while (chomp_continues(buffer, &length)) {
      int64_t more =
          read_line(buffer + length, kMaxLineLength - length, &text, &left, loadinfo, &first);
      if (more < 0) break;
      length += more;
    }
    if (first_line) {
      first_line = false;
      if (is_executable(loadinfo)) {
        if (!strncmp(buffer, "#!", 2)) continue;
        yell(
            "Caution -- %s is marked as an executable; loading binaries results in undefined "
            "behavior.",
            filename);
      }
    }
    const char *line = skip_blanks(buffer);
    if (!*line || *line == '#') continue;
    if (!builder.feed(line)) return;
  }
  builder.finish();
}

void loader_pf(const char *file_contents, int64_t file_contents_size, const char *filename,
               const char *subargs, load_info *loadinfo) {
  const char *text = file_contents;
  int64_t left = file_contents_size;
  std::string buffer_store(kMaxLineLength + 1, '\0');
  char *buffer = buffer_store.data();
  bool first = true;
  if (is_executable(loadinfo)) {
    if (strncmp(text, "#!", 2)) {
      yell("Cannot open %s -- executable file", filename);
      return;
    }
    read_line(buffer, kMaxLineLength, &text, &left, loadinfo, &first);
    // A first line longer than the buffer is still one line: drop the rest of it.
    while (!strchr(buffer, '\n') &&
           read_line(buffer, kMaxLineLength, &text, &left, loadinfo, &first) >= 0) {
    }
  }
  std::string block;
  int64_t length;
  while ((length = read_line(buffer, kMaxLineLength, &text, &left, loadinfo, &first)) >= 0) {
    if (length > 0 && buffer[length - 1] == '\n') buffer[--length] = '\0';
    const char *line = skip_blanks(buffer);
    if (!*line || *line == '#') continue;
    if (!block.empty()) block += ' ';
    block += line;
  }
  load_outside.run_block(block.c_str(), subargs);
}

void loader_which(const char *, int64_t, const char *filename, const char *, load_info *) {
  yell("%s", filename);
}

// ---- The load stack -----------------------------------------------------------------------------

const char *current_filename() {
  if (load_depth < 0 || !load_level[load_depth].filename) return "";
  return load_level[load_depth].filename;
}

const char *current_loader() {
  if (load_depth < 0 || !load_level[load_depth].loader) return "";
  return load_level[load_depth].loader;
}

int current_line() {
  return load_depth < 0 ? -1 : load_level[load_depth].line;
}

const char *current_package() {
  if (load_depth < 0) return nullptr;
  return load_level[load_depth].package ? load_level[load_depth].package : "";
}

void dump_load_stack(int onelevel) {
  if (load_depth < 0) return;
  auto name = [](int i) { return load_level[i].filename ? load_level[i].filename : ""; };
  yell("Right before line [%d] of file [%s]", load_level[load_depth].line, name(load_depth));
  if (onelevel) return;
  for (int i = load_depth - 1; i >= 0; i--)
    yell("Loaded right before line [%d] of file [%s]", load_level[i].line, name(i));
}
