#pragma once
// The music tests' disc (POSIX side: genisoimage, sox and oggenc make it):
// the real CD audio player over the real CD-ROM extension, and what the
// mixer puts into the sample ring.
#include <map>
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/support/fake_clock.h"
#include "tests/support/ogg_fixtures.h"

// A disc for the music: KRANX.ISO from genisoimage in the game folder, with
// further files by their path on the disc ("FMV/ZUZI.EXE"), and one audio
// track per tone, KRANX1.OGG (track 2) on, from sox and oggenc.
void make_music_cd(const std::string& game_folder, const std::vector<tone_spec>& tracks,
                   const std::map<std::string, std::string>& disc_files = {});
// The drives on the folders, the image opened, the host's devices, the fake
// clock and DPMI memory as a run starts, and the real player set up with
// cd_init; end_music_cd undoes it.
void start_music_cd(const std::string& game_folder, const std::string& save_folder);
void end_music_cd();
// Frames of `heard` that differ by more than 2 from sox's decoding of the
// file from frame `from` on, scaled by volume / 255.
u32 frames_unlike(const std::vector<i16>& heard, const std::string& ogg, u32 from, u32 volume);
