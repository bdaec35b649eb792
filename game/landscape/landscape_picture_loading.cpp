// A round's landscape from a 960 x 400 PCX picture: its own scenery pictures
// tried first, the picture decoded into the landscape map, then the number
// file's gravity, ground friction, wind maximum, built-in scenery, third
// scenery file and CD track, the scenery set -1 loaded, and the creatures and
// mines placed. A picture that cannot be used leaves landscape_failed_flag
// (round_globals_block::placement_failed) set, and the round set-up makes a
// random landscape instead.
#include <algorithm>
#include <optional>

#include "game/landscape/entries.h"
#include "game/landscape/landscape_file_names.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_picture.h"
#include "game/landscape/landscape_tables.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/main/music_table.h"
#include "game/main/palettes.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/system/entries.h"
#include "game/system/palettes.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"
#include "runtime/guest_text.h"

namespace krnx {

namespace {

constexpr u32 empty_top_rows = 32;
constexpr i32 last_gravity_choice = 2, last_friction_choice = 2, last_wind_choice = 3;
constexpr i32 last_scenery_pair = 5, last_third_scenery = 3;
constexpr i32 first_track = 3, last_track = 13;

void call(recompiled_fn callee) { guest_call(callee, load_landscape_picture_address); }

i32 clamp_choice(u32 value, i32 last) { return std::clamp(static_cast<i32>(value), 0, last); }

// A choice out of 0..last falls back to 0.
i32 choice_or_zero(i32 value, i32 last) { return value > last || value < 0 ? 0 : value; }

// The address of the terminator of the text at `text`, looked for within
// `limit` bytes (the end of that stretch when there is none).
u32 text_end(u32 text, u32 limit) {
    u32 p = text;
    while (p < text + limit && mem_read8(p) != 0) {
        ++p;
        back_edge();
    }
    return p;
}

// The numbers of a text read in turn with rt_strtol, the position moving one
// character past each number's end. A number the text has ended before
// (only white space up to the terminator, or the position past it) is
// missing; other text without digits reads as 0.
class number_reader {
public:
    number_reader(u32 text, u32 limit, u32 end_slot)
        : position_(text), end_(text_end(text, limit)), end_slot_(end_slot) {}

    std::optional<i32> next() {
        if (position_ > end_) return std::nullopt;
        regs.eax = position_;
        regs.edx = end_slot_;
        regs.ebx = 10;
        call(rt_strtol);
        const i32 value = static_cast<i32>(regs.eax);
        const u32 number_end = mem_read32(end_slot_);
        bool missing = false;
        if (number_end == position_) {
            u32 p = position_;
            while (p < end_ && is_blank(mem_read8(p))) {
                ++p;
                back_edge();
            }
            missing = p == end_;
        }
        position_ = number_end + 1;
        if (missing) return std::nullopt;
        return value;
    }

private:
    u32 position_, end_, end_slot_;
};

// Value k (0-5) of the game's default number text; 0 where it has none.
i32 default_number(u32 k, u32 end_slot) {
    number_reader defaults(landscape_picture::default_numbers, landscape_picture::number_text_size, end_slot);
    std::optional<i32> value;
    for (u32 i = 0; i <= k; ++i) {
        value = defaults.next();
        back_edge();
    }
    return value.value_or(0);
}

// The number file's values in turn; a number file with fewer than six numbers
// takes the rest from the default text.
class number_file_values {
public:
    explicit number_file_values(u32 end_slot)
        : text_(landscape_picture::number_text, landscape_picture::number_text_size + 1, end_slot),
          end_slot_(end_slot) {}

    i32 next() {
        const std::optional<i32> value = text_.next();
        const u32 k = index_++;
        return value ? *value : default_number(k, end_slot_);
    }

private:
    number_reader text_;
    u32 end_slot_;
    u32 index_ = 0;
};

// Failure steps: the picture cannot be used.
void refuse_picture() {
    mem_write32(game_options_block::level_file_flag, 0);
    mem_write32(game_options_block::scenery_extra_loaded, 0xffffffffu);
    mem_write32(game_options_block::scenery_pair_loaded, 0xffffffffu);
    mem_write32(round_globals_block::placement_failed, 1);
}

}  // namespace

// set_landscape_physics (0x4196fe): EAX = gravity choice, EDX = friction
// choice, EBX = wind choice, each clamped (signed) to its table: gravity :=
// gravity_table[EAX], speed_damping := friction_table[EDX], wind maximum :=
// wind_maximum_table[EBX]. EAX = the wind maximum; EDX and EBX the clamped
// choices. ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(set_landscape_physics) {
    regs.eax = static_cast<u32>(clamp_choice(regs.eax, last_gravity_choice));
    mem_write32(turn_state_block::gravity, mem_read32(landscape_physics::gravity_table + 4 * regs.eax));
    regs.edx = static_cast<u32>(clamp_choice(regs.edx, last_friction_choice));
    mem_write32(turn_state_block::speed_damping, mem_read32(landscape_physics::friction_table + 4 * regs.edx));
    regs.ebx = static_cast<u32>(clamp_choice(regs.ebx, last_wind_choice));
    regs.eax = mem_read32(wind_maximum_table::first + 4 * regs.ebx);
    mem_write32(turn_state_block::wind_maximum, regs.eax);
    guest_return();
}

// load_landscape_picture (0x419753): no arguments; the picture named by
// level_file::name. Calls load_own_scenery, get_file_size_or_exit,
// get_unpacked_size, load_file, decode_pcx, rt_sprintf, read_file, rt_strtol,
// set_landscape_physics, restore_scenery_colours (own scenery only),
// compute_surface_heights, load_scenery_set, clear_bottom_rows,
// clear_occupancy, place_creatures_on_map, place_mines. level_file_flag := 0
// in every case; placement_failed tells whether the landscape can be used. A
// picture missing altogether ends the program (get_file_size_or_exit). EBX,
// ECX, EDX, ESI, EDI, EBP kept.
//
// A picture file, or the picture a packed file unpacks to, larger than the
// load area holds is refused like a picture the decoder rejects. The number
// text is cut at its 128 bytes, and values after the text's end take the
// default text's values.
GUEST_FUNCTION(load_landscape_picture) {
    // 1.
    push_callee_saved();
    regs.esp -= 4;
    const u32 end_slot = regs.esp;
    // 2.
    mem_write32(game_options_block::picture_pair, 0);
    call(load_own_scenery);
    // 3.
    regs.eax = level_file::name;
    call(get_file_size_or_exit);
    const u32 size = regs.eax;
    bool fits = size <= landscape_picture::largest_file;
    if (fits) {
        regs.eax = level_file::name;
        call(get_unpacked_size);
        fits = regs.eax <= landscape_picture::largest_file;
    }
    bool decoded = false;
    if (fits) {
        // 4.
        regs.eax = level_file::name;
        regs.edx = landscape_picture::load_area;
        call(load_file);
        // 5.
        regs.eax = landscape_picture::load_area;
        regs.edx = landscape_map::first;
        regs.ebx = work_palette;
        regs.ecx = size;
        call(decode_pcx);
        decoded = regs.eax != 0;
    }
    if (!decoded) {
        refuse_picture();
        regs.esp += 4;
        pop_callee_saved();
        guest_return();
        return;
    }
    // 6.
    for (u32 i = 0; i < empty_top_rows * landscape_map::width; ++i) {
        mem_write8(landscape_map::first + i, landscape_map::empty);
        back_edge();
    }
    // 7.
    replace_landscape_extension(landscape_extensions::number_file, load_landscape_picture_address);
    for (u32 i = 0; i <= landscape_picture::number_text_size; ++i) {
        mem_write8(landscape_picture::number_text + i, 0);
        back_edge();
    }
    push32(landscape_picture::default_numbers);
    push32(landscape_picture::number_text);
    call(rt_sprintf);
    regs.esp += 8;
    mem_write8(landscape_picture::number_text + landscape_picture::number_text_size, 0);
    regs.eax = level_file::name;
    regs.edx = landscape_picture::number_text;
    regs.ebx = landscape_picture::number_text_size;
    call(read_file);
    // 8.-9.
    number_file_values values(end_slot);
    const i32 gravity = values.next();
    const i32 friction = values.next();
    const i32 wind = values.next();
    regs.eax = static_cast<u32>(gravity);
    regs.edx = static_cast<u32>(friction);
    regs.ebx = static_cast<u32>(wind);
    call(set_landscape_physics);
    // 10.
    if (mem_read32(game_options_block::picture_pair) == game_options_block::no_picture_pair) {
        call(restore_scenery_colours);
        values.next();
    } else {
        mem_write32(game_options_block::picture_pair,
                    static_cast<u32>(choice_or_zero(values.next(), last_scenery_pair)));
    }
    // 11.
    mem_write32(game_options_block::picture_extra, static_cast<u32>(choice_or_zero(values.next(), last_third_scenery)));
    // 12.
    const i32 track = std::clamp(add_wrapping(values.next(), first_track), first_track, last_track);
    mem_write32(game_options_block::picture_number, static_cast<u32>(track));
    const u32 entry = music_table::at(landscape_physics::picture_music_entry);
    mem_write32(entry + music_table::track, static_cast<u32>(track));
    mem_write32(entry + music_table::play_time,
                mem_read32(landscape_physics::track_play_times + 4 * static_cast<u32>(track)));
    // 13.
    call(compute_surface_heights);
    // 14.
    mem_write32(frame_globals_block::scenery_set, 0xffffffffu);
    mem_write32(frame_globals_block::scenery_set_loaded, 0xffffffffu);
    call(load_scenery_set);
    // 15.
    call(clear_bottom_rows);
    call(clear_occupancy);
    // 16.
    mem_write32(round_globals_block::placement_failed, 0);
    call(place_creatures_on_map);
    call(place_mines);
    // 17.
    mem_write32(game_options_block::level_file_flag, 0);
    if (mem_read32(round_globals_block::placement_failed) != 0 &&
        mem_read32(settings_image::same_landscape_option) != 0)
        mem_write32(game_options_block::landscape_source, 0);
    // 18.
    regs.esp += 4;
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
