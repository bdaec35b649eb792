// The instant replay: the game keys as a control mask, the groups a
// recording logs, the bounded buffer, the start of a playback, and a whole
// shot recorded and played back with the real snapshot pair and the real
// landscape undo.
#include <array>
#include <random>
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/replay_words.h"
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/game_state_region.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "game/system/timer_state.h"
#include "game/turn/entries.h"
#include "tests/game/main/main_doubles.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace fg = frame_globals_block;
namespace ts = turn_state_block;

// Scancodes of the control mask's bits 0-25.
constexpr std::array<u32, 26> game_keys = {0x4b, 0x4d, 0x48, 0x50, 0x1c, 0x39, 0x3b, 0x3c, 0x3d,
                                           0x3e, 0x3f, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x32,
                                           0x38, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0c, 0x0d};

bool is_game_key(u32 scancode) {
    for (u32 k : game_keys)
        if (k == scancode) return true;
    return false;
}

u32 entry(u32 n) { return mem_read32(replay_buffer::at(n)); }
u32 entry_count() { return mem_read32(replay_words::tick_index); }

class instant_replay_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(ts::game_tick_count, 0x30000100);  // markers keep the low 28 bits
        mem_write32(fg::mouse_x, 512);
        mem_write32(fg::mouse_y, 512);
    }
    static void set_mask_keys(u32 mask) {
        for (u32 bit = 0; bit < 26; ++bit) mem_write8(key_state_snapshot::at(game_keys[bit]), (mask >> bit) & 1);
    }
    static u32 held_mask() {
        u32 mask = 0;
        for (u32 bit = 0; bit < 26; ++bit)
            if (mem_read8(key_state_snapshot::at(game_keys[bit])) != 0) mask |= 1u << bit;
        return mask;
    }
    static void control() {
        ASSERT_TRUE(call_guest(replay_control));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    static void next_tick() { mem_write32(ts::game_tick_count, mem_read32(ts::game_tick_count) + 1); }
    static u32 marker() { return mem_read32(ts::game_tick_count) & 0x0fffffff; }

    // What replay_control calls at the start of a playback that is not the
    // replay's own: the fades, the labels, the frame, the pan and the sound.
    call_trace trace;
    recording_double& fade = trace.watch(fade_run, "fade_run");
    recording_double& labels = trace.watch(build_creature_labels, "build_creature_labels");
    recording_double& frame = trace.watch(draw_frame, "draw_frame");
    recording_double& pan = trace.watch(creature_pan, "creature_pan", 0,
                                        [](const recorded_call& call) { regs.eax = 100 + call.registers.eax; });
    recording_double& sound = trace.watch(play_sound, "play_sound");
};

TEST_F(instant_replay_test, the_game_keys_make_the_control_mask_and_back) {
    fill_guest_memory(0, key_state_snapshot::first, 256);
    for (u32 bit = 0; bit < 26; ++bit) {
        SCOPED_TRACE(bit);
        mem_write8(key_state_snapshot::at(game_keys[bit]), 0x80);
        ASSERT_TRUE(call_guest(keys_to_mask));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, 1u << bit);
        mem_write8(key_state_snapshot::at(game_keys[bit]), 0);
    }
    // Other keys are not in the mask.
    for (u32 s = 0; s < 256; ++s)
        if (!is_game_key(s)) mem_write8(key_state_snapshot::at(s), 1);
    ASSERT_TRUE(call_guest(keys_to_mask));
    EXPECT_EQ(regs.eax, 0u);
    set_mask_keys(0x2a5a5a5 & 0x3ffffff);
    ASSERT_TRUE(call_guest(keys_to_mask));
    EXPECT_EQ(regs.eax, 0x2a5a5a5u & 0x3ffffff);

    // mask_to_keys marks the keys of the set bits and leaves all others;
    // bits 26-31 have no key.
    fill_guest_memory(0, key_state_snapshot::first, 256);
    mem_write8(key_state_snapshot::at(0x4b), 1);  // held, its bit clear
    mem_write8(key_state_snapshot::at(0x1e), 7);  // not a game key
    const std::vector<u8> before = read_guest_bytes(key_state_snapshot::first, 256);
    guest_memory_snapshot snapshot;
    regs.eax = 0xfc000000 | 1u << 1 | 1u << 5 | 1u << 25;
    ASSERT_TRUE(call_guest(mask_to_keys));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0xfc000000 | 1u << 1 | 1u << 5 | 1u << 25);
    std::vector<u8> expected = before;
    expected[0x4d] = expected[0x39] = expected[0x0d] = 1;
    EXPECT_EQ(read_guest_bytes(key_state_snapshot::first, 256), expected);
    EXPECT_EQ(snapshot.writes_outside({{key_state_snapshot::at(0x4d), 1},
                                       {key_state_snapshot::at(0x39), 1},
                                       {key_state_snapshot::at(0x0d), 1},
                                       {regs.esp - 64, 64}}),
              "");

    // clear_game_keys lets go of all 26 and of nothing else; AH is the 0 it
    // stores.
    fill_guest_memory(1, key_state_snapshot::first, 256);
    regs.eax = register_marker(reg_eax);
    ASSERT_TRUE(call_guest(clear_game_keys));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, register_marker(reg_eax) & 0xffff00ff);
    for (u32 s = 0; s < 256; ++s) EXPECT_EQ(mem_read8(key_state_snapshot::at(s)), is_game_key(s) ? 0 : 1) << s;
}

// A tick logs a group only when something changed: the tick marker, then x,
// y, button and mask, each only when it differs from the last logged.
TEST_F(instant_replay_test, a_recording_logs_a_group_for_each_tick_with_a_change) {
    fill_guest_memory(0x44, replay_buffer::first, replay_buffer::size);  // an earlier recording
    mem_write32(round_globals_block::replay_state, 1);
    mem_write32(fg::mouse_left_button, 0);
    set_mask_keys(0);
    const u32 first = marker();
    control();  // the first group holds all four
    EXPECT_EQ(mem_read32(round_globals_block::replay_state), 0u);
    EXPECT_EQ(mem_read32(replay_words::recording), 0x30000100u);
    for (u32 t = 0; t < 20; ++t) {  // nothing changes
        next_tick();
        control();
    }
    ASSERT_EQ(entry_count(), 5u);
    EXPECT_EQ(entry(0), first);
    EXPECT_EQ(entry(1), 0x10000000u + 512);
    EXPECT_EQ(entry(2), 0x20000000u + 512);
    EXPECT_EQ(entry(3), 0x30000000u);
    EXPECT_EQ(entry(4), 0x40000000u);
    // Space held for ten ticks: one group as it goes down, one as it comes up.
    next_tick();
    const u32 down = marker();
    mem_write8(key_state_snapshot::at(0x39), 1);
    for (u32 t = 0; t < 10; ++t) {
        control();
        next_tick();
    }
    const u32 up = marker();
    mem_write8(key_state_snapshot::at(0x39), 0);
    control();
    // The mouse moves across, then down; then the button goes down.
    next_tick();
    const u32 moved = marker();
    mem_write32(fg::mouse_x, 600);
    control();
    next_tick();
    const u32 lowered = marker();
    mem_write32(fg::mouse_y, 530);
    mem_write32(fg::mouse_left_button, 1);
    mem_write8(key_state_snapshot::at(0x1e), 1);  // not a game key: no change
    control();
    const std::vector<u32> logged{first, 0x10000200, 0x20000200, 0x30000000, 0x40000000, down,       0x40000020,
                                  up,    0x40000000, moved,      0x10000258, lowered,    0x20000212, 0x30000001};
    ASSERT_EQ(entry_count(), logged.size());
    for (u32 n = 0; n < logged.size(); ++n) EXPECT_EQ(entry(n), logged[n]) << n;
    // The word after the last group is no value, so a playback stops there.
    EXPECT_EQ(entry(static_cast<u32>(logged.size())), 0u);
    EXPECT_EQ(entry(static_cast<u32>(logged.size()) + 1), 0x44444444u);
    EXPECT_EQ(mem_read32(replay_words::last_mask), 0u);
    EXPECT_EQ(mem_read32(replay_words::last_x), 600u);
    EXPECT_EQ(mem_read32(replay_words::last_y), 530u);
    EXPECT_EQ(mem_read32(replay_words::last_button), 1u);
    EXPECT_EQ(mem_read32(replay_words::playing), 0u);
}

// The occupancy mask follows the buffer: a group that would pass its last
// entry is left out, and the last values with it, while the recording goes
// on; a later group that fits is still kept.
TEST_F(instant_replay_test, a_long_recording_stops_at_the_end_of_the_buffer) {
    for (u32 i = 0; i < occupancy_mask::size; i += 2)
        mem_write16(occupancy_mask::first + i, static_cast<u16>(i * 2654435761u >> 16));
    const std::vector<u8> mask = read_guest_bytes(occupancy_mask::first, occupancy_mask::size);
    mem_write32(round_globals_block::replay_state, 1);
    for (u32 t = 0; t < 4000; ++t) {  // 20000 entries' worth
        mem_write32(fg::mouse_x, t);
        mem_write32(fg::mouse_y, 2000 + t);
        mem_write32(fg::mouse_left_button, t % 2);
        set_mask_keys(t + 1);
        control();
        if (t == 3276) {
            // 3276 groups of five fill 16380 entries: this one is left out.
            EXPECT_EQ(entry_count(), 16380u);
            EXPECT_EQ(mem_read32(replay_words::last_x), 3275u);
            EXPECT_EQ(mem_read32(replay_words::last_button), 1u);
        }
        next_tick();
    }
    EXPECT_EQ(read_guest_bytes(occupancy_mask::first, occupancy_mask::size), mask);
    // Tick 3277 has the button of the last group kept: its four entries fill
    // the buffer exactly.
    EXPECT_EQ(entry_count(), 16384u);
    EXPECT_EQ(entry(16375), 0x100u + 3275);
    EXPECT_EQ(entry(16380), 0x100u + 3277);
    EXPECT_EQ(entry(16381), 0x10000000u + 3277);
    EXPECT_EQ(entry(16382), 0x20000000u + 2000 + 3277);
    EXPECT_EQ(entry(16383), 0x40000000u + 3278);
    EXPECT_EQ(mem_read32(replay_words::last_x), 3277u);
    EXPECT_NE(mem_read32(replay_words::recording), 0u);
    // Playback takes the first 16000 entries.
    mem_write32(round_globals_block::replay_state, 2);
    control();
    EXPECT_EQ(mem_read32(replay_words::play_count), 16000u);
    EXPECT_EQ(mem_read32(replay_words::recording), 0u);
    EXPECT_EQ(read_guest_bytes(occupancy_mask::first, occupancy_mask::size), mask);
}

// The start of a playback, in order, and the tool sound of the restored
// state.
TEST_F(instant_replay_test, a_playback_starts_faded_with_the_state_put_back_and_the_tools_sound) {
    trace.pass(save_replay_snapshot, "save_replay_snapshot");
    trace.pass(restore_replay_snapshot, "restore_replay_snapshot");
    trace.pass(undo_start, "undo_start");
    trace.pass(undo_restore_all, "undo_restore_all");
    struct tool_case {
        u32 tool;
        i32 sample;
    };
    const tool_case cases[] = {{0, 43}, {1, 43}, {19, 38}, {7, 22}, {2, -1}, {6, -1}, {20, -1}, {43, -1}};
    for (const tool_case& c : cases) {
        SCOPED_TRACE(c.tool);
        mem_write32(ts::current_tool, c.tool);
        mem_write32(ts::current_creature, 9);
        mem_write32(timer_state::game_clock, 0x777);
        mem_write32(round_globals_block::replay_state, 1);
        const std::size_t start = trace.names().size();
        control();
        EXPECT_EQ(trace.names_from(start), (std::vector<std::string>{"undo_start", "save_replay_snapshot"}));
        EXPECT_EQ(mem_read32(replay_words::saved_game_clock), 0x777u);
        for (u32 t = 0; t < 30; ++t) {
            next_tick();
            mem_write32(timer_state::game_clock, mem_read32(timer_state::game_clock) + 1);
            mem_write32(ts::current_tool, 5);  // the tool of the state copied aside counts
            control();
        }
        mem_write32(round_globals_block::replay_state, 2);
        const std::size_t playback = trace.names().size();
        const u32 sounds = sound.count();
        control();
        std::vector<std::string> expected{"fade_run",         "restore_replay_snapshot",
                                          "undo_restore_all", "build_creature_labels",
                                          "draw_frame",       "fade_run"};
        if (c.sample >= 0) expected.insert(expected.end(), {"creature_pan", "play_sound"});
        EXPECT_EQ(trace.names_from(playback), expected);
        EXPECT_EQ(fade.calls()[fade.count() - 2].registers.eax, 0u);
        EXPECT_EQ(fade.calls()[fade.count() - 1].registers.eax, 255u);
        EXPECT_EQ(frame.calls().back().return_address, replay_control_address);
        if (c.sample < 0) {
            EXPECT_EQ(sound.count(), sounds);
        } else {
            ASSERT_EQ(sound.count(), sounds + 1);
            const recorded_call& s = sound.calls().back();
            EXPECT_EQ(s.registers.eax, static_cast<u32>(c.sample));
            EXPECT_EQ(s.registers.edx, 109u);
            EXPECT_EQ(s.registers.ebx, 255u);
            EXPECT_EQ(s.registers.ecx, 9u);
            EXPECT_EQ(pan.calls().back().registers.eax, 9u);
        }
        EXPECT_EQ(mem_read32(round_globals_block::replay_state), 3u);
        EXPECT_EQ(mem_read32(round_globals_block::replay_marker_phase), 3u);
        EXPECT_EQ(mem_read32(replay_words::playing), 1u);
        EXPECT_EQ(mem_read32(replay_words::recording), 0u);
        EXPECT_EQ(mem_read32(replay_words::play_count), 5u);
        EXPECT_EQ(mem_read32(ts::game_tick_count), 0x30000100u);
        EXPECT_EQ(mem_read32(timer_state::game_clock), 0x30000102u);
        // The first group is applied in the tick the playback starts.
        EXPECT_EQ(entry_count(), 5u);
        mem_write32(ts::game_tick_count, 0x30000100);
    }
}

TEST_F(instant_replay_test, a_playback_without_entries_plays_nothing_and_a_second_one_plays_the_same_count) {
    // No recording: the play count of 0 restores, draws and plays nothing.
    mem_write32(round_globals_block::replay_state, 2);
    control();
    EXPECT_EQ(mem_read32(round_globals_block::replay_state), 3u);
    EXPECT_EQ(mem_read32(round_globals_block::replay_marker_phase), 3u);
    EXPECT_EQ(mem_read32(replay_words::playing), 0u);
    EXPECT_TRUE(trace.names().empty());
    // A recording of two groups, played twice.
    mem_write32(round_globals_block::replay_state, 1);
    control();
    next_tick();
    mem_write32(fg::mouse_left_button, 1);
    control();
    EXPECT_EQ(entry_count(), 7u);
    for (u32 round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        mem_write32(round_globals_block::replay_state, 2);
        control();
        EXPECT_EQ(mem_read32(replay_words::play_count), 7u);
        EXPECT_EQ(mem_read32(fg::mouse_left_button), 0u);
        next_tick();
        control();
        EXPECT_EQ(mem_read32(fg::mouse_left_button), 1u);
        EXPECT_EQ(entry_count(), 7u);
    }
    EXPECT_EQ(frame.count(), 2u);
}

// A marker that the tick count never equals holds the playback there, the
// last values read staying in force; once the entries run out, every tick
// only lets go of the game keys.
TEST_F(instant_replay_test, playback_waits_for_the_tick_of_each_group) {
    mem_write32(replay_words::playing, 1);
    mem_write32(replay_words::play_count, 4);
    mem_write32(replay_words::tick_index, 0);
    mem_write32(replay_words::last_mask, 1u << 4);
    mem_write32(replay_words::last_button, 1);
    mem_write32(replay_buffer::at(0), marker() + 3);
    mem_write32(replay_buffer::at(1), 0x10000123);
    mem_write32(replay_buffer::at(2), 0x40000000 | 1u << 5);
    mem_write32(replay_buffer::at(3), marker() + 3);  // only if the tick count went back
    mem_write32(replay_buffer::at(4), 0x30000000);    // read past the play count
    struct tick_case {
        u32 mask, button, index;
    };
    const tick_case ticks[] = {
        {1u << 4, 1, 0}, {1u << 4, 1, 0}, {1u << 4, 1, 0}, {1u << 5, 1, 3}, {1u << 5, 1, 3}, {1u << 5, 1, 3},
    };
    for (const tick_case& t : ticks) {
        // Game keys already held are let go unless the mask holds them.
        set_mask_keys(0x3ffffff);
        mem_write8(key_state_snapshot::at(0x1e), 5);
        mem_write32(fg::mouse_left_button, 7);
        control();
        EXPECT_EQ(held_mask(), t.mask);
        EXPECT_EQ(mem_read8(key_state_snapshot::at(0x1e)), 5);
        EXPECT_EQ(mem_read32(fg::mouse_left_button), t.button);
        EXPECT_EQ(entry_count(), t.index);
        next_tick();
    }
    // The mouse position read is kept, not applied.
    EXPECT_EQ(mem_read32(replay_words::last_x), 0x123u);
    EXPECT_EQ(mem_read32(fg::mouse_x), 512u);
    // The values after the last marker played are read beyond the play count.
    mem_write32(replay_buffer::at(3), marker());
    control();
    EXPECT_EQ(entry_count(), 5u);
    EXPECT_EQ(mem_read32(fg::mouse_left_button), 0u);
    EXPECT_EQ(held_mask(), 1u << 5);
    next_tick();
    set_mask_keys(0x3ffffff);
    mem_write32(fg::mouse_left_button, 7);
    control();
    EXPECT_EQ(entry_count(), 5u);
    EXPECT_EQ(held_mask(), 0u);
    EXPECT_EQ(mem_read32(fg::mouse_left_button), 7u);
}

// A 300-tick shot: keys and mouse from a script, the game state and the
// landscape changed by the shot (the landscape through the undo). Played
// back, every tick sees the recorded game keys and left button again, and
// the state and the landscape are those of the recording's start.
TEST_F(instant_replay_test, a_recorded_shot_plays_back_with_its_keys_state_and_landscape) {
    std::mt19937 random(4711);
    const auto chance = [&random](u32 percent) { return random() % 100 < percent; };
    std::vector<u8> region(game_state_region::size);
    for (u8& b : region) b = static_cast<u8>(random());
    write_guest_bytes(game_state_region::first, region.data(), game_state_region::size);
    for (u32 n = 0; n < 16; ++n) mem_write32(creature_record::at(n) + creature_record::x, 0);  // absent
    mem_write32(ts::game_tick_count, 0x30000100);
    mem_write32(ts::current_tool, 19);
    mem_write32(ts::current_creature, 6);
    std::vector<u8> map(landscape_map::size);
    for (u8& b : map) b = static_cast<u8>(random());
    write_guest_bytes(landscape_map::first, map.data(), landscape_map::size);
    // Behind the recording, what a picture loaded at the round's set-up left.
    fill_guest_memory(0x33, replay_buffer::first, replay_buffer::size);

    struct script_tick {
        u32 mask, x, y, button;
    };
    std::vector<script_tick> script;
    script_tick now{0, 512, 512, 0};
    for (u32 t = 0; t < 300; ++t) {
        if (chance(15)) now.mask ^= 1u << (random() % 26);
        if (chance(20)) now.x = random() % 1025;
        if (chance(20)) now.y = random() % 1025;
        if (chance(5)) now.button ^= 1;
        if (t == 299) now.x = (now.x + 1) % 1025;  // the last group ends the shot
        script.push_back(now);
    }
    mem_write32(round_globals_block::replay_state, 1);
    const std::vector<u8> region_at_start = read_guest_bytes(game_state_region::first, game_state_region::size);
    const std::vector<u8> map_at_start = read_guest_bytes(landscape_map::first, landscape_map::size);
    for (const script_tick& s : script) {
        set_mask_keys(s.mask);
        mem_write32(fg::mouse_x, s.x);
        mem_write32(fg::mouse_y, s.y);
        mem_write32(fg::mouse_left_button, s.button);
        control();
        // The shot: a chunk record and the wind change, a crater is drawn.
        mem_write32(game_state_region::chunk_records + 4 * (random() % 256), random());
        mem_write32(ts::wind, random());
        if (chance(30) && mem_read32(game_options_block::undo_saving_on) != 0) {
            const u32 w = 1 + random() % 40, h = 1 + random() % 30;
            const u32 target = landscape_map::at(random() % (960 - w), random() % (400 - h));
            push_arguments({960, 320});
            regs.eax = 0x4f1db0;
            regs.edx = target;
            regs.ebx = w;
            regs.ecx = h;
            ASSERT_TRUE(call_guest(undo_save_rect, 8));
            for (u32 r = 0; r < h; ++r)
                for (u32 i = 0; i < w; ++i) mem_write8(target + 960 * r + i, 0x80);
            reset_register_markers({reg_eax, reg_ebx, reg_ecx, reg_edx});
        }
        next_tick();
    }
    EXPECT_NE(read_guest_bytes(landscape_map::first, landscape_map::size), map_at_start);
    EXPECT_GT(entry_count(), 100u);
    // The end of the turn asks for the playback and turns undo saving off.
    mem_write32(round_globals_block::replay_state, 2);
    mem_write32(game_options_block::undo_saving_on, 0);
    for (u32 t = 0; t < script.size(); ++t) {
        SCOPED_TRACE(t);
        set_mask_keys(~script[t].mask);
        mem_write32(fg::mouse_left_button, 1 - script[t].button);
        control();
        if (t == 0) {
            EXPECT_EQ(read_guest_bytes(game_state_region::first, game_state_region::size), region_at_start);
            EXPECT_EQ(read_guest_bytes(landscape_map::first, landscape_map::size), map_at_start);
        }
        for (u32 bit = 0; bit < 26; ++bit)
            ASSERT_EQ(mem_read8(key_state_snapshot::at(game_keys[bit])), (script[t].mask >> bit) & 1) << bit;
        ASSERT_EQ(mem_read32(fg::mouse_left_button), script[t].button);
        next_tick();
    }
    EXPECT_EQ(entry_count(), mem_read32(replay_words::play_count));
    EXPECT_EQ(sound.count(), 1u);
    EXPECT_EQ(sound.calls()[0].registers.eax, 38u);
}

}  // namespace
