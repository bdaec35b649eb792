// The card memory of the GUS: its size measured by writing a marker every
// 1 KB until one does not stay (or address 0 changes), and handed out by a
// bump allocator whose blocks never run into the next 256 KB bank. A reset
// frees every block at once.
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_state.h"

namespace zuzi {

namespace {

using namespace gus_driver_state;

constexpr u8 marker = 0xAA;
constexpr u32 probe_step = 1024, probe_end = 0x100000, bank_shift = 18;
constexpr i32 memory_used_up = -5;

u8 peek(u32 address) {
    regs.eax = address;
    guest_call(player_gus_peek, player_gus_probe_memory_address);
    return lo8(regs.eax);
}
void poke(u32 address, u8 byte) {
    regs.eax = address;
    regs.edx = byte;
    guest_call(player_gus_poke, player_gus_probe_memory_address);
}

}  // namespace

// player_gus_reset_memory (0x40b1e0): the next free address 0 and the size
// measured. EAX = the size; keeps the rest. Calls player_gus_probe_memory.
GUEST_FUNCTION(player_gus_reset_memory) {
    mem_write32(next_free, 0);
    guest_call(player_gus_probe_memory, player_gus_reset_memory_address);
    mem_write32(memory_size, regs.eax);
    guest_return();
}

// player_gus_probe_memory (0x40b470): EAX = bytes of card memory, 0 when
// address 0 does not keep a marker, else a multiple of 1024 up to 1 MB.
// Keeps the rest. Calls player_gus_peek, player_gus_poke.
GUEST_FUNCTION(player_gus_probe_memory) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    // 1.
    const u8 kept_zero = peek(0);
    poke(0, marker);
    if (peek(0) != marker) {
        regs.eax = 0;
    } else {
        // 2.
        poke(0, 0);
        u32 k = 1;
        // 3.
        for (u32 a = probe_step; a < probe_end; a += probe_step) {
            if (peek(0) != 0) break;
            const u8 kept = peek(a);
            poke(a, marker);
            if (peek(a) != marker) break;
            poke(a, kept);
            ++k;
            back_edge();
        }
        // 4.
        poke(0, kept_zero);
        regs.eax = k * probe_step;
    }
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_gus_memory_bank (0x40c5a0): EAX = card address. EAX = its 256 KB
// bank (signed division); keeps the rest.
GUEST_FUNCTION(player_gus_memory_bank) {
    regs.eax = static_cast<u32>(static_cast<i32>(regs.eax) / (1 << bank_shift));
    guest_return();
}

// player_gus_bank_start (0x40c5b0): EAX = bank. EAX = its first card
// address; keeps the rest.
GUEST_FUNCTION(player_gus_bank_start) {
    regs.eax <<= bank_shift;
    guest_return();
}

// player_gus_alloc_memory (0x40c5c0): EAX = size in bytes. EAX = the block's
// card address, moved to the next bank when the block would reach into it;
// the next free address advances by the size rounded up to 256 bytes; -5
// when that passes the memory size (the advance stays). Keeps the rest.
// Calls player_gus_memory_bank, player_gus_bank_start.
GUEST_FUNCTION(player_gus_alloc_memory) {
    push32(regs.edx);
    const u32 size = regs.eax;
    u32 next = mem_read32(next_free);
    // 1.
    regs.eax = next;
    guest_call(player_gus_memory_bank, player_gus_alloc_memory_address);
    const u32 first_bank = regs.eax;
    regs.eax = next + size;
    guest_call(player_gus_memory_bank, player_gus_alloc_memory_address);
    // 2.
    if (regs.eax != first_bank) {
        regs.eax = first_bank + 1;
        guest_call(player_gus_bank_start, player_gus_alloc_memory_address);
        next = regs.eax;
    }
    // 3.
    u32 result = next;
    next += (size + 255) & ~0xFFu;
    mem_write32(next_free, next);
    // 4.
    if (static_cast<i32>(next) > static_cast<i32>(mem_read32(memory_size))) result = static_cast<u32>(memory_used_up);
    regs.eax = result;
    regs.edx = pop32();
    guest_return();
}

}  // namespace zuzi
