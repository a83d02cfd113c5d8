#include "recode.h"

#include <iconv.h>
#include <langinfo.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "alloc.h"
#include "compare.h"
#include "output.h"

namespace {

// The C runtime's maps take unsigned byte values, while a char from the text may arrive sign
// extended; map the byte and hand it back in the form it came in.
int map_byte(int codepoint, int (*map)(int)) {
  if (codepoint >= 0 && codepoint < 128) return map(codepoint);
  if (codepoint >= -128 && codepoint < 0)
    return static_cast<signed char>(map(static_cast<unsigned char>(codepoint)));
  return codepoint;
}

}  // namespace

int mkupper_l(int codepoint) {
  return map_byte(codepoint, ::toupper);
}

int mklower_l(int codepoint) {
  return map_byte(codepoint, ::tolower);
}

// The console is UTF-8 until the recoding rules exist.
int ucs_to_console(int codepoint, char *deststr, int deststrsiz) {
  if (!deststr || deststrsiz < 1) return -1;
  if (deststrsiz < 5 || codepoint < 0 || codepoint > 0x10FFFF) {
    if (deststrsiz >= 2) {
      deststr[0] = '?';
      deststr[1] = 0;
    } else {
      deststr[0] = 0;
    }
    return -1;
  }
  ucs_to_utf8(codepoint, deststr, deststrsiz);
  return 0;
}

// The recoding rules come with the ENCODING command; until then text passes as it is.
void init_recodings() {}
void create_utf8_locale() {}

// Until ENCODING keeps rules, only the three fallback rules exist, with their default encodings.
const char *find_recoding(const char *target, void *, void *) {
  if (!target) return nullptr;
  if (!my_stricmp(target, "console")) return nl_langinfo(CODESET);
  if (!my_stricmp(target, "scripts")) return "CP437";
  if (!my_stricmp(target, "irc")) return "ISO-8859-1";
  return nullptr;
}

// Outgoing text stays UTF-8 until the rules exist.
const char *outbound_recode(const char *, int, const char *message, char **) {
  return message;
}

size_t recode_with_iconv(const char *from, const char *to, char **data, size_t *numbytes) {
  if (!numbytes || !*numbytes || !data || !*data || !from) return 0;
  if (!to) to = "UTF-8";
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    yell("Iconv_open %s/%s failed; %s", to, from, strerror(errno));
    return 0;
  }
  size_t capacity = *numbytes;
  char *out = static_cast<char *>(new_malloc(static_cast<uint32_t>(capacity)));
  char *in = *data;
  size_t in_left = *numbytes;
  size_t produced = 0;
  for (;;) {
    char *out_at = out + produced;
    size_t out_left = capacity - produced;
    size_t result = iconv(cd, &in, &in_left, &out_at, &out_left);
    produced = static_cast<size_t>(out_at - out);
    if (result != static_cast<size_t>(-1)) break;
    if ((errno == EILSEQ || errno == EINVAL) && in_left > 0) {
      in++;
      in_left--;
    } else if (errno == E2BIG) {
      capacity += 64;
      new_realloc(&out, static_cast<uint32_t>(capacity));
    } else {
      break;
    }
    if (!in_left) break;
  }
  iconv_close(cd);
  new_free(data);
  *data = out;
  *numbytes = produced;
  return produced;
}
