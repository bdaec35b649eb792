#pragma once
// The guest's string instructions with their rep prefixes, on `regs` and guest
// memory. ESI and EDI step by the element size (1, 2 or 4), upwards when DF = 0
// and downwards when DF = 1; ECX counts the elements of a rep form.
//
// The source address is source_base + ESI, where recompiled code passes 0 for
// the flat data segment or the cached base of the segment it names; the
// destination is always ES base + EDI. Elements follow the guest memory access
// rule, so bytes of the VGA window go one by one, in ascending address order
// within each element, through vga_read8 and vga_write8. Rep forms over plain
// memory run as one block fill or move with the same result.
//
// movs and stos are inline: recompiled code calls them with a constant size
// and rep flag, and there their block path comes down to a few range checks
// and the fill or move itself. Everything else (no rep, ECX = 0, the VGA
// window, a range split by the 64 MiB mask, a move that repeats elements)
// goes to the out-of-line general forms.
#include <atomic>
#include <cstring>

#include "host/core/guest.h"
#include "host/core/types.h"

// Prefix argument of cmps and scas.
constexpr u32 string_prefix_none = 0;
constexpr u32 string_prefix_repe = 1;
constexpr u32 string_prefix_repne = 2;

// Flag mask bits of flags_cmp, cmps and scas. ZF is always set; cmps and scas
// always add CF, SF and OF, and PF and AF only when asked for.
constexpr u32 flag_mask_cf = 0x01;
constexpr u32 flag_mask_sf = 0x04;
constexpr u32 flag_mask_of = 0x08;
constexpr u32 flag_mask_pf = 0x10;
constexpr u32 flag_mask_af = 0x20;

// Sets the flags of a - b, both taken at the element size; flags outside the
// mask (ZF excepted) keep their values.
void flags_cmp(u32 size, u32 a, u32 b, u32 flag_mask);

// Flags of [source] - [destination]; with repe or repne, repeats while ECX is
// not 0 and the elements are equal (repe) or differ (repne).
void cmps(u32 size, u32 prefix, u32 source_base, u32 flag_mask);
// Flags of AL/AX/EAX - [destination], prefixes as cmps.
void scas(u32 size, u32 prefix, u32 flag_mask);

// Load AL/AX/EAX from the source; the other bytes of EAX stay.
void lods(u32 size, u32 rep, u32 source_base);
// Write elements of the source to the port in DX.
void outs(u32 size, u32 rep, u32 source_base);

// movs and stos in every case; movs and stos below go here where their block
// path does not apply.
void movs_general(u32 size, u32 rep, u32 source_base);
void stos_general(u32 size, u32 rep);

// ---- plain blocks ----------------------------------------------------------

// True when the length bytes (1 to 64 MiB) from guest address low upwards
// are one run of plain guest memory: none of them in the VGA window (tested
// before masking) and none past 64 MiB once masked, so that a range the mask
// would split at a multiple of 64 MiB (4 GiB included) is not taken. Elements
// inside such a run are plain little-endian memory and can be filled or moved
// as a whole.
inline bool is_plain_guest_run(u32 low, u32 length) {
    return (low & guest_address_mask) + length <= guest_memory_size && !touches_vga_window(low, length);
}

// Blocks up to this many bytes are filled and moved with a few overlapping
// loads and stores instead of a library call, whose cost would be most of the
// instruction's at these sizes.
constexpr u32 small_block = 64;

template <size_t n>
struct byte_chunk {
    u8 bytes[n];
};

template <size_t n>
inline byte_chunk<n> load_chunk(const u8* p) {
    byte_chunk<n> chunk;
    std::memcpy(chunk.bytes, p, n);
    return chunk;
}

template <size_t n>
inline void store_chunk(u8* p, const byte_chunk<n>& chunk) {
    std::memcpy(p, chunk.bytes, n);
}

// Moves n to 2n bytes as the first n and the last n, both loaded before
// either is stored.
template <size_t n>
inline void move_ends(u8* destination, const u8* source, size_t length) {
    const auto first = load_chunk<n>(source), last = load_chunk<n>(source + length - n);
    store_chunk(destination, first);
    store_chunk(destination + length - n, last);
}

// Moves 1 to small_block bytes. Every byte is loaded before the first is
// stored, so any overlap gives what memmove gives.
inline void move_small_block(u8* destination, const u8* source, size_t length) {
    if (length >= 32) {
        const auto a = load_chunk<16>(source), b = load_chunk<16>(source + 16);
        const auto c = load_chunk<16>(source + length - 32), d = load_chunk<16>(source + length - 16);
        store_chunk(destination, a);
        store_chunk(destination + 16, b);
        store_chunk(destination + length - 32, c);
        store_chunk(destination + length - 16, d);
    } else if (length >= 16) {
        move_ends<16>(destination, source, length);
    } else if (length >= 8) {
        move_ends<8>(destination, source, length);
    } else if (length >= 4) {
        move_ends<4>(destination, source, length);
    } else if (length >= 2) {
        move_ends<2>(destination, source, length);
    } else {
        *destination = *source;
    }
}

// Moves 1 or more bytes with the result of memmove.
inline void move_plain_bytes(u8* destination, const u8* source, u32 length) {
    if (length <= small_block)
        move_small_block(destination, source, length);
    else
        std::memmove(destination, source, length);
}

// The element value (size 1, 2 or 4) repeated over 16 bytes, its first byte
// first.
inline byte_chunk<16> repeated_element(u32 value, u32 size) {
    u64 eight = static_cast<u8>(value) * 0x0101010101010101u;
    if (size == 2) eight = (value & 0xFFFFu) * 0x0001000100010001u;
    if (size == 4) eight = u64{value} << 32 | value;
    byte_chunk<16> chunk;
    std::memcpy(chunk.bytes, &eight, 8);
    std::memcpy(chunk.bytes + 8, &eight, 8);
    return chunk;
}

// Fills n to 2n bytes with the first n bytes of the pattern, at the start and
// at the end.
template <size_t n>
inline void fill_ends(u8* destination, size_t length, const byte_chunk<16>& pattern) {
    std::memcpy(destination, pattern.bytes, n);
    std::memcpy(destination + length - n, pattern.bytes, n);
}

// Fills 1 to small_block bytes with the pattern, which repeats every 1, 2 or 4
// bytes: length and every store's offset are multiples of its period, so each
// store puts the pattern's first byte on an element boundary.
inline void fill_small_block(u8* destination, size_t length, const byte_chunk<16>& pattern) {
    if (length >= 16) {
        for (size_t done = 0; done + 16 < length; done += 16) store_chunk(destination + done, pattern);
        store_chunk(destination + length - 16, pattern);
    } else if (length >= 8) {
        fill_ends<8>(destination, length, pattern);
    } else if (length >= 4) {
        fill_ends<4>(destination, length, pattern);
    } else if (length >= 2) {
        fill_ends<2>(destination, length, pattern);
    } else {
        *destination = pattern.bytes[0];
    }
}

// Fills more than small_block bytes (a multiple of size) with an element value
// whose bytes are not all equal.
void fill_pattern_block(u8* destination, u32 length, u32 value, u32 size);

// Fills 1 or more bytes (a multiple of size) with the element value repeated.
inline void fill_plain_bytes(u8* destination, u32 length, u32 value, u32 size) {
    if (length <= small_block) {
        fill_small_block(destination, length, repeated_element(value, size));
        return;
    }
    const u32 mask = size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1;
    const u8 low_byte = static_cast<u8>(value);
    if (size == 1 || (value & mask) == ((low_byte * 0x01010101u) & mask))
        std::memset(destination, low_byte, length);
    else
        fill_pattern_block(destination, length, value, size);
}

// ---- movs and stos ---------------------------------------------------------

// Copy from the source to the destination. The block path takes rep forms of
// 1 byte to 64 MiB whose source and destination are plain guest runs, except
// where the destination begins inside the part of the source not yet read
// (ahead of the source in the direction of DF): the guest's copy repeats
// elements there, which the general form does element by element.
inline void movs(u32 size, u32 rep, u32 source_base) {
    const u64 length = u64{size} * regs.ecx;
    if (rep && length - 1 < guest_memory_size) {
        const u32 n = static_cast<u32>(length);
        const bool down = regs.df != 0;
        const u32 back = down ? n - size : 0;  // from the first element to the lowest byte
        const u32 esi = regs.esi, edi = regs.edi;
        const u32 source = source_base + esi - back, destination = regs.es_base + edi - back;
        const u32 source_offset = source & guest_address_mask;
        const u32 destination_offset = destination & guest_address_mask;
        const u32 ahead = down ? source_offset - destination_offset : destination_offset - source_offset;
        if (is_plain_guest_run(source, n) && is_plain_guest_run(destination, n) && ahead - 1 >= n - 1) {
            move_plain_bytes(guest_memory_base + destination_offset, guest_memory_base + source_offset, n);
            const u32 delta = down ? 0u - n : n;
            regs.esi = esi + delta;
            // Without the fence the compiler stores ESI and EDI as one
            // pair, loading the pair as one 8-byte load to begin with;
            // that load cannot take its bytes from the two 4-byte stores
            // that recompiled code sets them with and waits for both to
            // reach the cache. The move has already let go of every
            // register value the fence would make the compiler reload.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            regs.edi = edi + delta;
            regs.ecx = 0;
            return;
        }
    }
    movs_general(size, rep, source_base);
}

// Store AL/AX/EAX at the destination. The block path takes rep forms of 1 byte
// to 64 MiB whose destination is a plain guest run.
inline void stos(u32 size, u32 rep) {
    const u64 length = u64{size} * regs.ecx;
    if (rep && length - 1 < guest_memory_size) {
        const u32 n = static_cast<u32>(length);
        const bool down = regs.df != 0;
        const u32 edi = regs.edi;
        const u32 destination = regs.es_base + edi - (down ? n - size : 0);
        if (is_plain_guest_run(destination, n)) {
            fill_plain_bytes(guest_memory_base + (destination & guest_address_mask), n, regs.eax, size);
            regs.edi = edi + (down ? 0u - n : n);
            regs.ecx = 0;
            return;
        }
    }
    stos_general(size, rep);
}
