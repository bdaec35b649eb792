// Small services of link play: the time of day in hundredths and in seconds,
// the 50-tick link deadline, and real-mode interrupts through DPMI 0300h.
#include "game/link/entries.h"
#include "game/link/link_timeout.h"
#include "game/system/timer_state.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"
#include "runtime/rt_register_pack.h"
#include "runtime/rt_segment_block.h"

namespace krnx {

namespace {
namespace lt = link_timeout;
namespace rp = rt_register_pack;

constexpr u32 time_record_size = 4;  // hour, minute, second, hundredths
constexpr u32 segment_block_at = rp::size, call_frame_size = rp::size + rt_segment_block::size;
constexpr u32 simulate_real_mode_interrupt = 0x0300;

// rt_get_time_of_day into a record on the stack; EAX = the weighted sum of its
// four bytes. EBX and EDX kept.
void time_of_day(u32 hour, u32 minute, u32 second, u32 hundredth, u32 caller_address) {
    push_registers({ebx, edx});
    regs.esp -= time_record_size;
    regs.eax = regs.esp;
    guest_call(rt_get_time_of_day, caller_address);
    regs.eax = mem_read8(regs.esp) * hour + mem_read8(regs.esp + 1) * minute + mem_read8(regs.esp + 2) * second +
               mem_read8(regs.esp + 3) * hundredth;
    regs.esp += time_record_size;
    pop_registers({ebx, edx});
}
}  // namespace

// 0x42d566. EAX = hundredths of a second since midnight. EBX, EDX kept.
// Callee: rt_get_time_of_day.
GUEST_FUNCTION(time_of_day_hundredths) {
    time_of_day(360000, 6000, 100, 1, time_of_day_hundredths_address);
    guest_return();
}

// 0x42d526. EAX = seconds since midnight. EBX, EDX kept. No caller.
// Callee: rt_get_time_of_day.
GUEST_FUNCTION(time_of_day_seconds) {
    time_of_day(3600, 60, 1, 0, time_of_day_seconds_address);
    guest_return();
}

// 0x42d4d3. EDX = the deadline found. An unarmed deadline is armed 50 ticks
// ahead of the game clock (EAX = the new deadline); an armed one that the
// clock has reached (signed) sets link_timed_out.
GUEST_FUNCTION(link_timeout_poll) {
    // 1.
    regs.edx = mem_read32(lt::link_timeout_deadline);
    if (regs.edx == 0) {
        // 2.
        regs.eax = mem_read32(timer_state::game_clock) + lt::ticks;
        mem_write32(lt::link_timeout_deadline, regs.eax);
    } else if (static_cast<i32>(regs.edx) <= static_cast<i32>(mem_read32(timer_state::game_clock)) &&
               mem_read32(lt::link_timed_out) == 0) {
        // 3.
        mem_write32(lt::link_timed_out, 1);
    }
    guest_return();
}

// 0x42d509. The deadline disarmed and link_timed_out cleared. Every
// register kept.
GUEST_FUNCTION(reset_link_timeout) {
    push_registers({ebx, edx});
    mem_write32(lt::link_timeout_deadline, 0);
    if (mem_read32(lt::link_timed_out) != 0) mem_write32(lt::link_timed_out, 0);
    pop_registers({ebx, edx});
    guest_return();
}

// 0x42d5b0. EAX = real-mode interrupt, EDX = DPMI real-mode call structure:
// int 31h function 0300h through rt_call_interrupt_all with BL = the number,
// CX = 0 and ES:EDI = the structure, which comes back with the real-mode
// registers. EBX, ECX, ESI kept; EDX changed. Callees: rt_memset,
// rt_read_segment_registers, rt_call_interrupt_all.
GUEST_FUNCTION(call_real_mode_interrupt) {
    // 1.
    push_registers({ebx, ecx, esi});
    regs.esp -= call_frame_size;
    // 2.
    regs.esi = regs.eax;
    regs.ecx = regs.edx;
    // 3.
    regs.eax = regs.esp;
    regs.edx = 0;
    regs.ebx = rp::size;
    guest_call(rt_memset, call_real_mode_interrupt_address);
    // 4.
    regs.eax = regs.esp + segment_block_at;
    guest_call(rt_read_segment_registers, call_real_mode_interrupt_address);
    // 5.
    mem_write32(regs.esp + rp::eax, simulate_real_mode_interrupt);
    mem_write32(regs.esp + rp::ebx, regs.esi & 0xFF);
    mem_write32(regs.esp + rp::ecx, 0);
    mem_write32(regs.esp + rp::edi, regs.ecx);
    mem_write16(regs.esp + rp::es, mem_read16(regs.esp + segment_block_at + rt_segment_block::es));
    // 6.
    regs.eax = 0x31;
    regs.edx = regs.esp;
    guest_call(rt_call_interrupt_all, call_real_mode_interrupt_address);
    // 7.
    regs.esp += call_frame_size;
    pop_registers({ebx, ecx, esi});
    guest_return();
}

}  // namespace krnx
