// openssl_lib.h: the OpenSSL libraries, loaded when first asked for. The client is not linked
// against libcrypto or libssl: a session that never starts TLS nor uses a block cipher never maps
// them (they are megabytes that the loader would otherwise map, relocate and initialise at every
// start). The first caller loads the library with dlopen and gets a record of its functions; later
// callers get the same record.
//
// The records hold exactly the functions the TLS sessions (ssl.h), the message ciphers (cipher.h)
// and the version report use, each field named and typed after the library's own declaration.
// Where the library's headers offer a macro (BIO_flush, SSL_get_cipher, sk_GENERAL_NAME_num...),
// the callers write out the call it stands for.
//
// Engine thread only.
#ifndef ZELK_OPENSSL_LIB_H
#define ZELK_OPENSSL_LIB_H

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#define ZELK_LIBCRYPTO_FUNCTIONS(X)  \
  X(ASN1_STRING_to_UTF8)             \
  X(BIO_ctrl)                        \
  X(BIO_free)                        \
  X(BIO_new)                         \
  X(BIO_s_mem)                       \
  X(CRYPTO_free)                     \
  X(CRYPTO_get_ex_new_index)         \
  X(ERR_clear_error)                 \
  X(ERR_error_string_n)              \
  X(ERR_get_error)                   \
  X(EVP_aes_256_cbc)                 \
  X(EVP_bf_cbc)                      \
  X(EVP_bf_ecb)                      \
  X(EVP_cast5_cbc)                   \
  X(EVP_CIPHER_CTX_free)             \
  X(EVP_CIPHER_CTX_get_key_length)   \
  X(EVP_CIPHER_CTX_new)              \
  X(EVP_CIPHER_CTX_set_key_length)   \
  X(EVP_CIPHER_CTX_set_padding)      \
  X(EVP_CipherInit_ex)               \
  X(EVP_DecryptFinal_ex)             \
  X(EVP_DecryptUpdate)               \
  X(EVP_EncryptFinal_ex)             \
  X(EVP_EncryptUpdate)               \
  X(EVP_PKEY_get_bits)               \
  X(EVP_sha1)                        \
  X(GENERAL_NAMES_free)              \
  X(OPENSSL_sk_num)                  \
  X(OPENSSL_sk_value)                \
  X(OpenSSL_version)                 \
  X(OpenSSL_version_num)             \
  X(OSSL_PROVIDER_load)              \
  X(PEM_write_bio_X509)              \
  X(RAND_bytes)                      \
  X(X509_digest)                     \
  X(X509_free)                       \
  X(X509_get0_pubkey)                \
  X(X509_get_default_cert_dir)       \
  X(X509_get_default_cert_dir_env)   \
  X(X509_get_default_cert_file)      \
  X(X509_get_default_cert_file_env)  \
  X(X509_get_ext_d2i)                \
  X(X509_get_issuer_name)            \
  X(X509_get_subject_name)           \
  X(X509_NAME_oneline)               \
  X(X509_NAME_print_ex)              \
  X(X509_STORE_CTX_get_current_cert) \
  X(X509_STORE_CTX_get_error)        \
  X(X509_STORE_CTX_get_error_depth)  \
  X(X509_STORE_CTX_get_ex_data)      \
  X(X509_verify_cert_error_string)

#define ZELK_LIBSSL_FUNCTIONS(X)        \
  X(OPENSSL_init_ssl)                   \
  X(SSL_CIPHER_get_name)                \
  X(SSL_connect)                        \
  X(SSL_ctrl)                           \
  X(SSL_CTX_ctrl)                       \
  X(SSL_CTX_load_verify_locations)      \
  X(SSL_CTX_new)                        \
  X(SSL_CTX_set_cipher_list)            \
  X(SSL_CTX_set_default_passwd_cb)      \
  X(SSL_CTX_set_timeout)                \
  X(SSL_CTX_set_verify)                 \
  X(SSL_free)                           \
  X(SSL_get1_peer_certificate)          \
  X(SSL_get_current_cipher)             \
  X(SSL_get_error)                      \
  X(SSL_get_ex_data)                    \
  X(SSL_get_ex_data_X509_STORE_CTX_idx) \
  X(SSL_get_version)                    \
  X(SSL_get_wbio)                       \
  X(SSL_new)                            \
  X(SSL_pending)                        \
  X(SSL_read)                           \
  X(SSL_set1_host)                      \
  X(SSL_set_default_passwd_cb)          \
  X(SSL_set_ex_data)                    \
  X(SSL_set_fd)                         \
  X(SSL_shutdown)                       \
  X(SSL_use_certificate_file)           \
  X(SSL_use_PrivateKey_file)            \
  X(SSL_write)                          \
  X(TLS_client_method)

#define ZELK_OPENSSL_FIELD(name) decltype(&::name) name;

// libcrypto's functions.
struct CryptoLibrary {
  ZELK_LIBCRYPTO_FUNCTIONS(ZELK_OPENSSL_FIELD)
};

// libssl's functions (libcrypto's come from CryptoLibrary).
struct TlsLibrary {
  ZELK_LIBSSL_FUNCTIONS(ZELK_OPENSSL_FIELD)
};

#undef ZELK_OPENSSL_FIELD

// libcrypto, loaded by the first call. Null when it cannot be loaded or lacks a function (the
// next call tries again); openssl_unavailable() then says why.
const CryptoLibrary *openssl_crypto();

// libssl, and libcrypto with it, loaded by the first call; null as openssl_crypto.
const TlsLibrary *openssl_tls();

// The loader's words for the last load that failed ("libssl.so.3: cannot open shared object
// file: ..."); "" when none failed. Borrowed until the next load.
const char *openssl_unavailable();

#endif
