#pragma once
// The frame the game interrupt handlers (timer_isr, keyboard_isr, sb_isr) build on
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
// address; pop_handler_frame pops them back from ESP (the selectors through
// the segment-load service, the saved ESP skipped), and handler_epilogue does
// that and returns from the interrupt.
namespace krnx {
void handler_prologue(u32 handler_address);
void pop_handler_frame();
void handler_epilogue();

// The vector hooks of both handlers (far pointers in timer_state):
// rt_get_interrupt_vector of `vector` into `previous`, then
// rt_set_interrupt_vector to `handler`; and rt_set_interrupt_vector back to
// `previous`. EAX, EBX, ECX and EDX changed.
void hook_interrupt_vector(u32 vector, u32 handler, u32 previous, u32 caller_address);
void restore_interrupt_vector(u32 vector, u32 previous, u32 caller_address);
}  // namespace krnx
