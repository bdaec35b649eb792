// Random landscape names and the level picture files.
#include <string>
#include <vector>

#include "game/link/link_play.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
using level_file_test = game_fixture;

// random_range drawing from a script: EAX := the next value (lo when the
// script is out), EDX := EAX - lo.
struct scripted_random {
    explicit scripted_random(std::vector<u32> values)
        : values(std::move(values)), slot(random_range, 0, [this](const recorded_call& call) {
              const u32 v = next < this->values.size() ? this->values[next] : call.registers.eax;
              ++next;
              regs.edx = v - call.registers.eax;
              regs.eax = v;
          }) {}
    std::vector<u32> values;
    std::size_t next = 0;
    recording_double slot;
};

TEST_F(level_file_test, random_names_have_5_to_10_digits_from_11_draws) {
    for (u32 dropped : {0u, 5u, 2u}) {
        scripted_random random({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, dropped});
        write_guest_string(landscape_name::first, "XXXXXXXXXXXXX");
        ASSERT_TRUE(call_guest(random_landscape_name));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(random.slot.count(), 11u);
        EXPECT_EQ(random.slot.calls()[0].registers.edx, 9u);
        EXPECT_EQ(random.slot.calls()[10].registers.edx, 5u);
        const std::string digits = std::string("1234567890").substr(0, 10 - dropped);
        EXPECT_EQ(read_guest_string(landscape_name::first), digits);
        EXPECT_EQ(read_guest_bytes(landscape_name::first + 10 - dropped + 1, 3 + dropped),
                  std::vector<u8>(3 + dropped, ' '));
    }
}

TEST_F(level_file_test, check_level_file_builds_the_name_and_tests_it_only_without_link_play) {
    write_guest_string(level_file::name_format, "LEVELS\\%s");
    write_guest_string(level_file::suffix, ".PCX");
    write_guest_string(0x470000, "HILL");
    struct {
        u32 link, exists, flag_before, flag_after, tests;
    } cases[] = {{0, 1, 0, 1, 1}, {0, 0, 0, 0, 1}, {1, 1, 0, 0, 0}, {0, 0, 1, 1, 1}};
    for (const auto& c : cases) {
        recording_double exists(data_file_exists, 0, [&](const recorded_call& call) {
            EXPECT_EQ(read_guest_string(call.registers.eax), "LEVELS\\HILL.PCX");
            regs.eax = c.exists;
        });
        mem_write32(link_play::link_play_on, c.link);
        mem_write32(game_options_block::level_file_flag, c.flag_before);
        regs.eax = 0x470000;
        ASSERT_TRUE(call_guest(check_level_file));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(read_guest_string(level_file::name), "LEVELS\\HILL.PCX");
        EXPECT_EQ(mem_read32(game_options_block::level_file_flag), c.flag_after);
        EXPECT_EQ(exists.count(), c.tests);
    }
}

TEST_F(level_file_test, demo_mode_picks_a_directory_entry_one_time_in_four) {
    write_guest_string(level_file::entry_format, "LEVELS\\%s.PCX");
    write_guest_bytes(directory_names::at(0), "ABCDEFGH", 8);
    write_guest_bytes(directory_names::at(1), "HILL    ", 8);
    recording_double scan(scan_directory, 0,
                          [](const recorded_call&) { mem_write32(directory_names::directory_count, 2); });
    struct {
        u32 demo, link;
        std::vector<u32> draws;
        u32 draws_made, scans;
        std::string name;
    } cases[] = {
        {0, 0, {0, 1}, 0, 0, ""},  // outside demo mode: nothing drawn
        {1, 1, {0, 1}, 0, 0, ""},  // link play
        {1, 0, {2}, 1, 0, ""},     // three times in four
        {1, 0, {0, 1}, 2, 1, "LEVELS\\HILL.PCX"},
        {1, 0, {0, 0}, 2, 0, "LEVELS\\ABCDEFGH.PCX"},  // scanned once; 8
                                                       // characters copied whole
    };
    for (const auto& c : cases) {
        scripted_random random(c.draws);
        const u32 scans = scan.count();
        mem_write32(menu_driver_words::quiet_flag, c.demo);
        mem_write32(link_play::link_play_on, c.link);
        mem_write32(game_options_block::level_file_flag, 0);
        write_guest_string(level_file::name, "");
        ASSERT_TRUE(call_guest(pick_random_level_file));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(random.slot.count(), c.draws_made) << c.name;
        EXPECT_EQ(scan.count() - scans, c.scans) << c.name;
        EXPECT_EQ(read_guest_string(level_file::name), c.name);
        EXPECT_EQ(mem_read32(game_options_block::level_file_flag), c.name.empty() ? 0u : 1u) << c.name;
    }
    EXPECT_EQ(scan.calls()[0].registers.eax, level_file::search_pattern);
}

TEST_F(level_file_test, an_empty_level_directory_leaves_the_round_a_generated_landscape) {
    recording_double scan(scan_directory);
    scripted_random random({0, 0});
    mem_write32(menu_driver_words::quiet_flag, 1);
    write_guest_string(level_file::name, "");
    ASSERT_TRUE(call_guest(pick_random_level_file));
    EXPECT_EQ(scan.count(), 1u);
    EXPECT_EQ(random.slot.count(), 2u) << "the same draws as with files";
    EXPECT_EQ(mem_read32(game_options_block::level_file_flag), 0u);
    EXPECT_EQ(read_guest_string(level_file::name), "");
}

}  // namespace
