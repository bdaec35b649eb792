// The GUS board's switches: line in, line out and microphone through the
// mix-control register (base + 0), whose image the driver keeps, and the
// latches that tie the card to its DMA channel pair and interrupt line pair
// (base + 0Bh, reached as the DMA or the interrupt latch by bit 6 of the
// mix control).
#include "player/sound/dma_channel_record.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_irq_record.h"
#include "player/sound_cards/gus_ports.h"

namespace zuzi {

namespace {

using namespace gus_driver_state;

constexpr u8 line_in_off = 0x01, line_out_off = 0x02, mic_on = 0x04, latches_on = 0x08, irq_latch = 0x40;
constexpr u32 register_control_offset = 0x0F, voice_select_offset = 0x102;

// One bit of the image set or cleared and the image written to the mix
// control. EAX = the image; keeps the rest.
void switch_bit(u8 bit, bool set) {
    u32 image = mem_read32(mix_control_image);
    image = set ? image | bit : image & ~static_cast<u32>(bit);
    mem_write32(mix_control_image, image);
    regs.eax = image;
    port_out8(gus::port_of(mix_control_port), lo8(image));
}

// The two codes in one latch byte: the second in bits 3-5, or bit 6 when
// both are the same non-zero setting.
u8 latch_byte(u32 first, u32 second, u8 first_code, u8 second_code) {
    if (first == second && first != 0) return static_cast<u8>(first_code | 0x40);
    return static_cast<u8>(first_code | second_code << 3);
}

u8 dma_code(u32 channel) {
    return channel ? mem_read8(dma_channel_record::at(channel) + dma_channel_record::gus_dma_latch) : 0;
}

}  // namespace

// player_gus_enable_line_out (0x40bbe0), player_gus_disable_line_out
// (0x40bc00), player_gus_enable_line_in (0x40bc20), player_gus_disable_line_in
// (0x40bc40), player_gus_enable_mic_in (0x40bc60), player_gus_disable_mic_in
// (0x40bc80): one bit of the mix-control image, then the image to the mix
// control. EAX = the image; keeps the rest.
GUEST_FUNCTION(player_gus_enable_line_out) {
    switch_bit(line_out_off, false);
    guest_return();
}
GUEST_FUNCTION(player_gus_disable_line_out) {
    switch_bit(line_out_off, true);
    guest_return();
}
GUEST_FUNCTION(player_gus_enable_line_in) {
    switch_bit(line_in_off, false);
    guest_return();
}
GUEST_FUNCTION(player_gus_disable_line_in) {
    switch_bit(line_in_off, true);
    guest_return();
}
GUEST_FUNCTION(player_gus_enable_mic_in) {
    switch_bit(mic_on, true);
    guest_return();
}
GUEST_FUNCTION(player_gus_disable_mic_in) {
    switch_bit(mic_on, false);
    guest_return();
}

// player_gus_program_latches (0x40bca0): EAX = first and EDX = second DMA
// channel, EBX = first and ECX = second interrupt line. With interrupts off
// the DMA and interrupt latches are written in the card's order; the image
// ends with line in off and the latches on. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(player_gus_program_latches) {
    const u32 d1 = regs.eax, d2 = regs.edx, i1 = regs.ebx, i2 = regs.ecx;
    // 1.
    gus::interrupts_off();
    // 2.
    const u8 irq = latch_byte(i1, i2, mem_read8(gus_irq_record::at(i1) + gus_irq_record::latch_code),
                              mem_read8(gus_irq_record::at(i2) + gus_irq_record::latch_code));
    // 3.
    const u8 dma = latch_byte(d1, d2, dma_code(d1), dma_code(d2));
    // 4.
    const u8 m = lo8(mem_read32(mix_control_image));
    // 5.
    const u32 base = mem_read32(base_port);
    const u16 mix = gus::port_of(mix_control_port), latch = gus::port_of(latch_port);
    const u16 control = lo16(base + register_control_offset), voice = lo16(base + voice_select_offset);
    port_out8(control, 5);
    port_out8(mix, m);
    port_out8(latch, 0);
    port_out8(control, 0);
    port_out8(mix, m);
    port_out8(latch, dma | 0x80);
    port_out8(mix, m | irq_latch);
    port_out8(latch, irq);
    port_out8(mix, m);
    port_out8(latch, dma);
    port_out8(mix, m | irq_latch);
    port_out8(latch, irq);
    port_out8(voice, 0);
    port_out8(mix, m | line_in_off | latches_on);
    port_out8(voice, 0);
    // 6.
    mem_write32(mix_control_image, m | line_in_off | latches_on);
    regs.eax = m | line_in_off | latches_on;
    regs.edx = voice;
    regs.ebx = irq;
    regs.ecx = dma;
    // 7.
    gus::interrupts_restored();
    guest_return();
}

}  // namespace zuzi
