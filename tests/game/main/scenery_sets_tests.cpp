// load_scenery_set, load_scenery_pair, load_scenery_extra and
// darken_work_palette over a game folder of synthetic files: the palette and
// fill picture come every time, the pair and the extra file only on a change,
// and the music fades out and back in around the loading.
#include <gtest/gtest.h>

#include "game/main/entries.h"
#include "game/system/entries.h"
#include "tests/game/main/main_doubles.h"

namespace {

// Loads scenery sets through the game's own routines and checks which file goes to which buffer,
// how the palette is changed and when the music stops and returns. SetUp builds the jump tables
// and the synthetic files, then hooks the loader, clock and CD player so that their calls land in
// one trace. load_set runs one set and returns its file loads. The numbers of the loaded pair and
// extra file stay in guest memory between calls, so the result of a load depends on those before
// it.
constexpr u32 set_number = 0x6254d0, set_loaded = 0x6254cc;
// The first two hold the numbers loaded last, which decide whether a pair or extra file is read
// again. The other two supply the numbers when the set is -1.
constexpr u32 pair_loaded = 0x45dd83, extra_loaded = 0x45dd7f, picture_pair = 0x45dd87, picture_extra = 0x45dd8b;
constexpr u32 work_palette = 0x6250b0, undimmed = 0x464f90, preview_countdown = 0x45dccb;
constexpr u32 pair_first = 0x5fc8b0, pair_second = 0x610cb0, extra = 0x533fb0, fill = 0x4da290;

// The game's jump tables, made up here: set s (index s + 1) reaches the cases
// in reverse order of their code, pair n the case after its own.
constexpr u32 set_cases[15] = {0x400bd1, 0x400bfd, 0x400c18, 0x400c4a, 0x400c7c, 0x400c9a, 0x400cb8, 0x400cd6,
                               0x400cf4, 0x400d12, 0x400d3a, 0x400d62, 0x400d8a, 0x400da8, 0x400dd0};
// Addresses in code order. SetUp stores them shifted by one, so pair 4 reaches the last case and
// pair 5 wraps round to the first.
constexpr u32 pair_cases[6] = {0x400a59, 0x400a77, 0x400a92, 0x400aad, 0x400ac8, 0x400ae3};

// The names of the files the test reaches (palette and fill of sets 2, 5, 11;
// pairs 4, 0, 1 through their cases; the three extra files).
constexpr u32 palette_files[] = {0x4502ab, 0x450241, 0x45016f};
constexpr u32 fill_files[] = {0x4502bd, 0x450253, 0x450181};
constexpr u32 pair_files[] = {0x4500dc, 0x4500ec, 0x450068, 0x45007a, 0x45008c, 0x45009c};
constexpr u32 extra_files[] = {0x4500fc, 0x450107, 0x450116};

// A palette whose entry i is (i, i, 255 - i, i / 2 + 1) and so never black.
std::string palette_bytes() {
    std::string p(1024, '\0');
    for (u32 i = 0; i < 256; ++i) {
        // Setting the low bit keeps the first byte non-zero even in entry 0, which makes the later
        // blacking of that entry visible.
        p[4 * i] = static_cast<char>(i | 1);
        p[4 * i + 1] = static_cast<char>(i);
        p[4 * i + 2] = static_cast<char>(255 - i);
        p[4 * i + 3] = static_cast<char>(i / 2 + 1);
    }
    return p;
}

class scenery_sets_test : public game_folder_test {
protected:
    void SetUp() override {
        game_folder_test::SetUp();
        // Index 0 belongs to set -1 and index 14 to set 13. Set 2 sits at index 3 and so gets
        // set_cases[11], 0x400d62.
        for (u32 i = 0; i < 15; ++i) mem_write32(0x400b58 + 4 * i, set_cases[14 - i]);
        for (u32 n = 0; n < 6; ++n) mem_write32(0x400a20 + 4 * n, pair_cases[(n + 1) % 6]);
        for (u32 name : palette_files) add_file(name, palette_bytes());
        for (const auto* list : {&fill_files, &extra_files})
            for (u32 name : *list) add_file(name, "contents of " + file_name(name));
        for (u32 name : pair_files) add_file(name, "contents of " + file_name(name));
        // All ones matches neither a real pair nor a real extra number, so the first set loads
        // both.
        mem_write32(pair_loaded, 0xFFFFFFFFu);
        mem_write32(extra_loaded, 0xFFFFFFFFu);
        start_real_cd_player();
        watch_load_file(trace, loads);
        watch_clock_freeze(trace, clock);
        watch_real_cd_player(trace, cd);
        trace.watch(krnx::wait_retrace, "wait_retrace");
    }

    // Clears the load list first, so the result covers this call alone. The trace is not cleared
    // and its counts add up over several calls. The set number must be stored as loaded even when
    // it is out of range.
    std::vector<file_load> load_set(i32 set) {
        loads.clear();
        mem_write32(set_number, static_cast<u32>(set));
        EXPECT_TRUE(call_guest(krnx::load_scenery_set));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_edi}));
        EXPECT_EQ(mem_read32(set_loaded), static_cast<u32>(set));
        return loads;
    }

    call_trace trace;
    std::vector<file_load> loads;
    clock_freeze_model clock;
    cd_player_model cd;
};

TEST_F(scenery_sets_test, a_sequence_of_sets_reloads_the_pair_and_extra_only_on_a_change) {
    set_drive_volume(cd, 200);
    using L = std::vector<file_load>;
    EXPECT_EQ(load_set(2), (L{{0x4502ab, work_palette},
                              {0x4502bd, fill},
                              {0x4500dc, pair_first},
                              {0x4500ec, pair_second},
                              {0x4500fc, extra}}));
    EXPECT_EQ(read_guest_string(pair_first), "contents of " + file_name(0x4500dc));
    EXPECT_EQ(read_guest_string(extra), "contents of " + file_name(0x4500fc));
    EXPECT_EQ(load_set(2), (L{{0x4502ab, work_palette}, {0x4502bd, fill}}));
    // Set 5 changes the pair but not the extra file, so four files are read and the extra buffer
    // keeps what set 2 put there.
    EXPECT_EQ(load_set(5),
              (L{{0x450241, work_palette}, {0x450253, fill}, {0x450068, pair_first}, {0x45007a, pair_second}}));
    EXPECT_EQ(load_set(11), (L{{0x45016f, work_palette},
                               {0x450181, fill},
                               {0x45008c, pair_first},
                               {0x45009c, pair_second},
                               {0x450107, extra}}));
    EXPECT_EQ(read_guest_string(fill), "contents of " + file_name(0x450181));
    // A level picture without a pair: the pair stays, its extra number applies.
    mem_write32(picture_pair, 0x8888);
    mem_write32(picture_extra, 2);
    // Set -1 reads neither palette nor fill picture. The pair number 0x8888 leaves pair 1 loaded,
    // and the extra number 2 differs from the one in place, so a single file is read.
    EXPECT_EQ(load_set(-1), (L{{0x450116, extra}}));
    EXPECT_EQ(mem_read32(pair_loaded), 1u);
    mem_write32(picture_pair, 4);
    // The extra number is still 2 and already loaded, so this time the pair alone is read.
    EXPECT_EQ(load_set(-1), (L{{0x4500dc, pair_first}, {0x4500ec, pair_second}}));
    // A number outside -1..13 loads nothing.
    EXPECT_EQ(load_set(14), L{});
    EXPECT_EQ(load_set(-2), L{});

    // Every load: entry 0 black, the music faded out, paused, resumed and faded
    // back in.
    EXPECT_EQ(mem_read32(work_palette), 0u);
    // Entry 1 is the bytes 1, 1, 254, 1, which read as a little-endian dword give 0x01FE0101. It
    // shows that blacking stops after entry 0.
    EXPECT_EQ(mem_read32(work_palette + 4), 0x01FE0101u);
    // Eight calls of load_set were made above, and the two with numbers out of range count too:
    // the music is paused and resumed even when no file is read.
    EXPECT_EQ(trace.count("cd_pause"), 8u);
    EXPECT_EQ(trace.count("cd_resume"), 8u);
    EXPECT_EQ(cd.volume, 200u);
    EXPECT_FALSE(cd.paused);
    EXPECT_TRUE(clock.stack.empty());
    EXPECT_EQ(clock.unbalanced_resumes, 0u);
}

TEST_F(scenery_sets_test, the_music_is_faded_out_before_loading_and_in_after) {
    set_drive_volume(cd, 24);
    load_set(5);
    std::vector<std::string> order;
    // The retrace waits are left out because they only pace the fades and would bury the order of
    // the other calls.
    for (const std::string& name : trace.names())
        if (name != "wait_retrace") order.push_back(name);
    // The volume goes down before the pause and comes up after the resume, in four steps each way
    // for a volume of 24. The freezes nest, and both are released before the first file is read.
    // Five files follow because nothing was loaded before: palette, fill picture, two of the pair
    // and the extra.
    EXPECT_EQ(order,
              (std::vector<std::string>{
                  "freeze_game_clock", "cd_get_volume", "freeze_game_clock", "cd_set_volume",    "cd_set_volume",
                  "cd_set_volume",     "cd_set_volume", "resume_game_clock", "cd_pause",         "resume_game_clock",
                  "load_file",         "load_file",     "load_file",         "load_file",        "load_file",
                  "freeze_game_clock", "cd_resume",     "freeze_game_clock", "cd_set_volume",    "cd_set_volume",
                  "cd_set_volume",     "cd_set_volume", "resume_game_clock", "resume_game_clock"}));
}

TEST_F(scenery_sets_test, after_the_first_film_the_music_of_entry_16_fades_in_from_silence) {
    recording_double& music = trace.watch(krnx::play_music, "play_music");
    // With this flag set the music is started anew through play_music instead of cd_resume, and
    // the load clears the flag again.
    mem_write32(0x45dd3b, 1);
    mem_write32(0x4619cc, 4);  // music volume setting: 4 x 255 / 10 = 102
    set_drive_volume(cd, 0);
    load_set(2);
    ASSERT_EQ(music.count(), 1u);
    EXPECT_EQ(music.calls()[0].registers.eax, 16u);
    EXPECT_EQ(music.calls()[0].registers.edx, 0u);
    EXPECT_EQ(mem_read32(0x45dd3b), 0u);
    EXPECT_EQ(trace.count("cd_resume"), 0u);
    // The stepped fade ends at 96, a little under the 102 worked out from the setting.
    EXPECT_EQ(cd.volume, 96u);
}

TEST_F(scenery_sets_test, during_the_preview_the_palette_is_kept_and_darkened) {
    // A non-zero countdown makes the load keep a full copy of the palette at undimmed before it
    // darkens the work palette.
    mem_write32(preview_countdown, 1);
    load_set(11);
    const std::string full = palette_bytes();
    for (u32 i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        for (u32 c = 1; c < 4; ++c) {
            // Entry 0 is expected as zero in the copy too, so the blacking comes before the copy
            // is taken.
            const u8 value = i == 0 ? 0 : static_cast<u8>(full[4 * i + c]);
            EXPECT_EQ(mem_read8(undimmed + 4 * i + c), value);
            EXPECT_EQ(mem_read8(work_palette + 4 * i + c), i < 176 ? value * 192 / 256 : value);
        }
        // Darkening clears the first byte of the entries it scales, while entries from 176 on keep
        // theirs.
        EXPECT_EQ(mem_read8(work_palette + 4 * i), i < 176 ? 0 : static_cast<u8>(full[4 * i]));
    }
    EXPECT_EQ(mem_read32(undimmed), 0u);
}

TEST_F(scenery_sets_test, an_out_of_range_pair_or_extra_number_is_still_stored_as_loaded) {
    // 6 goes first because SetUp already stored all ones as loaded; by the time all ones is tried,
    // the stored number is 6. For the extra file n + 10 gives 16 and then, by unsigned
    // wrap-around, 9.
    for (u32 n : {6u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(n);
        loads.clear();
        regs.eax = n;
        ASSERT_TRUE(call_guest(krnx::load_scenery_pair));
        EXPECT_TRUE(preserved({reg_ebx, reg_edx}));
        EXPECT_EQ(mem_read32(pair_loaded), n);
        regs.eax = n + 10;
        ASSERT_TRUE(call_guest(krnx::load_scenery_extra));
        EXPECT_TRUE(preserved({reg_ebx, reg_edx}));
        EXPECT_EQ(mem_read32(extra_loaded), n + 10);
        EXPECT_TRUE(loads.empty());
    }
    // A real pair must still load after the bad numbers: the stored one is all ones, so pair 0
    // counts as a change.
    regs.eax = 0;
    ASSERT_TRUE(call_guest(krnx::load_scenery_pair));
    EXPECT_EQ(loads, (std::vector<file_load>{{0x450068, pair_first}, {0x45007a, pair_second}}));
}

TEST_F(scenery_sets_test, darkening_scales_the_first_176_entries_to_three_quarters) {
    const u8 entries[][4] = {{9, 255, 128, 1}, {0, 4, 3, 2}, {7, 100, 200, 0}};
    for (u32 i = 0; i < 256; ++i) write_guest_bytes(work_palette + 4 * i, entries[i % 3], 4);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(krnx::darken_work_palette));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi}));
    // Each value is multiplied by 192 / 256 and rounded down: 255 gives 191, 3 gives 2 and 1 gives
    // 0. The first byte becomes 0 whatever it was.
    const u8 darkened[][4] = {{0, 191, 96, 0}, {0, 3, 2, 1}, {0, 75, 150, 0}};
    for (u32 i = 0; i < 256; ++i)
        EXPECT_EQ(read_guest_bytes(work_palette + 4 * i, 4),
                  std::vector<u8>(i < 176 ? darkened[i % 3] : entries[i % 3],
                                  (i < 176 ? darkened[i % 3] : entries[i % 3]) + 4))
            << i;
    // Allowed writes are the 704 bytes of the 176 darkened entries and the 16 bytes of stack just
    // below ESP, so a loop running one entry too far would show up here.
    EXPECT_EQ(snapshot.writes_outside({{work_palette, 176 * 4}, {regs.esp - 16, 16}}), "");
}

}  // namespace
