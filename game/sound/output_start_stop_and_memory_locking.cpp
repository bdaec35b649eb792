// The output's life: sound_start silences and centres the eight voices and,
// on a Sound Blaster, places the DMA double buffer inside one 64 KB page of
// a conventional-memory block, builds the volume tables, installs the
// interrupt handler and starts the output; sound_stop undoes it (and shuts
// a Gravis UltraSound down); lock_region keeps a region the interrupt reads
// in memory through DPMI. Each failure prints the game's message and ends
// the program with status 1.
#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_driver_state.h"
#include "game/sound/sound_driver_strings.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"
#include "runtime/rt_register_block.h"

namespace krnx {

namespace {
constexpr u32 dma_block_bytes = 0x10000;
constexpr u32 dma_buffer_bytes = 0x8000;
constexpr u32 half_bytes = 0x4000;
constexpr u32 centred = 127;
constexpr u32 dpmi_lock_region = 0x0600;
constexpr u8 dpmi_interrupt = 0x31;
constexpr u32 text_mode = 3;

// rt_printf(message), then rt_exit(1); does not come back.
void exit_with_message(u32 message, u32 caller) {
    push32(message);
    guest_call(rt_printf, caller);
    regs.esp += 4;
    regs.eax = 1;
    guest_call(rt_exit, caller);
}
}  // namespace

// 0x42af9f. All eight voices silent, zeroed and centred; with a Sound
// Blaster the DMA block, the halves, the volume tables, the handler and the
// output at output_rate. Keeps EBX, EDX, ESI. Callees: dos_alloc,
// rt_printf and rt_exit, sb_build_volume_table, sb_install_isr,
// sound_set_rate.
GUEST_FUNCTION(sound_start) {
    push_registers({ebx, edx, esi});
    // 1.
    for (u32 voice = 0; voice < voice_table::count; ++voice) {
        for (u32 array :
             {voice_table::position, voice_table::fraction, voice_table::end, voice_table::loop, voice_table::step,
              voice_table::frequency, voice_table::volume, voice_table::volume_a, voice_table::volume_b})
            mem_write32(voice_table::at(array, voice), 0);
        mem_write32(voice_table::at(voice_table::pan, voice), centred);
        back_edge();
    }
    // 2.
    if (mem_read32(sb_state::sb_in_use) != 0) {
        // 3.
        regs.eax = dma_block_bytes;
        guest_call(dos_alloc, sound_start_address);
        mem_write32(sound_driver_state::dma_block_handle, regs.eax);
        if (regs.eax == 0) {
            exit_with_message(sound_driver_strings::no_dma_memory, sound_start_address);
            return;  // not reached
        }
        // 4. and 5. The first address whose buffer ends in its own 64 KB page.
        u32 start = (regs.eax & 0xFFFF) << 4;
        mem_write32(sound_driver_state::dma_current_half, start);
        while (start >> 16 != (start + dma_buffer_bytes) >> 16) {
            ++start;
            mem_write32(sound_driver_state::dma_current_half, start);
            back_edge();
        }
        // 6.
        mem_write32(sound_driver_state::dma_halves, start);
        mem_write32(sound_driver_state::dma_halves + 4, start + half_bytes);
        mem_write8(sound_driver_state::dma_half_index, 0);
        // 7. to 9.
        guest_call(sb_build_volume_table, sound_start_address);
        guest_call(sb_install_isr, sound_start_address);
        regs.eax = mem_read32(sound_driver_state::output_rate);
        guest_call(sound_set_rate, sound_start_address);
    }
    pop_registers({ebx, edx, esi});
    guest_return();
}

// 0x42b093. With a Sound Blaster: the handler removed and the DMA block
// freed (a refusal prints 0x4519d1 and ends the program); with a GUS it goes
// on into gus_shutdown. Callees: sb_remove_isr, dos_free, rt_printf and
// rt_exit, gus_shutdown.
GUEST_FUNCTION(sound_stop) {
    // 1.
    if (mem_read32(sb_state::sb_in_use) != 0) {
        guest_call(sb_remove_isr, sound_stop_address);
        regs.eax = mem_read32(sound_driver_state::dma_block_handle);
        guest_call(dos_free, sound_stop_address);
        if (regs.eax != 0) {
            exit_with_message(sound_driver_strings::dma_free_failed, sound_stop_address);
            return;  // not reached
        }
    }
    // 2.
    if (mem_read32(gus_state::gus_dram_kb) != 0) {
        gus_shutdown();  // returns to this routine's caller
        return;
    }
    guest_return();
}

// 0x42b0d4. EAX linear start, EDX length: DPMI 0600h through the run-time's
// interrupt call with a register block on the stack; a refusal switches to
// text mode, prints 0x4519e5 and ends the program. Keeps EBX. Callees:
// rt_call_interrupt, set_screen_mode, rt_printf and rt_exit.
GUEST_FUNCTION(lock_region) {
    push_registers({ebx});
    regs.esp -= rt_register_block::size;
    const u32 block = regs.esp;
    // 1.
    mem_write32(block + rt_register_block::eax, dpmi_lock_region);
    mem_write32(block + rt_register_block::ebx, regs.eax >> 16);
    mem_write32(block + rt_register_block::ecx, regs.eax & 0xFFFF);
    mem_write32(block + rt_register_block::esi, regs.edx >> 16);
    mem_write32(block + rt_register_block::edi, regs.edx & 0xFFFF);
    // 2.
    regs.eax = dpmi_interrupt;
    regs.edx = block;
    regs.ebx = block;
    guest_call(rt_call_interrupt, lock_region_address);
    // 3.
    if (mem_read32(block + rt_register_block::carry) != 0) {
        regs.eax = text_mode;
        guest_call(set_screen_mode, lock_region_address);
        exit_with_message(sound_driver_strings::lock_failed, lock_region_address);
        return;  // not reached
    }
    regs.esp += rt_register_block::size;
    pop_registers({ebx});
    guest_return();
}

}  // namespace krnx
