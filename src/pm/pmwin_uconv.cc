// The keyboard code-page converter: bytes of the process's character set to 16-bit units, through
// iconv. A byte that is not a whole character of that set (any byte above 0x7F in UTF-8) fails.
#include <iconv.h>
#include <langinfo.h>

#include "pmwin.h"

struct PmUconv {
  iconv_t cd;
};

int UniCreateUconvObject(const UniChar *name, UconvObject *object) {
  if (!object) return ULS_INVALID;
  *object = nullptr;
  // Only the process's own code page is asked for here.
  if (name && name[0] != 0) return ULS_INVALID;
  iconv_t cd = iconv_open("UTF-16LE", nl_langinfo(CODESET));
  if (cd == reinterpret_cast<iconv_t>(-1)) return ULS_INVALID;
  *object = new PmUconv{cd};
  return ULS_SUCCESS;
}

int UniFreeUconvObject(UconvObject object) {
  if (!object) return ULS_INVALID;
  iconv_close(object->cd);
  delete object;
  return ULS_SUCCESS;
}

int UniUconvToUcs(UconvObject object, void **in, size_t *in_left, UniChar **out, size_t *out_left,
                  size_t *substitutions) {
  if (!object || !in || !in_left || !out || !out_left) return ULS_INVALID;
  if (substitutions) *substitutions = 0;
  char *src = static_cast<char *>(*in);
  char *dst = reinterpret_cast<char *>(*out);
  size_t dst_left = *out_left * sizeof(UniChar);
  iconv(object->cd, nullptr, nullptr, nullptr, nullptr);
  size_t rc = iconv(object->cd, &src, in_left, &dst, &dst_left);
  // A byte that only starts a character counts as a failure: nothing more will come.
  if (rc == static_cast<size_t>(-1) || *in_left != 0) return ULS_INVALID;
  *in = src;
  *out = reinterpret_cast<UniChar *>(dst);
  *out_left = dst_left / sizeof(UniChar);
  return ULS_SUCCESS;
}
