// The settings of the two card streams around player_sound_init: refills
// per second, the refill callback, the rate asked for, the format read back
// after the start, and the GUS stream's volume.
#include "player/sound/entries.h"
#include "player/sound/sound_interface_state.h"
#include "player/sound/sound_stream_hooks.h"
#include "player/sound_cards/entries.h"

namespace zuzi {

namespace {
constexpr i32 lowest_refill_rate = 1, highest_refill_rate = 200;
constexpr u32 stream_bits = 8, stream_channels = 1;
constexpr u32 stream_voice = 0;
constexpr i32 highest_volume = 64, highest_level = 511;
}  // namespace

// player_sound_set_refill_rate (0x40ed10): EAX = device word, EDX = refills
// per second, clamped to 1-200. The GUS devices (4, 256) keep it in
// sound_stream_hooks; the Sound Blaster devices (16, 512) hand it to
// player_sb_set_refill_rate. EAX = the device word without those four bits;
// keeps EBX, ECX, ESI, EDI.
GUEST_FUNCTION(player_sound_set_refill_rate) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.esi);
    push32(regs.edi);
    regs.ebx = regs.eax;
    // 2.
    const i32 wanted = static_cast<i32>(regs.edx);
    regs.esi = static_cast<u32>(wanted < lowest_refill_rate    ? lowest_refill_rate
                                : wanted > highest_refill_rate ? highest_refill_rate
                                                               : wanted);
    // 3.
    for (u32 i = 0; i < 32; ++i) {
        const u32 d = 1u << i;
        if ((regs.ebx & d) != 0) {
            switch (d) {
                case sound_device::gus_mixer:
                case sound_device::gus_stream:
                    mem_write32(sound_stream_hooks::gus_refill_rate, regs.esi);
                    regs.ebx &= ~d;
                    break;
                case sound_device::sb_mixer:
                case sound_device::sb_stream:
                    regs.eax = regs.esi;
                    guest_call(player_sb_set_refill_rate, player_sound_set_refill_rate_address);
                    regs.ebx &= ~d;
                    break;
                default: break;
            }
        }
        back_edge();
    }
    // 4.
    regs.eax = regs.ebx;
    regs.edi = pop32();
    regs.esi = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_sound_set_refill_callback (0x40f350): EAX = device (256 or 512),
// EDX = the refill callback's guest address (0 = none), handed to that
// card's driver. EAX = 0, or -1 for any other device (the mixer devices
// register their own). Keeps all but EAX.
GUEST_FUNCTION(player_sound_set_refill_callback) {
    switch (regs.eax) {
        case sound_device::gus_stream:
            regs.eax = regs.edx;
            guest_call(player_gus_set_refill_callback, player_sound_set_refill_callback_address);
            regs.eax = 0;
            break;
        case sound_device::sb_stream:
            regs.eax = regs.edx;
            guest_call(player_sb_set_refill_callback, player_sound_set_refill_callback_address);
            regs.eax = 0;
            break;
        default: regs.eax = static_cast<u32>(-1); break;
    }
    guest_return();
}

// player_sound_set_rate (0x40f380): EAX = device (256 or 512); of the two
// stack arguments the second is the rate in Hz, kept for the stream's next
// start. EAX = 0, or -1 for any other device; EDX = the rate. Removes its
// stack arguments; keeps EBX, ECX, EBP.
GUEST_FUNCTION(player_sound_set_rate) {
    push32(regs.ebp);
    regs.ebp = regs.esp;
    regs.edx = mem_read32(regs.ebp + 12);
    switch (regs.eax) {
        case sound_device::gus_stream:
            mem_write32(sound_stream_hooks::gus_stream_rate, regs.edx);
            regs.eax = 0;
            break;
        case sound_device::sb_stream:
            mem_write32(sound_stream_hooks::sb_stream_rate, regs.edx);
            regs.eax = 0;
            break;
        default: regs.eax = static_cast<u32>(-1); break;
    }
    regs.ebp = pop32();
    guest_return(8);
}

// player_sound_get_format (0x40f3c0): EAX = device (256 or 512); EDX, EBX,
// ECX and the two stack arguments point at five dwords, which get 8 bits, 0,
// 1 channel, 0 and the rate in use (as the last start left it, also a
// failure value). EAX = 0 and EDX = the second stack argument, or EAX = -1
// with nothing written for any other device. Removes its stack arguments;
// keeps EBX, ECX, EBP.
GUEST_FUNCTION(player_sound_get_format) {
    push32(regs.ebp);
    regs.ebp = regs.esp;
    u32 rate_in_use = 0;
    switch (regs.eax) {
        case sound_device::gus_stream: rate_in_use = sound_stream_hooks::gus_rate_in_use; break;
        case sound_device::sb_stream: rate_in_use = sound_stream_hooks::sb_rate_in_use; break;
        default: break;
    }
    if (rate_in_use == 0) {
        regs.eax = static_cast<u32>(-1);
    } else {
        mem_write32(regs.edx, stream_bits);
        mem_write32(regs.ebx, 0);
        mem_write32(regs.ecx, stream_channels);
        mem_write32(mem_read32(regs.ebp + 8), 0);
        regs.edx = mem_read32(regs.ebp + 12);
        mem_write32(regs.edx, mem_read32(rate_in_use));
        regs.eax = 0;
    }
    regs.ebp = pop32();
    guest_return(8);
}

// player_sound_set_volume (0x40f460): EAX = device, EDX = volume 0-64. The
// GUS stream's voice gets level volume x 511 / 64 (the driver clamps it to
// 0-511); EAX = 0. Any other device, the Sound Blaster stream included: EAX
// = -1 and nothing changes. Calls player_gus_set_voice_volume.
GUEST_FUNCTION(player_sound_set_volume) {
    if (regs.eax != sound_device::gus_stream) {
        regs.eax = static_cast<u32>(-1);
        guest_return();
        return;
    }
    regs.edx = static_cast<u32>(static_cast<i32>(regs.edx * highest_level) / highest_volume);
    regs.eax = stream_voice;
    guest_call(player_gus_set_voice_volume, player_sound_set_volume_address);
    regs.eax = 0;
    guest_return();
}

}  // namespace zuzi
