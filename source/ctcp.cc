// CTCP: the registry, the incoming pass over a message, sending, $ctcpctl().
#include "ctcp.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "alloc.h"
#include "bucket.h"
#include "channel_windows.h"
#include "channels.h"
#include "compare.h"
#include "dstring.h"
#include "function_args.h"
#include "hook.h"
#include "ignore.h"
#include "levels.h"
#include "message_crypt.h"
#include "message_router.h"
#include "output.h"
#include "output_context.h"
#include "parse.h"
#include "recode.h"
#include "server.h"
#include "server_session.h"
#include "statement.h"
#include "vars.h"
#include "xdebug.h"

// Cuts the CTCPs, text between two 0x01 bytes, out of incoming messages, acts on them, and sends
// CTCPs to others. do_ctcp takes each one out and hands it to handle_one, which looks up the
// registry entry, runs its script body or built-in handler through run_handler, and falls back to
// generic_step for showing it. What a handler returns may go into the message where the CTCP
// stood, and do_crypto calls do_ctcp again on the text it deciphers. $ctcpctl() reads and edits
// the same registry, so its changes apply from the next CTCP on. init_ctcp has to run before
// anything adds an entry.
int sed = 0;

namespace {

// Entries are made by add_entry and never deleted, so a pointer from find_entry stays valid. A
// script body takes precedence over the built-in handler of the same direction; clearing the body
// brings the built-in back.
struct CtcpEntry {
  int flags;
  char *description;
  CtcpHandler request;   // built-in handler of a request (in a PRIVMSG)
  CtcpHandler response;  // built-in handler of a reply (in a NOTICE)
  char *user_request;    // script body of a request; null: none
  char *user_response;   // script body of a reply; null: none
};

Bucket *ctcp_bucket = nullptr;

time_t last_ctcp_reply = 0;  // when the last reply went out or was dropped

constexpr size_t kWorkMax = 2047;          // the working copy of a message, without its NUL
constexpr size_t kPieceMax = 511;          // a CTCP, and the text saved behind it
constexpr int kMaxCtcpMarkers = 8;         // more 0x01 bytes than this: a flood
constexpr int kMaxHandledPerMessage = 16;  // then the rest is cut out unhandled

// The flags here leave out kCtcpActive because add_entry sets it on every entry. The one handler
// serves both requests and replies.
struct BuiltinCtcp {
  const char *name;
  int flags;
  CtcpHandler handler;
  const char *description;
};

// clang-format off
const BuiltinCtcp builtin_ctcps[] = {
    {"ACTION",        kCtcpSpecial,          do_atmosphere, "contains action descriptions for atmosphere"},
    {"AESSHA256-CBC", kCtcpRaw | kCtcpInline, do_crypto,    "transmit aes256-cbc ciphertext using a sha256 key"},
    {"AES256-CBC",    kCtcpRaw | kCtcpInline, do_crypto,    "transmit aes256-cbc ciphertext"},
    {"CAST128ED-CBC", kCtcpRaw | kCtcpInline, do_crypto,    "transmit cast5-cbc ciphertext"},
    {"BLOWFISH-CBC",  kCtcpRaw | kCtcpInline, do_crypto,    "transmit blowfish-cbc ciphertext"},
    {"FISH",          kCtcpRaw | kCtcpInline, do_crypto,    "transmit FiSH (blowfish-ecb with sha256'd key) ciphertext"},
    {"SED",           kCtcpRaw | kCtcpInline, do_crypto,    "transmit simple_encrypted_data ciphertext"},
    {"SEDSHA",        kCtcpRaw | kCtcpInline, do_crypto,    "transmit simple_encrypted_data ciphertext using a sha256 key"},
};
// clang-format on

CtcpEntry *add_entry(const char *name, int flags, CtcpHandler handler, const char *description) {
  // Entries that $ctcpctl() creates pass a null handler and do nothing of their own until a script
  // body is set.
  auto *entry = new CtcpEntry{flags | kCtcpActive, nullptr, handler, handler, nullptr, nullptr};
  malloc_strcpy(&entry->description, description);
  char *stored = nullptr;
  malloc_strcpy(&stored, name);
  // do_ctcp's lookup is case-sensitive, so the stored name must be upper case: an incoming
  // "ACTION" finds its entry, while "action" does not and goes to generic_step.
  upper(stored);
  add_to_bucket(ctcp_bucket, stored, entry);
  return entry;
}

// exact: the registry's names as do_ctcp compares them; otherwise case-insensitively.
CtcpEntry *find_entry(const char *name, bool exact) {
  if (!ctcp_bucket) return nullptr;
  for (int i = 0; i < ctcp_bucket->numitems; i++) {
    const BucketItem &item = ctcp_bucket->list[i];
    if (exact ? !strcmp(item.name, name) : !my_stricmp(item.name, name))
      return static_cast<CtcpEntry *>(item.stuff);
  }
  return nullptr;
}

// A hook answers 0 when it has taken care of the event.
bool suppressed(int hook_result) {
  return hook_result == 0;
}

bool to_channel_we_are_on(const char *to) {
  return to && im_on_channel(to, from_server);
}

// ---- One CTCP of a message ---------------------------------------------------------------------

// What the handling of one CTCP leaves for the rest of the message.
enum class After { kNext, kFlood };

// Runs the entry's handler for this direction; null when it has none or no result.
char *run_handler(const CtcpEntry *entry, int request, const char *from, const char *to,
                  const char *name, const char *args) {
  // A script body gets one string, "from to name args", and its answer is the result. An empty
  // answer counts as no result, so it cannot replace the arguments or be added to the message.
  const char *body = request ? entry->user_request : entry->user_response;
  if (body) {
    std::string words = std::string(from) + " " + to + " " + name + " " + args;
    char *result = call_lambda_function("CTCP", body, words.c_str());
    if (result && !*result) new_free(&result);
    return result;
  }
  CtcpHandler handler = request ? entry->request : entry->response;
  return handler ? handler(from, to, name, args) : nullptr;
}

// Raises the hook for the direction and prints a line unless the hook took care of it. With from
// "bob", name "PING" and arguments "123" a request to us reads "CTCP PING from bob: 123"; without
// arguments the colon is left out.
void generic_step(int request, const char *from, const char *to, const char *name,
                  const char *args) {
  const char *colon = *args ? ": " : "";
  if (request) {
    if (suppressed(do_hook(kHookCtcp, "%s %s %s %s", from, to, name, args))) return;
    if (is_me(from_server, to))
      say("CTCP %s from %s%s%s", name, from, colon, args);
    else
      say("CTCP %s from %s to %s%s%s", name, from, to, colon, args);
  } else {
    if (suppressed(do_hook(kHookCtcpReply, "%s %s %s %s", from, to, name, args))) return;
    say("CTCP %s reply from %s: %s", name, from, args);
  }
}

// "NAME argument": handled; a result of the handler that takes the CTCP's place is appended to
// work.
After handle_one(int request, const char *from, const char *to, const std::string &ctcp,
                 std::string *work) {
  // "PING 1 2" splits into the name "PING" and the argument "1 2". Without a blank the whole text
  // is the name and the argument is empty.
  size_t blank = ctcp.find(' ');
  std::string name = ctcp.substr(0, blank);
  std::string received = blank == std::string::npos ? "" : ctcp.substr(blank + 1);
  char *extra = nullptr;
  // The recoded text is copied into a string before extra, the buffer the recoding may have used,
  // is freed.
  std::string recoded = inbound_recode(from, from_server, to, received.c_str(), &extra);
  new_free(&extra);

  // This hook comes before any handler. When it takes care of the request, kFlood also makes
  // do_ctcp cut out the remaining CTCPs unhandled.
  if (request &&
      suppressed(do_hook(kHookCtcpRequest, "%s %s %s %s", from, to, name.c_str(), recoded.c_str())))
    return After::kFlood;

  std::string shown = recoded;
  CtcpEntry *entry = find_entry(name.c_str(), true);
  bool has_handler = entry && (request ? entry->user_request || entry->request
                                       : entry->user_response || entry->response);
  // Inactive entries are passed over for requests only; a reply still reaches its handler.
  if (has_handler && !(request && !(entry->flags & kCtcpActive))) {
    // Raw handlers get the bytes as received, because recoding would alter ciphertext. do_crypto
    // recodes the plaintext itself.
    const std::string &args = entry->flags & kCtcpRaw ? received : recoded;
    char *result = run_handler(entry, request, from, to, name.c_str(), args.c_str());
    if (result && entry->flags & kCtcpReplaceArgs) {
      // The replaced arguments show up only through generic_step, so they have no effect on an
      // entry that is also SPECIAL.
      shown = result;
    } else if (result) {
      // do_ctcp has already cut work back to the text before the CTCP, so appending puts the
      // result exactly where the CTCP stood.
      work->append(result);
      if (work->size() > kWorkMax) work->resize(kWorkMax);
      // An inline result is part of the message text, so nothing is announced and the CTCPs behind
      // it are still handled.
      if (entry->flags & kCtcpInline) {
        new_free(&result);
        return After::kNext;
      }
    }
    new_free(&result);
    if (entry->flags & kCtcpSpecial) return After::kNext;
  }
  generic_step(request, from, to, name.c_str(), shown.c_str());
  // A CTCP that was announced generically ends the handling for this message: later ones are
  // removed in silence, which limits a message to one such line.
  return After::kFlood;
}

}  // namespace

// ---- The registry -------------------------------------------------------------------------------

void init_ctcp() {
  // A second call must not add the built-ins again or replace a bucket that scripts have already
  // changed.
  if (ctcp_bucket) return;
  ctcp_bucket = new_bucket();
  for (const BuiltinCtcp &ctcp : builtin_ctcps)
    add_entry(ctcp.name, ctcp.flags, ctcp.handler, ctcp.description);
}

// ---- Incoming -----------------------------------------------------------------------------------

char *do_ctcp(int request, const char *from, const char *to, char *str) {
  // Edits str in place and returns it. Results can make the text longer than it came in, so str
  // needs room for kWorkMax + 1 bytes whenever it holds two or more 0x01 bytes.
  int markers = 0;
  for (const char *p = str; *p; p++)
    if (*p == '\001') markers++;
  if (markers < 2) return str;
  if (!from) from = "";
  if (!to) to = "";

  // With flood set, CTCPs are still cut out of the text but no handler or hook runs for them.
  // Eight markers, four complete CTCPs, are still accepted; a ninth sets it for the whole message.
  bool flood = check_ignore_channel(from, FromUserHost, to, LEVEL_CTCP) == 1 ||
               markers > kMaxCtcpMarkers || (*to == '#' && !to_channel_we_are_on(to)) || *to == '$';
  // The output context belongs to the channel if we are on it, otherwise to the sender. It must be
  // popped on every way out, so the loop below leaves by break and not by return.
  int context = MESSAGE_FROM(to_channel_we_are_on(to) ? to : from, LEVEL_CTCP);

  std::string work(str, strnlen(str, kWorkMax - 1));
  int handled = 0;
  for (;;) {
    size_t open = work.find('\001');
    if (open == std::string::npos) break;
    size_t close = work.find('\001', open + 1);
    // A 0x01 without a partner is left in the text.
    if (close == std::string::npos) break;
    std::string ctcp = work.substr(open + 1, close - open - 1).substr(0, kPieceMax);
    std::string after = work.substr(close + 1, kPieceMax);
    // Both pieces are copied out before this cut, since handle_one appends to the shortened work
    // and the text behind is joined on afterwards.
    work.resize(open);
    if (!ctcp.empty() && !flood) {
      // A result that takes the CTCP's place is scanned again: a SPECIAL script body that
      // answers with its own CTCP would otherwise run for ever.
      if (++handled > kMaxHandledPerMessage ||
          handle_one(request, from, to, ctcp, &work) == After::kFlood)
        flood = true;
    }
    work += after;
    if (work.size() > kWorkMax) work.resize(kWorkMax);
  }

  pop_message_from(context);
  memcpy(str, work.c_str(), work.size() + 1);
  return str;
}

// ---- Built-in handlers --------------------------------------------------------------------------

char *do_atmosphere(const char *from, const char *to, const char *, const char *args) {
  // Returning null leaves nothing in the message. As ACTION is SPECIAL, generic_step is skipped
  // too, so an ignored or empty action vanishes without a line.
  if (!args || !*args) return nullptr;
  if (check_ignore_channel(from, FromUserHost, to, LEVEL_ACTION) == 1) return nullptr;
  if (is_channel(to)) {
    int context = MESSAGE_FROM(to, LEVEL_ACTION);
    if (!suppressed(do_hook(kHookAction, "%s %s %s", from, to, args))) {
      if (is_current_channel(to, from_server))
        put_it("* %s %s", from, args);
      else
        put_it("* %s:%s %s", from, to, args);
    }
    pop_message_from(context);
  } else {
    int context = MESSAGE_FROM(from, LEVEL_ACTION);
    if (!suppressed(do_hook(kHookAction, "%s %s %s", from, to, args)))
      put_it("*> %s %s", from, args);
    pop_message_from(context);
  }
  return nullptr;
}

char *do_crypto(const char *from, const char *to, const char *name, const char *args) {
  // The key is sought first for the exact "to,from!userhost" and then for the holder: the sender
  // if the message came to us or from begins with '=', otherwise the target, such as a channel.
  const char *holder = *from == '=' || is_me(from_server, to) ? from : to;
  std::string qualified = std::string(to) + "," + from + "!" + (FromUserHost ? FromUserHost : "");
  list_stru *key = is_crypted(qualified.c_str(), from_server, name);
  if (!key) key = is_crypted(holder, from_server, name);

  // Bytes that did not decipher are not a message: they are neither shown nor handled as one.
  char *plain = key ? decrypt_msg(args, key) : nullptr;
  char *result = nullptr;
  if (!plain) {
    malloc_strcpy(&result, "[ENCRYPTED MESSAGE]");
    // sed tells how the last deciphering went: 2 for no key or a failure, 1 for success.
    sed = 2;
    return result;
  }

  // do_ctcp may write up to kWorkMax + 1 bytes back, so the buffer is sized for that and not for
  // the plaintext.
  char buffer[kWorkMax + 2];
  snprintf(buffer, sizeof buffer, "%s", plain);
  new_free(&plain);
  // CTCPs inside the plaintext are handled before the recoding below, because handle_one recodes
  // their arguments itself and would otherwise do so twice.
  if (get_server_doing_privmsg(from_server))
    do_ctcp(1, from, to, buffer);
  else if (get_server_doing_notice(from_server))
    do_ctcp(0, from, to, buffer);
  char *extra = nullptr;
  malloc_strcpy(&result, inbound_recode(from, from_server, to, buffer, &extra));
  new_free(&extra);
  sed = 1;
  return result;
}

// ---- Sending ------------------------------------------------------------------------------------

void send_ctcp(int request, const char *to, const char *name, const char *format, ...) {
  // The target's length comes off the space for the CTCP. A target of 499 bytes or more leaves no
  // room, and nothing is sent.
  int room = 500 - static_cast<int>(strlen(to));
  if (room <= 1) return;

  if (!request && get_int_var(NO_CTCP_FLOOD_VAR)) {
    time_t now = time(nullptr);
    time_t since = now - last_ctcp_reply;
    // A dropped reply moves the time as well, so steady attempts stay blocked. With replies at
    // seconds 100, 101, 102 and 104, the first and last go out and the two between are dropped,
    // whoever they are for.
    last_ctcp_reply = now;
    if (since < 2) {
      if (x_debug & kXdebugCtcps) say("CTCP flood reply to [%s] dropped", to);
      return;
    }
  } else if (!request) {
    // The time is kept even with the check off, so that it works from the first reply after being
    // turned on.
    last_ctcp_reply = time(nullptr);
  }

  const char *command = request ? "PRIVMSG" : "NOTICE";
  int context = MESSAGE_FROM(to, LEVEL_CTCP);
  std::string ctcp = "\001";
  ctcp += name;
  // A null format sends the bare name with no blank behind it.
  if (format) {
    char text[2048];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char *extra = nullptr;
    const char *recoded = outbound_recode(to, from_server, text, &extra);
    // The hook's answer is not used, so it cannot stop the sending.
    do_hook(kHookSendCtcp, "%s %s %s %s", command, to, name, recoded);
    ctcp += ' ';
    ctcp += recoded;
    new_free(&extra);
  } else {
    do_hook(kHookSendCtcp, "%s %s %s", command, to, name);
  }
  ctcp += '\001';
  // The room counts the terminator: a cut CTCP still ends with its 0x01.
  if (ctcp.size() > static_cast<size_t>(room - 1)) {
    // For a 10-byte target room is 490: a longer CTCP is cut to 488 bytes, and the closing 0x01
    // makes 489.
    ctcp.resize(static_cast<size_t>(room - 2));
    ctcp += '\001';
  }
  // The commands that send a CTCP show it their own way (ME, DESCRIBE): the router neither raises
  // SEND_MSG for it nor echoes the raw CTCP.
  send_text(from_server, to, ctcp.c_str(), command, 0, 1);
  pop_message_from(context);
}

// ---- $ctcpctl() ---------------------------------------------------------------------------------

namespace {

// Accepts any abbreviation, as only the verb's own length is compared. The caller's order decides
// ties: "A" means ALL, "AC" means ACTIVE.
bool verb_is(const char *verb, const char *name) {
  return !my_strnicmp(verb, name, strlen(verb));
}

// active is -1 for all names, 1 for the active and 0 for the inactive ones. Each name is followed
// by a blank, the last one too.
char *names_with(int active) {
  std::string names;
  for (int i = 0; ctcp_bucket && i < ctcp_bucket->numitems; i++) {
    const auto *entry = static_cast<const CtcpEntry *>(ctcp_bucket->list[i].stuff);
    bool is_active = entry->flags & kCtcpActive;
    if (active == -1 || is_active == (active == 1)) {
      names += ctcp_bucket->list[i].name;
      names += ' ';
    }
  }
  return func_result(names.c_str());
}

// Returns 0 for an unknown field, which both callers treat as no flag. REPLACE_ARGS is recognised
// only when setting.
int flag_of(const char *field, bool with_replace_args) {
  if (!my_stricmp(field, "SPECIAL")) return kCtcpSpecial;
  if (with_replace_args && !my_stricmp(field, "REPLACE_ARGS")) return kCtcpReplaceArgs;
  if (!my_stricmp(field, "RAW")) return kCtcpRaw;
  if (!my_stricmp(field, "ACTIVE")) return kCtcpActive;
  return 0;
}

char *ctcpctl_get(CtcpEntry *entry, const char *field) {
  if (!entry || !field) return func_empty();
  if (!my_stricmp(field, "REQUEST"))
    return func_result(entry->user_request ? entry->user_request : "");
  if (!my_stricmp(field, "RESPONSE"))
    return func_result(entry->user_response ? entry->user_response : "");
  if (!my_stricmp(field, "DESCRIPTION"))
    return func_result(entry->description ? entry->description : "");
  if (int flag = flag_of(field, false)) return func_result(entry->flags & flag ? "1" : "0");
  return func_empty();
}

// A body or description set to nothing is cleared.
void set_text_field(char **field, const char *text) {
  if (text && *text)
    malloc_strcpy(field, text);
  else
    new_free(field);
}

char *ctcpctl_set(const char *name, const char *field, char *rest) {
  std::string upper_name = name;
  upper(upper_name.data());
  CtcpEntry *entry = find_entry(upper_name.c_str(), false);
  // An unknown name is registered here, active and with its name as description, before the field
  // is looked at. SET with a name alone is therefore enough to create an entry.
  if (!entry) entry = add_entry(upper_name.c_str(), 0, nullptr, upper_name.c_str());
  if (!field) return func_empty();
  while (rest && *rest == ' ') rest++;
  if (!my_stricmp(field, "REQUEST")) {
    // All of the remaining text is the body, blanks included; only the leading ones are skipped.
    set_text_field(&entry->user_request, rest);
  } else if (!my_stricmp(field, "RESPONSE")) {
    set_text_field(&entry->user_response, rest);
  } else if (!my_stricmp(field, "DESCRIPTION")) {
    set_text_field(&entry->description, rest);
  } else if (int flag = flag_of(field, true)) {
    // Only "1" and "0" are accepted; anything else leaves the flag as it was and returns empty.
    char *value = next_func_qword(&rest);
    if (value && !strcmp(value, "1"))
      entry->flags |= flag;
    else if (value && !strcmp(value, "0"))
      entry->flags &= ~flag;
    else
      return func_empty();
  } else {
    return func_empty();
  }
  return func_result("1");
}

}  // namespace

char *function_ctcpctl(char *input) {
  char *rest = input;
  char *verb = rest ? next_func_qword(&rest) : nullptr;
  // An empty verb has to stop here, since a comparison over zero characters would match ALL.
  if (!verb || !*verb) return func_empty();
  if (verb_is(verb, "ALL")) return names_with(-1);
  if (verb_is(verb, "ACTIVE")) return names_with(1);
  if (verb_is(verb, "INACTIVE")) return names_with(0);
  bool set = verb_is(verb, "SET");
  if (!set && !verb_is(verb, "GET")) return func_empty();
  char *name = next_func_qword(&rest);
  if (!name) return func_empty();
  char *field = next_func_qword(&rest);
  if (set) return ctcpctl_set(name, field, rest);
  std::string upper_name = name;
  upper(upper_name.data());
  return ctcpctl_get(find_entry(upper_name.c_str(), false), field);
}
