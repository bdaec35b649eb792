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
// movs and stos are always inline, with every helper of their block paths:
// recompiled code calls them with a constant size and rep flag, and there
// their block path over upper memory (from the end of the VGA window to
// 64 MiB) comes down to one range check per side and the fill or move itself.
// Left to its own judgement a compiler may call them or their fill out of
// line (clang does), which at 64 bytes and 1 KiB costs a tenth to a third of
// the instruction's time. Everything else goes to the out-of-line general
// forms: no rep, a move with an ES base other than 0, plain runs
// elsewhere (below the window, at addresses that the 64 MiB mask folds back),
// the VGA window, a range split by the mask, a move that repeats elements.
// rep_movs_down, inline in the same way, stands for std, rep movs, cld: a
// downward copy whose direction is known where it is compiled. Both directions
// of movs and rep_movs_down share one block path, move_block, which takes ES
// base 0.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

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

// movs and stos in every case; movs and stos below go here where their inline
// block path does not apply.
void movs_general(u32 size, u32 rep, u32 source_base);
void stos_general(u32 size, u32 rep);

// ---- plain blocks ----------------------------------------------------------

// True when the length bytes (1 to 64 MiB) from guest address low upwards
// are one run of plain guest memory: none of them in the VGA window (tested
// before masking) and none past 64 MiB once masked, so that a range the mask
// would split at a multiple of 64 MiB (4 GiB included) is not taken. Elements
// inside such a run are plain little-endian memory and can be filled or moved
// as a whole.
KRANX_ALWAYS_INLINE bool is_plain_guest_run(u32 low, u32 length) {
    return (low & guest_address_mask) + length <= guest_memory_size && !touches_vga_window(low, length);
}

// Guest memory from the end of the VGA window up to 64 MiB, where the programs
// keep their image, heap and buffers. The inline block paths take ranges that
// lie in it, which needs no masking and one comparison per range; the general
// forms take every other plain run.
constexpr u32 upper_memory_start = vga_window_start + vga_window_size;
constexpr u32 upper_memory_size = guest_memory_size - upper_memory_start;

// Offset of an address into upper memory, widened so that adding a length
// cannot wrap: an address below upper memory gives 2^32 - C0000h or more,
// which no length brings back under upper_memory_size.
KRANX_ALWAYS_INLINE u64 upper_memory_offset(u32 address) { return u32{address - upper_memory_start}; }

// Blocks up to this many bytes are filled and moved with a few overlapping
// loads and stores instead of a library call, whose cost would be most of the
// instruction's at these sizes.
constexpr u32 small_block = 64;

template <size_t n>
struct byte_chunk {
    u8 bytes[n];
};

template <size_t n>
KRANX_ALWAYS_INLINE byte_chunk<n> load_chunk(const u8* p) {
    byte_chunk<n> chunk;
    std::memcpy(chunk.bytes, p, n);
    return chunk;
}

template <size_t n>
KRANX_ALWAYS_INLINE void store_chunk(u8* p, const byte_chunk<n>& chunk) {
    std::memcpy(p, chunk.bytes, n);
}

// Moves n to 2n bytes as the first n and the last n, both loaded before
// either is stored.
template <size_t n>
KRANX_ALWAYS_INLINE void move_ends(u8* destination, const u8* source, size_t length) {
    const auto first = load_chunk<n>(source), last = load_chunk<n>(source + length - n);
    store_chunk(destination, first);
    store_chunk(destination + length - n, last);
}

// Moves 32 to 64 bytes as two pairs of 16 at either end, all loaded before
// the first is stored.
KRANX_ALWAYS_INLINE void move_32_to_64(u8* destination, const u8* source, size_t length) {
    const auto a = load_chunk<16>(source), b = load_chunk<16>(source + 16);
    const auto c = load_chunk<16>(source + length - 32), d = load_chunk<16>(source + length - 16);
    store_chunk(destination, a);
    store_chunk(destination + 16, b);
    store_chunk(destination + length - 32, c);
    store_chunk(destination + length - 16, d);
}

// Moves 0 to 31 bytes, each loaded before the first is stored.
KRANX_ALWAYS_INLINE void move_below_32(u8* destination, const u8* source, size_t length) {
    if (length >= 16) {
        move_ends<16>(destination, source, length);
    } else if (length >= 8) {
        move_ends<8>(destination, source, length);
    } else if (length >= 4) {
        move_ends<4>(destination, source, length);
    } else if (length >= 2) {
        move_ends<2>(destination, source, length);
    } else if (length != 0) {
        *destination = *source;
    }
}

// Moves 0 or more bytes with the result of memmove: every byte of a small
// block is loaded before the first is stored, so any overlap gives what
// memmove gives. The widest small blocks are tested for first, with one
// comparison.
KRANX_ALWAYS_INLINE void move_plain_bytes(u8* destination, const u8* source, size_t length) {
    if (length - 32 <= small_block - 32)
        move_32_to_64(destination, source, length);
    else if (length > small_block)
        std::memmove(destination, source, length);
    else
        move_below_32(destination, source, length);
}

// The element value (size 1, 2 or 4) repeated over a dword, its first byte
// first.
KRANX_ALWAYS_INLINE u32 repeated_dword(u32 value, u32 size) {
    return size == 1 ? static_cast<u8>(value) * 0x01010101u : size == 2 ? (value & 0xFFFFu) * 0x00010001u : value;
}

// The element value repeated over 16 bytes, its first byte first.
KRANX_ALWAYS_INLINE byte_chunk<16> repeated_element(u32 value, u32 size) {
    const u32 dword = repeated_dword(value, size);
#if defined(__GNUC__)
    using dword_vector [[gnu::vector_size(16)]] = u32;
    const dword_vector dwords = {dword, dword, dword, dword};
#else
    const u32 dwords[4] = {dword, dword, dword, dword};
#endif
    byte_chunk<16> chunk;
    std::memcpy(chunk.bytes, &dwords, 16);
    return chunk;
}

// Fills n to 2n bytes with the first n bytes of the pattern, at the start and
// at the end.
template <size_t n>
KRANX_ALWAYS_INLINE void fill_ends(u8* destination, size_t length, const byte_chunk<16>& pattern) {
    std::memcpy(destination, pattern.bytes, n);
    std::memcpy(destination + length - n, pattern.bytes, n);
}

// The fills of small blocks below take a pattern that repeats every 1, 2 or 4
// bytes: length and every store's offset are multiples of its period, so each
// store puts the pattern's first byte on an element boundary.

// Fills 32 to 64 bytes with two pairs of 16 at either end.
KRANX_ALWAYS_INLINE void fill_32_to_64(u8* destination, size_t length, const byte_chunk<16>& pattern) {
    store_chunk(destination, pattern);
    store_chunk(destination + 16, pattern);
    store_chunk(destination + length - 32, pattern);
    store_chunk(destination + length - 16, pattern);
}

// Fills 0 to 31 bytes.
KRANX_ALWAYS_INLINE void fill_below_32(u8* destination, size_t length, const byte_chunk<16>& pattern) {
    if (length >= 16) {
        fill_ends<16>(destination, length, pattern);
    } else if (length >= 8) {
        fill_ends<8>(destination, length, pattern);
    } else if (length >= 4) {
        fill_ends<4>(destination, length, pattern);
    } else if (length >= 2) {
        fill_ends<2>(destination, length, pattern);
    } else if (length != 0) {
        *destination = pattern.bytes[0];
    }
}

// Fills count dwords from a dword boundary. Where a wide character is a dword
// (glibc), the library's wide fill does it as fast as memset fills bytes.
KRANX_ALWAYS_INLINE void fill_dwords(u8* destination, size_t count, u32 pattern) {
    if constexpr (sizeof(wchar_t) == 4) {
        std::wmemset(reinterpret_cast<wchar_t*>(destination), static_cast<wchar_t>(pattern), count);
    } else {
        const byte_chunk<16> chunk = repeated_element(pattern, 4);
        size_t done = 0;
        for (; done + 16 <= 4 * count; done += 16) store_chunk(destination + done, chunk);
        for (; done < 4 * count; done += 4) std::memcpy(destination + done, chunk.bytes, 4);
    }
}

// Fills more than small_block bytes (a multiple of the pattern's period) with
// the dword pattern, its first byte first: dwords alone where the block starts
// on a dword boundary and is whole dwords long. Otherwise both ends take a
// whole 16-byte pattern, and the dwords from the dword boundary at or after
// the start cover the rest and part of the ends again with the same bytes,
// with the pattern turned so that the boundary begins with the right byte.
KRANX_ALWAYS_INLINE void fill_pattern_block(u8* destination, size_t length, u32 pattern) {
    const size_t head = (0u - reinterpret_cast<std::uintptr_t>(destination)) & 3;
    if (KRANX_LIKELY((head | (length & 3)) == 0)) {
        fill_dwords(destination, length / 4, pattern);
        return;
    }
    const byte_chunk<16> chunk = repeated_element(pattern, 4);
    store_chunk(destination, chunk);
    store_chunk(destination + length - 16, chunk);
    fill_dwords(destination + head, (length - head) / 4, std::rotr(pattern, static_cast<int>(8 * head)));
}

// Fills 0 or more bytes (a multiple of size) with the element value repeated:
// a byte fill where the bytes of the element are all equal.
KRANX_ALWAYS_INLINE void fill_plain_bytes(u8* destination, size_t length, u32 value, u32 size) {
    if (length - 32 <= small_block - 32) {
        fill_32_to_64(destination, length, repeated_element(value, size));
        return;
    }
    if (length < 32) {
        fill_below_32(destination, length, repeated_element(value, size));
        return;
    }
    const u8 low_byte = static_cast<u8>(value);
    const u32 pattern = repeated_dword(value, size);
    if (pattern == low_byte * 0x01010101u)
        std::memset(destination, low_byte, length);
    else
        fill_pattern_block(destination, length, pattern);
}

// ---- movs and stos ---------------------------------------------------------

// The value unchanged, but no longer known to the compiler as the one it was
// loaded from (see stos).
KRANX_ALWAYS_INLINE u32 passed_on(u32 value) {
#if defined(__GNUC__)
    asm("" : "+r"(value));
#endif
    return value;
}

// Sets ESI and EDI for a block move with one 8-byte store: stores are what
// bounds the path, and the later 4-byte loads of either register take their
// bytes from it. The pair is built from the new values rather than from fresh
// loads, which the compiler would join into one 8-byte load that cannot take
// its bytes from the two 4-byte stores recompiled code sets ESI and EDI with.
// The block paths store the registers before the move, where they do not
// queue behind the move's own stores.
KRANX_ALWAYS_INLINE void set_moved_indexes(u32 esi, u32 edi) {
    static_assert(offsetof(guest_registers, edi) == offsetof(guest_registers, esi) + 4);
    static_assert(std::endian::native == std::endian::little);
    const u64 pair = u64{edi} << 32 | esi;
    std::memcpy(reinterpret_cast<u8*>(&regs) + offsetof(guest_registers, esi), &pair, sizeof pair);
}

// The block path of a rep movs, upwards (DF = 0) or downwards (DF = 1), from
// the element at ESI and EDI, with the values of ESI, EDI and ECX the
// instruction found. It takes ES base 0 (the flat data segment the programs
// keep in ES) with source and destination in upper memory, except where the
// destination begins inside the part of the source not yet read (ahead of
// the source in the direction of the copy) or on the source itself: the
// guest's copy repeats elements in the first case, which the general form
// does element by element, and the general form takes the second and every
// other ES base. There it moves the bytes, sets ESI and EDI as the
// instruction leaves them and returns true; otherwise it returns false having
// changed nothing. ECX = 0 moves nothing here.
//
// ES base 0 is tested rather than added: the branch is predicted, so the
// destination's address need not wait for the base to load and comes from EDI
// alone, as the source's comes from ESI (a 1 KiB downward move that added the
// base took about a twentieth longer, measured).
//
// It works on the guest addresses of the lowest bytes of the two ranges: the
// first elements upwards, first element - length + size downwards. A range
// whose lowest byte would lie below 0 wraps to an address near 4 GiB, whose
// offset fails the check as that of any address outside upper memory. Once
// checked, both ranges lie in upper memory, so their host pointers are the
// memory base plus the addresses.
template <bool down>
KRANX_ALWAYS_INLINE bool move_block(u32 size, u32 source_base, u32 esi, u32 edi, u32 ecx) {
    const u64 length = u64{size} * ecx;
    const u32 back = down ? static_cast<u32>(length) - size : 0;
    const u32 source = source_base + esi - back, destination = edi - back;
    const u64 source_offset = upper_memory_offset(source), destination_offset = upper_memory_offset(destination);
    if (KRANX_UNLIKELY(regs.es_base != 0 || std::max(source_offset, destination_offset) + length > upper_memory_size ||
                       (down ? source - destination : destination - source) < length))
        return false;
    u8* const base = guest_memory_base;
    const u32 step = down ? 0u - static_cast<u32>(length) : static_cast<u32>(length);
    set_moved_indexes(esi + step, edi + step);
    move_plain_bytes(base + destination, base + source, length);
    return true;
}

// Copy from the source to the destination; rep forms take move_block's path
// where it applies.
//
// ESI, EDI and ECX are read once, ECX is cleared at once, and every path
// writes ESI and EDI before anything reads them again: the block paths as the
// instruction leaves them, the general form's path as they came, with ECX put
// back. Recompiled code sets the three just before the instruction, so its
// own stores of them are overwritten on every path before anything reads them
// and the compiler drops them: the values reach the instruction in host
// registers, and only what it leaves goes to memory.
KRANX_ALWAYS_INLINE void movs(u32 size, u32 rep, u32 source_base) {
    if (rep) {
        const u32 esi = regs.esi, edi = regs.edi, ecx = regs.ecx;
        regs.ecx = 0;
        const bool moved = KRANX_LIKELY(regs.df == 0) ? move_block<false>(size, source_base, esi, edi, ecx)
                                                      : move_block<true>(size, source_base, esi, edi, ecx);
        if (KRANX_LIKELY(moved)) return;
        set_moved_indexes(esi, edi);
        regs.ecx = ecx;
    }
    movs_general(size, rep, source_base);
}

// std, rep movs, cld, as one: rep movs downwards, from the element at ESI and
// EDI to the lowest, whatever DF was before, and DF clear after it as the cld
// leaves it. The programs keep DF clear and set it only for such a copy, so
// recompiled code that has the three instructions together calls this rather
// than setting DF around movs: the direction is fixed when it is compiled, and
// the block path neither tests DF for it nor stores DF = 1. The results are
// those of movs with DF = 1 in every case; the general form gets DF = 1 for
// its run. The registers otherwise go as in movs.
//
// DF is cleared only where it is set, which it never is where the programs
// run this: a store of it on the block path, before or after the move, costs
// a 1 KiB move about a tenth of its time (measured), while the load and the
// branch cost nothing there.
KRANX_ALWAYS_INLINE void rep_movs_down(u32 size, u32 source_base) {
    const u32 esi = regs.esi, edi = regs.edi, ecx = regs.ecx;
    regs.ecx = 0;
    if (KRANX_UNLIKELY(regs.df != 0)) regs.df = 0;
    if (KRANX_LIKELY(move_block<true>(size, source_base, esi, edi, ecx))) return;
    set_moved_indexes(esi, edi);
    regs.ecx = ecx;
    regs.df = 1;
    movs_general(size, 1, source_base);
    regs.df = 0;
}

// Store AL/AX/EAX at the destination. The inline block path takes rep forms
// whose destination lies in upper memory. ECX = 0 stores nothing here.
//
// The registers go as in movs: EAX, EDI and ECX are read once, ECX is cleared
// at once, EDI and ECX are written before the fill (which may call the
// library, and the compiler must then have stored everything a call could
// read), and the general form's path puts EDI and ECX back. EDI goes back
// through passed_on: a store of the value just loaded from the same place
// would be dropped, and recompiled code's own store of EDI kept. EAX comes
// through it too, so that the fill's pattern is built from the register's
// value: the compiler would otherwise load 16 bytes of the register block at
// once and spread EAX from there, a load that must wait for the store of ECX
// before it.
KRANX_ALWAYS_INLINE void stos(u32 size, u32 rep) {
    if (rep) {
        const u32 edi = regs.edi, ecx = regs.ecx, value = passed_on(regs.eax);
        regs.ecx = 0;
        const u64 length = u64{size} * ecx;
        const u32 destination = regs.es_base + edi;
        if (KRANX_LIKELY(regs.df == 0)) {
            const u64 offset = upper_memory_offset(destination);
            if (KRANX_LIKELY(offset + length <= upper_memory_size)) {
                regs.edi = edi + static_cast<u32>(length);
                fill_plain_bytes(guest_memory_base + upper_memory_start + offset, length, value, size);
                return;
            }
        } else {
            const u64 offset = upper_memory_offset(destination - (static_cast<u32>(length) - size));
            if (KRANX_LIKELY(offset + length <= upper_memory_size)) {
                regs.edi = edi - static_cast<u32>(length);
                fill_plain_bytes(guest_memory_base + upper_memory_start + offset, length, value, size);
                return;
            }
        }
        regs.edi = passed_on(edi);
        regs.ecx = ecx;
    }
    stos_general(size, rep);
}
