// The slot ring: how many slots a budget gives, the reader filling free slots
// one record per call through the real DOS read, the records it refuses, and
// the search for a stream's chunk inside a record.
#include <random>

#include "player/codec/codec_state.h"
#include "player/main/avi_codes.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/read_ahead_poll.h"
#include "tests/player/main/avi_read_fixture.h"
#include "host/core/time_slice.h"
#include "host/devices/sound_mixer.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;

std::vector<u8> noise(u32 size, u32 seed) {
    std::mt19937 random(seed);
    std::vector<u8> bytes(size);
    for (u8& b : bytes) b = static_cast<u8>(random());
    return bytes;
}

avi_movie ring_movie(u32 frames) {
    avi_movie movie;
    movie.with_sound = true;
    for (u32 n = 0; n < frames; ++n) {
        movie.frames.push_back(noise(200 + 37 * n, n));
        movie.sound.push_back(noise(300, 100 + n));
    }
    return movie;
}

std::vector<u8> record_of(const avi_file& file, u32 n) {
    return {file.bytes.begin() + file.record(n), file.bytes.begin() + file.record(n) + file.record_size};
}

class chunk_slot_ring_test : public avi_read_fixture {
protected:
    u32 read_ahead() {
        regs.eax = register_marker(reg_eax);
        EXPECT_TRUE(call_guest(read_chunks_ahead));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    u32 handle() const { return mem_read32(avi_header_block::avi_handle); }
    u32 counter(u32 address) const { return mem_read32(address); }
};

struct allocation_case {
    u32 budget, record_size, failing_allocation;
    u32 slots, calls, result;
};

TEST_F(chunk_slot_ring_test, the_budget_and_the_allocations_decide_the_slot_count) {
    const allocation_case cases[] = {
        {1000000, 30008, ~0u, 33, 33, 1},  // 1,876 paragraphs each
        {30008 * 1000, 120, ~0u, 256, 256, 1},
        {30007, 30008, ~0u, 0, 0, 0},
        {static_cast<u32>(-100000), 1000, ~0u, 0, 0, 0},
        {100000, 1000, 2, 2, 3, 1},  // the third allocation fails
        {100000, 1000, 0, 0, 1, 0},
    };
    for (const allocation_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.budget << " / " << c.record_size << ", failing " << c.failing_allocation);
        TearDown();
        SetUp();
        failing_allocation = c.failing_allocation;
        mem_write32(chunk_ring::slot_memory_budget, c.budget);
        mem_write32(avi_header_block::avi_main_header + main_header_fields::suggested_buffer_size, c.record_size);
        mem_write32(chunk_ring::slot_count, 77);
        conventional_limit = 0x100000;  // 33 slots of 30,008 bytes need more than conventional memory
        next_conventional = 0x1000;
        regs.eax = register_marker(reg_eax);
        ASSERT_TRUE(call_guest(alloc_chunk_slots));
        EXPECT_EQ(regs.eax, c.result);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(chunk_ring::slot_count), c.slots);
        ASSERT_EQ(allocation_sizes.size(), c.calls);
        for (u32 i = 0; i < c.calls; ++i) {
            EXPECT_EQ(allocation_sizes[i], c.record_size);
            EXPECT_EQ(alloc_conventional.calls()[i].return_address, alloc_chunk_slots_address);
        }
        u32 expected = 0x1000;
        for (u32 i = 0; i < c.slots; ++i, expected += (c.record_size + 15) & ~15u)
            EXPECT_EQ(mem_read32(chunk_ring::slot_address + 4 * i), expected);
        if (c.calls > c.slots) {
            EXPECT_EQ(mem_read32(chunk_ring::slot_address + 4 * c.slots), 0u);
        }
    }
}

TEST_F(chunk_slot_ring_test, records_fill_free_slots_in_order_and_wait_while_the_ring_is_full) {
    const avi_file file = write_avi(ring_movie(6));
    set_up_ring(file, 3, 2);
    for (u32 n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(read_ahead(), 1u);
        EXPECT_EQ(read_guest_bytes(slot(n), file.record_size), record_of(file, n));
        EXPECT_EQ(mem_read8(chunk_ring::slot_flags + n), 2u);
        EXPECT_EQ(counter(chunk_ring::ring_write_counter), n + 1);
        EXPECT_EQ(counter(chunk_ring::read_frame_number), n + 1);
    }
    // Full: no read, the file stays where it is.
    const u32 standing = position(handle());
    guest_memory_snapshot snapshot(0x420000, 0x430000);  // the player's data
    EXPECT_EQ(read_ahead(), 0u);
    EXPECT_EQ(position(handle()), standing);
    EXPECT_EQ(snapshot.writes_outside({}), "");
    EXPECT_EQ(counter(chunk_ring::ring_write_counter), 3u);
    // The frame side frees slot 0: record 3 goes there.
    mem_write8(chunk_ring::slot_flags, 0);
    EXPECT_EQ(read_ahead(), 1u);
    EXPECT_EQ(read_guest_bytes(slot(0), file.record_size), record_of(file, 3));
    EXPECT_EQ(mem_read8(chunk_ring::slot_flags), 2u);
    EXPECT_EQ(read_ahead(), 0u);
}

TEST_F(chunk_slot_ring_test, the_dos_read_goes_straight_into_the_slot_through_the_real_mode_request) {
    const avi_file file = write_avi(ring_movie(2));
    set_up_ring(file, 2, 3);
    regs.ds = 0x178;
    ASSERT_EQ(read_ahead(), 1u);
    const u32 request = chunk_ring::dos_read_request;
    EXPECT_EQ(lo16(mem_read32(request + real_mode_registers::eax)), file.record_size);  // AX = the count read
    EXPECT_EQ(mem_read32(request + real_mode_registers::ebx), handle());
    EXPECT_EQ(mem_read16(request + real_mode_registers::ds), slot(0) >> 4);
    EXPECT_EQ(lo16(mem_read32(request + real_mode_registers::edx)), slot(0) & 15);
    EXPECT_EQ(mem_read32(request + real_mode_registers::ecx) & 0xFFFF, file.record_size);
    EXPECT_EQ(mem_read16(request + real_mode_registers::flags) & 1, 0u);
    EXPECT_EQ(mem_read16(chunk_ring::segment_block), 0x178u);
    EXPECT_EQ(mem_read8(chunk_ring::slot_flags), 3u);
    EXPECT_EQ(mono.count(), 0u);
    // With the debug flag: a line before and after the read.
    mem_write32(codec_state::debug_flag, 1);
    ASSERT_EQ(read_ahead(), 1u);
    ASSERT_EQ(mono.count(), 2u);
    for (u32 i = 0; i < 2; ++i) {
        EXPECT_EQ(mono.calls()[i].registers.eax, 0u);
        EXPECT_EQ(mono.calls()[i].registers.edx, 4u);
        EXPECT_EQ(mono.calls()[i].return_address, read_chunks_ahead_address);
    }
    EXPECT_EQ(mono.calls()[0].registers.ebx, avi_codes::reading_text);
    EXPECT_EQ(mono.calls()[1].registers.ebx, avi_codes::read_text);
}

// A record the reader refuses: the slot stays free, the counters stay, the
// file has moved past the record, and the next call reads the following
// record into the same slot.
struct refused_case {
    const char* name;
    u32 offset;  // in record 1
    u32 value;
};

TEST_F(chunk_slot_ring_test, a_bad_record_is_refused_and_the_next_one_takes_its_slot) {
    const refused_case cases[] = {
        {"list id", movie_record::list_id, 0x5453494D},  // "MIST"
        {"list size", movie_record::list_size, 0},       // patched below
        {"list type", movie_record::list_type, 0x20636572 ^ 0x20},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        avi_file file = write_avi(ring_movie(3));
        const u32 value = c.offset == movie_record::list_size ? file.record_size - 12 : c.value;
        patch32(file.bytes, file.record(1) + c.offset, value);
        set_up_ring(file, 4, 2);
        ASSERT_EQ(read_ahead(), 1u);
        EXPECT_EQ(read_ahead(), 0u);
        EXPECT_EQ(mem_read8(chunk_ring::slot_flags + 1), 0u);
        EXPECT_EQ(counter(chunk_ring::ring_write_counter), 1u);
        EXPECT_EQ(counter(chunk_ring::read_frame_number), 1u);
        EXPECT_EQ(position(handle()), file.record(2));
        EXPECT_EQ(read_ahead(), 1u);
        EXPECT_EQ(read_guest_bytes(slot(1), file.record_size), record_of(file, 2));
    }
}

TEST_F(chunk_slot_ring_test, nothing_is_read_past_the_last_frame_a_short_read_or_a_read_error) {
    struct stop_case {
        const char* name;
        u32 frames_in_file, total_frames, records_read_first;
        bool bad_handle;
    };
    const stop_case cases[] = {
        {"all frames read", 2, 2, 2, false},
        {"the file ends early", 2, 5, 2, false},
        {"a read error", 2, 2, 0, true},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        avi_movie movie = ring_movie(c.frames_in_file);
        movie.total_frames = c.total_frames;
        movie.index = false;  // the file ends with the last record
        const avi_file file = write_avi(movie);
        set_up_ring(file, 8, 2);
        if (c.bad_handle) mem_write32(avi_header_block::avi_handle, 99);
        for (u32 n = 0; n < c.records_read_first; ++n) ASSERT_EQ(read_ahead(), 1u);
        const u32 standing = c.bad_handle ? 0 : position(handle());
        EXPECT_EQ(read_ahead(), 0u);
        EXPECT_EQ(read_ahead(), 0u);
        EXPECT_EQ(counter(chunk_ring::ring_write_counter), c.records_read_first);
        EXPECT_EQ(mem_read8(chunk_ring::slot_flags + c.records_read_first), 0u);
        if (!c.bad_handle) {
            EXPECT_EQ(position(handle()), standing);
        }
    }
}

TEST_F(chunk_slot_ring_test, a_record_size_above_65535_never_reads_whole) {
    avi_movie movie = ring_movie(2);
    movie.record_size = 70000;
    const avi_file file = write_avi(movie);
    set_up_ring(file, 1, 2);
    EXPECT_EQ(read_ahead(), 0u);
    EXPECT_EQ(mem_read8(chunk_ring::slot_flags), 0u);
}

TEST_F(chunk_slot_ring_test, a_slot_is_free_only_once_every_consumer_of_the_fill_pattern_is_done) {
    for (u32 pattern : {2u, 3u}) {
        SCOPED_TRACE(pattern);
        TearDown();
        SetUp();
        const avi_file file = write_avi(ring_movie(3));
        set_up_ring(file, 1, pattern);
        ASSERT_EQ(read_ahead(), 1u);
        mem_write8(chunk_ring::slot_flags, mem_read8(chunk_ring::slot_flags) & ~chunk_ring::frame_pending);
        EXPECT_EQ(read_ahead(), pattern == 2 ? 1u : 0u);
        if (pattern == 3) {
            mem_write8(chunk_ring::slot_flags, mem_read8(chunk_ring::slot_flags) & ~chunk_ring::sound_pending);
            EXPECT_EQ(read_ahead(), 1u);
        }
        EXPECT_EQ(read_guest_bytes(slot(0), file.record_size), record_of(file, 1));
    }
}

// ---- find_stream_chunk -------------------------------------------------------

constexpr u32 area = 0x300000;

// While the movie plays, the reader's finds with nothing to read (the ring
// full, or every record read) go to the pacing as a clock poll's do: from the
// eighth in a row on, the host sleeps until 500 us before the next timer,
// frame or BIOS tick event and a slice runs. A call with a record to read
// starts the count again, whether its read succeeds or not; outside playback
// (the prefill, the seeks) no find counts. Seen on the fake clock: its
// sleeps, and the cycle budget the slice sets.
class read_ahead_pacing_test : public chunk_slot_ring_test {
protected:
    void SetUp() override {
        chunk_slot_ring_test::SetUp();
        start_interrupts_on_fake_clock(1000000);
        reset_sound();
        read_ahead_poll = read_ahead_poll_state{};
    }
    void TearDown() override {
        remove_fake_clock();
        chunk_slot_ring_test::TearDown();
    }
    // The next timer interrupt, frame and BIOS tick `us` ahead of the clock.
    static void events_ahead(u64 us) {
        slice_clocks.next_timer_interrupt = slice_clocks.next_video_frame = slice_clocks.next_bios_tick =
            fake_clock_now + us;
    }
    // One call with the events `ahead` on; the microseconds it slept, or -1
    // when no slice ran.
    i64 find(u64 ahead = 30000) {
        events_ahead(ahead);
        cycle_budget = 1 << 30;
        const u64 slept = fake_clock_slept_us;
        EXPECT_EQ(read_ahead(), 0u);
        if (cycle_budget != cycles_per_slice) {
            EXPECT_EQ(fake_clock_slept_us, slept) << "a sleep without a slice";
            return -1;
        }
        return static_cast<i64>(fake_clock_slept_us - slept);
    }
    // Seven finds that neither sleep nor run a slice, then the eighth, which does both.
    void expect_eight_finds_to_wait() {
        for (u32 n = 1; n <= 7; ++n) EXPECT_EQ(find(), -1) << "find " << n;
        EXPECT_EQ(find(), 2000) << "the eighth find";
    }
    static void play() { mem_write32(chunk_ring::playing_flag, 1); }
};

TEST_F(read_ahead_pacing_test, a_full_ring_waits_from_its_eighth_find_in_a_row_until_shortly_before_the_next_event) {
    const avi_file file = write_avi(ring_movie(6));
    set_up_ring(file, 2, 2);
    ASSERT_EQ(read_ahead(), 1u);
    ASSERT_EQ(read_ahead(), 1u);
    play();
    expect_eight_finds_to_wait();
    EXPECT_EQ(read_ahead_poll.idle_finds, 8u);
    EXPECT_EQ(find(3000), 2000);  // at most 2 ms
    EXPECT_EQ(find(1800), 1000);  // 1300 us: the host sleeps whole milliseconds
    EXPECT_EQ(find(1500), 0);     // too close to sleep: the slice at once
    EXPECT_EQ(find(0), 0);
    EXPECT_EQ(position(handle()), file.record(2)) << "a full ring reads nothing";
    // The frame side frees slot 0: the next call reads, and the count starts again.
    mem_write8(chunk_ring::slot_flags, 0);
    cycle_budget = 1 << 30;
    EXPECT_EQ(read_ahead(), 1u);
    EXPECT_EQ(cycle_budget, 1 << 30) << "a call that read ran no slice";
    EXPECT_EQ(read_ahead_poll.idle_finds, 0u);
    expect_eight_finds_to_wait();
}

TEST_F(read_ahead_pacing_test, a_movie_read_to_its_end_waits_as_a_full_ring_does) {
    const avi_file file = write_avi(ring_movie(2));
    set_up_ring(file, 8, 2);
    ASSERT_EQ(read_ahead(), 1u);
    ASSERT_EQ(read_ahead(), 1u);
    play();
    expect_eight_finds_to_wait();
}

TEST_F(read_ahead_pacing_test, a_ring_with_records_still_to_read_never_counts_as_idle) {
    struct failing_case {
        const char* name;
        u32 frames_in_file, total_frames, records_read_first;
        bool bad_records, bad_handle;
    };
    const failing_case cases[] = {
        {"the file ends early", 1, 5, 1, false, false},
        {"a read error", 1, 5, 0, false, true},
        {"refused records", 3, 3, 0, true, false},
    };
    for (const failing_case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        avi_movie movie = ring_movie(c.frames_in_file);
        movie.total_frames = c.total_frames;
        movie.index = false;  // the file ends with the last record
        avi_file file = write_avi(movie);
        if (c.bad_records)
            for (u32 n = 0; n < c.frames_in_file; ++n) patch32(file.bytes, file.record(n), 0x5453494D);  // "MIST"
        set_up_ring(file, 4, 2);
        for (u32 n = 0; n < c.records_read_first; ++n) ASSERT_EQ(read_ahead(), 1u);
        if (c.bad_handle) mem_write32(avi_header_block::avi_handle, 99);
        play();
        // Full for seven finds, then the next slot free with records to read,
        // whose reads fail.
        const u32 next = c.records_read_first;
        mem_write8(chunk_ring::slot_flags + next, 2);
        for (u32 n = 1; n <= 7; ++n) ASSERT_EQ(find(), -1);
        mem_write8(chunk_ring::slot_flags + next, 0);
        for (u32 n = 1; n <= 20; ++n) EXPECT_EQ(find(), -1) << "call " << n;
        EXPECT_EQ(read_ahead_poll.idle_finds, 0u);
        EXPECT_EQ(counter(chunk_ring::ring_write_counter), c.records_read_first);
        // Full again: the count starts from 0.
        mem_write8(chunk_ring::slot_flags + next, 2);
        expect_eight_finds_to_wait();
    }
}

TEST_F(read_ahead_pacing_test, outside_playback_a_full_ring_is_no_wait) {
    const avi_file file = write_avi(ring_movie(3));
    set_up_ring(file, 1, 2);
    ASSERT_EQ(read_ahead(), 1u);
    for (u32 n = 1; n <= 30; ++n) ASSERT_EQ(find(), -1) << "the prefill's find " << n;
    EXPECT_EQ(fake_clock_sleeps, 0u);
    play();
    expect_eight_finds_to_wait();
    mem_write32(chunk_ring::playing_flag, 0);  // playback over: the count goes back to 0
    EXPECT_EQ(find(), -1);
    EXPECT_EQ(read_ahead_poll.idle_finds, 0u);
}

class find_stream_chunk_test : public chunk_slot_ring_test {
protected:
    // EAX after the call on the chunks written at `area`.
    u32 find(const std::vector<u8>& chunks, u32 stream, u32 length = ~0u) {
        write_guest_bytes(area, chunks.data(), static_cast<u32>(chunks.size()));
        regs.eax = area;
        regs.edx = length == ~0u ? static_cast<u32>(chunks.size()) : length;
        regs.ebx = stream;
        EXPECT_TRUE(call_guest(find_stream_chunk));
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
};

std::vector<u8> join(std::initializer_list<std::vector<u8>> parts) {
    std::vector<u8> out;
    for (const std::vector<u8>& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A chunk with a size field of its own (the data as given).
std::vector<u8> raw_chunk(const std::string& id, u32 size, u32 data_bytes) {
    std::vector<u8> out(id.begin(), id.end());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(size >> (8 * i)));
    out.resize(out.size() + data_bytes, 0);
    return out;
}

struct find_case {
    const char* name;
    std::vector<u8> chunks;
    u32 stream;
    u32 length;  // ~0u: the chunks' size
    u32 found;   // offset + 1 of the chunk found, 0 for none
};

TEST_F(find_stream_chunk_test, chunks_are_found_by_the_two_digits_of_their_id) {
    const std::vector<u8> odd = chunk_bytes("00dc", std::vector<u8>(5, 1));  // 8 + 5 + pad
    const find_case cases[] = {
        {"length 0", chunk_bytes("01wb", {1, 2}), 1, 0, 0},
        {"negative length", chunk_bytes("01wb", {1, 2}), 1, static_cast<u32>(-4), 0},
        {"01 matches stream 1 whatever follows", chunk_bytes("01zz", {1, 2}), 1, ~0u, 1},
        {"not stream 0", chunk_bytes("01wb", {1, 2}), 0, ~0u, 0},
        {"after a chunk of odd size and its pad byte", join({odd, chunk_bytes("01wb", {1})}), 1, ~0u, 15},
        {"the first matching chunk wins", join({chunk_bytes("01wb", {1}), chunk_bytes("01wb", {2})}), 1, ~0u, 1},
        {"missing", join({chunk_bytes("00dc", {1}), chunk_bytes("JUNK", {0, 0})}), 1, ~0u, 0},
        {"stream 12", join({chunk_bytes("00dc", {1}), chunk_bytes("12wb", {1})}), 12, ~0u, 11},
        {"a size of -8 would stand still", join({raw_chunk("00dc", static_cast<u32>(-8), 0), chunk_bytes("01wb", {})}),
         1, ~0u, 0},
        {"a size of -9 would step back", join({raw_chunk("00dc", static_cast<u32>(-9), 0), chunk_bytes("01wb", {})}), 1,
         ~0u, 0},
        {"a size that wraps the offset", join({raw_chunk("00dc", 0x7FFFFFFC, 0), chunk_bytes("01wb", {})}), 1, ~0u, 0},
    };
    for (const find_case& c : cases) {
        SCOPED_TRACE(c.name);
        const u32 result = find(c.chunks, c.stream, c.length);
        EXPECT_EQ(result, c.found ? area + c.found - 1 : 0u);
    }
}

TEST_F(find_stream_chunk_test, a_filler_chunk_matches_no_stream_from_0_to_99) {
    const std::vector<u8> junk = chunk_bytes("JUNK", std::vector<u8>(6, 0));
    for (u32 stream = 0; stream < 100; ++stream) EXPECT_EQ(find(junk, stream), 0u) << stream;
}

// On Windows the fatal error waits in its message box, so the death test
// runs on the native side only.
#if !defined(_WIN32)
using chunk_slot_ring_death_test = chunk_slot_ring_test;

// The slot count (memory budget / record size) and the ring positions
// (counter mod slot count) are the guest's divisions: a zero divisor, or the
// lowest value over -1, is its divide error with the dividend in EDX:EAX.
TEST_F(chunk_slot_ring_death_test, a_zero_divisor_or_the_lowest_value_over_minus_1_is_the_guests_divide_error) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct fault_case {
        const char* name;
        recompiled_fn routine;
        u32 address, value, divisor_address, divisor;
        const char* message;
    };
    const u32 record_size = avi_header_block::avi_main_header + main_header_fields::suggested_buffer_size;
    const fault_case cases[] = {
        {"a record size of 0", alloc_chunk_slots, chunk_ring::slot_memory_budget, 100000, record_size, 0,
         "divide error \\(eax=000186a0 edx=00000000\\)"},
        {"the lowest budget over a record size of -1", alloc_chunk_slots, chunk_ring::slot_memory_budget, 0x80000000u,
         record_size, 0xffffffffu, "divide error \\(eax=80000000 edx=ffffffff\\)"},
        {"a slot count of 0", read_chunks_ahead, chunk_ring::ring_write_counter, 7, chunk_ring::slot_count, 0,
         "divide error \\(eax=00000007 edx=00000000\\)"},
        {"the lowest counter over a slot count of -1", read_chunks_ahead, chunk_ring::ring_write_counter, 0x80000000u,
         chunk_ring::slot_count, 0xffffffffu, "divide error \\(eax=80000000 edx=ffffffff\\)"},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(c.address, c.value);
        mem_write32(c.divisor_address, c.divisor);
        EXPECT_EXIT((void)call_guest(c.routine), ::testing::ExitedWithCode(3), c.message);
    }
}
#endif

}  // namespace
