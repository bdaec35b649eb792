// The AVI engine's side towards the main program: engine start and stop,
// the codec's buffers and callbacks, the video information, seeking, frame
// times, filling the ring before playback, single steps, and run_playback,
// whose foreground loop keeps the ring full while the timer interrupt shows
// the frames.
#include <bit>

#include "host/core/x87.h"
#include "player/codec/codec_state.h"
#include "player/codec/entries.h"
#include "player/main/sound_feed.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/frame_timing.h"
#include "player/main/ring_position.h"
#include "player/screen/entries.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

constexpr u32 frame_row_length = 320;

void fpu_push(double value) {
    regs.fpu.top = (regs.fpu.top - 1) & 7;
    regs.fpu.slots[regs.fpu.top] = value;
}
double& fpu_st(u32 i) { return regs.fpu.slots[(regs.fpu.top + i) & 7]; }
void fpu_pop() { regs.fpu.top = (regs.fpu.top + 1) & 7; }

double read_double(u32 address) {
    const u64 low = mem_read32(address);
    const u64 high = mem_read32(address + 4);
    return std::bit_cast<double>(low | high << 32);
}

// dwRate and dwScale of the video stream, each loaded as a 64-bit integer
// with a zero high dword, divided: the frame rate, pushed on the x87 stack.
void push_frame_rate() {
    fpu_push(static_cast<double>(mem_read32((avi_header_block::video_stream_header + stream_header_fields::rate))));
    fpu_push(static_cast<double>(mem_read32((avi_header_block::video_stream_header + stream_header_fields::scale))));
    fpu_st(1) = fpu_st(1) / fpu_st(0);
    fpu_pop();
}

// After a read-ahead that brought nothing: true when the ring holds no frame
// still to be taken and the reader can bring none any more, either because
// every record of the movie has been read or because its last read met the
// end of the file or an error (the DOS read's carry, or fewer bytes than a
// record) while a slot stood free for it. A movie cut short then ends
// instead of waiting for records that never come; frame_counter is left
// below dwTotalFrames.
bool reader_has_stopped() {
    if (mem_read32(chunk_ring::frame_read_counter) != mem_read32(chunk_ring::ring_write_counter)) return false;
    if (mem_read32(chunk_ring::read_frame_number) >=
        mem_read32((avi_header_block::avi_main_header + main_header_fields::total_frames)))
        return true;
    if (mem_read8(chunk_ring::slot_flags + ring_slot(mem_read32(chunk_ring::ring_write_counter))) != 0) return false;
    const u32 read_flags = mem_read16(chunk_ring::dos_read_request + real_mode_registers::flags);
    const u32 bytes_read = mem_read16(chunk_ring::dos_read_request + real_mode_registers::eax);
    return (read_flags & 1) != 0 ||
           bytes_read != mem_read32((avi_header_block::avi_main_header + main_header_fields::suggested_buffer_size));
}

}  // namespace

// set_frame_buffers (0x407a20): EAX = current frame buffer, EDX = previous
// frame buffer, EBX = address of a dword that receives the row length (320,
// whatever the movie's width), which also becomes the codec's row length.
// EAX = 320; keeps EBX, ECX, EDX.
GUEST_FUNCTION(set_frame_buffers) {
    mem_write32(codec_state::current_frame, regs.eax);
    mem_write32(codec_state::previous_frame, regs.edx);
    mem_write32(regs.ebx, frame_row_length);
    regs.eax = mem_read32(regs.ebx);
    mem_write32(codec_state::row_length, regs.eax);
    guest_return();
}

// set_frame_callbacks (0x407a30): EAX = present callback, EDX = palette
// callback (guest entry addresses). EAX = the present callback; keeps EBX,
// ECX, EDX. Calls set_frame_palette_callback, set_frame_present_callback.
GUEST_FUNCTION(set_frame_callbacks) {
    const u32 present = regs.eax;
    regs.eax = regs.edx;
    guest_call(set_frame_palette_callback, set_frame_callbacks_address);
    regs.eax = present;
    guest_call(set_frame_present_callback, set_frame_callbacks_address);
    guest_return();
}

// clear_slot_flags (0x407a50): all 256 slot flags 0, slot 0 first. EAX =
// 256; keeps EDX, EBX, ECX.
GUEST_FUNCTION(clear_slot_flags) {
    for (regs.eax = 0; regs.eax < chunk_ring::max_slots; ++regs.eax) {
        mem_write8(chunk_ring::slot_flags + regs.eax, 0);
        back_edge();
    }
    guest_return();
}

// get_video_info (0x407a80): EAX = a record of five dwords, filled with the
// codec header's flags, third word and colour count (zero-extended),
// dwWidth and dwHeight. EAX unchanged; keeps EBX, ECX, EDX.
GUEST_FUNCTION(get_video_info) {
    mem_write32(regs.eax + video_info::flags,
                mem_read16((avi_header_block::codec_header + codec_header_fields::flags)));
    mem_write32(regs.eax + video_info::third_word,
                mem_read16((avi_header_block::codec_header + codec_header_fields::must_be_zero)));
    mem_write32(regs.eax + video_info::colour_count,
                mem_read16((avi_header_block::codec_header + codec_header_fields::colour_count)));
    mem_write32(regs.eax + video_info::width,
                mem_read32((avi_header_block::avi_main_header + main_header_fields::width)));
    mem_write32(regs.eax + video_info::height,
                mem_read32((avi_header_block::avi_main_header + main_header_fields::height)));
    guest_return();
}

// init_avi_engine (0x407ac0): the debug read-out cleared when debugging, the
// record read's register structure zeroed. EAX = 1; keeps EBX, ECX, EDX.
// Calls mono_clear (debug flag), rt_memset.
GUEST_FUNCTION(init_avi_engine) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    if (mem_read32(codec_state::debug_flag) != 0) guest_call(mono_clear, init_avi_engine_address);
    regs.eax = chunk_ring::dos_read_request;
    regs.edx = 0;
    regs.ebx = real_mode_registers::size;
    guest_call(rt_memset, init_avi_engine_address);
    regs.eax = 1;
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// shutdown_avi_engine (0x407af0): nothing to release. EAX = 1; keeps all
// others.
GUEST_FUNCTION(shutdown_avi_engine) {
    regs.eax = 1;
    guest_return();
}

// seek_to_frame (0x407b00): EAX = frame number. Outside 0..dwTotalFrames-1
// nothing changes and EAX comes back as it was; otherwise the counters
// restart at the frame, the file goes to its record, the flags are cleared
// and that record is read: EAX = read_chunks_ahead's result. Keeps EBX, ECX,
// EDX. Calls rt_lseek, clear_slot_flags, read_chunks_ahead.
GUEST_FUNCTION(seek_to_frame) {
    const u32 frame = regs.eax;
    if (static_cast<i32>(frame) < 0 ||
        frame >= mem_read32((avi_header_block::avi_main_header + main_header_fields::total_frames))) {  // 1.
        guest_return();
        return;
    }
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    const u32 offset =
        mem_read32((avi_header_block::avi_main_header + main_header_fields::suggested_buffer_size)) * frame +  // 2.
        mem_read32(avi_header_block::movie_data_start);
    mem_write32(chunk_ring::ring_write_counter, 0);  // 3.
    mem_write32(chunk_ring::sound_read_counter, 0);
    mem_write32(chunk_ring::frame_read_counter, 0);
    mem_write32(chunk_ring::frame_counter, frame);
    mem_write32(chunk_ring::read_frame_number, frame);
    regs.eax = mem_read32(avi_header_block::avi_handle);  // 4.
    regs.edx = offset;
    regs.ebx = 0;
    guest_call(rt_lseek, seek_to_frame_address);
    guest_call(clear_slot_flags, seek_to_frame_address);  // 5.
    guest_call(read_chunks_ahead, seek_to_frame_address);
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// compute_frame_time (0x407b60): EAX = frame number (signed); EAX = its
// start time, frame x time_unit / frame rate rounded toward zero (the
// integer indefinite 80000000h when that is out of range or not a number).
// Keeps EBX, ECX, EDX, EBP and the x87 stack. Calls rt_fpu_truncate.
GUEST_FUNCTION(compute_frame_time) {
    regs.esp -= 4;
    push_frame_rate();                                          // 1.
    fpu_push(static_cast<double>(static_cast<i32>(regs.eax)));  // 2.
    fpu_st(0) = fpu_st(0) * read_double(frame_timing::time_unit);
    fpu_st(0) = fpu_st(0) / fpu_st(1);
    guest_call(rt_fpu_truncate, compute_frame_time_address);  // 3.
    fpu_store_int(regs.esp, 4, fpu_st(0));
    fpu_pop();
    fpu_pop();
    regs.eax = mem_read32(regs.esp);
    regs.esp += 4;
    guest_return();
}

// step_frame (0x407bb0): one frame of single-step playback, without the
// timer: the engine status when debugging, frame_tick (also for movies with
// sound) and one read-ahead. EAX = read_chunks_ahead's result; keeps EBX,
// ECX, EDX. Calls compute_frame_time and show_engine_status (debug flag),
// frame_tick, read_chunks_ahead.
GUEST_FUNCTION(step_frame) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    if (mem_read32(codec_state::debug_flag) != 0) {
        regs.eax = mem_read32(chunk_ring::frame_counter);
        guest_call(compute_frame_time, step_frame_address);
        regs.edx = regs.eax;
        regs.eax = mem_read32(chunk_ring::frame_counter);
        guest_call(show_engine_status, step_frame_address);
    }
    guest_call(frame_tick, step_frame_address);
    guest_call(read_chunks_ahead, step_frame_address);
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// prefill_chunk_ring (0x407be0): EAX = records to have in the ring before
// playback, counting the one the seek read: EAX - 1 read-aheads (none for 1
// or less). EAX = the last result, or unchanged; keeps EBX, ECX, EDX. Calls
// read_chunks_ahead.
GUEST_FUNCTION(prefill_chunk_ring) {
    push32(regs.ecx);
    for (regs.ecx = regs.eax - 1; static_cast<i32>(regs.ecx) > 0; --regs.ecx) {
        guest_call(read_chunks_ahead, prefill_chunk_ring_address);
        back_edge();
    }
    regs.ecx = pop32();
    guest_return();
}

// set_frame_skipping (0x407bf0): EAX = the new frame_skipping. Keeps all.
GUEST_FUNCTION(set_frame_skipping) {
    mem_write32(frame_timing::frame_skipping, regs.eax);
    guest_return();
}

// run_playback (0x407c00): EAX = the abort check's entry address, 0 = none.
// Starts the player timer at the movie's frame rate with the frame callback
// of the movie (frame_tick_synced while its sound runs), then keeps the ring
// full until the last frame has been taken, the abort check (EAX = next
// frame, EDX = its start time) returns non-zero, or the reader has stopped
// short of the movie's end with every frame read taken. Afterwards the timer
// is closed and the engine positioned on the first frame not shown: EAX =
// that seek's result. Keeps EBX, ECX, EDX, ESI, EDI, EBP. Calls
// reset_play_state, open_player_timer, player_timer_divisor,
// set_player_timer_divisor, set_player_timer_callback; in the loop
// compute_frame_time, show_engine_status (debug flag), the abort check,
// read_chunks_ahead; then close_player_timer, seek_to_frame.
GUEST_FUNCTION(run_playback) {
    push32(regs.ebx);  // 1.
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esi = regs.eax;
    guest_call(reset_play_state, run_playback_address);  // 2.
    mem_write32(chunk_ring::playing_flag, 1);
    guest_call(open_player_timer, run_playback_address);  // 3.
    push_frame_rate();                                    // 4.
    regs.esp -= 8;
    const u64 rate_image = std::bit_cast<u64>(fpu_st(0));
    fpu_pop();
    mem_write32(regs.esp, static_cast<u32>(rate_image));
    mem_write32(regs.esp + 4, static_cast<u32>(rate_image >> 32));
    guest_call(player_timer_divisor, run_playback_address);
    mem_write32(sound_feed::timer_current_divisor, regs.eax);  // 5.
    mem_write32(sound_feed::timer_base_divisor, regs.eax);
    guest_call(set_player_timer_divisor, run_playback_address);
    regs.eax = mem_read32(avi_audio::audio_active) != 0 ? frame_tick_synced_address : frame_tick_address;  // 6.
    guest_call(set_player_timer_callback, run_playback_address);
    while (mem_read32(chunk_ring::playing_flag) != 0) {    // 7.
        regs.edi = mem_read32(chunk_ring::frame_counter);  // 8.1
        regs.eax = regs.edi;
        guest_call(compute_frame_time, run_playback_address);
        regs.ebx = regs.eax;
        if (mem_read32(codec_state::debug_flag) != 0) {  // 8.2
            regs.eax = regs.edi;
            regs.edx = regs.ebx;
            guest_call(show_engine_status, run_playback_address);
        }
        if (regs.esi != 0) {  // 8.3
            regs.eax = regs.edi;
            regs.edx = regs.ebx;
            guest_call_indirect(regs.esi, run_playback_address);
            if (regs.eax != 0) break;
        }
        guest_call(read_chunks_ahead, run_playback_address);  // 8.4
        if (regs.eax == 0 && reader_has_stopped()) break;
        back_edge();  // 8.5
    }
    mem_write32(chunk_ring::playing_flag, 0);  // 9.
    guest_call(close_player_timer, run_playback_address);
    regs.eax = mem_read32(chunk_ring::frame_counter);
    guest_call(seek_to_frame, run_playback_address);
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

}  // namespace zuzi
