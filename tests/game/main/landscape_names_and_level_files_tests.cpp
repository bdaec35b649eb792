// Random landscape names and the level picture files.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/link/link_play.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "host/dos/dos_int21.h"
#include "runtime/entries.h"
#include "tests/game/system/directory_entry.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"
#include "tests/support/runtime_doubles.h"

namespace {

using namespace krnx;
using level_file_test = game_fixture;

// random_range drawing from a script: EAX := the next value (lo when the
// script is out), or what `resolve` makes of it (draw n, scripted value);
// EDX := EAX - lo.
struct scripted_random {
    using resolver = std::function<u32(std::size_t, u32)>;
    explicit scripted_random(std::vector<u32> values, resolver resolve = {})
        : values(std::move(values)),
          resolve(std::move(resolve)),
          slot(random_range, 0, [this](const recorded_call& call) {
              u32 v = next < this->values.size() ? this->values[next] : call.registers.eax;
              if (this->resolve) v = this->resolve(next, v);
              ++next;
              regs.edx = v - call.registers.eax;
              regs.eax = v;
          }) {}
    std::vector<u32> values;
    resolver resolve;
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

// The level pick over a test game folder, with the real directory scan: the
// level directory LEVELS with three pictures, the sound bank folder SND with
// five banks, and two settings files in the folder itself. The other pages'
// patterns stand at their own addresses, as in the game's data.
class level_pick_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        map_drives(folders.game, folders.save);
        reset_dos();
        write_guest_string(level_file::search_pattern, "C:\\LEVELS\\*.PCX");
        write_guest_string(level_file::entry_format, "C:\\LEVELS\\%s.PCX");
        write_guest_string(menu_texts::bank_pattern, "C:\\SND\\*.BNK");
        write_guest_string(menu_texts::page_40_pattern, "C:\\*.CFG");
        mem_write32(menu_driver_words::quiet_flag, 1);
    }
    void TearDown() override {
        unmap_drives();
        game_fixture::TearDown();
    }
    void add_files(const std::string& folder, std::initializer_list<const char*> names) {
        make_folders(folders.game + "/" + folder);
        for (const char* name : names) write_file(folders.game + "/" + folder + "/" + name, "x");
    }
    void add_levels() { add_files("LEVELS", {"HILL.PCX", "ABCDEFGH.PCX", "DUNE.PCX"}); }
    void add_banks() { add_files("SND", {"SCENEA.BNK", "SCENEC.BNK", "SCENED.BNK", "SCENEE.BNK", "SCENEF.BNK"}); }
    void add_settings_files() { add_files(".", {"KRANX.CFG", "MINE.CFG"}); }
    void scan(u32 pattern) {
        regs.eax = pattern;
        ASSERT_TRUE(call_guest(scan_directory));
    }
    // One pick with the draws given (0 of 0..3 first, then the entry, or the
    // index `picked` has in the list at the time of the draw); the name it
    // left, "" when the flag is not set.
    std::string pick(std::vector<u32> draws, const char* picked = nullptr) {
        scripted_random random(std::move(draws),
                               [picked](std::size_t n, u32 v) { return n == 1 && picked ? index_of(picked) : v; });
        mem_write32(game_options_block::level_file_flag, 0);
        write_guest_string(level_file::name, "");
        const u32 scans = scan_runs.count();
        EXPECT_TRUE(call_guest(pick_random_level_file));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        last_draws = random.slot.calls();
        last_scans = scan_runs.count() - scans;
        return mem_read32(game_options_block::level_file_flag) != 0 ? read_guest_string(level_file::name) : "";
    }
    static u32 count() { return mem_read32(directory_names::directory_count); }
    static u32 index_of(const std::string& name) {
        for (u32 n = 0; n < count(); ++n)
            if (directory_entry_name(n) == name) return n;
        ADD_FAILURE() << name << " not in the list";
        return 0;
    }

    temp_folders folders;
    recording_double first{rt_find_first, 0, find_first_for_real};
    recording_double next{rt_find_next, 0, find_next_for_real};
    pass_through scan_runs{scan_directory};
    std::vector<recorded_call> last_draws;
    u32 last_scans = 0;
};

TEST_F(level_pick_test, demo_mode_picks_a_directory_entry_one_time_in_four) {
    add_levels();
    struct {
        const char* name;
        u32 demo, link;
        std::vector<u32> draws;
        u32 draws_made, scans;
        const char* picked;  // nullptr: no picture
    } cases[] = {
        {"outside demo mode: nothing drawn", 0, 0, {0, 1}, 0, 0, nullptr},
        {"link play", 1, 1, {0, 1}, 0, 0, nullptr},
        {"three times in four", 1, 0, {2}, 1, 0, nullptr},
        {"the first pick scans", 1, 0, {0, 0}, 2, 1, "HILL"},
        {"scanned once; 8 characters copied whole", 1, 0, {0, 0}, 2, 0, "ABCDEFGH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(menu_driver_words::quiet_flag, c.demo);
        mem_write32(link_play::link_play_on, c.link);
        const std::string picked = pick(c.draws, c.picked);
        EXPECT_EQ(last_draws.size(), c.draws_made);
        EXPECT_EQ(last_scans, c.scans);
        if (c.picked) {
            EXPECT_EQ(picked, std::string("C:\\LEVELS\\") + c.picked + ".PCX");
            EXPECT_EQ(last_draws[1].registers.edx, 2u) << "drawn over the three pictures";
        } else {
            EXPECT_EQ(mem_read32(game_options_block::level_file_flag), 0u);
            EXPECT_EQ(read_guest_string(level_file::name), "");
        }
    }
    ASSERT_GE(scan_runs.count(), 1u);
    EXPECT_EQ(scan_runs.calls()[0].registers.eax, level_file::search_pattern);
}

// Whatever scan filled the list last, the pick takes one of the level
// directory's pictures, drawn over their number; only a list of the level
// pattern's own (from an earlier pick, or the same pattern text at another
// address) is used as it stands.
TEST_F(level_pick_test, after_any_other_scan_the_pick_is_a_level_picture) {
    add_levels();
    add_banks();
    add_settings_files();
    // A test address for the level pattern's text written a second time.
    constexpr u32 another_address = 0x470000;
    struct {
        const char* name;
        u32 pattern;
        const char* text;  // written at `pattern` before the scan
        u32 scans;         // by the first pick after it
    } cases[] = {
        {"the sound banks (the sound page, the team editor, the file list's second kind)", menu_texts::bank_pattern,
         "C:\\SND\\*.BNK", 1},
        {"the file list page's first kind", menu_texts::page_40_pattern, "C:\\*.CFG", 1},
        {"the level pattern's own", level_file::search_pattern, "C:\\LEVELS\\*.PCX", 0},
        {"the level pattern's text at another address", another_address, "C:\\LEVELS\\*.PCX", 0},
        {"a pattern that finds nothing", another_address, "C:\\NONE\\*.*", 1},
    };
    const std::set<std::string> pictures = {"C:\\LEVELS\\HILL.PCX", "C:\\LEVELS\\ABCDEFGH.PCX", "C:\\LEVELS\\DUNE.PCX"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_guest_string(c.pattern, c.text);
        scan(c.pattern);
        for (u32 drawn : {2u, 1u, 0u}) {
            const std::string picked = pick({0, drawn});
            EXPECT_EQ(last_scans, drawn == 2 ? c.scans : 0u) << "no second scan";
            ASSERT_EQ(last_draws.size(), 2u);
            EXPECT_EQ(last_draws[1].registers.edx, 2u) << "drawn over the three pictures";
            EXPECT_EQ(count(), 3u);
            EXPECT_TRUE(pictures.count(picked)) << picked;
            EXPECT_EQ(picked, "C:\\LEVELS\\" + directory_entry_name(drawn) + ".PCX");
        }
    }
}

TEST_F(level_pick_test, an_empty_level_directory_leaves_the_round_a_generated_landscape) {
    add_banks();
    make_folders(folders.game + "/LEVELS");
    // A run's first pick, with nothing scanned before; and one after the banks'.
    for (bool banks_first : {false, true}) {
        SCOPED_TRACE(banks_first ? "after the banks' scan" : "first scan");
        if (banks_first) {
            scan(menu_texts::bank_pattern);
            ASSERT_EQ(count(), 5u);
        }
        EXPECT_EQ(pick({0, 0}), "");
        EXPECT_EQ(last_scans, 1u);
        EXPECT_EQ(last_draws.size(), 2u) << "the same draws as with files";
        EXPECT_EQ(count(), 0u);
        EXPECT_EQ(read_guest_string(level_file::name), "");
    }
    // An empty list is scanned for again at the next pick.
    EXPECT_EQ(pick({0, 0}), "");
    EXPECT_EQ(last_scans, 1u);
}

}  // namespace
