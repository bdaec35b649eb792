#pragma once
// The text of the team tallies reset page (page 8).
#include "host/core/types.h"

namespace team_tallies_reset_page {
constexpr u32 title = 0x45177b;  // centred on row 78 above the two answers
}  // namespace team_tallies_reset_page
