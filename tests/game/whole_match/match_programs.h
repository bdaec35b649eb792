#pragma once
// The whole-match scene's program table (match_programs.cpp): KRNX.EXE and
// ZUZI.EXE on records the scene fills in.
#include "host/core/programs.h"

extern program_record match_krnx_record;
extern program_record match_zuzi_record;
