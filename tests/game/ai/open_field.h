#pragma once
// The computer player's worst case for a search: an open field with solid
// ground from ground_row down, the shooter (creature 0, level 0) in the
// middle and 12 enemies spread across the field, every tool unlimited,
// gravity 40 and wind 12, the shot's start just above the shooter. The
// code-image bounds are planted with large values and the level records
// with the game's spacing steps. Shared by the tests and the benchmarks.
#include "host/core/types.h"

namespace ai_test {

constexpr i32 open_field_ground_row = 350;

void plant_open_field();

}  // namespace ai_test
