// The collision queries of physics, turn control, mines, projectiles and the
// object kinds: a point, a line and a terrain step tested against the
// landscape and the creatures the query counts; the water splash of the
// scenery set at a creature or a position; and the push that passes a moving
// creature's speed on to a resting creature beside it. Every query sets the
// occupancy test mask for its own test and leaves it at 0xffff.
#include <bit>

#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

// Splash samples by scenery set.
constexpr u32 splash_sample = 14, splash_sample_set_2 = 65, splash_sample_set_3 = 64;

void set_test_mask(u16 mask) { mem_write16(occupancy_test_mask, mask); }

// Every creature but n (all of them for n of 16 and above).
u16 all_but(u32 n) { return static_cast<u16>(occupancy_mask::every_creature ^ (1u << (n & 31))); }

u32 splash_sample_of_scenery() {
    switch (static_cast<i32>(mem_read32(frame_globals_block::scenery_set))) {
        case 2: return splash_sample_set_2;
        case 3: return splash_sample_set_3;
        default: return splash_sample;
    }
}

// play_sound(sample, pan in EAX, volume, creature) with EBX and ECX kept.
void play_splash(u32 volume, u32 creature, u32 caller_address) {
    regs.edx = regs.eax;
    regs.eax = splash_sample_of_scenery();
    regs.ebx = volume;
    regs.ecx = creature;
    guest_call(play_sound, caller_address);
}

// The occupancy word of cell column c, row r, or 0 outside the mask.
u16 cell_word(i32 c, i32 r) {
    if (c < 0 || c >= static_cast<i32>(occupancy_mask::columns) || r < 0 || r >= static_cast<i32>(occupancy_mask::rows))
        return 0;
    return mem_read16(occupancy_mask::first + static_cast<u32>(r) * occupancy_mask::row_bytes +
                      static_cast<u32>(c) * 2);
}

}  // namespace

// play_splash_at_creature (0x419e1b): EAX = creature n, EDX = volume. The
// scenery set's splash at the creature's stereo position, from its team's
// bank. Calls creature_pan, play_sound. EAX as play_sound leaves it; EBX, ECX
// kept, EDX changed.
GUEST_FUNCTION(play_splash_at_creature) {
    push_registers({ebx, ecx});
    const u32 n = regs.eax, volume = regs.edx;
    guest_call(creature_pan, play_splash_at_creature_address);
    play_splash(volume, n, play_splash_at_creature_address);
    pop_registers({ebx, ecx});
    guest_return();
}

// play_splash_at_x (0x419e61): EAX = x in 1/512 pixel, EDX = volume. The
// splash at that x's stereo position, from the current creature's bank.
// Calls x_pan, play_sound. EAX as play_sound leaves it; EBX, ECX kept, EDX
// changed.
GUEST_FUNCTION(play_splash_at_x) {
    push_registers({ebx, ecx});
    const u32 volume = regs.edx;
    guest_call(x_pan, play_splash_at_x_address);
    play_splash(volume, mem_read32(turn_state_block::current_creature), play_splash_at_x_address);
    pop_registers({ebx, ecx});
    guest_return();
}

// terrain_step_ignoring_creatures (0x41a346): EDX = x, EBX = y, ECX = address
// of the end x dword; stack: the address of the end y dword (nearest the
// return address), then the step dx; both removed. probe_terrain_step with no
// creature counted; EAX = its result. ESI, EDI, EBP kept.
GUEST_FUNCTION(terrain_step_ignoring_creatures) {
    const u32 end_y = mem_read32(regs.esp + 4), step = mem_read32(regs.esp + 8);
    set_test_mask(0);  // 1.
    // 2.
    regs.eax = regs.edx;
    regs.edx = regs.ebx;
    regs.ebx = regs.ecx;
    regs.ecx = end_y;
    push32(step);
    guest_call(probe_terrain_step, terrain_step_ignoring_creatures_address);
    set_test_mask(occupancy_mask::every_creature);  // 3.
    guest_return(8);
}

// point_blocked (0x41a374): EAX = creature n whose own bit is ignored, EDX =
// x, EBX = y (pixels). EAX = 1 when the pixel is solid, 0 when it is free;
// points above row 1, left or right of the map or below it count as free.
// EBX, ECX, ESI, EDI, EBP kept; EDX changed.
GUEST_FUNCTION(point_blocked) {
    set_test_mask(all_but(regs.eax));  // 1.
    const u32 x = regs.edx;
    const i32 y = static_cast<i32>(regs.ebx);
    // 2.-3.
    regs.eax = 0;
    if (y >= 1 && y < static_cast<i32>(landscape_map::height) && x < landscape_map::width &&
        solid_pixel(x, static_cast<u32>(y)))
        regs.eax = 1;
    set_test_mask(occupancy_mask::every_creature);  // 4.
    guest_return();
}

// line_blocked (0x41a406): EAX = creature n whose own bit is ignored, EDX and
// EBX = addresses of the to-point x and y dwords, ECX = from-point x; stack:
// the from-point y (nearest the return address), the address of the hit x
// dword, the address of the hit y dword; all three removed. trace_line with
// every creature but n counted; EAX = 1 when a solid pixel lies on the line.
// ESI, EDI, EBP kept.
GUEST_FUNCTION(line_blocked) {
    const u32 from_y = mem_read32(regs.esp + 4), hit_x = mem_read32(regs.esp + 8), hit_y = mem_read32(regs.esp + 12);
    set_test_mask(all_but(regs.eax));  // 1.
    // 2.
    regs.eax = regs.edx;
    regs.edx = regs.ebx;
    regs.ebx = regs.ecx;
    regs.ecx = from_y;
    push32(hit_y);
    push32(hit_x);
    guest_call(trace_line, line_blocked_address);
    set_test_mask(occupancy_mask::every_creature);  // 3.
    guest_return(12);
}

// push_resting_creatures (0x41a44a): no arguments. Unless tool_motion_flag is set:
// for each creature i in order that moves with an x speed, the lowest other
// creature in its own cell or the cells two to the left and right on its cell
// row takes over i's speeds and starts moving, when it rests (not moving, no
// speed, action state 0). Cells outside the mask hold nobody. All registers
// but EAX kept.
GUEST_FUNCTION(push_resting_creatures) {
    // 1.
    if (mem_read32(turn_state_block::tool_motion_flag) != 0) {
        guest_return();
        return;
    }
    // 2.
    for (u32 i = 0; i < creature_record::count; ++i) {
        const u32 pusher = creature_record::at(i);
        if (mem_read32(pusher + creature_record::moving) != 0 && mem_read32(pusher + creature_record::speed_x) != 0) {
            const u16 mask = all_but(i);  // 2.1.
            set_test_mask(mask);
            // 2.2.
            const i32 c = static_cast<i32>(mem_read32(pusher + creature_record::x)) / 512 / 2;
            const i32 r = static_cast<i32>(mem_read32(pusher + creature_record::y)) / 512 / 2;
            // 2.3.
            const u16 m = static_cast<u16>((cell_word(c, r) & mask) | (cell_word(c - 2, r) & mask) |
                                           (cell_word(c + 2, r) & mask));
            // 2.4.
            if (m != 0) {
                const u32 j = static_cast<u32>(std::countr_zero(m));
                const u32 resting = creature_record::at(j);
                if (mem_read32(resting + creature_record::moving) == 0 &&
                    mem_read32(resting + creature_record::speed_x) == 0 &&
                    mem_read32(resting + creature_record::speed_y) == 0 &&
                    mem_read32(resting + creature_record::action_state) == 0) {
                    mem_write32(resting + creature_record::speed_x, mem_read32(pusher + creature_record::speed_x));
                    mem_write32(resting + creature_record::speed_y, mem_read32(pusher + creature_record::speed_y));
                    mem_write32(resting + creature_record::moving, 1);
                }
            }
        }
        back_edge();
    }
    set_test_mask(occupancy_mask::every_creature);  // 3.
    guest_return();
}

}  // namespace krnx
