// The stereo position of creatures and points (view columns at and beyond
// both edges, positions and cameras left of 0 divided toward zero), the event
// flags' reset, the facing of a creature that first acts, the playback request
// with and without a recording, and the camera target on the current creature.
#include <utility>
#include <vector>

#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace ts = turn_state_block;
namespace rg = round_globals_block;

constexpr i32 px = 512;  // one pixel in position units

// One table serves both pan routines, so a creature and a point at the same x must get the same
// result.
struct pan_case {
    const char* what;
    i32 x;         // 1/512 pixel
    i32 camera_x;  // quarter pixels
    u32 pan;
};
// The column is x / 512 less camera_x / 4, each divided on its own and toward zero, then held
// between 0 and 320. The results fit (320 - column) * 255 / 320 rounded down: column 1 gives 319 *
// 255 / 320 = 254, column 160 gives 127 and column 319 gives 0. With camera -5 the view starts at
// pixel -1, so x = 0 is column 1.
const pan_case pan_cases[] = {
    {"column 0, the left edge", 0 * px, 0, 255},
    {"column 1", 1 * px, 0, 254},
    {"column 160, the middle", 160 * px, 0, 127},
    {"column 160 and a fraction", 160 * px + 511, 0, 127},
    {"column 319", 319 * px, 0, 0},
    {"column 320, the right edge", 320 * px, 0, 0},
    {"beyond the right edge", 700 * px, 0, 0},
    {"left of the view", 50 * px, 400, 255},
    {"column 160 of a scrolled view", 260 * px, 400, 127},
    {"x = -1 truncates to pixel 0, one right of the camera at -1", -1, -4, 254},
    {"camera -5 is pixel -1, not -2", 0, -5, 254},
    {"camera -3 is pixel 0", 0, -3, 255},
    {"x of -3.2 pixels is pixel -3", -(3 * px + 100), -16, 254},
    {"camera 7 is pixel 1", 161 * px, 7, 127},
};

class creature_pan_test : public game_fixture {};

TEST_F(creature_pan_test, the_creatures_column_in_the_view_gives_its_stereo_position) {
    constexpr u32 n = 9;
    for (const pan_case& c : pan_cases) {
        SCOPED_TRACE(c.what);
        mem_write32(cr::at(n) + cr::x, static_cast<u32>(c.x));
        // With the camera at 0, pixel 30 would give 290 * 255 / 320 = 231, a value found in no row
        // of the table.
        mem_write32(cr::at(n - 1) + cr::x, 30 * px);  // a neighbour's x is not taken
        mem_write32(ts::camera_x, static_cast<u32>(c.camera_x));
        guest_memory_snapshot snapshot;
        regs.eax = n;
        ASSERT_TRUE(call_guest(creature_pan));
        EXPECT_EQ(regs.eax, c.pan);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 12, 12}}), "");
    }
}

// An absent creature has x 0 and gets no special treatment: its column is just 0 less the camera's
// pixel. Camera -3 is pixel 0 and gives 255; -4 is pixel -1, which makes it column 1 and 254.
// Camera 12 gives column -3, held at 0.
TEST_F(creature_pan_test, an_absent_creature_sounds_at_the_left_edge_unless_the_camera_is_left_of_minus_3) {
    for (const auto& [camera_x, pan] : {std::pair{0, 255u}, {-3, 255u}, {-4, 254u}, {12, 255u}}) {
        mem_write32(cr::at(0) + cr::x, 0);
        mem_write32(ts::camera_x, static_cast<u32>(camera_x));
        regs.eax = 0;
        ASSERT_TRUE(call_guest(creature_pan));
        EXPECT_EQ(regs.eax, pan) << "camera " << camera_x;
    }
}

class x_pan_test : public game_fixture {};

TEST_F(x_pan_test, a_points_column_in_the_view_gives_its_stereo_position) {
    for (const pan_case& c : pan_cases) {
        SCOPED_TRACE(c.what);
        mem_write32(ts::camera_x, static_cast<u32>(c.camera_x));
        guest_memory_snapshot snapshot;
        // The position goes in through EAX and the pan comes back in the same register, so no
        // creature record is involved.
        regs.eax = static_cast<u32>(c.x);
        ASSERT_TRUE(call_guest(x_pan));
        EXPECT_EQ(regs.eax, c.pan);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 16, 16}}), "");
    }
}

class reset_creature_events_test : public game_fixture {};

// Thirteen of the flags lie between 0x628b0c and 0x628b40, where 0x628b28 is left out, and three
// more from 0x46222c on. Two of them are reset to 0xffffffff instead of 0.
TEST_F(reset_creature_events_test, the_sixteen_flags_take_their_reset_values_and_the_damage_mode_stays) {
    // The flags' addresses with their values after the reset.
    const std::pair<u32, u32> flags[] = {
        {0x628b0c, 0}, {0x628b10, 0xffffffffu}, {0x628b14, 0}, {0x628b18, 0},           {0x628b1c, 0}, {0x628b20, 0},
        {0x628b24, 0}, {0x628b2c, 0},           {0x628b30, 0}, {0x628b34, 0},           {0x628b38, 0}, {0x628b3c, 0},
        {0x628b40, 0}, {0x46222c, 0},           {0x462230, 0}, {0x462234, 0xffffffffu},
    };
    constexpr u32 marker = 0x5a5a5a5a;
    // Both blocks are filled with 0x5a first, so a flag the routine leaves out still shows the
    // marker and not a 0 that was there anyway.
    fill_guest_memory(0x5a, ts::creature_event_flags, 0x3c);
    fill_guest_memory(0x5a, turn_event_block::creature_event_flags, 16);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(reset_creature_events));
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The list of allowed writes is built from the table itself, so a change to a dword the table
    // does not name is reported.
    std::vector<guest_range> written = {{regs.esp - 12, 12}};
    for (const auto& [address, value] : flags) {
        EXPECT_EQ(mem_read32(address), value) << std::hex << address;
        written.push_back({address, 4});
    }
    // These three lie in the filled ranges next to the flags and must keep the marker, so the
    // reset cannot be one plain fill of each block.
    EXPECT_EQ(mem_read32(ts::creature_damage_mode), marker);
    EXPECT_EQ(mem_read32(ts::last_hit_creature), marker);
    EXPECT_EQ(mem_read32(turn_event_block::creature_event_flags + 12), marker);
    EXPECT_EQ(snapshot.writes_outside(written), "");
}

class face_left_if_unset_test : public game_fixture {};

// A facing of 0 means none yet and becomes -1, left. Both 1 and -1 are facings already and stay.
TEST_F(face_left_if_unset_test, only_a_creature_without_a_facing_turns_left) {
    for (const auto& [facing, after] : {std::pair{0u, 0xffffffffu}, {1u, 1u}, {0xffffffffu, 0xffffffffu}}) {
        constexpr u32 n = 14;
        mem_write32(ts::current_creature, n);
        mem_write32(cr::at(n) + cr::facing, facing);
        mem_write32(cr::at(3) + cr::facing, 0);  // another creature keeps its missing facing
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(face_left_if_unset));
        EXPECT_EQ(regs.eax, n * cr::size);
        EXPECT_EQ(mem_read32(cr::at(n) + cr::facing), after) << "facing " << facing;
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // When a facing is already set the allowed range has length 0, so any change to it is
        // reported.
        EXPECT_EQ(snapshot.writes_outside({{cr::at(n) + cr::facing, facing == 0 ? 4u : 0u}, {regs.esp - 4, 4}}), "");
    }
}

class request_replay_playback_test : public game_fixture {};

TEST_F(request_replay_playback_test, a_recording_is_asked_to_play_back_up_to_the_counted_events) {
    mem_write32(rg::replay_recording, 1);
    mem_write32(rg::replay_event_count, 7);
    // A leftover target, which must be replaced by the count and not added to or kept.
    mem_write32(rg::replay_event_target, 99);
    mem_write32(rg::replay_state, 0);
    mem_write32(ts::camera_hold, 3);
    // All four bytes are set, because clearing the lowest one alone would leave 0x01010100.
    mem_write32(game_options_block::undo_saving_on, 0x01010101);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(request_replay_playback));
    // The 7 is read from the count, which then goes to 0. Clearing it first would make the target
    // 0 and play nothing back.
    EXPECT_EQ(regs.eax, 7u);
    EXPECT_EQ(read_i32(rg::replay_state), 2);
    EXPECT_EQ(read_i32(rg::replay_event_target), 7);
    EXPECT_EQ(read_i32(rg::replay_event_count), 0);
    EXPECT_EQ(read_i32(ts::camera_hold), 50);
    EXPECT_EQ(mem_read32(game_options_block::undo_saving_on), 0u) << "the whole dword";
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // One range of 16 bytes from the count on takes in the target and the state too.
    EXPECT_EQ(snapshot.writes_outside({{rg::replay_event_count, 16},
                                       {ts::camera_hold, 4},
                                       {game_options_block::undo_saving_on, 4},
                                       {regs.esp - 16, 16}}),
              "");
}

// The recording flag alone decides: seven counted events do not start a playback, and even EAX
// keeps its value.
TEST_F(request_replay_playback_test, without_a_recording_nothing_changes) {
    mem_write32(rg::replay_recording, 0);
    mem_write32(rg::replay_event_count, 7);
    mem_write32(game_options_block::undo_saving_on, 1);
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(request_replay_playback));
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 16, 16}}), "");
}

class camera_to_current_creature_test : public game_fixture {};

TEST_F(camera_to_current_creature_test, the_target_puts_the_creature_in_the_middle_unclamped) {
    struct camera_case {
        i32 x, y;  // 1/512 pixel
        i32 target_x, target_y;
    };
    // The target is the creature's whole pixel times 4, less 640 across and 448 down, that is 160
    // and 112 pixels in quarters. Pixel (100, 200) gives 400 - 640 = -240 and 800 - 448 = 352, and
    // the fraction of 511 changes nothing. Results below 0 are kept as they are.
    const camera_case cases[] = {
        {100 * px, 200 * px, -240, 352},        {100 * px + 511, 200 * px + 511, -240, 352},
        {700 * px, 300 * px, 2160, 752},        {-1, -1, -640, -448},  // toward zero: pixel 0, not -1
        {-(2 * px + 1), -(px + 1), -648, -452},
    };
    constexpr u32 n = 6;
    mem_write32(ts::current_creature, n);
    for (const camera_case& c : cases) {
        mem_write32(cr::at(n) + cr::x, static_cast<u32>(c.x));
        mem_write32(cr::at(n) + cr::y, static_cast<u32>(c.y));
        guest_memory_snapshot snapshot;
        ASSERT_TRUE(call_guest(camera_to_current_creature));
        EXPECT_EQ(read_i32(ts::camera_target_x), c.target_x) << c.x;
        EXPECT_EQ(read_i32(ts::camera_target_y), c.target_y) << c.y;
        // The y target is computed last and is still in EAX on return.
        EXPECT_EQ(static_cast<i32>(regs.eax), c.target_y);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{ts::camera_target_x, 8}, {regs.esp - 12, 12}}), "");
    }
}

}  // namespace
