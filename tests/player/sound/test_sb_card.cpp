/*
 * Plays a guest stream through the emulated Sound Blaster by writing the DSP ports and calling the
 * guest's own routines for the buffer and the DMA channel. start() has to run first, since it sets
 * dma_buffer, which each later refill writes into. After that, serve_interrupt() refills one half
 * per pending block end, and the two halves take turns.
 */
#include "tests/player/sound/test_sb_card.h"

#include "host/core/ports.h"
#include "host/devices/sound_blaster.h"
#include "player/sound/entries.h"
#include "player/sound/sound_stream_hooks.h"
#include "tests/support/game_fixture.h"
#include "tests/support/shell_commands.h"
#include "tests/support/sound_files.h"

namespace {
constexpr u16 dsp_reset = 0x226, dsp_write = 0x22c, dsp_acknowledge = 0x22e;
}

void test_sb_card::start(u32 rate) {
    using namespace zuzi;
    port_out8(dsp_reset, 1);
    port_out8(dsp_reset, 0);
    // Only the top byte of the constant reaches the DSP, so the rate is rounded: 22050 gives 65536
    // - 11609 = 53927, byte 210, and EAX returns 256000000 / 11776 = 21739. A rate below 3907
    // would wrap the subtraction.
    const u32 time_constant = (65536 - 256000000 / rate) >> 8;
    for (const u32 b : {0xd1u, 0x40u, time_constant}) port_out8(dsp_write, static_cast<u8>(b));
    push32(regs.ebx);
    regs.eax = 2 * half_bytes;
    regs.edx = 256;
    guest_call(player_sound_alloc_dma_buffer, test_return_address);
    dma_buffer = regs.eax;
    for (u32 i = 0; i < 2 * half_bytes; ++i) mem_write8(dma_buffer + i, 0x80);
    regs.eax = 1;
    regs.edx = dma_buffer;
    regs.ebx = 2 * half_bytes;
    guest_call(player_dma_start_auto, test_return_address);
    regs.ebx = pop32();
    // The block length goes out less one, low byte first: 1023 is sent as 0xFF, 0x03.
    for (const u32 b : {0x48u, half_bytes - 1, (half_bytes - 1) >> 8, 0x1cu}) port_out8(dsp_write, static_cast<u8>(b));
    next_half = 0;
    regs.eax = 256000000 / (65536 - (time_constant << 8));
}

void test_sb_card::serve_interrupt() {
    if (take_sb_irq()) acknowledge_and_refill();
}

void test_sb_card::acknowledge_and_refill() {
    port_in8(dsp_acknowledge);
    const u32 half = dma_buffer + next_half * half_bytes;
    // Toggled before the callback is looked up, so a silent block moves on to the other half too.
    next_half ^= 1;
    const u32 refill = mem_read32(sound_stream_hooks::sb_refill_callback);
    if (refill == 0) {
        for (u32 i = 0; i < half_bytes; ++i) mem_write8(half + i, 0x80);
        return;
    }
    const guest_registers saved = regs;
    regs.eax = half;
    regs.edx = half_bytes;
    guest_call_indirect(refill, test_return_address);
    regs = saved;
    ++refills;
}

double low_note_frequency(const std::string& folder, const std::vector<i16>& frames) {
    const std::string path = folder + "/ring.wav", note_path = folder + "/note.wav";
    // The frames must be at 44100 per second; a ring at 22050 would read twice as high.
    if (!write_wav(path, frames, 44100)) return 0;
    if (run_command("sox " + shell_quote(path) + " " + shell_quote(note_path) + " sinc -1000") != 0) return 0;
    const sox_stats stats = sox_stat(note_path);
    return stats.valid ? stats.rough_frequency : 0;
}
