// The push of a touched resting creature over planted occupancy words, with
// the real random stream and recording doubles for the pan and the sample;
// and the five state setters' fields and samples.
#include <vector>

#include "game/landscape/occupancy_mask.h"
#include "game/main/creature_record.h"
#include "game/physics/entries.h"
#include "game/main/turn_state.h"
#include "game/sound/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "tests/game/physics/creature_motion_doubles.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;

// The routine takes its input from guest registers and memory and answers the same way, so the
// helpers plant a pusher's record and occupancy bits, make the call, and read the records back.
class push_touched_creature_test : public game_fixture {
protected:
    // The mask value is a marker: finding 0x1234 after a call shows that the routine left before
    // building a mask of its own. A fixed seed and addend let a test work out the random draw
    // independently.
    void SetUp() override {
        game_fixture::SetUp();
        mem_write16(occupancy_test_mask, 0x1234);
        mem_write32(random_stream::seed, 0x4321);
        mem_write32(random_stream::addend, 0x17);
    }
    // A pusher n at pixel (x, y) with the moving flag and horizontal speed.
    static void pusher(u32 n, i32 x, i32 y, i32 speed_x, u32 moving = 1) {
        const u32 record = cr::at(n);
        // Positions count 1/512 pixel. The fractions 100 and 400 must drop out on the way to a
        // cell: pixel 100 is stored as 51300, and dividing by 512 gives 100 again.
        mem_write32(record + cr::x, static_cast<u32>(x * 512 + 100));
        mem_write32(record + cr::y, static_cast<u32>(y * 512 + 400));
        mem_write32(record + cr::speed_x, static_cast<u32>(speed_x));
        // This vertical speed must stay with the pusher; a pushed creature is expected to end with
        // 0 in that field.
        mem_write32(record + cr::speed_y, 0x77);
        mem_write32(record + cr::moving, moving);
        mem_write32(record + cr::action_state, 9);
    }
    // Bit k of a word stands for creature k, and a word covers a cell of 2 by 2 pixels. The bit is
    // ORed in, so creatures can share a cell and earlier marks last until the mask is cleared.
    static void mark(i32 x, i32 y, u16 bits) {
        const u32 word = occupancy_mask::word_at(static_cast<u32>(x), static_cast<u32>(y));
        mem_write16(word, static_cast<u16>(mem_read16(word) | bits));
    }
    // EAX carries the index in and the result out, which is why it is absent from the preserved
    // registers. A result of 1 means that a creature was touched, not that one was pushed.
    static u32 push(u32 n) {
        regs.eax = n;
        EXPECT_TRUE(call_guest(push_touched_creature));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // The comparison is with exactly 1, the value a push writes, so a record planted with another
    // nonzero flag does not pass as pushed.
    static bool pushed(u32 k) { return mem_read32(cr::at(k) + cr::moving) == 1; }
};

TEST_F(push_touched_creature_test, nothing_is_looked_at_without_a_moving_pusher_with_speed) {
    struct idle_case {
        u32 tool_motion, moving;
        i32 speed_x;
    };
    // Each row breaks one condition and keeps the other two: a tool in motion, a pusher without
    // its moving flag, a pusher without horizontal speed.
    const idle_case cases[] = {{1, 1, 500}, {0, 0, 500}, {0, 1, 0}};
    recording_double sound(play_sound, 0, physics_test::sound_played);
    for (const idle_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool_motion << " " << c.moving << " " << c.speed_x);
        mem_write32(turn_state_block::tool_motion_flag, c.tool_motion);
        pusher(2, 100, 50, c.speed_x, c.moving);
        // Creature 5 shares the pusher's cell, so there would be something to push if the routine
        // got as far as looking.
        mark(100, 50, 1 << 5);
        // Taken after the planting, so the comparison below sees what the call itself wrote. It
        // may use 32 bytes of stack and nothing else.
        guest_memory_snapshot snapshot;
        EXPECT_EQ(push(2), 0u);
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0x1234u);
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 4 * 8, 4 * 8}}), "");
    }
    EXPECT_EQ(sound.count(), 0u);
}

TEST_F(push_touched_creature_test, the_pusher_looks_at_its_cell_and_the_cells_beside_and_above_it) {
    struct cell_case {
        i32 x, y;
        bool touched;
    };
    // Pixel (100, 50) is column 50, row 25. The touched cells are that one, columns 48 and 52 on
    // the same row, and row 21 straight above. The cells in between, such as column 49 at x = 98,
    // are skipped, and so is the row below at y = 52.
    const cell_case cases[] = {
        {100, 50, true},  {101, 51, true},  {96, 50, true},   {97, 51, true},   {100, 42, true},
        {101, 43, true},  {104, 50, true},  {105, 51, true},  {98, 50, false},  {102, 50, false},
        {100, 44, false}, {100, 40, false}, {100, 52, false}, {106, 50, false}, {94, 50, false},
    };
    recording_double pan(creature_pan, 0, physics_test::pan_of_creature);
    recording_double sound(play_sound, 0, physics_test::sound_played);
    for (const cell_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        // Marks accumulate, so the mask is emptied for each case; otherwise a touched cell from an
        // earlier row would answer for a later one. Creature 9 is put back to rest for the same
        // reason.
        fill_guest_memory(0, occupancy_mask::first, occupancy_mask::size);
        mem_write32(cr::at(9) + cr::moving, 0);
        mem_write32(cr::at(9) + cr::speed_x, 0);
        pusher(4, 100, 50, 700);
        mark(100, 50, 1 << 4);  // its own bit does not count
        mark(c.x, c.y, 1 << 9);
        EXPECT_EQ(push(4), c.touched ? 1u : 0u);
        EXPECT_EQ(pushed(9), c.touched);
        // The mask used for the look has the pusher's own bit cleared: for creature 4 it is
        // 0xffef.
        EXPECT_EQ(mem_read16(occupancy_test_mask), 0xffffu ^ (1 << 4));
    }
}

TEST_F(push_touched_creature_test, a_resting_creature_takes_the_pushers_speed_and_faces_along_it) {
    recording_double pan(creature_pan, 0, physics_test::pan_of_creature);
    recording_double sound(play_sound, 0, physics_test::sound_played);
    u32 seed = 0x4321;
    // The speeds include both ends of the 32-bit range: the value must be copied whole, while its
    // sign alone decides the facing. The expected seed lives outside the loop because the guest's
    // random stream also runs on from one push to the next.
    for (i32 speed : {-900, 1, 0x7fffffff, static_cast<i32>(0x80000000u)}) {
        SCOPED_TRACE(speed);
        const u32 k = 11, record = cr::at(k);
        pusher(6, 300, 200, speed);
        mark(300, 200, 1 << 6);
        // Pixel (304, 201) is two columns to the right of the pusher on the same cell row, since
        // 200 and 201 both fall on row 100.
        mark(304, 201, 1 << k);
        mem_write32(record + cr::speed_x, 0);
        mem_write32(record + cr::speed_y, 0);
        mem_write32(record + cr::action_state, 0);
        mem_write32(record + cr::moving, 0);
        // A fall count alone does not stop a creature from counting as resting, and the push
        // clears it.
        mem_write32(record + cr::fall_counter, 33);
        // The facing starts opposite to the expected one, so a push that left it alone would fail.
        mem_write32(record + cr::facing, speed > 0 ? static_cast<u32>(-1) : 1);
        mem_write32(record + cr::marker_word, 5);
        guest_memory_snapshot snapshot;
        const u32 calls_before = sound.count();
        EXPECT_EQ(push(6), 1u);
        const i32 facing = speed > 0 ? 1 : -1;
        EXPECT_EQ(mem_read32(record + cr::speed_x), static_cast<u32>(speed));
        EXPECT_EQ(mem_read32(record + cr::speed_y), 0u);
        EXPECT_EQ(mem_read32(record + cr::moving), 1u);
        EXPECT_EQ(mem_read32(record + cr::fall_counter), 0u);
        EXPECT_EQ(mem_read32(record + cr::facing), static_cast<u32>(facing));
        EXPECT_EQ(mem_read32(record + cr::marker_word), static_cast<u32>(facing));
        EXPECT_EQ(mem_read32(cr::at(6) + cr::speed_x), static_cast<u32>(speed));
        ASSERT_EQ(sound.count(), calls_before + 1);
        const recorded_call& played = sound.calls().back();
        // The helper moves the local seed on as it draws, so the seed comparison further down also
        // proves that the routine drew exactly as often as expected.
        EXPECT_EQ(played.registers.eax, static_cast<u32>(6 + physics_test::next_draw(0, 2, seed, 0x17)));
        // 106 is 100 plus the pusher's index 6. The sound and its pan belong to the pusher, not to
        // creature 11, which was pushed.
        EXPECT_EQ(played.registers.edx, 106u);
        EXPECT_EQ(played.registers.ebx, 255u);
        EXPECT_EQ(played.registers.ecx, 6u);
        EXPECT_EQ(played.return_address, push_touched_creature_address);
        EXPECT_EQ(pan.calls().back().registers.eax, 6u);
        EXPECT_EQ(mem_read32(random_stream::seed), seed);
        // Each eight-byte range covers two neighbouring words of the pushed record. The pusher's
        // record is not listed, so a push has to leave it unchanged.
        EXPECT_EQ(snapshot.writes_outside({{record + cr::speed_x, 8},
                                           {record + cr::facing, 8},
                                           {record + cr::moving, 8},
                                           {occupancy_test_mask, 2},
                                           {random_stream::seed, 4},
                                           {regs.esp - 64, 64}}),
                  "");
    }
}

TEST_F(push_touched_creature_test, only_the_lowest_touched_creature_is_looked_at) {
    recording_double pan(creature_pan, 0, physics_test::pan_of_creature);
    recording_double sound(play_sound, 0, physics_test::sound_played);
    // 3 still moves: nobody is pushed, though 7 rests.
    pusher(0, 500, 100, -300);
    // Bits 0 and 3 share the pusher's cell. With its own bit 0 masked out, creature 3 is the
    // lowest one found, ahead of 7 in the cell to the left.
    mark(500, 100, 1 << 3 | 1 << 0);
    mark(496, 100, 1 << 7);
    mem_write32(cr::at(3) + cr::speed_y, 12);
    // The result is 1 although nobody was pushed: a vertical speed of 12 disqualifies creature 3,
    // and the search does not go on to 7.
    EXPECT_EQ(push(0), 1u);
    EXPECT_FALSE(pushed(3));
    EXPECT_FALSE(pushed(7));
    // With only a fall counter and the moving flag, 3 counts as resting.
    mem_write32(cr::at(3) + cr::speed_y, 0);
    mem_write32(cr::at(3) + cr::fall_counter, 8);
    // The flag is planted as 7 rather than 1, so that the check for 1 proves the push rewrote it.
    mem_write32(cr::at(3) + cr::moving, 7);
    EXPECT_EQ(push(0), 1u);
    EXPECT_TRUE(pushed(3));
    EXPECT_EQ(mem_read32(cr::at(3) + cr::speed_x), static_cast<u32>(-300));
    EXPECT_FALSE(pushed(7));
    // One sound over both calls: a touch without a push is silent.
    EXPECT_EQ(sound.count(), 1u);
}

TEST_F(push_touched_creature_test, words_outside_the_mask_hold_no_creature) {
    recording_double pan(creature_pan, 0, physics_test::pan_of_creature);
    recording_double sound(play_sound, 0, physics_test::sound_played);
    // On rows 0-7 the cell 8 pixels above lies before the mask, at the bottom
    // right the cell to the right after it: bits planted there count for
    // nobody.
    const u32 before = occupancy_mask::first + 960 * 1 + 2 * 50 - 3840;
    const u32 after = occupancy_mask::first + 960 * 199 + 2 * 479 + 4;
    // Checks the hand-made address: row 199, column 479 is the last word of the mask, and the cell
    // two columns further on starts two bytes past its end.
    ASSERT_EQ(after, occupancy_mask::first + occupancy_mask::size + 2);
    // Setting all sixteen bits means that reading this word would find a creature whatever the
    // pusher's index.
    mem_write16(before, 0xffff);
    mem_write16(after, 0xffff);
    pusher(1, 100, 3, 400);
    EXPECT_EQ(push(1), 0u);
    pusher(1, 959, 399, 400);
    EXPECT_EQ(push(1), 0u);
    // A cell column beside the mask's columns is the word its address falls
    // on: two cells left of column 0 lies the last cell but one of the row
    // above.
    mark(956, 99, 1 << 12);
    // The pusher stands in column 0 of row 50. Four bytes before that word lies column 478 of row
    // 49, which is where pixel (956, 99) falls.
    pusher(1, 1, 100, 400);
    EXPECT_EQ(push(1), 1u);
    EXPECT_TRUE(pushed(12));
    EXPECT_EQ(sound.count(), 1u);
}

class state_setters_test : public game_fixture {};

TEST_F(state_setters_test, each_setter_writes_its_fields_and_the_hard_landings_play_their_sample) {
    struct field_value {
        u32 offset, value;
    };
    struct setter_case {
        const char* name;
        recompiled_fn* routine;
        std::vector<field_value> fields;
        u32 sample;  // 0: none
        std::initializer_list<guest_register_name> kept;
    };
    // The field lists work both ways: each listed field must hold its value afterwards, and a
    // change to a field not listed fails the case.
    const setter_case cases[] = {
        {"end_creature_fall",
         &end_creature_fall,
         {{cr::jump_flag, 0},
          {cr::animation_phase, 0},
          {cr::update_request, 1},
          {cr::action_state, 0},
          {cr::fall_counter, 0},
          {cr::speed_x, 0}},
         0,
         {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}},
        {"set_action_state_30",
         &set_action_state_30,
         {{cr::action_state, 30}, {cr::animation_phase, 0}, {cr::speed_x, 0}},
         0,
         {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}},
        {"settle_moving_creature",
         &settle_moving_creature,
         {{cr::moving, 0},
          {cr::speed_x, 0},
          {cr::speed_y, 0},
          {cr::terrain_step, 0},
          {cr::action_state, 12},
          {cr::animation_phase, 0}},
         0,
         {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}},
        {"land_fall_hard",
         &land_fall_hard,
         {{cr::speed_x, 0}, {cr::speed_y, 0}, {cr::fall_counter, 0}, {cr::action_state, 14}, {cr::animation_phase, 0}},
         25,
         {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}},
        {"land_moving_hard",
         &land_moving_hard,
         {{cr::speed_x, 0}, {cr::speed_y, 0}, {cr::moving, 0}, {cr::action_state, 13}, {cr::animation_phase, 0}},
         20,
         {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}},
    };
    // The address is worked out by hand from the table's start and 172 bytes per creature, then
    // checked against the helper, so a wrong layout constant stops the build.
    constexpr u32 n = 10, record = 0x627542 + 172 * n;
    static_assert(record == cr::at(n));
    for (const setter_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each word gets a nonzero pattern of its own, for example 0x05050505 at offset 4, so a
        // field set to 0 can be told from one left alone.
        for (u32 offset = 0; offset < cr::size; offset += 4) mem_write32(record + offset, 0x01010101u * (offset + 1));
        // Made anew inside the loop, so the counts below start at 0 for each setter.
        recording_double pan(creature_pan, 0, physics_test::pan_of_creature);
        recording_double sound(play_sound, 0, physics_test::sound_played);
        guest_memory_snapshot snapshot;
        regs.eax = n;
        ASSERT_TRUE(call_guest(*c.routine));
        EXPECT_TRUE(preserved(c.kept));
        std::vector<guest_range> written = {{regs.esp - 64, 64}};
        for (const field_value& f : c.fields) {
            EXPECT_EQ(mem_read32(record + f.offset), f.value) << f.offset;
            written.push_back({record + f.offset, 4});
        }
        EXPECT_EQ(snapshot.writes_outside(written), "");
        if (c.sample == 0) {
            // The silent setters leave the record's offset in the table in EAX, 1720 for creature
            // 10.
            EXPECT_EQ(regs.eax, 172u * n);
            EXPECT_EQ(sound.count(), 0u);
            continue;
        }
        EXPECT_EQ(regs.eax, 0x50u);  // as play_sound leaves it
        ASSERT_EQ(sound.count(), 1u);
        const recorded_call& played = sound.calls()[0];
        EXPECT_EQ(played.registers.eax, c.sample);
        EXPECT_EQ(played.registers.edx, 100u + n);
        EXPECT_EQ(played.registers.ebx, 255u);
        EXPECT_EQ(played.registers.ecx, n);
        // Both hard landings are expected to show this same return address, although their samples
        // differ.
        EXPECT_EQ(played.return_address, 0x40ca01u);
        ASSERT_EQ(pan.count(), 1u);
        EXPECT_EQ(pan.calls()[0].registers.eax, n);
    }
}

}  // namespace
