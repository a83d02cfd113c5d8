// The debug and behaviour switches, the XDEBUG command and $xdebug().
#include "xdebug.h"

#include <cstring>
#include <string>

#include "compare.h"
#include "dstring.h"
#include "output.h"
#include "statement.h"
#include "wildcard.h"
#include "words.h"

// Holds the global switch bits and the table that names them. The XDEBUG command changes bits by
// name prefix, for good or just while a block in braces runs, and $xdebug() lists the rows whose
// names match its patterns with their present state. Code elsewhere tests x_debug directly, so a
// change counts from the next test on.
uint32_t x_debug = 0;

namespace {

struct XdebugOption {
  const char *name;
  uint32_t bits;  // 0: accepted, changes nothing
};

// Prefix matching takes the first row that a word begins, so the order is part of the language.
// clang-format off
constexpr XdebugOption xdebug_options[] = {
    {"LOCAL_VARS", kXdebugLocalVars},
    {"ALIAS", 0},
    {"CHANNELS", kXdebugChannels},
    {"CTCPS", kXdebugCtcps},
    {"DCC_SEARCH", kXdebugDccSearch},
    {"OUTBOUND", kXdebugOutbound},
    {"INBOUND", kXdebugInbound},
    {"DCC_XMIT", kXdebugDccXmit},
    {"WAITS", kXdebugWaits},
    {"MEMORY", 0},
    {"SERVER_CONNECT", kXdebugServerConnect},
    {"CRASH", kXdebugCrash},
    {"NO_COLOR", kXdebugNoColor},
    {"NOTIFY", kXdebugNotify},
    {"REGEX", kXdebugRegex},
    {"REGEX_DEBUG", kXdebugRegexDebug},
    {"BROKEN_CLOCK", kXdebugBrokenClock},
    {"UNKNOWN", kXdebugUnknown},
    {"BOLD_HELPER", 0},
    {"NEW_MATH", 0},
    {"NEW_MATH_DEBUG", kXdebugNewMathDebug},
    {"AUTOKEY", 0},
    {"EXTRACTW", kXdebugExtractw},
    {"SLASH_HACK", kXdebugSlashHack},
    {"LASTLOG", kXdebugLastlog},
    {"SSL", kXdebugSsl},
    {"EXTRACTW_DEBUG", kXdebugExtractwDebug},
    {"MESSAGE_FROM", kXdebugMessageFrom},
    {"WHO_QUEUE", kXdebugWhoQueue},
    {"OLD_MATH", 0},
    {"UNICODE", kXdebugUnicode},
    {"DWORD", kXdebugDword},
    {"RECODE", kXdebugRecode},
    {"SEQUENCE_POINTS", kXdebugSequencePoints},
    {"ALL", 0xFFFFFFFF},
};
// clang-format on

void xdebug_usage() {
  std::string names;
  for (const XdebugOption &option : xdebug_options) {
    if (!names.empty()) names += ", ";
    names += option.name;
  }
  say("Usage: XDEBUG [-][+]%s", names.c_str());
}

// Case matters here, so the caller upper-cases the word first. "NO" finds NO_COLOR, which stands
// before NOTIFY; "NOT" is needed for the latter.
const XdebugOption *find_xdebug_option(const char *word) {
  size_t len = strlen(word);
  for (const XdebugOption &option : xdebug_options) {
    if (strncmp(option.name, word, len) == 0) return &option;
  }
  return nullptr;
}

}  // namespace

void xdebugcmd(const char *, char *args, const char *subargs) {
  char *rest = skip_spaces(args);
  if (rest == nullptr || *rest == 0) {
    xdebug_usage();
    return;
  }
  // Taken before the first switch changes, so that a block can be followed by a full restore.
  uint32_t saved = x_debug;
  while (rest != nullptr && *rest != 0 && *rest != '{') {
    char *word = universal_next_arg_count(rest, &rest, 1, 0, 0, "\"");
    if (word == nullptr) break;
    rest = skip_spaces(rest);
    upper(word);
    bool clear = false;
    if (*word == '-') {
      clear = true;
      word++;
    } else if (*word == '+') {
      word++;
    }
    const XdebugOption *option = find_xdebug_option(word);
    if (option == nullptr) {
      // An unknown word is reported and the remaining ones still apply.
      say("Unrecognized XDEBUG option '%s'", word);
    } else if (clear) {
      // Words act from left to right: "-ALL +REGEX" leaves REGEX as the only bit set.
      x_debug &= ~option->bits;
    } else {
      x_debug |= option->bits;
    }
  }
  if (rest != nullptr && *rest == '{') {
    runcmds(rest, subargs != nullptr ? subargs : "");
    // The whole value goes back, which also undoes switches changed by the commands in the block.
    // Without a block the new settings stay.
    x_debug = saved;
  }
}

char *function_xdebug(char *input) {
  char *result = nullptr;
  char *rest = input;
  char star[] = "*";
  char *pattern = universal_next_arg_count(rest, &rest, 1, 3, -1, "\"");
  // No patterns means list everything.
  if (pattern == nullptr) pattern = star;
  for (; pattern != nullptr; pattern = universal_next_arg_count(rest, &rest, 1, 3, -1, "\"")) {
    for (const XdebugOption &option : xdebug_options) {
      // ALL is left out because it would show "+" as soon as a single bit was set. Rows without
      // bits show "-", and a name matched by two patterns appears twice.
      if (strcmp(option.name, "ALL") == 0 || !wild_match(pattern, option.name)) continue;
      std::string entry = (x_debug & option.bits) ? "+" : "-";
      entry += option.name;
      malloc_strcat_word(&result, " ", entry.c_str(), 0);
    }
    if (rest == nullptr) break;
  }
  // No match yields an allocated empty string, not null.
  if (result == nullptr) malloc_strcpy(&result, "");
  return result;
}
