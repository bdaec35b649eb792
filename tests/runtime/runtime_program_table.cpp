// The program table of the run-time library's run tests: RTMAIN.EXE in the
// game folder's BIN (also as the game, for the game thread's body), RTCHILD.EXE
// in FMV on the CD image and, for the PATH search, at the root of C:.
#include "tests/runtime/runtime_test_programs.h"

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\RTMAIN.EXE", &rt_parent_program},
    {"C:\\BIN\\KRNX.EXE", &rt_parent_program},
    {"D:\\FMV\\RTCHILD.EXE", &rt_child_program},
    {"C:\\RTCHILD.EXE", &rt_child_program},
};
const u32 dos_program_count = sizeof dos_program_table / sizeof dos_program_table[0];
