// The box position that follows a creature in motion, the move of the
// current creature by its speed while its tool carries it, and the strike of
// a creature rising in action state 27: the first other creature beside it is
// thrown away, lifted and hurt by the striker's tool parameter.
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/entries.h"
#include "game/physics/physics_globals.h"
#include "game/physics/physics_pixels.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace cr = creature_record;
using physics_pixels::pixel_of;

namespace {

constexpr u32 rising_action_state = 27, flying_charge_tool_state = 31;
constexpr u32 strike_sample = 11, full_volume = 255;
constexpr u32 box_ahead = 2048, box_behind = 4608, box_above = 2048, box_width = 4096, box_height = 16384;
constexpr u32 throw_speed_x = 768, throw_speed_y = static_cast<u32>(-1024), lift = 1024;
constexpr u32 marker_behind = 7168, marker_below = 3584;

u32 field(u32 n, u32 offset) { return mem_read32(cr::at(n) + offset); }
void set_field(u32 n, u32 offset, u32 value) { mem_write32(cr::at(n) + offset, value); }
bool faces_left(u32 n) { return static_cast<i32>(field(n, cr::facing)) <= 0; }

}  // namespace

// strike_while_rising (0x40f4d7): EAX = striker x, EDX = striker y (1/512
// pixel); the striker is the current creature c. The first other creature in
// a box 8 x 32 pixels beside c (to the right when c's facing is above 0)
// starts moving, is thrown 768 along the facing and 1024 up, lifted 2 pixels
// unless ground lies 2 pixels above it, turned to c's facing and charged c's
// tool parameter; the impact marker starts beside c and c plays sample 11.
// Calls other_creature_in_box, add_damage, creature_pan, play_sound. EBX,
// ECX, ESI, EDI, EBP kept; EAX, EDX changed.
GUEST_FUNCTION(strike_while_rising) {
    push_registers({ebx, ecx});
    const u32 x = regs.eax, y = regs.edx;
    const u32 c = mem_read32(turn_state_block::current_creature);
    // 1.
    regs.eax = faces_left(c) ? x - box_behind : x + box_ahead;
    regs.edx = y - box_above;
    regs.ebx = box_width;
    regs.ecx = box_height;
    guest_call(other_creature_in_box, strike_while_rising_address);
    if (regs.eax != 0) {
        // 2.
        const u32 m = mem_read32(turn_state_block::box_test_creature);
        set_field(m, cr::moving, 1);
        set_field(m, cr::speed_x, field(c, cr::facing) * throw_speed_x);
        set_field(m, cr::speed_y, throw_speed_y);
        mem_write16(occupancy_test_mask, 0);
        if (!physics_pixels::ground_at(pixel_of(field(m, cr::x)), pixel_of(field(m, cr::y)) - 2))
            set_field(m, cr::y, field(m, cr::y) - lift);
        mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
        set_field(m, cr::facing, field(c, cr::facing));
        mem_write32(turn_state_block::impact_marker_sprite, physics_globals::strike_marker_sprite);
        mem_write32(turn_state_block::impact_marker_x,
                    faces_left(c) ? field(c, cr::x) - marker_behind : field(c, cr::x));
        mem_write32(turn_state_block::impact_marker_frame, 1);
        mem_write32(turn_state_block::impact_marker_y, field(c, cr::y) + marker_below);
        regs.eax = m;
        regs.edx = field(c, cr::tool_parameter);
        guest_call(add_damage, strike_while_rising_address);
        regs.eax = c;
        guest_call(creature_pan, strike_while_rising_address);
        regs.edx = regs.eax;
        regs.eax = strike_sample;
        regs.ebx = full_volume;
        regs.ecx = c;
        guest_call(play_sound, strike_while_rising_address);
    }
    pop_registers({ebx, ecx});
    guest_return();
}

// update_creature_position (0x40f6a8): EAX = creature n. A creature that
// falls, acts or moves has its box position set to its position, and strikes
// while in action state 27; while the tool moves the current creature, n
// moves by its horizontal speed, in tool state 31 by its vertical speed too,
// and its box follows. Calls strike_while_rising. EBX, ECX, EDX, ESI, EDI,
// EBP kept; EAX changed.
GUEST_FUNCTION(update_creature_position) {
    push_registers({edx});
    const u32 n = regs.eax;
    // 1.
    if (field(n, cr::fall_counter) != 0 || field(n, cr::action_state) != 0 || field(n, cr::moving) != 0) {
        set_field(n, cr::box_x, field(n, cr::x));
        set_field(n, cr::box_y, field(n, cr::y));
        if (field(n, cr::action_state) == rising_action_state) {
            regs.eax = field(n, cr::x);
            regs.edx = field(n, cr::y);
            guest_call(strike_while_rising, update_creature_position_address);
        }
    }
    // 2.
    if (mem_read32(turn_state_block::tool_motion_flag) != 0) {
        set_field(n, cr::x, field(n, cr::x) + field(n, cr::speed_x));
        if (field(n, cr::tool_state) == flying_charge_tool_state)
            set_field(n, cr::y, field(n, cr::y) + field(n, cr::speed_y));
        set_field(n, cr::box_x, field(n, cr::x));
        set_field(n, cr::box_y, field(n, cr::y));
    }
    pop_registers({edx});
    guest_return();
}

}  // namespace krnx
