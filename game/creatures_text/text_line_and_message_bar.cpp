// The message bar: 40-column text lines in the 8x8 font, the ring of queued
// messages with its name templates, and the bar that slides each line up
// into the band above the bottom panel, holds it and slides it away.
#include "game/creatures_text/entries.h"
#include "game/creatures_text/message_queue.h"
#include "game/landscape/replay_words.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/startup_files.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/video_primitives/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace bar = frame_globals_block;

constexpr u32 columns = text_line_table::columns;
constexpr u32 glyph_width = 8;
constexpr u32 space = 32;
// The font's 60 glyphs cover the codes 32-91; glyph c begins 8 c bytes after
// this address (code 32 at the font's first column).
constexpr u32 first_glyph_code = 32, last_glyph_code = 91;
constexpr u32 glyph_base = font_8x8::first - glyph_width * first_glyph_code;

constexpr i32 state_sliding_in = 0, state_shown = 1, state_hidden = 2;
constexpr i32 shown_time = 50, replay_shown_time = 25, extra_text_time = 100;
constexpr i32 stays = -1;
constexpr i32 position_step = 256, position_full = 5120;
constexpr i32 held_ticks = 50;

void fill_spaces(u32 line) {
    for (u32 i = 0; i < columns; ++i) {
        mem_write8(line + i, space);
        back_edge();
    }
}

void copy_bytes(u32 source, u32 target, i32 count) {
    for (i32 i = 0; i < count; ++i) {
        mem_write8(target + static_cast<u32>(i), mem_read8(source + static_cast<u32>(i)));
        back_edge();
    }
}

}  // namespace

// draw_text_line (0x401915): EAX = text, EDX = target (the message line
// buffer, rows 640 apart). Draws exactly 40 glyphs, a 0 byte as a space, and
// restarts the bar's slide-in. Codes without a glyph (below 32 or above 91)
// are drawn as spaces, so no glyph is taken from outside the font. Calls
// blit_glyph_8x8 per column. Keeps EBX, ECX, ESI, EDI, EBP.
GUEST_FUNCTION(draw_text_line) {
    const u32 text = regs.eax, target = regs.edx;
    // 1.
    for (u32 i = 0; i < columns; ++i) {
        u32 code = mem_read8(text + i);
        if (code < first_glyph_code || code > last_glyph_code) code = space;
        regs.eax = glyph_base + glyph_width * code;
        regs.edx = target + glyph_width * i;
        guest_call(blit_glyph_8x8, draw_text_line_address);
        back_edge();
    }
    // 2.
    mem_write32(bar::message_bar_position, 0);
    mem_write32(bar::message_bar_state, state_sliding_in);
    write_i32(bar::message_time, mem_read32(replay_words::playing) != 0 ? replay_shown_time : shown_time);
    guest_return();
}

// queue_message (0x401989): EAX = text, EBX = creature index, ECX = display
// time. Fills the slot at the write index; a full ring loses its oldest
// message. Keeps ECX, ESI, EDI, EBP; EAX, EBX and EDX changed.
GUEST_FUNCTION(queue_message) {
    // 1.
    const i32 k = read_i32(message_queue::write_index);
    const u32 slot = message_queue::at(static_cast<u32>(k));
    mem_write32(slot + message_queue::text, regs.eax);
    mem_write32(slot + message_queue::creature, regs.ebx);
    mem_write32(slot + message_queue::time, regs.ecx);
    // 2.
    regs.edx = static_cast<u32>((k + 1) % static_cast<i32>(message_queue::count));
    mem_write32(message_queue::write_index, regs.edx);
    regs.eax = mem_read32(message_queue::posted_count) + 1;
    mem_write32(message_queue::posted_count, regs.eax);
    regs.ebx = slot;
    guest_return();
}

// show_queued_message (0x4019dd): takes the slot at the read index, fills the
// creature, creature-suffix or team line in place with the name centred,
// draws the text and gives the bar the message's time. Calls draw_text_line.
// Keeps every register but EAX.
GUEST_FUNCTION(show_queued_message) {
    push_callee_saved();
    // 1.
    const i32 k = read_i32(message_queue::read_index);
    const u32 slot = message_queue::at(static_cast<u32>(k));
    const u32 text = mem_read32(slot + message_queue::text);
    const i32 creature = read_i32(slot + message_queue::creature);
    const i32 time = read_i32(slot + message_queue::time);
    write_i32(message_queue::read_index, (k + 1) % static_cast<i32>(message_queue::count));
    mem_write32(message_queue::shown_count, mem_read32(message_queue::shown_count) + 1);

    const u32 name = creature_names::at(static_cast<u32>(creature));
    const auto name_length = [&] {
        return read_i32(creature_record::at(static_cast<u32>(creature)) + creature_record::name_length);
    };
    if (text == text_line_table::round_start_line) {
        // 2. The prefix and the name, centred as a whole.
        const i32 length = name_length();
        const u32 column = static_cast<u32>((32 - length) / 2);
        fill_spaces(text);
        copy_bytes(message_templates::creature_prefix, text + column, message_templates::creature_prefix_size);
        copy_bytes(name, text + column + 8, length);
    } else if (text == message_templates::suffix_line) {
        // 3. The name, one space, the suffix.
        const i32 length = name_length();
        const u32 column = static_cast<u32>((26 - length) / 2);
        fill_spaces(text);
        copy_bytes(name, text + column, length);
        copy_bytes(message_templates::creature_suffix, text + column + static_cast<u32>(length) + 1,
                   message_templates::creature_suffix_size);
    } else if (text == message_templates::team_line) {
        // 4. The team name and its suffix with no space between.
        const i32 team = creature / 4;
        const i32 length = read_i32(team_names::widths + 4 * static_cast<u32>(team)) / 5;
        const u32 column = static_cast<u32>((static_cast<i32>(columns) - (length + 22)) / 2);
        fill_spaces(text);
        copy_bytes(team_names::at(static_cast<u32>(team)), text + column, length);
        copy_bytes(message_templates::team_suffix, text + column + static_cast<u32>(length),
                   message_templates::team_suffix_size);
    }
    // 6.
    regs.eax = text;
    regs.edx = message_line_buffer::first;
    guest_call(draw_text_line, show_queued_message_address);
    write_i32(bar::message_time, time);
    pop_callee_saved();
    guest_return();
}

// update_message_bar (0x401c5c): one game tick of the bar: the next queued
// message when the bar is free, the extra texts while the game plays by
// itself, the hold countdown while a queued message shows, and the slide.
// Calls show_queued_message or draw_text_line. Keeps every register but EAX.
GUEST_FUNCTION(update_message_bar) {
    push_callee_saved();
    // 1.
    const i32 state = read_i32(bar::message_bar_state);
    if (read_i32(message_queue::posted_count) > read_i32(message_queue::shown_count) &&
        (state == state_hidden || mem_read32(message_queue::on_show_flag) == 0)) {
        mem_write32(message_queue::on_show_flag, 1);
        guest_call(show_queued_message, update_message_bar_address);
    } else if (state == state_hidden) {
        // 2.
        mem_write32(message_queue::on_show_flag, 0);
        if (mem_read32(menu_driver_words::quiet_flag) != 0) {
            const i32 r = read_i32(bar::word_6254f8) % static_cast<i32>(extra_texts::count);
            write_i32(bar::word_6254f8, r + 1);
            regs.eax = mem_read32(extra_texts::first + 4 * static_cast<u32>(r));
            regs.edx = message_line_buffer::first;
            guest_call(draw_text_line, update_message_bar_address);
            write_i32(bar::message_time, extra_text_time);
        }
    }
    // 3.
    if (read_i32(bar::message_time) == stays) mem_write32(message_queue::on_show_flag, 0);
    // 4.
    if (mem_read32(message_queue::on_show_flag) != 0 && read_i32(bar::message_time) != stays)
        write_i32(turn_state_block::camera_hold, held_ticks);
    // 5.
    if (read_i32(bar::message_bar_state) == state_shown && read_i32(bar::message_time) > 0)
        write_i32(bar::message_time, read_i32(bar::message_time) - 1);
    // 6.
    if (read_i32(bar::message_time) != 0 && read_i32(bar::message_bar_state) == state_sliding_in) {
        i32 position = read_i32(bar::message_bar_position) + position_step;
        if (position > position_full) {
            position = position_full;
            write_i32(bar::message_bar_state, state_shown);
        }
        write_i32(bar::message_bar_position, position);
    }
    // 7.
    if (read_i32(bar::message_time) == 0 && read_i32(bar::message_bar_state) != state_sliding_in) {
        i32 position = read_i32(bar::message_bar_position) - position_step;
        if (position < 0) {
            position = 0;
            write_i32(bar::message_bar_state, state_hidden);
        }
        write_i32(bar::message_bar_position, position);
    }
    regs.eax = mem_read32(bar::message_bar_position);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
