#pragma once
// What the explosions' and mines' tests share: an empty landscape with every
// creature counted by the occupancy test, the random stream model, the pan
// model of x_pan, and the behaviours of the callees of other folders that the
// tests put on their slots.
#include <cstdlib>
#include <vector>

#include "game/explosions/explosion_data.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/turn_state.h"
#include "game/system/random_stream.h"
#include "tests/support/game_fixture.h"

namespace explosions_test {

using namespace krnx;

constexpr u32 stream_addend = 0x1d3;

// The seed after one draw, and the draw of random_range(lo, hi) it gives.
inline u32 next_seed(u32 seed) {
    return (seed * random_stream::multiplier + stream_addend + random_stream::increment) & 0xffff;
}
inline i32 draw(i32 lo, i32 hi, u32& seed) {
    seed = next_seed(seed);
    return lo + static_cast<i32>((static_cast<u32>(hi - lo + 1) * seed) >> 16);
}
inline u32 seed_after(u32 seed, u32 draws) {
    for (u32 n = 0; n < draws; ++n) seed = next_seed(seed);
    return seed;
}

// The medium crater's shape over its cell of the sprite sheet: a disc of
// radius 20 (colour 0x44) in the 41 x 41 cell, see-through around it.
inline bool in_crater_shape(i32 c, i32 r) {
    const i32 dx = c - 20, dy = r - 20;
    return dx * dx + dy * dy <= 400;
}
inline void plant_medium_crater() {
    for (i32 r = 0; r < 41; ++r)
        for (i32 c = 0; c < 41; ++c)
            mem_write8(explosion_data::medium_crater.address + static_cast<u32>(r * 320 + c),
                       in_crater_shape(c, r) ? 0x44 : landscape_map::empty);
}

// x_pan of a position with the camera at quarter pixel camera_x.
inline u32 pan_of(i32 x, i32 camera_x) {
    i32 s = x / 512 - camera_x / 4;
    if (s < 0) s = 0;
    if (s > 320) s = 320;
    return static_cast<u32>((81600 - 255 * s) / 320);
}

// play_sound: ESI, EDI and EBP kept, EAX to EDX changed.
inline void sound_played(const recorded_call&) {
    regs.eax = 0x50;
    regs.ebx = 0xb0b0b0b0;
    regs.ecx = 0xc0c0c0c0;
    regs.edx = 0xd0d0d0d0;
}

// max_axis_distance: EAX = the larger magnitude (dy on a tie), EDX its sign
// mask; EBX, ECX kept.
inline void larger_axis(const recorded_call& call) {
    const i32 dx = static_cast<i32>(call.registers.eax), dy = static_cast<i32>(call.registers.edx);
    const bool x_chosen = std::abs(dx) > std::abs(dy);
    const i32 chosen = x_chosen ? dx : dy;
    regs.eax = static_cast<u32>(std::abs(chosen));
    regs.edx = chosen < 0 ? 0xffffffffu : 0;
}

// A register-changing callee with nothing else to do.
inline void registers_changed(const recorded_call&) { regs.eax = regs.ebx = regs.ecx = regs.edx = 0x3c3c3c3c; }

// The sample, pan, volume and bank creature of a play_sound call.
struct sound_call {
    u32 sample, pan, volume, creature;
    bool operator==(const sound_call&) const = default;
};
inline sound_call sound_of(const recorded_call& call) {
    return {call.registers.eax, call.registers.edx, call.registers.ebx, call.registers.ecx};
}

// Fresh memory with an empty landscape, the occupancy test counting every
// creature, the stream's addend set and the camera at the left edge.
class explosions_fixture : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        fill_guest_memory(static_cast<u8>(landscape_map::empty), landscape_map::first, landscape_map::size);
        mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
        mem_write32(random_stream::addend, stream_addend);
    }
    static void ground(u32 x, u32 y, u8 colour = 0x31) { mem_write8(landscape_map::at(x, y), colour); }
};

}  // namespace explosions_test

namespace explosions_test {

// One entry of the sprite queue as the real queue_sprite filled it.
struct queued_sprite {
    u32 sprite;
    i32 x, y, width, height;
    bool operator==(const queued_sprite&) const = default;
};
std::vector<queued_sprite> queued_sprites();

}  // namespace explosions_test
