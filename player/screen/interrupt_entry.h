#pragma once
// The entry and exit of the player's interrupt handlers: the general
// registers in push-all order and DS, ES, FS, GS in 4-byte slots; DS, ES and
// FS loaded with the program's data selector, a constant of the code; DF
// cleared. The exit pops them back and returns from the interrupt.
#include "host/core/descriptors.h"
#include "host/core/guest.h"
#include "host/core/interrupts.h"

namespace zuzi {

constexpr u16 player_data_selector = 0x178;

inline void enter_player_interrupt() {
    push_all();
    push32(regs.ds);
    push32(regs.es);
    push32(regs.fs);
    push32(regs.gs);
    load_seg(seg_ds, player_data_selector);
    load_seg(seg_es, player_data_selector);
    load_seg(seg_fs, player_data_selector);
    regs.df = 0;
}

inline void leave_player_interrupt() {
    load_seg(seg_gs, static_cast<u16>(pop32()));
    load_seg(seg_fs, static_cast<u16>(pop32()));
    load_seg(seg_es, static_cast<u16>(pop32()));
    load_seg(seg_ds, static_cast<u16>(pop32()));
    pop_all();
    iret();
}

}  // namespace zuzi
