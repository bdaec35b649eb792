// The reset of the per-round tables on memory filled with a marker byte.
#include <string>
#include <vector>

#include "game/creatures_text/entries.h"
#include "game/landscape/entries.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/round_tables.h"
#include "game/main/turn_state.h"
#include "game/system/entries.h"
#include "game/system/random_stream.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
using round_table_reset_test = game_fixture;

// Differs from the values the reset writes, so a byte still holding it was left alone.
constexpr u8 poison = 0xA5;
constexpr u32 poison32 = 0xA5A5A5A5;

// Puts doubles on the callees and logs their names in one shared list, which gives the order
// across all of them. The callbacks hold a pointer to this object, so it must stay in place while
// they can be called.
struct reset_calls {
    std::vector<std::string> order;
    std::vector<std::unique_ptr<recording_double>> doubles;
    void watch(recompiled_fn& slot, const std::string& name) {
        // The name is captured by copy because the caller passes a temporary string. The doubles
        // live behind unique_ptr, so they keep their addresses when the vector grows.
        doubles.push_back(std::make_unique<recording_double>(slot, 0, [this, name](const recorded_call& call) {
            order.push_back(name);
            EXPECT_EQ(call.return_address, reset_round_tables_address);
        }));
    }
};

TEST_F(round_table_reset_test, writes_exactly_its_tables_and_draws_once_after_the_creatures) {
    reset_calls calls;
    calls.watch(reset_turn_state, "reset_turn_state");
    calls.watch(clear_team_crate_flags, "clear_team_crate_flags");
    calls.watch(replay_reset, "replay_reset");
    calls.watch(clear_occupancy, "clear_occupancy");
    calls.watch(setup_creatures, "setup_creatures");
    calls.watch(mirror_sprite_sheet, "mirror_sprite_sheet");
    calls.watch(update_message_bar, "update_message_bar");
    calls.watch(setup_mouse, "setup_mouse");
    // The real random stream, watched: one draw of 2..5.
    std::vector<std::pair<u32, u32>> draws;
    // The draw goes into the same list as the doubles, which is how the test proves that it comes
    // last.
    pass_through random(random_range, [&](const recorded_call& call) {
        calls.order.push_back("random_range");
        draws.emplace_back(call.registers.eax, call.registers.edx);
    });

    fill_guest_memory(poison, 0x400000, 0x300000);
    // Written after the fill, which would otherwise overwrite the seed and the addend.
    mem_write32(random_stream::seed, 1234);
    mem_write32(random_stream::addend, 5);
    // 1234 x 25173 + 5 + 13849 = 31077336, and its low 16 bits are 13272.
    const u32 next_seed = (1234u * 25173u + 5u + 13849u) & 0xFFFF;
    regs.esp = 0x3FFF00;  // the stack below the poisoned range
    // Taken once all preparation is done, so that only the writes of the reset itself show up as
    // differences.
    guest_memory_snapshot snapshot(0x400000,
                                   0x700000);  // the game's image and data
    ASSERT_TRUE(call_guest(reset_round_tables));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));

    EXPECT_EQ(calls.order, (std::vector<std::string>{"reset_turn_state", "clear_team_crate_flags", "replay_reset",
                                                     "clear_occupancy", "setup_creatures", "mirror_sprite_sheet",
                                                     "update_message_bar", "setup_mouse", "random_range"}));
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], (std::pair<u32, u32>{2, 5}));
    EXPECT_EQ(mem_read32(random_stream::seed), next_seed);
    // The seed is below 65536, so 4 x seed >> 16 lies in 0..3 and the result in 2..5. With 13272
    // the product is 53088, the shift gives 0 and the next crate turn is 2.
    EXPECT_EQ(mem_read32(round_tables::next_crate_turn), 2 + ((4 * next_seed) >> 16));

    const std::pair<u32, u32> words[] = {
        {round_globals_block::round_end_countdown, 0xFFFFFFFF},
        {round_globals_block::game_pause_flag, 0},
        {turn_state_block::last_hit_creature, 16},
        {round_globals_block::last_team_bar_tick, 0},
        {turn_state_block::round_in_play, 1},
        {turn_state_block::controls_enabled, 1},
        {turn_state_block::camera_hold, 0},
        {game_options_block::tool_panel_refresh_ticks, 100},
        {turn_state_block::creature_damage_mode, 0},
        {turn_state_block::round_turn_count, 0},
        {round_tables::crates_dropped, 0},
        {turn_state_block::handover_step, 0},
        {turn_state_block::tool_switch_setting, 1},
    };
    // The ranges the reset may write. The checks below add their own addresses as they go, so a
    // table that is tested but not listed would be reported at the end.
    std::vector<guest_range> expected = {{round_tables::next_crate_turn, 4},
                                         {random_stream::seed, 4},
                                         {regs.esp - 64, 64},
                                         {round_tables::message_bar_strip, round_tables::message_bar_strip_size},
                                         {turn_state_block::team_out_announced, 16},
                                         {round_tables::particle_group_flags, 32},
                                         {round_tables::effect_group_flags, 32},
                                         {round_tables::particle_group_colours, 128}};
    for (const auto& [address, value] : words) {
        EXPECT_EQ(mem_read32(address), value) << std::hex << address;
        expected.push_back({address, 4});
    }
    for (u32 n = 0; n < round_tables::message_bar_strip_size; ++n)
        ASSERT_EQ(mem_read8(round_tables::message_bar_strip + n), 0x80) << n;
    for (u32 t = 0; t < 4; ++t) EXPECT_EQ(mem_read32(turn_state_block::team_out_announced + 4 * t), 0u);
    // Eight groups, each with two flag words and four colour words. The colours run 65, 66, 67, 68
    // in each group, so the last one of group 2 is at offset 16 x 2 + 4 x 3 = 44.
    for (u32 g = 0; g < 8; ++g) {
        EXPECT_EQ(mem_read32(round_tables::particle_group_flags + 4 * g), 0u);
        EXPECT_EQ(mem_read32(round_tables::effect_group_flags + 4 * g), 0u);
        for (u32 c = 0; c < 4; ++c)
            EXPECT_EQ(mem_read32(round_tables::particle_group_colours + 16 * g + 4 * c), 65 + c);
    }
    // Records: the first word cleared, the rest kept.
    for (const round_tables::record_table& table :
         {round_tables::fragment_records, round_tables::steered_projectile_records,
          round_tables::bouncing_projectile_record, round_tables::chunk_records, round_tables::crate_records,
          round_tables::effect_records, round_tables::walker_record}) {
        for (u32 n = 0; n < table.count; ++n) {
            // Only these four bytes of a record are added to the allowed ranges, so the final
            // comparison guards the rest of it, not just the word at +4.
            EXPECT_EQ(mem_read32(table.first + table.size * n), 0u);
            EXPECT_EQ(mem_read32(table.first + table.size * n + 4), poison32);
            expected.push_back({table.first + table.size * n, 4});
        }
    }
    for (u32 n = 0; n < 24; ++n) {
        // Mines differ from the tables above in that several fields of a record are cleared. The
        // word at +4 is not one of them and must keep the marker.
        for (u32 field : round_tables::mine_fields) {
            EXPECT_EQ(mem_read32(round_tables::mine_records.first + 40 * n + field), 0u);
            expected.push_back({round_tables::mine_records.first + 40 * n + field, 4});
        }
        EXPECT_EQ(mem_read32(round_tables::mine_records.first + 40 * n + 4), poison32);
    }
    for (u32 n = 0; n < 1024; ++n) {
        // Records are 18 bytes long and the cleared word starts at +2, so it is not always on a
        // 4-byte boundary: record 1 has it at offset 20, record 2 at 38.
        const u32 record = round_tables::particle_records.first + 18 * n;
        EXPECT_EQ(mem_read32(record + 2), 0u);
        EXPECT_EQ(mem_read16(record), 0xA5A5u) << "colour and life bytes kept";
        expected.push_back({record + 2, 4});
    }
    // Has to come after all the loops, because they complete the list. An empty text means that
    // nothing in the watched range changed outside it.
    EXPECT_EQ(snapshot.writes_outside(expected), "");
}

}  // namespace
