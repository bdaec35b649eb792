// The mixer's volume table: for every volume v and sample byte b (read as a
// signed s), v x s x K / 800 with K 400 on a stereo card and 200 on a mono
// one, so that the interrupt-time mixer looks a voice's contribution up
// instead of multiplying. The product grows by v per byte, so each entry is
// one multiplication by K and one signed division.
#include "game/sound/entries.h"
#include "game/sound/sb_dsp_io.h"
#include "game/sound/sound_driver_state.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
constexpr i32 stereo_scale = 400, mono_scale = 200, divisor = 800;
constexpr u32 frame_size = 20;
// The frame's words, from ESP.
constexpr u32 frame_volume = 0x00, frame_rows = 0x04, frame_increment = 0x08, frame_divisor = 0x0c;
constexpr u32 positive_bytes = 128;
}  // namespace

// 0x42ab64. No arguments: volume_tables filled for the card's class. Keeps
// EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(sb_build_volume_table) {
    push_callee_saved();
    regs.esp -= frame_size;
    const u32 frame = regs.esp;
    // 1.
    const i32 scale = sb_stereo_card() ? stereo_scale : mono_scale;
    mem_write32(frame + frame_divisor, divisor);
    u32 index = 0;
    // 2.
    for (u32 v = 0; v < volume_tables::rows; ++v) {
        mem_write32(frame + frame_volume, v);
        mem_write32(frame + frame_rows, v);
        mem_write32(frame + frame_increment, v);
        const i32 step = static_cast<i32>(mem_read32(frame + frame_increment));
        const i32 by = static_cast<i32>(mem_read32(frame + frame_divisor));
        // 2.1. s = 0 to 127, then 2.2. s = -128 to -1: acc = v x s throughout.
        i32 acc = 0;
        for (u32 b = 0; b < 2 * positive_bytes; ++b) {
            if (b == positive_bytes) acc = step * -static_cast<i32>(positive_bytes);
            const i64 product = static_cast<i64>(acc) * scale;
            mem_write16(volume_tables::first + 2 * index, static_cast<u16>(guest_idiv_wide(product, by)));
            ++index;
            acc += step;
            back_edge();
        }
        back_edge();
    }
    regs.eax = index;
    regs.esp += frame_size;
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
