// The movie's sound during playback: the sound chunks of the ring's records
// copied back to back into the part of the device's buffer the stream driver
// asks for, each record's sound bit freed once the feed has moved past it,
// and the frame timer re-programmed from how far the picture lags behind the
// sound heard.
#include <algorithm>

#include "host/core/interrupts.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/string_ops.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/sound_feed.h"
#include "player/screen/entries.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

constexpr u32 silence = 0x80;
constexpr i32 counted_refills = 2;
constexpr i32 max_lead = 8, min_lag = -8;  // records; a larger lead gets no correction
constexpr i32 divisor_steps = 32;

// Step 5.1: the feed moved on to the sound chunk of the next record; false
// while that record is not in the ring yet. A record without a chunk of the
// sound stream, or with one of negative size, gives an empty chunk, so that
// the feed passes it.
bool take_next_record() {
    const u32 s = static_cast<u32>(
        guest_irem(read_i32(chunk_ring::sound_read_counter), read_i32(chunk_ring::slot_count)));  // 5.1.1
    if ((mem_read8(chunk_ring::slot_flags + s) & chunk_ring::sound_pending) == 0) return false;   // 5.1.2
    const u32 record = mem_read32(chunk_ring::slot_address + 4 * s);                              // 5.1.3
    regs.eax = record + movie_record::chunks;
    regs.edx = mem_read32(record + movie_record::list_size) - 4;
    regs.ebx = mem_read32(avi_header_block::audio_stream_number);
    guest_call(find_stream_chunk, audio_refill_callback_address);
    const u32 chunk = regs.eax;
    const i32 previous = read_i32(sound_feed::audio_slot);  // 5.1.4
    if (previous >= 0) {
        const u32 flag = chunk_ring::slot_flags + static_cast<u32>(previous);
        mem_write8(flag, mem_read8(flag) & ~chunk_ring::sound_pending);
    }
    mem_write32(sound_feed::audio_slot, s);  // 5.1.5
    mem_write32(sound_feed::audio_chunk_offset, 0);
    i32 size = 0;
    if (chunk != 0) {
        mem_write32(sound_feed::audio_chunk_data, chunk + movie_record::chunk_data);
        size = read_i32(chunk + movie_record::chunk_size);
        if (size < 0) size = 0;
    } else {
        mem_write32(sound_feed::audio_chunk_data, 0);
    }
    mem_write32(sound_feed::audio_chunk_size, static_cast<u32>(size));
    mem_write32(chunk_ring::sound_read_counter, mem_read32(chunk_ring::sound_read_counter) + 1);
    return true;
}

// Step 5: copies up to `length` bytes of sound to `buffer`, fewer when the
// ring runs dry.
void copy_sound(u32 buffer, i32 length) {
    i32 done = 0;
    while (done < length) {
        back_edge();
        if (read_i32(sound_feed::audio_chunk_offset) >= read_i32(sound_feed::audio_chunk_size) && !take_next_record())
            return;
        const i32 offset = read_i32(sound_feed::audio_chunk_offset);
        const i32 n = std::min(read_i32(sound_feed::audio_chunk_size) - offset, length - done);  // 5.2
        regs.esi = mem_read32(sound_feed::audio_chunk_data) + static_cast<u32>(offset);          // 5.3
        regs.edi = buffer + static_cast<u32>(done);
        regs.ecx = static_cast<u32>(n) >> 2;
        movs(4, 1, 0);
        regs.ecx = static_cast<u32>(n) & 3;
        movs(1, 1, 0);
        mem_write32(sound_feed::audio_chunk_offset, static_cast<u32>(offset + n));  // 5.4
        done += n;
    }
}

// Step 6: the frame timer at (32 - lag) / 32 of the base divisor.
void correct_drift() {
    const i32 lag =
        static_cast<i32>(mem_read32(sound_feed::sound_heard_position) - mem_read32(chunk_ring::frame_read_counter) -
                         mem_read32(sound_feed::sync_frame_offset));  // 6.1
    mem_write32(sound_feed::sync_lag, static_cast<u32>(lag));
    i32 c = lag < min_lag ? min_lag : lag;  // 6.2
    if (c > max_lead) c = 0;
    const i32 product =
        mul_wrapping(divisor_steps - c, static_cast<i32>(mem_read32(sound_feed::timer_base_divisor)));  // 6.3
    const i32 divisor = product / divisor_steps;
    mem_write32(sound_feed::timer_current_divisor, static_cast<u32>(divisor));
    regs.eax = static_cast<u32>(divisor);
    guest_call(set_player_timer_divisor, audio_refill_callback_address);
}

}  // namespace

// audio_refill_callback (0x407850): EAX = the buffer part to fill, EDX = its
// length in bytes. While the movie is not playing, silence (0x80); else,
// with interrupts off, the next sound bytes of the ring in record order (the
// rest of the part keeps its old bytes when the ring runs dry), then the
// drift correction of the frame timer. Keeps EBX, ECX, ESI, EDI, EBP. Calls
// rt_memset, find_stream_chunk, set_player_timer_divisor.
GUEST_FUNCTION(audio_refill_callback) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    const u32 buffer = regs.eax;
    const i32 length = static_cast<i32>(regs.edx);
    if (mem_read32(chunk_ring::playing_flag) == 0) {  // 1.
        regs.edx = silence;
        regs.ebx = static_cast<u32>(length);
        guest_call(rt_memset, audio_refill_callback_address);
    } else {
        push32(pushf_value());  // 2.
        cli();
        if (read_i32(sound_feed::refill_count) < counted_refills)  // 3.
            mem_write32(sound_feed::refill_count, mem_read32(sound_feed::refill_count) + 1);
        copy_sound(buffer, length);                                                                  // 4., 5.
        if (mem_read32(sound_feed::drift_control) != 0) correct_drift();                             // 6.
        mem_write32(sound_feed::sound_heard_position, mem_read32(sound_feed::sound_last_position));  // 7.
        mem_write32(sound_feed::sound_last_position, mem_read32(chunk_ring::sound_read_counter));
        popf_value(pop32());  // 8.
    }
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

}  // namespace zuzi
