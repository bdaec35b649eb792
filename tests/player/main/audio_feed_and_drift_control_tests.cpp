// The refill callback: silence while not playing, the records' sound chunks
// copied back to back with each record's sound bit freed as the feed moves
// on, starvation, records without sound, and the frame timer's correction
// from the lag of the picture.
#include <algorithm>
#include <random>

#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/sound_feed.h"
#include "player/screen/entries.h"
#include "tests/player/main/avi_writer.h"
#include "tests/support/game_fixture.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;

// Each record has to fit in the 0x1000 bytes of its slot, headers included, or it would run into
// the next slot's record.
constexpr u32 first_slot = 0x20000, slot_stride = 0x1000;
constexpr u32 sound_buffer = 0x300000;
constexpr u32 base_divisor = 47727;  // 25 frames a second
// Differs from the 0x80 of silence, so a byte the callback left alone can be told from one it
// silenced.
constexpr u32 old_byte = 0x5A;

// The same seed gives the same bytes on every run, so records with different seeds can be told
// apart in the sound buffer.
std::vector<u8> samples(u32 size, u32 seed) {
    std::mt19937 random(seed);
    std::vector<u8> bytes(size);
    for (u8& b : bytes) b = static_cast<u8>(random());
    return bytes;
}

class audio_feed_test : public player_fixture {
protected:
    // The double stands in for the timer call and notes the interrupt flag at the moment of each
    // call; refill() only sees the flag after the callback has returned.
    audio_feed_test()
        : timer(set_player_timer_divisor, 0,
                [this](const recorded_call& call) { interrupts_while_timed.push_back(call.registers.if_); }) {}

    void SetUp() override {
        player_fixture::SetUp();
        mem_write32(chunk_ring::slot_count, 4);
        for (u32 s = 0; s < 4; ++s) mem_write32(chunk_ring::slot_address + 4 * s, first_slot + s * slot_stride);
        mem_write32(avi_header_block::audio_stream_number, 1);
        mem_write32(chunk_ring::playing_flag, 1);
        // -1 stands for no record held yet: the first refill that needs bytes takes slot 0 and has
        // no earlier record to free.
        mem_write32(sound_feed::audio_slot, static_cast<u32>(-1));
        mem_write32(sound_feed::drift_control, 8);
        mem_write32(sound_feed::timer_base_divisor, base_divisor);
        fill_guest_memory(old_byte, sound_buffer, 0x4000);
        // Interrupts start enabled, so that the 0 seen during a timer call and the 1 after the
        // refill both come from the callback's own doing.
        regs.if_ = 1;
    }

    // Slot s holds a record with a video chunk, then (unless `sound` is
    // null) the sound chunk; flag as given.
    void put_record(u32 s, const std::vector<u8>* sound, u8 flag, u32 sound_size_field = ~0u) {
        // The 33 bytes take 42 in the record: 8 of chunk header, the data and one pad byte to an
        // even length. The address expected for the sound data counts on this.
        std::vector<u8> chunks = chunk_bytes("00dc", samples(33, s));
        if (sound) {
            std::vector<u8> c = chunk_bytes("01wb", *sound);
            // Only the size field changes; the sound bytes stay in the record, so a wrong reading
            // of the size would show up as sound.
            if (sound_size_field != ~0u) patch32(c, 4, sound_size_field);
            chunks.insert(chunks.end(), c.begin(), c.end());
        }
        chunks.insert(chunks.end(), {'J', 'U', 'N', 'K', 0, 0, 0, 0});
        // The 12 bytes in front are "LIST", a size and "rec ". The size leaves out the first 8
        // bytes, as RIFF sizes do.
        std::vector<u8> record(12 + chunks.size());
        std::copy(chunks.begin(), chunks.end(), record.begin() + 12);
        patch_code(record, 0, "LIST");
        patch32(record, 4, static_cast<u32>(record.size() - 8));
        patch_code(record, 8, "rec ");
        const u32 address = first_slot + s * slot_stride;
        write_guest_bytes(address, record.data(), static_cast<u32>(record.size()));
        // Bit 0 marks sound still to be read and bit 1 a frame still to be shown. The callback
        // clears only bit 0, so 3 becomes 2 and 1 becomes 0.
        mem_write8(chunk_ring::slot_flags + s, flag);
    }

    void refill(u32 length) {
        regs.eax = sound_buffer;
        regs.edx = length;
        ASSERT_TRUE(call_guest(audio_refill_callback));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.if_, 1);
    }

    u32 word(u32 address) const { return mem_read32(address); }
    u8 flag(u32 s) const { return mem_read8(chunk_ring::slot_flags + s); }

    // Declared before the timer double, whose callback appends to it, so it is built first and
    // destroyed last.
    std::vector<u8> interrupts_while_timed;
    recording_double timer;
};

TEST_F(audio_feed_test, while_not_playing_the_buffer_is_silence_and_nothing_else_changes) {
    const std::vector<u8> sound = samples(500, 1);
    put_record(0, &sound, 3);
    mem_write32(chunk_ring::playing_flag, 0);
    // Taken after the set-up writes, so only what the refill itself writes would be reported.
    guest_memory_snapshot snapshot(0x420000, 0x430000);  // the player's data
    refill(700);
    EXPECT_EQ(read_guest_bytes(sound_buffer, 700), std::vector<u8>(700, 0x80));
    EXPECT_EQ(mem_read8(sound_buffer + 700), old_byte);
    EXPECT_EQ(snapshot.writes_outside({}), "");
    EXPECT_EQ(timer.count(), 0u);
}

TEST_F(audio_feed_test, chunks_are_copied_back_to_back_and_a_record_is_freed_when_the_next_is_taken) {
    // Odd sizes give the first two sound chunks a pad byte, which must not reach the buffer: byte
    // 301 of the output is already the first of the next record.
    const std::vector<u8> a = samples(301, 1), b = samples(203, 2), c = samples(150, 3);
    put_record(0, &a, 3);
    put_record(1, &b, 1);
    put_record(2, &c, 3);
    // 400 bytes: all of record 0, part of record 1.
    refill(400);
    std::vector<u8> expected(a);
    expected.insert(expected.end(), b.begin(), b.begin() + 99);
    EXPECT_EQ(read_guest_bytes(sound_buffer, 400), expected);
    EXPECT_EQ(flag(0), 2u);  // sound done, frame still pending
    EXPECT_EQ(flag(1), 1u);  // still being read
    // Counts the records taken, including the one still being read.
    EXPECT_EQ(word(chunk_ring::sound_read_counter), 2u);
    EXPECT_EQ(word(sound_feed::audio_slot), 1u);
    EXPECT_EQ(word(sound_feed::audio_chunk_offset), 99u);
    EXPECT_EQ(word(sound_feed::audio_chunk_size), 203u);
    // Stays at the start of the chunk's data; the progress through it is kept apart, in the offset
    // of 99.
    EXPECT_EQ(word(sound_feed::audio_chunk_data), first_slot + slot_stride + 12 + 42 + 8);
    EXPECT_EQ(word(sound_feed::refill_count), 1u);
    // The rest of record 1 and all of record 2, then the ring runs dry: the
    // tail keeps its old bytes.
    fill_guest_memory(old_byte, sound_buffer, 0x4000);
    refill(400);
    expected.assign(b.begin() + 99, b.end());
    expected.insert(expected.end(), c.begin(), c.end());
    EXPECT_EQ(read_guest_bytes(sound_buffer, 254), expected);
    EXPECT_EQ(read_guest_bytes(sound_buffer + 254, 146), std::vector<u8>(146, old_byte));
    EXPECT_EQ(flag(1), 0u);
    // All 150 bytes are played, yet the record keeps its sound bit, because it is freed only when
    // a following one can be taken.
    EXPECT_EQ(flag(2), 3u);
    EXPECT_EQ(word(chunk_ring::sound_read_counter), 3u);
    EXPECT_EQ(word(sound_feed::refill_count), 2u);
    // The reader brings record 3: the next refill resumes there.
    const std::vector<u8> d = samples(64, 4);
    put_record(3, &d, 3);
    refill(64);
    EXPECT_EQ(read_guest_bytes(sound_buffer, 64), d);
    EXPECT_EQ(flag(2), 2u);
    EXPECT_EQ(word(chunk_ring::sound_read_counter), 4u);
    EXPECT_EQ(word(sound_feed::refill_count), 2u);  // counted up to 2 only
}

TEST_F(audio_feed_test, records_without_sound_or_with_a_negative_size_pass_as_empty_chunks) {
    const std::vector<u8> a = samples(100, 1), c = samples(80, 3), negative = samples(16, 5);
    put_record(0, &a, 3);
    put_record(1, nullptr, 3);  // no chunk of the sound stream
    // The size field reads 0xFFFFFFF0. Taken as signed it is below zero, so none of the 16 bytes
    // behind it may be played.
    put_record(2, &negative, 3, static_cast<u32>(-16));
    put_record(3, &c, 3);
    refill(180);
    std::vector<u8> expected(a);
    expected.insert(expected.end(), c.begin(), c.end());
    EXPECT_EQ(read_guest_bytes(sound_buffer, 180), expected);
    EXPECT_EQ(flag(0), 2u);
    EXPECT_EQ(flag(1), 2u);
    EXPECT_EQ(flag(2), 2u);
    // The request of 180 ends exactly with this record's last byte, so it is still held.
    EXPECT_EQ(flag(3), 3u);
    EXPECT_EQ(word(chunk_ring::sound_read_counter), 4u);
    EXPECT_EQ(word(sound_feed::audio_slot), 3u);
}

TEST_F(audio_feed_test, a_request_of_0_bytes_still_corrects_and_shifts_the_positions) {
    const std::vector<u8> a = samples(100, 1);
    put_record(0, &a, 3);
    mem_write32(chunk_ring::sound_read_counter, 0);
    mem_write32(sound_feed::sound_last_position, 7);
    mem_write32(sound_feed::sound_heard_position, 5);
    mem_write32(chunk_ring::frame_read_counter, 4);
    refill(0);
    EXPECT_EQ(mem_read8(sound_buffer), old_byte);
    EXPECT_EQ(word(chunk_ring::sound_read_counter), 0u);
    EXPECT_EQ(flag(0), 3u);
    // The heard position before the shift less the frame counter: 5 - 4 = 1. Had the shift come
    // first, it would be 7 - 4 = 3.
    EXPECT_EQ(word(sound_feed::sync_lag), 1u);
    ASSERT_EQ(timer.count(), 1u);
    EXPECT_EQ(timer.calls()[0].registers.eax, base_divisor * 31 / 32);
    // The positions move along by one refill: last becomes heard (7), and the read counter becomes
    // last (0).
    EXPECT_EQ(word(sound_feed::sound_heard_position), 7u);
    EXPECT_EQ(word(sound_feed::sound_last_position), 0u);
}

struct drift_case {
    i32 lag;
    u32 thirty_seconds;  // the divisor in 32nds of the base
};

// Within -8 to 8 the divisor is 32 - lag parts: sound ahead of the picture shortens the timer's
// period, sound behind lengthens it. Below -8 it stays at 40 parts, while above 8 it falls back to
// the plain base. For a lag of 7, 47727 * 25 / 32 gives 37286.
TEST_F(audio_feed_test, the_lag_sets_the_frame_timer_in_32nds_of_the_base_divisor) {
    const drift_case cases[] = {{-100, 40}, {-9, 40}, {-8, 40}, {-7, 39}, {-1, 33}, {0, 32},
                                {1, 31},    {7, 25},  {8, 24},  {9, 32},  {10, 32}, {1000, 32}};
    for (const drift_case& c : cases) {
        SCOPED_TRACE(c.lag);
        // Set anew for every case, since each refill overwrites the heard position with the last
        // one.
        mem_write32(sound_feed::sound_heard_position, static_cast<u32>(100 + c.lag));
        mem_write32(chunk_ring::frame_read_counter, 100);
        const u32 calls = timer.count();
        refill(0);
        ASSERT_EQ(timer.count(), calls + 1);
        const u32 divisor = base_divisor * c.thirty_seconds / 32;  // toward zero
        EXPECT_EQ(timer.calls().back().registers.eax, divisor);
        EXPECT_EQ(timer.calls().back().return_address, audio_refill_callback_address);
        EXPECT_EQ(word(sound_feed::timer_current_divisor), divisor);
        EXPECT_EQ(static_cast<i32>(word(sound_feed::sync_lag)), c.lag);
    }
    // Interrupts were off for every correction.
    for (u8 enabled : interrupts_while_timed) EXPECT_EQ(enabled, 0);
}

TEST_F(audio_feed_test, without_drift_control_the_timer_is_left_alone) {
    mem_write32(sound_feed::drift_control, 0);
    mem_write32(sound_feed::sound_last_position, 3);
    refill(10);
    EXPECT_EQ(timer.count(), 0u);
    // The positions shift even with the correction off.
    EXPECT_EQ(word(sound_feed::sound_heard_position), 3u);
}

// The 50 bytes run out in the first refill, so the read counter stops at 1 and takes two refills
// to become the heard position. The lags are 0 - 0, 0 - 3, 1 - 6 and 1 - 9, which give 32, 35, 37
// and 40 parts.
TEST_F(audio_feed_test, a_starved_feed_slows_the_timer_as_the_heard_position_stops) {
    const std::vector<u8> a = samples(50, 1);
    put_record(0, &a, 3);
    mem_write32(chunk_ring::frame_read_counter, 0);
    std::vector<u32> divisors;
    for (int refills = 0; refills < 4; ++refills) {
        refill(100);
        divisors.push_back(timer.calls().back().registers.eax);
        mem_write32(chunk_ring::frame_read_counter, word(chunk_ring::frame_read_counter) + 3);
    }
    // Heard position stays at 1 from the third refill on while frames go on.
    EXPECT_EQ(divisors,
              (std::vector<u32>{base_divisor, base_divisor * 35 / 32, base_divisor * 37 / 32, base_divisor * 40 / 32}));
}

}  // namespace
