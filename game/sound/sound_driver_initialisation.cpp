// sound_init: the mixer's code locked, the Sound Blaster searched first and
// the Gravis UltraSound only when none answered, the four sample buffers
// made and locked and the first banks loaded the first time a card is found,
// then the output started at the rate asked for.
#include "game/menu_pages_a/settings_image.h"
#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "game/sound/mixer_code.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_bank.h"
#include "game/sound/sound_driver_state.h"
#include "game/sound/sound_driver_strings.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {
constexpr u32 text_mode = 3;
constexpr u32 first_bank_slots = 4;

void lock(u32 address, u32 length) {
    regs.eax = address;
    regs.edx = length;
    guest_call(lock_region, sound_init_address);
}
}  // namespace

// 0x42b7f1. EAX output rate in Hz. EAX = 1 when a card is in use, else 0
// (nothing more done). Keeps EBX, ECX, EDX, ESI, EDI, EBP. Callees:
// lock_region, sb_detect, gus_detect, rt_malloc, set_screen_mode,
// rt_printf and rt_exit, load_sound_bank, sound_start, set_sb_rate.
GUEST_FUNCTION(sound_init) {
    push_registers({ebx, ecx, edx, esi, edi, ebp});
    // 1.
    push32(regs.eax);
    if (mem_read32(sound_driver_state::banks_loaded) == 0)
        mem_write32(sound_driver_state::bank_sample_rate, sound_bank::file_rate);
    // 2.
    lock(mixer_region_marker_address, mixer_code::region_size);
    // 3.
    guest_call(sb_detect, sound_init_address);
    if (regs.eax == 0) guest_call(gus_detect, sound_init_address);
    if (regs.eax != 0) {
        // 4.
        if (mem_read32(sound_driver_state::banks_loaded) == 0) {
            for (u32 i = 0; i < sound_driver_state::sample_buffer_count; ++i) {
                regs.eax = sound_driver_state::sample_buffer_size;
                guest_call(rt_malloc, sound_init_address);
                mem_write32(sound_driver_state::sample_buffer_table + 4 * i, regs.eax);
                if (regs.eax == 0) {
                    regs.eax = text_mode;
                    guest_call(set_screen_mode, sound_init_address);
                    push32(sound_driver_strings::no_sample_buffer_memory);
                    guest_call(rt_printf, sound_init_address);
                    regs.esp += 4;
                    regs.eax = 1;
                    guest_call(rt_exit, sound_init_address);
                    return;  // not reached
                }
                lock(regs.eax, sound_driver_state::sample_buffer_size);
                back_edge();
            }
            if (mem_read32(gus_state::gus_dram_kb) != 0) {
                regs.eax = 0;
                regs.edx = bank_name_record::at(0);
                guest_call(load_sound_bank, sound_init_address);
            }
            if (mem_read32(sb_state::sb_in_use) != 0) {
                for (u32 slot = 0; slot < first_bank_slots; ++slot) {
                    regs.eax = slot;
                    regs.edx = bank_name_record::at(slot);
                    guest_call(load_sound_bank, sound_init_address);
                    back_edge();
                }
            }
            mem_write32(sound_driver_state::banks_loaded, 1);
        }
        // 5.
        guest_call(sound_start, sound_init_address);
        // 6.
        regs.eax = mem_read32(regs.esp);
        guest_call(set_sb_rate, sound_init_address);
        regs.eax = 1;
    }
    // 7.
    regs.esp += 4;
    pop_registers({ebx, ecx, edx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
