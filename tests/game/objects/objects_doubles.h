#pragma once
// What the object kinds' tests share: an empty landscape and occupancy mask,
// words read and written by name, and the behaviours of the callees of
// other folders the kinds rely on (a sample played, an explosion started, a
// crater cut, the bounce of a projectile, the box tests).
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "game/objects/line_tool_state.h"
#include "game/renderer/sine_table.h"
#include "game/renderer/sprite_queue.h"
#include "game/main/frame_globals.h"
#include "tests/support/game_fixture.h"

namespace objects_test {

using namespace krnx;

// The whole map empty (0x80), no creature in the occupancy mask, every
// creature counted by the test mask.
inline void clear_landscape() {
    std::memset(guest_ptr(landscape_map::first), landscape_map::empty, landscape_map::size);
    std::memset(guest_ptr(occupancy_mask::first), 0, occupancy_mask::size);
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
}
inline void put_ground(i32 x, i32 y, u8 value = 0x11) {
    mem_write8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y)), value);
}
inline void fill_ground(i32 left, i32 top, i32 right, i32 bottom, u8 value = 0x11) {
    for (i32 y = top; y <= bottom; ++y)
        for (i32 x = left; x <= right; ++x) put_ground(x, y, value);
}
inline u8 map_at(i32 x, i32 y) { return mem_read8(landscape_map::at(static_cast<u32>(x), static_cast<u32>(y))); }

// play_sound: ESI, EDI, EBP kept; EAX, EBX, ECX and EDX come back changed.
inline void sound_played(const recorded_call&) {
    regs.eax = 0x50;
    regs.ebx = 0xb0b0b0b0;
    regs.ecx = 0xc0c0c0c0;
    regs.edx = 0xd0d0d0d0;
}
// start_explosion (one stack dword, removed): EAX..EDX changed.
inline void explosion_started(const recorded_call&) { regs.eax = regs.ebx = regs.ecx = regs.edx = 0xe0e0e0e0; }

// The samples of a recording play_sound double: (sample, pan, volume, bank creature).
struct sample_call {
    u32 sample, pan, volume, creature;
    bool operator==(const sample_call&) const = default;
};
inline std::vector<sample_call> samples_of(const recording_double& sound) {
    std::vector<sample_call> out;
    for (const recorded_call& c : sound.calls())
        out.push_back({c.registers.eax, c.registers.edx, c.registers.ebx, c.registers.ecx});
    return out;
}

// The explosions of a recording start_explosion double.
struct explosion_call {
    i32 x, y;
    u32 size;
    i32 strength;
    u32 stack_word;
    bool operator==(const explosion_call&) const = default;
};
inline std::vector<explosion_call> explosions_of(const recording_double& start) {
    std::vector<explosion_call> out;
    for (const recorded_call& c : start.calls())
        out.push_back({static_cast<i32>(c.registers.eax), static_cast<i32>(c.registers.edx), c.registers.ebx,
                       static_cast<i32>(c.registers.ecx), c.arguments[0]});
    return out;
}

// The sprites queued so far by the real queue_sprite.
struct queued_sprite {
    u32 image;
    i32 x, y;
    u32 width, height;
    bool operator==(const queued_sprite&) const = default;
};
inline std::vector<queued_sprite> queued_sprites() {
    namespace q = sprite_queue_entry;
    std::vector<queued_sprite> out;
    for (u32 n = 0; n < mem_read32(frame_globals_block::sprite_queue_count); ++n)
        out.push_back({mem_read32(q::at(n) + q::sprite), read_i32(q::at(n) + q::x), read_i32(q::at(n) + q::y),
                       mem_read32(q::at(n) + q::width), mem_read32(q::at(n) + q::height)});
    return out;
}

// The rope and cord's tables of the test's own: a full-turn sine of 4096
// steps at 16.16 and a drag falling by 512 a step over the nine lengths.
inline i32 sine(u32 i) { return static_cast<i32>(std::lround(65536.0 * std::sin(2 * std::numbers::pi * i / 4096.0))); }
inline void fill_swing_tables() {
    for (u32 i = 0; i < 4096; ++i) write_i32(fine_sine_table::at(i), sine(i));
    for (u32 k = 0; k < 9; ++k) write_i32(line_tool_state::swing_drag_table + 4 * k, 65536 - 512 * static_cast<i32>(k));
}
inline void press(u32 key, u32 down_now = 1) { mem_write8(key_state_snapshot::at(key), down_now); }

// The pan the real x_pan gives for x (1/512 pixel) with the camera at 0.
inline u32 pan_of_x(i32 x) {
    i32 sx = x / 512;
    sx = sx < 0 ? 0 : sx > 320 ? 320 : sx;
    return static_cast<u32>((320 - sx) * 255 / 320);
}

// An independent model of the game's random stream over its two words.
struct random_model {
    u32 seed, addend;
    i32 next(i32 lo, i32 hi) {
        seed = (seed * 25173u + 13849u + addend) & 0xffffu;
        return lo + static_cast<i32>((static_cast<u32>(hi - lo + 1) * seed) >> 16);
    }
};

}  // namespace objects_test
