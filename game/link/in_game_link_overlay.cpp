// The in-game link overlay: the player whose team has the turn types a short
// message to one team or to all. It is drawn in a strip over the message
// bar, travels to every machine in the stream of typed characters (44 bytes
// with bit 7 set, one per exchange) and is reassembled on every machine in
// lock step; each machine shows the message or a notice of its own.
#include "game/link/entries.h"
#include "game/link/link_overlay_state.h"
#include "game/link/link_play.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/system/entries.h"
#include "game/system/timer_state.h"
#include "game/turn/entries.h"
#include "game/video_primitives/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ov = link_overlay_state;

constexpr u32 glyph_base = font_8x8::first - 8 * 32;  // the glyph of code c at glyph_base + 8 c
constexpr u32 message_bar_sliding_out = 2;
constexpr u8 blank = ' ';
constexpr u32 key_esc = 0x01, key_t = 0x14, key_a = 0x1e, key_1 = 0x02, left_shift = 0x2a, right_shift = 0x36;

u32 tick_count() { return mem_read32(turn_state_block::game_tick_count); }
bool held(u32 scancode) { return mem_read8(key_state_snapshot::at(scancode)) != 0; }

// Team t is played here when the leader's record gives it this machine's position.
bool played_here(u32 team, u32 caller) {
    regs.eax = mem_read32(link_play::leader_index);
    regs.edx = team;
    guest_call(get_team_owner, caller);
    return regs.eax == mem_read32(link_play::position_at(0));
}

void draw_line(u32 line, u32 caller) {
    regs.eax = line;
    guest_call(draw_link_text, caller);
}

u32 input_mask(u32 caller) {
    guest_call(input_mask_from_keys, caller);
    return regs.eax;
}

void set_cell(u32 column, u8 c) { mem_write8(ov::input_line + column, c); }

u8 shifted(u8 c) {
    switch (c) {
        case '0': return ')';
        case '1': return '!';
        case '5': return '%';
        case '8': return '*';
        case '9': return '(';
        case ';': return ':';
        default: return c;
    }
}

// State 40: one frame of editing the input line.
void edit_line(u32 caller) {
    const u32 cursor = mem_read32(ov::cursor);
    // 1.-3.
    set_cell(cursor, blank);
    guest_call(get_input_key, caller);
    u8 c = static_cast<u8>(regs.eax);
    if (held(left_shift) || held(right_shift)) c = shifted(c);
    // 4.
    regs.eax = c;
    guest_call(is_message_char, caller);
    if (regs.eax != 0 && static_cast<i32>(cursor) < 39) {
        set_cell(cursor, c);
        mem_write32(ov::cursor, cursor + 1);
    }
    // 5.
    if (c == 8 && static_cast<i32>(mem_read32(ov::cursor)) > 9) {
        mem_write32(ov::cursor, mem_read32(ov::cursor) - 1);
        set_cell(mem_read32(ov::cursor), blank);
    }
    // 6.-7.
    if (c == 10) mem_write32(ov::state, 60);
    if (c == 1 || held(key_esc)) mem_write32(ov::state, 70);
    // 8.
    if ((mem_read32(timer_state::game_clock) & 0x10) != 0) set_cell(mem_read32(ov::cursor), '.');
    // 9.
    const u32 strip = mem_read32(ov::strip_pointer);
    draw_line(ov::input_line, caller);
    mem_write32(ov::strip_pointer, strip);
}

// State 60 once the keys are released: the message built for sending.
void build_message(u32 caller) {
    set_cell(mem_read32(ov::cursor), blank);
    const u32 sender = mem_read32(turn_state_block::current_creature) / 4;
    const u8 start = static_cast<u8>(0xF0 | mem_read32(ov::addressee));
    mem_write8(link_message_out::first + 0, start);
    mem_write8(link_message_out::first + 1, start);
    for (u32 i = 0; i < 8; ++i)
        mem_write8(link_message_out::first + 2 + i, mem_read8(team_names::at(sender) + i) | 0x80);
    for (u32 i = 0; i < 31; ++i) mem_write8(link_message_out::first + 10 + i, mem_read8(ov::input_line + 8 + i) | 0x80);
    for (u32 i = 41; i < 44; ++i) mem_write8(link_message_out::first + i, static_cast<u8>(0x80 | (sender & 3)));
    mem_write32(ov::send_position, 0);
    draw_line(ov::sent_notice, caller);
    mem_write32(ov::state, 80);
}

void step_state_machine(u32 caller) {
    switch (mem_read32(ov::state)) {
        case 0:
            if (played_here(mem_read32(turn_state_block::current_creature) / 4 & 3, caller) && held(key_t)) {
                for (u32 i = 0; i < link_overlay::size; ++i) {
                    mem_write8(link_overlay::first + i, 0x80);
                    back_edge();
                }
                mem_write32(ov::state, 10);
            }
            break;
        case 10:
            mem_write8(ov::prompt_line + 22, static_cast<u8>('0' + mem_read32(chosen_teams::chosen_team_count)));
            draw_line(ov::prompt_line, caller);
            mem_write32(ov::state, 20);
            break;
        case 20: {
            if (held(key_esc)) {
                mem_write32(ov::state, 70);
                break;
            }
            const i32 teams = static_cast<i32>(mem_read32(chosen_teams::chosen_team_count));
            for (i32 t = 0; t < teams && t < 4; ++t) {
                if (!played_here(static_cast<u32>(t), caller) && held(key_1 + static_cast<u32>(t))) {
                    mem_write32(ov::addressee, static_cast<u32>(t));
                    mem_write32(ov::state, 30);
                }
                back_edge();
            }
            if (held(key_a)) {
                mem_write32(ov::addressee, 4);
                mem_write32(ov::state, 30);
            }
            break;
        }
        case 30: {
            mem_write32(ov::cursor, 9);
            for (u32 i = 9; i < 40; ++i) set_cell(i, blank);
            const u32 addressee = mem_read32(ov::addressee);
            for (u32 i = 0; i < 8; ++i) {
                const u8 c = addressee == 4 ? (i < 3 ? static_cast<u8>("ALL"[i]) : blank)
                                            : mem_read8(team_names::at(addressee & 3) + i);
                set_cell(i, c);
            }
            draw_line(ov::input_line, caller);
            mem_write32(ov::state, 40);
            break;
        }
        case 40: edit_line(caller); break;
        case 60:
            if (input_mask(caller) == 0) build_message(caller);
            break;
        case 70:
            if (input_mask(caller) == 0) {
                draw_line(ov::cancelled_notice, caller);
                mem_write32(ov::state, 80);
            }
            break;
        case 80:
            if (tick_count() >= mem_read32(ov::strip_tick) + 50) mem_write32(ov::state, 0);
            break;
        default: mem_write32(ov::state, 0); break;
    }
}

}  // namespace

// 0x42f201. AL = character. EAX = 1 when it is not 0 and one of the allowed
// characters, else 0. Keeps EDX.
GUEST_FUNCTION(is_message_char) {
    const u8 c = static_cast<u8>(regs.eax);
    regs.eax = 0;
    if (c != 0) {
        for (u32 i = 0; i < ov::allowed_count; ++i) {
            if (mem_read8(ov::allowed_characters + i) == c) {
                regs.eax = 1;
                break;
            }
            back_edge();
        }
    }
    guest_return();
}

// 0x42f225. Once per game tick while the menu is closed and the preview is
// over: takes one character from key_queue and reassembles the message; a
// complete one is shown (or this machine's notice), and the tool line is
// posted again once the bar slides out. Keeps EBX, EDX, ESI, EDI and EBP.
GUEST_FUNCTION(receive_link_message) {
    if (mem_read32(game_options_block::menu_open_flag) != 0 || mem_read32(game_options_block::preview_countdown) != 0) {
        guest_return();
        return;
    }
    push_registers({ebx, edx, esi, edi, ebp});
    // 1.
    guest_call(get_key, receive_link_message_address);
    const u8 c = static_cast<u8>(regs.eax);
    if (c >= 0xF0) {
        // 2.
        mem_write32(ov::receive_length, 0);
        mem_write32(ov::receive_addressee, c & 0x0F);
        mem_write32(ov::receiving, 1);
    } else if (c >= 0x80 && mem_read32(ov::receiving) != 0) {
        // 4.
        const u8 v = c & 0x7F;
        bool complete = false;
        if (v < 5) {
            mem_write32(ov::receive_sender, c & 3);
            for (u32 n = mem_read32(ov::receive_length); static_cast<i32>(n) < 40; ++n) {
                mem_write8(link_message_in::first + n, blank);
                mem_write32(ov::receive_length, n + 1);
                back_edge();
            }
            complete = true;
        } else if (static_cast<i32>(mem_read32(ov::receive_length)) < 40) {
            const u32 n = mem_read32(ov::receive_length);
            mem_write8(link_message_in::first + n, v);
            mem_write32(ov::receive_length, n + 1);
        } else {
            complete = true;
        }
        if (complete) {
            mem_write8(link_message_in::first + 39, blank);
            mem_write8(link_message_in::first + 40, 0);
            u32 text = ov::not_addressed_notice;
            const u32 addressee = mem_read32(ov::receive_addressee);
            if (played_here(mem_read32(ov::receive_sender), receive_link_message_address))
                text = ov::own_team_notice;
            else if (addressee == 4 || (addressee < 4 && played_here(addressee, receive_link_message_address)))
                text = link_message_in::first;
            regs.eax = text;
            guest_call(show_message, receive_link_message_address);
            mem_write32(ov::shown, 1);
            mem_write32(ov::receiving, 0);
        }
    }
    // 5.
    if (mem_read32(ov::shown) == 1 && mem_read32(frame_globals_block::message_bar_state) == message_bar_sliding_out) {
        regs.eax = mem_read32(turn_state_block::current_tool_line);
        regs.edx = 0;
        regs.ebx = 0xFFFFFFFFu;
        guest_call(post_message, receive_link_message_address);
        mem_write32(ov::shown, 0);
    }
    pop_registers({ebx, edx, esi, edi, ebp});
    guest_return();
}

// 0x42f38f. EAX = a line of 40 characters: all 40 drawn into the text rows
// of link_overlay (0 as a blank); the strip restarts from row 0. EAX = the
// tick count. Keeps EBX, ECX, EDX and ESI.
GUEST_FUNCTION(draw_link_text) {
    push_registers({ebx, ecx, edx, esi});
    const u32 line = regs.eax;
    for (u32 i = 0; i < ov::line_length; ++i) {
        u8 c = mem_read8(line + i);
        if (c == 0) c = blank;
        regs.eax = glyph_base + 8u * c;
        regs.edx = link_overlay::text + 8 * i;
        guest_call(blit_glyph_8x8, draw_link_text_address);
        back_edge();
    }
    mem_write32(ov::strip_pointer, link_overlay::first);
    regs.eax = tick_count();
    mem_write32(ov::strip_tick, regs.eax);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x42f3e3. Once per frame while link play is on: the strip animation, the
// enable test, one step of the overlay's state machine, then either the
// emptied key snapshot (overlay open) or one byte of the message sent.
// Keeps every register but EAX.
GUEST_FUNCTION(run_link_overlay) {
    push_callee_saved();
    // 1.
    const u32 strip = mem_read32(ov::strip_pointer);
    if (strip != 0 && strip != link_overlay::text) {
        const u32 d = tick_count() - mem_read32(ov::strip_tick);
        mem_write32(ov::strip_tick, tick_count());
        u32 moved = strip;
        if (moved < link_overlay::text) moved += link_overlay::row * d;
        if (moved > link_overlay::text) moved = link_overlay::text;
        mem_write32(ov::strip_pointer, moved);
    }
    // 2.
    if (mem_read32(game_options_block::menu_open_flag) != 0 || mem_read32(game_options_block::preview_countdown) != 0 ||
        mem_read32(turn_state_block::turn_countdown) == 0 || mem_read32(turn_state_block::controls_enabled) == 0) {
        mem_write32(ov::strip_pointer, 0);
        mem_write32(ov::state, 0);
    } else {
        // 3.
        step_state_machine(run_link_overlay_address);
        // 4.
        if (mem_read32(ov::state) != 0) {
            guest_call(clear_key_table, run_link_overlay_address);
        } else {
            const u32 position = mem_read32(ov::send_position);
            if (static_cast<i32>(position) < static_cast<i32>(link_message_out::size)) {
                regs.eax = mem_read8(link_message_out::first + position);
                guest_call(put_input_key, run_link_overlay_address);
                mem_write32(ov::send_position, position + 1);
            }
            mem_write32(ov::strip_pointer, 0);
        }
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
