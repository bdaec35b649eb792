#pragma once
// Helpers the menu routines share.
#include "host/core/types.h"

namespace krnx {

// The length of a zero-terminated text by repne scasb with ECX = -1 and AL =
// 0, as the menu routines find it (EDI, ECX and the low byte of EAX changed).
u32 menu_text_length(u32 text);

}  // namespace krnx
