// File-name patterns.
#include "bsd_glob.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "dstring.h"

namespace {

// The end of the brace group that opens at text[open], or npos.
size_t closing_brace(const std::string &text, size_t open) {
  // Counting the nesting keeps an inner group from ending the outer one: for `{a,{b,c}}` opened at
  // 0 the answer is 8, not 7.
  int depth = 0;
  for (size_t i = open; i < text.size(); i++) {
    // An escaped brace neither opens nor closes a group, so the backslash and the character after
    // it are passed over together.
    if (text[i] == '\\' && i + 1 < text.size()) {
      i++;
    } else if (text[i] == '{') {
      depth++;
    } else if (text[i] == '}' && --depth == 0) {
      return i;
    }
  }
  return std::string::npos;
}

// Every pattern that the first brace group with a comma stands for, expanded in turn; "{}" and a
// group without a comma stay as they are.
void expand_braces(const std::string &pattern, size_t from, std::vector<std::string> &out) {
  for (size_t open = from; open < pattern.size(); open++) {
    if (pattern[open] == '\\') {
      open++;
      continue;
    }
    if (pattern[open] != '{') continue;
    size_t close = closing_brace(pattern, open);
    // An unclosed brace ends the search, and the pattern is kept as it stands.
    if (close == std::string::npos) break;
    std::vector<std::string> choices;
    size_t start = open + 1;
    int depth = 0;
    // Splits at commas of this group alone; those of a nested group lie at a greater depth and
    // wait for the recursion. An empty choice counts, so `a{,b}` gives a and ab.
    for (size_t i = start; i < close; i++) {
      if (pattern[i] == '\\') {
        i++;
      } else if (pattern[i] == '{') {
        depth++;
      } else if (pattern[i] == '}') {
        depth--;
      } else if (pattern[i] == ',' && depth == 0) {
        choices.push_back(pattern.substr(start, i - start));
        start = i + 1;
      }
    }
    // Going on from the next character, not past the group, still finds a group nested inside:
    // `{x{a,b}}` gives `{xa}` and `{xb}`.
    if (choices.empty()) continue;
    choices.push_back(pattern.substr(start, close - start));
    std::string head = pattern.substr(0, open), tail = pattern.substr(close + 1);
    // Resumes at open because the choice put there may hold a group of its own, while the text
    // before it is already dealt with: `a{b,c{d,e}}` gives ab, acd and ace.
    for (const std::string &choice : choices) expand_braces(head + choice + tail, open, out);
    return;
  }
  out.push_back(pattern);
}

// An escaped `\*` counts too; it is then looked up in the directory, where fnmatch honours the
// backslash and matches a literal star.
bool has_magic(const std::string &element) {
  return element.find_first_of("*?[") != std::string::npos;
}

// Names taken as written go to the file system without passing through fnmatch, so their
// backslashes have to be removed here. A lone one at the end is kept.
std::string unquoted(const std::string &element) {
  std::string out;
  for (size_t i = 0; i < element.size(); i++) {
    if (element[i] == '\\' && i + 1 < element.size()) i++;
    out += element[i];
  }
  return out;
}

// Shared by the whole recursion and by the patterns of one bsd_glob call: found keeps growing, and
// once aborted is set the remaining walks return at once.
struct Walk {
  int flags = 0;
  GlobErrorCallback error = nullptr;
  bool aborted = false;
  std::vector<std::string> found;
};

// Matches elements[k...] below the path built so far (ending in "/" unless empty).
void walk(Walk &w, const std::string &base, const std::vector<std::string> &elements, size_t k) {
  if (w.aborted) return;
  if (k == elements.size()) {
    struct stat sb;
    std::string path = base.size() > 1 && base.back() == '/' ? base.substr(0, base.size() - 1) : base;
    // Names taken as written have not been checked until now. lstat accepts a symbolic link whose
    // target is missing.
    if (lstat(path.c_str(), &sb) != 0) return;
    // stat follows links, so a link to a directory gets the slash as well.
    if ((w.flags & kGlobMark) && stat(path.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode) &&
        path.back() != '/')
      path += '/';
    w.found.push_back(path);
    return;
  }
  const std::string &element = elements[k];
  bool last = k + 1 == elements.size();
  // Without regard to case a plain name is matched against the directory's names as well; in a
  // directory that cannot be listed it can only be taken as written.
  bool plain = !has_magic(element);
  auto take_as_written = [&] {
    walk(w, base + unquoted(element) + (last ? "" : "/"), elements, k + 1);
  };
  if (plain && !(w.flags & kGlobInsensitive)) return take_as_written();
  std::string directory = base.empty() ? "." : base;
  DIR *dir = opendir(directory.c_str());
  if (!dir) {
    if (plain) return take_as_written();
    // A nonzero answer from the callback stops the whole search; otherwise the directory just
    // contributes no names.
    if (w.error && w.error(directory.c_str(), errno)) w.aborted = true;
    return;
  }
  // FNM_PERIOD makes a leading dot match only a dot in the pattern, which keeps `*` from yielding
  // `.` and `..`.
  int match_flags = FNM_PERIOD | ((w.flags & kGlobInsensitive) ? FNM_CASEFOLD : 0);
  // Names are gathered first so that the directory is closed before the recursion; a deep pattern
  // then holds no chain of open directories.
  std::vector<std::string> names;
  while (const dirent *entry = readdir(dir)) {
    if (fnmatch(element.c_str(), entry->d_name, match_flags) == 0) names.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string &name : names) walk(w, base + name + (last ? "" : "/"), elements, k + 1);
}

}  // namespace

int bsd_glob(const char *pattern, int flags, GlobErrorCallback error, glob_t_ *result) {
  result->gl_pathc = 0;
  result->gl_pathv = nullptr;
  std::vector<std::string> patterns;
  if (flags & kGlobBrace)
    expand_braces(pattern, 0, patterns);
  else
    patterns.push_back(pattern);

  Walk w;
  w.flags = flags;
  w.error = error;
  for (const std::string &one : patterns) {
    std::vector<std::string> elements;
    std::string base = !one.empty() && one[0] == '/' ? "/" : "";
    size_t start = base.size();
    // Empty elements are dropped, so `/usr//lib/` becomes base `/` with usr and lib.
    while (start <= one.size()) {
      size_t slash = one.find('/', start);
      if (slash == std::string::npos) slash = one.size();
      if (slash > start) elements.push_back(one.substr(start, slash - start));
      start = slash + 1;
    }
    // Skips an empty pattern, while `/` alone still goes on to be checked as a path.
    if (elements.empty() && base.empty()) continue;
    size_t before = w.found.size();
    walk(w, base, elements, 0);
    if (w.aborted) return kGlobAborted;
    // Sorting just this pattern's share keeps the brace order: `{b,a}*` lists the b names before
    // the a names.
    std::sort(w.found.begin() + static_cast<long>(before), w.found.end());
  }
  if (w.found.empty()) return kGlobNoMatch;
  // One extra slot holds the closing null.
  result->gl_pathv = static_cast<char **>(new_malloc(sizeof(char *) * (w.found.size() + 1)));
  for (const std::string &path : w.found) result->gl_pathv[result->gl_pathc++] = malloc_strcdup(1, path.c_str());
  result->gl_pathv[result->gl_pathc] = nullptr;
  return 0;
}

// Also fits the empty result that bsd_glob leaves when it aborts or finds nothing, as the count is
// 0 then.
void bsd_globfree(glob_t_ *result) {
  for (size_t i = 0; i < result->gl_pathc; i++) new_free(&result->gl_pathv[i]);
  new_free(&result->gl_pathv);
  result->gl_pathc = 0;
}
