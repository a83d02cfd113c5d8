// Loading libcrypto and libssl on first use and filling the records of their functions.
#include "openssl_lib.h"

#include <dlfcn.h>

#include <string>

// The names below are those of OpenSSL 3's shared libraries, whose headers the records are typed
// after.
static_assert(OPENSSL_SHLIB_VERSION == 3, "the library names are OpenSSL 3's");

namespace {

constexpr char kLibcryptoName[] = "libcrypto.so.3";
constexpr char kLibsslName[] = "libssl.so.3";

std::string unavailable;  // why the last load failed

// Opens the library and looks up one function; false (the reason kept) when either fails.
bool find_function(const char *library, void **handle, const char *name, void **function) {
  if (!*handle && !(*handle = dlopen(library, RTLD_NOW | RTLD_LOCAL))) {
    unavailable = dlerror();
    return false;
  }
  if (!(*function = dlsym(*handle, name))) {
    unavailable = dlerror();
    return false;
  }
  return true;
}

// Fills every field from the library; false when one is missing.
#define ZELK_OPENSSL_RESOLVE(name)                                                      \
  if (!find_function(library, handle, #name, reinterpret_cast<void **>(&record->name))) \
    return false;

bool load_crypto(const char *library, void **handle, CryptoLibrary *record) {
  ZELK_LIBCRYPTO_FUNCTIONS(ZELK_OPENSSL_RESOLVE)
  return true;
}

bool load_tls(const char *library, void **handle, TlsLibrary *record) {
  ZELK_LIBSSL_FUNCTIONS(ZELK_OPENSSL_RESOLVE)
  return true;
}

#undef ZELK_OPENSSL_RESOLVE

CryptoLibrary crypto_record;
TlsLibrary tls_record;
bool crypto_ready = false;
bool tls_ready = false;

}  // namespace

const CryptoLibrary *openssl_crypto() {
  static void *handle = nullptr;  // kept for the life of the process
  if (!crypto_ready) crypto_ready = load_crypto(kLibcryptoName, &handle, &crypto_record);
  return crypto_ready ? &crypto_record : nullptr;
}

const TlsLibrary *openssl_tls() {
  static void *handle = nullptr;
  if (!tls_ready) tls_ready = openssl_crypto() && load_tls(kLibsslName, &handle, &tls_record);
  return tls_ready ? &tls_record : nullptr;
}

const char *openssl_unavailable() {
  return unavailable.c_str();
}
