// The walker's per-tick update (its speeds and gravity, the hop and ground
// motion, the restart on Space just after the launch and the early blast on
// Space later, its frame, the fuse and the way out of the playfield) and its
// sprite.
#include "game/landscape/entries.h"
#include "game/main/game_state_region.h"
#include "game/main/key_state_snapshot.h"
#include "game/objects/entries.h"
#include "game/objects/object_calls.h"
#include "game/objects/walker_record.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace objects;
namespace wr = walker_record;
namespace ts = turn_state_block;

constexpr i32 settle_ticks = 50, probe_distance = 30, relaunch_fuse = 496, early_blast_fuse = 484;
constexpr i32 relaunch_step = 4, first_strip_count = 101, last_strip_count = 291, strip_frames = 1820;
constexpr i32 blast_left = 6144, blast_up = 12288, lowest_row = 386, columns = 960;
constexpr u32 size = 75, bonus_size = 150, splash_volume = 128;

u32 field(u32 offset) { return wr::first + offset; }
i32 get(u32 offset) { return read_i32(field(offset)); }
void put(u32 offset, i32 value) { write_i32(field(offset), value); }

bool space_down() { return mem_read8(key_state_snapshot::at(key_state_snapshot::space)) != 0; }

void blast() {
    const bool bonus = mem_read32(team_crate_flags::at(current_creature() / 4) + 8) != 0;
    const i32 strength = read_i32(current_record() + creature_record::tool_parameter);
    explode(get(wr::x) - blast_left, get(wr::y) - blast_up, bonus ? bonus_size : size,
            bonus ? mul_wrapping(2, strength) : strength, 0, walker_tick_address);
    put(wr::x, 0);
}

}  // namespace

// walker_tick (0x4245ae): no arguments. While the walker is out: the turn
// held, the fuse and the hop sound's pause counted down, the move by its
// speeds and gravity, check_walker_hop and move_walker, the restart while
// Space is held in its first three ticks, its frame by the direction it had
// at the start of the tick, the blast when the fuse runs out or on Space from
// its sixteenth tick, and the end beside or below the playfield (with a
// splash below row 386). Calls check_walker_hop, move_walker, launch_walker,
// start_explosion, play_splash_at_x. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(walker_tick) {
    push_callee_saved();
    // 1.
    if (get(wr::x) != 0) {
        // 2.-6.
        write_i32(ts::camera_hold, settle_ticks);
        const i32 d0 = get(wr::direction);
        put(wr::fuse, get(wr::fuse) - 1);
        if (read_i32(ts::walker_sound_cooldown) != 0) add_to_word(ts::walker_sound_cooldown, -1);
        put(wr::previous_x, get(wr::x));
        put(wr::previous_y, get(wr::y));
        // 7.-10.
        add_to_word(field(wr::x), get(wr::speed_x));
        add_to_word(field(wr::y), get(wr::speed_y));
        const i32 speed_y = get(wr::speed_y) + read_i32(ts::gravity);
        const i32 px = pixel_of(mem_read32(field(wr::x))), py = pixel_of(mem_read32(field(wr::y)));
        put(wr::speed_y, speed_y);
        // 11.-12.
        regs.eax = static_cast<u32>(px);
        regs.edx = static_cast<u32>(py);
        regs.ebx = static_cast<u32>(mul_wrapping(probe_distance, get(wr::direction)));
        regs.ecx = static_cast<u32>(speed_y);
        guest_call(check_walker_hop, walker_tick_address);
        regs.eax = static_cast<u32>(px);
        regs.edx = static_cast<u32>(py);
        guest_call(move_walker, walker_tick_address);
        // 13.
        if (space_down() && get(wr::fuse) > relaunch_fuse) {
            guest_call(launch_walker, walker_tick_address);
            const i32 count = read_i32(ts::walker_relaunch_count) + relaunch_step;
            write_i32(ts::walker_relaunch_count, count);
            if (count >= first_strip_count && count <= last_strip_count)
                put(wr::animation_counter, count + strip_frames);
        }
        // 14.
        const u32 base = d0 > 0 ? walker_images::right : walker_images::left;
        mem_write32(field(wr::sprite_image), base + 16 * static_cast<u32>(guest_idiv(get(wr::animation_counter), 16)));
        // 15.
        if (get(wr::fuse) == 0 || (space_down() && get(wr::fuse) <= early_blast_fuse)) blast();
        // 16.
        if (static_cast<u32>(px) > static_cast<u32>(columns) || py > lowest_row) {
            put(wr::x, 0);
            if (py > lowest_row) {
                regs.eax = static_cast<u32>(px * 512);
                regs.edx = splash_volume;
                guest_call(play_splash_at_x, walker_tick_address);
            }
        }
    }
    pop_callee_saved();
    guest_return();
}

// draw_walker (0x424879): no arguments. Queues the walker's 16 x 6 frame with
// its bottom row on the walker's row and its ninth column on its column.
// Calls queue_sprite. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(draw_walker) {
    push_registers({ebx, ecx, edx});
    if (get(wr::x) != 0)
        queue(mem_read32(field(wr::sprite_image)), pixel_of(mem_read32(field(wr::x))) - 8,
              pixel_of(mem_read32(field(wr::y))) - 5, 16, 6, draw_walker_address);
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
