#pragma once
// SHA-1 digest (FIPS 180-1) of a buffer held whole in memory, used to check that
// an executable is exactly the build the recompiled code was made from.
#include "host/core/types.h"

// Compresses one 64-byte block into the five-word state.
void sha1_block(u32 state[5], const u8 block[64]);

// Writes the digest of the buffer as 40 lower-case hexadecimal digits and a
// terminating zero into out (at least 41 bytes).
void sha1_hex(const void* data, u64 length, char out[41]);
