#pragma once
// The disc of the sound scene: a data track with a text file and, in the
// video player's place, FMV/ZUZI.EXE: the film between rounds, a child
// program whose one function takes every block of DOS memory it can get and
// fills it. KRANX1.OGG beside the image is its first audio track, a 250-Hz
// tone. The Windows side gets the image and the track made before the run.
#include <string>
#include <vector>

#include "host/core/programs.h"
#include "host/core/types.h"
#include "tests/support/ogg_fixtures.h"

extern const tone_spec scene_cd_tone;
// The audio tracks beside the image: KRANX1.OGG, scene_cd_tone.
extern const disc_track scene_disc_tracks[1];

constexpr u8 film_child_fill = 0xCC;
// What the film's child saw and did.
struct film_child_run {
    u32 blocks = 0, bytes = 0;
    u32 extended_blocks = 0;  // of its own extended pool when it started
    u32 marker_seen = 0;      // the dword at marker_address when it started
    u32 marker_address = 0;
};
extern film_child_run film_child;

// The LE file of FMV/ZUZI.EXE and its record (its digest, its one entry).
std::vector<u8> film_child_file();
const program_record& film_child_record();

// The disc's folder tree.
void write_scene_disc_tree(const std::string& tree);
