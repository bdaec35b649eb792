// The instant replay: once armed, the game state is copied aside and from
// then on every game tick in which the game keys or the mouse change adds a
// group of entries to the replay buffer; a playback puts the state and the
// landscape back and feeds the recorded keys and left button into the game
// again, tick by tick.
#include <array>

#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/replay_words.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "game/system/timer_state.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

// The game keys by bit of the control mask: cursor left, right, up, down,
// Enter, Space, F1-F11, M, Alt, 1-5, minus, equals.
constexpr std::array<u8, 26> game_keys = {0x4b, 0x4d, 0x48, 0x50, 0x1c, 0x39, 0x3b, 0x3c, 0x3d, 0x3e, 0x3f, 0x40, 0x41,
                                          0x42, 0x43, 0x44, 0x57, 0x32, 0x38, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0c, 0x0d};

// Tags of the recorded entries, in bits 28-31.
constexpr u32 tick_marker = 0, mouse_x_tag = 1, mouse_y_tag = 2, button_tag = 3, mask_tag = 4;

constexpr u32 replay_requested = 1, playback_requested = 2;
constexpr u32 marker_ticks = 3;
constexpr u32 black = 0, full_brightness = 255;
constexpr u32 full_volume = 255;

u32 tagged(u32 tag, u32 value) { return value | tag << replay_buffer::tag_shift; }

// Every last value -1, so that the next group holds all four.
void forget_last_values() {
    mem_write32(replay_words::last_mask, 0xffffffff);
    mem_write32(replay_words::last_x, 0xffffffff);
    mem_write32(replay_words::last_y, 0xffffffff);
    mem_write32(replay_words::last_button, 0xffffffff);
}

// The sample of the shot's tool played as the playback starts, at the
// current creature's place.
void play_tool_sound(u32 sample) {
    const u32 creature = mem_read32(turn_state_block::current_creature);
    regs.eax = creature;
    guest_call(creature_pan, replay_control_address);
    regs.edx = regs.eax;
    regs.eax = sample;
    regs.ebx = full_volume;
    regs.ecx = mem_read32(turn_state_block::current_creature);
    guest_call(play_sound, replay_control_address);
}

}  // namespace

// clear_game_keys (0x41a747): no arguments. The 26 game keys of
// key_state_snapshot := 0 (AH, the byte stored, := 0). All other registers
// kept.
GUEST_FUNCTION(clear_game_keys) {
    set_hi8(regs.eax, 0);
    for (u8 key : game_keys) {
        mem_write8(key_state_snapshot::at(key), hi8(regs.eax));
        back_edge();
    }
    guest_return();
}

// mask_to_keys (0x41a7e6): EAX = control mask. Marks the game key of every
// set bit 0-25 as held; the others are left as they are. No register changed.
GUEST_FUNCTION(mask_to_keys) {
    for (u32 bit = 0; bit < game_keys.size(); ++bit) {
        if ((regs.eax >> bit & 1) != 0) mem_write8(key_state_snapshot::at(game_keys[bit]), 1);
        back_edge();
    }
    guest_return();
}

// keys_to_mask (0x41a92b): no arguments. EAX = the control mask of the game
// keys held in key_state_snapshot. All other registers kept.
GUEST_FUNCTION(keys_to_mask) {
    u32 mask = 0;
    for (u32 bit = 0; bit < game_keys.size(); ++bit) {
        if (mem_read8(key_state_snapshot::at(game_keys[bit])) != 0) mask |= 1u << bit;
        back_edge();
    }
    regs.eax = mask;
    guest_return();
}

// replay_record_tick (0x41aa78): no arguments. When the game keys, mouse x,
// mouse y or the left button differ from the values last recorded, appends
// the tick marker and each changed value to the replay buffer, followed by a
// 0 that is not counted, and keeps the four as the last values. A group that
// would not fit in the buffer (the occupancy mask follows it) is left out,
// the last values with it, and the recording goes on. All registers but EAX
// kept.
GUEST_FUNCTION(replay_record_tick) {
    namespace fg = frame_globals_block;
    // 1.
    guest_call(keys_to_mask, replay_record_tick_address);
    const u32 mask = regs.eax;
    // 2.
    const bool mask_changed = mask != mem_read32(replay_words::last_mask);
    const bool x_changed = mem_read32(fg::mouse_x) != mem_read32(replay_words::last_x);
    const bool y_changed = mem_read32(fg::mouse_y) != mem_read32(replay_words::last_y);
    const bool button_changed = mem_read32(fg::mouse_left_button) != mem_read32(replay_words::last_button);
    if (!mask_changed && !x_changed && !y_changed && !button_changed) {
        guest_return();
        return;
    }
    const u32 group = 1 + static_cast<u32>(x_changed) + static_cast<u32>(y_changed) + static_cast<u32>(button_changed) +
                      static_cast<u32>(mask_changed);
    if (mem_read32(replay_words::tick_index) > replay_buffer::entries - group) {
        guest_return();
        return;
    }
    const auto append = [](u32 entry) {
        const u32 count = mem_read32(replay_words::tick_index);
        mem_write32(replay_buffer::at(count), entry);
        mem_write32(replay_words::tick_index, count + 1);
    };
    // 3.
    append(mem_read32(turn_state_block::game_tick_count) & replay_buffer::value_bits);
    // 4.
    if (x_changed) append(tagged(mouse_x_tag, mem_read32(fg::mouse_x)));
    if (y_changed) append(tagged(mouse_y_tag, mem_read32(fg::mouse_y)));
    if (button_changed) append(tagged(button_tag, mem_read32(fg::mouse_left_button)));
    if (mask_changed) append(tagged(mask_tag, mask));
    // A playback reads the values after the last tick marker it plays up to
    // the first entry that is no value: the word after the group says where
    // the recording ends, whatever an earlier recording or the picture
    // loaders left in the buffer.
    if (mem_read32(replay_words::tick_index) < replay_buffer::entries)
        mem_write32(replay_buffer::at(mem_read32(replay_words::tick_index)), tick_marker);
    // 5.
    mem_write32(replay_words::last_mask, mask);
    mem_write32(replay_words::last_x, mem_read32(fg::mouse_x));
    mem_write32(replay_words::last_y, mem_read32(fg::mouse_y));
    mem_write32(replay_words::last_button, mem_read32(fg::mouse_left_button));
    guest_return();
}

// replay_play_tick (0x41ab9d): no arguments. Clears the game keys; while
// entries are left to play, takes the group whose tick marker equals this
// tick's count, then holds the game keys of the last mask read and the last
// left button read. Recorded mouse positions are read but not applied. All
// registers but EAX kept.
GUEST_FUNCTION(replay_play_tick) {
    guest_call(clear_game_keys, replay_play_tick_address);  // 1.
    // 2.
    if (static_cast<i32>(mem_read32(replay_words::tick_index)) >=
        static_cast<i32>(mem_read32(replay_words::play_count))) {
        guest_return();
        return;
    }
    // 3.
    if (mem_read32(replay_buffer::at(mem_read32(replay_words::tick_index))) ==
        (mem_read32(turn_state_block::game_tick_count) & replay_buffer::value_bits)) {
        mem_write32(replay_words::tick_index, mem_read32(replay_words::tick_index) + 1);
        const u32 last_values[] = {replay_words::last_x, replay_words::last_y, replay_words::last_button,
                                   replay_words::last_mask};
        for (u32 tag = mouse_x_tag; tag <= mask_tag; ++tag) {
            const u32 entry = mem_read32(replay_buffer::at(mem_read32(replay_words::tick_index)));
            if (entry >> replay_buffer::tag_shift == tag) {
                mem_write32(last_values[tag - mouse_x_tag], entry & replay_buffer::value_bits);
                mem_write32(replay_words::tick_index, mem_read32(replay_words::tick_index) + 1);
            }
            back_edge();
        }
    }
    mem_write32(frame_globals_block::mouse_left_button, mem_read32(replay_words::last_button));  // 4.
    // 5.
    regs.eax = mem_read32(replay_words::last_mask);
    guest_call(mask_to_keys, replay_play_tick_address);
    guest_return();
}

// replay_control (0x41acc2): no arguments; once per game tick. Replay state
// 1 starts a recording: the landscape undo is started, the game state copied
// aside and the game clock kept. State 2 starts the playback of what was
// recorded (16000 entries at most): faded to black, the game state, the
// occupancy mask and the landscape put back with the clock, the labels built
// again, a frame drawn and faded in, the shot's tool sound played, and the
// clock set two ticks ahead. Then a playing replay feeds this tick's keys and
// a recording records them. Calls undo_start, save_replay_snapshot,
// fade_run, restore_replay_snapshot, undo_restore_all,
// build_creature_labels, draw_frame, creature_pan, play_sound,
// replay_play_tick, replay_record_tick. All registers but EAX kept.
GUEST_FUNCTION(replay_control) {
    push_callee_saved();
    // 1.
    if (mem_read32(round_globals_block::replay_state) == replay_requested) {
        mem_write32(round_globals_block::replay_state, 0);
        guest_call(undo_start, replay_control_address);
        guest_call(save_replay_snapshot, replay_control_address);
        mem_write32(replay_words::saved_game_clock, mem_read32(timer_state::game_clock));
        mem_write32(replay_words::playing, 0);
        mem_write32(replay_words::tick_index, 0);
        forget_last_values();
        mem_write32(replay_words::recording, mem_read32(turn_state_block::game_tick_count));
    }
    // 2.
    if (mem_read32(round_globals_block::replay_state) == playback_requested) {
        mem_write32(round_globals_block::replay_marker_phase, marker_ticks);
        mem_write32(round_globals_block::replay_state, static_cast<u32>(replay_state::playing_back));
        if (mem_read32(replay_words::recording) != 0) {
            const u32 count = mem_read32(replay_words::tick_index);
            mem_write32(replay_words::play_count, static_cast<i32>(count) > static_cast<i32>(replay_buffer::played)
                                                      ? replay_buffer::played
                                                      : count);
            mem_write32(replay_words::recording, 0);
        }
        if (mem_read32(replay_words::play_count) != 0) {
            regs.eax = black;
            guest_call(fade_run, replay_control_address);
            guest_call(restore_replay_snapshot, replay_control_address);
            guest_call(undo_restore_all, replay_control_address);
            mem_write32(timer_state::game_clock, mem_read32(replay_words::saved_game_clock));
            mem_write32(replay_words::tick_index, 0);
            forget_last_values();
            mem_write32(replay_words::playing, 1);
            guest_call(build_creature_labels, replay_control_address);
            guest_call(draw_frame, replay_control_address);
            regs.eax = full_brightness;
            guest_call(fade_run, replay_control_address);
            const auto tool = [] { return mem_read32(turn_state_block::current_tool); };
            if (tool() == 0 || tool() == 1) play_tool_sound(43);
            if (tool() == 19) play_tool_sound(38);
            if (tool() == 7) play_tool_sound(22);
            mem_write32(timer_state::game_clock, mem_read32(turn_state_block::game_tick_count) + 2);
        }
    }
    // 3.
    if (mem_read32(replay_words::playing) != 0) guest_call(replay_play_tick, replay_control_address);
    // 4.
    if (mem_read32(replay_words::recording) != 0) guest_call(replay_record_tick, replay_control_address);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
