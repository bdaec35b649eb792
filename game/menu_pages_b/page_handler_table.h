#pragma once
// The page handlers' jump table in the game's code: 46 dwords, entry p - 1
// for page id p, each the guest address of a call site that calls one
// handler and leaves the dispatcher, or of the dispatcher's exit.
#include "host/core/types.h"

namespace page_handler_table {
constexpr u32 first = 0x416959, count = 46;
constexpr u32 at(u32 index) { return first + 4 * index; }
constexpr u32 first_call_site = 0x416a9e, call_site_step = 10, call_site_count = 27;
constexpr u32 call_site(u32 k) { return first_call_site + call_site_step * k; }
constexpr u32 call_length = 5;  // the call instruction at each site
constexpr u32 exit = 0x416ba7;
}  // namespace page_handler_table
