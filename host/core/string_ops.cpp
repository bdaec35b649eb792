#include "host/core/string_ops.h"

#include <cstring>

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

// Fills length bytes (a multiple of size) with the element value repeated.
void fill_elements(u8* destination, size_t length, u32 value, u32 size) {
    const u8 low_byte = static_cast<u8>(value);
    const u32 repeated_byte = low_byte * 0x01010101u;
    if (size == 1 || (value & element_mask(size)) == (repeated_byte & element_mask(size))) {
        std::memset(destination, low_byte, length);
        return;
    }
    // One 64-byte line of the pattern, stored line by line (vector stores).
    constexpr size_t line = 64;
    u8 pattern[line];
    for (size_t i = 0; i < line; ++i) pattern[i] = static_cast<u8>(value >> (8 * (i % size)));
    size_t done = 0;
    for (; done + line <= length; done += line) std::memcpy(destination + done, pattern, line);
    // The rest is a whole number of elements starting on an element boundary.
    std::memcpy(destination + done, pattern, length - done);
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
void move_plain_blocks(u8* destination, const u8* source, u32 size, u32 count, bool down) {
    const size_t length = size_t{size} * count;
    // A copy running into the part of its source not yet read repeats elements;
    // every other overlap gives what a block move gives.
    const bool repeats = down ? (source > destination && source < destination + length)
                              : (destination > source && destination < source + length);
    if (!repeats) {
        std::memmove(destination, source, length);
        return;
    }
    switch (size) {
        case 1: copy_elements_in_order<1>(destination, source, count, down); break;
        case 2: copy_elements_in_order<2>(destination, source, count, down); break;
        default: copy_elements_in_order<4>(destination, source, count, down); break;
    }
}

// Index registers after a whole rep run of length bytes.
void advance_index(u32& index, u32 length) { index += regs.df ? 0u - length : length; }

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
    const u32 step = element_step(size);
    if (!rep) {
        mem_write(size, regs.es_base + regs.edi, mem_read(size, source_base + regs.esi));
        regs.edi += step;
        regs.esi += step;
        return;
    }
    const u32 count = regs.ecx;
    if (count == 0) return;
    const bool down = regs.df != 0;
    u8* source = find_plain_block(source_base + regs.esi, size, count, down);
    u8* destination = source ? find_plain_block(regs.es_base + regs.edi, size, count, down) : nullptr;
    if (destination) {
        move_plain_blocks(destination, source, size, count, down);
        advance_index(regs.esi, size * count);
        advance_index(regs.edi, size * count);
        regs.ecx = 0;
        return;
    }
    while (regs.ecx != 0) {
        mem_write(size, regs.es_base + regs.edi, mem_read(size, source_base + regs.esi));
        regs.edi += step;
        --regs.ecx;
        regs.esi += step;
    }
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
    if (const u8* source = find_plain_block(source_base + regs.esi, size, count, down)) {
        // Plain memory has no read side effects: only the last element counts.
        const u8* last = down ? source : source + size_t{size} * (count - 1);
        u32 value = 0;
        std::memcpy(&value, last, size);
        set_element_register(size, value);
        advance_index(regs.esi, size * count);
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
    const u32 step = element_step(size);
    const u32 value = element_register(size);
    if (!rep) {
        mem_write(size, regs.es_base + regs.edi, value);
        regs.edi += step;
        return;
    }
    const u32 count = regs.ecx;
    if (count == 0) return;
    if (u8* destination = find_plain_block(regs.es_base + regs.edi, size, count, regs.df != 0)) {
        fill_elements(destination, size_t{size} * count, value, size);
        advance_index(regs.edi, size * count);
        regs.ecx = 0;
        return;
    }
    while (regs.ecx != 0) {
        mem_write(size, regs.es_base + regs.edi, value);
        regs.edi += step;
        --regs.ecx;
    }
}
