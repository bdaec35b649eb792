// decode_next_frame, frame_tick, frame_tick_synced and reset_play_state over
// the real codec, with movie records of real frames in a ring of slots: what
// a tick shows, counts and frees, the wait for the sound feed, frame
// skipping by lag, the nested ticks (run directly with the busy flag set, or
// from inside a decode), and the ring counts kept in step.
#include "player/codec/codec_state.h"
#include "player/codec/entries.h"
#include "player/main/sound_feed.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/frame_timing.h"
#include "tests/player/main/playback_ring_fixture.h"

namespace {

using namespace zuzi;

// Adds to the playback fixture a way to run one tick with its register check, to read a slot's
// flag byte and to place the sound a chosen distance ahead. The tests change the ring counters and
// flags by hand, so each row has to rebuild its starting state before it ticks.
class frame_callbacks_test : public playback_ring_fixture {
protected:
    // Runs a frame callback as the timer interrupt's body would reach it;
    // checks that it keeps every register but EAX.
    void tick(recompiled_fn callback) {
        // A fatal assertion inside a helper leaves only the helper. After a failed call the
        // calling test goes on to its own expectations.
        ASSERT_TRUE(call_guest(callback));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The whole flag byte: bit 2 means the frame is still to be taken, bit 1 the sound. A filled
    // slot starts at 2 without sound and at 3 with it.
    u8 flag(u32 slot) const { return mem_read8(chunk_ring::slot_flags + slot); }
    // Sound fed twice and heard `lag` records ahead of the frames taken.
    void sound_ahead_by(i32 lag) {
        // Two refills are the least that let the synced tick run; with 0 or 1 it returns at once.
        mem_write32(sound_feed::refill_count, 2);
        // The position is relative to frame_read_counter as it stands now, so call this after the
        // ring and its counters are set. A negative lag wraps: -3 with the counter at 0 stores
        // 0xFFFFFFFD, which the tick has to take as the picture being ahead, not as a huge lag.
        mem_write32(sound_feed::sound_heard_position, word(chunk_ring::frame_read_counter) + static_cast<u32>(lag));
    }
};

// Runs the decode step alone, without a tick around it, to separate what it does itself (find the
// chunk, pass it on, count the frame) from what the tick does afterwards.
TEST_F(frame_callbacks_test, decode_next_frame_decodes_the_records_video_chunk_and_counts_it) {
    set_movie(4, 4);
    fill_ring(0, 2);
    // An unmistakable value, so that finding it in ECX below shows the colour count came from the
    // codec header.
    mem_write16((avi_header_block::codec_header + codec_header_fields::colour_count), 0x1234);
    recording_double decoder(decode_frame, 0, [](const recorded_call&) {});
    // EAX carries the slot and EDX the drop switch. EDX comes back as the new frame count, which
    // is why it is missing from the registers that must be preserved.
    regs.eax = 1;
    regs.edx = 0;
    ASSERT_TRUE(call_guest(decode_next_frame));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.edx, 1u);
    EXPECT_EQ(word(chunk_ring::frame_counter), 1u);
    // The walk gets the record's chunks after the list header, the list's
    // size less its type, and the video stream's number.
    ASSERT_EQ(find_chunk_.count(), 1u);
    const guest_registers& walk = find_chunk_.calls()[0].registers;
    // The 12 bytes skipped are the list's id, size and type, four each. The size field counts from
    // after itself, so it is record_bytes - 8, and taking off the type leaves record_bytes - 12.
    EXPECT_EQ(walk.eax, slot_base + record_bytes + 12);
    EXPECT_EQ(walk.edx, record_bytes - 12);
    EXPECT_EQ(walk.ebx, video_stream);
    // Record 1 opens with a filler chunk; the frame's data follows the
    // video chunk's header.
    ASSERT_EQ(decoder.count(), 1u);
    const guest_registers& at = decoder.calls()[0].registers;
    // From the slot's start: 12 bytes of list header, 16 for the whole filler chunk, 8 for the
    // video chunk's id and size, so the data begins at offset 36.
    EXPECT_EQ(at.eax, slot_base + record_bytes + 12 + 16 + 8);
    EXPECT_EQ(at.edx, picture_width);
    EXPECT_EQ(at.ebx, picture_height);
    EXPECT_EQ(at.ecx, 0x1234u);
    EXPECT_EQ(decoder.calls()[0].return_address, decode_next_frame_address);
    // Nothing of the slot is freed here.
    EXPECT_EQ(flag(1), 2);
    // Moving the ring position and clearing the slot's flag are left to the tick, so the slot
    // keeps its data for as long as the decode runs.
    EXPECT_EQ(word(chunk_ring::frame_read_counter), 0u);
}

// The frame is counted in every row, even when nothing is shown, and playing ends once the count
// reaches the total. Frame 2 makes the count 3: a total of 5 plays on, while 3 stops, and so does
// 2, which the count has already passed.
TEST_F(frame_callbacks_test, decode_next_frame_drops_without_reading_or_counts_a_record_without_video) {
    struct row {
        const char* name;
        u32 drop;
        bool video;
        u32 total;  // frames of the movie; the record taken is frame 2
        bool presented, key_frame_requested, still_playing;
    };
    const row rows[] = {
        {"decoded", 0, true, 5, true, false, true},
        {"dropped", 1, true, 5, false, true, true},
        {"without a video chunk", 0, false, 5, false, false, true},
        {"the last frame", 0, true, 3, true, false, false},
        {"the last frame dropped", 7, true, 3, false, true, false},
        {"past the end", 0, false, 2, false, false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        set_movie(5, 4);
        fill_ring(2, 1);
        // Replaces the record in the slot with one that has no chunks for the video stream, so the
        // search runs but finds nothing to decode.
        if (!r.video) write_bytes(slot_base, make_movie_record({}));
        mem_write32((avi_header_block::avi_main_header + main_header_fields::total_frames), r.total);
        mem_write32(codec_state::resync_flag, 0);
        presented_.clear();
        // The double's count is compared before and after the call, so searches made in earlier
        // rows do not matter.
        const u32 walks = find_chunk_.count();
        regs.eax = 0;
        regs.edx = r.drop;
        ASSERT_TRUE(call_guest(decode_next_frame));
        EXPECT_EQ(regs.edx, 3u);
        EXPECT_EQ(word(chunk_ring::frame_counter), 3u);
        EXPECT_EQ(word(chunk_ring::playing_flag), r.still_playing ? 1u : 0u);
        EXPECT_EQ(word(codec_state::resync_flag), r.key_frame_requested ? 1u : 0u);
        // A drop, by any nonzero switch (1 and 7 are tried), is decided before the record is
        // searched. It asks for a key frame instead, since later frames may build on the one left
        // out.
        EXPECT_EQ(find_chunk_.count() - walks, r.drop == 0 ? 1u : 0u);
        if (r.presented)
            EXPECT_TRUE(presented_frames({2}));
        else
            EXPECT_TRUE(presented_.empty());
    }
}

// One tick on the frame position's slot, by the slot's flag and the callback.
TEST_F(frame_callbacks_test, a_tick_takes_the_frame_at_the_frame_position_only_when_its_slot_holds_one) {
    // The two callbacks free a slot differently. From a flag of 3 the plain tick leaves 0, as no
    // sound callback will come to clear the sound bit, while the synced tick leaves 1 for the
    // sound side.
    struct row {
        const char* name;
        bool synced;
        u8 flag_before;
        bool shown;
        u8 flag_after;
    };
    const row rows[] = {
        {"frame waiting", false, 2, true, 0},
        {"frame and sound waiting, no sound callback", false, 3, true, 0},
        {"frame and sound waiting", true, 3, true, 1},
        {"frame only, with sound", true, 2, true, 0},
        {"sound only", true, 1, false, 1},
        {"slot free", false, 0, false, 0},
        {"slot free, with sound", true, 0, false, 0},
        {"sound only, no sound callback", false, 1, false, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        set_movie(8, 4, r.synced);
        fill_ring(3, 2);
        presented_.clear();
        // The counters run on without wrapping and the slot is the remainder: 5 mod 4 slots is 1.
        // With the write counter at 6, exactly one record is waiting.
        mem_write32(chunk_ring::frame_read_counter, 5);  // slot 1
        mem_write32(chunk_ring::ring_write_counter, 6);
        mem_write32(chunk_ring::read_frame_number, 6);
        mem_write32(chunk_ring::frame_counter, 5);
        put_record(1, 4);
        // Has to follow put_record, which marks the slot as filled itself and would overwrite the
        // flag under test.
        mem_write8(chunk_ring::slot_flags + 1, r.flag_before);
        if (r.synced) sound_ahead_by(0);
        tick(r.synced ? frame_tick_synced : frame_tick);
        EXPECT_EQ(regs.eax, 0u);
        EXPECT_EQ(flag(1), r.flag_after);
        EXPECT_EQ(flag(0), r.synced ? 3 : 2) << "the slot before is not the frame position's";
        EXPECT_EQ(word(chunk_ring::frame_read_counter), r.shown ? 6u : 5u);
        EXPECT_EQ(word(chunk_ring::frame_counter), r.shown ? 6u : 5u);
        if (r.shown)
            EXPECT_TRUE(presented_frames({4}));
        else
            EXPECT_TRUE(presented_.empty());
        // Both busy flags must be down again whether or not a frame was taken; one left set would
        // make every later tick behave as a nested one.
        EXPECT_EQ(word(frame_timing::tick_busy), 0u);
        EXPECT_EQ(word(frame_timing::synced_tick_busy), 0u);
    }
}

// Three frames pass through two slots, so slot 0 is used twice. The test plays the reader between
// ticks: record 2 goes to slot 2 mod 2 = 0, which the first tick has just freed, and both reader
// counters move to 3.
TEST_F(frame_callbacks_test, ticks_show_the_ring_in_order_and_the_last_frame_ends_playing) {
    set_movie(3, 2);
    fill_ring(0, 2);
    tick(frame_tick);
    put_record(0, 2);
    mem_write32(chunk_ring::ring_write_counter, 3);
    mem_write32(chunk_ring::read_frame_number, 3);
    tick(frame_tick);
    EXPECT_EQ(word(chunk_ring::playing_flag), 1u);
    tick(frame_tick);
    EXPECT_EQ(word(chunk_ring::playing_flag), 0u);
    EXPECT_EQ(word(chunk_ring::frame_counter), 3u);
    // Later ticks still run and find nothing.
    tick(frame_tick);
    // The position is now 3, slot 1, whose flag the second tick cleared, so the tick takes nothing
    // and the counters stay at 3.
    tick(frame_tick);
    EXPECT_TRUE(presented_frames({0, 1, 2}));
    EXPECT_EQ(word(chunk_ring::frame_read_counter), 3u);
    EXPECT_TRUE(ring_counts_agree());
}

TEST_F(frame_callbacks_test, the_synced_tick_waits_for_the_second_sound_refill_without_touching_anything) {
    for (u32 refills : {0u, 1u}) {
        set_movie(4, 4, true);
        fill_ring(0, 3);
        mem_write32(sound_feed::refill_count, refills);
        mem_write32(sound_feed::sound_heard_position, 20);  // a lag that would drop
        mem_write32(frame_timing::frame_skipping, 1);
        guest_memory_snapshot snapshot(0, 0x700000);
        // Called directly rather than through the helper, because a waiting tick must leave EAX
        // alone too, and the helper exempts it.
        ASSERT_TRUE(call_guest(frame_tick_synced));
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({stack_below()}), "") << refills;
        EXPECT_TRUE(presented_.empty());
    }
    mem_write32(sound_feed::refill_count, 2);
    // Skipping is still on from the loop, so the old position of 20 would make this tick drop
    // frame 0 instead of showing it.
    mem_write32(sound_feed::sound_heard_position, 0);
    tick(frame_tick_synced);
    EXPECT_TRUE(presented_frames({0}));
}

// The limit is inclusive: a lag of 9 shows the frame and 10 drops it. Without skipping even 40 is
// shown, and a picture level with the sound or ahead of it is never dropped.
TEST_F(frame_callbacks_test, the_synced_tick_drops_frames_while_the_picture_lags_ten_records_with_skipping_on) {
    struct row {
        i32 lag;
        u32 skipping;
        bool dropped;
    };
    const row rows[] = {{9, 1, false},  {10, 1, true},  {25, 1, true}, {10, 0, false},
                        {40, 0, false}, {-3, 1, false}, {0, 1, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "lag " << r.lag << " skipping " << r.skipping);
        set_movie(6, 4, true);
        fill_ring(0, 3);
        presented_.clear();
        // A dropped frame leaves this flag set, so it is cleared before each row.
        mem_write32(codec_state::resync_flag, 0);
        mem_write32(frame_timing::frame_skipping, r.skipping);
        sound_ahead_by(r.lag);
        tick(frame_tick_synced);
        EXPECT_EQ(presented_.empty(), r.dropped);
        EXPECT_EQ(word(codec_state::resync_flag), r.dropped ? 1u : 0u);
        // Shown or dropped, the frame is taken and only its frame bit freed.
        EXPECT_EQ(word(chunk_ring::frame_read_counter), 1u);
        EXPECT_EQ(word(chunk_ring::frame_counter), 1u);
        EXPECT_EQ(flag(0), 1);
    }
}

// A tick arriving while another runs, entered directly with the busy flag set.
TEST_F(frame_callbacks_test, a_nested_tick_drops_the_frame_being_decoded_only_with_skipping_on) {
    // With skipping off, a nested tick may write nothing but stack. With it on, it takes the frame
    // from under the outer tick, with interrupts off meanwhile, and the caller's interrupt flag
    // comes back as it was, 0 or 1.
    struct row {
        bool synced;
        u32 skipping;
        u8 interrupt_flag;
    };
    const row rows[] = {{false, 0, 1}, {false, 1, 1}, {false, 1, 0}, {true, 0, 1}, {true, 1, 1}, {true, 1, 0}};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "synced " << r.synced << " skipping " << r.skipping << " IF "
                                        << int(r.interrupt_flag));
        set_movie(6, 4, r.synced);
        fill_ring(0, 3);
        if (r.synced) sound_ahead_by(0);
        presented_.clear();
        mem_write32(codec_state::resync_flag, 0);
        mem_write32(frame_timing::frame_skipping, r.skipping);
        const u32 busy = r.synced ? frame_timing::synced_tick_busy : frame_timing::tick_busy;
        mem_write32(busy, 1);
        regs.if_ = r.interrupt_flag;
        // Neither 0 nor 1, so the check below also fails if the key frame request is never made.
        u32 if_during_drop = 9;
        // The double stands in for the real request, so it sets the resync flag itself. It also
        // samples the interrupt flag in the middle of the drop, which cannot be seen after the
        // tick returns.
        recording_double key_frame(request_key_frame, 0, [&](const recorded_call& c) {
            if_during_drop = c.registers.if_;
            mem_write32(codec_state::resync_flag, 1);
        });
        guest_memory_snapshot snapshot(0, 0x700000);
        tick(r.synced ? frame_tick_synced : frame_tick);
        EXPECT_EQ(regs.if_, r.interrupt_flag);
        // The flag belongs to the outer tick. If the nested one cleared it, the next interrupt
        // would start a full decode inside the running one.
        EXPECT_EQ(word(busy), 1u);
        EXPECT_TRUE(presented_.empty());
        if (r.skipping == 0) {
            EXPECT_EQ(snapshot.writes_outside({stack_below()}), "");
            continue;
        }
        EXPECT_EQ(if_during_drop, 0u);
        EXPECT_EQ(word(codec_state::resync_flag), 1u);
        EXPECT_EQ(flag(0), r.synced ? 1 : 0);
        EXPECT_EQ(word(chunk_ring::frame_read_counter), 1u);
        EXPECT_EQ(word(chunk_ring::frame_counter), 1u);
        EXPECT_TRUE(ring_counts_agree());
        mem_write32(busy, 0);
    }
}

// The timer interrupt arriving during a decode: a nested drop of the frame
// being decoded, then the interrupted tick's release.
TEST_F(frame_callbacks_test, after_a_nested_drop_the_interrupted_tick_never_passes_the_reader) {
    // Each nested tick takes one frame, and the interrupted tick takes one more only if the reader
    // has supplied it, so taken is the smaller of nested + 1 and in_ring. With 3 in the ring and 1
    // nested, taken is 2 and counted 2 + 2 = 4; with 1 in the ring, taken stays 1 and counted 3.
    // In the rows with a total of 4, one count too many would end playing a frame early.
    struct row {
        const char* name;
        bool synced;
        u32 in_ring;   // records in the ring from frame 2 on
        u32 total;     // frames of the movie
        u32 nested;    // nested ticks during the decode
        u32 taken;     // frame_read_counter afterwards
        u32 counted;   // frame_counter afterwards, from 2
        bool playing;  // afterwards
    };
    const row rows[] = {
        {"the next frame passed over", false, 3, 8, 1, 2, 4, true},
        {"the next frame not read yet", false, 1, 8, 1, 1, 3, true},
        {"the next frame not read yet, the last but one", false, 1, 4, 1, 1, 3, true},
        {"the last frame dropped", false, 1, 3, 1, 1, 3, false},
        {"two nested drops, one frame left", false, 2, 8, 2, 2, 4, true},
        {"two nested drops, two left", false, 3, 8, 2, 3, 5, true},
        {"with sound: the next frame passed over", true, 3, 8, 1, 2, 4, true},
        {"with sound: the next frame not read yet", true, 1, 8, 1, 1, 3, true},
        {"with sound: the last but one", true, 1, 4, 1, 1, 3, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        set_movie(r.total, 4, r.synced);
        fill_ring(2, r.in_ring);
        if (r.synced) sound_ahead_by(0);
        mem_write32(frame_timing::frame_skipping, 1);
        recompiled_fn callback = r.synced ? frame_tick_synced : frame_tick;
        u32 decodes = 0;
        recording_double decoder(decode_frame, 0, [&](const recorded_call&) {
            // Only the first decode raises timer ticks; a nested tick that wrongly decoded would
            // otherwise raise more from inside itself without end.
            if (decodes++ > 0) return;
            for (u32 i = 0; i < r.nested; ++i) timer_tick();
        });
        // Must be set before the tick starts, since the timer ticks raised within the decode go to
        // this callback.
        timer_callback_ = r.synced ? frame_tick_synced_address : frame_tick_address;
        tick(callback);
        EXPECT_EQ(decodes, 1u);
        EXPECT_EQ(word(chunk_ring::frame_read_counter), r.taken);
        EXPECT_EQ(word(chunk_ring::frame_counter), r.counted);
        EXPECT_LE(static_cast<i32>(word(chunk_ring::frame_read_counter)),
                  static_cast<i32>(word(chunk_ring::ring_write_counter)));
        EXPECT_TRUE(ring_counts_agree());
        EXPECT_EQ(word(chunk_ring::playing_flag), r.playing ? 1u : 0u);
        EXPECT_EQ(word(codec_state::resync_flag), 1u);
        // Every slot taken has its frame bit cleared; the others keep theirs.
        for (u32 s = 0; s < r.in_ring; ++s) EXPECT_EQ(flag(s) & 2, s < r.taken ? 0 : 2) << "slot " << s;
        EXPECT_EQ(word(frame_timing::tick_busy) + word(frame_timing::synced_tick_busy), 0u);
    }
}

TEST_F(frame_callbacks_test, reset_play_state_starts_the_sound_feed_at_the_reader) {
    set_movie(4, 7, true);
    // A reader position other than 0, so the two sound positions checked below can only be right
    // if they are copied from it. The fields after it get stale values to make their reset
    // visible.
    mem_write32(chunk_ring::ring_write_counter, 5);
    mem_write32(sound_feed::audio_chunk_offset, 11);
    mem_write32(sound_feed::audio_chunk_size, 12);
    mem_write32(sound_feed::audio_chunk_data, 13);
    mem_write32(sound_feed::audio_slot, 3);
    mem_write32(sound_feed::refill_count, 1);
    guest_memory_snapshot snapshot(0, 0x700000);
    ASSERT_TRUE(call_guest(reset_play_state));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 14u);
    EXPECT_EQ(word(sound_feed::sound_heard_position), 5u);
    EXPECT_EQ(word(sound_feed::sound_last_position), 5u);
    EXPECT_EQ(word(sound_feed::audio_chunk_offset), 0u);
    EXPECT_EQ(word(sound_feed::audio_chunk_size), 0u);
    EXPECT_EQ(word(sound_feed::audio_chunk_data), 0u);
    EXPECT_EQ(word(sound_feed::audio_slot), 0xffffffffu);
    EXPECT_EQ(word(sound_feed::drift_control), 14u);
    // The refill count is not part of this reset: the 1 written above survives.
    EXPECT_EQ(word(sound_feed::refill_count), 1u);
    // The 0x1c bytes hold seven dwords, as many as the fields expected above to be set, so a write
    // to anything else but the stack fails here.
    EXPECT_EQ(snapshot.writes_outside({{sound_feed::sound_heard_position, 0x1c}, stack_below()}), "");
}

}  // namespace
