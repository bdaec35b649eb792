// Scenes over a seeded landscape made by the real generator, each tick the
// creature update and then the physics update as the game tick runs them:
// the animation steps, the collision response, the push, the line trace, the
// collision queries and the occupancy mask all real, the random stream real,
// and so are the pan, the crater cut into the map, the leaving of the
// playfield, the event reset and the message queue; the crater, the leaving
// and the message are watched through pass_through. play_sound alone is a
// double (creature_motion_doubles.h's): no sound driver is started here, and
// the real routine would divide by the driver's mixing rate.
// Every cell of both sprite sheets holds the scenes' creature shape; the
// message queue stands as the start of creature 0's turn leaves it. The
// digests of the map and the occupancy mask after a scene are pinned.
#include <string>
#include <vector>

#include "game/ai/entries.h"
#include "game/creatures_text/message_queue.h"
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/occupancy_mask.h"
#include "game/landscape/replay_words.h"
#include "game/main/creature_record.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/scenery.h"
#include "game/main/startup_files.h"
#include "game/main/text_line_table.h"
#include "game/main/turn_state.h"
#include "game/physics/animation_table.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/entries.h"
#include "game/physics/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "tests/game/explosions/explosions_doubles.h"
#include "tests/game/landscape/landscape_fixtures.h"
#include "tests/game/landscape/landscape_round_fixture.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/physics/creature_motion_doubles.h"

namespace {

using namespace krnx;
namespace cr = creature_record;
namespace turn = turn_state_block;

// A seed whose landscape places all 16 creatures (gravity 40).
constexpr u32 scene_seed = 2256916;
// The creatures' frame before the first tick: a cell of the sprite sheet.
// Every cell of both sheets is opaque in columns 2-5 of rows 4-15.
constexpr u32 frame_cell = sprite_files::sprite_sheet + 320 * 16 * 3;
constexpr i32 ground_row = 300;

// Rows of the animation table the scenes use: the standing row of tool state
// 0, its three poses, and the landing.
struct scene_row {
    u32 animation;
    i32 first, last, step, box_x, box_y, event;
};
constexpr scene_row scene_rows[] = {
    {0, 60, 64, 4, 0, 0, 99},  {1, 61, 62, 1, 0, -1, 99},  {2, 62, 63, 1, 0, -1, 99},
    {3, 63, 64, 1, 0, -1, 99}, {13, 65, 70, 8, -1, 0, 99},
};

std::string digest(u32 address, u32 size) { return guest_sha1(address, size); }
std::vector<u8> map_bytes() { return read_guest_bytes(landscape_map::first, landscape_map::size); }

class physics_scene_test : public landscape_round_fixture {
protected:
    void SetUp() override {
        landscape_round_fixture::SetUp();
        mem_write32(settings_image::mine_count_option, 0);
        regs.eax = scene_seed;
        ASSERT_TRUE(call_guest(generate_landscape));
        ASSERT_EQ(mem_read32(turn_state_block::gravity), 40u);
        for (u32 n = 0; n < 16; ++n) ASSERT_NE(mem_read32(cr::at(n) + cr::x), 0u) << n;

        for (u32 sheet : {sprite_files::sprite_sheet, sprite_files::sprite_sheet_mirror}) {
            fill_guest_memory(0x80, sheet, sprite_files::sprite_sheet_width * sprite_files::sprite_sheet_rows);
            for (u32 r = 0; r < sprite_files::sprite_sheet_rows; ++r)
                for (u32 c = 0; c < sprite_files::sprite_sheet_width; ++c)
                    if (r % 16 >= 4 && c % 16 >= 2 && c % 16 < 6) mem_write8(sheet + 320 * r + c, 0x22);
        }
        for (const scene_row& row : scene_rows) {
            const u32 a = animation_table::at(row.animation);
            mem_write32(a + animation_table::first_frame, static_cast<u32>(row.first));
            mem_write32(a + animation_table::last_frame, static_cast<u32>(row.last));
            mem_write32(a + animation_table::step, static_cast<u32>(row.step));
            mem_write32(a + animation_table::box_offset_x, static_cast<u32>(row.box_x));
            mem_write32(a + animation_table::box_offset_y, static_cast<u32>(row.box_y));
            mem_write32(a + animation_table::event_frame, static_cast<u32>(row.event));
        }
        for (u32 n = 0; n < 16; ++n) {
            mem_write32(cr::at(n) + cr::sprite_set, frame_cell);
            mem_write32(cr::at(n) + cr::facing, 1);
            mem_write32(cr::at(n) + cr::health, 100);
        }
        mem_write32(turn::shot_power, 16);
        mem_write32(settings_image::fall_damage_option, 1);
        mem_write32(turn::speed_damping, 230);
        mem_write32(turn::controls_enabled, 1);
        mem_write32(turn_state_block::current_creature, 0);
        // The message queue as the start of creature 0's turn leaves it: its
        // turn-start message posted and taken up by the bar.
        mem_write32(message_queue::at(0) + message_queue::text, text_line_table::round_start_line);
        mem_write32(message_queue::at(0) + message_queue::creature, 0);
        mem_write32(message_queue::at(0) + message_queue::time, 50);
        for (u32 counter : {message_queue::write_index, message_queue::posted_count, message_queue::read_index,
                            message_queue::shown_count})
            mem_write32(counter, 1);
        follow_boxes();
    }

    // Flat ground from ground_row down in columns first..last, nothing above.
    static void level(i32 first, i32 last) {
        for (i32 c = first; c <= last; ++c)
            for (i32 r = 1; r < 400; ++r)
                mem_write8(landscape_map::at(static_cast<u32>(c), static_cast<u32>(r)), r >= ground_row ? 0x10 : 0x80);
    }
    static void place(u32 n, i32 column, i32 row) {
        mem_write32(cr::at(n) + cr::x, static_cast<u32>(column * 512 + 256));
        mem_write32(cr::at(n) + cr::y, static_cast<u32>(row * 512));
    }
    static i32 get(u32 n, u32 offset) { return static_cast<i32>(mem_read32(cr::at(n) + offset)); }
    static void follow_boxes() {
        for (u32 n = 0; n < 16; ++n) {
            mem_write32(cr::at(n) + cr::box_x, mem_read32(cr::at(n) + cr::x));
            mem_write32(cr::at(n) + cr::box_y, mem_read32(cr::at(n) + cr::y));
        }
        ASSERT_TRUE(call_guest(update_all_occupancy));
    }
    static void tick() {
        ASSERT_TRUE(call_guest(creature_update));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        ASSERT_TRUE(call_guest(physics_update));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    std::vector<u32> samples() const {
        std::vector<u32> played;
        for (const recorded_call& call : sound_.calls()) played.push_back(call.registers.eax);
        return played;
    }

    // No sound driver is started here, and the real play_sound would divide
    // by the driver's mixing rate (0): a double records the samples asked for.
    recording_double sound_{play_sound, 0, physics_test::sound_played};
    // Real routines whose calls the scenes look at; the map as the last
    // crater found it and as it left it.
    std::vector<u8> map_before_cut_, map_after_cut_;
    pass_through crater_{draw_crater, [this](const recorded_call&) { map_before_cut_ = map_bytes(); },
                         [this](const recorded_call&) { map_after_cut_ = map_bytes(); }};
    pass_through leaves_{creature_leaves_playfield};
    pass_through message_{post_message};
};

TEST_F(physics_scene_test, a_dropped_current_creature_takes_fall_damage_once_and_lands_hard) {
    level(13, 53);
    // A ledge of ground 4 rows high in columns 24-29, beside the landing
    // point: clear of the creature's column and of its wall checks, inside
    // the cell of its imprint.
    for (u32 c = 24; c <= 29; ++c)
        for (u32 r = ground_row - 4; r < ground_row; ++r) mem_write8(landscape_map::at(c, r), 0x10);
    place(0, 33, ground_row - 150);
    follow_boxes();
    mem_write32(turn_state_block::ground_check_counter, 15);  // its slot first
    u32 seed = mem_read32(random_stream::seed);
    const u32 addend = mem_read32(random_stream::addend);
    const i32 expected_damage = 4 + physics_test::next_draw(-1, 2, seed, addend);

    i32 fast_tick = -1, landing_tick = -1;
    for (i32 t = 0; t < 200 && landing_tick < 0; ++t) {
        const u32 cuts_before = crater_.count();
        tick();
        const i32 speed = get(0, cr::speed_y);
        if (fast_tick < 0 && speed > 2048) {
            fast_tick = t;
            EXPECT_EQ(speed / 512, 4);
            EXPECT_EQ(get(0, cr::pending_damage), expected_damage);
            EXPECT_EQ(mem_read32(turn::controls_enabled), 0u);
            EXPECT_EQ(get(0, cr::moving), 1);
        }
        if (fast_tick < 0) {
            EXPECT_EQ(get(0, cr::pending_damage), 0) << t;
        }
        if (get(0, cr::action_state) != 0) {
            landing_tick = t;
            EXPECT_EQ(crater_.count(), cuts_before + 1);
        }
    }
    ASSERT_GE(fast_tick, 0);
    ASSERT_GT(landing_tick, fast_tick);
    // The landing: land_moving_hard after the imprint, on the row above the
    // ground.
    EXPECT_EQ(get(0, cr::action_state), 13);
    EXPECT_EQ(get(0, cr::moving), 0);
    EXPECT_EQ(get(0, cr::speed_y), 0);
    EXPECT_EQ(get(0, cr::y) / 512, ground_row - 1);
    EXPECT_EQ(samples(), (std::vector<u32>{20}));
    const recorded_call& cut = crater_.calls().back();
    EXPECT_EQ(cut.registers.eax, mem_read32(cr::at(0) + cr::sprite_set));  // the frame of that tick
    EXPECT_EQ(cut.registers.edx, landscape_map::first);
    EXPECT_EQ(cut.return_address, resolve_creature_contacts_address);
    // The imprint is that frame cut into the map with its 16 x 16 cell's top
    // left at (EBX, ECX): every map byte under an opaque byte of the frame
    // emptied and no other byte. On the level ground the frame ends on the
    // row the creature lands on and empties nothing; of the ledge it takes
    // the 16 bytes under the frame's opaque columns 2-5, columns 26-29.
    const u32 left = cut.registers.ebx, top = cut.registers.ecx;
    EXPECT_EQ(left, 24u);
    EXPECT_EQ(top + 15, static_cast<u32>(ground_row - 1));
    std::vector<u8> cut_map = map_before_cut_;
    for (u32 r = 0; r < 16; ++r)
        for (u32 c = 0; c < 16; ++c)
            if (mem_read8(cut.registers.eax + 320 * r + c) != landscape_map::empty)
                cut_map[landscape_map::at(left + c, top + r) - landscape_map::first] = landscape_map::empty;
    EXPECT_TRUE(map_after_cut_ == cut_map);
    u32 ground_emptied = 0;
    for (u32 a = 0; a < landscape_map::size; ++a)
        if (map_before_cut_[a] != landscape_map::empty && map_after_cut_[a] == landscape_map::empty) ++ground_emptied;
    EXPECT_EQ(ground_emptied, 16u);
    for (u32 c = 24; c <= 29; ++c)
        for (u32 r = ground_row - 4; r < ground_row; ++r)
            EXPECT_EQ(mem_read8(landscape_map::at(c, r)), c >= 26 ? landscape_map::empty : 0x10) << c << ", " << r;
    // The landing's sample at the creature's stereo position, from the real
    // pan (camera at the left edge).
    EXPECT_EQ(read_i32(turn::camera_x), 0);
    EXPECT_EQ(sound_.calls()[0].registers.edx, explosions_test::pan_of(get(0, cr::x), 0));
    // The landing animation runs out and the creature stands in its tool
    // state's pose again, shown with the frames of those rows.
    i32 standing_tick = -1;
    for (i32 t = 0; t < 20 && standing_tick < 0; ++t) {
        tick();
        if (get(0, cr::action_state) == 0) standing_tick = t;
    }
    ASSERT_GE(standing_tick, 0);
    const u32 shown = mem_read32(cr::at(0) + cr::second_sprite_set) - sprite_files::sprite_sheet;
    EXPECT_GE(shown, 3u * 5120) << "frame 60";
    EXPECT_LE(shown, 3u * 5120 + 4 * 16) << "frame 64";
    EXPECT_EQ(mem_read32(cr::at(0) + cr::sprite_set), mem_read32(cr::at(0) + cr::second_sprite_set));
    // Nothing more this turn, whatever follows.
    mem_write32(cr::at(0) + cr::speed_y, 3000);
    for (int t = 0; t < 30; ++t) tick();
    EXPECT_EQ(get(0, cr::pending_damage), expected_damage);
    EXPECT_EQ(mem_read32(turn::fall_damage_taken), 1u);
    EXPECT_EQ(leaves_.count(), 0u);
    EXPECT_EQ(message_.count(), 0u);
    // The landscape with the ledge as the imprint left it, and the creatures
    // where they came to rest, on every build.
    EXPECT_EQ(digest(landscape_map::first, landscape_map::size), "cefb434be38b538c723c2619072e647c7c55ddbc");
    EXPECT_EQ(digest(occupancy_mask::first, occupancy_mask::size), "d189deef99cfac68647e0e100874e558436ae89e");
}

TEST_F(physics_scene_test, a_pushed_creature_slides_off_the_right_edge) {
    constexpr u32 pusher = 6, rester = 7;
    level(900, 959);
    place(rester, 955, ground_row);
    place(pusher, 930, ground_row);
    mem_write32(cr::at(pusher) + cr::moving, 1);
    mem_write32(cr::at(pusher) + cr::speed_x, 1400);
    follow_boxes();
    const u32 fallen_before = mem_read32(round_globals_block::replay_event_count);
    ASSERT_NE(mem_read16(occupancy_mask::word_at(955, ground_row - 4)) & (1 << rester), 0);
    i32 push_tick = -1;
    for (i32 t = 0; t < 100; ++t) {
        tick();
        if (push_tick < 0 && get(rester, cr::moving) != 0) {
            push_tick = t;
            // The rester comes after the pusher in the loop: both moved on
            // with the same speed, friction taken once.
            EXPECT_EQ(get(rester, cr::speed_x), get(pusher, cr::speed_x));
            EXPECT_GT(get(rester, cr::speed_x), 0);
            EXPECT_EQ(get(rester, cr::facing), 1);
        }
    }
    ASSERT_GE(push_tick, 0);
    ASSERT_EQ(leaves_.count(), 1u);
    EXPECT_EQ(leaves_.calls()[0].registers.eax, rester);
    EXPECT_EQ(mem_read32(round_globals_block::replay_event_count), fallen_before + 1);
    EXPECT_EQ(get(rester, cr::x), 0);
    EXPECT_NE(get(pusher, cr::x), 0);  // the pusher stays on the playfield
    // Taken off the playfield as a lost creature: no health, tool state 4,
    // its team's loss flag set, its side sample at its place right of the
    // view, and the message naming it queued behind the turn's.
    EXPECT_EQ(get(rester, cr::health), 0);
    EXPECT_EQ(get(rester, cr::tool_state), 4);
    EXPECT_EQ(mem_read32(round_globals_block::team_loss_flags + 4 * (rester / 4)), 1u);
    ASSERT_EQ(sound_.count(), 2u);
    const recorded_call& leaving = sound_.calls()[1];
    EXPECT_EQ(leaving.registers.eax, 42u);
    EXPECT_EQ(leaving.registers.edx, 0u);
    EXPECT_EQ(leaving.registers.ecx, rester);
    EXPECT_EQ(leaving.return_address, creature_leaves_playfield_address);
    ASSERT_EQ(message_.count(), 1u);
    EXPECT_EQ(message_.calls()[0].registers.eax, message_templates::suffix_line);
    EXPECT_EQ(message_.calls()[0].registers.edx, rester);
    EXPECT_EQ(message_.calls()[0].return_address, creature_leaves_playfield_address);
    EXPECT_EQ(mem_read32(message_queue::at(0) + message_queue::text), text_line_table::round_start_line);
    EXPECT_EQ(mem_read32(message_queue::at(1) + message_queue::text), message_templates::suffix_line);
    EXPECT_EQ(mem_read32(message_queue::at(1) + message_queue::creature), rester);
    EXPECT_EQ(mem_read32(message_queue::at(1) + message_queue::time), 50u);
    EXPECT_EQ(mem_read32(message_queue::write_index), 2u);
    EXPECT_EQ(mem_read32(message_queue::posted_count), 2u);
    // One impact sample of the push.
    ASSERT_FALSE(samples().empty());
    EXPECT_GE(samples()[0], 6u);
    EXPECT_LE(samples()[0], 8u);
    EXPECT_EQ(digest(landscape_map::first, landscape_map::size), "8f57e31093e31dacf9426d7cf09d97f184abca16");
    EXPECT_EQ(digest(occupancy_mask::first, occupancy_mask::size), "70bf9e15204891f5117f1875f71f486264693164");
}

// A dropped creature lands, comes to rest and stops holding the settle
// countdown, so that the turn can pass. Every creature out of its turn holds
// tool state 4 (the start state of a round, and the state the hand-over and
// the loss of a creature leave): it stands without a pose and drops out of
// the pass; so does one in tool state 36. The current creature in the pose
// of tool state 0 stays in the pass but does not hold the countdown. Only a
// creature out of its turn in tool state 0, which the game never leaves, holds
// it on every tick from its pose.
struct resting_case {
    const char* name;
    u32 tool_state;
    bool current;
    bool rests;
};
constexpr resting_case resting_cases[] = {
    {"tool state 4 out of its turn", 4, false, true},
    {"tool state 36 out of its turn", 36, false, true},
    {"tool state 0 in its turn", 0, true, true},
    {"tool state 0 out of its turn", 0, false, false},
};

class physics_scene_rest_test : public physics_scene_test, public ::testing::WithParamInterface<resting_case> {};

TEST_P(physics_scene_rest_test, a_dropped_creature_comes_to_rest_and_lets_the_settle_countdown_run_out) {
    constexpr u32 dropped = 5, other = 0;
    const resting_case& c = GetParam();
    level(13, 53);
    for (u32 n = 0; n < 16; ++n)
        if (n != dropped) mem_write32(cr::at(n) + cr::x, 0);
    place(dropped, 33, ground_row - 30);
    for (u32 offset : {cr::animation_phase, cr::action_state, cr::speed_x, cr::speed_y, cr::motion_word, cr::moving,
                       cr::fall_counter, cr::walking, cr::update_request, cr::damage_countdown})
        mem_write32(cr::at(dropped) + offset, 0);
    mem_write32(cr::at(dropped) + cr::tool_state, c.tool_state);
    mem_write32(turn::current_creature, c.current ? dropped : other);
    mem_write32(turn::camera_hold, 0);
    follow_boxes();

    // Each tick as the game tick runs it: the creatures, then the countdown
    // counted down.
    bool fell = false;
    i32 last_hold_set = -1;
    for (i32 t = 0; t < 400; ++t) {
        tick();
        if (get(dropped, cr::fall_counter) != 0 || get(dropped, cr::moving) != 0) fell = true;
        const i32 hold = static_cast<i32>(mem_read32(turn::camera_hold));
        if (hold == 50) last_hold_set = t;
        if (hold > 0) mem_write32(turn::camera_hold, static_cast<u32>(hold - 1));
    }
    EXPECT_TRUE(fell);
    EXPECT_EQ(get(dropped, cr::y) / 512, ground_row - 1);
    EXPECT_EQ(get(dropped, cr::action_state), 0);
    EXPECT_EQ(get(dropped, cr::speed_y), 0);
    EXPECT_EQ(get(dropped, cr::fall_counter), 0);
    if (!c.rests) {
        // Standing in the pose of tool state 0, visited and holding the
        // countdown on every tick.
        EXPECT_EQ(last_hold_set, 399);
        EXPECT_EQ(mem_read32(turn::camera_hold), 49u);
        EXPECT_EQ(get(dropped, cr::animation_phase), 61 * 16);
        return;
    }
    EXPECT_GE(last_hold_set, 0);
    EXPECT_LT(last_hold_set, 300);
    EXPECT_EQ(mem_read32(turn::camera_hold), 0u);
    if (!c.current) {
        // Out of the pass: the frame of the last visit stays.
        EXPECT_EQ(get(dropped, cr::animation_phase), 0);
        const u32 shown = mem_read32(cr::at(dropped) + cr::sprite_set);
        tick();
        EXPECT_EQ(mem_read32(cr::at(dropped) + cr::sprite_set), shown);
    }
}

INSTANTIATE_TEST_SUITE_P(tool_states, physics_scene_rest_test, ::testing::ValuesIn(resting_cases),
                         [](const ::testing::TestParamInfo<resting_case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });
}  // namespace
