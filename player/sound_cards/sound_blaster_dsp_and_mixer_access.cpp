// The bottom layer of the Sound Blaster driver: the DSP's reset, version,
// command bytes, rate and block size, and the mixer's registers, all through
// the card's ports from the base word. Waits are counted in reads of the
// delay port, never in time; the DSP handshakes wait without bound.
#include "host/core/interrupts.h"
#include "host/core/guest_arithmetic.h"
#include "player/sound_cards/sb_card_access.h"
#include "player/sound_cards/sb_mixer_volume_cases.h"

namespace zuzi {

namespace {
using namespace sb_driver_state;
namespace caps = sb_capability_set;

constexpr u8 ready_bit = 0x80;  // read status: a byte waits; write status: busy
constexpr u8 reset_answer = 0xAA;
constexpr u32 reset_polls = 100, long_delay = 100, index_delay = 10, data_delay = 30;
constexpr u8 command_version = 0xE1, command_time_constant = 0x40, command_block_size = 0x48;
constexpr u8 command_speaker_on = 0xD1, command_speaker_off = 0xD3;
constexpr u8 output_register = 0x0E, stereo_bit = 0x02, filter_bypass_bit = 0x20;
constexpr i32 time_constant_clock = 256000000;  // 1000000 x 256
constexpr i32 highest_level = 256;

// The mixer settings on register 0Eh: v AND keep OR set, when the card has
// the mixer. EAX = 1, or 0 without one. Keeps EDX.
void change_output_register(u32 keep, u32 set, u32 caller) {
    push32(regs.edx);
    if (mem_read16(caps::mixer) == 0) {
        regs.eax = 0;
    } else {
        regs.eax = output_register;
        guest_call(player_sb_read_mixer, caller);
        regs.edx = (regs.eax & keep) | set;
        regs.eax = output_register;
        guest_call(player_sb_write_mixer, caller);
        regs.eax = 1;
    }
    regs.edx = pop32();
    guest_return();
}

i32 clamp_level(u32 level) {
    const i32 l = static_cast<i32>(level);
    return l < 0 ? 0 : l > highest_level ? highest_level : l;
}
}  // namespace

// 0x40f5b0: AX = count (16 bits; 0 reads nothing). Reads the port in the
// delay word that many times; EAX = the last byte, unchanged when none was
// read. Keeps EBX, EDX.
GUEST_FUNCTION(player_sb_delay) {
    push32(regs.ebx);
    push32(regs.edx);
    for (regs.ebx = lo16(regs.eax); lo16(regs.ebx) != 0; set_lo16(regs.ebx, regs.ebx - 1)) {
        regs.edx = mem_read16(delay_port);
        regs.eax = port_in8(lo16(regs.edx));
        back_edge();
    }
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x40f5f0: waits until the read status shows a byte (one delay read
// between polls, no bound) and reads it; EAX = the byte. Keeps EDX.
GUEST_FUNCTION(player_sb_read_dsp) {
    push32(regs.edx);
    for (;;) {
        regs.edx = sb_port(sb_ports::read_status);
        regs.eax = port_in8(lo16(regs.edx));
        if (regs.eax & ready_bit) break;
        sb_delay(1, player_sb_read_dsp_address);
        back_edge();
    }
    regs.edx = sb_port(sb_ports::read_data);
    regs.eax = port_in8(lo16(regs.edx));
    regs.edx = pop32();
    guest_return();
}

// 0x40f730: AL = byte. Waits until the write status clears its busy bit
// (one delay read between polls, no bound) and writes the byte; EAX = the
// byte. Keeps EBX, EDX.
GUEST_FUNCTION(player_sb_write_dsp) {
    push32(regs.ebx);
    push32(regs.edx);
    regs.ebx = lo8(regs.eax);
    for (;;) {
        regs.edx = sb_port(sb_ports::write);
        regs.eax = port_in8(lo16(regs.edx));
        if (!(regs.eax & ready_bit)) break;
        sb_delay(1, player_sb_write_dsp_address);
        back_edge();
    }
    regs.edx = sb_port(sb_ports::write);
    port_out8(lo16(regs.edx), lo8(regs.ebx));
    regs.eax = regs.ebx;
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x40f710: DSP command D1h (speaker on), as player_sb_write_dsp.
GUEST_FUNCTION(player_sb_enable_speaker) {
    regs.eax = command_speaker_on;
    player_sb_write_dsp();  // continues into it
}

// 0x40f720: DSP command D3h (speaker off), as player_sb_write_dsp.
GUEST_FUNCTION(player_sb_disable_speaker) {
    regs.eax = command_speaker_off;
    player_sb_write_dsp();  // continues into it
}

// 0x40f900: a 1 and a 0 to the reset port, then up to 100 polls, each after
// 100 delay reads, for the answer AAh; a waiting byte that is not AAh counts
// as a poll. EAX = player_sb_read_version's result after AAh, else 0. Keeps
// EBX, EDX.
GUEST_FUNCTION(player_sb_reset_dsp) {
    push32(regs.ebx);
    push32(regs.edx);
    // 1.-2.
    for (const u8 level : {1, 0}) {
        sb_delay(long_delay, player_sb_reset_dsp_address);
        regs.edx = sb_port(sb_ports::reset);
        port_out8(lo16(regs.edx), level);
    }
    // 3.
    regs.ebx = 0;
    for (;;) {
        sb_delay(long_delay, player_sb_reset_dsp_address);
        regs.edx = sb_port(sb_ports::read_status);
        regs.eax = port_in8(lo16(regs.edx));
        if (regs.eax & ready_bit) {
            regs.edx = sb_port(sb_ports::read_data);
            regs.eax = port_in8(lo16(regs.edx));
            if (regs.eax == reset_answer) {
                guest_call(player_sb_read_version, player_sb_reset_dsp_address);
                break;
            }
        }
        if (++regs.ebx == reset_polls) {
            regs.eax = 0;
            break;
        }
        back_edge();
    }
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x40f7c0: DSP command E1h; the two answer bytes become the major and minor
// version words. The major picks a case from the jump table in the code
// (above 4: the auto-initialised case), which writes a capability set.
// EAX = 1, or 0 for the refused case, which leaves the set as it was. Keeps
// ECX, EDX. A target that is no known case continues in place of the rest.
GUEST_FUNCTION(player_sb_read_version) {
    push32(regs.ecx);
    push32(regs.edx);
    // 1.
    sb_write(command_version, player_sb_read_version_address);
    sb_delay(long_delay, player_sb_read_version_address);
    // 2.
    guest_call(player_sb_read_dsp, player_sb_read_version_address);
    mem_write16(dsp_major, lo8(regs.eax));
    guest_call(player_sb_read_dsp, player_sb_read_version_address);
    mem_write16(dsp_minor, lo8(regs.eax));
    // 3.
    const u32 major = mem_read16(dsp_major);
    const u32 target =
        major < caps::count ? mem_read32(caps::jump_table + 4 * major) : caps::cases[caps::above_4_case].code;
    const caps::version_case* found = nullptr;
    for (const caps::version_case& c : caps::cases)
        if (c.code == target) found = &c;
    if (!found) {
        call_indirect(target);  // a jump, with ECX and EDX still saved on the stack
        return;
    }
    // 4.
    if (found->accepted) {
        mem_write16(caps::mixer, found->mixer);
        mem_write16(caps::mono_switch, found->mono_switch);
        mem_write16(caps::sixteen_bit, found->sixteen_bit);
        mem_write16(caps::auto_initialise, found->auto_initialise);
        mem_write16(caps::lowest_rate, found->lowest_rate);
        mem_write16(caps::highest_rate, found->highest_rate);
    }
    regs.eax = found->accepted ? 1 : 0;
    regs.edx = pop32();
    regs.ecx = pop32();
    guest_return();
}

// 0x40fa70: EAX = rate in Hz (signed). Time constant TC = (65536 -
// 256000000 / rate) >> 8 (arithmetic), sent with DSP command 40h; EAX = the
// rate TC gives, 256000000 / (65536 - 256 x TC). A rate of 0 or above
// 256000000 is a divide error. Keeps EBX, ECX, EDX.
GUEST_FUNCTION(player_sb_set_sample_rate) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    // 1.
    const i32 rate = static_cast<i32>(regs.eax);
    regs.eax = static_cast<u32>(time_constant_clock);
    regs.edx = 0;
    const i32 quotient = guest_idiv(time_constant_clock, rate);
    // 2.
    regs.ecx = static_cast<u32>((65536 - quotient) >> 8);
    // 3.
    const i32 divisor = 65536 - 256 * static_cast<i32>(regs.ecx);
    regs.ebx = static_cast<u32>(guest_idiv(time_constant_clock, divisor));
    // 4.
    sb_write(command_time_constant, player_sb_set_sample_rate_address);
    sb_write(lo8(regs.ecx), player_sb_set_sample_rate_address);
    // 5.
    regs.eax = regs.ebx;
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// 0x40fac0: EAX = block length in bytes; DSP command 48h with length - 1,
// low byte first. Keeps EDX.
GUEST_FUNCTION(player_sb_set_block_size) {
    push32(regs.edx);
    regs.edx = regs.eax - 1;
    sb_write(command_block_size, player_sb_set_block_size_address);
    sb_write(lo8(regs.edx), player_sb_set_block_size_address);
    sb_write(hi8(regs.edx), player_sb_set_block_size_address);
    regs.edx = pop32();
    guest_return();
}

// 0x40f630: AL = mixer register; EAX = its value. Keeps EDX.
GUEST_FUNCTION(player_sb_read_mixer) {
    push32(regs.edx);
    regs.edx = sb_port(sb_ports::mixer_index);
    port_out8(lo16(regs.edx), lo8(regs.eax));
    sb_delay(index_delay, player_sb_read_mixer_address);
    regs.edx = sb_port(sb_ports::mixer_data);
    regs.eax = port_in8(lo16(regs.edx));
    regs.edx = pop32();
    guest_return();
}

// 0x40f660: AL = mixer register, DL = value. Changes EAX, EDX; keeps EBX.
GUEST_FUNCTION(player_sb_write_mixer) {
    push32(regs.ebx);
    regs.ebx = lo8(regs.edx);
    regs.edx = sb_port(sb_ports::mixer_index);
    port_out8(lo16(regs.edx), lo8(regs.eax));
    sb_delay(index_delay, player_sb_write_mixer_address);
    regs.edx = sb_port(sb_ports::mixer_data);
    port_out8(lo16(regs.edx), lo8(regs.ebx));
    sb_delay(data_delay, player_sb_write_mixer_address);
    regs.ebx = pop32();
    guest_return();
}

// 0x40f6a0: the stereo bit (1) of mixer register 0Eh set. EAX = 1, or 0
// without the mixer (no port touched). Keeps EDX.
GUEST_FUNCTION(player_sb_set_stereo) { change_output_register(0xFF, stereo_bit, player_sb_set_stereo_address); }

// 0x40f6e0: the stereo bit of mixer register 0Eh cleared; as
// player_sb_set_stereo.
GUEST_FUNCTION(player_sb_set_mono) {
    change_output_register(static_cast<u8>(~stereo_bit), 0, player_sb_set_mono_address);
}

// 0x40f760: EAX non-zero (all 32 bits tested) puts the output filter in
// (bit 5 of register 0Eh clear), 0 bypasses it; as player_sb_set_stereo.
GUEST_FUNCTION(player_sb_set_output_filter) {
    if (regs.eax != 0)
        change_output_register(static_cast<u8>(~filter_bypass_bit), 0, player_sb_set_output_filter_address);
    else
        change_output_register(0xFF, filter_bypass_bit, player_sb_set_output_filter_address);
}

// 0x40f984 (the entry is the start of the routine's jump table): EAX =
// channel 0-5, EDX = first level, EBX = second level, each clamped to 0-256
// (EBX comes back clamped). The levels become the high and low nibble of
// one stereo volume register, which the channel's case writes. EAX = 1 when
// a register was written; 0 without the mixer, for channel 4 and above 5.
// Keeps ECX, ESI. A target that is no known case continues in place of the
// rest.
GUEST_FUNCTION(player_sb_set_mixer_volume) {
    push32(regs.ecx);
    push32(regs.esi);
    regs.ecx = regs.eax;
    // 1.
    if (mem_read16(caps::mixer) == 0) {
        regs.eax = 0;
    } else {
        // 2.-3.
        regs.edx = static_cast<u32>(clamp_level(regs.edx));
        regs.ebx = static_cast<u32>(clamp_level(regs.ebx));
        regs.esi = (regs.edx * 15 / 256) * 16 + regs.ebx * 15 / 256;
        // 4.
        regs.eax = 0;
        if (regs.ecx < sb_mixer_volume_cases::count) {
            const u32 target = mem_read32(sb_mixer_volume_cases::jump_table + 4 * regs.ecx);
            const sb_mixer_volume_cases::volume_case* found = nullptr;
            for (const sb_mixer_volume_cases::volume_case& c : sb_mixer_volume_cases::cases)
                if (c.code == target) found = &c;
            if (!found) {
                call_indirect(target);  // a jump, with ECX and ESI still saved on the stack
                return;
            }
            // 5.
            if (found->writes) {
                regs.eax = found->mixer_register;
                regs.edx = regs.esi;
                guest_call(player_sb_write_mixer, player_sb_set_mixer_volume_address);
                regs.eax = 1;
            }
        }
    }
    regs.esi = pop32();
    regs.ecx = pop32();
    guest_return();
}

}  // namespace zuzi
