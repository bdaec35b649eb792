// The chunks a creature leaves when it blows up: a spinning piece and its
// team's marker. They fall through creatures, bounce off the landscape (with
// a sound when the bounce is hard), rest where they come to lie and splash
// below the playfield. And their sprites.
#include "game/landscape/entries.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/startup_files.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/objects/chunk_record.h"
#include "game/objects/entries.h"
#include "game/objects/object_calls.h"
#include "game/projectiles/entries.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace objects;
namespace ch = chunk_record;

constexpr i32 slow_spin = 64, loud_bounce = 256, lowest_row = 382, columns = 960;
constexpr u32 bounce_sample = 30, splash_volume = 128;
// chunk_tick's frame: the end pair trace_line fills, its hit pair, and the
// two speeds bounce_move changes.
constexpr u32 local_x = 0, local_y = 4, local_hit_x = 8, local_hit_y = 12, local_speed_x = 16, local_speed_y = 20;
constexpr u32 locals_bytes = 24;

i32 draw(i32 lo, i32 hi) {
    regs.eax = static_cast<u32>(lo);
    regs.edx = static_cast<u32>(hi);
    guest_call(random_range, spawn_chunks_address);
    return static_cast<i32>(regs.eax);
}

// The lowest free record from first on, or none (count).
u32 free_record(u32 first) {
    for (u32 n = first; n < ch::count; ++n) {
        if (mem_read32(ch::at(n) + ch::x) == 0) return n;
        back_edge();
    }
    return ch::count;
}

void start_chunk(u32 record, u32 x, u32 y, i32 variant) {
    mem_write32(record + ch::x, x);
    mem_write32(record + ch::y, y);
    write_i32(record + ch::variant, variant);
}

void move_chunk(u32 record, u32 locals) {
    // 2.1.
    const i32 previous_x = read_i32(record + ch::x), previous_y = read_i32(record + ch::y);
    write_i32(record + ch::previous_x, previous_x);
    write_i32(record + ch::previous_y, previous_y);
    add_to_word(record + ch::x, read_i32(record + ch::speed_x));
    add_to_word(record + ch::y, read_i32(record + ch::speed_y));
    // 2.2.
    add_to_word(record + ch::speed_y, read_i32(turn_state_block::gravity));
    // 2.3.
    const bool piece = read_i32(record + ch::variant) == ch::piece;
    const i32 speed_x = read_i32(record + ch::speed_x);
    if (!piece)
        write_i32(record + ch::speed_x, 0);
    else if (magnitude_wrapping(speed_x) < slow_spin)
        write_i32(record + ch::image, 0);
    else
        write_i32(record + ch::image, (read_i32(record + ch::image) + guest_idiv(speed_x, 16)) & 127);
    // 2.4.
    mem_write32(locals + local_x, static_cast<u32>(pixel_of(mem_read32(record + ch::x))));
    mem_write32(locals + local_y, static_cast<u32>(pixel_of(mem_read32(record + ch::y))));
    push32(locals + local_hit_y);
    push32(locals + local_hit_x);
    regs.eax = locals + local_x;
    regs.edx = locals + local_y;
    regs.ebx = static_cast<u32>(pixel_of(static_cast<u32>(previous_x)));
    regs.ecx = static_cast<u32>(pixel_of(static_cast<u32>(previous_y)));
    guest_call(trace_line, chunk_tick_address);
    const i32 fx = read_i32(locals + local_x), fy = read_i32(locals + local_y);
    // 2.5.
    if (regs.eax != 0) {
        write_i32(record + ch::x, fx * 512 + (read_i32(record + ch::x) & 511));
        write_i32(record + ch::y, fy * 512 + (read_i32(record + ch::y) & 511));
        mem_write32(locals + local_speed_x, mem_read32(record + ch::speed_x));
        mem_write32(locals + local_speed_y, mem_read32(record + ch::speed_y));
        push32(0);
        regs.eax = static_cast<u32>(fx);
        regs.edx = static_cast<u32>(fy);
        regs.ebx = locals + local_speed_x;
        regs.ecx = locals + local_speed_y;
        guest_call(bounce_move, chunk_tick_address);
        const i32 new_x = read_i32(locals + local_speed_x), new_y = read_i32(locals + local_speed_y);
        write_i32(record + ch::speed_x, new_x);
        write_i32(record + ch::speed_y, new_y);
        if (piece && new_x == 0) write_i32(record + ch::image, 0);
        if (magnitude_wrapping(new_y) > loud_bounce || magnitude_wrapping(new_x) > loud_bounce)
            play_at_x(bounce_sample, fx * 512, 255, chunk_tick_address);
    }
    // 2.6.
    if (fy > lowest_row) {
        regs.eax = static_cast<u32>(fx * 512);
        regs.edx = splash_volume;
        guest_call(play_splash_at_x, chunk_tick_address);
        write_i32(record + ch::x, 0);
    } else if (static_cast<u32>(fx) > static_cast<u32>(columns)) {
        write_i32(record + ch::x, 0);
    }
}

}  // namespace

// spawn_chunks (0x420edd): EAX = x, EDX = y (1/512 pixel), EBX = creature.
// The piece in the lowest free record (record 0 when none is free), then the
// marker in the lowest free one from there on (record 1 when none), with four
// random speeds in that order; the marker's image is the team's picture from
// the settings, as the settings give it. Calls random_range. Keeps ECX, ESI,
// EDI, EBP; EAX, EBX, EDX changed.
GUEST_FUNCTION(spawn_chunks) {
    push_registers({ecx, esi, edi, ebp});
    const u32 x = regs.eax, y = regs.edx, creature = regs.ebx;
    // 1.-2.
    u32 n = free_record(0);
    if (n == ch::count) n = 0;
    const u32 piece = ch::at(n);
    start_chunk(piece, x, y, ch::piece);
    write_i32(piece + ch::speed_x, draw(-256, 256));
    write_i32(piece + ch::speed_y, draw(-768, -512));
    write_i32(piece + ch::image, 0);
    // 3.-4.
    u32 m = free_record(n);
    if (m == ch::count) m = 1;
    const u32 marker = ch::at(m);
    start_chunk(marker, x, y, ch::marker);
    write_i32(marker + ch::speed_x, draw(-256, 256));
    write_i32(marker + ch::speed_y, draw(-512, -256));
    const u32 slot = mem_read32(menu_state_block::slot_team_table + 4 * (creature / 4));
    const u32 picture = mem_read32(team_picture_number::first + team_picture_number::size * slot);
    mem_write32(marker + ch::image, 16 * picture);
    pop_registers({ecx, esi, edi, ebp});
    guest_return();
}

// chunk_tick (0x420fef): no arguments. Moves every live chunk, records 0-31,
// with no creature counted: gravity, spin, the traced path from the last
// position, the bounce off the landscape with its sound, the splash below row
// 382. Leaves the occupancy test mask at 0xffff. Calls trace_line,
// bounce_move, x_pan, play_sound, play_splash_at_x. Keeps EBX, ECX, EDX, ESI,
// EDI, EBP.
GUEST_FUNCTION(chunk_tick) {
    push_callee_saved();
    regs.esp -= locals_bytes;
    const u32 locals = regs.esp;
    // 1.
    mem_write16(occupancy_test_mask, 0);
    // 2.
    for (u32 n = 0; n < ch::count; ++n) {
        if (mem_read32(ch::at(n) + ch::x) != 0) move_chunk(ch::at(n), locals);
        back_edge();
    }
    // 3.
    mem_write16(occupancy_test_mask, occupancy_mask::every_creature);
    regs.esp += locals_bytes;
    pop_callee_saved();
    guest_return();
}

// draw_chunks (0x421253): no arguments. Queues the live pieces (2 x 2, by
// spin) and markers (10 x 11). Calls queue_sprite. Keeps EBX, ECX, EDX, ESI,
// EDI, EBP.
GUEST_FUNCTION(draw_chunks) {
    push_callee_saved();
    for (u32 n = 0; n < ch::count; ++n) {
        const u32 record = ch::at(n);
        if (mem_read32(record + ch::x) != 0) {
            const i32 px = pixel_of(mem_read32(record + ch::x)), py = pixel_of(mem_read32(record + ch::y));
            const i32 image = read_i32(record + ch::image);
            if (read_i32(record + ch::variant) == ch::piece)
                queue(chunk_images::piece + 16 * static_cast<u32>(image / 16), px - 1, py - 1, 2, 2,
                      draw_chunks_address);
            else
                queue(sprite_files::chunk_sprites + static_cast<u32>(image), px - 5, py - 8, 10, 11,
                      draw_chunks_address);
        }
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
