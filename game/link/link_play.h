#pragma once
// The link-play flag: non-zero while link play is on.
#include "host/core/types.h"

namespace link_play {
constexpr u32 flag = 0x4627f8;  // i32
}
