// Start and stop of the GUS driver: the settings and port words recorded,
// the card found by a memory test after a reset pulse, the synthesiser and
// every voice reset, the latches programmed, both lines hooked and unmasked,
// the voices panned and the card memory measured; at shut-down every voice
// stopped, the lines masked and their vectors restored, the card reset to
// 14 voices and its latches programmed again. All waiting is counted in
// player_gus_delay calls.
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_channel_record.h"
#include "player/sound_cards/gus_level_table.h"
#include "player/sound_cards/gus_ports.h"

namespace zuzi {

namespace {

using namespace gus_driver_state;

constexpr u32 lowest_channels = 7, channel_range = 9;
constexpr u32 shut_down_voices = 14;
constexpr u8 reset_register = 0x4C, dma_control = 0x41, timer_control = 0x45, sampling_control = 0x49,
             active_voices = 0x0E, voice_irq_source = 0x8F;
constexpr u8 mix_control_start = 0x0B;
constexpr i32 lowest_period = 113;

void delays(u32 n, u32 caller) {
    for (u32 i = 0; i < n; ++i) {
        guest_call(player_gus_delay, caller);
        back_edge();
    }
}

u8 peek(u32 address, u32 caller) {
    regs.eax = address;
    guest_call(player_gus_peek, caller);
    return lo8(regs.eax);
}
void poke(u32 address, u8 byte, u32 caller) {
    regs.eax = address;
    regs.edx = byte;
    guest_call(player_gus_poke, caller);
}

// The status port and the registers that acknowledge the card's interrupts.
void read_pending_interrupts() {
    port_in8(gus::port_of(irq_status_port));
    gus::read8(dma_control);
    gus::read8(sampling_control);
    gus::read8(voice_irq_source);
}

// EAX = first line, EDX = second line from the state block.
void lines_in_registers() {
    regs.eax = mem_read32(first_line);
    regs.edx = mem_read32(second_line);
}

void program_latches(u32 caller) {
    regs.eax = mem_read32(transfer_channel);
    regs.edx = mem_read32(sampling_channel);
    regs.ebx = mem_read32(first_line);
    regs.ecx = mem_read32(second_line);
    guest_call(player_gus_program_latches, caller);
}

}  // namespace

// player_gus_init (0x40bec0): EAX = channel count (7-16), EDX = pan spread,
// EBX = base port, ECX = first DMA channel; stack, nearest first: second DMA
// channel, first and second interrupt line (removed). EAX = 1 when the card
// was found and started, else 0. Keeps ECX, ESI, EDI, EBP. Calls
// player_gus_reset_channels, player_gus_detect, player_gus_start_card,
// player_gus_set_pan_spread, player_gus_reset_memory.
GUEST_FUNCTION(player_gus_init) {
    const u32 channels = regs.eax, spread = regs.edx, base = regs.ebx;
    // 1.
    if (channels - lowest_channels > channel_range) {
        regs.eax = 0;
        guest_return(12);
        return;
    }
    push32(regs.ecx);
    // 2.
    for (u32 i = 0; i < gus_level_table::count; ++i) {
        mem_write32(working_levels + 4 * i, mem_read32(gus_level_table::at(i)));
        back_edge();
    }
    // 3.
    mem_write32(voice_count, 2 * channels);
    mem_write32(transfer_channel, regs.ecx);
    mem_write32(sampling_channel, mem_read32(regs.esp + 8));
    mem_write32(first_line, mem_read32(regs.esp + 12));
    mem_write32(second_line, mem_read32(regs.esp + 16));
    // 4.
    mem_write32(base_port, base);
    mem_write32(midi_data_port, base + 0x101);
    mem_write32(midi_control_port, base + 0x100);
    mem_write32(voice_select_port, base + 0x102);
    mem_write32(register_select_port, base + 0x103);
    mem_write32(data16_port, base + 0x104);
    mem_write32(data8_port, base + 0x105);
    mem_write32(irq_status_port, base + 6);
    mem_write32(delay_port, base + 0x107);
    mem_write32(mix_control_port, base);
    mem_write32(latch_port, base + 0xB);
    mem_write32(dram_port, mem_read32(delay_port));
    // 5.
    mem_write32(dma_state, 0);
    for (u32 i = 0; i < hook_count; ++i) mem_write32(dma_done_hook + 4 * i, 0);
    // 6.
    guest_call(player_gus_reset_channels, player_gus_init_address);
    // 7.-8.
    guest_call(player_gus_detect, player_gus_init_address);
    if (regs.eax != 0) guest_call(player_gus_start_card, player_gus_init_address);
    if (regs.eax != 0) {
        // 9.
        regs.eax = spread;
        guest_call(player_gus_set_pan_spread, player_gus_init_address);
        // 10.
        guest_call(player_gus_reset_memory, player_gus_init_address);
        // 11.
        regs.eax = 1;
    }
    regs.ecx = pop32();
    guest_return(12);
}

// player_gus_shutdown (0x40c0a0): every voice stopped, then the card
// stopped. EAX changed; keeps EDX. Calls player_gus_stop_voice,
// player_gus_stop_card.
GUEST_FUNCTION(player_gus_shutdown) {
    push32(regs.edx);
    for (i32 v = 0; v < static_cast<i32>(mem_read32(voice_count)); ++v) {
        regs.eax = static_cast<u32>(v);
        guest_call(player_gus_stop_voice, player_gus_shutdown_address);
        back_edge();
    }
    guest_call(player_gus_stop_card, player_gus_shutdown_address);
    regs.edx = pop32();
    guest_return();
}

// player_gus_detect (0x40b5b0): the reset register pulsed 0 then 1, two
// delays after each, then the memory test. EAX = 1 card found, 0 not; keeps
// the rest. No interrupt masking: it runs before the lines are hooked.
GUEST_FUNCTION(player_gus_detect) {
    gus::write8(reset_register, 0);
    delays(2, player_gus_detect_address);
    gus::write8(reset_register, 1);
    delays(2, player_gus_detect_address);
    guest_call(player_gus_test_memory, player_gus_detect_address);
    guest_return();
}

// player_gus_test_memory (0x40b520): AAh and 55h written to card addresses 0
// and 1 and read back, the old bytes put back. EAX = 1 when both stayed;
// keeps the rest. Calls player_gus_peek, player_gus_poke.
GUEST_FUNCTION(player_gus_test_memory) {
    push32(regs.edx);
    const u8 kept0 = peek(0, player_gus_test_memory_address);
    const u8 kept1 = peek(1, player_gus_test_memory_address);
    poke(0, 0xAA, player_gus_test_memory_address);
    poke(1, 0x55, player_gus_test_memory_address);
    const u8 read0 = peek(0, player_gus_test_memory_address);
    const u8 read1 = peek(1, player_gus_test_memory_address);
    poke(0, kept0, player_gus_test_memory_address);
    poke(1, kept1, player_gus_test_memory_address);
    regs.eax = read0 == 0xAA && read1 == 0x55 ? 1 : 0;
    regs.edx = pop32();
    guest_return();
}

// player_gus_reset_card (0x40b930): the synthesiser reset with the voice
// count active, MIDI reset, DMA, timer and sampling control cleared,
// pending interrupts read off, every voice stopped at volume 0, pan 7 and
// card address 0 (whose two bytes are cleared), then run with output and
// interrupts on. EAX = 1; keeps the rest. Calls player_gus_poke,
// player_gus_delay.
GUEST_FUNCTION(player_gus_reset_card) {
    push32(regs.edx);
    const i32 k = static_cast<i32>(mem_read32(voice_count));
    // 1.
    mem_write32(timer_control_image, 0);
    poke(0, 0, player_gus_reset_card_address);
    poke(1, 0, player_gus_reset_card_address);
    // 2.
    gus::interrupts_off();
    // 3.
    gus::write8(reset_register, 0);
    delays(10, player_gus_reset_card_address);
    gus::write8(reset_register, 1);
    delays(10, player_gus_reset_card_address);
    // 4.
    port_out8(gus::port_of(midi_control_port), 3);
    delays(10, player_gus_reset_card_address);
    port_out8(gus::port_of(midi_control_port), 0);
    // 5.
    gus::write8(dma_control, 0);
    gus::write8(timer_control, 0);
    gus::write8(sampling_control, 0);
    // 6.
    gus::write8(active_voices, ((k - 1) & 0xFF) | 0xC0);
    // 7.
    read_pending_interrupts();
    // 8.
    for (i32 v = 0; v < k; ++v) {
        gus::select_voice(static_cast<u32>(v));
        gus::write8(0x00, 3);
        gus::write8(0x0D, 3);
        guest_call(player_gus_delay, player_gus_reset_card_address);
        gus::write16(0x01, 0x0400);
        for (u8 r = 0x02; r <= 0x05; ++r) gus::write16(r, 0);
        gus::write8(0x06, 1);
        gus::write8(0x07, 0x10);
        gus::write8(0x08, 0xE0);
        for (u8 r = 0x09; r <= 0x0B; ++r) gus::write16(r, 0);
        gus::write8(0x0C, 7);
        back_edge();
    }
    // 9.
    read_pending_interrupts();
    gus::write8(reset_register, 7);
    // 10.
    gus::interrupts_restored();
    regs.eax = 1;
    regs.edx = pop32();
    guest_return();
}

// player_gus_reset_channels (0x40b200): the first voice count / 2 channel
// records to volume 0, period 113, voice 0. EAX changed; keeps the rest.
GUEST_FUNCTION(player_gus_reset_channels) {
    const i32 n = static_cast<i32>(mem_read32(voice_count)) / 2;
    for (i32 i = 0; i < n; ++i) {
        const u32 record = gus_channel_record::at(static_cast<u32>(i));
        mem_write32(record + gus_channel_record::volume, 0);
        mem_write32(record + gus_channel_record::period, lowest_period);
        mem_write32(record + gus_channel_record::toggle, 0);
        back_edge();
    }
    regs.eax = static_cast<u32>(n);
    guest_return();
}

// player_gus_set_voice_pan (0x40bb40): EAX = voice, EDX = pan value: position
// value / 16 + 8 within 0-15 to register 0Ch, interrupts off. EAX, EDX
// changed; keeps the rest.
GUEST_FUNCTION(player_gus_set_voice_pan) {
    i32 position = static_cast<i32>(regs.edx) / 16 + 8;
    if (position < 0) position = 0;
    if (position > 15) position = 15;
    gus::interrupts_off();
    gus::select_voice(regs.eax);
    gus::write8(0x0C, static_cast<u32>(position));
    gus::interrupts_restored();
    regs.edx = static_cast<u32>(position);
    guest_return();
}

// player_gus_set_pan_spread (0x40c520): EAX = spread s: both voices of each
// channel panned to -s, +s, +s, -s, repeating every four channels. EAX
// changed; keeps the rest. Calls player_gus_set_voice_pan.
GUEST_FUNCTION(player_gus_set_pan_spread) {
    push32(regs.edx);
    const u32 spread = regs.eax;
    const i32 channels = static_cast<i32>(mem_read32(voice_count)) / 2;
    for (i32 c = 0; c < channels; ++c) {
        const u32 value = (c % 4 == 1 || c % 4 == 2) ? spread : 0 - spread;
        for (u32 v = 0; v < 2; ++v) {
            regs.eax = 2 * static_cast<u32>(c) + v;
            regs.edx = value;
            guest_call(player_gus_set_voice_pan, player_gus_set_pan_spread_address);
        }
        back_edge();
    }
    regs.edx = pop32();
    guest_return();
}

// player_gus_start_card (0x40bde0): the mix control at 0Bh with line in,
// microphone and line out off, the card reset, its latches programmed, its
// lines hooked and unmasked, line out on. EAX = 1; keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_gus_start_card) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    // 1.-2.
    mem_write32(mix_control_image, mix_control_start);
    guest_call(player_gus_disable_line_in, player_gus_start_card_address);
    guest_call(player_gus_disable_mic_in, player_gus_start_card_address);
    guest_call(player_gus_disable_line_out, player_gus_start_card_address);
    // 3.
    guest_call(player_gus_reset_card, player_gus_start_card_address);
    if (regs.eax != 0) {
        // 4.
        program_latches(player_gus_start_card_address);
        // 5.
        lines_in_registers();
        guest_call(player_gus_hook_vectors, player_gus_start_card_address);
        lines_in_registers();
        guest_call(player_gus_unmask_irqs, player_gus_start_card_address);
        // 6.
        guest_call(player_gus_enable_line_out, player_gus_start_card_address);
        regs.eax = 1;
    }
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_gus_stop_card (0x40be50): line out, line in and microphone off, 14
// voices, the lines masked and their vectors restored, the card reset and
// its latches programmed again. EAX changed; keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_gus_stop_card) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    // 1.
    guest_call(player_gus_disable_line_out, player_gus_stop_card_address);
    guest_call(player_gus_disable_line_in, player_gus_stop_card_address);
    guest_call(player_gus_disable_mic_in, player_gus_stop_card_address);
    // 2.
    mem_write32(voice_count, shut_down_voices);
    // 3.
    lines_in_registers();
    guest_call(player_gus_mask_irqs, player_gus_stop_card_address);
    lines_in_registers();
    guest_call(player_gus_restore_vectors, player_gus_stop_card_address);
    // 4.
    guest_call(player_gus_reset_card, player_gus_stop_card_address);
    // 5.
    program_latches(player_gus_stop_card_address);
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

}  // namespace zuzi
