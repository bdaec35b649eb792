// The creatures' bodies and labels, queued once a frame for the sprite queue.
#include "game/creatures_text/labels.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/physics/entries.h"
#include "game/renderer/sprite_queue_call.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 creatures = 16;
constexpr i32 unzoomed = 0x10000;
constexpr i32 body_size = 16, label_rows = 6, number_width = 15, glyph_width = 5;
constexpr i32 highest_rise = 40;

}  // namespace

// queue_creature_label (0x4100d1): EAX = creature n. Queues n's damage number
// (while its countdown runs, rising 1 px per 512 of the countdown, 40 px at
// most), its name and its health number from n's label cell, centred on n's
// pixel column. Keeps all but EAX.
GUEST_FUNCTION(queue_creature_label) {
    push_callee_saved();
    const u32 n = creature_record::at(regs.eax);
    const u32 cell = label_sheet::at(regs.eax);
    const i32 t = read_i32(n + creature_record::damage_countdown);
    if (t != 0) {  // 1.
        i32 rise = 75 - t / 512;
        if (rise > highest_rise) rise = highest_rise;
        const i32 digits = read_i32(n + creature_record::label_value);
        const i32 left = read_i32(n + creature_record::x) / 512 - (3 - digits) * glyph_width / 2 - 7;
        queue_sprite_call(cell + label_sheet::damage_cells, left, read_i32(n + creature_record::y) / 512 - rise - 14,
                          number_width, label_rows, queue_creature_label_address);
    }
    const i32 w = read_i32(n + creature_record::name_length) * glyph_width;  // 2.
    queue_sprite_call(cell + label_sheet::name_cells, read_i32(n + creature_record::x) / 512 - w / 2,
                      read_i32(n + creature_record::y) / 512 - 20, w, label_rows, queue_creature_label_address);
    const i32 digits = read_i32(n + creature_record::label_health);  // 3.
    const i32 left = read_i32(n + creature_record::x) / 512 - (number_width - digits * glyph_width) / 2 - 7;
    queue_sprite_call(cell + label_sheet::health_cells, left, read_i32(n + creature_record::y) / 512 - 14, number_width,
                      label_rows, queue_creature_label_address);
    pop_callee_saved();
    guest_return();
}

// draw_creatures (0x4102d9): for creatures 0 to 15 that are present, the
// label (unzoomed and without a damage mark) and then the body frame, the
// mirrored one for a creature facing 0 or below; the current creature's body
// is left out while it is hidden for the teleport. Keeps all but EAX.
GUEST_FUNCTION(draw_creatures) {
    push_callee_saved();
    for (u32 index = 0; index < creatures; ++index) {
        const u32 n = creature_record::at(index);
        if (mem_read32(n + creature_record::x) != 0) {  // 1.
            if (mem_read32(n + creature_record::damage_mark) == 0 &&
                read_i32(turn_state_block::zoom) == unzoomed) {  // 2.
                regs.eax = index;
                guest_call(queue_creature_label, draw_creatures_address);
            }
            u32 frame = mem_read32(n + creature_record::second_sprite_set);  // 3.
            i32 d = 0;
            if (read_i32(n + creature_record::facing) > 0) {
                d = 3 - read_i32(n + creature_record::box_offset_x);
            } else {
                frame += creature_frames::mirror_distance;
                d = read_i32(n + creature_record::box_offset_x) + 13;
            }
            const i32 left = read_i32(n + creature_record::box_x) / 512 - d;  // 4.
            const i32 top =
                read_i32(n + creature_record::box_y) / 512 - 12 + read_i32(n + creature_record::box_offset_y);
            const bool hidden = index == mem_read32(turn_state_block::current_creature) &&
                                mem_read32(turn_state_block::teleport_arrive_ticks) != 0;
            if (!hidden) queue_sprite_call(frame, left, top, body_size, body_size, draw_creatures_address);  // 5.
        }
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
