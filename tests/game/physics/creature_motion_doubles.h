#pragma once
// Behaviours of the callees of other folders that the creature physics tests
// put on their slots, as the physics relies on them: the stereo position of a
// creature, a sample played, the creature found in a box, the crater cut into
// the landscape and a creature taken out of play.
#include "game/landscape/landscape_map.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/speech_globals.h"
#include "tests/support/game_fixture.h"

namespace physics_test {

// creature_pan: EAX = 100 + the creature, every other register kept.
inline void pan_of_creature(const recorded_call& call) { regs.eax = 100 + call.registers.eax; }

// play_sound: ESI, EDI, EBP kept; EAX, EBX, ECX and EDX come back changed.
inline void sound_played(const recorded_call&) {
    regs.eax = 0x50;
    regs.ebx = 0xb0b0b0b0;
    regs.ecx = 0xc0c0c0c0;
    regs.edx = 0xd0d0d0d0;
}

// other_creature_in_box (EAX, EDX = box centre, EBX, ECX = width and height):
// the first creature in index order but the current one, present, not moving
// and without an action state, strictly inside the box widened by 8 pixels
// across, 1 above and 9 below; EAX = 2 with its index in the box-test word,
// else EAX = 0; EBX, ECX and EDX changed.
inline void first_creature_in_box(const recorded_call& call) {
    namespace cr = creature_record;
    const i32 cx = static_cast<i32>(call.registers.eax), cy = static_cast<i32>(call.registers.edx);
    const i32 w = static_cast<i32>(call.registers.ebx), h = static_cast<i32>(call.registers.ecx);
    regs.eax = 0;
    for (u32 n = 0; n < cr::count; ++n) {
        const u32 record = cr::at(n);
        const i32 x = static_cast<i32>(mem_read32(record + cr::x)), y = static_cast<i32>(mem_read32(record + cr::y));
        if (n == mem_read32(turn_state_block::current_creature) || x == 0 || mem_read32(record + cr::moving) != 0 ||
            mem_read32(record + cr::action_state) != 0)
            continue;
        if (cx - w / 2 - 4096 < x && x < cx + w / 2 + 4096 && cy - h / 2 - 512 < y && y < cy + h / 2 + 4608) {
            mem_write32(turn_state_block::box_test_creature, n);
            regs.eax = 2;
            break;
        }
    }
    regs.ebx = 0xb1b1b1b1;
    regs.ecx = 0xc1c1c1c1;
    regs.edx = 0xd1d1d1d1;
}

// draw_crater (four stack dwords: width, height, shape row length, map row
// length): every map pixel under a shape byte other than 0x80 becomes 0x80,
// clipped to the 960 x 400 map; EAX to EDX changed.
inline void crater_cut(const recorded_call& call) {
    const u32 shape = call.registers.eax, map = call.registers.edx;
    const i32 left = static_cast<i32>(call.registers.ebx), top = static_cast<i32>(call.registers.ecx);
    const i32 width = static_cast<i32>(call.arguments[0]), height = static_cast<i32>(call.arguments[1]);
    const u32 shape_pitch = call.arguments[2], map_pitch = call.arguments[3];
    for (i32 r = 0; r < height; ++r)
        for (i32 c = 0; c < width; ++c) {
            const i32 column = left + c, row = top + r;
            if (column < 0 || column >= 960 || row < 0 || row >= 400) continue;
            if (mem_read8(shape + static_cast<u32>(r) * shape_pitch + static_cast<u32>(c)) == 0x80) continue;
            mem_write8(map + static_cast<u32>(row) * map_pitch + static_cast<u32>(column), 0x80);
        }
    regs.eax = regs.ebx = regs.ecx = regs.edx = 0xcccccccc;
}

// creature_leaves_playfield: the creature's speeds, x, moving flag and action
// state cleared, tool state 4; every register but EAX kept.
inline void creature_taken_out(const recorded_call& call) {
    const u32 record = creature_record::at(call.registers.eax);
    for (u32 field : {creature_record::speed_x, creature_record::speed_y, creature_record::x, creature_record::moving,
                      creature_record::action_state})
        mem_write32(record + field, 0);
    mem_write32(record + creature_record::tool_state, 4);
    regs.eax = 0x7e7e7e7e;
}

// reset_creature_events: the creature event flags and the turn's first hurt
// creature and damage 0, the blast marker and the damage's moment -1; every
// register kept.
inline void creature_events_reset(const recorded_call&) {
    namespace sw = speech_words;
    for (u32 flag :
         {sw::big_hit, sw::parameter_match, sw::team_first_lost, sw::self_hit, sw::own_team_hit, sw::remark_countdown,
          sw::creature_lost, sw::enemy_hit_remark, sw::own_team_near_miss, sw::enemy_near_miss, sw::revenge,
          sw::repeat_victim, sw::first_hurt_creature, sw::first_blast_damage})
        mem_write32(flag, 0);
    mem_write32(sw::blast_marker, 0xffffffffu);
    mem_write32(sw::first_blast_damage + 4, 0xffffffffu);
}

// post_message: ECX, ESI, EDI and EBP kept; EAX, EBX and EDX changed.
inline void message_posted(const recorded_call&) { regs.eax = regs.ebx = regs.edx = 0x3e3e3e3e; }

// The draw of random_range(lo, hi) from the seed words as they stand, and the
// seed it leaves.
inline i32 next_draw(i32 lo, i32 hi, u32& seed, u32 addend) {
    seed = (seed * 25173 + addend + 13849) & 0xffff;
    return lo + static_cast<i32>((static_cast<u32>(hi - lo + 1) * seed) >> 16);
}

}  // namespace physics_test
