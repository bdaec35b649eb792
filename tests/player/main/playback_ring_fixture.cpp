/*
 * Builds movies of fixed-size records and stands in for the reader, the seek, the chunk walk and
 * the player timer with doubles that work on the engine's own guest words. The constructor sets up
 * the doubles and SetUp writes the state common to all movies; set_movie must then run before
 * put_record or fill_ring, which copy from file_. The seek and the reader share file_position_:
 * one turns a byte offset into a record index, the other moves it on by one per record. The timer
 * double keeps the callback address that timer_tick calls, and the shown frames gather in
 * presented_ for comparison with pictures_.
 */
#include "tests/player/main/playback_ring_fixture.h"

#include <bit>
#include <cstring>
#include <random>

#include "player/codec/codec_state.h"
#include "player/codec/entries.h"
#include "player/main/sound_feed.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/frame_timing.h"
#include "player/screen/entries.h"
#include "runtime/entries.h"
#include "tests/support/fake_clock.h"

using namespace zuzi;

namespace {

// Input clock of the PC's interval timer in Hz; divided by a frame rate it gives the timer's
// divisor.
constexpr double pit_clock = 1193182.0;

void put_id(std::vector<u8>& bytes, const char* id) {
    for (u32 i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(id[i]));
}
// Low byte first, as RIFF files store numbers: 0x1FF8 becomes F8 1F 00 00.
void put_u32(std::vector<u8>& bytes, u32 v) {
    for (u32 i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(v >> (8 * i)));
}
// The size field holds the length without the pad byte that follows odd data. A 7-byte filler is
// stored with size 7 and takes 8 + 7 + 1 = 16 bytes.
void put_chunk(std::vector<u8>& bytes, const char* id, const std::vector<u8>& data) {
    put_id(bytes, id);
    put_u32(bytes, static_cast<u32>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    if (data.size() % 2) bytes.push_back(0);
}

// Slots lie one after another, each exactly one record long: slot 3 is at 0x20000 + 3 * 0x2000 =
// 0x26000.
u32 slot_address_of(u32 slot) { return slot_base + slot * record_bytes; }

}  // namespace

u32 word(u32 address) { return mem_read32(address); }

std::vector<u8> make_movie_record(const record_parts& parts, u32 size) {
    std::vector<u8> bytes;
    put_id(bytes, "LIST");
    // A RIFF size leaves out the id and the size field itself, so a record of 0x2000 bytes says
    // 0x1FF8.
    put_u32(bytes, size - 8);
    put_id(bytes, "rec ");
    // Its odd length makes the chunk walk round its step up to an even one before it can find the
    // chunks behind it.
    if (parts.filler_first) put_chunk(bytes, "JUNK", std::vector<u8>(7, 0x4a));
    if (parts.sound) put_chunk(bytes, "01wb", std::vector<u8>(sound_chunk_bytes, 0x80));
    if (parts.video) put_chunk(bytes, "00dc", *parts.video);
    // The last filler takes what is left after its own 8-byte header. With sound alone, 12 + 48
    // bytes are used and 8192 - 60 - 8 = 8124 remain. The chunks must leave at least 8 bytes, or
    // this unsigned difference wraps. Earlier chunks are padded to even lengths, so an even size
    // needs no pad byte here and the record comes out exact.
    const u32 rest = size - static_cast<u32>(bytes.size()) - 8;
    put_chunk(bytes, "JUNK", std::vector<u8>(rest, 0));
    return bytes;
}

// The lambdas work on members through this. The vectors and counters they use are declared before
// the doubles in the class, so they are constructed first and destroyed last; keep that order when
// adding members.
playback_ring_fixture::playback_ring_fixture()
    : present_(present_frame_modex, 0,
               [this](const recorded_call& c) { presented_.push_back(frame_of(c.registers.eax)); }),
      palette_(palette_callback),
      // The chunk walk: ids whose first two bytes are the stream's digits,
      // steps of size + 8 made even.
      find_chunk_(find_stream_chunk, 0,
                  [](const recorded_call& c) {
                      const u32 start = c.registers.eax, stream = c.registers.ebx;
                      const i32 length = static_cast<i32>(c.registers.edx);
                      // Stays 0 when no chunk of the stream is found before length, and also for a
                      // length of 0 or less.
                      regs.eax = 0;
                      for (i32 offset = 0; offset < length;) {
                          const u32 p = start + static_cast<u32>(offset);
                          // "01wb" gives 10 * 0 + 1 = 1, the sound stream. "JUNK" gives 10 * 26 +
                          // 37 = 297, which matches neither stream, so fillers are passed over.
                          const i32 n =
                              10 * (static_cast<i8>(mem_read8(p)) - 48) + static_cast<i8>(mem_read8(p + 1)) - 48;
                          if (static_cast<u32>(n) == stream) {
                              regs.eax = p;
                              return;
                          }
                          // From a 7-byte filler the step is 15, made 16 on the next line; from
                          // the 40-byte sound chunk it is 48.
                          offset += static_cast<i32>(mem_read32(p + 4)) + 8;
                          if (offset & 1) ++offset;
                      }
                  }),
      // The reader: one record per call into the slot at ring_write_counter
      // when its flag is 0 and frames are left to read; the DOS read's
      // result in dos_read_request as the DPMI call leaves it.
      reader_(read_chunks_ahead, 0,
              [this](const recorded_call&) {
                  // Counted before any early return, so that passes which read nothing use up the
                  // limit as well.
                  count_wait_pass();
                  // Runs before the slot's flag is looked at, so a slot that the tick's frame
                  // callback frees can be filled in the same pass.
                  if (before_read_) before_read_();
                  regs.eax = 0;
                  const u32 written = word(chunk_ring::ring_write_counter);
                  // The counter runs on without wrapping and only the remainder picks the slot:
                  // the eighth record, at count 7, goes to slot 1 of 3.
                  const u32 slot = written % word(chunk_ring::slot_count);
                  // A taken slot ends the call before the file or the request block is touched, so
                  // the block keeps the result of the last real read.
                  if (mem_read8(chunk_ring::slot_flags + slot) != 0) return;
                  if (word(chunk_ring::read_frame_number) >=
                      word((avi_header_block::avi_main_header + main_header_fields::total_frames)))
                      return;
                  const u32 result = chunk_ring::dos_read_request;
                  if (file_position_ >= readable_ || file_position_ >= file_.size()) {
                      // No bytes read means the end of the file. For an error, bit 0 of the flags,
                      // the carry flag, is set as DOS does.
                      mem_write32(result + real_mode_registers::eax, 0);
                      mem_write16(result + real_mode_registers::flags, end_ == file_end::read_error ? 1 : 0);
                      return;
                  }
                  // The position moves on even when the record turns out bad, so the next call
                  // reads the one after it into the same slot.
                  const std::vector<u8>& record = file_[file_position_++];
                  write_bytes(slot_address_of(slot), record);
                  mem_write32(result + real_mode_registers::eax, record_bytes);
                  mem_write16(result + real_mode_registers::flags, 0);
                  // The bytes are in the slot by now, but without the flag and the counters they
                  // do not count as a record, and eax stays 0.
                  if (std::memcmp(record.data() + 8, "rec ", 4) != 0) return;
                  mem_write8(chunk_ring::slot_flags + slot, word(chunk_ring::fill_pattern));
                  mem_write32(chunk_ring::ring_write_counter, written + 1);
                  mem_write32(chunk_ring::read_frame_number, word(chunk_ring::read_frame_number) + 1);
                  regs.eax = 1;
              }),
      lseek_(rt_lseek, 0,
             [this](const recorded_call& c) {
                 // The inverse of the seek's offset: (0x4800 - 0x800) / 0x2000 = 2.
                 file_position_ = (c.registers.edx - movie_start) / record_bytes;
                 regs.eax = c.registers.edx;
             }),
      open_timer_(open_player_timer, 0, [this](const recorded_call&) { ++timer_opens_; }),
      close_timer_(close_player_timer, 0, [this](const recorded_call&) { --timer_opens_; }),
      timer_divisor_(player_timer_divisor, 8,
                     [](const recorded_call& c) {
                         const double rate =
                             std::bit_cast<double>(c.arguments[0] | static_cast<u64>(c.arguments[1]) << 32);
                         regs.eax = static_cast<u32>(static_cast<i64>(pit_clock / rate));
                     }),
      set_divisor_(set_player_timer_divisor),
      set_callback_(set_player_timer_callback, 0,
                    [this](const recorded_call& c) { timer_callback_ = c.registers.eax; }) {}

void playback_ring_fixture::SetUp() {
    codec_fixture::SetUp();
    set_frame_buffers(buffer_a, buffer_b);
    mem_write32(codec_state::present_callback, present_frame_modex_address);
    mem_write32(codec_state::palette_callback, palette_callback_address);
    // Times come out in hundredths of a second. The guest keeps this as a double, stored as two
    // words with the low half first: 0, then 0x40590000.
    const double unit = 100.0;
    const u64 image = std::bit_cast<u64>(unit);
    mem_write32(frame_timing::time_unit, static_cast<u32>(image));
    mem_write32(frame_timing::time_unit + 4, static_cast<u32>(image >> 32));
    mem_write32(avi_header_block::avi_handle, movie_handle);
    mem_write32(avi_header_block::movie_data_start, movie_start);
    mem_write32(avi_header_block::video_stream_number, video_stream);
    mem_write32((avi_header_block::avi_main_header + main_header_fields::suggested_buffer_size), record_bytes);
    mem_write32((avi_header_block::avi_main_header + main_header_fields::width), picture_width);
    mem_write32((avi_header_block::avi_main_header + main_header_fields::height), picture_height);
    // A scale of 1 and a rate of 25 make each frame last 100 * 1 / 25 = 4 time units.
    mem_write32((avi_header_block::video_stream_header + stream_header_fields::scale), 1);
    mem_write32((avi_header_block::video_stream_header + stream_header_fields::rate), 25);
    mem_write32(sound_feed::audio_slot, 0xffffffffu);
}

void playback_ring_fixture::set_movie(u32 frames, u32 slots, bool sound) {
    frames_ = frames;
    mem_write32((avi_header_block::avi_main_header + main_header_fields::total_frames), frames);
    mem_write32(chunk_ring::slot_count, slots);
    for (u32 s = 0; s < slots; ++s) mem_write32(chunk_ring::slot_address + 4 * s, slot_address_of(s));
    mem_write32(chunk_ring::fill_pattern, sound ? 3 : 2);
    mem_write32(avi_audio::audio_active, sound ? 1 : 0);
    pictures_.clear();
    file_.clear();
    for (u32 f = 0; f < frames; ++f) {
        // The seed depends only on the frame number, so each call of set_movie makes the same
        // pictures again for a given frame.
        std::mt19937 random(100 + f);
        pictures_.push_back(random_picture(random, picture_width, picture_height));
        // Each frame is encoded from a blank model and not from the frame before it. The tests
        // rely on this when they seek into the middle of a movie or skip a bad record and still
        // compare whole pictures.
        std::vector<u8> model(frame_bytes, 0);
        const std::vector<u8> video = frame_bytes_of(
            1, nullptr, 8,
            encode_blocks(block_kind::fill, 8, picture_width, picture_height, pictures_[f], model, nullptr));
        // Odd frames get the filler first, so a movie of two or more frames has both record
        // layouts. The record copies the video bytes, so the pointer to the local vector is needed
        // only during the call.
        file_.push_back(make_movie_record({&video, sound, f % 2 == 1}));
    }
}

// Nothing is checked here: the frame must be one that set_movie made, and the slot one of the
// movie's.
void playback_ring_fixture::put_record(u32 slot, u32 frame) {
    write_bytes(slot_address_of(slot), file_[frame]);
    mem_write8(chunk_ring::slot_flags + slot, word(chunk_ring::fill_pattern));
}

void playback_ring_fixture::fill_ring(u32 first, u32 count) {
    const u32 slots = word(chunk_ring::slot_count);
    // fill_ring(1, 3) puts frames 1 to 3 in slots 0 to 2 and leaves frame_counter at 1 and
    // read_frame_number at 4. first + count must not pass the movie's frames, and a count above
    // the slots overwrites the earliest records.
    for (u32 i = 0; i < count; ++i) put_record(i % slots, first + i);
    mem_write32(chunk_ring::ring_write_counter, count);
    mem_write32(chunk_ring::frame_read_counter, 0);
    mem_write32(chunk_ring::sound_read_counter, 0);
    mem_write32(chunk_ring::frame_counter, first);
    mem_write32(chunk_ring::read_frame_number, first + count);
    mem_write32(chunk_ring::playing_flag, 1);
    // The request block must show a full read, as after a good record; a 0 here would look like
    // the end of the file.
    mem_write32(chunk_ring::dos_read_request + real_mode_registers::eax, record_bytes);
    file_position_ = first + count;
}

// A row of the frame buffer is longer than the picture, so the first 64 bytes of each of the 32
// rows are gathered, 2048 bytes in all.
std::vector<u8> playback_ring_fixture::window_of(const std::vector<u8>& frame) const {
    std::vector<u8> window;
    for (u32 y = 0; y < picture_height; ++y)
        window.insert(window.end(), frame.begin() + y * frame_row, frame.begin() + y * frame_row + picture_width);
    return window;
}

::testing::AssertionResult playback_ring_fixture::presented_frames(const std::vector<u32>& frames) const {
    // The numbers are compared first, so that the loop below can index both lists together.
    if (presented_.size() != frames.size())
        return ::testing::AssertionFailure()
               << presented_.size() << " frames presented, " << frames.size() << " expected";
    for (size_t i = 0; i < frames.size(); ++i)
        if (window_of(presented_[i]) != window_of(pictures_[frames[i]]))
            return ::testing::AssertionFailure() << "presented frame " << i << " is not picture " << frames[i];
    return ::testing::AssertionSuccess();
}

void playback_ring_fixture::timer_tick() {
    // Before playback registers a callback there is nothing to call, and the tick passes without
    // effect.
    if (timer_callback_ == 0) return;
    const guest_registers saved = regs;
    guest_call_indirect(timer_callback_, player_timer_tick_address);
    // Read before the registers are restored, since the restore would hide a callback that left
    // its stack unbalanced.
    const u32 esp = regs.esp;
    regs = saved;
    EXPECT_EQ(esp, saved.esp) << "the frame callback left the stack moved";
}

::testing::AssertionResult playback_ring_fixture::ring_counts_agree() const {
    // The counters are unsigned; taking the difference as signed makes a frame counter ahead of
    // the reader show as a negative number.
    const i32 unread = static_cast<i32>(word(chunk_ring::read_frame_number) - word(chunk_ring::frame_counter));
    const i32 in_ring = static_cast<i32>(word(chunk_ring::ring_write_counter) - word(chunk_ring::frame_read_counter));
    // Equal differences are not enough: both could be -1, which would mean frames shown that were
    // never read.
    if (unread == in_ring && in_ring >= 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "records read but not shown " << unread << ", frames left in the ring "
                                         << in_ring;
}
