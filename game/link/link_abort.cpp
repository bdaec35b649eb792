// The link abort: a link game that cannot go on ends the whole game the way
// main ends a normal run, then prints its reason and exits with status 1.
// The abort keys (Alt and R) force it while this machine waits for another.
#include "game/link/entries.h"
#include "game/link/link_exchange_state.h"
#include "game/main/entries.h"
#include "game/sound/entries.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "runtime/entries.h"

namespace krnx {

namespace {
constexpr u32 alt_scancode = 0x38, r_scancode = 0x13;
}

// 0x42ee5d. Returns with no register changed unless Alt and R are both held
// in key_table; then formats the abort-key message and runs into link_abort.
GUEST_FUNCTION(poll_abort_keys) {
    // 1.
    if (mem_read8(key_table::first + alt_scancode) == 0 || mem_read8(key_table::first + r_scancode) == 0) {
        guest_return();
        return;
    }
    // 2.
    const u32 eax = regs.eax;
    push32(link_exchange_state::abort_keys_message);
    push32(link_abort_message::first);
    guest_call(rt_sprintf, poll_abort_keys_address);
    regs.esp += 8;
    regs.eax = eax;
    // 3. link_abort does not return; its return address is ours.
    link_abort();
}

// 0x42ee81. Text mode, keyboard and timer handlers removed, sound and CD
// audio stopped, the link closed, link_abort_message printed, exit status 1.
// Never returns.
GUEST_FUNCTION(link_abort) {
    // 1.
    push32(regs.edx);
    // 2.
    regs.eax = (regs.eax & 0xFFFFFF00u) | 3;
    guest_call(set_screen_mode, link_abort_address);
    // 3.-5.
    guest_call(remove_keyboard, link_abort_address);
    guest_call(remove_timer, link_abort_address);
    guest_call(sound_stop, link_abort_address);
    // 6.-7.
    regs.edx = 0;
    guest_call(cd_get_volume, link_abort_address);
    regs.edx = 0;
    guest_call(fade_cd_volume, link_abort_address);
    // 8.-9.
    guest_call(cd_halt, link_abort_address);
    guest_call(link_shutdown, link_abort_address);
    // 10.
    push32(link_abort_message::first);
    guest_call(rt_printf, link_abort_address);
    regs.esp += 4;
    // 11.
    regs.eax = 1;
    guest_call(rt_exit, link_abort_address);
}

}  // namespace krnx
