#pragma once
// rt_printf as link play calls it: the arguments pushed last first, then the
// format; the caller removes them again.
#include <initializer_list>

#include "host/core/recompiled.h"
#include "runtime/entries.h"

namespace krnx {
inline void link_printf(u32 format, std::initializer_list<u32> arguments, u32 caller) {
    for (auto it = arguments.end(); it != arguments.begin();) push32(*--it);
    push32(format);
    guest_call(rt_printf, caller);
    regs.esp += 4 * static_cast<u32>(arguments.size() + 1);
}
}  // namespace krnx
