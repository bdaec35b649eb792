#pragma once
// The records of the two recompiled programs.
#include "host/core/programs.h"

extern const program_record krnx_program;
extern const program_record zuzi_program;
