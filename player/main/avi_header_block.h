#pragma once
// The open movie's headers as open_avi keeps them (the published AVI
// structures in their file layout).
#include "host/core/types.h"

namespace avi_header_block {
constexpr u32 avi_main_header = 0x4240d0;  // 56 bytes: the AVI main header
}  // namespace avi_header_block

// Fields of the AVI main header, as offsets.
namespace avi_main_header {
constexpr u32 dwTotalFrames = 16;  // u32, frames of the movie
}  // namespace avi_main_header
