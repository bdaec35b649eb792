#pragma once
// The programs the intro tests run: D:\FMV\ZUZI.EXE on the record the test
// fills in from player_image_record(), and C:\BIN\KRNX.EXE as a test
// program that only counts its runs and ends with status 0.
#include <vector>

#include "host/core/programs.h"

extern program_record intro_player_record;
extern u32 game_double_runs;

// The test program's LE file; its digest becomes its record's.
std::vector<u8> build_game_double();
