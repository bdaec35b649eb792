// The program table of the whole-match scene: the copy's two programs under
// the real entry tables, their records filled in by the scene from the
// copy's digests.
#include "tests/game/whole_match/match_programs.h"

program_record match_krnx_record = {};
program_record match_zuzi_record = {};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\KRNX.EXE", &match_krnx_record},
    {"D:\\FMV\\ZUZI.EXE", &match_zuzi_record},
};
const u32 dos_program_count = sizeof dos_program_table / sizeof dos_program_table[0];
