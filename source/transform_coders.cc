// The text transforms' coders.
#include "transform_coders.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "alloc.h"
#include "output.h"
#include "sha256.h"

namespace {

// Converts text and binary data between plain bytes and printable or quoted forms, each coder
// writing into a buffer the caller supplies. Most coders let prepare settle the arguments, then
// loop over the input and append to an Output, which stops them before the buffer is full and adds
// the NUL. They return the number of bytes written without that NUL, or -1 for unusable arguments.
// Output that does not fit is cut short, and the shorter count is returned. fish64_decoder writes
// straight to the buffer and adds no NUL, and the coders keep no state between calls.
const char kHexDigits[] = "0123456789ABCDEF";
const char base64_chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A different order from base64_chars: '.' is 0, '/' is 1, the digits start at 2, lower case at 12
// and upper case at 38.
const char fish64_chars[] = "./0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The bounded output of a coder: bytes go in while one byte stays free for the closing NUL.
class Output {
 public:
  // dest_len must be at least 1, because finish writes a NUL even when nothing was put; the coders
  // check this before they build an Output.
  Output(char *dest, size_t dest_len) : dest_(dest), cap_(dest_len) {}
  // True when n more bytes fit.
  bool room(size_t n) const { return used_ + n < cap_; }
  bool put(char byte) {
    if (!room(1)) return false;
    dest_[used_++] = byte;
    return true;
  }
  // Writes all n bytes, or none when they do not fit.
  bool put(const char *bytes, size_t n) {
    if (!room(n)) return false;
    memcpy(dest_ + used_, bytes, n);
    used_ += n;
    return true;
  }
  // The result may hold zero bytes of its own, as after decoding "%00", so the returned count, not
  // strlen, gives its length.
  ssize_t finish() {
    dest_[used_] = 0;
    return static_cast<ssize_t>(used_);
  }

 private:
  char *dest_;
  // Includes the NUL's place: with 4 here three bytes fit, and a fourth is refused.
  size_t cap_;
  // Stays below cap_, as each put checks room first; that leaves finish a valid index.
  size_t used_ = 0;
};

// The common argument rules. Returns false (with *result set) when the coder has nothing to do.
bool prepare(const char *orig, size_t *orig_len, char *dest, size_t dest_len, ssize_t *result) {
  if (!orig || !dest || !dest_len) {
    *result = -1;
    return false;
  }
  // A zero length asks for strlen, so orig must then be NUL-terminated.
  if (!*orig_len) *orig_len = strlen(orig);
  // Still zero means an empty string: the coder returns 0 and dest holds "".
  if (!*orig_len) {
    *dest = 0;
    *result = 0;
    return false;
  }
  return true;
}

// Returns -1 for anything but a hex digit, which url_decoder uses to leave a stray '%' alone.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Position of c in an alphabet, -1 when it is not in it (the NUL included).
int alphabet_index(const char *alphabet, char c) {
  // strchr also finds the terminating NUL, which would give index 64, one past the last valid
  // value; hence the test on c.
  const char *at = c ? strchr(alphabet, c) : nullptr;
  return at ? static_cast<int>(at - alphabet) : -1;
}

}  // namespace

// ---- URL ----------------------------------------------------------------------------------------

ssize_t url_encoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                    size_t dest_len) {
  static const char kUnreserved[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  Output out(dest, dest_len);
  for (size_t i = 0; i < orig_len; i++) {
    // Unsigned, so that byte >> 4 stays within 0 to 15 for bytes above 127 and can index
    // kHexDigits.
    auto byte = static_cast<unsigned char>(orig[i]);
    // The test for zero is needed because strchr would match the NUL that ends the list; a zero
    // byte becomes "%00".
    if (byte && strchr(kUnreserved, byte)) {
      if (!out.put(static_cast<char>(byte))) break;
    } else {
      char triple[3] = {'%', kHexDigits[byte >> 4], kHexDigits[byte & 15]};
      // The three characters go in together or not at all, so a short buffer never ends in half an
      // escape.
      if (!out.put(triple, 3)) break;
    }
  }
  return out.finish();
}

ssize_t url_decoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                    size_t dest_len) {
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  Output out(dest, dest_len);
  for (size_t i = 0; i < orig_len; i++) {
    char byte = orig[i];
    // Both digits must lie inside the input: "%41" of length 3 passes at i = 0, while "%4" is
    // copied unchanged.
    int high = i + 2 < orig_len && byte == '%' ? hex_value(orig[i + 1]) : -1;
    int low = high >= 0 ? hex_value(orig[i + 2]) : -1;
    if (low >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, 'A'. The loop's own i++ steps over the third character.
      byte = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (!out.put(byte)) break;
  }
  return out.finish();
}

// ---- ENC and LEN --------------------------------------------------------------------------------

ssize_t enc_encoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                    size_t dest_len) {
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  Output out(dest, dest_len);
  for (size_t i = 0; i < orig_len; i++) {
    auto byte = static_cast<unsigned char>(orig[i]);
    // Each half of the byte becomes a letter from 'A' to 'P': 0x41 turns into "EB".
    char pair[2] = {static_cast<char>('A' + (byte >> 4)), static_cast<char>('A' + (byte & 15))};
    if (!out.put(pair, 2)) break;
  }
  return out.finish();
}

ssize_t enc_decoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                    size_t dest_len) {
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  Output out(dest, dest_len);
  // Takes letters in pairs, "EB" giving 4 * 16 + 1 = 0x41; an odd letter at the end is ignored.
  for (size_t i = 0; i + 1 < orig_len; i += 2)
    if (!out.put(static_cast<char>((orig[i] - 'A') * 16 + (orig[i + 1] - 'A')))) break;
  return out.finish();
}

// Yields the input's byte count in decimal, "hello" giving "5". An empty input gives an empty
// string and not "0", because prepare ends the call first.
ssize_t len_encoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                    size_t dest_len) {
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  char number[32];
  int digits = snprintf(number, sizeof number, "%ld", static_cast<long>(orig_len));
  Output out(dest, dest_len);
  for (int i = 0; i < digits && out.put(number[i]); i++) {
  }
  return out.finish();
}

// ---- Base64 -------------------------------------------------------------------------------------

ssize_t b64_encoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                    size_t dest_len) {
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  Output out(dest, dest_len);
  // Read as unsigned, since a negative char would be sign-extended and spoil the higher bits of
  // the group.
  const auto *in = reinterpret_cast<const unsigned char *>(orig);
  for (size_t i = 0; i < orig_len; i += 3) {
    size_t left = orig_len - i;
    // Three bytes fill 24 bits from the top, and missing ones stay zero. "Ma" gives 0x4D6100,
    // whose six-bit parts 19, 22 and 4 become "TWE" with one '=' after them.
    uint32_t group = in[i] << 16;
    if (left > 1) group |= in[i + 1] << 8;
    if (left > 2) group |= in[i + 2];
    char quad[4] = {base64_chars[(group >> 18) & 63], base64_chars[(group >> 12) & 63],
                    left > 1 ? base64_chars[(group >> 6) & 63] : '=',
                    left > 2 ? base64_chars[group & 63] : '='};
    if (!out.put(quad, 4)) break;
  }
  return out.finish();
}

ssize_t b64_decoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                    size_t dest_len) {
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  Output out(dest, dest_len);
  // Works on whole groups of four; one to three characters left at the end are ignored.
  for (size_t i = 0; i + 4 <= orig_len; i += 4) {
    const char *quad = orig + i;
    // "xx==" carries one byte, "xxx=" two; '=' anywhere else is a broken group.
    int pads = quad[3] == '=' ? (quad[2] == '=' ? 2 : 1) : 0;
    int values[4] = {0, 0, 0, 0};
    bool bad = false;
    // The padded places are not looked up and keep the value 0. An '=' in any other place is not
    // in the alphabet and marks the group as bad.
    for (int k = 0; k < 4 - pads; k++)
      if ((values[k] = alphabet_index(base64_chars, quad[k])) < 0) bad = true;
    // A bad group, such as one holding a line break, ends the decoding; what earlier groups gave
    // is kept.
    if (bad) break;
    uint32_t group = values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3];
    char bytes[3] = {static_cast<char>(group >> 16), static_cast<char>(group >> 8),
                     static_cast<char>(group)};
    // "TWE=" has one pad and writes two bytes. A padded group is the last one decoded, whatever
    // follows it.
    if (!out.put(bytes, 3 - pads) || pads) break;
  }
  return out.finish();
}

// ---- FiSH base64 --------------------------------------------------------------------------------

ssize_t fish64_encoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                       size_t dest_len) {
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  Output out(dest, dest_len);
  for (size_t i = 0; i < orig_len; i += 8) {
    // Zero-filled, so a short last block is padded: 9 input bytes become 24 characters, which
    // decode to 16 bytes.
    unsigned char block[8] = {};
    memcpy(block, orig + i, orig_len - i < 8 ? orig_len - i : 8);
    char text[12];
    int at = 0;
    // The second half of the block, bytes 4 to 7, is written first; fish64_decoder swaps the
    // halves back.
    for (int half : {4, 0}) {
      uint32_t word = static_cast<uint32_t>(block[half]) << 24 | block[half + 1] << 16 |
                      block[half + 2] << 8 | block[half + 3];
      // The lowest six bits come out first, so a word of 1 becomes "/.....". Six characters cover
      // 36 bits, so the sixth carries just the top two bits of the word.
      for (int k = 0; k < 6; k++, word >>= 6) text[at++] = fish64_chars[word & 63];
    }
    if (!out.put(text, sizeof text)) break;
  }
  return out.finish();
}

ssize_t fish64_decoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                       size_t dest_len) {
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  bool foreign = false;
  // Rounded down to whole 8-byte blocks, with no place kept for a NUL: a buffer of 20 takes 16
  // bytes.
  size_t room = dest_len / 8 * 8;
  size_t written = 0;
  // Stops at the last full group of 12 characters or the last full block of room, whichever comes
  // first.
  for (size_t i = 0; i + 12 <= orig_len && written + 8 <= room; i += 12) {
    uint32_t halves[2] = {0, 0};  // bytes 4-7, then bytes 0-3
    for (int k = 0; k < 12; k++) {
      int value = alphabet_index(fish64_chars, orig[i + k]);
      if (value < 0) {
        // A character outside the alphabet counts as 63 and decoding goes on; the message appears
        // once, after the loop.
        value = 63;
        foreign = true;
      }
      // The first six characters build halves[0]. At k % 6 == 5 the shift is 30, so only the low
      // two bits of the value survive.
      halves[k / 6] |= static_cast<uint32_t>(value) << (6 * (k % 6));
    }
    for (int k = 0; k < 4; k++) {
      dest[written + k] = static_cast<char>(halves[1] >> (24 - 8 * k));
      dest[written + 4 + k] = static_cast<char>(halves[0] >> (24 - 8 * k));
    }
    written += 8;
  }
  if (foreign) {
    std::string text(orig, orig_len);
    yell("The FiSH64 string contains non-fish64 chars: [%s]", text.c_str());
  }
  return static_cast<ssize_t>(written);
}

// ---- CTCP quoting -------------------------------------------------------------------------------

ssize_t ctcp_encoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                     size_t dest_len) {
  // Tested here ahead of prepare, which would return the same -1 without saying which argument was
  // wrong.
  if (!dest_len) {
    yell("ctcp_encoder: dest_len <= 0");
    return -1;
  }
  if (!orig) {
    yell("ctcp_encoder: orig is NULL");
    return -1;
  }
  if (!dest) {
    yell("ctcp_encoder: dest is NULL");
    return -1;
  }
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  Output out(dest, dest_len);
  for (size_t i = 0; i < orig_len; i++) {
    // Stays null for a byte that needs no quoting, which is then copied as it is.
    const char *quoted = nullptr;
    switch (orig[i]) {
      case '\0':
        quoted = "\\0";
        break;
      case '\001':
        quoted = "\\a";
        break;
      case '\n':
        quoted = "\\n";
        break;
      case '\r':
        quoted = "\\r";
        break;
      case '\\':
        quoted = "\\\\";
        break;
    }
    // Both characters of a quote go in together, so a short buffer never ends in a lone backslash.
    if (quoted ? !out.put(quoted, 2) : !out.put(orig[i])) break;
  }
  return out.finish();
}

ssize_t ctcp_decoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                     size_t dest_len) {
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  Output out(dest, dest_len);
  for (size_t i = 0; i < orig_len; i++) {
    char byte = orig[i];
    if (byte == '\\') {
      if (++i == orig_len) break;  // a backslash at the very end quotes nothing
      switch (orig[i]) {
        case '0':
          byte = '\0';
          break;
        case 'a':
          byte = '\001';
          break;
        case 'n':
          byte = '\n';
          break;
        case 'r':
          byte = '\r';
          break;
        // Covers the doubled backslash, and any other quoted character also stands for itself:
        // "\x" gives "x".
        default:
          byte = orig[i];
          break;
      }
    }
    if (!out.put(byte)) break;
  }
  return out.finish();
}

// ---- NONE, DEF, SHA256, ALL ---------------------------------------------------------------------

ssize_t null_encoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                     size_t dest_len) {
  // Copies by length, so zero bytes inside the input are kept.
  ssize_t result;
  if (!prepare(orig, &orig_len, dest, dest_len, &result)) return result;
  Output out(dest, dest_len);
  for (size_t i = 0; i < orig_len && out.put(orig[i]); i++) {
  }
  return out.finish();
}

// Writes nothing. Through transform_string dest is already empty by then, and transform_string_dyn
// treats the 0 as a failure.
ssize_t crypt_encoder(const char *, size_t, const char *, size_t, char *, size_t) {
  return 0;
}

ssize_t crypt_decoder(const char *, size_t, const char *, size_t, char *, size_t) {
  return 0;
}

ssize_t sha256_encoder(const char *orig, size_t orig_len, const char *, size_t, char *dest,
                       size_t dest_len) {
  // prepare is not used here because it would end the call on an empty string, which does have a
  // digest.
  if (!orig || !dest || !dest_len) return -1;
  if (!orig_len) orig_len = strlen(orig);
  char hex[kSha256HexSize];
  sha256str(orig, orig_len, hex);
  Output out(dest, dest_len);
  // The 64 digits and the NUL need 65 bytes, the overhead in the transform table; a smaller dest
  // gets the leading digits.
  for (int i = 0; i < 64 && out.put(hex[i]); i++) {
  }
  return out.finish();
}

// The input is ignored and may be null. The seventeen built-in names with their blanks take 81
// characters, well within the recommended 256.
ssize_t all_encoder(const char *, size_t, const char *, size_t, char *dest, size_t dest_len) {
  if (!dest || !dest_len) return -1;
  char *names = valid_transforms();
  Output out(dest, dest_len);
  for (const char *at = names; *at && out.put(*at); at++) {
  }
  new_free(&names);
  return out.finish();
}
