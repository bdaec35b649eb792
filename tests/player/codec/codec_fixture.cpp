/*
 * Prepares guest memory for the codec tests and moves whole frames in and out of it. SetUp writes
 * the motion offset and dispatch tables once the base fixture is up; a test then names its frame
 * buffers and may start the bit reader on a stream. Buffers, tables and reader state all live in
 * guest memory, where the decoders under test find them.
 */
#include "tests/player/codec/codec_fixture.h"

#include <random>

#include "player/codec/dispatch_tables.h"
#include "player/codec/entries.h"
#include "player/codec/motion_offset_tables.h"
#include "player/codec_fast/fast_decoder_tables.h"

void codec_fixture::SetUp() {
    player_fixture::SetUp();
    write_motion_tables();
    write_dispatch_tables();
}

void codec_fixture::set_frame_buffers(u32 current, u32 previous) {
    mem_write32(codec_state::current_frame, current);
    mem_write32(codec_state::previous_frame, previous);
    mem_write32(codec_state::row_length, 320);
}

void codec_fixture::start_reader(const std::vector<u8>& data) {
    write_bytes(stream_address, data);
    // bits_init takes its address in EAX and returns a value there. The four registers are put
    // back, so a test may load them before it starts the reader.
    const u32 ebx = regs.ebx, ecx = regs.ecx, edx = regs.edx, eax = regs.eax;
    regs.eax = stream_address;
    EXPECT_TRUE(call_guest(zuzi::bits_init));
    regs.eax = eax;
    regs.ebx = ebx;
    regs.ecx = ecx;
    regs.edx = edx;
}

// The reader's address is that of the next unread byte, so the count is already 1 after bits_init.
u32 codec_fixture::consumed() const { return mem_read32(codec_state::next_byte) - stream_address; }

void write_bytes(u32 address, const std::vector<u8>& bytes) {
    write_guest_bytes(address, bytes.data(), static_cast<u32>(bytes.size()));
}

std::vector<u8> frame_of(u32 buffer) { return read_guest_bytes(buffer, frame_bytes); }

void write_frame(u32 buffer, const std::vector<u8>& pixels) { write_bytes(buffer, pixels); }

// The generator's sequence is fixed by the standard, so one seed gives the same noise on each run.
void fill_frame_noise(u32 buffer, u32 seed) {
    std::mt19937 random(seed);
    std::vector<u8> pixels(frame_bytes);
    for (u8& p : pixels) p = static_cast<u8>(random());
    write_frame(buffer, pixels);
}

void write_motion_tables() {
    for (u32 b = 0; b < 256; ++b) {
        // The high four bits are rows and the low four are columns, counted backwards: 21h gives
        // -(2 * 320 + 1) = -641.
        const i32 current = -(static_cast<i32>(b >> 4) * 320 + static_cast<i32>(b & 15));
        // The same split, centred on 88h, which gives 0; 00h gives -8 * 320 - 8 = -2568, up and to
        // the left.
        const i32 previous = (static_cast<i32>(b >> 4) - 8) * 320 + static_cast<i32>(b & 15) - 8;
        mem_write32(motion_offsets_320::copy_current + 4 * b, static_cast<u32>(current));
        mem_write32(motion_offsets_320::copy_previous + 4 * b, static_cast<u32>(previous));
        mem_write32(fast_decoder_data::copy_current_offsets + 4 * b, static_cast<u32>(current));
        mem_write32(fast_decoder_data::copy_previous_offsets + 4 * b, static_cast<u32>(previous));
    }
}

void write_dispatch_tables() {
    using namespace frame_dispatch;
    // Entry i serves frame type i + 1, so the order here must follow the types 1 to 4.
    const u32 fast[] = {fast_fill_case, fast_fill_flagged_case, fast_copy_current_case, fast_copy_previous_case};
    const u32 generic[] = {generic_fill_case, generic_fill_or_keep_case, generic_copy_current_case,
                           generic_copy_previous_case};
    for (u32 i = 0; i < entry_count; ++i) {
        mem_write32(fast_table + 4 * i, fast[i]);
        mem_write32(generic_table + 4 * i, generic[i]);
    }
}
