#pragma once
// The entry and exit of the player's interrupt handlers: the general
// registers in push-all order and DS, ES, FS, GS in 4-byte slots; DS, ES and
// FS loaded with the program's data selector, a constant of the code; DF
// cleared. The exit pops them back and returns from the interrupt.
#include "host/core/descriptors.h"
#include "host/core/interrupt_frame.h"
#include "host/core/interrupts.h"

namespace zuzi {

constexpr u16 player_data_selector = 0x178;

inline void enter_player_interrupt() {
    push_all_and_segments();
    load_seg(seg_ds, player_data_selector);
    load_seg(seg_es, player_data_selector);
    load_seg(seg_fs, player_data_selector);
    regs.df = 0;
}

inline void leave_player_interrupt() {
    pop_segments_and_all();
    iret();
}

}  // namespace zuzi
