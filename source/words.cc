// Taking arguments off word lists, and the small list and escape helpers around them.
#include "words.h"

#include <cctype>
#include <cstring>
#include <string>

#include "alloc.h"
#include "compare.h"
#include "control.h"
#include "debuglog.h"
#include "dstring.h"
#include "expand.h"
#include "nesting.h"
#include "output.h"
#include "utf8.h"
#include "wordpos.h"
#include "xdebug.h"

namespace {

// Cuts words and list elements out of a text in place: a null goes over a blank or delimiter, and
// the pointers handed out lead into the caller's own buffer, which must be writable and outlive
// them. universal_next_arg_count cuts at the boundaries real_move_to_abs_word finds; callers feed
// the rest pointer back in until null comes back. Text that has to be rebuilt is collected in a
// std::string, then written back over the original or appended to an allocated string. The escape
// and bracket scanners support this by protecting quotes inside words and finding where a variable
// name ends.
const char *const kDoubleQuote = "\"";

// 0xFF is never white space: it ends skips, as it does in the comparison helpers.
bool word_space(char c) {
  // isspace is defined only for EOF and unsigned char values, so a char that may be negative is
  // converted first.
  auto byte = static_cast<unsigned char>(c);
  return byte != 0xFF && isspace(byte);
}

bool tracing() {
  // Trace lines quote the text being parsed, so they are held back while debuglog_secret_held()
  // returns true.
  return (x_debug & kXdebugExtractwDebug) != 0 && !debuglog_secret_held();
}

// Whether a word mode reads double-quoted words right now.
bool extended_in_force(int extended) {
  // Mode 1 reads quotes unconditionally, 2 follows the EXTRACTW switch and 3 the DWORD switch; 0
  // and other values take quotes as plain characters.
  switch (extended) {
    case 1:
      return true;
    case 2:
      return (x_debug & kXdebugExtractw) != 0;
    case 3:
      return (x_debug & kXdebugDword) != 0;
    default:
      return false;
  }
}

bool should_dequote(int dequote, int extended) {
  if (dequote == 1) return true;
  if (dequote == -1) return extended_in_force(extended);
  return false;
}

// Takes the quotes off one word, when its first and last characters are quotes of delims.
void dequote_simple(char **str, const char *delims) {
  char *word = *str;
  size_t len = strlen(word);
  // A lone quote would otherwise count as both the opening and the closing one.
  if (len < 2) return;
  char first = word[0];
  char last = word[len - 1];
  bool quoted;
  if (delims && delims[0] && !delims[1])
    quoted = first == delims[0] && last == delims[0];
  else
    quoted = delims && delims[0] && strchr(delims, first) && strchr(delims, last);
  if (!quoted) return;
  word[len - 1] = 0;
  *str = word + 1;
}

// The code point at pos and its length; a byte that is not UTF-8 counts as one character.
int32_t step_code_point(const char *pos, int *len) {
  int32_t cp = next_code_point2(pos, len, 0);
  // Stepping one byte keeps the callers' loops moving past bad input.
  if (cp == -1) *len = 1;
  return cp;
}

}  // namespace

// ---- Taking words off a list -------------------------------------------------------------------

char *universal_next_arg_count(char *str, char **rest, int count, int extended, int dequote,
                               const char *delims) {
  if (!str || !*str) return nullptr;
  if (tracing())
    yell(
        ">>>> universal_next_arg_count: Start: [%s], count [%d], extended [%d], dequote [%d], "
        "delims [%s]",
        str, count, extended, dequote, nonull(delims));

  while (word_space(*str)) str++;
  // Leading blanks are gone, so the word at str is word 0 and count steps land on the first word
  // left over.
  const char *next = real_move_to_abs_word(str, nullptr, count, extended, delims);
  *rest = str + (next - str);
  debuglog(">>>> universal_next_arg_count: real_move_to_abs_word: str [%s] *new_ptr [%s]", str,
           *rest);

  // With "foo  bar" and a count of 1, *rest is at offset 5 and the null goes to offset 4, leaving
  // "foo " for the trim below. When the list is used up, *rest is on the terminator and there is
  // nothing to cut.
  if (**rest && *rest > str) {
    (*rest)[-1] = 0;
    if (tracing()) yell(">>>> universal_next_arg_count: real_move_to_abs_word: snipped [%s]", str);
  } else if (tracing()) {
    yell(">>>> universal_next_arg_count: real_move_to_abs_word: not snipping");
  }

  char *arg = str;
  if (*arg) {
    remove_trailing_spaces(arg, 1);
    if (tracing()) yell(">>>> universal_next_arg_count: removed trailing spaces [%s]", arg);
  }

  if (should_dequote(dequote, extended)) {
    if (tracing())
      yell(">>>> universal_next_arg_count: dequoting - count [%d], extended [%d] delims [%s]",
           count, extended, nonull(delims));
    dequoter(&arg, count != 1, extended, delims);
  }
  if (tracing()) yell("<<<< universal_next_arg_count: End:   [%s] [%s]", arg, *rest);
  return arg;
}

// Without full, only the outer pair of quotes goes, whatever extended says, and *str moves past
// the opening one. With full, *str stays put and its text is rewritten: in mode 1 with the double
// quote as delims, "a b" "c" becomes a b c.
void dequoter(char **str, int full, int extended, const char *delims) {
  if (!str || !*str || !**str) return;
  if (!full) {
    dequote_simple(str, delims);
    return;
  }
  // Every word loses its quotes; the joined text is never longer than the original, so it can
  // be written back over it.
  std::string joined;
  char *rest = *str;
  while (char *word = universal_next_arg_count(rest, &rest, 1, extended, 0, delims)) {
    dequote_simple(&word, delims);
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  memcpy(*str, joined.c_str(), joined.size() + 1);
}

char *new_new_next_arg_count(char *str, char **rest, char *quote) {
  if (is_string_empty(str)) return nullptr;
  char *first = skip_spaces(str);
  static const char kSingle[] = "'";
  // The first non-blank character picks the one kind of quote this call honours; an unquoted word
  // reports the double quote.
  const char *delims = *first == '\'' ? kSingle : kDoubleQuote;
  *quote = delims[0];
  return universal_next_arg_count(str, rest, 1, 1, 1, delims);
}

// Takes the last word off the list: "a b c" returns "c" and leaves "a b". When that word starts
// the list, *str becomes null to show that nothing is left.
char *last_arg(char **str, int extended) {
  if (!str || !*str) return nullptr;
  char *list = *str;
  const char *cursor = list + strlen(list);
  move_word_rel(list, &cursor, -1, extended, kDoubleQuote);
  char *word = list + (cursor - list);
  if (word > list)
    word[-1] = 0;
  else
    *str = nullptr;
  dequoter(&word, 0, extended, kDoubleQuote);
  return word;
}

// Stores at most maxargs - 1 pointers into str and then a null, so a maxargs of 4 allows three
// arguments. Text behind the last one taken is dropped. A maxargs of 0 writes nothing, not even
// the null.
int split_args(char *str, char **to, int maxargs) {
  if (maxargs == 0) return 0;
  int argc = 0;
  char *cursor = str;
  while (cursor && argc < maxargs - 1) {
    while (word_space(*cursor)) cursor++;
    if (!*cursor) break;
    char *arg = nullptr;
    if (*cursor == '{' || *cursor == '(') {
      // Before the first argument the cursor may be at the very start of str, with no byte in
      // front of it to overwrite.
      if (argc > 0) cursor[-1] = 0;
      arg = next_expr_with_type(&cursor, *cursor);
    }
    // An opening bracket that never closes is an ordinary word, so the scan always moves on.
    if (!arg) arg = universal_next_arg_count(cursor, &cursor, 1, 1, 1, kDoubleQuote);
    if (!arg) break;
    to[argc++] = arg;
  }
  to[argc] = nullptr;
  return argc;
}

// Counts first, in the same mode as the cutting below, so the array has exactly one entry per
// word. The entries point into str; only the array is allocated.
int split_wordlist(char *str, char ***array, int extended) {
  int count = count_words(str, extended, kDoubleQuote);
  if (count == 0) {
    *array = nullptr;
    return 0;
  }
  *array = static_cast<char **>(new_malloc(sizeof(char *) * count));
  char *rest = str;
  for (int i = 0; i < count; i++) {
    char *word = universal_next_arg_count(rest, &rest, 1, extended, -1, kDoubleQuote);
    (*array)[i] = word ? word : endstr(rest);
  }
  return count;
}

// Joins the non-empty words, quoting where the mode asks for it: a b and c give "a b" c in mode 1.
// Frees the array but not the words, and returns null when there was nothing to join.
char *unsplitw(char ***array, int howmany, int extended) {
  if (!array || !*array) return nullptr;
  if (howmany > 0 && !(*array)[0]) return nullptr;
  char *result = nullptr;
  for (int i = 0; i < howmany; i++) {
    const char *word = (*array)[i];
    if (word && *word) malloc_strcat_word(&result, " ", word, extended);
  }
  new_free(array);
  return result;
}

int new_split_string(char *str, char ***array, int delimiter) {
  int count = 0;
  for (const char *pos = str; *pos;) {
    int len;
    if (step_code_point(pos, &len) == delimiter) count++;
    pos += len;
  }

  int parts = count + 1;
  *array = static_cast<char **>(new_malloc(sizeof(char *) * parts));
  // The last entry keeps this null when the text ends in a delimiter: "a," gives "a" and null,
  // while "a,,b" gives "a", "" and "b".
  for (int i = 0; i < parts; i++) (*array)[i] = nullptr;

  int stored = 0;
  char *part = str;
  for (char *pos = str; *pos;) {
    int len;
    int32_t cp = step_code_point(pos, &len);
    if (cp == delimiter) {
      if (stored >= parts - 1) {
        privileged_yell(
            "Warning: new_split_string() thought that string had %d parts, but there appear to "
            "be more.",
            parts);
        return 0;
      }
      *pos = 0;
      (*array)[stored++] = part;
      part = pos + len;
    }
    // len was measured before the null went in, so a delimiter of several bytes is stepped over
    // whole.
    pos += len;
  }
  if (*part) (*array)[stored] = part;
  return parts;
}

// ---- Comma and delimiter lists -----------------------------------------------------------------

char *next_in_div_list(char *str, char **rest, int delimiter) {
  // Empty elements come back as "" and blanks are kept. The result is never null, so callers must
  // stop when *rest reaches the terminator.
  char *pos = str;
  while (*pos) {
    int len;
    int32_t cp = step_code_point(pos, &len);
    if (cp == delimiter) {
      *pos = 0;
      *rest = pos + len;
      return str;
    }
    pos += len;
  }
  *rest = pos;
  return str;
}

char *next_in_comma_list(char *str, char **rest) {
  return next_in_div_list(str, rest, ',');
}

// Rebuilds the list without the elements that equal what, ignoring case. Empty elements go too,
// even when nothing matches: removing "b" from "a,,B,c" leaves "a,c".
int remove_from_comma_list(char *str, const char *what) {
  if (!str) return 0;
  std::string kept;
  int removed = 0;
  char *rest = str;
  while (*rest) {
    char *element = next_in_comma_list(rest, &rest);
    if (!*element) continue;
    if (!my_stricmp(element, what)) {
      removed = 1;
      continue;
    }
    if (!kept.empty()) kept += ',';
    kept += element;
  }
  // Elements are only dropped, so the new list fits in the old buffer.
  memcpy(str, kept.c_str(), kept.size() + 1);
  return removed;
}

// ---- Growing word lists ------------------------------------------------------------------------

char *really_malloc_strcat_wordlist(char **list, const char *word_delim, const char *words,
                                    const char *file, int line) {
  if (!list) return nullptr;
  if (!words || !*words) return *list;
  if (*list && **list && word_delim) really_malloc_strcat(list, word_delim, file, line);
  return really_malloc_strcat(list, words, file, line);
}

char *really_malloc_strcat_word(char **list, const char *word_delim, const char *word, int extended,
                                const char *file, int line) {
  if (!extended_in_force(extended))
    return really_malloc_strcat_wordlist(list, word_delim, word, file, line);
  if (!list) return nullptr;
  if (!word || !*word) return *list;
  if (*list && **list && word_delim) really_malloc_strcat(list, word_delim, file, line);
  // Only a word that contains a delimiter character needs quotes to stay one word.
  if (!word_delim || !strpbrk(word, word_delim))
    return really_malloc_strcat(list, word, file, line);

  // At worst every character gains a backslash; the rest is room for the terminator.
  size_t size = 2 * strlen(word) + 2;
  std::string escaped(size, '\0');
  escape_chars(word, kDoubleQuote, escaped.data(), size);
  // c_str() cuts the copy at its terminator; the padding nulls behind it would otherwise hide the
  // closing quote.
  std::string quoted = "\"" + std::string(escaped.c_str()) + "\"";
  return really_malloc_strcat(list, quoted.c_str(), file, line);
}

char *really_malloc_strcat_ues(char **dest, const char *src, const char *special, const char *file,
                               int line) {
  if (!src || !*src) {
    if (!*dest) really_malloc_strcat(dest, "", file, line);
    return *dest;
  }
  // A null special copies the text as it is, an empty one resolves every escape, and any other
  // resolves just the listed characters: with "$", a\$b\c becomes a$b\c.
  if (!special) return really_malloc_strcat(dest, src, file, line);

  std::string out;
  for (const char *pos = src; *pos; pos++) {
    if (*pos != '\\') {
      out += *pos;
      continue;
    }
    // The end of the text must be ruled out before strchr, which would find the terminator in any
    // set.
    char next = pos[1];
    if (!next) {
      // A backslash that ends the text is kept unless every escape is being resolved.
      if (*special) out += '\\';
      break;
    }
    if (strchr("0npr", next)) {
      out += '\x10';
      pos++;
    } else if (!*special || strchr(special, next)) {
      out += next;
      pos++;
    } else {
      out += '\\';
    }
  }
  return really_malloc_strcat(dest, out.c_str(), file, line);
}

// ---- Escaping and scanning ---------------------------------------------------------------------

size_t escape_chars(const char *input, const char *stuff, char *output, size_t size) {
  // Returns the length the full result needs, without its terminator; a value of size or more
  // means the output was cut.
  if (!input || !output || size == 0) return 0;
  if (!stuff) stuff = "";
  bool all = stuff[0] == '*';
  size_t needed = 0;
  size_t written = 0;
  // Writes one byte while there is room for it and the terminator; counts it either way.
  auto put = [&](char c, size_t room_needed) {
    if (size - 1 - written >= room_needed) output[written++] = c;
    needed++;
  };

  for (const char *pos = input; *pos; pos++) {
    auto byte = static_cast<unsigned char>(*pos);
    if (byte >= 128) {
      put(*pos, 1);
      continue;
    }
    if (all && strchr("{[(", *pos)) {
      char close = *pos == '{' ? '}' : *pos == '[' ? ']' : ')';
      ssize_t offset = MatchingBracket(pos + 1, *pos, close);
      if (offset >= 0) {
        for (const char *group = pos; group <= pos + 1 + offset; group++) put(*group, 1);
        // Stops on the closing bracket; the loop's own step moves past it.
        pos += 1 + offset;
        continue;
      }
    }
    bool escape = all ? !isalnum(byte) : strchr(stuff, *pos) != nullptr;
    if (escape) put(*pos == '$' ? '$' : '\\', 2);
    put(*pos, 1);
  }
  output[written] = 0;
  return needed;
}

// start lies just behind the opening bracket, and the result is the closing one's offset from
// there: "a[b]c]d" gives 5. Callers add 1 to count from the opening bracket.
ssize_t MatchingBracket(const char *start, int left, int right) {
  if (left == '(') right = ')';
  if (left == '[') right = ']';
  int depth = 1;
  for (const char *pos = start; *pos; pos++) {
    if (*pos == '\\') {
      // A backslash at the very end escapes nothing and ends the search.
      if (!pos[1]) return -1;
      pos++;
    } else if (*pos == right) {
      if (--depth == 0) return pos - start;
    } else if (*pos == left) {
      depth++;
    }
  }
  return -1;
}

ssize_t findchar_honor_escapes(const char *str, int c) {
  for (const char *pos = str; *pos; pos++) {
    // Tested before the escape, so a backslash can itself be searched for. For a comma, "a\,b,c"
    // gives 4.
    if (*pos == c) return pos - str;
    if (*pos == '\\' && pos[1]) pos++;
  }
  return -1;
}

// Returns the place behind the name, its subscripts and, for an rvalue, one argument list:
// foo[a](b) x stops at the blank. *call is only ever set to 1, so the caller must clear it first.
char *after_expando(char *start, int lvalue, int *call) {
  const char *kind = lvalue ? "lvalue" : "rvalue";
  char *pos = start;
  if (*pos == ':') pos++;
  if (*pos == ':') pos++;
  while (isalnum(static_cast<unsigned char>(*pos)) || *pos == '_' || *pos == '.') pos++;

  while (*pos == '[') {
    ssize_t offset = MatchingBracket(pos + 1, '[', ']');
    // When nesting does not balance, as in x[a[b], the first closing bracket is taken instead.
    char *close = offset >= 0 ? pos + 1 + offset : strchr(pos + 1, ']');
    if (!close) {
      report_once(yell, "Unmatched bracket in %s (%s)", kind, start);
      return endstr(start);
    }
    pos = close + 1;
  }

  if (!lvalue && *pos == '(') {
    ssize_t offset = MatchingBracket(pos + 1, '(', ')');
    char *close = offset >= 0 ? pos + 1 + offset : strchr(pos + 1, ')');
    if (!close) {
      report_once(yell, "Unmatched paren in %s (%s)", kind, start);
      return endstr(start);
    }
    pos = close + 1;
    *call = 1;
  }

  if (pos == start && !lvalue && *pos && strchr("$,.:;", *pos)) pos++;
  return pos;
}

// Turns foo[a][b] into FOO.A.B, in an allocated string the caller frees. Null args leave
// subscripts unexpanded; an unclosed one runs to the end of the name.
char *remove_brackets(const char *name, const char *args) {
  std::string result = name;
  size_t from = 0;
  for (size_t open; (open = result.find('[', from)) != std::string::npos;) {
    ssize_t offset = MatchingBracket(result.c_str() + open + 1, '[', ']');
    size_t close = offset >= 0 ? open + 1 + offset : result.size();
    std::string subscript = result.substr(open + 1, close - open - 1);
    if (args) {
      // The name may itself be a value expanded once already (an expression's operand): the
      // subscript is expanded again within the budget such expansions share.
      char *expanded = expand_again(subscript.c_str(), args);
      subscript = nonull(expanded);
      new_free(&expanded);
    }
    std::string tail = close < result.size() ? result.substr(close + 1) : "";
    result = result.substr(0, open) + "." + subscript;
    // Scanning goes on behind the expansion, so text it produced is never taken as a subscript.
    from = result.size();
    result += tail;
  }
  char *copy = malloc_strcdup(1, result.c_str());
  upper(copy);
  return copy;
}

BracketFreeName::BracketFreeName(const char *name, const char *args) {
  size_t length = strcspn(name, "[");
  // A short name without brackets needs no allocation; the length test leaves room for the
  // terminator.
  if (name[length] || length >= sizeof inline_text) {
    text = remove_brackets(name, args);
    return;
  }
  memcpy(inline_text, name, length + 1);
  text = upper(inline_text);
}

BracketFreeName::~BracketFreeName() {
  // text points at inline_text unless remove_brackets allocated it, so this comparison decides
  // ownership.
  if (text != inline_text) new_free(&text);
}

// Moves the range from..to, end excluded, into *cut and closes the gap: 1 to 3 of "abcdef" gives
// "bc" and leaves "adef". An empty range changes neither. A large enough *cut is reused.
void strext2(char **cut, char *buffer, size_t from, size_t to) {
  size_t len = strlen(buffer);
  if (from >= to || from >= len) return;
  size_t stop = to < len ? to : len;
  size_t count = stop - from;
  if (!*cut || alloc_size(*cut) < static_cast<int32_t>(count + 1)) new_realloc(cut, count + 1);
  memcpy(*cut, buffer + from, count);
  (*cut)[count] = 0;
  memmove(buffer + from, buffer + stop, len - stop + 1);
}
