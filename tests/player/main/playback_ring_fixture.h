#pragma once
// The test base of the frame callbacks and the playback loop: a movie of
// fixed-size records whose video chunks are real frames of the reference
// encoder (64 x 32 pictures in 8 x 8 fill blocks), a ring of slots in
// conventional memory, the real codec, and doubles for what is written
// elsewhere: the chunk walk and the reader (both by their contracts, the
// reader over a file of records held here that can end early or fail), the
// seek, the player timer and the two post-frame callbacks.
#include <functional>
#include <vector>

#include "tests/player/codec/codec_fixture.h"
#include "tests/support/game_fixture.h"

constexpr u32 slot_base = 0x20000;
constexpr u32 record_bytes = 0x2000;  // dwSuggestedBufferSize
constexpr u32 movie_start = 0x800;    // movie_data_start
constexpr u32 movie_handle = 5;
constexpr u32 picture_width = 64, picture_height = 32;
constexpr u32 video_stream = 0, sound_stream = 1;
constexpr u32 sound_chunk_bytes = 40;

// A movie record: the list header, an optional filler chunk, an optional
// sound chunk of stream 1, an optional video chunk of stream 0, and a filler
// chunk up to exactly `size` bytes.
struct record_parts {
    const std::vector<u8>* video = nullptr;
    bool sound = false;
    bool filler_first = false;
};
std::vector<u8> make_movie_record(const record_parts& parts, u32 size = record_bytes);

// How the file of records ends when it is read past `readable` records.
enum class file_end { end_of_file, read_error };

class playback_ring_fixture : public codec_fixture {
protected:
    void SetUp() override;

    // The header words of a movie of `frames` records (the pictures and the
    // file made for them), `slots` slots and the fill pattern 3 with sound,
    // else 2. Frame rate 25 per second, time unit 100.0.
    void set_movie(u32 frames, u32 slots, bool sound = false);
    // Record `frame` of the file in `slot` with the fill pattern, as the
    // reader leaves it (no counter moved).
    void put_record(u32 slot, u32 frame);
    // The ring as after a seek to `first` and `count` reads: records first ..
    // first + count - 1 in slots 0 .., the counters and the file position.
    void fill_ring(u32 first, u32 count);

    // The picture of a frame, and the 64 x 32 window of a presented frame.
    const std::vector<u8>& picture(u32 frame) const { return pictures_[frame]; }
    std::vector<u8> window_of(const std::vector<u8>& frame) const;
    // True when presented frame i shows the picture of frame `frames[i]`.
    ::testing::AssertionResult presented_frames(const std::vector<u32>& frames) const;

    // The timer interrupt's call of the registered frame callback, keeping
    // every register as the interrupt's entry does.
    void timer_tick();
    // The guest stack just below ESP, where calls leave their return addresses.
    guest_range stack_below() const { return {regs.esp - 512, 512}; }
    // read_frame_number - frame_counter == ring_write_counter - frame_read_counter.
    ::testing::AssertionResult ring_counts_agree() const;

    u32 frames_ = 0;
    std::vector<std::vector<u8>> pictures_;
    std::vector<std::vector<u8>> file_;  // records in file order
    u32 file_position_ = 0;              // record index the next read starts at
    u32 readable_ = ~0u;                 // records before the file ends or fails
    file_end end_ = file_end::end_of_file;
    std::function<void()> before_read_;  // runs at each read-ahead (a timer tick comes)
    u32 timer_callback_ = 0;
    u32 timer_opens_ = 0;

    std::vector<std::vector<u8>> presented_;
    recording_double present_;
    recording_double palette_;
    recording_double find_chunk_;
    recording_double reader_;
    recording_double lseek_;
    recording_double open_timer_;
    recording_double close_timer_;
    recording_double timer_divisor_;
    recording_double set_divisor_;
    recording_double set_callback_;

public:
    playback_ring_fixture();
};

u32 word(u32 address);
