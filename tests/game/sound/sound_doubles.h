#pragma once
// What the tests of game/sound share: the game fixture over the real CD-ROM
// extension, with a CD image made by genisoimage and two audio tracks made by
// sox and oggenc beside it.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/dos_fixtures.h"
#include "tests/support/fake_clock.h"
#include "tests/support/game_fixture.h"
#include "tests/support/ogg_fixtures.h"

// The disc: track 1 the data track (the image), track 2 KRANX1.OGG, track 3
// KRANX2.OGG.
struct cd_disc {
    std::unique_ptr<temp_folders> folders;
    u32 image_sectors = 0;
    u32 track_sectors[4] = {};  // by track number, audio tracks only
    std::string image() const { return folders->game + "/KRANX.ISO"; }
    std::string track_file(u32 track) const;
    // HSG start of a track and the lead-out, as the extension counts them.
    u32 track_start(u32 track) const;
    u32 leadout() const;
};
extern const tone_spec cd_track_tones[2];  // tracks 2 and 3

// The game fixture with drive D: on the image, the CD audio and DPMI memory
// as a run starts with them, and the fake clock.
class cd_fixture : public game_fixture {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // cd_init through its guest entry; its EAX.
    u32 init_player();

    static cd_disc disc;
};

// Reads a real-mode pointer (segment high, offset low) as a linear address.
u32 real_to_linear(u32 pointer);
