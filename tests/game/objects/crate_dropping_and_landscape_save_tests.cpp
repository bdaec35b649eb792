// Crate dropping with the real random stream (against a model of it), the
// real spot and pan tests and the next creature, over small maps (the
// message, the sample and the camera doubles): the due turn, the 16-try
// rule, the free records, the start row, the drop schedule; the spot tests
// near mines and crates; the landscape kept and given back under a landed
// crate, clipped at the map's top, with the real undo saving; the sprites.
#include <vector>

#include "game/landscape/entries.h"
#include "game/landscape/mine_record.h"
#include "game/landscape/replay_words.h"
#include "game/main/game_options.h"
#include "game/main/round_tables.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/objects/crate_record.h"
#include "game/objects/entries.h"
#include "game/sound/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/objects/objects_doubles.h"

namespace {

using namespace objects_test;
namespace cr8 = crate_record;
namespace ts = turn_state_block;

// The guest's random stream and random_model both start from this pair, so a model making the same
// draws in the same order predicts each column, content and turn, and must end on the same seed.
constexpr u32 seed = 0x4321, addend = 9;

// Sets up a state in which a drop on turn 4 is due: option on, next crate turn 4, view not zoomed.
// The ground starts empty, so a test that wants a crate has to put ground down first.
class drop_crate_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        clear_landscape();
        mem_write32(random_stream::seed, seed);
        mem_write32(random_stream::addend, addend);
        mem_write32(settings_image::crate_drop_option, 1);
        write_i32(round_tables::next_crate_turn, 4);
        write_i32(ts::zoom, 0x10000);
        mem_write32(ts::current_creature, 2);
        // The tables share memory, so the ascending order matters: where two overlap, the higher
        // option's value stays. Each value tells its origin, as 320 is entry 20 of option 3.
        for (u32 option = 1; option <= 3; ++option)
            for (u32 i = 0; i <= 40; ++i)
                write_i32(crate_drop_tables::at(option, i), static_cast<i32>(100 * option + i));
        // Creatures away from every spot the tests use.
        for (u32 n = 0; n < 16; ++n) write_i32(creature_record::at(n) + creature_record::y, 390 * 512);
        // Row 390 is 89 rows below the landing row 301 used here, far outside the 23 pixels within
        // which a mine makes a spot unusable.
        for (u32 n = 0; n < 24; ++n) write_i32(krnx::mine_record::at(n) + krnx::mine_record::y, 390 * 512);
    }
    // The turn number goes in through EAX, which is the one general register left out of the check
    // and so may change.
    void drop(i32 turn) {
        regs.eax = static_cast<u32>(turn);
        ASSERT_TRUE(call_guest(drop_crate));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The columns the next n tries draw.
    static std::vector<i32> columns(u32 n) {
        // A fresh model replays the stream from its start. The list matches the guest as long as
        // the tries fail, since a failed try draws its column and nothing else.
        random_model model{seed, addend};
        std::vector<i32> out;
        for (u32 i = 0; i < n; ++i) out.push_back(model.next(64, 896));
        return out;
    }
    // These doubles last for the whole test, so their counts add up over several drops; a test
    // that drops more than once compares with an earlier count.
    recording_double message{show_message};
    recording_double sound{play_sound, 0, sound_played};
    recording_double focus{camera_focus};
};

TEST_F(drop_crate_test, with_the_option_off_or_before_the_due_turn_nothing_happens) {
    // The first case is well past the due turn 4 with the option off; the second has the option on
    // but comes one turn early.
    for (const auto& [option, turn] : {std::pair<u32, i32>{0, 9}, {1, 3}}) {
        mem_write32(settings_image::crate_drop_option, option);
        guest_memory_snapshot snapshot;
        drop(turn);
        // Apart from 64 bytes of stack nothing may change, and that includes the random seed: a
        // drop that is not due must not use up a draw, or later draws would shift.
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 64, 64}}), "");
    }
}

TEST_F(drop_crate_test, a_due_drop_places_a_crate_high_above_the_ground_it_found) {
    fill_ground(0, 300, 959, 399);
    // This and the next word start out nonzero so that the zeros expected after the drop prove
    // they were cleared.
    write_i32(ts::repeat_shot_count, 5);
    mem_write32(turn_event_block::camera_focus_hold, 77);
    drop(4);
    random_model model{seed, addend};
    // The order of these three draws is part of what is tested: column, then content, then the
    // addition to the next turn. Initialisers in one declaration run from left to right, so the
    // model keeps that order.
    const i32 sx = model.next(64, 896), content = model.next(0, 23), addend_drawn = model.next(1, 5);
    const u32 r = cr8::at(0);
    EXPECT_EQ(read_i32(r + cr8::x), sx * 512);
    // Positions hold 512 units a pixel. The ground begins at row 300, the landing row found is
    // 301, and the crate starts 128 rows higher, at row 173.
    EXPECT_EQ(read_i32(r + cr8::y), (301 - 128) * 512);
    EXPECT_EQ(read_i32(r + cr8::speed_y), 341);
    EXPECT_EQ(read_i32(r + cr8::content), content);
    EXPECT_EQ(read_i32(r + cr8::appearance_delay), 100);
    // Both counters run from the start: after the 100 ticks of waiting, 75 of these 175 are left
    // for the fall under the parachute.
    EXPECT_EQ(read_i32(r + cr8::parachute_time), 175);
    EXPECT_EQ(read_i32(crate_drop_tables::landing_x), sx);
    EXPECT_EQ(read_i32(crate_drop_tables::landing_y), 301);
    // The next turn is the drawn 1 to 5 plus entry 0 of option 1's table, which is 100. The
    // current turn 4 is not added.
    EXPECT_EQ(read_i32(round_tables::next_crate_turn), addend_drawn + 100);
    EXPECT_EQ(mem_read32(round_tables::crates_dropped), 1u);
    // Equal seeds show that exactly the three modelled draws were made, none more.
    EXPECT_EQ(mem_read32(random_stream::seed), model.seed);
    EXPECT_EQ(read_i32(ts::repeat_shot_count), 0);
    EXPECT_EQ(read_i32(ts::camera_hold), 50);
    EXPECT_EQ(read_i32(ts::turn_marker_flag), 500);
    EXPECT_EQ(read_i32(ts::turn_timer_stopped), 1);
    EXPECT_EQ(read_i32(turn_event_block::camera_focus_hold), 0);
    ASSERT_EQ(message.count(), 1u);
    EXPECT_EQ(message.calls()[0].registers.eax, crate_images::drop_message);
    // 0x3c000 is column 480 times 512, the middle of the 960 columns, so the sample's pan does not
    // follow the crate's own column.
    EXPECT_EQ(samples_of(sound), (std::vector<sample_call>{{66, pan_of_x(0x3c000), 128, 2}}));
    ASSERT_EQ(focus.count(), 1u);
    EXPECT_EQ(focus.calls()[0].registers.eax, static_cast<u32>(sx));
    EXPECT_EQ(focus.calls()[0].registers.edx, 301u);
    EXPECT_EQ(focus.calls()[0].registers.ebx, 0x78000u);
    EXPECT_EQ(focus.calls()[0].registers.ecx, 0u);
}

TEST_F(drop_crate_test, the_start_row_is_8_at_least_and_8_in_a_zoomed_view) {
    // Ground at 100 would give 101 - 128 = -27 and is raised to 8. Ground at 300 would give 173,
    // but the zoom of 0x8000 forces 8. Ground at 136 gives 137 - 128 = 9, just above the limit.
    for (const auto& [ground, zoom, row] :
         {std::tuple<i32, i32, i32>{100, 0x10000, 8}, {300, 0x8000, 8}, {136, 0x10000, 9}}) {
        SCOPED_TRACE(ground);
        clear_landscape();
        fill_ground(0, ground, 959, 399);
        // An x of 0 marks a record as free. Without this the crate of the previous pass would
        // still hold record 0 and the new one would go elsewhere.
        write_i32(cr8::at(0) + cr8::x, 0);
        write_i32(ts::zoom, zoom);
        // The previous drop moved the next turn past 100, so it is set back to make turn 4 due
        // again.
        write_i32(round_tables::next_crate_turn, 0);
        mem_write32(random_stream::seed, seed);
        drop(4);
        EXPECT_EQ(read_i32(cr8::at(0) + cr8::y), row * 512);
    }
}

// Only one random column holds ground: on the 15th try it gives a crate, on
// the 16th none, though the spot is usable.
TEST_F(drop_crate_test, at_most_fifteen_tries_can_give_a_crate) {
    const std::vector<i32> tried = columns(16);
    // The indexes count from 0, so 14 is the 15th try and 15 the 16th.
    for (const u32 lucky : {14u, 15u}) {
        SCOPED_TRACE(lucky);
        clear_landscape();
        write_i32(cr8::at(0) + cr8::x, 0);
        mem_write32(random_stream::seed, seed);
        write_i32(round_tables::next_crate_turn, 0);
        for (u32 t = 0; t < 16; ++t) {
            if (t != lucky) {
                // If the lucky column also came up in another try, the ground would be met at the
                // wrong try and the count would prove nothing. A change of seed has to keep this
                // true.
                ASSERT_NE(tried[t], tried[lucky]);
            }
        }
        put_ground(tried[lucky], 250);
        const u32 messages = message.count();
        drop(4);
        random_model model{seed, addend};
        // The model draws up to and including the lucky try, 15 or 16 columns. The content is
        // drawn just for a placed crate and the schedule in both cases, so both passes come to 17
        // draws: 15 + 1 + 1 and 16 + 1.
        for (u32 t = 0; t <= lucky; ++t) model.next(64, 896);
        if (lucky == 14) {
            EXPECT_EQ(read_i32(cr8::at(0) + cr8::x), tried[lucky] * 512);
            model.next(0, 23);
        } else {
            EXPECT_EQ(read_i32(cr8::at(0) + cr8::x), 0);
            EXPECT_EQ(message.count(), messages);
        }
        model.next(1, 5);
        EXPECT_EQ(mem_read32(random_stream::seed), model.seed);
    }
}

TEST_F(drop_crate_test, the_allowed_records_and_the_schedule_go_on_without_a_crate) {
    fill_ground(0, 300, 959, 399);
    struct record_case {
        u32 option, live;
        i32 placed;  // -1 none
        i32 addend_limit, table_base;
    };
    // Option 1 places nothing with the first three records taken, though records 3 and 4 are free,
    // while option 3 still uses record 3. Option 3 also draws its addition from 1 to 3 instead of
    // 1 to 5.
    const record_case cases[] = {
        {1, 3, -1, 5, 100},
        {2, 2, 2, 5, 200},
        {3, 3, 3, 3, 300},
        {3, 5, -1, 3, 300},
    };
    for (const record_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.live);
        for (u32 n = 0; n < 5; ++n)
            write_i32(cr8::at(n) + cr8::x, n < c.live ? (900 + 30 * static_cast<i32>(n)) * 512 : 0);
        // Row 20 keeps the live crates far above the landing row 301, so they take up records
        // without making a spot unusable.
        for (u32 n = 0; n < 5; ++n) write_i32(cr8::at(n) + cr8::y, 20 * 512);
        mem_write32(settings_image::crate_drop_option, c.option);
        // Index 7 selects the schedule entry, so option 2 expects 200 + 7 plus the draw, and the
        // index then goes on to 8 even when no crate was placed.
        mem_write32(round_tables::crates_dropped, 7);
        write_i32(round_tables::next_crate_turn, 0);
        mem_write32(random_stream::seed, seed);
        drop(4);
        random_model model{seed, addend};
        // One column is drawn even when no record is free: the first usable spot ends the tries,
        // and just the content draw is left out.
        const i32 sx = model.next(64, 896);
        if (c.placed >= 0) {
            EXPECT_EQ(read_i32(cr8::at(static_cast<u32>(c.placed)) + cr8::x), sx * 512);
            model.next(0, 23);
        }
        EXPECT_EQ(read_i32(round_tables::next_crate_turn), model.next(1, c.addend_limit) + c.table_base + 7);
        EXPECT_EQ(mem_read32(round_tables::crates_dropped), 8u);
    }
}

TEST_F(drop_crate_test, the_drop_index_stops_at_40) {
    mem_write32(round_tables::crates_dropped, 40);
    drop(4);
    EXPECT_EQ(mem_read32(round_tables::crates_dropped), 40u);
    random_model model{seed, addend};
    // No ground was put down here, so all 16 tries fail and each uses one draw before the
    // schedule's.
    for (int t = 0; t < 16; ++t) model.next(64, 896);
    // The three tables overlap: entry 40 of option 1 is entry 20 of option 3.
    EXPECT_EQ(crate_drop_tables::at(1, 40), crate_drop_tables::at(3, 20));
    // Option 1 is set, but its entry 40 was overwritten by option 3's entry 20 in SetUp, hence 300
    // + 20 and not 140.
    EXPECT_EQ(read_i32(round_tables::next_crate_turn), model.next(1, 5) + 320);
}

class near_record_test : public game_fixture {};

TEST_F(near_record_test, a_record_free_or_not_lies_near_within_23_pixels_in_both_axes) {
    struct near_case {
        i32 x, y;
        u32 result;
    };
    // The fraction 511 must be dropped, not rounded: at pixel 200 column 224 is 24 away and not
    // near, while at 201 it would be 23 away and near.
    write_i32(krnx::mine_record::at(3) + krnx::mine_record::x, 200 * 512 + 511);
    write_i32(krnx::mine_record::at(3) + krnx::mine_record::y, 100 * 512);
    // Every other record is free, at (0, 0).
    const near_case cases[] = {{223, 123, 1}, {224, 100, 0}, {200, 77, 1}, {200, 76, 0}, {23, 23, 1}, {24, 0, 0}};
    for (const near_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        regs.eax = static_cast<u32>(c.x);
        regs.edx = static_cast<u32>(c.y);
        ASSERT_TRUE(call_guest(near_mine));
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
    write_i32(cr8::at(4) + cr8::x, 500 * 512);
    write_i32(cr8::at(4) + cr8::y, 300 * 512);
    // Column 477 and row 323 are each 23 from the crate at (500, 300), and 476 is 24 away. (10,
    // 10) is near the free crates at (0, 0).
    for (const auto& [x, y, result] : {std::tuple<i32, i32, u32>{477, 323, 1}, {476, 300, 0}, {10, 10, 1}}) {
        regs.eax = static_cast<u32>(x);
        regs.edx = static_cast<u32>(y);
        ASSERT_TRUE(call_guest(near_crate));
        EXPECT_EQ(regs.eax, result);
    }
}

// The ground pattern grows by 1 a column and 3 a row, modulo 256, so a block kept or given back
// one column or row off shows up as wrong bytes.
class crate_save_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        for (i32 y = 0; y < 400; y += 1)
            for (i32 x = 0; x < 40; ++x) put_ground(100 + x, y, static_cast<u8>(x + 3 * y));
        mem_write32(replay_words::undo_data_pointer, krnx::undo_data::first);
    }
    static void land(u32 n, i32 px, i32 py) {
        write_i32(cr8::at(n) + cr8::x, px * 512);
        // The block's top left corner lies 11 rows above and 6 columns left of the crate's pixel,
        // in a map of 960 bytes a row. For (110, 200) that is column 104, row 189; for a crate at
        // row 5 the offset is negative.
        write_i32(cr8::at(n) + cr8::saved_offset, (py - 11) * 960 + (px - 6));
    }
};

TEST_F(crate_save_test, the_block_is_kept_and_given_back_with_its_undo_entry) {
    land(2, 110, 200);
    regs.eax = 2;
    ASSERT_TRUE(call_guest(save_under_crate));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The kept block is packed: 12 rows of 13 bytes with no gap, so row r starts at 13 * r and not
    // at a map row's distance.
    for (u32 r = 0; r < 12; ++r)
        for (u32 c = 0; c < 13; ++c)
            ASSERT_EQ(mem_read8(crate_save_area::at(2) + 13 * r + c),
                      map_at(104 + static_cast<i32>(c), 189 + static_cast<i32>(r)));
    // Stands in for the crate's image stamped over the block, both corners included, so that
    // giving the ground back has something to replace.
    fill_ground(104, 189, 116, 200, 0x77);
    mem_write32(game_options_block::undo_saving_on, 1);
    regs.eax = 2;
    ASSERT_TRUE(call_guest(restore_under_crate));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    // The pattern wraps at a byte: 4 + 567 = 571 is stored as 59, and the opposite corner's 616 as
    // 104.
    EXPECT_EQ(map_at(104, 189), static_cast<u8>(4 + 3 * 189));
    EXPECT_EQ(map_at(116, 200), static_cast<u8>(16 + 600));
    ASSERT_EQ(mem_read32(replay_words::undo_count), 1u);
    // The entry's source is the save area itself, not a copy, while the bytes being replaced go to
    // the undo data.
    EXPECT_EQ(mem_read32(undo_entry::at(0) + undo_entry::source), crate_save_area::at(2));
    EXPECT_EQ(mem_read32(undo_entry::at(0) + undo_entry::target), landscape_map::at(104, 189));
    EXPECT_EQ(mem_read32(undo_entry::at(0) + undo_entry::width), 13u);
    EXPECT_EQ(mem_read32(undo_entry::at(0) + undo_entry::height), 12u);
    EXPECT_EQ(mem_read8(undo_data::first), 0x77);  // the stamped bytes, for the replay
}

// A crate landing 5 rows below the top of a user's picture: only its rows
// inside the map are kept and given back, and saved for the undo.
TEST_F(crate_save_test, a_block_reaching_above_the_map_keeps_only_its_rows_inside) {
    land(0, 120, 5);
    mem_write32(crate_save_area::at(0), 0x5a5a5a5a);
    guest_memory_snapshot before;
    regs.eax = 0;
    ASSERT_TRUE(call_guest(save_under_crate));
    // The block would start at row 5 - 11 = -6, so its first 6 rows lie above the map. The 6 rows
    // inside keep their usual place in the save area, from byte 78 on, and the first 78 bytes stay
    // untouched.
    EXPECT_EQ(before.writes_outside({{crate_save_area::at(0) + 13 * 6, 13 * 6}, {regs.esp - 16, 16}}), "");
    EXPECT_EQ(mem_read8(crate_save_area::at(0) + 13 * 6), map_at(114, 0));
    fill_ground(114, 0, 126, 5, 0x66);
    mem_write32(game_options_block::undo_saving_on, 1);
    // Taken after the stamp and the option are written, so that only the restoring itself is
    // measured.
    guest_memory_snapshot stamped;
    regs.eax = 0;
    ASSERT_TRUE(call_guest(restore_under_crate));
    EXPECT_EQ(map_at(114, 0), static_cast<u8>(14));
    EXPECT_EQ(map_at(126, 5), static_cast<u8>(26 + 15));
    EXPECT_EQ(mem_read32(undo_entry::at(0) + undo_entry::target), landscape_map::at(114, 0));
    EXPECT_EQ(mem_read32(undo_entry::at(0) + undo_entry::height), 6u);
    // Source and target are both moved on by the 6 clipped rows; moving just one would put the
    // wrong rows back on a replay.
    EXPECT_EQ(mem_read32(undo_entry::at(0) + undo_entry::source), crate_save_area::at(0) + 13 * 6);
    EXPECT_EQ(stamped.writes_outside({{landscape_map::at(114, 0), 960 * 6},
                                      {undo_entry::at(0), 24},
                                      {replay_words::undo_count, 4},
                                      {replay_words::undo_data_pointer, 4},
                                      {undo_data::first, 0x100},
                                      {regs.esp - 64, 64}}),
              "");
}

TEST_F(crate_save_test, a_new_round_gives_back_the_ground_under_every_landed_crate) {
    land(1, 110, 100);
    land(3, 130, 300);
    write_i32(cr8::at(4) + cr8::x, 5);  // in the air: nothing kept
    // The double takes the place of the real restoring, so what is checked is which crates are
    // chosen, and in which order. A nonzero saved offset chooses them, not a nonzero x.
    recording_double restore(restore_under_crate);
    ASSERT_TRUE(call_guest(restore_under_crates));
    ASSERT_EQ(restore.count(), 2u);
    EXPECT_EQ(restore.calls()[0].registers.eax, 1u);
    EXPECT_EQ(restore.calls()[1].registers.eax, 3u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

class draw_crates_test : public game_fixture {};

TEST_F(draw_crates_test, a_crate_shows_with_its_parachute_then_alone_and_not_once_landed) {
    namespace cct = crate_content_tables;
    // Content 5 has a different code in each of the two tables the passes read: 30 gives the
    // health image under option 0, and 7 gives the tool image under option 2.
    write_i32(cct::linked_texts + cct::codes + 4 * 5, 30);
    write_i32(cct::linked_option_texts + cct::codes + 4 * 5, 7);
    struct state {
        i32 delay, parachute, speed_y;
    };
    // In order: still waiting, under the parachute, in free fall, and at rest. The first and the
    // last must queue no sprite, even though the first has parachute time left.
    const state states[] = {{3, 90, 341}, {0, 75, 341}, {0, 0, 800}, {0, 0, 0}};
    for (u32 n = 0; n < 4; ++n) {
        const u32 r = cr8::at(n);
        write_i32(r + cr8::x, (100 + 20 * static_cast<i32>(n)) * 512);
        write_i32(r + cr8::y, 200 * 512 + 300);
        write_i32(r + cr8::content, 5);
        write_i32(r + cr8::appearance_delay, states[n].delay);
        write_i32(r + cr8::parachute_time, states[n].parachute);
        write_i32(r + cr8::speed_y, states[n].speed_y);
    }
    for (const auto& [option, image] : {std::pair<u32, u32>{0, crate_images::health}, {2, crate_images::tool}}) {
        mem_write32(settings_image::crate_contents_option, option);
        // Emptied for each option, or the sprites of the first pass would still be in the queue at
        // the second comparison.
        mem_write32(frame_globals_block::sprite_queue_count, 0);
        ASSERT_TRUE(call_guest(draw_crates));
        // Both images end on the crate's row 200, the fraction 300 being dropped: 178 + 23 rows
        // with the parachute and 189 + 12 without. The columns are 6 left of the crates at 120 and
        // 140.
        EXPECT_EQ(queued_sprites(),
                  (std::vector<queued_sprite>{{image, 114, 178, 13, 23}, {image + 3520, 134, 189, 13, 12}}));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

}  // namespace
