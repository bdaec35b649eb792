#pragma once
// Software interrupts, interrupt delivery and vectors.
#include "host/core/types.h"

// The guest address that stands for the host's default handler of vector v.
constexpr u32 default_handler_marker = 0xFFFFFE00u;
constexpr bool is_default_handler_marker(u32 address) { return (address & 0xFFFFFF00u) == default_handler_marker; }
// The return EIP of every interrupt frame the host builds.
constexpr u32 interrupt_return_marker = 0xFFFF0000u;

// Depth of delivered hardware interrupts and mouse-handler calls in progress;
// while above 0 the time slice returns at once.
extern i32 interrupt_depth;

// int n from recompiled code: the host's services first, then the program's vector.
void soft_int(u8 number);
// 1 when the host serves interrupt n itself.
int builtin_int(u8 number);
// Runs a guest handler as an interrupt: flags, CS and the return marker on the stack, IF = 0.
void deliver_int(u32 handler);
// The guest's iret, far return (removing n extra bytes), and far call of a saved vector.
void iret();
void far_return(u32 extra_bytes);
void call_indirect_int(u32 address);
// Passes the interrupt being delivered on to another handler, with the
// interrupt's own return frame at ESP, as if the interrupt had gone there: a
// guest handler runs and returns with its iret, a default-handler marker runs
// the host's default handler and the iret; then the delivery resumes after
// the handler that chained. Does not return.
[[noreturn]] void chain_interrupt(u32 handler);
void cli();
void sti();

u32 get_pm_vector(u8 vector);
u32 get_vector_or_marker(u8 vector);
u8 set_pm_vector(u8 vector, u32 address);

// Jump points in use; run_program keeps the count at its start and puts it
// back on either way out, so an exit from inside a handler leaves none behind.
u32 interrupt_jump_depth();
void set_interrupt_jump_depth(u32 depth);
