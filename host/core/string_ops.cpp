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
// to the lowest of them when they are one plain guest run, null otherwise
// (and for none at all).
u8* find_plain_block(u32 first, u32 size, u32 count, bool down) {
    const u64 length = u64{size} * count;
    if (length - 1 >= guest_memory_size) return nullptr;
    const u32 low = down ? first + size - static_cast<u32>(length) : first;
    if (!is_plain_guest_run(low, static_cast<u32>(length))) return nullptr;
    return guest_ptr(low);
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

// What a whole rep run of length bytes adds to the index registers.
u32 index_delta(u32 length) { return regs.df ? 0u - length : length; }

// rep movs between two plain blocks in the guest's element order, which is
// right for every overlap (move_plain_block leaves this one the moves
// that repeat elements). Returns false, having changed nothing, where either
// range is not plain memory.
template <u32 size>
bool move_block_in_order(u32 source_base) {
    const u32 count = regs.ecx;
    const bool down = regs.df != 0;
    const u32 esi = regs.esi, edi = regs.edi;
    const u8* source = find_plain_block(source_base + esi, size, count, down);
    u8* destination = find_plain_block(regs.es_base + edi, size, count, down);
    if (!source || !destination) return false;
    copy_elements_in_order<size>(destination, source, count, down);
    const u32 delta = index_delta(size * count);
    regs.esi = esi + delta;
    regs.edi = edi + delta;
    regs.ecx = 0;
    return true;
}

// rep movs of 1 byte to 64 MiB as one block move, where the source and the
// destination are plain guest runs and the destination does not begin inside
// the part of the source not yet read (ahead of the source in the direction
// of DF): there the guest's copy repeats elements. Returns false, having
// changed nothing, where the block move does not apply.
bool move_plain_block(u32 size, u32 source_base) {
    const u64 length = u64{size} * regs.ecx;
    if (length - 1 >= guest_memory_size) return false;
    const u32 n = static_cast<u32>(length);
    const bool down = regs.df != 0;
    const u32 back = down ? n - size : 0;  // from the first element to the lowest byte
    const u32 esi = regs.esi, edi = regs.edi;
    const u32 source = source_base + esi - back, destination = regs.es_base + edi - back;
    const u32 source_offset = source & guest_address_mask;
    const u32 destination_offset = destination & guest_address_mask;
    const u32 ahead = down ? source_offset - destination_offset : destination_offset - source_offset;
    if (!is_plain_guest_run(source, n) || !is_plain_guest_run(destination, n) || ahead - 1 < n - 1) return false;
    move_plain_bytes(guest_memory_base + destination_offset, guest_memory_base + source_offset, n);
    const u32 delta = index_delta(n);
    regs.esi = esi + delta;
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

void movs_general(u32 size, u32 rep, u32 source_base) {
    if (rep && regs.ecx != 0) {
        if (move_plain_block(size, source_base)) return;
        const bool moved = size == 1   ? move_block_in_order<1>(source_base)
                           : size == 2 ? move_block_in_order<2>(source_base)
                                       : move_block_in_order<4>(source_base);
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

// What the inline block path leaves: plain runs outside upper memory as one
// block fill, everything else (no rep, the VGA window, a range split by the
// 64 MiB mask) element by element.
void stos_general(u32 size, u32 rep) {
    const u32 step = element_step(size);
    const u32 value = element_register(size);
    if (rep && regs.ecx != 0) {
        if (u8* destination = find_plain_block(regs.es_base + regs.edi, size, regs.ecx, regs.df != 0)) {
            const u32 length = size * regs.ecx;
            fill_plain_bytes(destination, length, regs.eax, size);
            regs.edi += index_delta(length);
            regs.ecx = 0;
            return;
        }
    }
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
