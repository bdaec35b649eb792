// The launchers of the fragments: bursts of five thrown upward from a point
// with random speeds, in three kinds, and the row of eight dropped from above
// the landscape toward the target the player chose.
#include "game/objects/fragment_record.h"
#include "game/main/turn_state.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_calls.h"
#include "game/system/entries.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace projectile_calls;
namespace fr = fragment_record;

struct burst_kind {
    u32 kind;
    i32 vx_low, vx_high, vy_low, vy_high;
};
constexpr burst_kind plain_burst{0, -768, 768, -2048, -1024};
constexpr burst_kind heavy_burst{54, -512, 512, -3072, -2048};
constexpr burst_kind fused_burst{67, -256, 256, -2560, -1536};
constexpr u32 burst_fragments = 5, row_fragments = 8;
constexpr i32 burst_rise = 8;

constexpr i32 right_half = 480, row_reach = 112, row_step = 8192, row_drift = 256, row_rise = -5120;

void set_fragment(u32 k, i32 x, i32 y, i32 speed_x, i32 speed_y, u32 kind) {
    const u32 record = fr::at(k);
    write_i32(record + fr::x, x);
    write_i32(record + fr::y, y);
    write_i32(record + fr::speed_x, speed_x);
    write_i32(record + fr::speed_y, speed_y);
    mem_write32(record + fr::fragment_kind, kind);
    mem_write32(record + fr::fuse_count, 0);
    mem_write32(record + fr::spin_angle, 0);
}

i32 draw(i32 low, i32 high, u32 caller) {
    regs.eax = static_cast<u32>(low);
    regs.edx = static_cast<u32>(high);
    guest_call(random_range, caller);
    return static_cast<i32>(regs.eax);
}

// EAX = x, EDX = y (1/512 pixel): records 0-4 from 8/512 pixel above the
// point, speed x then speed y drawn for each in turn. EAX = the last draw,
// EDX = 0; EBX, ECX kept.
void burst(const burst_kind& b, u32 caller) {
    push_registers({ebx, ecx});
    const i32 x = static_cast<i32>(regs.eax), y = add_wrapping(static_cast<i32>(regs.edx), -burst_rise);
    for (u32 k = 0; k < burst_fragments; ++k) {
        const i32 speed_x = draw(b.vx_low, b.vx_high, caller);
        const i32 speed_y = draw(b.vy_low, b.vy_high, caller);
        set_fragment(k, x, y, speed_x, speed_y, b.kind);
        back_edge();
    }
    regs.edx = 0;
    pop_registers({ebx, ecx});
    guest_return();
}

}  // namespace

// fragment_burst (0x41b4f5): five kind-0 fragments, speed x -768..768, speed
// y -2048..-1024. Calls random_range ten times.
GUEST_FUNCTION(fragment_burst) { burst(plain_burst, fragment_burst_address); }

// heavy_fragment_burst (0x41b558): five of kind 54, -512..512, -3072..-2048.
GUEST_FUNCTION(heavy_fragment_burst) { burst(heavy_burst, heavy_fragment_burst_address); }

// fused_fragment_burst (0x41b5c2): five of kind 67, -256..256, -2560..-1536.
GUEST_FUNCTION(fused_fragment_burst) { burst(fused_burst, fused_fragment_burst_address); }

// fragment_row (0x41b62c): no arguments. Records 0-7 spaced 16 pixels from
// 112 pixels toward the middle of the landscape to the target cursor's
// column, each 10 pixels higher than the one before, drifting toward the
// nearer side; the fragments explode small this turn. EAX = 224; all other
// registers kept.
GUEST_FUNCTION(fragment_row) {
    const i32 t = read_i32(turn_state_block::target_cursor_x) / 4;  // 1.
    // 2.
    const bool right = t >= right_half;
    const i32 start = right ? t - row_reach : t + row_reach;
    const i32 step = right ? row_step : -row_step, drift = right ? row_drift : -row_drift;
    // 3.
    for (u32 k = 0; k < row_fragments; ++k) {
        const i32 n = static_cast<i32>(k);
        set_fragment(k, add_wrapping(position_of(start), mul_wrapping(n, step)), row_rise * n, drift, 1, 0);
        back_edge();
    }
    mem_write32(turn_event_block::small_fragment_flag, 1);  // 4.
    regs.eax = row_fragments * fr::size;
    guest_return();
}

}  // namespace krnx
