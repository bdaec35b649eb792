// The stereo position of a creature or a point for play_sound, the reset of
// the turn's creature event flags, the facing a creature takes when it first
// acts, the request to play the turn back, and the camera on the current
// creature.
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr i32 view_width = 320, pan_left = 255;
constexpr u32 playback_camera_hold = 50, start_playback = 2;
constexpr i32 centre_x = 640, centre_y = 448;  // quarter pixels: 160 and 112 pixels into the view

// Signed division truncated toward zero, as the guest's idiv does it.
i32 pixels_of(i32 position) { return position / 512; }
i32 quarters_to_pixels(i32 quarters) { return quarters / 4; }

// The stereo position of view column s: 255 at the left edge, 0 at the right.
u32 pan_of_column(i32 s) {
    if (s < 0) s = 0;
    if (s > view_width) s = view_width;
    return static_cast<u32>(pan_left * (view_width - s) / view_width);
}

u32 pan_of_x(u32 x) {
    return pan_of_column(pixels_of(static_cast<i32>(x)) - quarters_to_pixels(read_i32(ts::camera_x)));
}

}  // namespace

// reset_creature_events (0x40825b): the sixteen creature event flags to their
// reset values (-1 for two of them, 0 for the rest); the damage mode word among
// them stays. Keeps every register.
GUEST_FUNCTION(reset_creature_events) {
    push_registers({edx, edi});
    regs.edx = 0;
    regs.edi = 0xffffffffu;
    const u32 first = ts::creature_event_flags, next = ts::creature_event_flags_b;
    const u32 last = turn_event_block::creature_event_flags;
    mem_write32(first + 0x00, regs.edx);
    mem_write32(first + 0x04, regs.edi);
    mem_write32(first + 0x08, regs.edx);
    mem_write32(first + 0x0c, regs.edx);
    mem_write32(first + 0x10, regs.edx);
    mem_write32(first + 0x14, regs.edx);
    mem_write32(first + 0x18, regs.edx);
    mem_write32(next + 0x00, regs.edx);
    mem_write32(next + 0x04, regs.edx);
    mem_write32(next + 0x08, regs.edx);
    mem_write32(next + 0x0c, regs.edx);
    mem_write32(next + 0x10, regs.edx);
    mem_write32(next + 0x14, regs.edx);
    mem_write32(last + 0x00, regs.edx);
    mem_write32(last + 0x04, regs.edx);
    mem_write32(last + 0x08, regs.edi);
    pop_registers({edx, edi});
    guest_return();
}

// face_left_if_unset (0x4082c7): a current creature without a facing faces
// left. EAX = the creature's record offset (172 n); nothing else changes.
GUEST_FUNCTION(face_left_if_unset) {
    regs.eax = mem_read32(ts::current_creature) * cr::size;
    const u32 facing = cr::first + regs.eax + cr::facing;
    if (mem_read32(facing) == 0) mem_write32(facing, 0xffffffffu);
    guest_return();
}

// request_replay_playback (0x4082e5): while a recording can be played back,
// asks for its playback up to the creatures counted as leaving the playfield,
// holds the camera 50 ticks and stops saving undo. EAX = the copied count then,
// else unchanged. Keeps EBX, ECX, ESI.
GUEST_FUNCTION(request_replay_playback) {
    push_registers({ebx, ecx, esi});
    if (mem_read32(round_globals_block::replay_recording) != 0) {
        regs.ecx = start_playback;
        regs.ebx = playback_camera_hold;
        regs.esi = 0;
        mem_write32(ts::camera_hold, regs.ebx);
        mem_write32(round_globals_block::replay_state, regs.ecx);
        regs.eax = mem_read32(round_globals_block::replay_event_count);
        mem_write32(round_globals_block::replay_event_target, regs.eax);
        mem_write32(round_globals_block::replay_event_count, regs.esi);
        mem_write32(game_options_block::undo_saving_on, regs.esi);
    }
    pop_registers({ebx, ecx, esi});
    guest_return();
}

// creature_pan (0x408357): EAX = creature n. EAX = the stereo position 0..255
// of its column in the view (255 at or left of the left edge, 0 from column
// 319 on). Keeps EBX, EDX; touches no other register.
GUEST_FUNCTION(creature_pan) {
    push_registers({ebx, edx});
    regs.eax = pan_of_x(mem_read32(cr::at(regs.eax) + cr::x));
    pop_registers({ebx, edx});
    guest_return();
}

// x_pan (0x4083b9): EAX = playfield x in 1/512 pixel. EAX = its stereo
// position, as creature_pan. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(x_pan) {
    push_registers({ebx, ecx, edx});
    regs.eax = pan_of_x(regs.eax);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// camera_to_current_creature (0x409612): the camera target on the current
// creature, 160 pixels from the view's left and 112 from its top, unclamped.
// EAX = the new camera_target_y. Keeps EBX, EDX.
GUEST_FUNCTION(camera_to_current_creature) {
    push_registers({ebx, edx});
    regs.ebx = mem_read32(ts::current_creature) * cr::size;
    const u32 record = cr::first + regs.ebx;
    const i32 x = pixels_of(read_i32(record + cr::x)) * 4 - centre_x;
    mem_write32(ts::camera_target_x, static_cast<u32>(x));
    regs.eax = static_cast<u32>(pixels_of(read_i32(record + cr::y)) * 4 - centre_y);
    mem_write32(ts::camera_target_y, regs.eax);
    pop_registers({ebx, edx});
    guest_return();
}

}  // namespace krnx
