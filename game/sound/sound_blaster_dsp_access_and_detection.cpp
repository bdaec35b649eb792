// Sound Blaster DSP access and detection. Base port, IRQ and 8-bit DMA
// channel come from the fields A (hexadecimal), I and D (decimal) of an
// environment value; every port of the card, the interrupt controller and
// the 8237 that the transfer routines use is worked out here once. The DSP
// is then reset, asked for its version (capped by the highest version the
// driver uses) and classed as mono, Sound Blaster Pro or SB16; a Pro gets
// its stereo switch, every card the speaker.
#include "game/sound/entries.h"
#include "game/sound/sb_dsp_io.h"
#include "game/sound/sb_state.h"
#include "game/system/entries.h"
#include "host/core/saved_registers.h"
#include "runtime/entries.h"

namespace krnx {

namespace {
constexpr u32 text_room = 128;  // each stack text: 127 characters and the zero
constexpr u32 reset_attempts = 100;
constexpr u8 reset_answer = 0xAA;
constexpr u8 command_version = 0xE1, command_speaker_on = 0xD1;
constexpr u8 mixer_output_register = 0x0E, mixer_stereo_bit = 0x02;
constexpr i32 lowest_dsp_version = 0x100, auto_init_version = 0x200;
constexpr u32 pro_major = 3, sb16_major = 4;
constexpr u32 highest_irq = 15, highest_channel = 3;

u16 base_port_plus(u32 offset) { return static_cast<u16>(mem_read32(sb_state::sb_base_port) + offset); }

void delay_1_ms(u32 caller) {
    regs.eax = 1;
    guest_call(rt_delay, caller);
}

// The page register of each 8-bit channel.
constexpr u32 page_ports[] = {0x87, 0x83, 0x81, 0x82};

// sb_env_field, then the field's text read as a number.
u32 field_value(u8 letter, u32 text, u32 field, const recompiled_fn& to_int) {
    set_lo8(regs.eax, letter);
    regs.edx = text;
    regs.ebx = field;
    guest_call(sb_env_field, sb_detect_address);
    regs.eax = field;
    guest_call(to_int, sb_detect_address);
    return regs.eax;
}
}  // namespace

// 0x42a138. The port words set: a reset pulse at P + 6 (1, 1 ms, 0, 1 ms),
// then the DSP's answer. EAX = the byte read, zero-extended. Only EAX
// changed. Callee: rt_delay twice.
GUEST_FUNCTION(sb_dsp_reset_pulse) {
    // 1.
    port_out8(base_port_plus(sb_ports::reset_offset), 1);
    delay_1_ms(sb_dsp_reset_pulse_address);
    // 2.
    port_out8(base_port_plus(sb_ports::reset_offset), 0);
    delay_1_ms(sb_dsp_reset_pulse_address);
    // 3.
    regs.eax = sb_dsp_read();
    guest_return();
}

// 0x42a1c7. The port words set: reset pulses until one is answered with AAh,
// at most 100. EAX = 1 when the last answer was AAh, else 0. Only EAX
// changed. Callee: sb_dsp_reset_pulse.
GUEST_FUNCTION(sb_dsp_reset) {
    for (u32 attempt = 0; attempt < reset_attempts; ++attempt) {
        guest_call(sb_dsp_reset_pulse, sb_dsp_reset_address);
        if (lo8(regs.eax) == reset_answer) break;
        back_edge();
    }
    regs.eax = lo8(regs.eax) == reset_answer ? 1 : 0;
    guest_return();
}

// 0x42a0d5. The port words set: EAX = the DSP's version, major << 8 | minor,
// or sb_max_dsp_version when that is lower (signed). Only EAX changed.
GUEST_FUNCTION(sb_dsp_version) {
    // 1.
    sb_dsp_write(command_version);
    // 2.
    const u32 major = sb_dsp_read();
    const u32 minor = sb_dsp_read();
    // 3.
    const i32 version = static_cast<i32>(major << 8 | minor);
    const i32 highest = static_cast<i32>(mem_read32(sb_state::sb_max_dsp_version));
    regs.eax = static_cast<u32>(version <= highest ? version : highest);
    guest_return();
}

// 0x42a185. On a Sound Blaster Pro only: the stereo bit set in the mixer's
// output register, its other bits (the filter among them) kept. EAX changed.
GUEST_FUNCTION(sb_enable_stereo) {
    if (mem_read32(sb_state::sb_pro) != 0) {
        port_out8(base_port_plus(sb_ports::mixer_address_offset), mixer_output_register);
        regs.eax = port_in8(base_port_plus(sb_ports::mixer_data_offset));
        port_out8(base_port_plus(sb_ports::mixer_address_offset), mixer_output_register);
        port_out8(base_port_plus(sb_ports::mixer_data_offset), static_cast<u8>(lo8(regs.eax) | mixer_stereo_bit));
    }
    guest_return();
}

// 0x42a207. The port words set: sb_in_use from the reset, the version and
// the class flags from the version query (which runs even when the reset
// failed), the stereo switch, the speaker on. EAX changed. Callees:
// sb_dsp_reset, sb_dsp_version, sb_enable_stereo.
GUEST_FUNCTION(sb_dsp_init) {
    // 1.
    guest_call(sb_dsp_reset, sb_dsp_init_address);
    mem_write32(sb_state::sb_in_use, regs.eax);
    // 2.
    guest_call(sb_dsp_version, sb_dsp_init_address);
    mem_write32(sb_state::sb_dsp_version_word, regs.eax);
    // 3.
    const i32 version = static_cast<i32>(regs.eax);
    const i32 major = version >> 8;
    mem_write32(sb_state::sb_auto_init, version >= auto_init_version ? 1 : 0);
    mem_write32(sb_state::sb_pro, major == static_cast<i32>(pro_major) ? 1 : 0);
    mem_write32(sb_state::sb_16, major == static_cast<i32>(sb16_major) ? 1 : 0);
    mem_write32(sb_state::sb_mono, sb_stereo_card() ? 0 : 1);
    // 4.
    guest_call(sb_enable_stereo, sb_dsp_init_address);
    // 5.
    sb_dsp_write(command_speaker_on);
    guest_return();
}

// 0x42a2a0. AL letter, EDX text, EBX destination: the characters after the
// first occurrence of the letter up to a space or the end, copied with a
// zero; an absent letter leaves the destination empty. The match is exact,
// anywhere in the text. EDX is left at the first character not copied, EBX
// at the zero written; AL = that character. EAX, EBX, EDX changed.
GUEST_FUNCTION(sb_env_field) {
    const u8 letter = lo8(regs.eax);
    // 1.
    u8 c = mem_read8(regs.edx);
    while (c != letter && c != 0) {
        ++regs.edx;
        c = mem_read8(regs.edx);
        back_edge();
    }
    // 2.
    if (c == letter && c != 0) {
        ++regs.edx;
        c = mem_read8(regs.edx);
        while (c != ' ' && c != 0) {
            mem_write8(regs.ebx, c);
            ++regs.ebx;
            ++regs.edx;
            c = mem_read8(regs.edx);
            back_edge();
        }
    }
    // 3.
    mem_write8(regs.ebx, 0);
    set_lo8(regs.eax, c);
    guest_return();
}

// 0x42a2e1. No arguments: EAX = sb_in_use, 1 when a DSP answered at the
// base port of the environment value, else 0. A copy of the value of at
// most 127 characters is upper-cased and its fields A, I and D read; an IRQ
// outside 0-15 or a channel above 3 is no card, and no port is touched
// then. Only EAX changed. Callees: rt_getenv, rt_strupr, sb_env_field with
// hex_to_int and twice with dec_to_int, sb_dsp_init.
GUEST_FUNCTION(sb_detect) {
    push_registers({ebx, ecx, edx});
    regs.esp -= 2 * text_room;
    const u32 value_copy = regs.esp, field = regs.esp + text_room;
    // 1.
    mem_write32(sb_state::sb_16, 0);
    mem_write32(sb_state::sb_pro, 0);
    mem_write32(sb_state::sb_mono, 0);
    mem_write32(sb_state::sb_in_use, 0);
    // 2.
    if (static_cast<i32>(mem_read32(sb_state::sb_max_dsp_version)) >= lowest_dsp_version) {
        // 3. An absent variable counts as an empty value.
        regs.eax = sb_state::sb_environment_name;
        guest_call(rt_getenv, sb_detect_address);
        const u32 value = regs.eax;
        // 4. The copy is cut to its room.
        u32 copied = 0;
        if (value != 0) {
            for (; copied < text_room - 1; ++copied) {
                const u8 c = mem_read8(value + copied);
                if (c == 0) break;
                mem_write8(value_copy + copied, c);
                back_edge();
            }
        }
        mem_write8(value_copy + copied, 0);
        regs.eax = value_copy;
        guest_call(rt_strupr, sb_detect_address);
        if (mem_read8(value_copy) != 0) {
            // 5. Each field is looked for from the start of the value.
            mem_write32(sb_state::sb_base_port, field_value('A', value_copy, field, hex_to_int));
            mem_write32(sb_state::sb_irq_vector, field_value('I', value_copy, field, dec_to_int));
            mem_write32(sb_state::sb_dma_channel, field_value('D', value_copy, field, dec_to_int));
            const u32 irq = mem_read32(sb_state::sb_irq_vector);
            const u32 channel = mem_read32(sb_state::sb_dma_channel);
            // No vector or page register for other lines and channels.
            if (irq <= highest_irq && channel <= highest_channel) {
                // 6.
                const u32 base = mem_read32(sb_state::sb_base_port);
                mem_write32(sb_state::sb_port_read_data, base + 0x0A);
                mem_write32(sb_state::sb_port_write, base + 0x0C);
                mem_write32(sb_state::sb_port_read_status, base + 0x0E);
                // 7.
                const bool master = static_cast<i32>(irq) < 8;
                mem_write32(sb_state::sb_pic_command_port, master ? 0x20 : 0xA0);
                mem_write32(sb_state::sb_pic_mask_port, master ? 0x21 : 0xA1);
                mem_write32(sb_state::sb_irq_vector, master ? irq + 0x08 : irq + 0x68);
                // 8.
                mem_write32(sb_state::sb_dma_page_port, page_ports[channel]);
                mem_write32(sb_state::sb_dma_address_port, 2 * channel);
                mem_write32(sb_state::sb_dma_count_port, 2 * channel + 1);
                mem_write32(sb_state::sb_dma_mask_port, 0x0A);
                mem_write32(sb_state::sb_dma_unmask_value, channel);
                mem_write32(sb_state::sb_dma_mask_value, channel + 4);
                mem_write32(sb_state::sb_dma_mode_port, 0x0B);
                mem_write32(sb_state::sb_dma_flipflop_port, 0x0C);
                mem_write32(sb_state::sb_dma_mode, 0x48 + channel);
                // 9.
                guest_call(sb_dsp_init, sb_detect_address);
            }
        }
    }
    regs.eax = mem_read32(sb_state::sb_in_use);
    regs.esp += 2 * text_room;
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
