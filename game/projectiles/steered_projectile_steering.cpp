// The steered projectile's steering toward the target point, in the game's
// x87 floating point on the guest x87 state, and the spray of particles that
// ends the rope's shot.
#include <bit>

#include "game/ai/entries.h"
#include "game/explosions/particle_record.h"
#include "game/main/turn_state.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_calls.h"
#include "game/projectiles/steered_projectile_record.h"
#include "game/projectiles/steering_constants.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"
#include "host/core/x87.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

using namespace projectile_calls;
namespace sp = steered_projectile_record;
namespace ts = turn_state_block;
namespace k = steering_constants;

constexpr i32 first_steered_call = 26, last_steered_call = 249;
constexpr float near_pull = 256.0f, far_pull = 1024.0f, speed_limit = 8.0f;
constexpr u32 spray_count = 42;

float read_f32(u32 address) { return std::bit_cast<float>(mem_read32(address)); }

// fcom then fnstsw ax / sahf: C0 into CF, C2 into PF, C3 into ZF.
void compare(double st0, double operand) {
    fpu_compare(st0, operand);
    const u16 status = static_cast<u16>((regs.fpu.status & ~0x3800u) | ((regs.fpu.top & 7) << 11));
    set_lo16(regs.eax, status);
    popf_value((pushf_value() & ~0xFFu) | (hi8(regs.eax) & 0xD5u));
}
bool below(double st0, double operand) {
    compare(st0, operand);
    return regs.cf != 0;
}
bool above(double st0, double operand) {
    compare(st0, operand);
    return regs.cf == 0 && regs.zf == 0;
}
bool equal(double st0, double operand) {
    compare(st0, operand);
    return regs.zf != 0;
}

// A float stored into a 32-bit integer as the game does it: rt_fpu_truncate
// on ST(0), then fistp.
void store_truncated(u32 address, double value) {
    regs.fpu.top = (regs.fpu.top - 1) & 7;
    regs.fpu.slots[regs.fpu.top] = value;
    guest_call(rt_fpu_truncate, steer_projectile_address);
    const double truncated = regs.fpu.slots[regs.fpu.top];
    regs.fpu.top = (regs.fpu.top + 1) & 7;
    fpu_store_int(address, 4, truncated);
}

// 3.-13. The pull toward the target point and the speed limit; the speeds
// left alone at the target point itself (no distance).
void steer(u32 record, i32 px, i32 py, u32 scratch) {
    // 3.
    const float in = read_f32(k::speed_in_scale);
    const float sx = static_cast<float>(read_i32(record + sp::speed_x) * static_cast<double>(in));
    const float sy = static_cast<float>(read_i32(record + sp::speed_y) * static_cast<double>(in));
    // 4.
    const float dx = static_cast<float>(read_i32(ts::target_point_x) - px);
    const float dy = static_cast<float>(read_i32(ts::target_point_y) - py);
    // 5.
    store_truncated(scratch, static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    regs.eax = mem_read32(scratch);
    guest_call(isqrt, steer_projectile_address);
    const float d = static_cast<float>(static_cast<i32>(regs.eax));
    // 6.
    if ((std::bit_cast<u32>(d) & mem_read32(k::distance_mask)) == 0) return;
    // 7.
    const float pull = read_f32(k::pull_scale);
    const double t = static_cast<double>(pull) - d;
    float p = static_cast<float>(t);
    if (below(t, read_f32(k::near_bound))) p = near_pull;
    if (above(p, pull)) p = far_pull;
    // 8.
    const float factor = static_cast<float>(p / (static_cast<double>(d) * pull));
    // 9.
    const float vx = static_cast<float>(static_cast<double>(dx) * factor + sx);
    const float vy = static_cast<float>(static_cast<double>(dy) * factor + sy);
    // 10.
    const float low = read_f32(k::low_speed_bound), high = read_f32(k::high_speed_bound);
    float cx = vx, cy;
    if (below(vx, low))
        cx = -speed_limit;
    else if (above(vx, high))
        cx = speed_limit;
    if (equal(cx, vx)) {
        // 11.
        cy = vy;
        if (below(vy, low))
            cy = -speed_limit;
        else if (above(vy, high))
            cy = speed_limit;
        if (!equal(cy, vy)) cx = static_cast<float>(static_cast<double>(cy) * vx / vy);
    } else {
        // 12.
        cy = static_cast<float>(static_cast<double>(cx) * vy / vx);
    }
    // 13.
    const float out = read_f32(k::speed_out_scale);
    store_truncated(record + sp::speed_x, static_cast<double>(cx) * out);
    store_truncated(record + sp::speed_y, static_cast<double>(cy) * out);
}

}  // namespace

// steer_projectile (0x41dc2b): EAX = record n (0-7), kind 2. The steering
// counter goes up by 1; while it is 26 to 249 the speeds are pulled toward
// the target point and held within 8.0 of the working scale (the direction
// kept), else gravity acts; then the direction frame. Calls isqrt and
// rt_fpu_truncate. EAX = 9 n; every other register kept; the x87 stack as
// it was.
GUEST_FUNCTION(steer_projectile) {
    push_registers({ebx, ecx, edx});
    const u32 n = regs.eax;
    const u32 record = sp::at(n);
    regs.esp -= 4;
    const u32 scratch = regs.esp;
    // 1.
    const i32 px = read_i32(record + sp::x) / 512, py = read_i32(record + sp::y) / 512;
    // 2.
    const i32 counter = add_wrapping(read_i32(ts::steer_ticks), 1);
    write_i32(ts::steer_ticks, counter);
    if (counter < first_steered_call || counter > last_steered_call)
        write_i32(record + sp::speed_y, add_wrapping(read_i32(record + sp::speed_y), read_i32(ts::gravity)));
    else
        steer(record, px, py, scratch);
    // 14.
    mem_write32(record + sp::sprite, projectile_calls::steered_direction_sprite(read_i32(record + sp::speed_x),
                                                                                read_i32(record + sp::speed_y)));
    regs.esp += 4;
    pop_registers({ebx, ecx, edx});
    regs.eax = 9 * n;
    guest_return();
}

// spray_particles (0x41def3): EAX = x, EDX = y (1/512 pixel), EBX = the x
// speed whose sign the particles fly against. Particles 0-41 of group 0 from
// the point, x speed -512..1536 turned against the flight, y speed
// -1024..1024, a colour of group 0's four; group 0 in use. Calls
// random_range three times a particle. EBX = 756, EAX = the last colour;
// EDX changed; ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(spray_particles) {
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx);
    // 1.
    const i32 d = static_cast<i32>(regs.ebx) > 0 ? -1 : 1;
    // 2.
    mem_write32(particle_group_flags::at(0), 1);
    // 3.
    auto draw = [](i32 low, i32 high) {
        regs.eax = static_cast<u32>(low);
        regs.edx = static_cast<u32>(high);
        guest_call(random_range, spray_particles_address);
        return static_cast<i32>(regs.eax);
    };
    for (u32 i = 0; i < spray_count; ++i) {
        back_edge();
        const u32 p = particle_record::at(i);
        write_i32(p + particle_record::x, x);
        write_i32(p + particle_record::y, y);
        write_i32(p + particle_record::speed_x, mul_wrapping(draw(-512, 1536), d));
        write_i32(p + particle_record::speed_y, draw(-1024, 1024));
        const u32 slot = static_cast<u32>(draw(0, 3));
        regs.eax = mem_read8(debris_colour_table::slot(0, slot));
        mem_write8(p + particle_record::colour, static_cast<u8>(regs.eax));
        mem_write8(p + particle_record::bounces, 0);
    }
    regs.ebx = spray_count * particle_record::size;
    guest_return();
}

}  // namespace krnx
