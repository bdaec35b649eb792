#include "tests/player/main/avi_read_fixture.h"

#include "player/main/avi_codes.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "runtime/entries.h"
#include "tests/support/guest_memory.h"

namespace {

constexpr u32 seek_start = 0;

// Runs a library function from a double or a helper, every register but
// EAX kept.
u32 library_call(recompiled_fn function, u32 eax, u32 edx = 0, u32 ebx = 0) {
    const guest_registers kept = regs;
    regs.eax = eax;
    regs.edx = edx;
    regs.ebx = ebx;
    push32(test_return_address);
    function();
    const u32 result = regs.eax;
    regs = kept;
    return result;
}

}  // namespace

void write_avi_codes(const std::string& handler, const std::string& compression) {
    write_guest_string(avi_codes::riff_id, "RIFF");
    write_guest_string(avi_codes::avi_form, "AVI ");
    write_guest_string(avi_codes::header_list_id, "LIST");
    write_guest_string(avi_codes::header_list_type, "hdrl");
    write_guest_string(avi_codes::main_header_id, "avih");
    write_guest_string(avi_codes::stream_list_id, "LIST");
    write_guest_string(avi_codes::stream_list_type, "strl");
    write_guest_string(avi_codes::stream_header_id, "strh");
    write_guest_string(avi_codes::video_type, "vids");
    write_guest_string(avi_codes::video_format_id, "strf");
    write_guest_bytes(avi_codes::video_handler, handler);
    write_guest_bytes(avi_codes::video_compression, compression);
    write_guest_string(avi_codes::audio_type, "auds");
    write_guest_string(avi_codes::audio_format_id, "strf");
    write_guest_string(avi_codes::movie_list_id, "LIST");
    write_guest_string(avi_codes::movie_list_type, "movi");
    write_guest_string(avi_codes::reading_text, "read");
    write_guest_string(avi_codes::read_text, "done");
    write_guest_string(avi_codes::record_list_id, "LIST");
    write_guest_string(avi_codes::record_list_type, "rec ");
}

avi_read_fixture::avi_read_fixture()
    : alloc_conventional(zuzi::player_alloc_conventional, 0,
                         [this](const recorded_call& call) {
                             const u32 size = call.registers.eax;
                             allocation_sizes.push_back(size);
                             const u32 paragraphs = (size + 15) >> 4;
                             if (allocation_sizes.size() > failing_allocation ||
                                 next_conventional + paragraphs * 16 > conventional_limit) {
                                 regs.eax = 0;
                                 return;
                             }
                             regs.eax = next_conventional;
                             next_conventional += paragraphs * 16;
                         }),
      seek(zuzi::seek_to_frame, 0,
           [](const recorded_call& call) {
               // The record of the frame sought read into a restarted ring.
               const u32 frame = call.registers.eax;
               const u32 header = avi_header_block::avi_main_header;
               if (frame >= mem_read32(header + main_header_fields::total_frames)) return;
               for (u32 counter :
                    {chunk_ring::ring_write_counter, chunk_ring::sound_read_counter, chunk_ring::frame_read_counter})
                   mem_write32(counter, 0);
               mem_write32(chunk_ring::frame_counter, frame);
               mem_write32(chunk_ring::read_frame_number, frame);
               const u32 size = mem_read32(header + main_header_fields::suggested_buffer_size);
               library_call(rt_lseek, mem_read32(avi_header_block::avi_handle),
                            mem_read32(avi_header_block::movie_data_start) + frame * size, seek_start);
               for (u32 s = 0; s < chunk_ring::max_slots; ++s) mem_write8(chunk_ring::slot_flags + s, 0);
               library_call(zuzi::read_chunks_ahead, 0);
           }),
      mono(zuzi::mono_print),
      open_callback(zuzi::audio_open_callback, 0, [this](const recorded_call&) { regs.eax = open_callback_result; }),
      close_callback(zuzi::audio_close_callback) {}

void avi_read_fixture::SetUp() {
    player_fixture::SetUp();
    next_conventional = conventional_base;
    conventional_limit = conventional_end;
    failing_allocation = ~0u;
    allocation_sizes.clear();
    map_drives(folders.game, folders.save);
    write_avi_codes();
    mem_write32(chunk_ring::slot_memory_budget, default_slot_budget);
}

void avi_read_fixture::TearDown() {
    unmap_drives();
    player_fixture::TearDown();
}

std::string avi_read_fixture::save_movie(const std::vector<u8>& bytes, const std::string& name) {
    save_bytes(folders.game + "/" + name, bytes);
    return "C:\\" + name;
}

u32 avi_read_fixture::open_movie(const std::string& dos_path) {
    write_guest_string(movie_name_address, dos_path);
    regs.eax = movie_name_address;
    EXPECT_TRUE(call_guest(zuzi::open_avi));
    return regs.eax;
}

bool avi_read_fixture::handle_open(u32 handle) { return static_cast<i32>(library_call(rt_tell, handle)) >= 0; }

u32 avi_read_fixture::position(u32 handle) { return library_call(rt_tell, handle); }

void avi_read_fixture::set_up_ring(const avi_file& file, u32 slots, u32 fill_pattern) {
    write_guest_string(movie_name_address, "C:\\MOVIE.AVI");
    save_movie(file.bytes);
    const guest_registers kept = regs;
    push32(0x200);
    push32(movie_name_address);
    push32(test_return_address);
    rt_open();
    regs.esp += 8;
    const u32 handle = regs.eax;
    regs = kept;
    ASSERT_GE(static_cast<i32>(handle), 0);
    mem_write32(avi_header_block::avi_handle, handle);
    write_guest_bytes(avi_header_block::avi_main_header, file.bytes.data() + file.main_header,
                      main_header_fields::size);
    mem_write32(avi_header_block::movie_data_start, file.first_record);
    library_call(rt_lseek, handle, file.first_record, seek_start);
    slot_stride = (file.record_size + 15) & ~15u;
    mem_write32(chunk_ring::slot_count, slots);
    for (u32 s = 0; s < slots; ++s) mem_write32(chunk_ring::slot_address + 4 * s, slot(s));
    mem_write32(chunk_ring::fill_pattern, fill_pattern);
}

u32 avi_read_fixture::slot(u32 s) const { return conventional_base + s * slot_stride; }
