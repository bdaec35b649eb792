// The PC speaker loader on speaker chunks written by the test and read
// through DOS: the pattern entry, the first load emptying the table,
// patterns loaded before, damaged chunks, the arena, steps cut short.
#include "player/sound/sound_name_table.h"
#include "player/sound/speaker_pattern.h"
#include "tests/player/sound/register_checks.h"
#include "tests/player/sound/sound_file_fixture.h"

namespace {

using namespace zuzi;

// `field` is a byte offset within the entry, read from guest memory at the time of the call, so a
// check after a second load sees what that load left.
u32 entry_field(u32 index, u32 field) { return mem_read32(speaker_pattern_table::at(index) + field); }

class speaker_loader_test : public sound_file_fixture {
protected:
    // The result comes back unsigned, so a refusal of -3 has to be compared as
    // static_cast<u32>(-3), which is 0xFFFFFFFD.
    u32 load(const std::string& bytes) {
        return run_chunk_loader(player_speaker_load_sound_file, bytes,
                                {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp});
    }
};

TEST_F(speaker_loader_test, a_header_of_10_steps_with_loop_4_fills_the_entry_of_its_name) {
    seed_arena();
    EXPECT_EQ(load(speaker_chunk({"beep", 0x18000, 10, 4})), 0u);
    // 52 bytes of header, then 10 steps of 4 bytes: reading stops at 92.
    EXPECT_EQ(position, 52u + 40u);
    const u32 p = entry_field(0, speaker_pattern::first_step);
    EXPECT_EQ(p, arena);
    // Step indices become guest addresses: loop step 4 lies 4 * 4 = 16 bytes in, and the end is
    // exclusive at 10 * 4 = 40.
    EXPECT_EQ(entry_field(0, speaker_pattern::loop_start), p + 16);
    EXPECT_EQ(entry_field(0, speaker_pattern::end), p + 40);
    EXPECT_EQ(entry_field(0, speaker_pattern::pitch_scale), 0x18000u);
    for (u32 i = 0; i < 10; ++i) EXPECT_EQ(mem_read32(p + 4 * i), 0x10000 * (i + 1));
    EXPECT_EQ(read_guest_string(sound_name_table::first), "beep");
    EXPECT_EQ(mem_read32(speaker_table_uncleared), 0u);
}

TEST_F(speaker_loader_test, the_first_load_empties_the_table_even_when_it_refuses_the_chunk) {
    seed_arena();
    mem_write32(speaker_pattern_table::at(5) + speaker_pattern::first_step, 0x1234);
    // 30 bytes stop inside the 52-byte header. The planted entry 5 is cleared all the same, so the
    // clearing does not depend on a good header.
    EXPECT_EQ(load(speaker_chunk({"beep", 0x10000, 2, 0}).substr(0, 30)), static_cast<u32>(-3));
    EXPECT_EQ(entry_field(5, speaker_pattern::first_step), 0u);
    EXPECT_EQ(mem_read32(sound_name_table::count), 0u) << "no name entered";
    // Later loads leave the table alone.
    mem_write32(speaker_pattern_table::at(5) + speaker_pattern::first_step, 0x1234);
    EXPECT_EQ(load(speaker_chunk({"beep", 0x10000, 2, 0})), 0u);
    EXPECT_EQ(entry_field(5, speaker_pattern::first_step), 0x1234u);
}

TEST_F(speaker_loader_test, a_pattern_loaded_before_stays_and_nothing_after_the_header_is_read) {
    seed_arena();
    EXPECT_EQ(load(speaker_chunk({"beep", 0x10000, 3, 1})), 0u);
    EXPECT_EQ(load(speaker_chunk({"beep", 0x20000, 5, 2})), 0u);
    EXPECT_EQ(position, 52u);
    // The second chunk's 5 steps would put the end at arena + 20; 3 * 4 = 12 shows the first
    // pattern still in place.
    EXPECT_EQ(entry_field(0, speaker_pattern::end), arena + 12);
    EXPECT_EQ(entry_field(0, speaker_pattern::pitch_scale), 0x10000u);
}

TEST_F(speaker_loader_test, damaged_chunks_give_minus_3_and_enter_nothing) {
    struct row {
        const char* label;
        i32 n, loop;
    };
    for (const row r :
         {row{"no steps", 0, 0}, row{"negative count", -2, 0}, row{"loop below 0", 4, -1}, row{"loop at the end", 4, 4},
          row{"loop past the end", 4, 9}, row{"steps past 32 bits", 0x40000000, 0}}) {
        SCOPED_TRACE(r.label);
        restart();
        seed_arena();
        // The loop index must lie from 0 to n - 1. In the last row 0x40000000 * 4 wraps to 0 in 32
        // bits, so a check of the byte size alone would let it pass.
        EXPECT_EQ(load(speaker_chunk({"bad", 0x10000, r.n, r.loop, {1, 2, 3, 4}})), static_cast<u32>(-3));
        EXPECT_EQ(mem_read32(sound_name_table::count), 0u);
        // A refusal has to come before the name is entered and the arena drawn on, or a bad file
        // would use up both.
        EXPECT_EQ(mem_read32(sound_arena::cursor), arena);
        EXPECT_EQ(entry_field(0, speaker_pattern::first_step), 0u);
    }
    std::string foreign = speaker_chunk({"x", 0x10000, 1, 0});
    foreign[0] = 'Z';
    EXPECT_EQ(load(foreign), static_cast<u32>(-3));
}

TEST_F(speaker_loader_test, without_arena_room_the_result_is_0_with_the_name_entered_and_the_entry_empty) {
    EXPECT_EQ(load(speaker_chunk({"beep", 0x10000, 4, 0})), 0u);
    EXPECT_EQ(mem_read32(sound_name_table::count), 1u);
    // No arena was seeded here. Result 0 therefore does not prove that there is a pattern to play;
    // first_step has to be looked at as well.
    EXPECT_EQ(entry_field(0, speaker_pattern::first_step), 0u);
    mem_write32(sound_name_table::count, sound_name_table::capacity);
    EXPECT_EQ(load(speaker_chunk({"new", 0x10000, 4, 0})), static_cast<u32>(-6));
}

TEST_F(speaker_loader_test, steps_cut_short_leave_the_entry_filled) {
    seed_arena();
    fill_guest_memory(0x99, arena, 16);
    std::string bytes = speaker_chunk({"cut", 0x10000, 4, 0});
    bytes.resize(52 + 6);
    EXPECT_EQ(load(bytes), 0u);
    EXPECT_EQ(entry_field(0, speaker_pattern::end), arena + 16);
    // 6 bytes give the first step whole and half of the second. The third, at arena + 8, keeps the
    // 0x99 fill although the end still counts 4 steps.
    EXPECT_EQ(mem_read32(arena), 0x10000u);
    EXPECT_EQ(mem_read32(arena + 8), 0x99999999u) << "what the arena held";
}

}  // namespace
