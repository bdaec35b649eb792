// The GUS driver as a client of the sound system's retrace timer, calling a
// routine at the intervals it asks for (1/65536 s, turned into timer input
// ticks), and the reader of the card's five settings from the environment.
#include "host/core/guest_arithmetic.h"
#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_driver_data.h"
#include "player/sound_cards/gus_driver_state.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

constexpr i32 default_interval = 1310;  // about 20 ms
constexpr i32 timer_input_clock = 1193180;
constexpr u32 scanf_argument_bytes = 28;

}  // namespace

// player_gus_timer_tick (0x40b250; also named player_gus_tick_client): the
// client on the retrace timer. EAX = timer input ticks until the next call:
// the routine's interval (1310 without one) x 1193180 >> 16 in 32 bits.
// Changes only EAX and what the routine changes.
GUEST_FUNCTION(player_gus_timer_tick) {
    i32 interval = default_interval;
    if (const u32 routine = mem_read32(gus_driver_state::timer_routine)) {
        guest_call_indirect(routine, player_gus_timer_tick_address);
        interval = static_cast<i32>(regs.eax);
    }
    regs.eax = static_cast<u32>(mul_wrapping(interval, timer_input_clock) >> 16);
    guest_return();
}

// player_gus_start_timer (0x40b270): EAX = the routine; kept, the retrace
// timer opened and the client added. EAX = 1, or 0 when the timer's table
// is full. Calls retrace_timer_open, retrace_timer_add_client.
GUEST_FUNCTION(player_gus_start_timer) {
    mem_write32(gus_driver_state::timer_routine, regs.eax);
    guest_call(retrace_timer_open, player_gus_start_timer_address);
    regs.eax = player_gus_timer_tick_address;
    guest_call(retrace_timer_add_client, player_gus_start_timer_address);
    guest_return();
}

// player_gus_stop_timer (0x40b380): nothing without a routine; else the
// routine forgotten first, then the client removed and the retrace timer
// closed. Keeps EBX. Calls retrace_timer_remove_client, retrace_timer_close.
GUEST_FUNCTION(player_gus_stop_timer) {
    push32(regs.ebx);
    if (mem_read32(gus_driver_state::timer_routine) != 0) {
        mem_write32(gus_driver_state::timer_routine, 0);
        regs.eax = player_gus_timer_tick_address;
        guest_call(retrace_timer_remove_client, player_gus_stop_timer_address);
        guest_call(retrace_timer_close, player_gus_stop_timer_address);
    }
    regs.ebx = pop32();
    guest_return();
}

// player_gus_parse_env (0x40c4e0): EAX, EDX, EBX, ECX = addresses of the
// first four settings, stack: the fifth's (removed). The variable's value
// read by the image's format into as many as it holds. EAX = 0 without the
// variable, else rt_sscanf's count. Keeps ESI, EDI, EBP. Calls rt_getenv,
// rt_sscanf.
GUEST_FUNCTION(player_gus_parse_env) {
    // 1.
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esi = regs.eax;
    const u32 second = regs.edx, third = regs.ebx, fourth = regs.ecx, fifth = mem_read32(regs.esp + 16);
    // 2.
    regs.eax = gus_driver_data::environment_name;
    guest_call(rt_getenv, player_gus_parse_env_address);
    if (regs.eax != 0) {
        // 3.
        push32(fifth);
        push32(fourth);
        push32(third);
        push32(second);
        push32(regs.esi);
        push32(gus_driver_data::environment_format);
        push32(regs.eax);
        guest_call(rt_sscanf, player_gus_parse_env_address);
        regs.esp += scanf_argument_bytes;
    }
    // 4.
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    guest_return(4);
}

}  // namespace zuzi
