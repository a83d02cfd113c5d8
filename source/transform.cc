// String transforms.
#include "transform.h"

#include <cstring>

#include "alloc.h"
#include "compare.h"
#include "output.h"

namespace {

// Bytes outside the unreserved set of RFC 3986 become %XX.
long url_encoder(const char *orig, size_t orig_len, char *dest, size_t dest_len) {
  static const char kUnreserved[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  static const char kHex[] = "0123456789ABCDEF";
  size_t out = 0;
  for (size_t i = 0; i < orig_len; i++) {
    unsigned char byte = static_cast<unsigned char>(orig[i]);
    if (byte && strchr(kUnreserved, byte)) {
      if (out + 1 >= dest_len) break;
      dest[out++] = static_cast<char>(byte);
    } else {
      if (out + 3 >= dest_len) break;
      dest[out++] = '%';
      dest[out++] = kHex[byte >> 4];
      dest[out++] = kHex[byte & 15];
    }
  }
  dest[out] = 0;
  return static_cast<long>(out);
}

}  // namespace

// The transform table is not built yet.
void init_transforms() {}

char *transform_string_dyn(const char *type_name, const char *orig, size_t orig_len,
                           size_t *dest_len) {
  *dest_len = 0;
  if (!type_name || !orig) return nullptr;
  const char *name = type_name;
  bool decode = *name == '-';
  if (*name == '-' || *name == '+') name++;
  if (!orig_len) orig_len = strlen(orig);
  if (decode || my_stricmp(name, "URL")) {
    yell("Invalid transform: [%s] to transform_string_dyn", name);
    return nullptr;
  }
  size_t size = 8 + orig_len * 3;
  char *dest = static_cast<char *>(new_malloc(static_cast<uint32_t>(size)));
  long result = url_encoder(orig, orig_len, dest, size);
  if (result < 1) {
    yell("Transform [%s] failed to transform string [%s] (%ld bytes) (returned %d)", name, orig,
         static_cast<long>(orig_len), static_cast<int>(result));
    new_free(&dest);
    return nullptr;
  }
  *dest_len = static_cast<size_t>(result);
  return dest;
}
