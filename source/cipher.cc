// Message ciphers.
#include "cipher.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "alloc.h"
#include "debuglog.h"
#include "files.h"
#include "openssl_lib.h"
#include "output.h"
#include "panic.h"
#include "sha256.h"
#include "ssl.h"

namespace {

// Set by the first cipher use that loads the library; it stays.
const CryptoLibrary *crypto = nullptr;

// Loads the library and its providers (the legacy one serves Blowfish and CAST5); false after a
// yell when the library cannot be loaded.
bool crypto_ready() {
  // Both calls have to fail before this returns false: a negative provider result is tolerated as
  // long as openssl_crypto() still hands out the library.
  if (ssl_load_providers() < 0 && !openssl_crypto()) return false;
  // The helpers below dereference crypto without a check, so this function must have returned true
  // before new_context(), init_context() or print_library_errors() runs.
  crypto = openssl_crypto();
  return true;
}

// The deleter calls through the loaded library's table, so a filled CipherContext may exist only
// once crypto is set. unique_ptr skips the call when it holds null.
struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX *ctx) const { crypto->EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

// The block ciphers of the sed_type numbers 3 to 7.
struct BlockCipher {
  // EVP_aes_256_cbc only lends its type here. Being a pointer to member, the field names a table
  // entry without reading it, so the static rows can be built before the library is loaded.
  decltype(&::EVP_aes_256_cbc) CryptoLibrary::*cipher_field;  // the library's function for it
  // Length of the IV that travels in front of the ciphertext; 0 means that none is sent and the
  // library gets a null IV.
  int ivsize;
  // Block size in bytes. It bounds the padding count and is the unit that a received message's
  // length must be a multiple of.
  int block;

  // Null after a yell when the library cannot be loaded.
  const EVP_CIPHER *cipher() const { return crypto_ready() ? (crypto->*cipher_field)() : nullptr; }
};

// The null for other types is what sends cipher_message() and decipher_message() on to their own
// switch for types 0 to 2. Types 5 and 6 share a row because the coders for them differ only in
// how the key is prepared.
const BlockCipher *block_cipher_of(int sed_type) {
  static const BlockCipher kCast5Cbc = {&CryptoLibrary::EVP_cast5_cbc, 8, 8};
  static const BlockCipher kBfCbc = {&CryptoLibrary::EVP_bf_cbc, 8, 8};
  static const BlockCipher kAesCbc = {&CryptoLibrary::EVP_aes_256_cbc, 16, 16};
  static const BlockCipher kBfEcb = {&CryptoLibrary::EVP_bf_ecb, 0, 8};
  switch (sed_type) {
    case 3:
      return &kCast5Cbc;
    case 4:
      return &kBfCbc;
    case 5:
    case 6:
      return &kAesCbc;
    case 7:
      return &kBfEcb;
    default:
      return nullptr;
  }
}

// ERR_get_error() removes the entry it returns and gives 0 once the queue is empty, so the loop
// drains the queue. Entries left behind would be shown as errors of some later, unrelated call.
void print_library_errors() {
  while (unsigned long code = crypto->ERR_get_error()) {
    char text[256];
    crypto->ERR_error_string_n(code, text, sizeof text);
    yell("ERROR: %s", text);
  }
}

// Needs crypto to be set. A null result has already been announced to the user, so callers just
// return.
CipherContext new_context() {
  CipherContext ctx(crypto->EVP_CIPHER_CTX_new());
  if (!ctx) yell("ERROR: Could not generate cipher context");
  return ctx;
}

// Sets cipher and key on ctx for enciphering (enc 1) or deciphering (enc 0). A key length the
// cipher does not take (AES-256 takes only 32 bytes, CAST5 5 to 16) is met by cutting the key or
// padding it with NULs to the cipher's own length, so the library never reads past the key.
bool init_context(EVP_CIPHER_CTX *ctx, const EVP_CIPHER *cipher, const char *key, int keylen,
                  const unsigned char *iv, int enc) {
  // The first call sets only cipher and direction. The key length can be changed only once the
  // cipher is known, and has to be settled before the second call supplies the key.
  if (crypto->EVP_CipherInit_ex(ctx, cipher, nullptr, nullptr, nullptr, enc) != 1) return false;
  int length = crypto->EVP_CIPHER_CTX_get_key_length(ctx);
  if (keylen != length) {
    // A cipher with variable key length takes the real one: a 5-byte Blowfish key stays 5 bytes.
    // AES-256 refuses 20, so length stays 32 and the 20 key bytes are followed by 12 NULs.
    if (keylen > 0 && crypto->EVP_CIPHER_CTX_set_key_length(ctx, keylen) == 1) {
      length = keylen;
    } else {
      crypto->ERR_clear_error();  // refused lengths are not errors to show
    }
  }
  std::vector<unsigned char> material(static_cast<size_t>(length), 0);
  if (key && keylen > 0)
    memcpy(material.data(), key, static_cast<size_t>(keylen < length ? keylen : length));
  // The null cipher keeps the one chosen above, along with the key length set on ctx; this call
  // adds just the key and the IV.
  bool ok = crypto->EVP_CipherInit_ex(ctx, nullptr, nullptr, material.data(), iv, enc) == 1;
  // The key copy is wiped before the vector releases its memory. A plain memset here could be
  // optimized away, because nothing reads the buffer afterwards.
  explicit_bzero(material.data(), material.size());
  return ok;
}

// The length of the text in front of the PKCS #7 padding of the n deciphered bytes, -1 when the
// padding is not valid (a wrong key, or bytes that were never enciphered so).
int unpadded_length(const unsigned char *text, int n, int block) {
  // Padded text fills at least one block, so anything shorter is refused. This also keeps text[n -
  // 1] inside the buffer when n is 0.
  if (n < block) return -1;
  // The last byte gives the padding count, and each padding byte repeats it. With block 8, "hello"
  // becomes five letters and 3 3 3: n is 8, pad is 3, indexes 5 to 7 are checked and 5 is
  // returned. A text of exactly 8 bytes gets a whole block of 8s, so n is 16 and the result 8.
  int pad = text[n - 1];
  debuglog("Wants to trim %d bytes with block size of %d", pad, block);
  // With n at least block, pad at most block keeps n - pad from going below zero in the loop.
  if (pad < 1 || pad > block) return -1;
  for (int i = n - pad; i < n; i++)
    if (text[i] != pad) return -1;
  return n - pad;
}

// Deciphers and unpads: a new block holding the text and a NUL, its length in *textlen; null on
// any failure (the caller says so).
char *decipher_block(const char *key, int keylen, const char *in, int len, const BlockCipher &kind,
                     int *textlen) {
  int deciphered = 0;
  char *block = decipher_evp(key, keylen, in, len, kind.cipher(), &deciphered, kind.ivsize);
  // decipher_evp() leaves the IV at the start of the block and does not count it in deciphered, so
  // the padded text begins ivsize bytes in.
  int length = block ? unpadded_length(reinterpret_cast<unsigned char *>(block) + kind.ivsize,
                                       deciphered, kind.block)
                     : -1;
  // Covers both a failed decipher_evp(), which returned no block, and bad padding, where the block
  // still has to be freed here.
  if (length < 0) {
    if (block) new_free(&block);
    return nullptr;
  }
  // The text moves down over the IV so that the caller gets the start of the allocation, which it
  // must later free. The ranges can overlap, hence memmove.
  memmove(block, block + kind.ivsize, static_cast<size_t>(length));
  // There is room for this NUL because at least one padding byte was dropped.
  block[length] = 0;
  *textlen = length;
  return block;
}

// The external program of type 0: its input is the key, a newline and the message.
char *run_cipher_program(const CryptStru *crypt, const char *message, size_t len, const char *verb,
                         size_t *retlen) {
  // The key is taken by passwdlen and not up to a NUL; a null passwd gives an empty first line.
  std::string input(crypt->passwd ? crypt->passwd : "",
                    crypt->passwd ? static_cast<size_t>(crypt->passwdlen) : 0);
  input += '\n';
  input.append(message, len);
  // args needs writable char pointers, so the program name and the verb are copied into strings
  // that live until exec_pipe() returns.
  std::string program = crypt->prog ? crypt->prog : "";
  std::string word = verb;
  char *args[] = {program.data(), word.data(), nullptr};
  // length goes in as the size of the input and is read back as the size of the output.
  size_t length = input.size();
  char *output = exec_pipe(program.c_str(), input.data(), &length, args);
  // The input string holds the key, so it is wiped once the program has consumed it.
  explicit_bzero(input.data(), input.size());
  *retlen = output ? length : 0;
  return output;
}

// The SED functions convert in place, so they work on a copy and the caller's message stays as it
// was. The copy has one byte more than the message for the NUL they write at block[len]; the
// length itself does not change.
char *sed_copy(const char *message, size_t len, const CryptStru *crypt, bool encipher,
               size_t *retlen) {
  char *block = static_cast<char *>(new_malloc(static_cast<uint32_t>(len + 1)));
  memcpy(block, message, len);
  if (encipher)
    encrypt_sed(block, static_cast<int>(len), crypt->passwd, crypt->passwdlen);
  else
    decrypt_sed(block, static_cast<int>(len), crypt->passwd, crypt->passwdlen);
  *retlen = len;
  return block;
}

// ---- Transform coders ----

// The key of a coder: null when missing.
bool coder_key(const char *meta, size_t meta_len, std::string *key) {
  // A missing key makes the coders return -1, which sets it apart from the 0 that the block coders
  // return when the cipher itself fails.
  if (!meta || !meta_len) return false;
  key->assign(meta, meta_len);
  return true;
}

// Returns -1 for unusable arguments, 0 for empty input, a cipher failure or a dest that is too
// small, and otherwise the byte count of IV plus ciphertext. Once the arguments pass, dest ends up
// NUL-terminated whatever the outcome.
ssize_t block_encode(const BlockCipher &kind, const std::string &key, const char *orig,
                     size_t orig_len, char *dest, size_t dest_len) {
  if (!orig || !dest || !dest_len) return -1;
  // A length of 0 means that orig is a NUL-terminated string to be measured here; data with NUL
  // bytes inside needs its length passed in.
  if (!orig_len) orig_len = strlen(orig);
  *dest = 0;
  if (!orig_len) return 0;
  int length = 0;
  char *block = cipher_evp(key.data(), static_cast<int>(key.size()), orig,
                           static_cast<int>(orig_len), kind.cipher(), &length, kind.ivsize);
  if (!block) return 0;
  // A cut ciphertext cannot be deciphered: too small a buffer is a failure.
  ssize_t result = 0;
  // Strictly less, to leave a byte for the NUL. Five bytes under AES give a 16-byte IV and one
  // 16-byte block, 32 in all, so dest_len must be at least 33.
  if (static_cast<size_t>(length) < dest_len) {
    memcpy(dest, block, static_cast<size_t>(length));
    dest[length] = 0;
    result = length;
  }
  new_free(&block);
  return result;
}

ssize_t block_decode(const BlockCipher &kind, const std::string &key, const char *orig,
                     size_t orig_len, char *dest, size_t dest_len) {
  if (!orig || !dest || !dest_len) return -1;
  if (!orig_len) orig_len = strlen(orig);
  *dest = 0;
  int length = 0;
  char *text = decipher_block(key.data(), static_cast<int>(key.size()), orig,
                              static_cast<int>(orig_len), kind, &length);
  if (!text) {
    yell("bummer");
    // An empty deciphered text also returns 0; the yell is what marks a failure. dest is already
    // an empty string at this point.
    return 0;
  }
  // Unlike ciphertext, plain text is still usable when cut, so a small buffer shortens it: a
  // 10-byte text with dest_len 8 is copied as 7 bytes and a NUL, and 7 is returned.
  size_t copied =
      static_cast<size_t>(length) < dest_len ? static_cast<size_t>(length) : dest_len - 1;
  memcpy(dest, text, copied);
  dest[copied] = 0;
  new_free(&text);
  return static_cast<ssize_t>(copied);
}

// AES takes exactly 32 key bytes: a longer key is cut, a shorter one padded with NULs.
std::string aes_key(const std::string &key) {
  std::string fitted = key.substr(0, 32);
  fitted.resize(32, '\0');
  return fitted;
}

// The digest is 32 bytes whatever the length of the key, just what AES-256 takes, so
// init_context() neither cuts nor pads it. The string is built with an explicit size because a
// digest may contain NUL bytes.
std::string aessha_key(const std::string &key) {
  unsigned char digest[kSha256DigestSize];
  sha256(key.data(), key.size(), digest);
  return std::string(reinterpret_cast<char *>(digest), sizeof digest);
}

// Lets ciphers with variable key length use the same prepare_key slot; fitting the length is then
// left to init_context().
std::string plain_key(const std::string &key) {
  return key;
}

// One block-cipher transform: the key (missing: -1) prepared by prepare_key, then enciphered or
// deciphered with the cipher of sed_type.
ssize_t block_coder(int sed_type, std::string (*prepare_key)(const std::string &), bool encode,
                    const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len) {
  std::string key;
  if (!coder_key(meta, meta_len, &key)) return -1;
  // The dereference relies on sed_type being 3 to 7, the types that have a row. The coders below
  // pass fixed numbers in that range, and a new one must do the same.
  const BlockCipher &kind = *block_cipher_of(sed_type);
  return encode ? block_encode(kind, prepare_key(key), orig, orig_len, dest, dest_len)
                : block_decode(kind, prepare_key(key), orig, orig_len, dest, dest_len);
}

}  // namespace

// ---- SED ----------------------------------------------------------------------------------------

void encrypt_sed(char *buf, int len, const char *key, int keylen) {
  // The key ends at keylen or at its first NUL, whichever comes first. The test on key_length also
  // keeps the modulo in the loop from dividing by zero.
  size_t key_length = key && keylen > 0 ? strnlen(key, static_cast<size_t>(keylen)) : 0;
  if (key_length) {
    unsigned char running = 0;
    for (int i = 0; i < len; i++) {
      // running is the XOR of the plain bytes so far, so each output byte depends on those before
      // it. With key "k" (0x6B) and text "ab", running is 0x61 and then 0x03, and the output is
      // 0x0A 0x68.
      running ^= static_cast<unsigned char>(buf[i]);
      buf[i] = static_cast<char>(key[static_cast<size_t>(i) % key_length] ^ running);
    }
  }
  // buf must have room for len + 1 bytes; a len of 0 or less puts the NUL at buf[0].
  buf[len > 0 ? len : 0] = 0;
}

void decrypt_sed(char *buf, int len, const char *key, int keylen) {
  size_t key_length = key && keylen > 0 ? strnlen(key, static_cast<size_t>(keylen)) : 0;
  if (key_length) {
    unsigned char previous = 0;
    for (int i = 0; i < len; i++) {
      // XOR with the key gives back the encoder's running value, and XOR with the previous running
      // value leaves the plain byte. 0x0A 0x68 under "k" gives 0x61 and 0x03, hence 0x61 and 0x03
      // ^ 0x61 = 0x62, "ab" again.
      auto running = static_cast<unsigned char>(key[static_cast<size_t>(i) % key_length] ^ buf[i]);
      buf[i] = static_cast<char>(running ^ previous);
      previous = running;
    }
  }
  buf[len > 0 ? len : 0] = 0;
}

// ---- EVP ----------------------------------------------------------------------------------------

char *cipher_evp(const char *key, int keylen, const char *plaintext, int len,
                 const EVP_CIPHER *cipher, int *retlen, int ivsize) {
  *retlen = 0;
  unsigned char iv[EVP_MAX_IV_LENGTH] = {};
  // ivsize is checked before RAND_bytes() fills iv, which has a fixed size, and crypto_ready()
  // must succeed before the first call through crypto.
  if (ivsize > EVP_MAX_IV_LENGTH || !cipher || !crypto_ready()) return nullptr;
  // An IV that is not random gives equal ciphertexts for equal messages: no IV, no message.
  if (ivsize > 0 && crypto->RAND_bytes(iv, ivsize) != 1) {
    print_library_errors();
    return nullptr;
  }
  CipherContext ctx = new_context();
  if (!ctx) return nullptr;

  // The result holds the IV, the text and at most one block of padding. IV and block are at most
  // 16 bytes each in the table above, so the 100 spare bytes cover them.
  auto *block = static_cast<unsigned char *>(new_malloc(static_cast<uint32_t>(len + 100)));
  // The IV goes in front of the ciphertext, where decipher_evp() expects it.
  memcpy(block, iv, static_cast<size_t>(ivsize));
  int written = 0, final_bytes = 0;
  // The chain stops at the first failing step. Padding is left to the library: for 20 bytes under
  // AES the update writes 16 bytes and the final call another 16, so with the IV *retlen is 48.
  bool ok =
      init_context(ctx.get(), cipher, key, keylen, ivsize ? iv : nullptr, 1) &&
      crypto->EVP_CIPHER_CTX_set_padding(ctx.get(), 1) == 1 &&
      crypto->EVP_EncryptUpdate(ctx.get(), block + ivsize, &written,
                                reinterpret_cast<const unsigned char *>(plaintext), len) == 1 &&
      crypto->EVP_EncryptFinal_ex(ctx.get(), block + ivsize + written, &final_bytes) == 1;
  // Runs after success too, so the queue is empty for the next call.
  print_library_errors();
  if (!ok) {
    new_free(&block);
    return nullptr;
  }
  *retlen = ivsize + written + final_bytes;
  return reinterpret_cast<char *>(block);
}

// The returned block is the IV followed by the text with its padding still on, while *retlen
// counts only the bytes behind the IV. The caller strips both, as decipher_block() does, and frees
// the block.
char *decipher_evp(const char *key, int keylen, const char *ciphertext, int len,
                   const EVP_CIPHER *cipher, int *retlen, int ivsize) {
  *retlen = 0;
  if (len < ivsize || ivsize > EVP_MAX_IV_LENGTH || !cipher || !crypto_ready()) return nullptr;
  CipherContext ctx = new_context();
  if (!ctx) return nullptr;
  auto *block = static_cast<unsigned char *>(new_malloc(static_cast<uint32_t>(len + 1)));
  memcpy(block, ciphertext, static_cast<size_t>(ivsize));
  int written = 0, final_bytes = 0;
  // Padding is switched off so that the library hands over the raw blocks; unpadded_length() then
  // does the checking and trimming.
  bool ok = init_context(ctx.get(), cipher, key, keylen, ivsize ? block : nullptr, 0) &&
            crypto->EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1;
  if (ok && crypto->EVP_DecryptUpdate(ctx.get(), block + ivsize, &written,
                                      reinterpret_cast<const unsigned char *>(ciphertext) + ivsize,
                                      len - ivsize) != 1) {
    yell("EVP_DecryptUpdate died.");
    ok = false;
  }
  // With padding off this adds no text, but it fails when the input did not end on a block
  // boundary.
  if (ok && crypto->EVP_DecryptFinal_ex(ctx.get(), block + ivsize + written, &final_bytes) != 1) {
    yell("EVP_DecryptFinal_Ex died.");
    ok = false;
  }
  print_library_errors();
  if (!ok) {
    new_free(&block);
    return nullptr;
  }
  *retlen = written + final_bytes;
  return reinterpret_cast<char *>(block);
}

// ---- Messages -----------------------------------------------------------------------------------

char *cipher_message(const char *message, size_t len, list_stru *cryptl, size_t *retlen) {
  const auto *crypt = static_cast<const CryptStru *>(cryptl->d);
  *retlen = 0;
  if (const BlockCipher *kind = block_cipher_of(crypt->sed_type)) {
    int length = 0;
    // passwd goes in as stored. The preparation by aes_key() and aessha_key() belongs to the
    // coders, so types 5 and 6 take the same path here.
    char *block = cipher_evp(crypt->passwd, crypt->passwdlen, message, static_cast<int>(len),
                             kind->cipher(), &length, kind->ivsize);
    if (!block) {
      yell("bummer");
      return nullptr;
    }
    *retlen = static_cast<size_t>(length);
    return block;
  }
  switch (crypt->sed_type) {
    case 1:
    case 2:
      return sed_copy(message, len, crypt, true, retlen);
    case 0:
      return run_cipher_program(crypt, message, len, "encrypt", retlen);
  }
  panic(1, "cipher_message: crypti->sed_type %d is not valid", crypt->sed_type);
}

char *decipher_message(const char *message, size_t len, list_stru *cryptl, size_t *retlen) {
  const auto *crypt = static_cast<const CryptStru *>(cryptl->d);
  *retlen = 0;
  if (const BlockCipher *kind = block_cipher_of(crypt->sed_type)) {
    // message comes with a length and need not end in a NUL, so a terminated copy is made for the
    // %s below.
    std::string shown(message, len);
    // The IV is either absent or one whole block, so the total length can be tested: 40 bytes
    // under AES leave 8 over and are refused.
    if (len % static_cast<size_t>(kind->block)) {
      yell("Encrypted message [%s] isn't multiple of %d! (is %ld)", shown.c_str(), kind->block,
           static_cast<long>(len));
      return nullptr;
    }
    // Padding makes even an empty text fill one block, so the minimum is IV plus block: 32 bytes
    // for AES, 16 for types 3 and 4, and 8 for type 7.
    if (len < static_cast<size_t>(kind->ivsize + kind->block)) {
      yell("Encrypted message [%s] doesn't contain message! (len is %ld)", shown.c_str(),
           static_cast<long>(len));
      return nullptr;
    }
    int length = 0;
    char *text = decipher_block(crypt->passwd, crypt->passwdlen, message, static_cast<int>(len),
                                *kind, &length);
    // A message under another key is common on a channel: its placeholder is all the user sees.
    if (!text) debuglog("bummer");
    if (text) *retlen = static_cast<size_t>(length);
    return text;
  }
  switch (crypt->sed_type) {
    case 1:
    case 2:
      // SED has no padding to check, so a wrong key gives garbled text here and not null.
      return sed_copy(message, len, crypt, false, retlen);
    case 0:
      return run_cipher_program(crypt, message, len, "decrypt", retlen);
  }
  panic(1, "decipher_message: crypti->sed_type %d is not valid", crypt->sed_type);
}

// ---- Transform coders ---------------------------------------------------------------------------

ssize_t sed_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len) {
  std::string key;
  // The dest_len test comes first because dest_len - 1 would wrap around at 0.
  if (!orig || !dest || !dest_len || !coder_key(meta, meta_len, &key)) return -1;
  if (!orig_len) orig_len = strlen(orig);
  // encrypt_sed writes a NUL behind the bytes: one byte of dest stays free for it.
  size_t count = orig_len < dest_len - 1 ? orig_len : dest_len - 1;
  memcpy(dest, orig, count);
  encrypt_sed(dest, static_cast<int>(count), key.data(), static_cast<int>(key.size()));
  return static_cast<ssize_t>(count);
}

ssize_t sed_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len) {
  std::string key;
  if (!orig || !dest || !dest_len || !coder_key(meta, meta_len, &key)) return -1;
  if (!orig_len) orig_len = strlen(orig);
  // Text that does not fit is cut, as in the encoder. SED works from front to back, so the bytes
  // that are kept still decode correctly.
  size_t count = orig_len < dest_len - 1 ? orig_len : dest_len - 1;
  memcpy(dest, orig, count);
  decrypt_sed(dest, static_cast<int>(count), key.data(), static_cast<int>(key.size()));
  return static_cast<ssize_t>(count);
}

// Type 4 is the CBC form, so the output starts with an 8-byte IV; fish_encoder() uses the same
// cipher in ECB form without one.
ssize_t blowfish_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                         char *dest, size_t dest_len) {
  return block_coder(4, plain_key, true, orig, orig_len, meta, meta_len, dest, dest_len);
}

ssize_t blowfish_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                         char *dest, size_t dest_len) {
  return block_coder(4, plain_key, false, orig, orig_len, meta, meta_len, dest, dest_len);
}

ssize_t cast5_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                      char *dest, size_t dest_len) {
  return block_coder(3, plain_key, true, orig, orig_len, meta, meta_len, dest, dest_len);
}

ssize_t cast5_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                      char *dest, size_t dest_len) {
  return block_coder(3, plain_key, false, orig, orig_len, meta, meta_len, dest, dest_len);
}

ssize_t aes_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len) {
  return block_coder(5, aes_key, true, orig, orig_len, meta, meta_len, dest, dest_len);
}

ssize_t aes_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                    char *dest, size_t dest_len) {
  return block_coder(5, aes_key, false, orig, orig_len, meta, meta_len, dest, dest_len);
}

// Hashing lets every byte of the key count, while aes_encoder() ignores what follows the 32nd. The
// two outputs are therefore not interchangeable, although the cipher is the same.
ssize_t aessha_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                       char *dest, size_t dest_len) {
  return block_coder(6, aessha_key, true, orig, orig_len, meta, meta_len, dest, dest_len);
}

ssize_t aessha_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                       char *dest, size_t dest_len) {
  return block_coder(6, aessha_key, false, orig, orig_len, meta, meta_len, dest, dest_len);
}

// With no IV, equal text under the same key gives equal output, and the result is just the padded
// text: 5 bytes become 8.
ssize_t fish_encoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                     char *dest, size_t dest_len) {
  return block_coder(7, plain_key, true, orig, orig_len, meta, meta_len, dest, dest_len);
}

ssize_t fish_decoder(const char *orig, size_t orig_len, const char *meta, size_t meta_len,
                     char *dest, size_t dest_len) {
  return block_coder(7, plain_key, false, orig, orig_len, meta, meta_len, dest, dest_len);
}
