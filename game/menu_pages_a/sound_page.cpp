// The sound page (page 7): the music and effects volumes and the output rate
// level of the settings, stepped by a click and heard at once, and three
// previews that change no setting: a sample number, a music entry and a
// sound bank file from the bank list loaded into the first sample buffer.
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/music_table.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/link/entries.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/sound_page.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/menu_pages_b/option_page_frame.h"
#include "game/sound/entries.h"
#include "game/sound/sound_driver_state.h"
#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace sp = sound_page;
namespace si = settings_image;
namespace ms = menu_state_block;

constexpr i32 largest_level = 10, largest_sample = 68, largest_music_index = 16;
constexpr u32 sample_instead_of_59 = 3, centre = 128, full_volume = 255;
constexpr u32 leave_item = 8;

u32 label(u32 i) { return mem_read32(sp::sound_item_labels + 4 * i); }

void number_into(u32 field, i32 value, u32 return_address) {
    regs.eax = field;
    regs.edx = static_cast<u32>(value);
    regs.ebx = 2;
    guest_call(int_to_text, return_address);
}

void play_music_entry(u32 entry) {
    guest_call(freeze_game_clock, run_page_7_address);
    regs.eax = entry;
    regs.edx = scaled_music_volume(full_volume);
    guest_call(play_music, run_page_7_address);
    guest_call(resume_game_clock, run_page_7_address);
}

u32 preview_music(u32 index) { return mem_read32(sp::preview_music_table + 4 * index); }

// play_sound at the centre, full volume, for creature 0; the callers lift
// the menu's silence around it.
void play_at_centre(u32 sample) {
    regs.eax = sample;
    regs.edx = centre;
    regs.ebx = full_volume;
    regs.ecx = 0;
    guest_call(play_sound, run_page_7_address);
}

// The bank item: the next or previous file of the list into sample buffer 0.
// With no file in the list the position stays and nothing is loaded.
void preview_bank(i32 d) {
    const i32 count = read_i32(directory_names::directory_count);
    if (count == 0) return;
    i32 position = add_wrapping(read_i32(round_globals_block::file_list_position), d);
    if (position < 0) position = count - 1;
    position %= count;
    mem_write32(round_globals_block::file_list_position, static_cast<u32>(position));
    regs.eax = 0;
    regs.edx = directory_names::at(static_cast<u32>(position));
    guest_call(load_sound_bank, run_page_7_address);
    mem_write32(sound_driver_state::bank_name_hashes, 0);
    mem_write32(turn_state_block::current_creature, 0);
    mem_write32(menu_page_words::bank_chosen_flag, 1);
}

}  // namespace

// format_sound_item (0x412519): EAX = item index 0-6 (7 and above, unsigned,
// nothing). Writes the value of the item into its label, the case taken from
// the game's jump table: a volume, the rate level, the sample or the music
// index (with its largest value) through int_to_text, the bank name through
// right_align_name: the chosen file while bank_chosen_flag is set, else the
// bank of the team in slot 0 (with no team there, the bytes the table's
// arithmetic names). An address without a case continues through the entry
// table. All registers but EAX kept.
GUEST_FUNCTION(format_sound_item) {
    const u32 i = regs.eax;
    if (i >= sp::sound_items) {
        guest_return();
        return;
    }
    push_callee_saved();
    const u32 l = label(i);
    namespace lc = sp::label_cases;
    switch (const u32 target = mem_read32(lc::jump_table + 4 * i)) {
        case lc::music_volume:
            number_into(l + sp::number_field, read_i32(si::music_volume_option), format_sound_item_address);
            break;
        case lc::effects_volume:
            number_into(l + sp::number_field, read_i32(si::effects_volume_option), format_sound_item_address);
            break;
        case lc::sample:
            number_into(l + sp::number_field, read_i32(sp::preview_sample), format_sound_item_address);
            number_into(l + sp::largest_field, largest_sample, format_sound_item_address);
            break;
        case lc::music_index:
            number_into(l + sp::number_field, read_i32(sp::preview_music_index), format_sound_item_address);
            number_into(l + sp::largest_field, largest_music_index, format_sound_item_address);
            break;
        case lc::rate_level:
            number_into(l + sp::number_field, read_i32(si::rate_level_option), format_sound_item_address);
            break;
        case lc::bank:
            if (mem_read32(menu_page_words::bank_chosen_flag) != 0)
                regs.eax = directory_names::at(mem_read32(round_globals_block::file_list_position));
            else
                regs.eax = bank_name_record::at(mem_read32(ms::slot_team_table));
            regs.edx = l + sp::bank_field;
            guest_call(right_align_name, format_sound_item_address);
            break;
        case lc::nothing: break;
        default:
            pop_callee_saved();
            call_indirect(target);
            return;
    }
    pop_callee_saved();
    guest_return();
}

// build_page_7 (0x41261c): the title on row 12, items 1-7 from their labels
// (each formatted first) on rows 48 to 120 and item 8, the way back, on row
// 144. Calls clear_menu_page, draw_text_centred, format_sound_item,
// add_menu_item. All registers but EAX kept.
GUEST_FUNCTION(build_page_7) {
    push_callee_saved();
    guest_call(clear_menu_page, build_page_7_address);
    regs.eax = 12;
    regs.edx = sp::title;
    guest_call(draw_text_centred, build_page_7_address);
    mem_write32(menu_items::menu_item_count, 0);
    for (u32 i = 0; i < sp::sound_items; ++i) {
        back_edge();
        regs.eax = i;
        guest_call(format_sound_item, build_page_7_address);
        add_item(160, 48 + 12 * i, label(i), build_page_7_address);
    }
    add_item(160, 144, menu_texts::back, build_page_7_address);
    pop_callee_saved();
    guest_return();
}

// open_page_7 (0x412670): the pointer at (160, 150), both preview numbers 0,
// the bank files scanned (the list position stays), the page built and
// entered. Calls scan_directory, build_page_7. EAX = the game tick count;
// all other registers kept.
GUEST_FUNCTION(open_page_7) {
    push_callee_saved();
    place_pointer(160, 150);
    mem_write32(sp::preview_sample, 0);
    mem_write32(sp::preview_music_index, 0);
    regs.eax = menu_texts::bank_pattern;
    guest_call(scan_directory, open_page_7_address);
    guest_call(build_page_7, open_page_7_address);
    enter_page(7);
    pop_callee_saved();
    guest_return();
}

// run_page_7 (0x412701): page 7's handler, either button (left +1, right
// -1), items 1-7 repeating every 36 ticks: the click case of the item from
// the game's jump table steps and sounds it, then the label is rewritten and
// the item redrawn; item 8 plays the first preview music entry and goes back
// to page 4. An address without a case continues through the entry table.
// Calls menu_hit_test, freeze_game_clock, cd_set_volume, resume_game_clock,
// random_range, play_sound, play_music, set_sb_rate, load_sound_bank,
// format_sound_item, redraw_item. All registers but EAX kept.
GUEST_FUNCTION(run_page_7) {
    // 1., 2.
    const option_page::press press = option_page::read_press();
    if (!press.down) {
        guest_return();
        return;
    }
    push_callee_saved();
    // 3.
    if (press.repeat) {
        namespace cc = sp::click_cases;
        for (u32 i = 0; i < sp::sound_items; ++i) {
            back_edge();
            if (item_under_pointer(run_page_7_address) != i + 1) continue;
            switch (const u32 target = mem_read32(cc::jump_table + 4 * i)) {
                case cc::music_volume:
                    step_wrapped(si::music_volume_option, press.step, 0, largest_level);
                    guest_call(freeze_game_clock, run_page_7_address);
                    regs.eax = scaled_music_volume(full_volume);
                    guest_call(cd_set_volume, run_page_7_address);
                    guest_call(resume_game_clock, run_page_7_address);
                    break;
                case cc::effects_volume:
                    step_wrapped(si::effects_volume_option, press.step, 0, largest_level);
                    mem_write32(game_options_block::menu_open_flag, 0);
                    regs.eax = 0;
                    regs.edx = 2;
                    guest_call(random_range, run_page_7_address);
                    play_at_centre(3 + regs.eax);
                    mem_write32(game_options_block::menu_open_flag, 1);
                    break;
                case cc::sample: {
                    step_wrapped(sp::preview_sample, press.step, 0, largest_sample);
                    const u32 sample = mem_read32(sp::preview_sample);
                    mem_write32(game_options_block::menu_open_flag, 0);
                    play_at_centre(sample == 59 ? sample_instead_of_59 : sample);
                    mem_write32(game_options_block::menu_open_flag, 1);
                    break;
                }
                case cc::music_index:
                    step_wrapped(sp::preview_music_index, press.step, 0, largest_music_index);
                    play_music_entry(preview_music(mem_read32(sp::preview_music_index)));
                    break;
                case cc::rate_level:
                    step_wrapped(si::rate_level_option, press.step, 0, largest_level);
                    regs.eax = 5000 + 1000 * mem_read32(si::rate_level_option);
                    guest_call(set_sb_rate, run_page_7_address);
                    break;
                case cc::last_music: play_music_entry(preview_music(largest_music_index)); break;
                case cc::bank: preview_bank(press.step); break;
                default:
                    pop_callee_saved();
                    call_indirect(target);
                    return;
            }
            regs.eax = i;
            guest_call(format_sound_item, run_page_7_address);
            regs.eax = i + 1;
            guest_call(redraw_item, run_page_7_address);
        }
    }
    // 4.
    if (item_under_pointer(run_page_7_address) == leave_item) {
        play_music_entry(preview_music(0));
        leave_page(4);
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
