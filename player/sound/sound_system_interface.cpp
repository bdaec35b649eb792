// The sound-system interface: the device word's devices started and stopped
// on the PC speaker, the GUS and the Sound Blaster drivers and the two
// mixer instances; the one-time set-up of the slot table; the mixer
// devices' rates; the device whose timer drives the timer routine and the
// wait for that routine; the sample arena; and forgetting every loaded sound
// while the devices keep running.
#include <algorithm>

#include "player/sound/entries.h"
#include "player/sound/mixer_rate_cases.h"
#include "player/sound/sound_device_settings.h"
#include "player/sound/sound_interface_state.h"
#include "player/sound/sound_name_table.h"
#include "player/sound_cards/entries.h"

namespace zuzi {

namespace {

using namespace sound_device_settings;

constexpr u32 stream_voice = 0;         // GUS voice of the streams
constexpr u32 full_stream_volume = 64;  // of 0-64
constexpr i32 highest_gus_irq = 7;

// The card's settings from its environment variable, unless the parse word
// holds a device of the card.
void parse_gus_environment() {
    if (mem_read16(environment_parse_word) & sound_device::gus_devices) return;
    push32(gus_second_irq);
    regs.eax = gus_port;
    regs.edx = gus_value_2;
    regs.ebx = gus_value_3;
    regs.ecx = gus_irq;
    guest_call(player_gus_parse_env, player_sound_init_address);
}

void parse_sb_environment() {
    if (mem_read16(environment_parse_word) & sound_device::sb_devices) return;
    regs.eax = sb_port;
    regs.edx = sb_dma_channel;
    regs.ebx = sb_irq;
    regs.ecx = sb_type;
    guest_call(player_sb_parse_env, player_sound_init_address);
}

// player_gus_init with the five GUS values; non-zero when the card is ready.
u32 init_gus() {
    push32(mem_read32(gus_second_irq));
    push32(mem_read32(gus_irq));
    push32(mem_read32(gus_value_3));
    regs.eax = mem_read32(gus_voices);
    regs.edx = mem_read32(gus_second_setting);
    regs.ebx = mem_read32(gus_port);
    regs.ecx = mem_read32(gus_value_2);
    guest_call(player_gus_init, player_sound_init_address);
    return regs.eax;
}

// player_sb_init at the rate in EAX; its result kept as the rate in use.
u32 init_sb() {
    regs.edx = mem_read32(sb_port);
    regs.ebx = mem_read32(sb_dma_channel);
    regs.ecx = mem_read32(sb_irq);
    guest_call(player_sb_init, player_sound_init_address);
    regs.edx = regs.eax;
    mem_write32(sb_rate_in_use, regs.eax);
    return regs.eax;
}

bool gus_irq_too_high() { return static_cast<i32>(mem_read32(gus_irq)) > highest_gus_irq; }

// player_gus_start_stream on voice 0 (EDI) at the rate in EDX; its result
// kept as the rate in use. True when the stream runs.
bool start_gus_stream() {
    regs.eax = regs.edi;
    regs.ebx = mem_read32(gus_refill_rate);
    guest_call(player_gus_start_stream, player_sound_init_address);
    regs.edx = regs.eax;
    mem_write32(gus_rate_in_use, regs.eax);
    return static_cast<i32>(regs.eax) >= 0;
}

// Starts device d of the request; true when it runs.
bool start_device(u32 d) {
    switch (d) {
        case sound_device::speaker:
            regs.eax = mem_read32(speaker_voices);
            guest_call(player_speaker_init, player_sound_init_address);
            return regs.eax != 0;
        case sound_device::gus_voices:
            guest_call(player_gus_stop_timer, player_sound_init_address);
            parse_gus_environment();
            return init_gus() != 0;
        case sound_device::gus_mixer:
            parse_gus_environment();
            if (gus_irq_too_high() || init_gus() == 0) return false;
            regs.eax = mem_read32(gus_mixer_rate_index);
            guest_call(player_sound_rate_from_index, player_sound_init_address);
            regs.edx = regs.eax;
            if (!start_gus_stream()) return false;
            regs.eax = mem_read32(gus_mixer_voices);
            guest_call(player_mixer_gus_init, player_sound_init_address);
            regs.eax = sound_device::gus_stream;
            regs.edx = full_stream_volume;
            guest_call(player_sound_set_volume, player_sound_init_address);
            return true;
        case sound_device::sb_mixer:
            guest_call(player_mixer_sb_clear_tick, player_sound_init_address);
            parse_sb_environment();
            regs.eax = mem_read32(sb_mixer_rate_index);
            guest_call(player_sound_rate_from_index, player_sound_init_address);
            if (init_sb() == 0) return false;
            regs.eax = mem_read32(sb_mixer_voices);
            guest_call(player_mixer_sb_init, player_sound_init_address);
            return true;
        case sound_device::gus_stream:
            parse_gus_environment();
            if (gus_irq_too_high() || init_gus() == 0) return false;
            regs.edx = mem_read32(gus_stream_rate);
            return start_gus_stream();
        case sound_device::sb_stream:
            parse_sb_environment();
            regs.eax = mem_read32(sb_stream_rate);
            return init_sb() != 0;
        default: return false;  // no device of this bit
    }
}

// The timer of sound_timer_device stopped; no device times the routine then.
void stop_sound_timer(u32 caller) {
    switch (mem_read32(sound_timer_device)) {
        case sound_device::gus_voices: guest_call(player_gus_stop_timer, caller); break;
        case sound_device::gus_mixer: guest_call(player_mixer_gus_clear_tick, caller); break;
        case sound_device::sb_mixer: guest_call(player_mixer_sb_clear_tick, caller); break;
        default: break;
    }
    mem_write32(sound_timer_device, 0);
}

}  // namespace

// player_sound_init (0x40e3e0): EAX = device word. Starts each requested
// device that is not running yet, in bit order (1, 2, 4, 16, 256, 512), and
// adds it to sound_active_mask; a device that fails keeps its bit in the
// request and the next bits are still tried. EAX = the requested bits that
// were neither running nor started (bits without a device included); keeps
// EBX, ECX, EDX, ESI, EDI, EBP. Calls player_sound_init_once, then per
// device the card and mixer starts (player_speaker_init; player_gus_stop_timer,
// player_gus_parse_env, player_gus_init, player_sound_rate_from_index,
// player_gus_start_stream, player_mixer_gus_init, player_sound_set_volume;
// player_mixer_sb_clear_tick, player_sb_parse_env, player_sb_init,
// player_mixer_sb_init).
GUEST_FUNCTION(player_sound_init) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esi = regs.eax;
    regs.esp -= 4;
    const u32 bit_counter = regs.esp;
    // 2.
    guest_call(player_sound_init_once, player_sound_init_address);
    // 3.
    regs.esi &= ~mem_read32(sound_active_mask);
    regs.edi = stream_voice;
    // 4.
    mem_write32(bit_counter, 0);
    while (static_cast<i32>(mem_read32(bit_counter)) < 32) {
        const u32 d = 1u << mem_read32(bit_counter);
        if ((regs.esi & d) != 0 && start_device(d)) {
            mem_write32(sound_active_mask, mem_read32(sound_active_mask) | d);
            regs.esi &= ~d;
        }
        mem_write32(bit_counter, mem_read32(bit_counter) + 1);
        back_edge();
    }
    // 5.
    regs.eax = regs.esi;
    regs.esp += 4;
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_sound_shutdown (0x40e760): stops every running device, in bit
// order, and takes it out of sound_active_mask (a card's shutdown runs once
// per running device of the card); bits without a device stay. EAX = the
// mask afterwards; keeps EBX, ECX, EDX. Calls player_gus_shutdown and
// player_mixer_gus_shutdown, player_sb_shutdown and
// player_mixer_sb_shutdown, player_speaker_shutdown.
GUEST_FUNCTION(player_sound_shutdown) {
    // 1.
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    // 2.
    for (u32 i = 0; i < 32; ++i) {
        const u32 d = 1u << i;
        regs.ebx = d;
        if ((mem_read32(sound_active_mask) & d) != 0) {
            bool stopped = true;
            switch (d) {
                case sound_device::gus_voices:
                case sound_device::gus_mixer:
                case sound_device::gus_stream:
                    guest_call(player_gus_shutdown, player_sound_shutdown_address);
                    guest_call(player_mixer_gus_shutdown, player_sound_shutdown_address);
                    break;
                case sound_device::sb_mixer:
                case sound_device::sb_stream:
                    guest_call(player_sb_shutdown, player_sound_shutdown_address);
                    guest_call(player_mixer_sb_shutdown, player_sound_shutdown_address);
                    break;
                case sound_device::speaker: guest_call(player_speaker_shutdown, player_sound_shutdown_address); break;
                default: stopped = false; break;
            }
            if (stopped) mem_write32(sound_active_mask, mem_read32(sound_active_mask) & ~d);
        }
        back_edge();
    }
    // 3.
    regs.eax = mem_read32(sound_active_mask);
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_sound_init_once (0x40dfa0): while the one-time flag is set, the 64
// records of sound_slot_table get 0 and -1 and the flag is cleared. EAX
// changed; keeps the rest.
GUEST_FUNCTION(player_sound_init_once) {
    regs.eax = mem_read32(init_once_flag);
    if (regs.eax != 0) {
        for (u32 n = 0; n < sound_slot_table::count; ++n) {
            mem_write32(sound_slot_table::at(n) + sound_slot_table::first_word, 0);
            mem_write32(sound_slot_table::at(n) + sound_slot_table::second_word, 0xffffffff);
            back_edge();
        }
        mem_write32(init_once_flag, 0);
    }
    guest_return();
}

// player_sound_rate_from_index (0x40e3b0): EAX = rate index; EAX = the rate
// in Hz of the case the image's jump table gives for 0-4 (8000, 12000,
// 16000, 22000, 44000), 0 for 5 and above. A jump to any other place
// continues there. Keeps all but EAX.
GUEST_FUNCTION(player_sound_rate_from_index) {
    if (regs.eax >= mixer_rate_cases::count) {
        regs.eax = 0;
        guest_return();
        return;
    }
    const u32 target = mem_read32(mixer_rate_cases::jump_table + 4 * regs.eax);
    for (const mixer_rate_cases::rate_case& c : mixer_rate_cases::cases) {
        if (c.code == target) {
            regs.eax = c.rate;
            guest_return();
            return;
        }
    }
    call_indirect(target);  // a jump: that code returns to our caller
}

// player_sound_set_timer_device (0x40dff0; also called
// player_sound_select_timer): EAX = one running device. Waits for the timer
// routine, stops the old device's timer and starts the routine on the timer
// of 2, 4 or 16. EAX = 0 (also when EAX is not one running device, and then
// nothing changes), or -10 for a device without a timer, which leaves no
// device timing the routine. Keeps ECX, EDX. Calls player_sound_wait_timer,
// player_gus_stop_timer / player_mixer_gus_clear_tick /
// player_mixer_sb_clear_tick, player_gus_start_timer /
// player_mixer_gus_set_tick / player_mixer_sb_set_tick.
GUEST_FUNCTION(player_sound_set_timer_device) {
    // 1.
    push32(regs.ecx);
    push32(regs.edx);
    regs.edx = regs.eax;
    const u32 device = regs.eax;
    const auto leave = [](u32 result) {
        regs.eax = result;
        regs.edx = pop32();
        regs.ecx = pop32();
        guest_return();
    };
    // 2.
    if (device == 0 || (device & (device - 1)) != 0) return leave(0);
    // 3.
    if ((mem_read32(sound_active_mask) & device) == 0) return leave(0);
    // 4.
    guest_call(player_sound_wait_timer, player_sound_set_timer_device_address);
    // 5.
    stop_sound_timer(player_sound_set_timer_device_address);
    // 6.
    regs.eax = sound_timer_routine;
    switch (device) {
        case sound_device::gus_voices: guest_call(player_gus_start_timer, player_sound_set_timer_device_address); break;
        case sound_device::gus_mixer:
            guest_call(player_mixer_gus_set_tick, player_sound_set_timer_device_address);
            break;
        case sound_device::sb_mixer: guest_call(player_mixer_sb_set_tick, player_sound_set_timer_device_address); break;
        default: return leave(static_cast<u32>(-10));
    }
    mem_write32(sound_timer_device, device);
    leave(0);
}

// player_sound_wait_timer (0x40eab0): with a device timing the timer
// routine, asks the routine for one run and waits until it has cleared the
// request (interrupts are delivered inside the wait). EAX =
// sound_timer_device with bits 8-15 cleared; keeps the rest.
GUEST_FUNCTION(player_sound_wait_timer) {
    regs.eax = mem_read32(sound_timer_device);
    if (regs.eax != 0) {
        set_hi8(regs.eax, 0);
        mem_write8(sound_timer_state::byte_42cf84, hi8(regs.eax));
        mem_write32(sound_timer_state::wait_request, 1);
        while (mem_read32(sound_timer_state::wait_request) != 0) back_edge();
    }
    guest_return();
}

// player_sound_discard_all (0x40edc0; also called player_sound_unload_all):
// forgets every loaded sound while the devices keep running: the timer
// device's timer stopped, the timer state reset, each running device's
// samples dropped, the arena emptied and both name tables' counts cleared
// (their bytes stay). EAX = the arena's base; keeps ECX, EDX. Calls the
// timer stop of the timer device, player_sound_reset_timer_state,
// player_gus_reset_samples / clear_mixer_samples /
// player_speaker_reset_samples, player_sound_arena_reset.
GUEST_FUNCTION(player_sound_discard_all) {
    // 1.
    push32(regs.ecx);
    push32(regs.edx);
    // 2.
    stop_sound_timer(player_sound_discard_all_address);
    // 3.
    guest_call(player_sound_reset_timer_state, player_sound_discard_all_address);
    // 4.
    for (u32 i = 0; i < 32; ++i) {
        const u32 d = 1u << i;
        if ((mem_read32(sound_active_mask) & d) != 0) {
            switch (d) {
                case sound_device::gus_voices:
                    guest_call(player_gus_reset_samples, player_sound_discard_all_address);
                    break;
                case sound_device::gus_mixer:
                case sound_device::sb_mixer: guest_call(clear_mixer_samples, player_sound_discard_all_address); break;
                case sound_device::speaker:
                    guest_call(player_speaker_reset_samples, player_sound_discard_all_address);
                    break;
                default: break;
            }
        }
        back_edge();
    }
    // 5.
    guest_call(player_sound_arena_reset, player_sound_discard_all_address);
    // 6.
    mem_write32(name_table_b::count, 0);
    mem_write32(sound_name_table::count, 0);
    // 7.
    regs.edx = pop32();
    regs.ecx = pop32();
    guest_return();
}

// player_sound_reset_timer_state (0x411ad0): the timer routine's flag and
// word cleared, its data pointer back at the start of its buffer. EAX with
// bits 8-15 cleared; keeps the rest.
GUEST_FUNCTION(player_sound_reset_timer_state) {
    set_hi8(regs.eax, 0);
    mem_write8(sound_timer_state::byte_42cf84, hi8(regs.eax));
    mem_write32(sound_timer_state::word_430048, 0);
    mem_write32(sound_timer_state::data_pointer, sound_timer_state::data_buffer);
    guest_return();
}

// player_sound_arena_alloc (0x40df50): EAX = the caller's label (not read),
// EDX = size in bytes. EDX = the size rounded up to a multiple of 4; EAX =
// the block at the cursor, or 0 when the arena has no base or the block
// does not lie wholly inside it. The cursor moves on either way, so once a
// block did not fit every later one fails too until the arena is reset.
// Keeps the rest.
GUEST_FUNCTION(player_sound_arena_alloc) {
    // 1.
    regs.edx = (regs.edx + 3) & ~3u;
    // 2. The cursor stops at the top of the address space rather than wrap
    // round into the arena again.
    const u32 old = mem_read32(sound_arena::cursor);
    const u64 moved = u64{old} + regs.edx;
    mem_write32(sound_arena::cursor, static_cast<u32>(std::min<u64>(moved, 0xFFFFFFFFu)));
    // 3. Compared without sign or wrap: a cursor past 2^31 is past the end.
    const u32 base = mem_read32(sound_arena::base);
    const u64 end = u64{base} + mem_read32(sound_arena::size);
    regs.eax = base != 0 && old >= base && moved <= end ? old : 0;
    guest_return();
}

// player_sound_arena_reset (0x40df90): the cursor back at the base; EAX =
// the base. Keeps the rest.
GUEST_FUNCTION(player_sound_arena_reset) {
    regs.eax = mem_read32(sound_arena::base);
    mem_write32(sound_arena::cursor, regs.eax);
    guest_return();
}

}  // namespace zuzi
