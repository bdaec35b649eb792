#pragma once
// The companion files of a picture landscape: level_file::name with its last
// three characters replaced.
#include "host/core/types.h"

namespace krnx {

// Replaces the last three characters of level_file::name with the extension
// string at `extension` (through rt_sprintf, the length found with a byte
// scan). EAX changed; the scan's ECX and EDI kept.
void replace_landscape_extension(u32 extension, u32 caller_address);

}  // namespace krnx
