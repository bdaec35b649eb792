// The movie file's headers: the RIFF form, the header list with the main
// header first and then only stream lists, and the movie list right after
// it. open_avi keeps the headers in their file layout, starts the movie's
// sound through the audio-open callback, has the slot ring allocated and
// stands the engine on frame 0; close_avi ends the sound and the file.
#include "host/core/log.h"
#include "host/core/string_ops.h"
#include "player/main/avi_codes.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {

constexpr u32 read_only_binary = 0x200;
constexpr u32 seek_start = 0;
constexpr u32 code_length = 4;
constexpr u32 list_header_bytes = 12, chunk_header_bytes = 8;
constexpr u32 codec_header_skipped = 4;
constexpr u32 pcm_format = 1;
constexpr u32 fill_frame = 2, fill_frame_and_sound = 3;

// The largest picture the frame buffers and the screen take.
constexpr u32 max_width = 320, max_height = 200;
// The DOS read of one record returns its count in AX.
constexpr u32 max_record_size = 0xFFFF;
// A stream list must hold at least its type, or its end lies before it.
constexpr i32 min_stream_list_size = 4;

// The locals of open_avi, from ESP after its frame is made.
namespace local {
constexpr u32 stream_list_end = 0;  // i32
constexpr u32 stream_counter = 4;   // i32
constexpr u32 header_list_end = 8;  // i32
constexpr u32 chunk_header = 12;    // 8 bytes: id, size
constexpr u32 list_header = 20;     // 12 bytes: id, size, type
constexpr u32 stream_header = 32;   // 56 bytes
constexpr u32 size = 88;
}  // namespace local

void read_bytes(u32 destination, u32 count) {
    regs.eax = mem_read32(avi_header_block::avi_handle);
    regs.edx = destination;
    regs.ebx = count;
    guest_call(rt_read, open_avi_address);
}

// True when the four bytes at `text` are those of the code.
bool same_code(u32 text, u32 code) {
    regs.eax = text;
    regs.edx = code;
    regs.ebx = code_length;
    guest_call(rt_strncmp, open_avi_address);
    return regs.eax == 0;
}

u32 file_position() {
    regs.eax = mem_read32(avi_header_block::avi_handle);
    guest_call(rt_tell, open_avi_address);
    return regs.eax;
}

void seek_to(u32 position) {
    regs.eax = mem_read32(avi_header_block::avi_handle);
    regs.edx = position;
    regs.ebx = seek_start;
    guest_call(rt_lseek, open_avi_address);
}

void close_file() {
    regs.eax = mem_read32(avi_header_block::avi_handle);
    guest_call(rt_close, open_avi_address);
}

// The end of a list whose header was just read: the position after its type
// plus its size, less the type's four bytes.
u32 list_end(u32 list_header) { return file_position() + mem_read32(list_header + 4) - code_length; }

// A list header read, its id and type compared in that order.
bool read_list(u32 list_header, u32 id, u32 type) {
    read_bytes(list_header, list_header_bytes);
    return same_code(list_header, id) && same_code(list_header + 8, type);
}

// The main header's numbers the engine divides by, reads with and decodes
// into: a picture that fits the frame buffers, at least one frame, and a
// record size one DOS read can return.
bool main_header_usable() {
    const u32 header = avi_header_block::avi_main_header;
    const u32 record_size = mem_read32(header + main_header_fields::suggested_buffer_size);
    return mem_read32(header + main_header_fields::width) <= max_width &&
           mem_read32(header + main_header_fields::height) <= max_height &&
           mem_read32(header + main_header_fields::total_frames) != 0 && record_size != 0 &&
           record_size <= max_record_size;
}

// 14 dwords from the local stream header to the header block.
void copy_stream_header(u32 source, u32 destination) {
    regs.esi = source;
    regs.edi = destination;
    regs.ecx = stream_header_fields::size / 4;
    movs(4, 1, 0);
}

// Steps 4-13: the headers, with the file standing on the first record after;
// false when the layout differs (the file is then to be closed).
bool parse_headers(u32 frame) {
    const u32 list_header = frame + local::list_header, chunk_header = frame + local::chunk_header;
    const u32 stream_header = frame + local::stream_header;
    if (!read_list(list_header, avi_codes::riff_id, avi_codes::avi_form)) return false;   // 4.
    file_position();                                                                      // 5.
    if (!read_list(list_header, avi_codes::header_list_id, avi_codes::header_list_type))  // 6.
        return false;
    mem_write32(frame + local::header_list_end, list_end(list_header));  // 7.
    read_bytes(chunk_header, chunk_header_bytes);                        // 8.
    if (!same_code(chunk_header, avi_codes::main_header_id)) return false;
    read_bytes(avi_header_block::avi_main_header, main_header_fields::size);  // 9.
    if (!main_header_usable()) return false;
    for (;;) {  // 10.
        back_edge();
        if (static_cast<i32>(file_position()) >= static_cast<i32>(mem_read32(frame + local::header_list_end))) break;
        if (!read_list(list_header, avi_codes::stream_list_id, avi_codes::stream_list_type))  // 10.2
            return false;
        if (static_cast<i32>(mem_read32(list_header + 4)) < min_stream_list_size) return false;
        mem_write32(frame + local::stream_list_end, list_end(list_header));  // 10.3
        read_bytes(chunk_header, chunk_header_bytes);                        // 10.4
        if (!same_code(chunk_header, avi_codes::stream_header_id)) return false;
        read_bytes(stream_header, stream_header_fields::size);  // 10.5
        const u32 counter = mem_read32(frame + local::stream_counter);
        if (same_code(stream_header + stream_header_fields::fcc_type, avi_codes::video_type)) {  // 10.6
            read_bytes(chunk_header, chunk_header_bytes);
            if (!same_code(chunk_header, avi_codes::video_format_id) ||
                !same_code(stream_header + stream_header_fields::fcc_handler, avi_codes::video_handler))
                return false;
            mem_write32(avi_header_block::video_stream_number, counter);
            copy_stream_header(stream_header, avi_header_block::video_stream_header);
            read_bytes(avi_header_block::video_format, bitmap_header_fields::size);
            if (!same_code(avi_header_block::video_format + bitmap_header_fields::compression,
                           avi_codes::video_compression))
                return false;
            read_bytes(avi_header_block::codec_header, codec_header_skipped);
            read_bytes(avi_header_block::codec_header, codec_header_fields::size);
        } else if (same_code(stream_header + stream_header_fields::fcc_type, avi_codes::audio_type)) {  // 10.7
            read_bytes(chunk_header, chunk_header_bytes);
            if (!same_code(chunk_header, avi_codes::audio_format_id)) return false;
            mem_write32(avi_header_block::audio_stream_number, counter);
            copy_stream_header(stream_header, avi_header_block::audio_stream_header);
            read_bytes(avi_header_block::audio_format, wave_format_fields::size);
        }
        seek_to(mem_read32(frame + local::stream_list_end));  // 10.9
        mem_write32(frame + local::stream_counter, counter + 1);
    }
    seek_to(mem_read32(frame + local::header_list_end));                                // 11.
    if (!read_list(list_header, avi_codes::movie_list_id, avi_codes::movie_list_type))  // 12.
        return false;
    const u32 start = file_position();  // 13.
    mem_write32(avi_header_block::movie_data_start, start);
    mem_write32(avi_header_block::movie_data_end, start + mem_read32(list_header + 4) - code_length);
    return true;
}

// Step 19.2: the audio-open callback with the sound stream's rate, sample
// width and channels; true when it says the sound runs. A stream without a
// time scale has no rate and stays silent.
bool start_sound() {
    const u32 open_callback = mem_read32(avi_audio::audio_open_callback_ptr);
    if (open_callback == 0 || mem_read16(avi_header_block::audio_format + wave_format_fields::format_tag) != pcm_format)
        return false;
    const u32 scale = mem_read32(avi_header_block::audio_stream_header + stream_header_fields::scale);
    if (scale == 0) return false;
    regs.ebx = mem_read16(avi_header_block::audio_format + wave_format_fields::channels);
    regs.ecx = mem_read16(avi_header_block::audio_format + wave_format_fields::bits_per_sample);
    regs.eax = mem_read32(avi_header_block::audio_stream_header + stream_header_fields::rate) / scale;
    regs.edx = regs.ecx;
    guest_call_indirect(open_callback, open_avi_address);
    return regs.eax != 0;
}

}  // namespace

// set_audio_callbacks (0x406cf0): EAX = audio-open callback, EDX =
// audio-close callback (guest code addresses, 0 = none). Keeps all.
GUEST_FUNCTION(set_audio_callbacks) {
    mem_write32(avi_audio::audio_open_callback_ptr, regs.eax);
    mem_write32(avi_audio::audio_close_callback_ptr, regs.edx);
    guest_return();
}

// open_avi (0x406d80): EAX = the file name. EAX = 1 when the movie is ready
// (headers kept, sound started when it can be, the ring allocated and the
// record of frame 0 in it), else 0; a file whose headers do not parse is
// closed again. Besides the layout, the main header must give a picture of
// at most 320 x 200, at least one frame and a record size of 1 to 65535
// bytes, and every stream list must be at least 4 bytes. Keeps all but EAX.
// Calls rt_open, rt_read, rt_strncmp, rt_tell, rt_lseek, rt_close, the
// audio-open callback, alloc_chunk_slots, seek_to_frame.
GUEST_FUNCTION(open_avi) {
    push32(regs.ebx);  // 1.
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esp -= local::size;
    const u32 frame = regs.esp;
    mem_write32(frame + local::stream_counter, 0);
    const auto finish = [](u32 result) {
        regs.esp += local::size;
        regs.ebp = pop32();
        regs.edi = pop32();
        regs.esi = pop32();
        regs.edx = pop32();
        regs.ecx = pop32();
        regs.ebx = pop32();
        regs.eax = result;
        guest_return();
    };
    mem_write32(avi_header_block::video_stream_number, static_cast<u32>(-1));  // 2.
    mem_write32(avi_header_block::audio_stream_number, static_cast<u32>(-1));
    push32(read_only_binary);  // 3.
    push32(regs.eax);
    guest_call(rt_open, open_avi_address);
    regs.esp += 8;
    mem_write32(avi_header_block::avi_handle, regs.eax);
    if (static_cast<i32>(regs.eax) < 0) return finish(0);
    if (!parse_headers(frame)) {  // 4.-13.
        close_file();
        return finish(0);
    }
    if (static_cast<i32>(mem_read32(avi_header_block::video_stream_number)) < 0) return finish(0);              // 14.
    mem_write32(chunk_ring::fill_pattern, fill_frame);                                                          // 15.
    if (mem_read16(avi_header_block::codec_header + codec_header_fields::must_be_zero) != 0) return finish(0);  // 16.
    if (mem_read16(avi_header_block::codec_header + codec_header_fields::flags) & 1) return finish(0);          // 17.
    mem_write32(avi_audio::audio_active, 0);                                                                    // 18.
    if (static_cast<i32>(mem_read32(avi_header_block::audio_stream_number)) >= 0) {                             // 19.
        mem_write32(chunk_ring::fill_pattern, fill_frame_and_sound);
        if (start_sound()) mem_write32(avi_audio::audio_active, 1);
    }
    guest_call(alloc_chunk_slots, open_avi_address);  // 20.
    if (regs.eax == 0) return finish(0);
    regs.eax = 0;  // 21.
    guest_call(seek_to_frame, open_avi_address);
    finish(1);  // 22.
}

// close_avi (0x407270): no arguments. Ends the movie's sound through the
// audio-close callback when it was started, then closes the file. EAX = the
// result of rt_close; keeps ECX. Calls the audio-close callback, rt_close.
GUEST_FUNCTION(close_avi) {
    push32(regs.ecx);                                // 1.
    if (mem_read32(avi_audio::audio_active) != 0) {  // 2.
        const u32 close_callback = mem_read32(avi_audio::audio_close_callback_ptr);
        if (close_callback != 0) guest_call_indirect(close_callback, close_avi_address);
        mem_write32(avi_audio::audio_active, 0);
    }
    regs.eax = mem_read32(avi_header_block::avi_handle);  // 3.
    guest_call(rt_close, close_avi_address);
    regs.ecx = pop32();  // 4.
    guest_return();
}

}  // namespace zuzi
