// The picture side of playback: the frame callbacks that the player timer
// runs once per frame period take the record at the ring's frame position,
// have its video chunk decoded (or dropped) and free the slot's frame bit;
// the callback of movies with sound waits for the sound feed and drops
// frames while the picture lags the sound heard.
#include "host/core/interrupts.h"
#include "player/codec/entries.h"
#include "player/main/sound_feed.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/frame_timing.h"
#include "player/main/ring_position.h"

namespace zuzi {

namespace {

constexpr u8 frame_bit = 2;
constexpr u32 record_size_field = 4, record_chunks = 12, chunk_header = 8;

u32 flag_address(u32 slot) { return chunk_ring::slot_flags + slot; }

// True while the frame side is behind the reader: the slot at
// frame_read_counter holds a record whose frame has not been taken.
bool frame_behind_reader() {
    const i32 behind =
        static_cast<i32>(mem_read32(chunk_ring::ring_write_counter) - mem_read32(chunk_ring::frame_read_counter));
    return behind > 0;
}

// Frees the frame bit of the slot at the current frame_read_counter (the
// byte written 0 without sound, only bit value 2 cleared with it) and
// advances the counter.
void release_frame_slot(bool keep_sound_bit) {
    const u32 counter = mem_read32(chunk_ring::frame_read_counter);
    const u32 flag = flag_address(ring_slot(counter));
    mem_write8(flag, keep_sound_bit ? mem_read8(flag) & 0xFD : 0);
    mem_write32(chunk_ring::frame_read_counter, counter + 1);
}

// The release after the tick's own decode_next_frame. A nested tick may have
// taken the record meanwhile (dropped it and moved frame_read_counter on);
// the release then falls on the slot after it. When the reader has not
// brought that record yet there is nothing to pass over: the record this tick
// decoded was counted by the nested drop already, so this tick takes back its
// own count of it (and the playing flag as it stood, unless the movie's end
// has now truly been reached) and releases nothing; frame_read_counter never
// passes ring_write_counter.
void release_after_decode(u32 counter_before, u32 playing_before, bool keep_sound_bit) {
    if (mem_read32(chunk_ring::frame_read_counter) != counter_before && !frame_behind_reader()) {
        const u32 frames = mem_read32(chunk_ring::frame_counter) - 1;
        mem_write32(chunk_ring::frame_counter, frames);
        if (frames < mem_read32((avi_header_block::avi_main_header + main_header_fields::total_frames)))
            mem_write32(chunk_ring::playing_flag, playing_before);
        return;
    }
    release_frame_slot(keep_sound_bit);
}

// The tick proper: the slot at the frame position decoded (or dropped) when
// it holds a frame, then released.
void take_frame(u32 drop, bool keep_sound_bit, u32 caller) {
    const u32 counter = mem_read32(chunk_ring::frame_read_counter);
    const u32 slot = ring_slot(counter);
    if ((mem_read8(flag_address(slot)) & frame_bit) == 0) return;  // the ring holds no frame yet
    const u32 playing = mem_read32(chunk_ring::playing_flag);
    regs.eax = slot;
    regs.edx = drop;
    guest_call(decode_next_frame, caller);
    release_after_decode(counter, playing, keep_sound_bit);
}

// A tick that came while another ran: with frame skipping on, the frame at
// the unchanged frame position (the one the interrupted tick is decoding) is
// dropped with interrupts disabled.
void drop_nested(bool keep_sound_bit, u32 caller) {
    if (mem_read32(frame_timing::frame_skipping) == 0) return;
    const u32 saved_flags = pushf_value();
    cli();
    const u32 slot = ring_slot(mem_read32(chunk_ring::frame_read_counter));
    if (mem_read8(flag_address(slot)) & frame_bit) {
        regs.eax = slot;
        regs.edx = 1;
        guest_call(decode_next_frame, caller);
        release_frame_slot(keep_sound_bit);
    }
    popf_value(saved_flags);
}

}  // namespace

// decode_next_frame (0x4075c0): EAX = slot, EDX = drop flag. A drop asks the
// codec for a key frame and leaves the record alone; otherwise the record's
// first chunk of the video stream (when it has one) goes to decode_frame with
// the movie's width, height and palette colour count. Either way the frame is
// counted, and the playing flag drops once the count reaches dwTotalFrames.
// Keeps EBX, ECX, ESI, EDI, EBP; EDX = the new frame_counter. Calls
// request_key_frame, or find_stream_chunk and decode_frame.
GUEST_FUNCTION(decode_next_frame) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.esi);
    if (regs.edx != 0) {  // 1.
        guest_call(request_key_frame, decode_next_frame_address);
    } else {  // 2.
        const u32 record = mem_read32(chunk_ring::slot_address + 4 * regs.eax);
        regs.eax = record + record_chunks;
        regs.edx = mem_read32(record + record_size_field) - 4;
        regs.ebx = mem_read32(avi_header_block::video_stream_number);
        guest_call(find_stream_chunk, decode_next_frame_address);
        if (regs.eax != 0) {
            regs.eax += chunk_header;
            regs.edx = mem_read32((avi_header_block::avi_main_header + main_header_fields::width));
            regs.ebx = mem_read32((avi_header_block::avi_main_header + main_header_fields::height));
            regs.ecx = mem_read16((avi_header_block::codec_header + codec_header_fields::colour_count));
            guest_call(decode_frame, decode_next_frame_address);
        }
    }
    regs.edx = mem_read32(chunk_ring::frame_counter) + 1;  // 3.
    mem_write32(chunk_ring::frame_counter, regs.edx);
    if (regs.edx >= mem_read32((avi_header_block::avi_main_header + main_header_fields::total_frames)))
        mem_write32(chunk_ring::playing_flag, 0);
    regs.esi = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// frame_tick (0x407630): the frame callback of movies without sound, from
// the player timer interrupt. A tick takes the frame at the frame position
// when the ring holds it and frees its slot (flag byte 0); a tick nested in
// a running one drops that frame when frame skipping is on. Keeps every
// register but EAX: 0 after a tick that was not nested.
GUEST_FUNCTION(frame_tick) {
    const u32 edx = regs.edx;
    if (mem_read32(frame_timing::tick_busy) != 0) {
        drop_nested(false, frame_tick_address);
        regs.edx = edx;
        guest_return();
        return;
    }
    mem_write32(frame_timing::tick_busy, 1);   // 1.
    take_frame(0, false, frame_tick_address);  // 2.-4.
    regs.eax = 0;                              // 5.
    mem_write32(frame_timing::tick_busy, 0);
    regs.edx = edx;
    guest_return();
}

// frame_tick_synced (0x407700): the frame callback of movies with sound.
// Nothing before the sound feed's second refill (EAX unchanged then); then as
// frame_tick, except that a frame is also dropped while the picture lags the
// sound heard by drop_lag records or more with frame skipping on, and that a
// slot gives up only its frame bit, the sound bit staying for the feed. Keeps
// every register but EAX: 0 after a tick that was not nested.
GUEST_FUNCTION(frame_tick_synced) {
    const u32 edx = regs.edx;
    const i32 lag =
        static_cast<i32>(mem_read32(sound_feed::sound_heard_position) -  // 1.
                         mem_read32(chunk_ring::frame_read_counter) - mem_read32(sound_feed::sync_frame_offset));
    const u32 drop = lag >= frame_timing::drop_lag && mem_read32(frame_timing::frame_skipping) != 0 ? 1 : 0;  // 2.
    if (static_cast<i32>(mem_read32(sound_feed::refill_count)) < 2) {                                         // 3.
        guest_return();
        return;
    }
    if (mem_read32(frame_timing::synced_tick_busy) != 0) {  // 4.
        drop_nested(true, frame_tick_synced_address);
        regs.edx = edx;
        guest_return();
        return;
    }
    mem_write32(frame_timing::synced_tick_busy, 1);  // 5.
    take_frame(drop, true, frame_tick_synced_address);
    regs.eax = 0;
    mem_write32(frame_timing::synced_tick_busy, 0);
    regs.edx = edx;
    guest_return();
}

// reset_play_state (0x407810): the sound feed's start values, both sound
// positions at ring_write_counter, no chunk, no slot, drift control on.
// Keeps every register but EAX = twice slot_count.
GUEST_FUNCTION(reset_play_state) {
    const u32 written = mem_read32(chunk_ring::ring_write_counter);
    mem_write32(sound_feed::sound_heard_position, written);
    mem_write32(sound_feed::sound_last_position, written);
    mem_write32(sound_feed::audio_chunk_offset, 0);
    mem_write32(sound_feed::audio_chunk_size, 0);
    mem_write32(sound_feed::audio_chunk_data, 0);
    mem_write32(sound_feed::audio_slot, 0xffffffffu);
    regs.eax = 2 * mem_read32(chunk_ring::slot_count);
    mem_write32(sound_feed::drift_control, regs.eax);
    guest_return();
}

}  // namespace zuzi
