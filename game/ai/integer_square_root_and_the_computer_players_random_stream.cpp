// The integer square root of the computer player's searches and its own
// random stream, which the wind, the menus, the landscape generator and the
// steered projectile's steering draw from as well.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"

namespace krnx {

// isqrt (0x4254cc): EAX = n (signed; its magnitude is taken). EAX = the root
// by a guess-and-correct search that keeps the guess's square without
// multiplying: exact for squares, else the odd one of floor(sqrt n) and
// floor(sqrt n) + 1; 65535 above 2^30. Every other register kept.
GUEST_FUNCTION(isqrt) {
    u32 n = regs.eax;
    // 1.
    if (n == 0) {
        guest_return();
        return;
    }
    // 2.
    if ((n & 0x80000000u) != 0) n = 0u - n;
    // 3.
    u32 x = 0x8000, s = 0x40000000;
    i32 k = 14;
    u32 a = 15, b = 28;
    // 4.
    while (k >= 0) {
        back_edge();
        if (n == s) break;
        const u32 t = x << (a & 31);
        if (static_cast<i32>(n) < static_cast<i32>(s)) {
            x -= 1u << k;
            s -= t;
        } else {
            x += 1u << k;
            s += t;
        }
        s += 1u << (b & 31);
        --a;
        b -= 2;
        --k;
    }
    // 5.
    regs.eax = x;
    guest_return();
}

// ai_random_seed (0x425974): EAX = v. ai_random_state := v & 0xFFFF,
// ai_random_addend := v >> 16; EAX = v >> 16. Keeps EDX.
GUEST_FUNCTION(ai_random_seed) {
    const u32 v = regs.eax;
    mem_write32(computer_player::random_state, v & 0xffff);
    mem_write32(computer_player::random_addend, v >> 16);
    regs.eax = v >> 16;
    guest_return();
}

// ai_random_range (0x425992): EAX = lo, EDX = hi. One step of the stream
// (state x 25173 + 13849 + addend, low 16 bits), then EDX = ((hi - lo + 1) x
// seed) >> 16 (signed product, arithmetic shift) and EAX = lo + EDX. Keeps
// EBX and ESI.
GUEST_FUNCTION(ai_random_range) {
    // 1.-2.
    const u32 seed =
        (mem_read32(computer_player::random_state) * 25173u + 13849u + mem_read32(computer_player::random_addend)) &
        0xffff;
    mem_write32(computer_player::random_state, seed);
    // 3.
    const u32 span = regs.edx - regs.eax + 1;
    const i32 offset = static_cast<i32>(span * seed) >> 16;
    // 4.
    regs.edx = static_cast<u32>(offset);
    regs.eax += regs.edx;
    guest_return();
}

}  // namespace krnx
