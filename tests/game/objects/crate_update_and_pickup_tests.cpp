// The crates' tick with the real line trace, keeping of the block, stamp and
// undo saving, pans, tool slots and count writer over a small map (the
// camera, the box tests, the explosion, the label, the message and the sample
// doubles): the phases of a crate, the bounce or landing, the taking by the
// current creature or its walker and what each content gives, the count in
// the line of the tool in hand, the release of the camera, and the crate that
// falls out of the playfield.
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/explosions/entries.h"
#include "game/landscape/entries.h"
#include "game/link/link_play.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/game_state_region.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/crate_record.h"
#include "game/objects/entries.h"
#include "game/projectiles/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "game/turn/tool_line_texts.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/objects/objects_doubles.h"

namespace {

using namespace objects_test;
namespace cr8 = crate_record;
namespace cct = crate_content_tables;
namespace ts = turn_state_block;
namespace cr = creature_record;

constexpr u32 current = 6, team = 1;
constexpr i32 ground_row = 300;

class crate_tick_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        fill_ground(0, ground_row, 959, 399, 0x21);
        mem_write32(ts::current_creature, current);
        write_i32(ts::gravity, 61);
        write_i32(ts::turn_length, 1500);
        write_i32(ts::turn_countdown, 900);
        write_i32(crate_drop_tables::landing_x, 400);
        write_i32(crate_drop_tables::landing_y, ground_row + 1);
        for (u32 i = 0; i < 24; ++i) {
            write_i32(cct::texts + 4 * i, static_cast<i32>(0x454000 + i));
            write_i32(cct::texts + cct::codes + 4 * i, 7);
        }
        // The landed images: the tool crate 0x61, the health crate 0x62.
        for (u32 r = 0; r < 12; ++r)
            for (u32 c = 0; c < 13; ++c) {
                mem_write8(sprite_files::sprite_at(304 + c, 30 + r), 0x61);
                mem_write8(sprite_files::sprite_at(240 + c, 78 + r), 0x62);
            }
    }
    // Crate 1 at (400, row) in free fall with the given speed.
    void falling(i32 row, i32 speed_y, i32 content = 0) {
        const u32 r = cr8::at(1);
        write_i32(r + cr8::x, 400 * 512);
        write_i32(r + cr8::y, row * 512 + 100);
        write_i32(r + cr8::speed_y, speed_y);
        write_i32(r + cr8::content, content);
        write_i32(r + cr8::parachute_time, 0);
        write_i32(r + cr8::appearance_delay, 0);
        write_i32(r + cr8::landed_count, 0);
        write_i32(r + cr8::saved_offset, 0);
    }
    // Crate 1 landed at (400, 299).
    void landed(i32 code) {
        falling(ground_row - 1, 0, 3);
        write_i32(cr8::at(1) + cr8::y, (ground_row - 1) * 512);
        write_i32(cct::texts + cct::codes + 4 * 3, code);
        write_i32(cr8::at(1) + cr8::landed_count, 256);
        write_i32(cr8::at(1) + cr8::saved_offset, (ground_row - 12) * 960 + 394);
    }
    void tick() {
        ASSERT_TRUE(call_guest(crate_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The current creature found in the box (EAX = 2, its index stored).
    static void finds_current(const recorded_call&) {
        mem_write32(ts::box_test_creature, current);
        regs.eax = 2;
        regs.ebx = regs.ecx = regs.edx = 0x33;
    }
    static void finds_nothing(const recorded_call&) { regs.eax = 0; }
    recording_double focus{camera_focus, 0, [](const recorded_call&) { write_i32(ts::camera_hold, 50); }};
    recording_double creature_box{creature_in_box, 0, finds_nothing};
    recording_double walker_box{walker_in_box, 0, finds_nothing};
    recording_double start{start_explosion, 4, explosion_started};
    recording_double sound{play_sound, 0, sound_played};
    recording_double message{post_message};
    recording_double label{draw_label_health};
};

TEST_F(crate_tick_test, a_waiting_crate_holds_the_turn_and_the_camera_without_moving) {
    const u32 r = cr8::at(0);
    write_i32(r + cr8::x, 400 * 512);
    write_i32(r + cr8::y, 173 * 512);
    write_i32(r + cr8::speed_y, 341);
    write_i32(r + cr8::appearance_delay, 100);
    write_i32(r + cr8::parachute_time, 175);
    for (int t = 0; t < 100; ++t) tick();
    EXPECT_EQ(read_i32(r + cr8::y), 173 * 512);
    EXPECT_EQ(read_i32(r + cr8::parachute_time), 75);
    EXPECT_EQ(read_i32(ts::turn_countdown), 1500);
    EXPECT_EQ(mem_read32(ts::word_628aec), 1u);
    EXPECT_EQ(focus.count(), 100u);
    EXPECT_EQ(focus.calls()[0].registers.eax, 400u);
    EXPECT_EQ(focus.calls()[0].registers.ebx, 0x78000u);
    EXPECT_EQ(mem_read32(turn_event_block::current_only_flag), 0u);
    // Under the parachute: 341 a tick, no gravity.
    for (int t = 0; t < 75; ++t) tick();
    EXPECT_EQ(read_i32(r + cr8::y), 173 * 512 + 75 * 341);
    EXPECT_EQ(read_i32(r + cr8::speed_y), 341);
    tick();
    EXPECT_EQ(read_i32(r + cr8::speed_y), 341 + 61);
}

TEST_F(crate_tick_test, a_hard_hit_bounces_with_a_quarter_of_its_speed_and_a_soft_one_lands) {
    struct hit_case {
        i32 speed_before;  // before this tick's gravity
        i32 speed_after;
        bool landed;
    };
    const hit_case cases[] = {{1024 - 61, -256, false}, {1023 - 61, 0, true}, {3000, -765, false}};
    for (const hit_case& c : cases) {
        SCOPED_TRACE(c.speed_before);
        clear_landscape();
        fill_ground(0, ground_row, 959, 399, 0x21);
        falling(ground_row - 2, c.speed_before);
        tick();
        const u32 r = cr8::at(1);
        EXPECT_EQ(read_i32(r + cr8::x), 400 * 512);
        EXPECT_EQ(read_i32(r + cr8::y), (ground_row - 1) * 512);  // the fraction dropped
        EXPECT_EQ(read_i32(r + cr8::speed_y), c.landed ? 0 : c.speed_after);
        if (c.landed) {
            EXPECT_EQ(read_i32(r + cr8::landed_count), 8);
            EXPECT_EQ(read_i32(r + cr8::saved_offset), (ground_row - 12) * 960 + 394);
            EXPECT_EQ(mem_read32(ts::word_628aec), 0u);
            EXPECT_EQ(mem_read8(crate_save_area::at(1) + 13 * 11), 0x80);  // the row above the ground
            EXPECT_EQ(map_at(394, ground_row - 12), 0x61);
            EXPECT_EQ(map_at(406, ground_row - 1), 0x61);
            EXPECT_EQ(map_at(407, ground_row - 1), 0x80);
        }
    }
}

TEST_F(crate_tick_test, the_landed_count_releases_the_camera_62_ticks_after_the_landing) {
    falling(ground_row - 1, 500);
    write_i32(ts::camera_hold, 40);
    tick();
    ASSERT_EQ(read_i32(cr8::at(1) + cr8::landed_count), 8);
    for (int t = 0; t < 61; ++t) tick();
    EXPECT_EQ(read_i32(cr8::at(1) + cr8::landed_count), 252);
    EXPECT_NE(read_i32(ts::camera_hold), 0);
    tick();
    EXPECT_EQ(read_i32(cr8::at(1) + cr8::landed_count), 256);
    EXPECT_EQ(read_i32(ts::camera_hold), 0);
}

TEST_F(crate_tick_test, the_current_creature_takes_a_landed_crate_only_at_rest_and_without_the_teleport_word) {
    struct take_case {
        i32 teleport, moving;
        bool in_air, walker, taken;
    };
    const take_case cases[] = {
        {0, 0, false, false, true}, {75, 0, false, false, false}, {0, 1, false, false, false},
        {0, 0, true, false, false}, {0, 0, true, true, true},     {75, 0, false, true, true},
        {0, 1, true, true, false},
    };
    for (const take_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.teleport << c.moving << c.in_air << c.walker);
        recording_double creature_found(creature_in_box, 0, finds_current);
        recording_double walker_found(walker_in_box, 0, c.walker ? finds_current : finds_nothing);
        landed(7);
        if (c.in_air) falling(200, 900, 3);
        write_i32(ts::teleport_arrive_ticks, c.teleport);
        write_i32(cr::at(current) + cr::moving, c.moving);
        tick();
        EXPECT_EQ(read_i32(cr8::at(1) + cr8::x) == 0, c.taken);
        ASSERT_GE(creature_found.count(), 1u);
        const recorded_call& box = creature_found.calls().back();
        const i32 py = c.in_air ? (200 * 512 + 100 + 900) / 512 : ground_row - 1;
        EXPECT_EQ(box.registers.eax, 400u * 512);
        EXPECT_EQ(box.registers.edx, static_cast<u32>((py - 6) * 512));
        EXPECT_EQ(box.registers.ebx, 0x2000u);
        EXPECT_EQ(box.registers.ecx, 0x1c00u);
        if (!walker_found.calls().empty()) {
            EXPECT_EQ(walker_found.calls().back().registers.ecx, 0x1c00u);
        }
    }
}

TEST_F(crate_tick_test, each_content_gives_its_thing_with_the_sample_and_the_message) {
    recording_double found(creature_in_box, 0, finds_current);
    struct content_case {
        i32 code;
        i32 stock_before, stock_after;  // of the code's tool, team 1
        i32 health_after;
        std::vector<u32> bonus;  // the team's three flags after
        u32 slots[3];            // calls of slot 5, 3, 9
    };
    const content_case cases[] = {
        {7, 2, 3, 100, {0, 0, 0}, {0, 0, 0}},   {7, -1, -1, 100, {0, 0, 0}, {0, 0, 0}},
        {30, 0, 0, 125, {0, 0, 0}, {0, 0, 0}},  {31, 0, 0, 150, {0, 0, 0}, {0, 0, 0}},
        {32, 0, 0, 100, {1, 0, 0}, {0, 0, 0}},  {33, 0, 0, 100, {0, 1, 0}, {0, 0, 0}},
        {18, 4, -1, 100, {0, 0, 0}, {1, 0, 0}}, {20, 4, 5, 100, {0, 0, 0}, {0, 1, 0}},
        {19, 4, 5, 100, {0, 0, 0}, {0, 0, 1}},
    };
    for (const content_case& c : cases) {
        SCOPED_TRACE(c.code);
        recording_double s5(select_tool_slot_5), s3(select_tool_slot_3), s9(select_tool_slot_9);
        recording_double sample(play_sound, 0, sound_played);
        recording_double posted(post_message);
        for (u32 k = 0; k < 4; ++k)
            for (u32 f : {cr::option_slot_5, cr::option_slot_3, cr::option_slot_9}) write_i32(cr::at(4 + k) + f, 0);
        for (u32 f = 0; f < 3; ++f) write_i32(team_crate_flags::at(team) + 4 * f, 0);
        write_i32(cr::at(current) + cr::health, 100);
        if (c.code < 22) write_i32(tool_stock_table::at(team, static_cast<u32>(c.code)), c.stock_before);
        landed(c.code);
        tick();
        EXPECT_EQ(read_i32(cr8::at(1) + cr8::x), 0);
        if (c.code < 22) {
            EXPECT_EQ(read_i32(tool_stock_table::at(team, static_cast<u32>(c.code))), c.stock_after);
        }
        EXPECT_EQ(read_i32(cr::at(current) + cr::health), c.health_after);
        for (u32 f = 0; f < 3; ++f) EXPECT_EQ(mem_read32(team_crate_flags::at(team) + 4 * f), c.bonus[f]);
        EXPECT_EQ(s5.count(), c.slots[0]);
        EXPECT_EQ(s3.count(), c.slots[1]);
        EXPECT_EQ(s9.count(), c.slots[2]);
        if (c.slots[0] + c.slots[1] + c.slots[2] != 0) {
            const u32 flag = c.slots[0] ? cr::option_slot_5 : c.slots[1] ? cr::option_slot_3 : cr::option_slot_9;
            for (u32 k = 0; k < 4; ++k) EXPECT_EQ(read_i32(cr::at(4 + k) + flag), 1);
        }
        EXPECT_EQ(samples_of(sample), (std::vector<sample_call>{{68, pan_of_x(400 * 512), 255, current}}));
        ASSERT_EQ(posted.count(), 1u);
        EXPECT_EQ(posted.calls()[0].registers.eax, 0x454003u);
        EXPECT_EQ(posted.calls()[0].registers.edx, 0u);
        EXPECT_EQ(posted.calls()[0].registers.ebx, 50u);
        EXPECT_EQ(read_i32(game_options_block::tool_name_delay), 75);
        // The ground under the crate is back.
        EXPECT_EQ(map_at(400, ground_row - 1), mem_read8(crate_save_area::at(1) + 13 * 11 + 6));
    }
}

TEST_F(crate_tick_test, a_second_upgrade_crate_only_grows_the_stock_and_34_also_gives_tool_19) {
    recording_double found(creature_in_box, 0, finds_current);
    recording_double s5(select_tool_slot_5), s9(select_tool_slot_9);
    write_i32(tool_stock_table::at(team, 18), 1);
    landed(18);
    tick();
    EXPECT_EQ(read_i32(tool_stock_table::at(team, 18)), -1);
    landed(18);
    tick();
    EXPECT_EQ(read_i32(tool_stock_table::at(team, 18)), -1);
    EXPECT_EQ(s5.count(), 1u);
    write_i32(tool_stock_table::at(team, 19), 0);
    landed(34);
    tick();
    EXPECT_EQ(mem_read32(team_crate_flags::at(team) + 8), 1u);
    EXPECT_EQ(read_i32(tool_stock_table::at(team, 19)), 1);
    EXPECT_EQ(s9.count(), 1u);
}

// The real count writer on the tool in hand's name line: a crate that gives
// the current team one more of that tool writes the new count into the line
// (also when the walker takes it, for the tool 19 of the third bonus crate,
// and for the first tool-18 crate, which makes it unlimited); a crate of
// another tool, or one another team's creature takes, leaves the line as it
// was. The bar is left alone: the crate's message is posted and no line is
// shown.
TEST_F(crate_tick_test, a_crate_of_the_tool_in_hand_writes_its_new_count_into_the_tool_s_line) {
    constexpr u32 other_team_creature = 9, count_column = 13;
    const std::string line_text = "TOOL IN HAND (6)";  // the count 6 matches no stock here
    const u32 line = text_line_table::tool_line(9);
    struct line_case {
        const char* what;
        u32 taker;
        bool walker;        // the walker's box test finds the taker, not the creature's
        i32 code;           // the crate's content code
        u32 in_hand;        // current_tool
        i32 stock;          // the taker's team's stock of the tool the crate gives, before
        const char* count;  // the count in the line after the crate
    };
    const line_case cases[] = {
        {"two left", current, false, 7, 7, 2, "(3)"},
        {"none left", current, false, 7, 7, 0, "(1)"},
        {"nine left", current, false, 7, 7, 9, "(+)"},
        {"the walker takes it", current, true, 7, 7, 2, "(3)"},
        {"the third bonus crate gives tool 19", current, false, 34, 19, 4, "(5)"},
        {"the first tool-18 crate makes it unlimited", current, false, 18, 18, 4, "   "},
        {"a crate of another tool", current, false, 8, 7, 2, "(6)"},
        {"another team's creature takes it", other_team_creature, false, 7, 7, 2, "(6)"},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.what);
        const recording_double::behaviour nothing = finds_nothing, taker = [&c](const recorded_call&) {
            mem_write32(ts::box_test_creature, c.taker);
            regs.eax = 2;
        };
        recording_double creature_found(creature_in_box, 0, c.walker ? nothing : taker);
        recording_double walker_found(walker_in_box, 0, c.walker ? taker : nothing);
        recording_double s5(select_tool_slot_5), s9(select_tool_slot_9);
        recording_double posted(post_message), shown(show_message);
        for (u32 k = 0; k < 4; ++k)
            for (u32 f : {cr::option_slot_5, cr::option_slot_9}) write_i32(cr::at(4 + k) + f, 0);
        for (u32 t : {team, other_team_creature / 4})
            for (u32 k = 0; k < tool_stock_table::tool_count; ++k) write_i32(tool_stock_table::at(t, k), 5);
        write_i32(tool_stock_table::at(c.taker / 4, c.code == cct::last_bonus ? 19 : static_cast<u32>(c.code)),
                  c.stock);
        mem_write32(ts::current_team, team);
        mem_write32(ts::current_tool, c.in_hand);
        mem_write32(ts::current_tool_line, line);
        mem_write32(column_table::at(c.in_hand), count_column);
        std::string text = line_text;
        text.resize(text_line_table::columns, ' ');
        write_guest_string(line, text);
        landed(c.code);
        tick();
        ASSERT_EQ(read_i32(cr8::at(1) + cr8::x), 0);
        text.replace(count_column, 3, c.count);
        EXPECT_EQ(read_guest_text(line, text_line_table::columns), text);
        ASSERT_EQ(posted.count(), 1u);
        EXPECT_EQ(posted.calls()[0].registers.eax, 0x454003u);
        EXPECT_EQ(shown.count(), 0u);
        EXPECT_EQ(read_i32(game_options_block::tool_name_delay), 75);
    }
}

// Content codes are the game's data; one beyond a team's 22 tools gives
// nothing rather than a unit of another team's stock.
TEST_F(crate_tick_test, a_tool_code_beyond_the_table_gives_nothing) {
    recording_double found(creature_in_box, 0, finds_current);
    for (u32 t = 0; t < 4; ++t)
        for (u32 k = 0; k < 22; ++k) write_i32(tool_stock_table::at(t, k), 5);
    landed(22 + 3);
    tick();
    for (u32 t = 0; t < 4; ++t)
        for (u32 k = 0; k < 22; ++k) ASSERT_EQ(read_i32(tool_stock_table::at(t, k)), 5);
    EXPECT_EQ(read_i32(cr8::at(1) + cr8::x), 0);
}

TEST_F(crate_tick_test, a_blasting_crate_goes_off_silently_with_the_option_s_strength) {
    recording_double found(creature_in_box, 0, finds_current);
    for (const auto& [option, strength] : {std::pair<u32, i32>{1, 5}, {2, 15}, {3, 25}, {0, 25}}) {
        SCOPED_TRACE(option);
        recording_double blast(start_explosion, 4, explosion_started);
        recording_double sample(play_sound, 0, sound_played);
        mem_write32(settings_image::crate_contents_option, option);
        for (u32 table : {cct::option_texts, cct::texts}) write_i32(table + cct::codes + 4 * 3, 0);
        landed(0);
        tick();
        EXPECT_EQ(
            explosions_of(blast),
            (std::vector<explosion_call>{{400 * 512 - 0x3000, (ground_row - 1) * 512 - 0x3000, 45, strength, 0}}));
        EXPECT_EQ(sample.count(), 0u);
        EXPECT_EQ(read_i32(cr8::at(1) + cr8::x), 0);
    }
}

TEST_F(crate_tick_test, the_content_tables_follow_the_option_and_link_play) {
    recording_double found(creature_in_box, 0, finds_current);
    struct table_case {
        u32 option, link, second_link, texts;
    };
    const table_case cases[] = {{0, 0, 0, cct::texts},
                                {0, 1, 0, cct::linked_texts},
                                {0, 0, 1, cct::linked_texts},
                                {2, 0, 0, cct::option_texts},
                                {2, 0, 1, cct::linked_option_texts}};
    for (const table_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << c.link << c.second_link);
        recording_double posted(post_message);
        mem_write32(settings_image::crate_contents_option, c.option);
        mem_write32(link_play::link_play_on, c.link);
        mem_write32(link_play::link_serial, c.second_link);
        write_i32(c.texts + cct::codes + 4 * 3, 32);
        write_i32(c.texts + 4 * 3, 0x455555);
        landed(32);
        write_i32(c.texts + cct::codes + 4 * 3, 31);  // what landed() wrote for texts is undone here
        write_i32(cct::texts + cct::codes + 4 * 3, c.texts == cct::texts ? 31 : 7);
        write_i32(cr::at(current) + cr::health, 10);
        tick();
        EXPECT_EQ(read_i32(cr::at(current) + cr::health), 60);
        ASSERT_EQ(posted.count(), 1u);
        EXPECT_EQ(posted.calls()[0].registers.eax, 0x455555u);
    }
}

// The ground blown away under a crate in the air: it falls through the
// bottom of the playfield and frees the turn instead of holding it.
TEST_F(crate_tick_test, a_crate_whose_ground_went_away_leaves_below_row_382) {
    clear_landscape();
    falling(370, 1000);
    write_i32(ts::camera_hold, 0);
    int ticks = 0;
    while (read_i32(cr8::at(1) + cr8::x) != 0 && ticks < 50) {
        tick();
        ++ticks;
    }
    EXPECT_EQ(read_i32(cr8::at(1) + cr8::x), 0);
    EXPECT_LT(ticks, 50);
    EXPECT_EQ(mem_read32(ts::word_628aec), 0u);
    ASSERT_EQ(sound.count(), 1u);
    EXPECT_EQ(samples_of(sound)[0].volume, 128u);
    EXPECT_EQ(samples_of(sound)[0].sample, 14u);
    EXPECT_EQ(message.count(), 0u);
}

}  // namespace
