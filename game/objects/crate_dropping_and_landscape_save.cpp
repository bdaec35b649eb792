// Crates around their flight: the drop at a due turn above a usable spot of
// ground, the spot tests near mines and other crates, the keeping and giving
// back of the landscape under a landed crate, and the crate sprites.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/occupancy_mask.h"
#include "game/main/game_options.h"
#include "game/main/round_tables.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/crate_record.h"
#include "game/objects/entries.h"
#include "game/objects/object_calls.h"
#include "game/system/entries.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using namespace objects;
namespace cr8 = crate_record;
namespace ts = turn_state_block;

constexpr u32 tries = 16, usual_crates = 3, lowest_scanned_row = 365;
constexpr i32 start_height = 128, highest_start_row = 8, near_distance = 24;
constexpr i32 unzoomed = 0x10000, drop_speed = 341, parachute_ticks = 175, appearance_ticks = 100;
constexpr u32 marker_hidden_ticks = 500, settle_ticks = 50;
constexpr u32 drop_sample = 66, drop_volume = 128, middle_of_map = 0x3c000, centre_request = 0x78000;
constexpr u32 map_rows = 400, map_columns = 960;

i32 draw(i32 lo, i32 hi) {
    regs.eax = static_cast<u32>(lo);
    regs.edx = static_cast<u32>(hi);
    guest_call(random_range, drop_crate_address);
    return static_cast<i32>(regs.eax);
}

// The first blocked row of column sx from the top down to row 365, or -1.
i32 first_ground_row(i32 sx) {
    for (i32 y = 0; y <= static_cast<i32>(lowest_scanned_row); ++y) {
        if (blocked_pixel(sx, y)) return y;
        back_edge();
    }
    return -1;
}

bool spot_usable(i32 sx, i32 yl) {
    regs.eax = static_cast<u32>(sx * 512);
    regs.edx = static_cast<u32>(yl * 512);
    guest_call(spot_unusable, drop_crate_address);
    if (regs.eax != 0) return false;
    regs.eax = static_cast<u32>(sx);
    regs.edx = static_cast<u32>(yl);
    guest_call(near_mine, drop_crate_address);
    if (regs.eax != 0) return false;
    regs.eax = static_cast<u32>(sx);
    regs.edx = static_cast<u32>(yl);
    guest_call(near_crate, drop_crate_address);
    return regs.eax == 0;
}

void start_crate(u32 record, i32 sx, i32 yl) {
    // 5.1.
    write_i32(crate_drop_tables::landing_x, sx);
    write_i32(crate_drop_tables::landing_y, yl);
    // 5.2.
    i32 start_row = highest_start_row;
    if (read_i32(ts::zoom) == unzoomed)
        start_row = yl - start_height < highest_start_row ? highest_start_row : yl - start_height;
    // 5.3.
    write_i32(record + cr8::x, sx * 512);
    write_i32(record + cr8::y, start_row * 512);
    write_i32(record + cr8::speed_y, drop_speed);
    write_i32(record + cr8::landed_count, 0);
    write_i32(record + cr8::speed_x, 0);
    write_i32(record + cr8::content, draw(0, 23));
    write_i32(record + cr8::saved_offset, 0);
    write_i32(record + cr8::parachute_time, parachute_ticks);
    write_i32(record + cr8::appearance_delay, appearance_ticks);
    // 5.4.
    regs.eax = crate_images::drop_message;
    guest_call(show_message, drop_crate_address);
    // 5.5.
    mem_write32(ts::camera_hold, settle_ticks);
    mem_write32(ts::controls_enabled, 0);
    mem_write32(turn_event_block::camera_focus_hold, 0);
    mem_write32(ts::turn_marker_flag, marker_hidden_ticks);
    mem_write32(ts::turn_timer_stopped, 1);
    // 5.6.
    regs.eax = middle_of_map;
    guest_call(x_pan, drop_crate_address);
    const u32 pan = regs.eax;
    guest_call(peek_next_creature, drop_crate_address);
    regs.ecx = regs.eax;
    regs.edx = pan;
    regs.eax = drop_sample;
    regs.ebx = drop_volume;
    guest_call(play_sound, drop_crate_address);
    // 5.7.
    regs.eax = static_cast<u32>(sx);
    regs.edx = static_cast<u32>(yl);
    regs.ebx = centre_request;
    regs.ecx = 0;
    guest_call(camera_focus, drop_crate_address);
}

void set_next_drop_turn(u32 option) {
    const i32 addend = draw(1, option == 3 ? 3 : 5);
    const u32 index = mem_read32(round_tables::crates_dropped);
    write_i32(round_tables::next_crate_turn, addend + read_i32(crate_drop_tables::at(option, index)));
    if (index < crate_drop_tables::last_entry) mem_write32(round_tables::crates_dropped, index + 1);
}

// The rows of crate n's block that lie inside the map: the block's top row
// (its offset divided by the map width, rounded down) and the first and the
// end of the kept rows 0..12.
struct kept_rows {
    i32 top;
    u32 first, end;
};
kept_rows rows_inside(u32 n) {
    const i32 offset = read_i32(cr8::at(n) + cr8::saved_offset);
    const i32 width = static_cast<i32>(map_columns);
    const i32 top = offset >= 0 ? offset / width : -((-offset + width - 1) / width);
    kept_rows rows{top, 0, cr8::block_height};
    if (top < 0) rows.first = static_cast<u32>(top < -static_cast<i32>(cr8::block_height) ? cr8::block_height : -top);
    const i32 below = top + static_cast<i32>(cr8::block_height) - static_cast<i32>(map_rows);
    if (below > 0)
        rows.end = below >= static_cast<i32>(cr8::block_height) ? 0 : cr8::block_height - static_cast<u32>(below);
    if (rows.end < rows.first) rows.end = rows.first;
    return rows;
}

u32 block_in_map(u32 n, u32 r) {
    return landscape_map::first + mem_read32(cr8::at(n) + cr8::saved_offset) + landscape_map::width * r;
}
u32 block_saved(u32 n, u32 r) { return crate_save_area::at(n) + cr8::block_width * r; }

// near_mine and near_crate: a record (free ones too) of the table within 23
// pixels of (x, y) in both axes.
u32 near_record(u32 first, u32 size, u32 count, i32 x, i32 y) {
    for (u32 n = 0; n < count; ++n) {
        const i32 dx = pixel_of(mem_read32(first + size * n)) - x;
        const i32 dy = pixel_of(mem_read32(first + size * n + 4)) - y;
        regs.edx = static_cast<u32>(dy);
        if (magnitude_wrapping(dx) < near_distance && magnitude_wrapping(dy) < near_distance) return 1;
        back_edge();
    }
    return 0;
}

}  // namespace

// drop_crate (0x421c49): EAX = the round's turn count. With the drop option
// on and the turn due: up to 16 random columns are tried for ground with a
// usable spot below its first blocked pixel (a sixteenth try never counts);
// a found spot gets a crate in a free record (three, or five with option 3)
// high above it, with its message, sound and camera; and in every due turn
// the next drop turn is drawn from the option's table. Calls random_range,
// spot_unusable, near_mine, near_crate, show_message, x_pan,
// peek_next_creature, play_sound, camera_focus. Keeps EBX, ECX, EDX, ESI,
// EDI, EBP.
GUEST_FUNCTION(drop_crate) {
    push_callee_saved();
    const u32 option = mem_read32(settings_image::crate_drop_option);
    // 1.
    if (option != 0 && static_cast<i32>(regs.eax) >= read_i32(round_tables::next_crate_turn)) {
        // 2.
        mem_write32(ts::repeat_shot_count, 0);
        u32 tried = 0;
        bool found = false;
        i32 sx = 0, yl = 0;
        while (tried < tries && !found) {
            sx = draw(64, 896);
            const i32 ground = first_ground_row(sx);
            if (ground >= 0) {
                yl = ground + 1;
                found = spot_usable(sx, yl);
            }
            ++tried;
            back_edge();
        }
        // 3.-5.
        if (tried < tries) {
            const u32 allowed = option == 3 ? cr8::count : usual_crates;
            for (u32 n = 0; n < allowed; ++n) {
                if (mem_read32(cr8::at(n) + cr8::x) == 0) {
                    start_crate(cr8::at(n), sx, yl);
                    break;
                }
                back_edge();
            }
        }
        // 6.
        set_next_drop_turn(option);
    }
    pop_callee_saved();
    guest_return();
}

// save_under_crate (0x421aa2): EAX = crate n. Keeps the 13 x 12 landscape
// block at the crate's saved offset in its save area, the rows inside the map
// only. Keeps every register but EAX.
GUEST_FUNCTION(save_under_crate) {
    const u32 n = regs.eax;
    const kept_rows rows = rows_inside(n);
    for (u32 r = rows.first; r < rows.end; ++r) {
        for (u32 c = 0; c < cr8::block_width; ++c) mem_write8(block_saved(n, r) + c, mem_read8(block_in_map(n, r) + c));
        back_edge();
    }
    guest_return();
}

// restore_under_crate (0x421b10): EAX = crate n. Puts the kept block back
// into the landscape (its rows inside the map), first saving them for the
// instant replay while undo saving is on. The record is not looked at beyond
// the offset. Calls undo_save_rect. Keeps every register but EAX.
GUEST_FUNCTION(restore_under_crate) {
    push_registers({ebx, ecx, edx});
    const u32 n = regs.eax;
    const kept_rows rows = rows_inside(n);
    // 1.
    if (mem_read32(game_options_block::undo_saving_on) != 0 && rows.end > rows.first) {
        push32(landscape_map::width);
        push32(cr8::block_width);
        regs.eax = block_saved(n, rows.first);
        regs.edx = block_in_map(n, rows.first);
        regs.ebx = cr8::block_width;
        regs.ecx = rows.end - rows.first;
        guest_call(undo_save_rect, restore_under_crate_address);
    }
    // 2.
    for (u32 r = rows.first; r < rows.end; ++r) {
        for (u32 c = 0; c < cr8::block_width; ++c) mem_write8(block_in_map(n, r) + c, mem_read8(block_saved(n, r) + c));
        back_edge();
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// restore_under_crates (0x421f07): no arguments. The landscape back under
// every live crate with a kept block. Calls restore_under_crate. Keeps EBX,
// ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(restore_under_crates) {
    for (u32 n = 0; n < cr8::count; ++n) {
        if (mem_read32(cr8::at(n) + cr8::x) != 0 && mem_read32(cr8::at(n) + cr8::saved_offset) != 0) {
            regs.eax = n;
            guest_call(restore_under_crate, restore_under_crates_address);
        }
        back_edge();
    }
    guest_return();
}

// near_mine (0x421b8c): EAX = x, EDX = y in pixels. EAX = 1 when any of the
// 24 mine records, free or not, lies within 23 pixels in both axes, else 0.
// Keeps EBX, ECX, ESI, EDI, EBP; EDX changed.
GUEST_FUNCTION(near_mine) {
    regs.eax = near_record(mine_record::first, mine_record::size, mine_record::count, static_cast<i32>(regs.eax),
                           static_cast<i32>(regs.edx));
    guest_return();
}

// near_crate (0x421bed): the same over the 5 crate records.
GUEST_FUNCTION(near_crate) {
    regs.eax = near_record(cr8::first, cr8::size, cr8::count, static_cast<i32>(regs.eax), static_cast<i32>(regs.edx));
    guest_return();
}

// draw_crates (0x422537): no arguments. Queues each crate that has appeared:
// under its parachute the whole image, in free fall the crate alone; a
// landed crate is part of the landscape. The health image for codes 30 and
// 31 of the contents option's linked code table. Calls queue_sprite. Keeps
// EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(draw_crates) {
    push_callee_saved();
    // 1.
    const u32 codes =
        (mem_read32(settings_image::crate_contents_option) == 0 ? crate_content_tables::linked_texts
                                                                : crate_content_tables::linked_option_texts) +
        crate_content_tables::codes;
    // 2.
    for (u32 n = 0; n < cr8::count; ++n) {
        const u32 record = cr8::at(n);
        if (mem_read32(record + cr8::x) != 0) {
            const i32 code = read_i32(codes + 4 * mem_read32(record + cr8::content));
            const bool health =
                code == crate_content_tables::small_health || code == crate_content_tables::large_health;
            const u32 image = health ? crate_images::health : crate_images::tool;
            const i32 px = pixel_of(mem_read32(record + cr8::x)), py = pixel_of(mem_read32(record + cr8::y));
            if (mem_read32(record + cr8::parachute_time) != 0) {
                if (mem_read32(record + cr8::appearance_delay) == 0)
                    queue(image, px - 6, py - 22, cr8::block_width, crate_images::full_height, draw_crates_address);
            } else if (mem_read32(record + cr8::speed_y) != 0) {
                queue(image + 320 * crate_images::parachute_rows, px - 6, py - 11, cr8::block_width, cr8::block_height,
                      draw_crates_address);
            }
        }
        back_edge();
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
