// The ICONV transform.
#include "iconv_transform.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "output.h"
#include "xdebug.h"

// Converts text between character encodings with iconv, through a conversion prepared beforehand
// or one opened for a single call. A spec such as UTF-8/ISO-8859-1 is split at its slash and
// opened by my_iconv_open in one or both directions. iconv_recoder takes its descriptor from the
// shared iconv_list by a signed index, or opens one from a spec, and then feeds the input through
// it. Slots of iconv_list can be null, so an index must be checked against iconv_list_size and the
// slot itself.
Iconv_stuff **iconv_list = nullptr;
int iconv_list_size = 0;

namespace {

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

bool unicode_debug() {
  return (x_debug & kXdebugUnicode) != 0;
}

// The position of the '/' between the two names of a spec, skipping a "//SUFFIX" of the source;
// npos when there is none.
size_t separator_of(const std::string &spec) {
  for (size_t i = 0; i < spec.size(); i++) {
    if (spec[i] != '/') continue;
    // In UTF-8//TRANSLIT/ISO-8859-1 the double slash starts at 5, so the search resumes at 7 and
    // finds the separator at 15.
    if (i + 1 < spec.size() && spec[i + 1] == '/') return spec.find('/', i + 2);
    return i;
  }
  return std::string::npos;
}

// "NAME//SUFFIX" without its suffix.
std::string plain_name(const std::string &name) {
  return name.substr(0, name.find("//"));
}

}  // namespace

int my_iconv_open(iconv_t *forward, iconv_t *reverse, const char *spec) {
  std::string text = spec ? spec : "";
  size_t slash = separator_of(text);
  if (slash == std::string::npos) {
    if (unicode_debug()) yell("Unicode debug: Incomplete encoding information: %s", text.c_str());
    return 1;
  }
  std::string from = text.substr(0, slash), to = text.substr(slash + 1);
  // iconv_open takes the target first. The target keeps its suffix and the source name is passed
  // without one.
  if (forward) {
    *forward = iconv_open(to.c_str(), plain_name(from).c_str());
    if (*forward == kNoConversion) {
      if (unicode_debug())
        yell("Unicode debug: my_iconv_open() fwd: iconv_open(%s, %s) failed.", to.c_str(),
             plain_name(from).c_str());
      return 1;
    }
  }
  if (reverse) {
    *reverse = iconv_open(from.c_str(), plain_name(to).c_str());
    if (*reverse == kNoConversion) {
      if (unicode_debug())
        yell("Unicode debug: my_iconv_open() rev: iconv_open(%s, %s) failed.", from.c_str(),
             plain_name(to).c_str());
      // Either both directions open or neither stays open, so a caller that gets 1 has nothing to
      // close.
      if (forward) {
        iconv_close(*forward);
        *forward = kNoConversion;
      }
      return 1;
    }
  }
  return 0;
}

ssize_t iconv_recoder(const char *orig, size_t orig_len, const char *meta, size_t, char *dest,
                      size_t dest_len) {
  if (!orig || !dest || !dest_len) return -1;
  if (!orig_len) orig_len = strlen(orig);
  if (!meta) return 0;

  iconv_t cd = kNoConversion;
  bool opened_here = false;
  if ((meta[0] == '+' || meta[0] == '-') && isdigit(static_cast<unsigned char>(meta[1]))) {
    int id = atoi(meta + 1);
    Iconv_stuff *entry = id < iconv_list_size && iconv_list ? iconv_list[id] : nullptr;
    if (!entry) {
      if (unicode_debug()) yell("Unicode debug: iconv_recoder(): no such iconv identifier: %i", id);
      return 0;
    }
    cd = meta[0] == '+' ? entry->forward : entry->reverse;
    if (cd == kNoConversion) {
      if (unicode_debug() && meta[0] == '+')
        yell("Unicode debug: iconv_recoder(): iconv identifier: %i has no forward", id);
      else if (unicode_debug())
        yell("Unicode debug: iconv_recoder(): iconv identifier: %i has no reverse", id);
      return 0;
    }
    // A listed descriptor serves many calls; this returns it to its initial state so nothing
    // carries over from the previous text.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  } else {
    if (my_iconv_open(&cd, nullptr, meta)) return 0;
    opened_here = true;
  }

  char *in = const_cast<char *>(orig);
  size_t in_left = orig_len;
  char *out = dest;
  size_t out_left = dest_len;
  while (in_left) {
    // iconv advances both pointers and both counts, so after an error the loop resumes where it
    // stopped. A full dest (E2BIG) ends it with what was written so far.
    if (iconv(cd, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    in++;  // a byte that cannot be converted is left out
    in_left--;
  }
  if (opened_here) iconv_close(cd);
  return static_cast<ssize_t>(out - dest);
}
