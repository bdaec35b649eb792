#include "host/core/string_ops.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "host/core/guest.h"
#include "host/core/ports.h"

namespace {

u32 element_mask(u32 size) { return size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1; }

// Step of ESI and EDI for one element, by the direction flag.
u32 element_step(u32 size) { return regs.df ? 0u - size : size; }

void out_element(u32 size, u16 port, u32 value) {
    switch (size) {
        case 1: port_out8(port, static_cast<u8>(value)); break;
        case 2: port_out16(port, static_cast<u16>(value)); break;
        default: port_out32(port, value); break;
    }
}

u32 element_register(u32 size) { return regs.eax & element_mask(size); }

void set_element_register(u32 size, u32 value) {
    const u32 mask = element_mask(size);
    regs.eax = (regs.eax & ~mask) | (value & mask);
}

// The bytes that `count` elements of `size` cover when the first lies at
// `first` and the rest follow upwards, or downwards when `down`: a host pointer
// to the lowest of them when they all lie outside the VGA window and map onto
// one run of guest memory; null otherwise. A range that crosses a multiple of
// 64 MiB (4 GiB included) is split by the address mask and is not one run.
// Elements inside such a block are plain little-endian memory, so the block
// can be filled or moved as a whole.
u8* find_plain_block(u32 first, u32 size, u32 count, bool down) {
    const u64 length = u64{size} * count;
    if (length > guest_memory_size) return nullptr;
    const u32 low = down ? first + size - static_cast<u32>(length) : first;
    const u32 offset = low & guest_address_mask;
    if (offset + length > guest_memory_size) return nullptr;
    if (low < vga_window_start + vga_window_size && low + length > vga_window_start) return nullptr;
    return guest_memory_base + offset;
}

// Blocks up to this many bytes are filled and moved with a few overlapping
// loads and stores instead of a library call, whose cost would be most of the
// instruction's at these sizes.
constexpr size_t small_block = 64;

template <size_t n>
struct byte_chunk {
    u8 bytes[n];
};

template <size_t n>
byte_chunk<n> load_chunk(const u8* p) {
    byte_chunk<n> chunk;
    std::memcpy(chunk.bytes, p, n);
    return chunk;
}

template <size_t n>
void store_chunk(u8* p, const byte_chunk<n>& chunk) {
    std::memcpy(p, chunk.bytes, n);
}

// Moves n to 2n bytes as the first n and the last n, both loaded before
// either is stored.
template <size_t n>
void move_ends(u8* destination, const u8* source, size_t length) {
    const auto first = load_chunk<n>(source), last = load_chunk<n>(source + length - n);
    store_chunk(destination, first);
    store_chunk(destination + length - n, last);
}

// Moves 1 to small_block bytes. Every byte is loaded before the first is
// stored, so any overlap gives what memmove gives.
void move_small_block(u8* destination, const u8* source, size_t length) {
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

[[gnu::always_inline]] inline void move_bytes(u8* destination, const u8* source, size_t length) {
    if (length <= small_block)
        move_small_block(destination, source, length);
    else
        std::memmove(destination, source, length);
}

// The element value repeated over 16 bytes, its first byte first.
byte_chunk<16> repeated_element(u32 value, u32 size) {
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
void fill_ends(u8* destination, size_t length, const byte_chunk<16>& pattern) {
    std::memcpy(destination, pattern.bytes, n);
    std::memcpy(destination + length - n, pattern.bytes, n);
}

// Fills length bytes with the pattern, which repeats every 1, 2 or 4 bytes:
// length and every store's offset are multiples of its period, so each store
// puts the pattern's first byte on an element boundary.
void fill_small_block(u8* destination, size_t length, const byte_chunk<16>& pattern) {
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

// Fills count dwords from a dword boundary. Where a wide character is a dword
// (glibc), the library's wide fill does it as fast as memset fills bytes.
void fill_dwords(u8* destination, size_t count, u32 pattern) {
    if constexpr (sizeof(wchar_t) == 4) {
        std::wmemset(reinterpret_cast<wchar_t*>(destination), static_cast<wchar_t>(pattern), count);
    } else {
        const byte_chunk<16> chunk = repeated_element(pattern, 4);
        size_t done = 0;
        for (; done + 16 <= 4 * count; done += 16) store_chunk(destination + done, chunk);
        for (; done < 4 * count; done += 4) std::memcpy(destination + done, chunk.bytes, 4);
    }
}

// Fills length bytes (a multiple of size) with the element value repeated.
template <u32 size>
void fill_elements(u8* destination, size_t length, u32 value) {
    const u8 low_byte = static_cast<u8>(value);
    const bool bytes_equal =
        size == 1 || (value & element_mask(size)) == ((low_byte * 0x01010101u) & element_mask(size));
    if (length <= small_block) {
        fill_small_block(destination, length, repeated_element(value, bytes_equal ? 1 : size));
        return;
    }
    if (bytes_equal) {
        std::memset(destination, low_byte, length);
        return;
    }
    // The pattern as a dword, turned so that the dword boundary at or after
    // the start begins with the right byte; the first and last 16 bytes cover
    // what the dwords leave at either end.
    const byte_chunk<16> pattern = repeated_element(value, size);
    const size_t head = (0u - reinterpret_cast<std::uintptr_t>(destination)) & 3;
    u32 turned;
    std::memcpy(&turned, pattern.bytes + head, 4);
    store_chunk(destination, pattern);
    fill_dwords(destination + head, (length - head) / 4, turned);
    store_chunk(destination + length - 16, pattern);
}

// Copies element by element in the guest's order, each element read whole
// before it is written, so that later elements read what earlier ones wrote.
template <u32 size>
void copy_elements_in_order(u8* destination, const u8* source, u32 count, bool down) {
    u8 element[size];
    if (!down) {
        for (size_t k = 0; k < count; ++k) {
            std::memcpy(element, source + k * size, size);
            std::memcpy(destination + k * size, element, size);
        }
    } else {
        for (size_t k = count; k-- > 0;) {
            std::memcpy(element, source + k * size, size);
            std::memcpy(destination + k * size, element, size);
        }
    }
}

// Moves count elements between two plain blocks (lowest bytes given) with the
// result of the element-by-element copy in the direction of DF.
template <u32 size>
void move_plain_blocks(u8* destination, const u8* source, u32 count, bool down) {
    const size_t length = size_t{size} * count;
    // A copy running into the part of its source not yet read repeats elements;
    // every other overlap gives what a block move gives.
    const bool repeats = down ? (source > destination && source < destination + length)
                              : (destination > source && destination < source + length);
    if (!repeats) {
        move_bytes(destination, source, length);
        return;
    }
    copy_elements_in_order<size>(destination, source, count, down);
}

// What a whole rep run of length bytes adds to the index registers.
u32 index_delta(u32 length) { return regs.df ? 0u - length : length; }

// The block paths of rep movs and rep stos, by element size: with the size
// known, the checks and the pattern come down to a few instructions. Each
// returns false, having changed nothing, where the block path does not apply.
template <u32 size>
bool move_block(u32 source_base) {
    const u32 count = regs.ecx;
    const bool down = regs.df != 0;
    const u32 esi = regs.esi;
    const u8* source = find_plain_block(source_base + esi, size, count, down);
    if (!source) return false;
    // ESI and EDI are read one at a time and written back from what was read.
    // Without the fence the compiler loads the pair as one 8-byte load, which
    // cannot take its bytes from the two 4-byte stores that recompiled code
    // sets them with, and waits for both to reach the cache.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const u32 edi = regs.edi;
    u8* destination = find_plain_block(regs.es_base + edi, size, count, down);
    if (!destination) return false;
    const u32 delta = index_delta(size * count);
    move_plain_blocks<size>(destination, source, count, down);
    regs.esi = esi + delta;
    regs.edi = edi + delta;
    regs.ecx = 0;
    return true;
}

template <u32 size>
bool fill_block() {
    const u32 count = regs.ecx;
    const u32 edi = regs.edi;
    u8* destination = find_plain_block(regs.es_base + edi, size, count, regs.df != 0);
    if (!destination) return false;
    const u32 delta = index_delta(size * count);
    fill_elements<size>(destination, size_t{size} * count, element_register(size));
    regs.edi = edi + delta;
    regs.ecx = 0;
    return true;
}

// Element by element, kept out of line so that the block paths stay small.
[[gnu::noinline]] void movs_elements(u32 size, u32 rep, u32 source_base) {
    const u32 step = element_step(size);
    if (!rep) {
        mem_write(size, regs.es_base + regs.edi, mem_read(size, source_base + regs.esi));
        regs.edi += step;
        regs.esi += step;
        return;
    }
    while (regs.ecx != 0) {
        mem_write(size, regs.es_base + regs.edi, mem_read(size, source_base + regs.esi));
        regs.edi += step;
        --regs.ecx;
        regs.esi += step;
    }
}

[[gnu::noinline]] void stos_elements(u32 size, u32 rep) {
    const u32 step = element_step(size);
    const u32 value = element_register(size);
    if (!rep) {
        mem_write(size, regs.es_base + regs.edi, value);
        regs.edi += step;
        return;
    }
    while (regs.ecx != 0) {
        mem_write(size, regs.es_base + regs.edi, value);
        regs.edi += step;
        --regs.ecx;
    }
}

}  // namespace

void flags_cmp(u32 size, u32 a, u32 b, u32 flag_mask) {
    const u32 mask = element_mask(size);
    const u32 top = 1u << (8 * size - 1);
    a &= mask;
    b &= mask;
    const u32 r = (a - b) & mask;
    regs.zf = a == b;
    if (flag_mask & flag_mask_cf) regs.cf = a < b;
    if (flag_mask & flag_mask_sf) regs.sf = (r & top) != 0;
    if (flag_mask & flag_mask_of) regs.of = ((a ^ b) & (a ^ r) & top) != 0;
    if (flag_mask & flag_mask_pf) regs.pf = parity_table[r & 0xFF];
    if (flag_mask & flag_mask_af) regs.af = ((a ^ b ^ r) >> 4) & 1;
}

void cmps(u32 size, u32 prefix, u32 source_base, u32 flag_mask) {
    flag_mask |= 0x0F;
    const u32 step = element_step(size);
    if (prefix == string_prefix_none) {
        const u32 a = mem_read(size, source_base + regs.esi);
        const u32 b = mem_read(size, regs.es_base + regs.edi);
        regs.esi += step;
        regs.edi += step;
        flags_cmp(size, a, b, flag_mask);
        return;
    }
    if (regs.ecx == 0) return;
    // Every comparison sets the same flags, so only the last one is kept.
    const bool stop_when_equal = prefix == string_prefix_repne;
    u32 a = 0, b = 0;
    do {
        a = mem_read(size, source_base + regs.esi);
        b = mem_read(size, regs.es_base + regs.edi);
        regs.esi += step;
        regs.edi += step;
        --regs.ecx;
    } while (regs.ecx != 0 && (a == b) != stop_when_equal);
    flags_cmp(size, a, b, flag_mask);
}

void scas(u32 size, u32 prefix, u32 flag_mask) {
    flag_mask |= 0x0F;
    const u32 step = element_step(size);
    const u32 a = element_register(size);
    if (prefix == string_prefix_none) {
        const u32 b = mem_read(size, regs.es_base + regs.edi);
        regs.edi += step;
        flags_cmp(size, a, b, flag_mask);
        return;
    }
    if (regs.ecx == 0) return;
    const bool stop_when_equal = prefix == string_prefix_repne;
    u32 b = 0;
    do {
        b = mem_read(size, regs.es_base + regs.edi);
        regs.edi += step;
        --regs.ecx;
    } while (regs.ecx != 0 && (a == b) != stop_when_equal);
    flags_cmp(size, a, b, flag_mask);
}

void movs(u32 size, u32 rep, u32 source_base) {
    if (rep && regs.ecx != 0) {
        const bool moved = size == 1   ? move_block<1>(source_base)
                           : size == 2 ? move_block<2>(source_base)
                                       : move_block<4>(source_base);
        if (moved) return;
    }
    movs_elements(size, rep, source_base);
}

void lods(u32 size, u32 rep, u32 source_base) {
    const u32 step = element_step(size);
    if (!rep) {
        set_element_register(size, mem_read(size, source_base + regs.esi));
        regs.esi += step;
        return;
    }
    const u32 count = regs.ecx;
    if (count == 0) return;
    const bool down = regs.df != 0;
    const u32 esi = regs.esi;
    if (const u8* source = find_plain_block(source_base + esi, size, count, down)) {
        // Plain memory has no read side effects: only the last element counts.
        const u8* last = down ? source : source + size_t{size} * (count - 1);
        u32 value = 0;
        std::memcpy(&value, last, size);
        set_element_register(size, value);
        regs.esi = esi + index_delta(size * count);
        regs.ecx = 0;
        return;
    }
    while (regs.ecx != 0) {
        set_element_register(size, mem_read(size, source_base + regs.esi));
        regs.esi += step;
        --regs.ecx;
    }
}

void outs(u32 size, u32 rep, u32 source_base) {
    const u32 step = element_step(size);
    const u16 port = lo16(regs.edx);
    if (!rep) {
        out_element(size, port, mem_read(size, source_base + regs.esi));
        regs.esi += step;
        return;
    }
    while (regs.ecx != 0) {
        out_element(size, port, mem_read(size, source_base + regs.esi));
        regs.esi += step;
        --regs.ecx;
    }
}

void stos(u32 size, u32 rep) {
    if (rep && regs.ecx != 0) {
        const bool filled = size == 1 ? fill_block<1>() : size == 2 ? fill_block<2>() : fill_block<4>();
        if (filled) return;
    }
    stos_elements(size, rep);
}
