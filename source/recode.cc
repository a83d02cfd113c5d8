// Character-set recoding: the rule table, choosing a rule for a message, the converters, ENCODING
// and $encodingctl(), and the locale's case maps.
#include "recode.h"

#include <langinfo.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alloc.h"
#include "channels.h"
#include "compare.h"
#include "cp437.h"
#include "dstring.h"
#include "output.h"
#include "panic.h"
#include "server.h"
#include "version.h"
#include "words.h"
#include "xdebug.h"

namespace {

// The C runtime's maps take unsigned byte values, while a char from the text may arrive sign
// extended; map the byte and hand it back in the form it came in.
int map_byte(int codepoint, int (*map)(int)) {
  // For example, in a Latin-1 locale a sign-extended 0xE9 arrives as -23, is mapped as 233 to 201
  // and goes back as -55. Values of 128 and more are returned unchanged, since they are no longer
  // single bytes from the text.
  if (codepoint >= 0 && codepoint < 128) return map(codepoint);
  if (codepoint >= -128 && codepoint < 0)
    return static_cast<signed char>(map(static_cast<unsigned char>(codepoint)));
  return codepoint;
}

const iconv_t kNoHandle = reinterpret_cast<iconv_t>(0);    // not made yet
// A failed open is remembered with this value, so the error is reported once and not for each
// message; close_converters puts the handle back to kNoHandle, which allows a new attempt.
const iconv_t kBadHandle = reinterpret_cast<iconv_t>(-1);  // could not be made

// A rule owns target, encoding, target_copy, si_text and both converters, and free_rule releases
// them together. The part pointers only look into target_copy, so they must not be freed and are
// void once it is. target itself stays uncut, because rules are looked up by it.
struct RecodeRule {
  char *target;
  char *encoding;
  char *target_copy;  // split in place into the two parts
  char *server_part;  // into target_copy; null when absent
  char *target_part;  // into target_copy; null when absent
  ServerInfo si;      // server_part parsed, for matching
  char *si_text;      // the text si's fields point into (parsing cuts it up)
  iconv_t inbound_handle;
  iconv_t outbound_handle;
  int magic;     // 1: a fallback rule, never removed, target not parsed
  int source;    // 1 from the locale, 2 default, 3 set by the user
  bool is_utf8;  // encoding names UTF-8: decided when it is set, not for every character
};

constexpr int kMaxRules = 128;
// init_recodings fills these three slots with the fallback rules. As those cannot be removed, the
// slots keep their meaning and rules made by the user land from slot 3 upwards.
constexpr int kConsoleRule = 0;
constexpr int kScriptsRule = 1;
constexpr int kIrcRule = 2;

// The table owns its rules and may have gaps, as a removed rule leaves a null slot that
// first_empty_slot hands out again. Each loop over it has to test for null.
RecodeRule *recode_rules[kMaxRules];

void recode_trace(const char *format, ...) __attribute__((format(printf, 1, 2)));
void recode_trace(const char *format, ...) {
  if (!(x_debug & kXdebugRecode)) return;
  char line[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The finished text goes through "%s" so that a percent sign from a message or target is not
  // read as a format. Longer traces are cut to fit line.
  yell("%s", line);
}

const char *or_null(const char *text) {
  return text ? text : "(null)";
}

bool handle_ok(iconv_t cd) {
  return cd != kNoHandle && cd != kBadHandle;
}

void close_handle(iconv_t *cd) {
  if (handle_ok(*cd)) iconv_close(*cd);
  *cd = kNoHandle;
}

void close_converters(RecodeRule *rule) {
  close_handle(&rule->inbound_handle);
  close_handle(&rule->outbound_handle);
}

bool all_digits(const char *text) {
  if (!*text) return false;
  for (; *text; text++)
    if (!isdigit(static_cast<unsigned char>(*text))) return false;
  return true;
}

// "irc.example.net/#chan" is a server and a target; "5" (a refnum) or "irc.example.net" a server
// alone; "#chan" or "nick" a target alone.
void parse_rule_target(RecodeRule *rule) {
  malloc_strcpy(&rule->target_copy, rule->target);
  char *copy = rule->target_copy;
  char *slash;
  // The tests run from the most definite form to the loosest: digits first, then a slash, then a
  // dot. "irc.example.net/#chan" holds a dot too, so testing for the dot first would take all of
  // it for a server.
  if (all_digits(copy)) {
    rule->server_part = copy;
  } else if ((slash = strchr(copy, '/'))) {
    *slash = 0;
    rule->server_part = copy;
    rule->target_part = slash + 1;
  } else if (strchr(copy, '.')) {
    rule->server_part = copy;
  } else {
    rule->target_part = copy;
  }
  // An empty half counts as absent: "/#chan" is a rule for the channel on any server, and
  // "irc.example.net/" one for the whole server.
  if (rule->server_part && !*rule->server_part) rule->server_part = nullptr;
  if (rule->target_part && !*rule->target_part) rule->target_part = nullptr;
  if (rule->server_part) {
    malloc_strcpy(&rule->si_text, rule->server_part);
    str_to_serverinfo(rule->si_text, &rule->si);
  }
  recode_trace("Server part [%s], target part [%s]", or_null(rule->server_part),
               or_null(rule->target_part));
}

RecodeRule *new_rule(const char *target, const char *encoding, int source, int magic) {
  auto *rule = static_cast<RecodeRule *>(new_malloc(sizeof(RecodeRule)));
  // The zeroes matter for the malloc_strcpy calls and for free_rule, which would otherwise find
  // stray pointers in fields that were not set.
  memset(rule, 0, sizeof *rule);
  clear_serverinfo(&rule->si);
  malloc_strcpy(&rule->target, target);
  malloc_strcpy(&rule->encoding, encoding);
  // Decided by the spelling "UTF-8", in upper or lower case, and kept in step by
  // set_rule_encoding, the other place that changes encoding.
  rule->is_utf8 = !my_stricmp(encoding, "UTF-8");
  rule->inbound_handle = kNoHandle;
  rule->outbound_handle = kNoHandle;
  rule->magic = magic;
  rule->source = source;
  // A fallback rule keeps both parts null, so "console" or "scripts" is not mistaken for a nick to
  // match against.
  if (!magic) parse_rule_target(rule);
  return rule;
}

void free_rule(RecodeRule **slot) {
  RecodeRule *rule = *slot;
  if (!rule) return;
  close_converters(rule);
  new_free(&rule->target);
  new_free(&rule->encoding);
  new_free(&rule->target_copy);
  new_free(&rule->si_text);
  new_free(&rule);
  *slot = nullptr;
}

int find_rule_slot(const char *target) {
  for (int i = 0; i < kMaxRules; i++)
    if (recode_rules[i] && !my_stricmp(recode_rules[i]->target, target)) return i;
  return -1;
}

int first_empty_slot() {
  for (int i = 0; i < kMaxRules; i++)
    if (!recode_rules[i]) return i;
  return -1;
}

void set_rule_encoding(RecodeRule *rule, const char *encoding) {
  malloc_strcpy(&rule->encoding, encoding);
  rule->is_utf8 = !my_stricmp(encoding, "UTF-8");
  rule->source = 3;
  // The open converters still belong to the old encoding; once closed, they are made again for the
  // new one on their next use.
  close_converters(rule);
}

// Updates the rule for target or makes one in the first empty slot; the slot, or -1 when full.
int put_rule(const char *target, const char *encoding) {
  // The lookup covers the fallback rules as well, so setting "console" changes slot 0 in place and
  // no second rule of that name appears.
  int slot = find_rule_slot(target);
  if (slot >= 0) {
    set_rule_encoding(recode_rules[slot], encoding);
    return slot;
  }
  if ((slot = first_empty_slot()) < 0) return -1;
  recode_rules[slot] = new_rule(target, encoding, 3, 0);
  return slot;
}

const char *source_text(int slot) {
  int source = recode_rules[slot]->source;
  if (source == 3) return "(Set by user)";
  if (source == 1) return "(From locale)";
  if (source == 2)
    return slot == kConsoleRule ? "(Hardcoded default because your locale couldn't be found)"
                                : "(Default value)";
  return "";
}

// Opens the converter on first use and keeps it in the rule, which remains its owner. The result
// may be kBadHandle, so callers test it with handle_ok.
iconv_t inbound_converter(RecodeRule *rule) {
  if (rule->inbound_handle == kNoHandle) {
    rule->inbound_handle = iconv_open("UTF-8", rule->encoding);
    if (rule->inbound_handle == kBadHandle)
      yell("The inbound encoding %s is not valid", rule->encoding);
  }
  return rule->inbound_handle;
}

iconv_t outbound_converter(RecodeRule *rule) {
  if (rule->outbound_handle == kNoHandle) {
    // The suffix asks iconv for a near equivalent where the encoding lacks a character. If iconv
    // refuses the name with the suffix, the plain name is tried before the encoding is given up.
    std::string translit = std::string(rule->encoding) + "//TRANSLIT";
    rule->outbound_handle = iconv_open(translit.c_str(), "UTF-8");
    if (rule->outbound_handle == kBadHandle)
      rule->outbound_handle = iconv_open(rule->encoding, "UTF-8");
    if (rule->outbound_handle == kBadHandle)
      yell("The outbound encoding %s is not valid", rule->encoding);
  }
  return rule->outbound_handle;
}

bool is_irc_rule(const RecodeRule *rule) {
  return rule->magic && !my_stricmp(rule->target, "irc");
}

// Whether the rule applies to the message; traces the reason either way.
bool rule_applies(const RecodeRule *rule, const char *from, const char *to, int server) {
  // This rule takes each inbound message, whatever its server and target, which makes it the last
  // resort there.
  if (from && is_irc_rule(rule)) {
    recode_trace("__ irc magic rule works for inbound msg");
    return true;
  }
  if (rule->server_part) {
    if (!serverinfo_matches_servref(const_cast<ServerInfo *>(&rule->si), server)) {
      recode_trace("<< Server part does not match expectations for %d", server);
      return false;
    }
    recode_trace("-- Server part is acceptable");
  }
  // Rules with neither part, the console and scripts ones among them, also pass here; it is their
  // score that keeps them from being chosen.
  if (!rule->target_part) {
    recode_trace("__ No target part -- ok");
    return true;
  }
  if (!from) {
    if (to && !my_stricmp(rule->target_part, to)) {
      recode_trace("__ Outbound message - Target matches sender -- ok");
      return true;
    }
    recode_trace("<< Outbound message - Target [%s] does not match sender [%s]", rule->target_part,
                 or_null(to));
    return false;
  }
  // An inbound message fits by recipient or by sender, so a rule for a nick covers what that nick
  // says in a channel as well as in private.
  if (to && !my_stricmp(rule->target_part, to)) {
    recode_trace("__ Inbound message - Target matches recipient -- ok");
    return true;
  }
  if (!my_stricmp(rule->target_part, from)) {
    recode_trace("__ inbound message - target matches sender -- ok");
    return true;
  }
  recode_trace("<< Inbound message - not applicable");
  return false;
}

// The more specific a rule, the higher: a nick beats a channel, a server part adds to either.
int rule_score(const RecodeRule *rule, bool inbound) {
  bool server = rule->server_part != nullptr;
  const char *target = rule->target_part;
  // For a message to #chan on server 5, the rules "5/#chan", "#chan" and "5" score 40, 30 and 20,
  // so the first wins.
  if (target && !is_channel(target)) return server ? 60 : 50;
  if (target) return server ? 40 : 30;
  if (server) return 20;
  if (inbound && is_irc_rule(rule)) return 10;
  // Below the starting best score of 0, so a rule that ends here cannot win. This covers console
  // and scripts, and the irc rule for outbound messages.
  return -100;
}

// The rule that fits a message best (from is null for outbound messages); null outbound when
// none does. With handle, the winner's converter for the direction is made and stored there.
RecodeRule *decide_encoding(const char *from, const char *to, int server, iconv_t *handle) {
  bool inbound = from != nullptr;
  int best = -1;
  int best_score = 0;
  for (int i = 0; i < kMaxRules; i++) {
    RecodeRule *rule = recode_rules[i];
    if (!rule) continue;
    recode_trace(">> Considering rule %d: %s", i, rule->target);
    if (!rule->target) {
      recode_trace("<< Rule has no target.");
      continue;
    }
    recode_trace("-- Server part [%s], target part [%s]", or_null(rule->server_part),
                 or_null(rule->target_part));
    if (!rule_applies(rule, from, to, server)) continue;
    int score = rule_score(rule, inbound);
    recode_trace("++ Rule %d has score %d", i, score);
    // Only a higher score replaces the best so far, so among equals the rule in the lowest slot
    // wins.
    if (score > best_score) {
      best = i;
      best_score = score;
      recode_trace("!! This is the best rule so far");
    }
    recode_trace("<< Done evaluating rule %d: %s", i, rule->target);
  }
  if (best < 0) {
    // The irc rule applies to each inbound message with score 10 and cannot be removed, so getting
    // here means that the table is not set up. init_recodings has to run before the first inbound
    // message.
    if (inbound) panic(1, "Did not find a recode rule for %d/%s/%s", server, from, or_null(to));
    recode_trace("// I decided there was no winner - UTF-8 it is");
    return nullptr;
  }
  RecodeRule *winner = recode_rules[best];
  recode_trace("// The winning rule was %d, %s, %s", best, winner->target, winner->encoding);
  // A caller that only wants to know the rule passes null and no converter is opened. The stored
  // handle may be kBadHandle and stays the property of the rule.
  if (handle) *handle = inbound ? inbound_converter(winner) : outbound_converter(winner);
  return winner;
}

bool valid_utf8(const char *message) {
  // The check takes a writable buffer, so it gets a copy, terminating NUL included, and the
  // message stays untouched.
  std::vector<char> copy(message, message + strlen(message) + 1);
  return invalid_utf8str(copy.data()) == 0;
}

// Writes what brings the converter back to its initial shift state (ISO-2022-JP's "ESC ( B").
void flush_shift_state(iconv_t cd, std::string *out) {
  char chunk[64];
  char *at = chunk;
  size_t room = sizeof chunk;
  // Called without input, iconv writes the closing sequence and also resets its own state, so the
  // next character that needs a shift writes its escape again. For encodings without shift states
  // nothing is appended.
  if (iconv(cd, nullptr, nullptr, &at, &room) != static_cast<size_t>(-1))
    out->append(chunk, static_cast<size_t>(at - chunk));
}

// Converts the whole input into a new client block (*result) and returns its length. A byte that
// cannot be converted (or a sequence cut off at the end) becomes '?', written in the initial
// shift state so that it reads as ASCII: it is never lost without a trace.
size_t convert_all(iconv_t cd, char *input, size_t length, char **result) {
  std::string out;
  char chunk[512];
  char *in = input;
  size_t in_left = length;
  while (in_left) {
    char *at = chunk;
    size_t room = sizeof chunk;
    size_t status = iconv(cd, &in, &in_left, &at, &room);
    // errno is saved before the append, which may allocate memory and change it.
    int error = errno;
    out.append(chunk, static_cast<size_t>(at - chunk));
    // E2BIG only means that the chunk is full: its contents are already in out, and the next round
    // goes on from where in now points.
    if (status != static_cast<size_t>(-1) || error == E2BIG) continue;
    if (error != EILSEQ && error != EINVAL) break;
    flush_shift_state(cd, &out);
    out.push_back('?');
    in++;
    in_left--;
  }
  flush_shift_state(cd, &out);
  *result = static_cast<char *>(new_malloc(static_cast<uint32_t>(out.size() + 1)));
  // The copy goes by length, since the converted text may contain zero bytes. The NUL set behind
  // it is not part of the returned length.
  memcpy(*result, out.data(), out.size());
  (*result)[out.size()] = 0;
  return out.size();
}

}  // namespace

// ---- Case maps ----------------------------------------------------------------------------------

int mkupper_l(int codepoint) {
  return map_byte(codepoint, ::toupper);
}

int mklower_l(int codepoint) {
  return map_byte(codepoint, ::tolower);
}

// newlocale(3) exists here, and the case maps use the C runtime's current locale, so there is
// nothing to make and nothing to warn about.
void create_utf8_locale() {}

// ---- The rules ----------------------------------------------------------------------------------

int sanity_check_encoding(const char *name, int verbose) {
  // UTF-8 needs no converter, and the byte test below would misjudge it: there a byte of 128 or
  // more does not form a character by itself.
  if (!my_stricmp(name, "UTF-8")) return 0;
  iconv_t to_it = iconv_open(name, "UTF-8");
  if (to_it == kBadHandle) {
    if (verbose) {
      say("Unfortunately, the encoding %s does not appear to be supported by your system", name);
      say("Possible causes:");
      say(" 1. It might be mis-spelled");
      say(" 2. It is not available on your system");
    }
    return -1;
  }
  iconv_close(to_it);
  iconv_t from_it = iconv_open("UTF-8", name);
  if (from_it == kBadHandle) {
    if (verbose)
      say("Unfortunately, your system does not know how to convert the encoding %s to UTF-8", name);
    return -2;
  }
  int rejected = 0;
  for (int byte = 32; byte <= 254; byte++) {
    char in_byte = static_cast<char>(byte);
    char out_bytes[16];
    char *in = &in_byte;
    char *out = out_bytes;
    size_t in_left = 1;
    size_t out_left = sizeof out_bytes;
    // Each byte is tried from the initial state, so that one which left the converter in a shift
    // cannot change the verdict on the next.
    iconv(from_it, nullptr, nullptr, nullptr, nullptr);
    if (iconv(from_it, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1) &&
        (errno == EILSEQ || errno == EINVAL))
      rejected++;
  }
  iconv_close(from_it);
  // Of the 223 bytes tried, 23 may fail. Plain ASCII rejects the 127 bytes from 128 to 254 and so
  // gives -3.
  return rejected > 23 ? -3 : 0;
}

void init_recodings() {
  // Starting again drops the user's rules too, and closes their converters.
  for (RecodeRule *&rule : recode_rules) free_rule(&rule);

  // This reads the locale in force at the moment, so setlocale has to take effect before this
  // function is called. new_rule copies the name.
  const char *locale_set = nl_langinfo(CODESET);
  int console_source = 1;
  // -3 (lossy) is still usable; only a set iconv cannot convert at all is replaced.
  int locale_check = locale_set && *locale_set ? sanity_check_encoding(locale_set, 0) : -1;
  if (locale_check == -1 || locale_check == -2) {
    locale_set = "ISO-8859-1";
    console_source = 2;
  }

  // ISO-8859-1 is required because the irc rule rests on it, and without it the program ends here.
  // CP437 serves the scripts rule alone and can be replaced.
  bool have_latin1 = sanity_check_encoding("ISO-8859-1", 0) == 0;
  bool have_cp437 = sanity_check_encoding("CP437", 0) == 0;
  if (!have_latin1) {
    fputs("Help!  Your system doesn't have the ISO-8859-1 encoding\n", stderr);
    if (!have_cp437) fputs("Help!  Your system doesn't have the CP437 encoding\n", stderr);
    fprintf(stderr, "Version (%s)\n", irc_version);
    fputs(
        "The C library's iconv lacks encodings that this client needs to convert text.\n"
        "Install the character-set conversion modules of your C library and start again.\n",
        stderr);
    exit(1);
  }
  const char *scripts_set = "CP437";
  if (!have_cp437) {
    fputs("Help!  Your system doesn't have the CP437 encoding\n", stderr);
    scripts_set = "ISO8859-1";
  }
  recode_rules[kConsoleRule] = new_rule("console", locale_set, console_source, 1);
  recode_rules[kScriptsRule] = new_rule("scripts", scripts_set, 2, 1);
  recode_rules[kIrcRule] = new_rule("irc", "ISO-8859-1", 2, 1);
}

// Looks a rule up by its full target, not by the scoring used for messages. The encoding and the
// handles handed out still belong to the rule: the caller must not close them, and they are void
// once the rule is changed or removed.
const char *find_recoding(const char *target, iconv_t *inbound, iconv_t *outbound) {
  if (!target) return nullptr;
  int slot = find_rule_slot(target);
  if (slot < 0) return nullptr;
  RecodeRule *rule = recode_rules[slot];
  if (inbound) *inbound = inbound_converter(rule);
  if (outbound) *outbound = outbound_converter(rule);
  return rule->encoding;
}

// ---- Recoding messages --------------------------------------------------------------------------

const char *inbound_recode(const char *from, int server, const char *to, const char *message,
                           char **extra) {
  if (!message) return nullptr;
  // ISO-2022-JP is made of 7-bit bytes and therefore passes as valid UTF-8, so it needs its own
  // test to be recoded at all.
  if (valid_utf8(message) && !is_iso2022_jp(message)) {
    recode_trace("ib: This message is valid UTF-8, so it's fine.");
    return message;
  }
  if (!extra) {
    recode_trace("ib: I'd have recoded this, but extra == NULL, so I won't.");
    return message;
  }
  iconv_t cd = kNoHandle;
  // A server line has no sender of its own; "0" stands for the server.
  RecodeRule *rule = decide_encoding(from ? from : "0", to, server, &cd);
  if (!rule) {
    recode_trace(
        "ib: I couldn't figure out what encoding rule to use.  This is supposed to be "
        "impossible.");
    return message;
  }
  if (!handle_ok(cd)) {
    recode_trace("ib: The encoding rule didn't seem to have an iconv handle to use. strange ");
    return message;
  }
  recode_trace("ib: OK.  I'm recoding this message!");
  // Converting works on a copy, so message keeps its bytes. The result lives in *extra, which the
  // caller has to free; on the other paths message itself is returned and *extra is left alone.
  malloc_strcpy(extra, message);
  size_t bytes = strlen(*extra);
  recode_with_iconv_t(cd, extra, &bytes);
  return *extra;
}

const char *outbound_recode(const char *to, int server, const char *message, char **extra) {
  if (!message) return nullptr;
  // The warning does not stop the conversion: bytes that are not UTF-8 come out as '?'.
  if (!valid_utf8(message))
    yell(
        "WARNING - recoding outbound message, but it is not UTF8.  This will surely do the wrong "
        "thing.");
  if (!extra) {
    recode_trace("ob: extra == null, so i can't recode");
    return message;
  }
  iconv_t cd = kNoHandle;
  // Outbound messages have no fallback rule. Without a fitting one the text goes out as it is, in
  // UTF-8.
  if (!decide_encoding(nullptr, to, server, &cd)) {
    recode_trace("ob: I can't decide on an encoding, so i can't recode");
    return message;
  }
  if (!handle_ok(cd)) {
    recode_trace("ob: The encoding rule didn't give me an iconv to work with.");
    return message;
  }
  recode_trace("ob: Here we go, I'm recoding the ob message!");
  malloc_strcpy(extra, message);
  size_t bytes = strlen(*extra);
  recode_with_iconv_t(cd, extra, &bytes);
  return *extra;
}

bool console_is_utf8() {
  RecodeRule *console = recode_rules[kConsoleRule];
  // Before the rules exist the console counts as UTF-8, which also keeps ucs_to_console from using
  // a null rule.
  return !console || console->is_utf8;
}

// Writes one character for the console as a terminated string. It returns 0 on success and -1 on
// failure, in which case a non-null buffer of at least one byte holds "?" or, if there is room for
// the NUL alone, an empty string.
int ucs_to_console(int codepoint, char *deststr, int deststrsiz) {
  if (!deststr || deststrsiz < 1) return -1;
  auto question_mark = [&] {
    if (deststrsiz >= 2) {
      deststr[0] = '?';
      deststr[1] = 0;
    } else {
      deststr[0] = 0;
    }
    return -1;
  };
  if (codepoint < 0 || codepoint > 0x10FFFF) return question_mark();
  char utf8[8];
  int len = ucs_to_utf8(codepoint, utf8, sizeof utf8);
  if (console_is_utf8()) {
    // The NUL needs room as well: a two-byte character takes a buffer of at least three.
    if (deststrsiz <= len) return question_mark();
    memcpy(deststr, utf8, static_cast<size_t>(len) + 1);
    return 0;
  }
  iconv_t cd = outbound_converter(recode_rules[kConsoleRule]);
  if (!handle_ok(cd)) return question_mark();
  // The converter is shared with other uses of the console rule, so it is put into its initial
  // state before each character.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char *in = utf8;
  size_t in_left = static_cast<size_t>(len);
  char *out = deststr;
  // One byte is held back for the NUL. The second iconv call writes any closing shift sequence
  // into the same remaining room, so the string is complete by itself.
  size_t out_left = static_cast<size_t>(deststrsiz - 1);
  // On success this is the number of characters replaced by something that cannot be converted
  // back, which is 0 for an exact conversion.
  size_t irreversible = iconv(cd, &in, &in_left, &out, &out_left);
  if (irreversible == static_cast<size_t>(-1) ||
      iconv(cd, nullptr, nullptr, &out, &out_left) == static_cast<size_t>(-1))
    return question_mark();
  *out = 0;
  // //TRANSLIT writes its own '?' for a character it has no stand-in for: that is a failure too.
  if (irreversible && !strcmp(deststr, "?") && codepoint != '?') return -1;
  return 0;
}

// ---- Buffer conversions -------------------------------------------------------------------------

size_t recode_with_iconv(const char *from, const char *to, char **data, size_t *numbytes) {
  if (!numbytes || !*numbytes || !data || !*data || !from) return 0;
  if (!my_stricmp(from, "CP437_BUILTIN")) {
    char *utf8 = cp437_to_utf8(*data, *numbytes, numbytes);
    new_free(data);
    *data = utf8;
    return *numbytes;
  }
  // Without a target encoding the text is converted to UTF-8.
  if (!to) to = "UTF-8";
  iconv_t cd = iconv_open(to, from);
  if (cd == kBadHandle) {
    yell("Iconv_open %s/%s failed; %s", to, from, strerror(errno));
    return 0;
  }
  char *out = nullptr;
  size_t produced = convert_all(cd, *data, *numbytes, &out);
  iconv_close(cd);
  new_free(data);
  *data = out;
  *numbytes = produced;
  return produced;
}

// As recode_with_iconv, but with an open converter that stays open, and the new length includes a
// terminating NUL: "abc" with a length of 3 comes back with 4 if its bytes stay the same. Text
// that already ends in a counted NUL gets no second one.
size_t recode_with_iconv_t(iconv_t cd, char **data, size_t *numbytes) {
  if (!numbytes || !*numbytes || !data || !*data) return 0;
  // Rule converters are reused from message to message, so any shift state left from the last one
  // is cleared first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char *out = nullptr;
  size_t produced = convert_all(cd, *data, *numbytes, &out);
  // convert_all leaves room for a NUL behind the text.
  if (!produced || out[produced - 1] != 0) out[produced++] = 0;
  new_free(data);
  *data = out;
  *numbytes = produced;
  return produced;
}

// ---- ENCODING -----------------------------------------------------------------------------------

namespace {

char *next_word(char **input) {
  // The input is null once the words have run out, so callers can ask for several words in a row
  // and test them afterwards.
  if (!*input) return nullptr;
  return universal_next_arg_count(*input, input, 1, 1, -1, "\"");
}

void say_closing_line() {
  say("How a rule is chosen for a message is explained in the ENCODING documentation.");
}

void remove_rule(const char *target) {
  int slot = find_rule_slot(target);
  if (slot < 0) {
    say("There is no encoding for %s", target);
  } else if (recode_rules[slot]->magic) {
    say("You cannot remove a fallback rule");
  } else {
    // The message comes before the free because it prints the rule's own target.
    say("Removed encoding for %s", recode_rules[slot]->target);
    free_rule(&recode_rules[slot]);
  }
}

void set_encoding(const char *target, const char *name) {
  // The cases -1 and -2 leave the present rule untouched, while -3 warns and goes on to set the
  // encoding.
  switch (sanity_check_encoding(name, 1)) {
    case -1:
      say("/ENCODING: The encoding %s does not exist on your system.", name);
      say("   It might be mis-spelled, or just not available.");
      return;
    case -2:
      say("/ENCODING: The encoding %s cannot be converted to UTF-8 on your system.", name);
      say("   Unfortunately you can't use this encoding.");
      return;
    case -3:
      say("/ENCODING: The encoding %s exists, but a lot of code points do not convert to UTF-8.",
          name);
      say("   If you have trouble typing some letters, this is probably the reason.");
      break;
  }
  int slot = put_rule(target, name);
  if (slot < 0) {
    say("Sorry, no more room for recoding rules!");
    return;
  }
  // The names are printed from the rule, so a changed rule shows its target in the spelling it was
  // created with.
  say("Encoding for %s is now %s", recode_rules[slot]->target, recode_rules[slot]->encoding);
}

}  // namespace

void encoding(const char *, char *args, const char *) {
  char *target = next_word(&args);
  if (!target) {
    // The number shown is the slot, the same one that $encodingctl() takes.
    for (int i = 0; i < kMaxRules; i++)
      if (recode_rules[i])
        say("[%d] Encoding for %s is %s : %s", i, recode_rules[i]->target,
            recode_rules[i]->encoding, source_text(i));
    say_closing_line();
    return;
  }
  char *name = next_word(&args);
  if (!name) {
    for (int i = 0; i < kMaxRules; i++)
      if (recode_rules[i] && !my_stricmp(recode_rules[i]->target, target))
        say("Encoding for %s is %s : %s", recode_rules[i]->target, recode_rules[i]->encoding,
            source_text(i));
    say_closing_line();
    return;
  }
  if (!my_stricmp(name, "none"))
    remove_rule(target);
  else
    set_encoding(target, name);
}

// ---- $encodingctl() -----------------------------------------------------------------------------

namespace {

char *empty_result() {
  return malloc_strcdup(1, "");
}

char *number_result(long value) {
  char *result = nullptr;
  malloc_sprintf(&result, "%ld", value);
  return result;
}

// The rule a slot word names; null for anything else.
RecodeRule *rule_by_word(const char *word, int *slot_out) {
  // Accepting digits alone rules out a negative index. A number too long for strtol comes back as
  // the largest long and is caught by the range test below.
  if (!word || !all_digits(word)) return nullptr;
  long slot = strtol(word, nullptr, 10);
  if (slot >= kMaxRules || !recode_rules[slot]) return nullptr;
  if (slot_out) *slot_out = static_cast<int>(slot);
  return recode_rules[slot];
}

char *server_part_desc(const RecodeRule *rule) {
  if (!rule->server_part) return empty_result();
  // A copy made to own its text gives the canonical description without touching the rule.
  ServerInfo copy = rule->si;
  preserve_serverinfo(&copy);
  char *desc = malloc_strcdup(1, copy.fulldesc ? copy.fulldesc : "");
  new_free(&copy.freestr);
  new_free(&copy.fulldesc);
  return desc;
}

// Field names have to be given in full, unlike the keywords of $encodingctl(). An absent part and
// an unknown field both give an empty string.
char *ctl_get(RecodeRule *rule, const char *field) {
  if (!my_stricmp(field, "TARGET")) return malloc_strcdup(1, rule->target);
  if (!my_stricmp(field, "ENCODING")) return malloc_strcdup(1, rule->encoding);
  if (!my_stricmp(field, "SERVER_PART"))
    return malloc_strcdup(1, rule->server_part ? rule->server_part : "");
  if (!my_stricmp(field, "TARGET_PART"))
    return malloc_strcdup(1, rule->target_part ? rule->target_part : "");
  if (!my_stricmp(field, "SERVER_PART_DESC")) return server_part_desc(rule);
  if (!my_stricmp(field, "MAGIC")) return number_result(rule->magic);
  if (!my_stricmp(field, "SOURCE")) return number_result(rule->source);
  return empty_result();
}

// Lists the slots in use; right after init_recodings, with no other rules, that is "0 1 2".
char *ctl_refnums(char *) {
  char *result = empty_result();
  for (int i = 0; i < kMaxRules; i++)
    if (recode_rules[i]) {
      char slot[16];
      snprintf(slot, sizeof slot, "%d", i);
      malloc_strcat_word(&result, " ", slot, 0);
    }
  return result;
}

char *ctl_match(char *input) {
  char *server = next_word(&input);
  char *from = next_word(&input);
  char *to = next_word(&input);
  if (!server || !from || !to) return empty_result();
  // The sender is not null, so the question is answered as for an inbound message. The null handle
  // keeps a mere query from opening a converter.
  RecodeRule *rule =
      decide_encoding(from, to, static_cast<int>(strtol(server, nullptr, 10)), nullptr);
  return malloc_strcdup(1, rule ? rule->encoding : "");
}

char *ctl_get_field(char *input) {
  RecodeRule *rule = rule_by_word(next_word(&input), nullptr);
  char *field = next_word(&input);
  if (!rule || !field) return empty_result();
  return ctl_get(rule, field);
}

char *ctl_set(char *input) {
  RecodeRule *rule = rule_by_word(next_word(&input), nullptr);
  char *field = next_word(&input);
  char *name = next_word(&input);
  // ENCODING is the one field that can be set. The target is fixed, because the parts were split
  // from it when the rule was made.
  if (!rule || !field || !name || my_stricmp(field, "ENCODING")) return empty_result();
  int check = sanity_check_encoding(name, 0);
  // The number from the check is returned in each case, so a script sees 0 or -3 when the encoding
  // was stored and -1 or -2 when the rule was left as it was. Fallback rules can be changed this
  // way too.
  if (check == 0 || check == -3) set_rule_encoding(rule, name);
  return number_result(check);
}

char *ctl_delete(char *input) {
  int slot = -1;
  RecodeRule *rule = rule_by_word(next_word(&input), &slot);
  // An empty result means that nothing was deleted, either because the slot names no rule or
  // because it holds a fallback rule.
  if (!rule || rule->magic) return empty_result();
  free_rule(&recode_rules[slot]);
  return malloc_strcdup(1, "1");
}

char *ctl_check(char *input) {
  char *name = next_word(&input);
  return name ? number_result(sanity_check_encoding(name, 0)) : empty_result();
}

// Returns the slot of the rule, -1 for an encoding that cannot be used, and an empty string if a
// word is missing or the table is full. A target that already has a rule gets the new encoding in
// its old slot.
char *ctl_create(char *input) {
  char *target = next_word(&input);
  char *name = next_word(&input);
  if (!target || !name) return empty_result();
  int check = sanity_check_encoding(name, 0);
  if (check == -1 || check == -2) return number_result(-1);
  int slot = put_rule(target, name);
  return slot < 0 ? empty_result() : number_result(slot);
}

// Each handler gets the input behind the keyword and returns a newly allocated string.
struct CtlRow {
  const char *name;
  char *(*handler)(char *input);
};

// Matched as a prefix, in this order.
const CtlRow kEncodingCtl[] = {
    {"REFNUMS", ctl_refnums}, {"MATCH", ctl_match}, {"GET", ctl_get_field}, {"SET", ctl_set},
    {"DELETE", ctl_delete},   {"CHECK", ctl_check}, {"CREATE", ctl_create},
};

}  // namespace

char *function_encodingctl(char *input) {
  char *keyword = next_word(&input);
  if (!keyword) return empty_result();
  // The length of the typed word sets how much is compared, and the first row that fits wins: "C"
  // means CHECK, and CREATE needs at least "CR".
  size_t len = strlen(keyword);
  for (const CtlRow &row : kEncodingCtl)
    if (!my_strnicmp(row.name, keyword, len)) return row.handler(input);
  return empty_result();
}
