/*
 * Builds a small disc once per test suite, a data image and two OGG tone tracks in temporary
 * folders, and works out where its tracks start. Each test then starts a program run on those
 * files and ends it again.
 */
#include "tests/game/sound/sound_doubles.h"

#include <filesystem>

#include "game/sound/entries.h"
#include "host/core/memory_pools.h"
#include "host/dos/cd_audio.h"
#include "tests/support/fake_clock.h"
#if !defined(_WIN32)
#include "tests/support/iso_fixtures.h"
#endif

// Segment times 16 plus offset: 12340005h gives 12345h.
u32 real_to_linear(u32 pointer) { return (pointer >> 16) * 16 + (pointer & 0xFFFF); }

// The CD fixture needs the POSIX tools (genisoimage, sox, oggenc).
#if !defined(_WIN32)
const tone_spec cd_track_tones[2] = {
    {44100, 2, 440, 660, 0.5},     // one second: 75 sectors
    {588 * 30, 1, 1000, 0, 0.25},  // 30 sectors
};

cd_disc cd_fixture::disc;

// Audio starts at track 2, which is therefore KRANX1.OGG.
std::string cd_disc::track_file(u32 track) const {
    return folders->game + "/KRANX" + std::to_string(track - 1) + ".OGG";
}

// Track 2 starts right after the image, and track 3 a further track_sectors[2] on. Passing 4 gives
// the end of the disc.
u32 cd_disc::track_start(u32 track) const {
    u32 start = image_sectors;
    for (u32 t = 2; t < track; ++t) start += track_sectors[t];
    return start;
}

u32 cd_disc::leadout() const { return track_start(4); }

void cd_fixture::SetUpTestSuite() {
    disc.folders = std::make_unique<temp_folders>();
    const std::string tree = disc.folders->root + "/disc";
    make_folders(tree + "/DATA");
    write_file(tree + "/DATA/README.TXT", "the data track of the test disc");
    make_iso_genisoimage(tree, disc.image());
    disc.image_sectors = static_cast<u32>(std::filesystem::file_size(disc.image()) / 2048);
    for (u32 t = 2; t <= 3; ++t) {
        make_tone_ogg(disc.track_file(t), cd_track_tones[t - 2]);
        // A sector holds 588 samples, and adding 587 rounds a partial one up.
        disc.track_sectors[t] = static_cast<u32>((soxi_samples(disc.track_file(t)) + 587) / 588);
    }
}

void cd_fixture::TearDownTestSuite() { disc.folders.reset(); }

void cd_fixture::SetUp() {
    game_fixture::SetUp();
    ASSERT_TRUE(start_program_run(disc.folders->game, disc.folders->save, disc.image()));
    dpmi_memory_init();
}

void cd_fixture::TearDown() {
    end_program_run();
    game_fixture::TearDown();
}

u32 cd_fixture::init_player() {
    EXPECT_TRUE(call_guest(krnx::cd_init));
    return regs.eax;
}
#endif
