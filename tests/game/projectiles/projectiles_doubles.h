#pragma once
// What the projectile tests share: an open landscape to plant ground and
// creatures in, behaviours of the callees of other folders as the
// projectiles rely on them, and the game's random stream stepped as the
// tests expect it.
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/system/random_stream.h"
#include "host/core/guest.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace projectiles_test {

constexpr i32 px = 512;  // one pixel in position units

// Every pixel of the map empty, no creature in the occupancy mask, every
// creature counted by the collision tests.
inline void open_landscape() {
    fill_guest_memory(krnx::landscape_map::empty, krnx::landscape_map::first, krnx::landscape_map::size);
    fill_guest_memory(0, krnx::occupancy_mask::first, krnx::occupancy_mask::size);
    mem_write16(krnx::occupancy_test_mask, krnx::occupancy_mask::every_creature);
}
inline void ground_at(i32 x, i32 y) {
    mem_write8(krnx::landscape_map::at(static_cast<u32>(x), static_cast<u32>(y)), 0x21);
}
// Creature n's bit in the cell of pixel (x, y).
inline void creature_at(u32 n, i32 x, i32 y) {
    const u32 word = krnx::occupancy_mask::word_at(static_cast<u32>(x), static_cast<u32>(y));
    mem_write16(word, static_cast<u16>(mem_read16(word) | (1u << n)));
}

// play_sound: ESI, EDI, EBP kept; EAX to EDX come back changed.
inline void sound_played(const recorded_call&) { regs.eax = regs.ebx = regs.ecx = regs.edx = 0x50505050; }
// start_explosion (one stack dword, the lift): ESI, EDI, EBP kept.
inline void explosion_started(const recorded_call&) { regs.eax = regs.ebx = regs.ecx = regs.edx = 0xe0e0e0e0; }

// The game's random stream: the seed words of turn_state_block.
struct random_model {
    u32 seed, addend;
    random_model() : seed(mem_read32(random_stream::seed)), addend(mem_read32(random_stream::addend)) {}
    i32 draw(i32 lo, i32 hi) {
        seed = (seed * random_stream::multiplier + addend + random_stream::increment) & 0xffff;
        return lo + static_cast<i32>((static_cast<u32>(hi - lo + 1) * seed) >> 16);
    }
};
inline void seed_random(u32 seed, u32 addend) {
    mem_write32(random_stream::seed, seed);
    mem_write32(random_stream::addend, addend);
}

}  // namespace projectiles_test

#include "game/main/frame_globals.h"
#include "game/renderer/sine_table.h"
#include "game/renderer/sprite_queue.h"

namespace projectiles_test {

// A sine table of 16.16 values, 256 steps a turn, by Bhaskara's integer
// approximation (the same on every host). The tests read their expectations
// back from the planted entries.
inline i32 approximate_sine(u32 a) {
    const i64 t = a % 128, p = t * (128 - t);
    const i32 s = static_cast<i32>(65536 * 4 * p / (20480 - p));
    return a % 256 < 128 ? s : -s;
}
inline void plant_sine_table() {
    for (u32 a = 0; a < krnx::sine_table::count; ++a) write_i32(krnx::sine_table::at(a), approximate_sine(a));
}
inline i32 sine_entry(u32 a) { return read_i32(krnx::sine_table::at(a & 0xff)); }

// The sprite queue as queue_sprite fills it.
struct queued_sprite {
    u32 sprite;
    i32 x, y, width, height;
    bool operator==(const queued_sprite&) const = default;
};
inline u32 queue_count() { return mem_read32(frame_globals_block::sprite_queue_count); }
inline queued_sprite queued(u32 n) {
    namespace q = krnx::sprite_queue_entry;
    const u32 e = q::at(n);
    return {mem_read32(e + q::sprite), read_i32(e + q::x), read_i32(e + q::y), read_i32(e + q::width),
            read_i32(e + q::height)};
}
inline std::ostream& operator<<(std::ostream& out, const queued_sprite& s) {
    return out << "{" << std::hex << s.sprite << std::dec << " at " << s.x << ", " << s.y << ", " << s.width << " x "
               << s.height << "}";
}

}  // namespace projectiles_test
