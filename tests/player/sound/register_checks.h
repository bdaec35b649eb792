#pragma once
// Register contracts of routines that take their arguments in registers:
// the registers named hold what they held before the call, and the stack
// area the calls use, for guest-memory snapshots.
#include <initializer_list>
#include <string>

#include "tests/player/player_image.h"
#include "tests/support/game_fixture.h"

inline u32 register_value(const guest_registers& r, guest_register_name n) {
    switch (n) {
        case reg_eax: return r.eax;
        case reg_ebx: return r.ebx;
        case reg_ecx: return r.ecx;
        case reg_edx: return r.edx;
        case reg_esi: return r.esi;
        case reg_edi: return r.edi;
        case reg_ebp: return r.ebp;
        case reg_esp: return r.esp;
    }
    return 0;
}

inline ::testing::AssertionResult kept(const guest_registers& before,
                                       std::initializer_list<guest_register_name> names) {
    std::string changed;
    for (const guest_register_name n : names)
        if (register_value(regs, n) != register_value(before, n)) changed += std::string(" ") + register_label(n);
    if (changed.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "registers changed:" << changed;
}

// The guest stack below the image's stack top, where call_guest and the
// routines push.
inline constexpr guest_range guest_stack_area{player_image::stack_top - 0x1000, 0x1000};
