// The program table of test programs that run no recompiled program; a test
// program with programs of its own defines the table itself, and this one then
// stays out of the link.
#include "host/core/programs.h"

const dos_program_row dos_program_table[] = {{"", nullptr}};
const u32 dos_program_count = 0;
