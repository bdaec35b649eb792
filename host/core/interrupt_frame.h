#pragma once
// The frame the programs' interrupt handlers save on entry: the general
// registers in push-all order, then DS, ES, FS and GS in 4-byte slots; and
// its removal, the selectors through the segment-load service.
#include "host/core/descriptors.h"
#include "host/core/guest.h"

inline void push_all_and_segments() {
    push_all();
    push32(regs.ds);
    push32(regs.es);
    push32(regs.fs);
    push32(regs.gs);
}

inline void pop_segments_and_all() {
    load_seg(seg_gs, static_cast<u16>(pop32()));
    load_seg(seg_fs, static_cast<u16>(pop32()));
    load_seg(seg_es, static_cast<u16>(pop32()));
    load_seg(seg_ds, static_cast<u16>(pop32()));
    pop_all();
}
