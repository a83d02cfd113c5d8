// SHA-256 after FIPS 180-4. Kept here rather than taken from the TLS library so that the digest
// the transforms and key derivation depend on never changes with the library's provider setup.
#include "sha256.h"

#include <cstdint>
#include <cstring>

namespace {

// Computes SHA-256 digests in one call, as raw bytes or as lowercase hex. A context gathers input
// into 64-byte blocks: sha256_update hands each full block to sha256_transform, which folds it
// into the state, and sha256_final pads, appends the length and writes the state out. The order
// init, update, final is required, and a used context needs sha256_init again.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr uint32_t kInitial[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

struct Sha256Context {
  uint32_t state[8];
  // Also grows by the padding that sha256_final feeds through sha256_update, so the message length
  // has to be read before that.
  uint64_t total_bytes;
  unsigned char block[64];
  size_t block_used;  // bytes waiting in block
};

// Needs 1 <= n <= 31, because a shift by 32 is undefined; the callers here pass 2 to 25.
uint32_t rotr(uint32_t x, int n) {
  return (x >> n) | (x << (32 - n));
}

void sha256_transform(Sha256Context &ctx, const unsigned char *block) {
  uint32_t w[64];
  // Bytes are read most significant first, whatever the machine's byte order: 61 62 63 80 becomes
  // 0x61626380.
  for (int i = 0; i < 16; ++i)
    w[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) |
           (uint32_t{block[4 * i + 2]} << 8) | uint32_t{block[4 * i + 3]};
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = ctx.state[0], b = ctx.state[1], c = ctx.state[2], d = ctx.state[3];
  uint32_t e = ctx.state[4], f = ctx.state[5], g = ctx.state[6], h = ctx.state[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 =
        h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // Goes from h down to a so that each old value is copied before it is overwritten; e needs the
    // old d, so d changes after it.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  ctx.state[0] += a;
  ctx.state[1] += b;
  ctx.state[2] += c;
  ctx.state[3] += d;
  ctx.state[4] += e;
  ctx.state[5] += f;
  ctx.state[6] += g;
  ctx.state[7] += h;
}

void sha256_init(Sha256Context &ctx) {
  memcpy(ctx.state, kInitial, sizeof ctx.state);
  ctx.total_bytes = 0;
  ctx.block_used = 0;
}

void sha256_update(Sha256Context &ctx, const unsigned char *data, size_t len) {
  ctx.total_bytes += len;
  while (len > 0) {
    // Never 0, since block_used is below 64 here. With 100 bytes into an empty block, the passes
    // take 64 and then 36, and those 36 stay waiting.
    size_t take = sizeof ctx.block - ctx.block_used;
    if (take > len) take = len;
    memcpy(ctx.block + ctx.block_used, data, take);
    ctx.block_used += take;
    data += take;
    len -= take;
    if (ctx.block_used == sizeof ctx.block) {
      sha256_transform(ctx, ctx.block);
      ctx.block_used = 0;
    }
  }
}

void sha256_final(Sha256Context &ctx, unsigned char *digest) {
  uint64_t bits = ctx.total_bytes * 8;
  // 0x80, then zeros up to 56 bytes into a block (spilling into a new block when fewer than 9 bytes
  // are left), then the length.
  static const unsigned char kPad[64] = {0x80};
  // With 3 bytes waiting pad is 53, and 3 + 53 + 8 fills one block; with 60 waiting it is 60, and
  // 60 + 60 + 8 fills two. The last update therefore ends on a block boundary, and the state is
  // complete when it is read below.
  size_t pad = ctx.block_used < 56 ? 56 - ctx.block_used : 120 - ctx.block_used;
  sha256_update(ctx, kPad, pad);
  unsigned char length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  sha256_update(ctx, length, sizeof length);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j)
      digest[4 * i + j] = static_cast<unsigned char>(ctx.state[i] >> (24 - 8 * j));
}

}  // namespace

// data may be null when len is 0; digest must have room for 32 bytes.
unsigned char *sha256(const void *data, size_t len, unsigned char *digest) {
  Sha256Context ctx;
  sha256_init(ctx);
  if (len > 0) sha256_update(ctx, static_cast<const unsigned char *>(data), len);
  sha256_final(ctx, digest);
  return digest;
}

char *sha256str(const void *data, size_t len, char *hex) {
  static const char kDigits[] = "0123456789abcdef";
  unsigned char digest[kSha256DigestSize];
  sha256(data, len, digest);
  for (size_t i = 0; i < kSha256DigestSize; ++i) {
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 0x0F];
  }
  hex[2 * kSha256DigestSize] = '\0';
  return hex;
}
