// play_sound, the one entry of every sound effect: the next of the eight
// voices in strict rotation, the bank of the creature's team (the one
// converted bank on a Gravis UltraSound), the volume scaled by the effects
// volume option, the sample's range from the bank's offset tables.
#include "game/main/game_options.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/sound/entries.h"
#include "game/sound/gus_state.h"
#include "game/sound/sound_bank.h"
#include "game/sound/sound_driver_state.h"

namespace krnx {

namespace {
// The two samples the menu plays while it is open.
constexpr u32 menu_sample_a = 61, menu_sample_b = 26;
}  // namespace

// 0x42b472. EAX sample 0-255, EDX stereo position, EBX volume 0-255, ECX
// creature 0-15 (its team picks the Sound Blaster bank). Keeps ESI, EDI,
// EBP. Callee: start_voice.
GUEST_FUNCTION(play_sound) {
    const u32 sample = regs.eax;
    // 1.
    const bool menu_open = mem_read32(game_options_block::menu_open_flag) != 0;
    if ((menu_open && sample != menu_sample_a && sample != menu_sample_b) ||
        mem_read32(menu_driver_words::quiet_flag) != 0) {
        guest_return();
        return;
    }
    // 2.
    const u32 voice = (mem_read32(sound_driver_state::last_voice) + 1) & 7;
    mem_write32(sound_driver_state::last_voice, voice);
    // 3.
    const u32 buffer = mem_read32(gus_state::gus_dram_kb) != 0 ? 1 : static_cast<u32>(static_cast<i32>(regs.ecx) / 4);
    const u32 bank = mem_read32(sound_driver_state::sample_buffer_table + 4 * buffer);
    mem_write32(gus_state::gus_sample_base, bank);
    // 4.
    const i32 option = static_cast<i32>(mem_read32(settings_image::effects_volume_option));
    const i32 volume = static_cast<i32>(regs.ebx * static_cast<u32>(option)) / 10;
    // 5.
    const u32 start = bank + sound_bank::data + mem_read32(bank + sound_bank::start_table + 4 * sample);
    const u32 end = bank + sound_bank::data + mem_read32(bank + sound_bank::end_table + 4 * sample);
    // 6.
    push32(regs.edx);
    push32(static_cast<u32>(volume));
    push32(0);
    regs.eax = voice;
    regs.edx = start;
    regs.ebx = end;
    regs.ecx = mem_read32(sound_driver_state::bank_sample_rate);
    guest_call(start_voice, play_sound_address);
    guest_return();
}

}  // namespace krnx
