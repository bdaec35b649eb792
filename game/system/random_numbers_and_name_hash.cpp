// The game's random stream (a 16-bit linear congruential generator with an
// addend taken from the seed) and the hash that turns a name into a
// landscape seed.
#include "game/system/entries.h"
#include "game/system/random_stream.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
constexpr u32 name_length_limit = 16;
}

// 0x418003. EAX: 32-bit seed. Seed := its low half, addend := its high half;
// EAX is left holding the high half. EDX kept.
GUEST_FUNCTION(set_random_seed) {
    mem_write32(random_stream::seed, regs.eax & 0xFFFF);
    regs.eax >>= 16;
    mem_write32(random_stream::addend, regs.eax);
    guest_return();
}

// 0x418021. EAX: lo, EDX: hi (signed, inclusive). One step of the stream;
// EAX = lo + ((hi - lo + 1) x seed) >> 16, EDX = EAX - lo. Keeps EBX, ECX,
// ESI.
GUEST_FUNCTION(random_range) {
    // 1.
    push_registers({ebx, esi});
    // 2.
    regs.ebx = mem_read32(random_stream::seed) * random_stream::multiplier;
    regs.ebx += mem_read32(random_stream::addend);
    regs.ebx = (regs.ebx + random_stream::increment) & 0xFFFF;
    // 3.
    regs.esi = regs.edx - regs.eax + 1;
    // 4.
    regs.edx = (regs.esi * regs.ebx) >> 16;
    // 5.
    regs.eax += regs.edx;
    mem_write32(random_stream::seed, regs.ebx);
    pop_registers({ebx, esi});
    guest_return();
}

// 0x418055. EAX: a name (NUL-terminated, at most 16 bytes count). EAX =
// h, where h := rotate_left(h, 3) ^ byte from 0. Keeps EBX, ECX, EDX, ESI.
GUEST_FUNCTION(hash_name) {
    // 1.
    push_registers({ebx, ecx, edx, esi});
    regs.esi = regs.eax;
    regs.edx = 0;
    regs.ecx = 0;
    // 2. The byte is tested before the count.
    for (;;) {
        regs.ebx = mem_read8(regs.esi + regs.ecx);
        if (regs.ebx == 0 || regs.ecx >= name_length_limit) break;
        regs.edx = ((regs.edx << 3) | (regs.edx >> 29)) ^ regs.ebx;
        ++regs.ecx;
        back_edge();
    }
    // 3.
    regs.eax = regs.edx;
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
