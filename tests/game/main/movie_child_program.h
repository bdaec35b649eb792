#pragma once
// The programs of the movie test: KRNX.EXE's record with the real entry
// table, and in place of the video player a synthetic child registered as
// D:\FMV\ZUZI.EXE (the player's layout: the real start-up at the player's
// entry, a test main at 0x400690). The child copies its command tail from
// its PSP into guest memory at `movie_child_tail` (below 1 MB, so it comes
// back to the parent) and notes what it finds of its parent.
#include <string>
#include <vector>

#include "host/core/programs.h"

extern program_record movie_child_program;
extern char movie_child_sha1[41];

// Count byte, characters and CR, as the PSP holds them.
constexpr u32 movie_child_tail = 0x90000;

// What the child saw while it ran.
struct movie_child_observation {
    u32 runs = 0;
    u32 parent_timer_vector = 1, parent_keyboard_vector = 1;  // the parent's protected-mode vectors 8 and 9
    bool cd_busy = true;
    u32 lit_page_bytes = 1;              // bytes of the four mode-X pages that are not black
    std::vector<std::string> arguments;  // argv, argv[0] first
};
extern movie_child_observation movie_child_seen;

// The child's LE file: a code object and a data object over 0x3F0000-0x480000.
std::vector<unsigned char> build_movie_child_file();
