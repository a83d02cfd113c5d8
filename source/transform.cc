// The transform table.
#include "transform.h"

#include <cstring>
#include <string>

#include "alloc.h"
#include "cipher.h"
#include "compare.h"
#include "dstring.h"
#include "iconv_transform.h"
#include "output.h"
#include "transform_coders.h"

// Keeps a fixed array of named transforms and runs data through the encoder or decoder of the one
// asked for. init_transforms must run first: static storage gives the slots refnum 0, not the -1
// that marks a free one, and only then do names resolve and the *_xform numbers hold real slots. A
// caller turns a name into a slot number with lookup_transform and passes that to transform_string
// with its own buffer. transform_string_dyn does both steps and allocates the buffer from the
// slot's recommended sizes.
int NONE_xform = -1, URL_xform = -1, ENC_xform = -1, B64_xform = -1, FISH64_xform = -1,
    CTCP_xform = -1, SHA256_xform = -1;

namespace {

struct Transformer {
  int refnum;  // its slot; -1 = a free slot
  char *name;
  // Only reported through lookup_transform; transform_string passes meta on whatever this says.
  int takes_meta;
  int recommended_size;      // output bytes per input byte
  int recommended_overhead;  // output bytes on top
  transform_coder encoder;
  transform_coder decoder;
};

// A built-in transform: its name and the fields of its slot.
struct TransformRow {
  const char *name;
  int takes_meta;
  int recommended_size;
  int recommended_overhead;
  transform_coder encoder;
  transform_coder decoder;
};

// The block ciphers' overheads hold the IV, a whole block of padding and the NUL (8 + 8 + 1 and
// 16 + 16 + 1), so a buffer of the recommended size takes the whole ciphertext.
// clang-format off
const TransformRow default_transformers[] = {
    {"URL",     0, 3, 8,   url_encoder,      url_decoder},
    {"ENC",     0, 2, 8,   enc_encoder,      enc_decoder},
    {"LEN",     0, 1, 0,   len_encoder,      len_encoder},
    {"B64",     0, 2, 8,   b64_encoder,      b64_decoder},
    {"FISH64",  0, 2, 16,  fish64_encoder,   fish64_decoder},
    {"SED",     1, 2, 8,   sed_encoder,      sed_decoder},
    {"CTCP",    0, 2, 8,   ctcp_encoder,     ctcp_decoder},
    {"NONE",    0, 1, 8,   null_encoder,     null_encoder},
    {"DEF",     0, 1, 16,  crypt_encoder,    crypt_decoder},
    {"SHA256",  0, 0, 65,  sha256_encoder,   sha256_encoder},
    {"BF",      1, 1, 17,  blowfish_encoder, blowfish_decoder},
    {"CAST",    1, 1, 17,  cast5_encoder,    cast5_decoder},
    {"AES",     1, 1, 33,  aes_encoder,      aes_decoder},
    {"AESSHA",  1, 1, 33,  aessha_encoder,   aessha_decoder},
    {"FISH",    1, 1, 16,  fish_encoder,     fish_decoder},
    {"ICONV",   1, 4, 16,  iconv_recoder,    iconv_recoder},
    {"ALL",     0, 0, 256, all_encoder,      all_encoder},
    {nullptr,   0, 0, 0,   nullptr,          nullptr},
};
// clang-format on

Transformer transformers[max_number_of_transforms];

// The range test comes before the array access, so the -1 of a failed lookup is accepted here and
// gives nullptr, as a free slot does.
const Transformer *transform_of(int type) {
  if (type < 0 || type >= max_number_of_transforms || transformers[type].refnum < 0) return nullptr;
  return &transformers[type];
}

}  // namespace

void init_transforms() {
  // The first call finds null names in zeroed slots, a later one finds the names allocated before;
  // both end with every slot free.
  for (Transformer &slot : transformers) {
    if (slot.refnum >= 0) new_free(&slot.name);
    slot = {-1, nullptr, 0, 0, 0, nullptr, nullptr};
  }
  for (const TransformRow *row = default_transformers; row->name; row++) {
    // Since all slots were just freed, rows land in table order: URL in slot 0, ENC in slot 1. A
    // row that finds no free slot is left out silently.
    for (int i = 0; i < max_number_of_transforms; i++) {
      if (transformers[i].refnum != -1) continue;
      transformers[i] = {i,
                         malloc_strcdup(1, row->name),
                         row->takes_meta,
                         row->recommended_size,
                         row->recommended_overhead,
                         row->encoder,
                         row->decoder};
      break;
    }
  }
  // These lookups have to follow the fill. A name that did not get a slot leaves -1, which
  // transform_string answers with 0.
  NONE_xform = lookup_transform("NONE", nullptr, nullptr, nullptr);
  URL_xform = lookup_transform("URL", nullptr, nullptr, nullptr);
  ENC_xform = lookup_transform("ENC", nullptr, nullptr, nullptr);
  B64_xform = lookup_transform("B64", nullptr, nullptr, nullptr);
  FISH64_xform = lookup_transform("FISH64", nullptr, nullptr, nullptr);
  CTCP_xform = lookup_transform("CTCP", nullptr, nullptr, nullptr);
  SHA256_xform = lookup_transform("SHA256", nullptr, nullptr, nullptr);
}

// The match ignores case. Each out parameter may be null, and none is written when the name is
// unknown.
int lookup_transform(const char *name, int *takes_meta, int *size, int *overhead) {
  if (!name) return -1;
  for (const Transformer &slot : transformers) {
    if (slot.refnum < 0 || my_stricmp(slot.name, name)) continue;
    if (takes_meta) *takes_meta = slot.takes_meta;
    if (size) *size = slot.recommended_size;
    if (overhead) *overhead = slot.recommended_overhead;
    return slot.refnum;
  }
  return -1;
}

// Names come in slot order, separated by single blanks. The caller owns the string and releases it
// with new_free, as all_encoder does.
char *valid_transforms() {
  std::string names;
  for (const Transformer &slot : transformers) {
    if (slot.refnum < 0) continue;
    if (!names.empty()) names += ' ';
    names += slot.name;
  }
  return malloc_strcdup(1, names.c_str());
}

ssize_t transform_string(int type, int encodingx, const char *meta, const char *orig,
                         size_t orig_len, char *dest, size_t dest_len) {
  // Emptied before the checks, so an unknown type or a bad encodingx leaves an empty string. It
  // also means dest must not be the buffer orig points to.
  if (dest && dest_len) *dest = 0;
  const Transformer *xform = transform_of(type);
  if (!xform) return 0;
  size_t meta_len = meta ? strlen(meta) : 0;
  if (encodingx == 1) return xform->encoder(orig, orig_len, meta, meta_len, dest, dest_len);
  if (encodingx == 0) return xform->decoder(orig, orig_len, meta, meta_len, dest, dest_len);
  syserr(-1, "transform_string: type [%d], encodingx [%d], is not %d or %d", type, encodingx, 1, 0);
  return 0;
}

char *transform_string_dyn(const char *type_name, const char *orig, size_t orig_len,
                           size_t *dest_len) {
  *dest_len = 0;
  if (!type_name || !orig) return nullptr;
  const char *name = type_name;
  // "-B64" decodes, while "+B64" and plain "B64" encode.
  int encodingx = *name == '-' ? 0 : 1;
  if (*name == '-' || *name == '+') name++;
  // A length of 0 stands for a NUL-terminated string, so binary data needs its real length.
  if (!orig_len) orig_len = strlen(orig);

  int size = 0, overhead = 0;
  int type = lookup_transform(name, nullptr, &size, &overhead);
  if (type < 0) {
    yell("Invalid transform: [%s] to transform_string_dyn", name);
    return nullptr;
  }
  // Five bytes through URL get 8 + 5 * 3 = 23 bytes, enough for 15 characters and the NUL. SHA256
  // has size 0, so its 65 bytes do not depend on the input.
  size_t dest_size = static_cast<size_t>(overhead) + orig_len * static_cast<size_t>(size);
  // Among the built-in rows only LEN has overhead 0, so this is reached for LEN on an empty
  // string; the caller gets a copy of its input.
  if (!dest_size) {
    yell(
        "Transform [%s] on a string of size [%ld] resulted in an invalid destination size of "
        "[%ld].  Refusing to  transform.  Sorry!",
        name, static_cast<long>(orig_len), static_cast<long>(dest_size));
    *dest_len = orig_len;
    char *copy = static_cast<char *>(new_malloc(static_cast<uint32_t>(orig_len + 1)));
    memcpy(copy, orig, orig_len);
    copy[orig_len] = 0;
    return copy;
  }
  // Zeroed: the coders that add no NUL (FISH64, SED, ICONV) still leave a string behind.
  char *dest = static_cast<char *>(new_malloc(static_cast<uint32_t>(dest_size)));
  memset(dest, 0, dest_size);
  ssize_t result = transform_string(type, encodingx, nullptr, orig, orig_len, dest, dest_size);
  // Zero counts as a failure as well: an empty string through URL ends here, while SHA256 still
  // returns 64 for it.
  if (result < 1) {
    // orig may lack a NUL when the caller gave a length, so a terminated copy is made for the %s.
    std::string text(orig, orig_len);
    yell("Transform [%s] failed to transform string [%s] (%ld bytes) (returned %d)", name,
         text.c_str(), static_cast<long>(orig_len), static_cast<int>(result));
    new_free(&dest);
    return nullptr;
  }
  *dest_len = static_cast<size_t>(result);
  return dest;
}
