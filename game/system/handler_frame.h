#pragma once
// The frame both game interrupt handlers (timer_isr, keyboard_isr) build on
// the guest stack on entry. EBP points at its lowest dword while the handler
// runs, and rt_chain_interrupt finds the interrupted registers through EBP,
// so the layout is binding. Offsets from EBP, one u32 each; the selectors
// zero-extended.
#include "host/core/types.h"

namespace handler_frame {
constexpr u32 gs = 0x00, fs = 0x04, es = 0x08, ds = 0x0c;
// The order of pushad, EDI lowest; esp is the value ESP had before the pushes.
constexpr u32 edi = 0x10, esi = 0x14, ebp = 0x18, esp = 0x1c, ebx = 0x20, edx = 0x24, ecx = 0x28, eax = 0x2c;
// The interrupt's own return frame.
constexpr u32 eip = 0x30, cs = 0x34, eflags = 0x38;
constexpr u32 size = 0x30;  // the bytes the prologue pushes
}  // namespace handler_frame

// The shared entry and exit sequences. handler_prologue pushes the general
// registers (pushad order) and DS, ES, FS, GS, sets EBP to the frame, clears
// DF and calls rt_load_data_segment with the handler's address as the return
// address; handler_epilogue pops them back (the selectors through the
// segment-load service, the saved ESP skipped) and returns from the interrupt.
namespace krnx {
void handler_prologue(u32 handler_address);
void handler_epilogue();
}  // namespace krnx
