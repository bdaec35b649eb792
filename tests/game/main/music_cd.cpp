/*
 * Prepares a disc image with audio tracks, starts the CD player on it and compares recorded sound
 * with the decoded tracks. The files must be made before start_music_cd opens the image, and
 * end_music_cd closes the run.
 */
#include "tests/game/main/music_cd.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/sound/entries.h"
#include "host/core/memory_pools.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/game_fixture.h"
#include "tests/support/iso_fixtures.h"

void make_music_cd(const std::string& game_folder, const std::vector<tone_spec>& tracks,
                   const std::map<std::string, std::string>& disc_files) {
    const std::string tree = game_folder + "/disc-tree";
    make_folders(tree + "/FMV");
    write_file(tree + "/FMV/README.TXT", "films");
    for (const auto& [path, bytes] : disc_files) write_file(tree + "/" + path, bytes);
    make_iso_genisoimage(tree, game_folder + "/KRANX.ISO");
    // Index 0 becomes KRANX1.OGG, so file numbers run one ahead of the vector's.
    for (std::size_t i = 0; i < tracks.size(); ++i)
        make_tone_ogg(game_folder + "/KRANX" + std::to_string(i + 1) + ".OGG", tracks[i]);
}

// A failed ASSERT leaves only this function, so the caller carries on unless it checks for a fatal
// failure itself.
void start_music_cd(const std::string& game_folder, const std::string& save_folder) {
    ASSERT_TRUE(start_program_run(game_folder, save_folder, game_folder + "/KRANX.ISO"));
    dpmi_memory_init();
    ASSERT_TRUE(call_guest(krnx::cd_init));
    ASSERT_EQ(regs.eax, 1u) << "the player finds no CD drive";
}

void end_music_cd() { end_program_run(); }

u32 frames_unlike(const std::vector<i16>& heard, const std::string& ogg, u32 from, u32 volume) {
    const std::vector<i16> ref = sox_decode(ogg);
    u32 off = 0;
    for (std::size_t i = 0; 2 * i + 1 < heard.size(); ++i) {
        // Samples are interleaved left and right: with from = 10, heard frame 0 is compared with
        // samples 20 and 21. Beyond the end of the decoded file silence is expected.
        const std::size_t r = 2 * (from + i);
        const i32 left = r + 1 < ref.size() ? ref[r] * static_cast<i32>(volume) / 255 : 0;
        const i32 right = r + 1 < ref.size() ? ref[r + 1] * static_cast<i32>(volume) / 255 : 0;
        if (std::abs(heard[2 * i] - left) > 2 || std::abs(heard[2 * i + 1] - right) > 2) ++off;
    }
    return off;
}
