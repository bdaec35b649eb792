#pragma once
// What the start-up hands to the game thread.
#include "host/core/types.h"

struct launch_configuration {
    char game_folder[1024];  // UTF-8, "/" separators; empty when the built-in game files are used
    char save_folder[1024];
    char start_command[512];  // a DOS command line, or empty
    u32 no_intro;
    u32 log_level;
};

// The body of the game thread: prepares the host, runs the intros and the game.
u32 game_main(const launch_configuration& configuration);
