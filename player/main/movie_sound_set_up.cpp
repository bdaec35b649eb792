// The movie's sound through the sound system: the device an option chose, or
// the one the environment names, started at the movie's rate; its format
// checked against the movie's; the stream volume and the refill callback set.
// Only 8-bit mono sound passes with the present devices; anything else leaves
// the movie silent.
#include "player/main/entries.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_strings.h"
#include "player/sound/entries.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

constexpr u32 gus_stream = 256, blaster_stream = 512;
constexpr u32 refills_per_second = 3;
constexpr u32 stream_volume = 64;

// audio_open_callback's frame below the four saved registers.
constexpr u32 rate_slot = 0, bits_slot = 4;  // the request
// What player_sound_get_format fills, in this order.
constexpr u32 reported_bits = 8, second_word = 12, reported_channels = 16, fourth_word = 20, actual_rate = 24;
constexpr u32 frame_bytes = 28;

// player_start_sound(device, rate, bits); EAX 1 when it runs.
u32 start_device(u32 device, u32 frame) {
    regs.eax = device;
    regs.edx = mem_read32(frame + rate_slot);
    regs.ebx = mem_read32(frame + bits_slot);
    guest_call(player_start_sound, audio_open_callback_address);
    return regs.eax;
}

// rt_getenv(name) != 0.
bool variable_exists(u32 name) {
    regs.eax = name;
    guest_call(rt_getenv, audio_open_callback_address);
    return regs.eax != 0;
}

}  // namespace

// player_start_sound (0x400060): EAX = device (256 or 512), EDX = samples per
// second, EBX = bits per sample. Sets 3 refills a second and the rate, then
// starts the device; EAX = 1 when it runs, else 0 (the settings stay). EBX =
// 0 on return; keeps ECX, ESI, EDI, EBP. Calls player_sound_set_refill_rate,
// player_sound_set_rate, player_sound_init.
GUEST_FUNCTION(player_start_sound) {
    push32(regs.esi);  // 1.
    push32(regs.edi);
    regs.esi = regs.eax;
    push32(regs.edx);
    const u32 rate_slot_address = regs.esp;
    regs.edi = regs.ebx;
    regs.eax = regs.esi;  // 2.
    regs.edx = refills_per_second;
    guest_call(player_sound_set_refill_rate, player_start_sound_address);
    push32(mem_read32(rate_slot_address));  // 3. the second stack argument
    push32(0);                              // the first
    regs.eax = regs.esi;
    regs.edx = regs.edi;
    regs.ebx = 0;
    guest_call(player_sound_set_rate, player_start_sound_address);
    regs.eax = regs.esi;  // 4.
    guest_call(player_sound_init, player_start_sound_address);
    regs.eax = regs.eax == 0 ? 1 : 0;  // 5.
    regs.ebx = 0;
    regs.esp += 4;
    regs.edi = pop32();
    regs.esi = pop32();
    guest_return();
}

// audio_close_callback (0x4000b0): passes control straight on to
// player_sound_shutdown, which returns to this callback's caller.
GUEST_FUNCTION(audio_close_callback) { player_sound_shutdown(); }

// audio_open_callback (0x4000c0): EAX = samples per second, EDX = bits per
// sample, EBX = channels. Starts the device of sound_device_word (negative:
// none; 0: the Sound Blaster stream, then the GUS stream, as the environment
// names them), shuts the sound system down again when the device does not
// play the movie's format, sets volume 64 and registers
// audio_refill_callback. EAX = the device's output rate, or 0; keeps ECX,
// ESI, EDI, EBP. Calls player_start_sound, rt_getenv,
// player_sound_get_format, player_sound_shutdown, player_sound_set_volume,
// player_sound_set_refill_callback.
GUEST_FUNCTION(audio_open_callback) {
    push32(regs.ecx);  // 1.
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esp -= frame_bytes;
    const u32 frame = regs.esp;
    mem_write32(frame + rate_slot, regs.eax);
    mem_write32(frame + bits_slot, regs.edx);
    regs.edi = regs.ebx;
    const auto leave = [frame](u32 result) {
        regs.eax = result;
        regs.esp = frame + frame_bytes;
        regs.ebp = pop32();
        regs.edi = pop32();
        regs.esi = pop32();
        regs.ecx = pop32();
        guest_return();
    };
    const u32 channels = regs.edi;
    u32 device = mem_read32(player_display_state::sound_device_word);  // 2.
    if (static_cast<i32>(device) < 0) return leave(0);
    mem_write32(player_display_state::sound_device_word, 0);  // 3.
    if (device != 0) {                                        // 4.
        if (start_device(device, frame) == 0) return leave(0);
    } else {  // 5.
        if (variable_exists(player_main_strings::blaster_variable) && start_device(blaster_stream, frame) != 0)
            device = blaster_stream;
        if (device == 0 && variable_exists(player_main_strings::gus_variable) && start_device(gus_stream, frame) != 0)
            device = gus_stream;
        if (device == 0) return leave(0);
    }
    push32(frame + actual_rate);  // 6.
    push32(frame + fourth_word);
    regs.eax = device;
    regs.edx = frame + reported_bits;
    regs.ebx = frame + second_word;
    regs.ecx = frame + reported_channels;
    guest_call(player_sound_get_format, audio_open_callback_address);
    const u32 bits = mem_read32(frame + bits_slot);  // 7.
    const u32 reported = mem_read32(frame + reported_channels);
    const bool accepted = mem_read32(frame + reported_bits) == bits && mem_read32(frame + second_word) == 0 &&
                          reported == channels &&
                          (static_cast<i32>(reported) <= 1 || mem_read32(frame + fourth_word) != 0);
    if (!accepted) {
        guest_call(player_sound_shutdown, audio_open_callback_address);
        return leave(0);
    }
    regs.eax = device;  // 8.
    regs.edx = stream_volume;
    guest_call(player_sound_set_volume, audio_open_callback_address);
    regs.eax = device;  // 9.
    regs.edx = audio_refill_callback_address;
    guest_call(player_sound_set_refill_callback, audio_open_callback_address);
    mem_write32(player_display_state::sound_device_word, device);  // 10.
    leave(mem_read32(frame + actual_rate));                        // 11.
}

}  // namespace zuzi
