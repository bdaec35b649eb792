/*
 * Acts as the guest program of the sound tests: sound_main picks a scenario by sound_behaviour,
 * the scenario drives the devices or reads their state, and dos_exit ends it. Waits go through
 * spin and next_slice, which move the fake clock and call back_edge; sound_irq_handler raises
 * irq_count, which the waits for a block poll. Results gather in sound_seen and, for the tone, in
 * tone_frames. The order in play_blocks matters, since later steps use the buffer, the hooked
 * vector and the unmasked IRQ 7 of earlier ones.
 */
#include "tests/host/devices/sound_test_programs.h"

#include <cmath>
#include <numbers>

#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "tests/host/devices/sound_ports.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_calls.h"

char sound_program_sha1[41];
sound_scenario sound_behaviour = sound_scenario::play_blocks;
sound_observation sound_seen;
std::vector<i16> tone_frames;

namespace {
// Each phase counts from zero: sound_main clears it ahead of the single-cycle block, and the two
// later phases clear it themselves.
u32 irq_count;
bool capturing;
u32 captured_to;  // ring frame index the capture has reached

// DPMI 0100h: DOS memory for a DMA buffer that does not cross a 64 KiB page,
// taken from a block twice its size as the game's drivers do.
u32 allocate_dma_buffer(u32 bytes) {
    regs.eax = 0x0100;
    // Rounded up to paragraphs of 16 bytes: a 4000-byte buffer asks for 500.
    regs.ebx = (2 * bytes + 15) / 16;
    guest_int(0x31);
    const u32 start = lo16(regs.eax) << 4;
    // A block at 1F800h gives F800h + 0FA0h = 107A0h, past the page end, so the buffer moves up to
    // 20000h. The part skipped is always shorter than the buffer, so the double-sized block still
    // holds it.
    if ((start & 0xFFFF) + bytes <= 0x10000) return start;
    return (start | 0xFFFF) + 1;
}

// The frames the mixer pushed since the last capture (left channel).
void capture_ring() {
    // More than one ring behind, the oldest frames are already overwritten, so the capture resumes
    // at the oldest one still there. Both positions count on without wrapping at the ring size;
    // the mask below picks the slot and needs a power of two.
    if (sample_ring.write - captured_to > sample_ring_frames) captured_to = sample_ring.write - sample_ring_frames;
    for (; captured_to != sample_ring.write; ++captured_to)
        tone_frames.push_back(sample_ring.frames[captured_to & (sample_ring_frames - 1)][0]);
}

// A back-edge with the budget used up, one millisecond on: one time slice.
void next_slice() {
    // The clock moves before the back-edge so that the slice sees the new millisecond; the capture
    // comes last to take what that slice mixed.
    fake_clock_now += 1000;
    cycle_budget = 1;
    back_edge();
    if (capturing) capture_ring();
}

// Slices until `done` or `limit` of them; how many ran.
template <typename done_test>
u32 spin(u32 limit, done_test done) {
    u32 slices = 0;
    // The condition is tested before each slice, so one that already holds costs no time and
    // returns 0.
    while (slices < limit && !done()) {
        next_slice();
        ++slices;
    }
    return slices;
}

void wait_ms(u32 ms) {
    spin(ms, [] { return false; });
}

void detect_sound_blaster() {
    port_out8(0x226, 1);
    for (int i = 0; i < 4; ++i) port_in8(0x226);
    port_out8(0x226, 0);
    // Polls here instead of calling dsp_reset, because the status byte is recorded too.
    for (int i = 0; i < 100; ++i) {
        sound_seen.reset_status = port_in8(0x22E);
        if (sound_seen.reset_status & 0x80) break;
        back_edge();
    }
    sound_seen.reset_data = port_in8(0x22A);
    sound_seen.empty_data = port_in8(0x22A);
    sound_seen.empty_status = port_in8(0x22E);
    dsp_write(0xE1);
    sound_seen.version_major = dsp_read();
    sound_seen.version_minor = dsp_read();
}

void set_irq7_masked(bool masked) {
    // Reads the mask back first, so the other seven IRQ lines keep their setting.
    const u8 mask = port_in8(0x21);
    port_out8(0x21, masked ? mask | 0x80 : mask & 0x7F);
}

void play_single_cycle_tone(u32 buffer) {
    for (u32 i = 0; i < tone_bytes; ++i) {
        // One sample lasts 256 - D3h = 45 us, so sample 1000 lies at 45 cycles. The values written
        // stay within 28 to 228 and fit a byte.
        const double cycles = i * 1000.0 * (256 - tone_time_constant) / 1000000.0;
        mem_write8(buffer + i, static_cast<u32>(128 + std::lround(100 * std::sin(2 * std::numbers::pi * cycles))));
    }
    program_dma_channel1(buffer, tone_bytes, false);
    dsp_write(0xD1);
    dsp_write(0x40);
    dsp_write(tone_time_constant);
    // The capture is armed before the 14h command, from the ring's present end, so it holds the
    // block from its first frame and nothing older.
    tone_frames.clear();
    captured_to = sample_ring.write;
    capturing = true;
    dsp_write(0x14);
    dsp_write(static_cast<u8>(tone_bytes - 1));
    dsp_write(static_cast<u8>((tone_bytes - 1) >> 8));
    sound_seen.single_cycle_slices = spin(1000, [] { return irq_count >= 1; });
    capturing = false;
    wait_ms(100);
    sound_seen.single_cycle_irqs = irq_count;
    port_in8(0x08);  // clears the terminal count of the block
}

void play_auto_init_blocks(u32 buffer) {
    irq_count = 0;
    program_dma_channel1(buffer, 4 * auto_init_block, true);
    dsp_write(0x48);
    dsp_write(static_cast<u8>(auto_init_block - 1));
    dsp_write(static_cast<u8>((auto_init_block - 1) >> 8));
    dsp_write(0x1C);
    spin(1000, [] { return irq_count >= 3; });
    sound_seen.dma_status_before_wrap = port_in8(0x08);
    spin(1000, [] { return irq_count >= 4; });
    sound_seen.dma_status_at_wrap = port_in8(0x08);
    sound_seen.dma_status_read_again = port_in8(0x08);
    sound_seen.auto_init_irqs = irq_count;
    dsp_write(0xDA);
    // A block lasts 45 ms, so 200 ms would show further IRQs if the transfer did not stop.
    wait_ms(200);
    sound_seen.irqs_after_exit_command = irq_count - sound_seen.auto_init_irqs;
}

void request_while_masked() {
    set_irq7_masked(true);
    irq_count = 0;
    dsp_write(0xF2);
    port_out8(0x20, 0x0A);  // OCW3: read the request bits
    sound_seen.masked_request_bits = port_in8(0x20);
    // Ten slices masked and ten unmasked: a request kept back and delivered late would be counted
    // too.
    wait_ms(10);
    set_irq7_masked(false);
    wait_ms(10);
    sound_seen.masked_irqs = irq_count;
}

void play_blocks() {
    detect_sound_blaster();
    sound_seen.dma_buffer = allocate_dma_buffer(tone_bytes);
    // The vector is hooked before IRQ 7 is unmasked, so the first request already finds this
    // handler.
    hook_vector(0x0F, sound_irq_handler_address);
    set_irq7_masked(false);
    play_single_cycle_tone(sound_seen.dma_buffer);
    play_auto_init_blocks(sound_seen.dma_buffer);
    request_while_masked();
    dos_exit(0);
}

void detect_opl() {
    opl_out(0x04, 0x60);  // both timers off, flags reset
    opl_out(0x04, 0x80);
    sound_seen.opl_status_reset = port_in8(0x388);
    opl_out(0x02, 0xFF);  // timer 1 runs out after 80 us
    opl_out(0x04, 0x21);
    for (int i = 0; i < 100; ++i) port_in8(0x388);  // the delay of a detection routine
    sound_seen.opl_status_expired = port_in8(0x388);
    opl_out(0x04, 0x60);
    opl_out(0x04, 0x80);
    dos_exit(0);
}

void observe_reset() {
    sound_seen.all_dma_masked = true;
    for (const dma_channel& c : dma.channels) sound_seen.all_dma_masked = sound_seen.all_dma_masked && c.masked;
    sound_seen.speaker = sb_dsp.speaker;
    sound_seen.dma_active = sb_dsp.dma_active;
    sound_seen.time_constant = sb_dsp.time_constant;
    sound_seen.mixing_start_us = mixing_clock.start_us;
    sound_seen.mixing_produced = mixing_clock.produced;
    dos_exit(0);
}
}  // namespace

DECLARE_GUEST_FUNCTION(sound_main);
DECLARE_GUEST_FUNCTION(sound_irq_handler);

// SOUND.EXE's start-up entry.
GUEST_FUNCTION(sound_main) {
    sound_seen.ran = true;
    irq_count = 0;
    capturing = false;
    switch (sound_behaviour) {
        case sound_scenario::play_blocks: play_blocks(); return;
        case sound_scenario::opl_detection: detect_opl(); return;
        case sound_scenario::observe_reset: observe_reset(); return;
    }
}

// IRQ 7: notes how it was entered, acknowledges the DSP and the master
// controller, returns with iret.
GUEST_FUNCTION(sound_irq_handler) {
    ++irq_count;
    ++sound_seen.handler_calls;
    sound_seen.handler_if = regs.if_;
    sound_seen.handler_depth = interrupt_depth;
    // Read before the end-of-interrupt below, which clears the in-service bit; 0Ah then points
    // port 20h back at the request bits.
    port_out8(0x20, 0x0B);  // OCW3: read the in-service bits
    sound_seen.handler_in_service = port_in8(0x20);
    port_out8(0x20, 0x0A);
    port_in8(0x22E);
    port_out8(0x20, 0x20);
    iret();
}

namespace {
const entry_record sound_entries[] = {
    {sound_program_entry, &sound_main},
    {sound_irq_handler_address, &sound_irq_handler},
};
}  // namespace

program_record sound_program = {"SOUND.EXE", sound_program_sha1, sound_program_entry,
                                0x500000,    sound_entries,      sizeof sound_entries / sizeof sound_entries[0]};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\SOUND.EXE", &sound_program},
};
// Kept by hand: it has to match the rows of dos_program_table.
const u32 dos_program_count = 1;
