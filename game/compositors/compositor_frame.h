#pragma once
// What both row compositors share besides the push-all frame (push_all and
// pop_all of host/core/guest.h): the merge of a front word over the word behind it.
#include "host/core/guest.h"

namespace krnx::compositor_frame {

// Each byte of front whose bit 7 is clear, else the byte of back at its place
// (a front of all 0x80 bytes gives back whole, the same result).
inline u32 merge_see_through(u32 front, u32 back, u32 high_bits) {
    const u32 see = ((front & high_bits) >> 7) * 0xff;
    return (front & ~see) | (back & see);
}

}  // namespace krnx::compositor_frame
