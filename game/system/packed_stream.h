#pragma once
// A look over a packed image before it is unpacked: whether its stream
// yields the header's unpacked size before the image's own bytes end (a
// file cut short, or a header claiming more than its data holds, does not).
// Tokens are read as the unpacker reads them, back references masked the
// same way; nothing is written.
#include "host/core/types.h"

namespace krnx {
// `image`: the packed image (header first), `image_bytes` long.
bool packed_stream_complete(u32 image, u32 image_bytes);
}  // namespace krnx
