/*
 * Computes a SHA-1 digest in one pass over a buffer. sha1_hex feeds whole blocks to sha1_block
 * directly, then one or two padded blocks built on the stack, and prints the state. The five state
 * words carry the result from block to block, so blocks must go in order.
 */
#include "host/core/sha1.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace {

// Assembled by shifts, so host byte order and alignment do not matter.
u32 read_be32(const u8* p) {
    return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3];
}

}  // namespace

void sha1_block(u32 state[5], const u8 block[64]) {
    u32 w[80];
    for (int i = 0; i < 16; ++i) w[i] = read_be32(block + 4 * i);
    for (int i = 16; i < 80; ++i) w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    u32 a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        u32 f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const u32 t = std::rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = t;
    }
    // Adding to the old state, not replacing it, chains this block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void sha1_hex(const void* data, u64 length, char out[41]) {
    u32 state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    const u8* bytes = static_cast<const u8*>(data);

    // Full blocks straight from the buffer.
    const u64 full_blocks = length / 64;
    for (u64 i = 0; i < full_blocks; ++i) sha1_block(state, bytes + i * 64);

    // The remainder, the 80h marker and the bit length: one final block when
    // at least 9 bytes are free behind the remainder, else two.
    u8 tail[128] = {};
    const u64 rest = length % 64;
    // Skipped for an empty remainder, so data may be null when length is 0.
    if (rest != 0) std::memcpy(tail, bytes + full_blocks * 64, rest);
    tail[rest] = 0x80;
    // A remainder of 55 bytes still fits one block (55 + 9 = 64); 56 needs two.
    const u64 tail_length = rest + 9 <= 64 ? 64 : 128;
    const u64 bit_length = length * 8;
    for (int i = 0; i < 8; ++i) tail[tail_length - 1 - i] = static_cast<u8>(bit_length >> (8 * i));
    for (u64 offset = 0; offset < tail_length; offset += 64) sha1_block(state, tail + offset);

    // Each call's terminating zero is overwritten by the next; the last stays at out[40].
    for (int i = 0; i < 5; ++i) std::snprintf(out + 8 * i, 9, "%08x", static_cast<unsigned>(state[i]));
}
