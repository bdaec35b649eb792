// The secondary effects: small animated pictures an explosion throws while
// the option is on; they fly under gravity, rebound at a third of their
// speed, run through eight frames and vanish after 32 ticks.
#include "game/explosions/entries.h"
#include "game/explosions/effect_record.h"
#include "game/explosions/explosion_arithmetic.h"
#include "game/explosions/explosion_data.h"
#include "game/landscape/occupancy_mask.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/renderer/entries.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ef = effect_record;
namespace ts = turn_state_block;
using namespace explosion_arithmetic;

constexpr i32 moving_hold = 50;

bool effects_on() { return mem_read32(settings_image::secondary_effects_option) != 0; }

}  // namespace

// start_secondary_effects (0x41f6c3): EAX = x, EDX = y (1/512 pixel), EBX =
// group g, ECX = count (at most 16). Nothing while the option is off; else
// group flag g := 1 and records 16 g onward, count of them, start at the
// point with random_range speeds x -1024..1024 and y -1536..-512, age 0, the
// variant word copied and its low byte flipped. EAX, EBX, ECX, EDX changed;
// ESI, EDI, EBP kept.
GUEST_FUNCTION(start_secondary_effects) {
    // 1.
    if (!effects_on()) {
        guest_return();
        return;
    }
    const u32 x = regs.eax, y = regs.edx, g = regs.ebx, count = regs.ecx;
    // 2.
    mem_write32(effect_group_flags::at(g), 1);
    // 3.
    for (u32 i = 0; i < count; ++i) {
        const u32 record = ef::at(ef::group_size * g + i);
        mem_write32(record + ef::x, x);
        mem_write32(record + ef::y, y);
        write_i32(record + ef::speed_x, draw_random(-1024, 1024, start_secondary_effects_address));
        write_i32(record + ef::speed_y, draw_random(-1536, -512, start_secondary_effects_address));
        const u32 variant = mem_read32(turn_event_block::effect_variant_word);
        mem_write32(record + ef::variant, variant);
        mem_write32(turn_event_block::effect_variant_word, variant ^ 1);
        mem_write32(record + ef::age, 0);
        back_edge();
    }
    guest_return();
}

// move_secondary_effects (0x41f760): EAX = the group's first record (16 g).
// While the option is on each live record moves, falls, rebounds at a third
// of its speed where its new pixel on the map is blocked, and ages by 4, freed
// at 128. camera_hold := EAX := 50 when an effect moved, else camera_hold as
// it was (also with the option off). Every other register kept.
GUEST_FUNCTION(move_secondary_effects) {
    // 1. 2.
    i32 result = read_i32(ts::camera_hold);
    if (!effects_on()) {
        regs.eax = static_cast<u32>(result);
        guest_return();
        return;
    }
    const u32 first = regs.eax;
    const i32 gravity = read_i32(ts::gravity);
    for (u32 i = first; i < first + ef::group_size; ++i) {
        back_edge();
        const u32 record = ef::at(i);
        const i32 x = read_i32(record + ef::x);
        if (x == 0) continue;
        // 2.1.
        const i32 speed_x = read_i32(record + ef::speed_x), speed_y = read_i32(record + ef::speed_y);
        const i32 new_x = add_wrapping(x, speed_x), new_y = add_wrapping(read_i32(record + ef::y), speed_y);
        write_i32(record + ef::x, new_x);
        write_i32(record + ef::y, new_y);
        write_i32(record + ef::speed_y, add_wrapping(speed_y, gravity));
        result = moving_hold;
        // 2.2. 2.3.
        if (blocked_pixel(pixel_of(new_x), pixel_of(new_y))) {
            write_i32(record + ef::speed_x, sub_wrapping(0, speed_x / 3));
            write_i32(record + ef::speed_y, sub_wrapping(0, read_i32(record + ef::speed_y) / 3));
        }
        // 2.4.
        const u32 age = mem_read32(record + ef::age) + ef::age_step;
        mem_write32(record + ef::age, age);
        if (age >= ef::lifetime) mem_write32(record + ef::x, 0);
    }
    // 3.
    write_i32(ts::camera_hold, result);
    regs.eax = static_cast<u32>(result);
    guest_return();
}

// draw_secondary_effects (0x41f8e5): while the option is on, every live
// record of the 128 queues its 8 x 8 frame age / 16 (queue_sprite), from the
// right-moving sheet when its x speed is positive, centred on its pixel. EAX
// changed; every other register kept.
GUEST_FUNCTION(draw_secondary_effects) {
    push_registers({ebx, ecx, edx});
    if (effects_on()) {
        for (u32 i = 0; i < ef::count; ++i) {
            back_edge();
            const u32 record = ef::at(i);
            const i32 x = read_i32(record + ef::x);
            if (x == 0) continue;
            const u32 frame = mem_read32(record + ef::age) / 16;
            const u32 sheet =
                read_i32(record + ef::speed_x) > 0 ? explosion_data::effects_right : explosion_data::effects_left;
            push32(explosion_data::effect_side);
            regs.eax = sheet + explosion_data::effect_side * frame;
            regs.edx = static_cast<u32>(pixel_of(x) - 4);
            regs.ebx = static_cast<u32>(pixel_of(read_i32(record + ef::y)) - 4);
            regs.ecx = explosion_data::effect_side;
            guest_call(queue_sprite, draw_secondary_effects_address);
        }
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
