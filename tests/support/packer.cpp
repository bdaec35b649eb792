/*
 * Packs data by a greedy search: at each position the longest earlier match of at least four bytes
 * becomes a length token and an offset token, and the bytes between matches go out as literal
 * runs. Candidates come from hash chains, where head holds the newest position of a hash and
 * previous links each position to the one before it.
 */
#include "tests/support/packer.h"

#include <algorithm>

#include "tests/support/dos_fixtures.h"

namespace {
constexpr u32 min_match = 4;
constexpr u32 max_offset = 1u << 16;  // search window
constexpr u32 max_chain = 32;
constexpr u32 hash_bits = 15;

u32 hash3(const std::vector<u8>& d, std::size_t i) {
    const u32 v = d[i] | d[i + 1] << 8 | d[i + 2] << 16;
    return (v * 2654435761u) >> (32 - hash_bits);
}

// value - 1 in the first byte's low bits plus up to three bytes, most significant first.
void put_token(std::vector<u8>& out, u32 value, u32 first_bits, u32 tail_shift, u8 kind) {
    // n counts the tail bytes, as few as leave the top part within first_bits. A back reference of
    // length 300 arrives as 299 (12Bh), which needs one tail byte: A1h (kind 80h, n 20h, top bits
    // 1), then 2Bh.
    u32 n = 0;
    while (n < 3 && (value >> (8 * n)) >= (1u << first_bits)) ++n;
    out.push_back(static_cast<u8>(kind | n << tail_shift | value >> (8 * n)));
    for (u32 i = n; i > 0; --i) out.push_back(static_cast<u8>(value >> (8 * (i - 1))));
}

void put_literals(std::vector<u8>& out, const std::vector<u8>& data, std::size_t from, std::size_t to) {
    // An empty run has no token: length - 1 would wrap around.
    if (from == to) return;
    put_length_token(out, static_cast<u32>(to - from), false);
    out.insert(out.end(), data.begin() + static_cast<long>(from), data.begin() + static_cast<long>(to));
}
}  // namespace

u32 pack_checksum_of(const std::vector<u8>& bytes) {
    u32 c = 0;
    for (u8 b : bytes) c = ((c << 1) | (c >> 31)) ^ b;
    return c;
}

void put_length_token(std::vector<u8>& out, u32 length, bool back_reference) {
    put_token(out, length - 1, 5, 5, back_reference ? 0x80 : 0x00);
}

void put_offset_token(std::vector<u8>& out, u32 offset) { put_token(out, offset - 1, 6, 6, 0x00); }

std::vector<u8> pack_bytes(const std::vector<u8>& data, const std::string& magic) {
    std::vector<u8> out(magic.begin(), magic.end());
    // Keeps the header at 12 bytes whatever the length of the magic.
    out.resize(4);
    put32(out, pack_checksum_of(data));
    put32(out, static_cast<u32>(data.size()));

    std::vector<i64> head(std::size_t{1} << hash_bits, -1), previous(data.size(), -1);
    std::size_t literal_start = 0, i = 0;
    while (i < data.size()) {
        u32 best_length = 0;
        std::size_t best_from = 0;
        if (i + min_match <= data.size()) {
            const u32 h = hash3(data, i);
            i64 candidate = head[h];
            for (u32 chain = 0; candidate >= 0 && chain < max_chain; ++chain) {
                const std::size_t from = static_cast<std::size_t>(candidate);
                // Chains run from newest to oldest, so the remaining candidates are farther still.
                if (i - from > max_offset) break;
                // Compared from the first byte, since different bytes can share a hash. The match
                // may run past i into its own output: six equal bytes become one literal and a
                // reference of length 5, offset 1.
                u32 length = 0;
                while (i + length < data.size() && data[from + length] == data[i + length]) ++length;
                if (length > best_length) {
                    best_length = length;
                    best_from = from;
                }
                candidate = previous[from];
            }
            previous[i] = head[h];
            head[h] = static_cast<i64>(i);
        }
        if (best_length < min_match) {
            ++i;
            continue;
        }
        put_literals(out, data, literal_start, i);
        put_length_token(out, best_length, true);
        put_offset_token(out, static_cast<u32>(i - best_from));
        // The matched bytes join the hash chains too.
        for (std::size_t k = i + 1; k < i + best_length && k + min_match <= data.size(); ++k) {
            const u32 h = hash3(data, k);
            previous[k] = head[h];
            head[h] = static_cast<i64>(k);
        }
        i += best_length;
        literal_start = i;
    }
    put_literals(out, data, literal_start, data.size());
    return out;
}
