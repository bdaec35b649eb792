// The team editor's handler (page 3): the name fields opened for typing, the
// team's control, start health, image and sound bank stepped with a held
// button repeating every 36 ticks, the previous and next team record, the
// blanking of the record and the way back; and the team image put into the
// page.
#include "game/main/frame_globals.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_page_texts.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/page_frame.h"
#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace ted = team_editor_data;

constexpr i32 repeat_limit = 35;
constexpr i32 control_levels = 4;
constexpr i32 health_step = 25, lowest_health = 75, highest_health = 500;
constexpr u32 health_width = 3;
constexpr i32 images = 8;
constexpr u32 teams_mask = 15;
constexpr u32 bank_name_size = 8;
constexpr u32 image_column = 268, image_row = 94;
constexpr u32 control_item = 6, previous_item = 7, next_item = 8, back_item = 9, health_item = 10, blank_item = 11,
              image_item = 12, bank_item = 13;

u32 team() { return mem_read32(ms::edited_team); }
u32 now() { return mem_read32(turn_state_block::game_tick_count); }
void note_repeat() { mem_write32(ms::button_repeat_tick, now()); }

void redraw(u32 item) {
    regs.eax = item;
    guest_call(redraw_item, run_page_3_address);
}

bool field_accepted() {
    guest_call(finish_field_edit, run_page_3_address);
    return regs.eax == 1;
}

// Items 7 and 8: another team record drawn once the open field is accepted.
void step_team(i32 direction, u32 item) {
    if (!field_accepted()) return;
    mem_write32(ms::edited_team, (team() + static_cast<u32>(direction)) & teams_mask);
    guest_call(build_page_3, run_page_3_address);
    redraw(item);
    note_repeat();
}

// Item 13: the next or previous sound bank file of the list, scanned again
// while file_list_position is -1. With no file in the list nothing happens and
// the index stays as it is.
void step_bank(i32 direction) {
    if (read_i32(round_globals_block::file_list_position) == -1) {
        regs.eax = menu_texts::bank_pattern;
        guest_call(scan_directory, run_page_3_address);
    }
    const i32 count = read_i32(directory_names::directory_count);
    if (count <= 0) return;
    i32 index = add_wrapping(read_i32(round_globals_block::file_list_position), direction);
    if (index < 0) index = count - 1;
    index %= count;
    mem_write32(round_globals_block::file_list_position, static_cast<u32>(index));
    const u32 entry = directory_names::at(static_cast<u32>(index));
    regs.eax = entry;
    regs.edx = ms::sound_bank_field;
    guest_call(right_align_name, run_page_3_address);
    const u32 bank = bank_name_record::at(team());
    for (u32 i = 0; i < bank_name_size; ++i) {
        mem_write8(bank + i, mem_read8(entry + i));
        back_edge();
    }
    redraw(bank_item);
    note_repeat();
}

// 7. The item under the pointer, with the direction of the button.
void act_on(u32 item, i32 direction) {
    const u32 t = team();
    if (item < control_item && item != mem_read32(ms::editor_state)) {
        if (field_accepted()) {
            guest_call(flush_key_queues, run_page_3_address);
            regs.eax = item;
            guest_call(begin_field_edit, run_page_3_address);
        }
    } else if (item == control_item) {
        i32 control = add_wrapping(read_i32(settings_image::team_control + 4 * t), direction);
        if (control >= control_levels) control = 0;
        if (control < 0) control = control_levels - 1;
        mem_write32(settings_image::team_control + 4 * t, static_cast<u32>(control));
        regs.eax = control_item;
        regs.edx = static_cast<u32>(-1);
        regs.ebx = static_cast<u32>(-1);
        regs.ecx = mem_read32(ms::control_text_table + 4 * static_cast<u32>(control));
        guest_call(set_item_rect, run_page_3_address);
        redraw(control_item);
        note_repeat();
    } else if (item == previous_item) {
        step_team(-1, previous_item);
    } else if (item == next_item) {
        step_team(1, next_item);
    } else if (item == health_item) {
        i32 health = add_wrapping(read_i32(settings_image::team_start_health + 4 * t), health_step * direction);
        if (health > highest_health) health = lowest_health;
        if (health < lowest_health) health = highest_health;
        mem_write32(settings_image::team_start_health + 4 * t, static_cast<u32>(health));
        regs.eax = ms::start_health_field;
        regs.edx = static_cast<u32>(health);
        regs.ebx = health_width;
        guest_call(int_to_text, run_page_3_address);
        redraw(health_item);
        note_repeat();
    } else if (item == blank_item) {
        guest_call(clear_team_record, run_page_3_address);
        guest_call(build_page_3, run_page_3_address);
        redraw(blank_item);
        note_repeat();
    } else if (item == image_item) {
        const u32 image = team_picture_number::at(t);
        i32 n = add_wrapping(read_i32(image), direction);
        if (n < 0) n = images - 1;
        mem_write32(image, static_cast<u32>(n % images));
        guest_call(copy_team_image, run_page_3_address);
        note_repeat();
    } else if (item == bank_item) {
        step_bank(direction);
    } else if (item == back_item) {
        if (field_accepted()) page_frame::leave_page(1);
    }
}

}  // namespace

// run_page_3 (0x416423): page 3's handler, either button, the steps repeating
// every 36 ticks while a button is held. Runs field_edit_tick first in every
// tick; then the item under the pointer: 1-5 (or none) the name fields, 6
// control, 7 and 8 the previous and next record, 10 start health, 11 blank,
// 12 image, 13 sound bank, 9 back to page 1. Keeps every register but EAX.
GUEST_FUNCTION(run_page_3) {
    push_callee_saved();
    // 1., 2.
    const i32 elapsed = static_cast<i32>(now() - mem_read32(ms::button_repeat_tick));
    guest_call(field_edit_tick, run_page_3_address);
    // 3.
    const bool left = mem_read32(frame_globals_block::mouse_left_button) != 0;
    if (!left && mem_read32(frame_globals_block::mouse_right) == 0) {
        mem_write32(ms::button_repeat_tick, 0);
    } else if (elapsed > repeat_limit) {  // 4., 5.
        // 6.
        regs.eax = mem_read32(ms::pointer_x);
        regs.edx = mem_read32(ms::pointer_y);
        guest_call(menu_hit_test, run_page_3_address);
        act_on(regs.eax, left ? 1 : -1);
    }
    pop_callee_saved();
    guest_return();
}

// copy_team_image (0x4163bd): no arguments; the edited team's image (13 x 14
// from the team image sheet, every byte) into menu_buffer at column 268, row
// 94. The row count lives in a dword on the guest stack. Keeps every register
// but EAX.
GUEST_FUNCTION(copy_team_image) {
    const u32 n = mem_read32(team_picture_number::at(team()));
    u32 source = ted::team_image_sheet + ted::image_step * n;
    u32 target = menu_buffer::at(image_column, image_row);
    push32(ted::image_rows);
    while (mem_read32(regs.esp) != 0) {
        for (u32 i = 0; i < ted::image_width; ++i) mem_write8(target + i, mem_read8(source + i));
        source += menu_buffer::width;
        target += menu_buffer::width;
        mem_write32(regs.esp, mem_read32(regs.esp) - 1);
        back_edge();
    }
    regs.esp += 4;
    regs.eax = n;
    guest_return();
}

}  // namespace krnx
