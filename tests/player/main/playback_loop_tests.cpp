// The engine's functions for the main program and run_playback over the
// real frame callbacks and codec, with the reader, the seek and the player
// timer doubled; the timer interrupt comes once per pass of the loop (at
// each read-ahead). Movies played to their end, stopped by the abort check,
// and cut short by the end of their file or a read error.
#include <algorithm>
#include <bit>

#include "player/codec/codec_state.h"
#include "player/codec/entries.h"
#include "player/main/sound_feed.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "player/main/frame_timing.h"
#include "player/screen/entries.h"
#include "tests/player/main/playback_ring_fixture.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace zuzi;

// Guest address handed to get_video_info, which writes five 32-bit words, 20 bytes in all, from
// here on.
constexpr u32 info_record = 0x300000;

// Guest functions take their arguments in regs and leave their result in regs.eax, so a test loads
// the registers, calls through call_guest and then reads guest memory. The doubles go on counting
// through a whole test, so a loop that wants the calls of one round takes the count first and
// compares the difference.
class playback_loop_test : public playback_ring_fixture {
protected:
    // The reader fills a slot only while this byte is 0. A good read sets it to the fill pattern,
    // 3 for a movie with sound and 2 without.
    u8 flag(u32 slot) const { return mem_read8(chunk_ring::slot_flags + slot); }
    // The engine as the main program leaves it before playback: a seek to
    // `first`, then the ring prefilled to `records`.
    void open_at(u32 first, u32 records) {
        // The seek reads the first record itself and the prefill counts that record, so open_at(0,
        // 3) makes one read in the seek and two in the prefill.
        regs.eax = first;
        ASSERT_TRUE(call_guest(seek_to_frame));
        regs.eax = records;
        ASSERT_TRUE(call_guest(prefill_chunk_ring));
    }
    // run_playback with the abort check given; checks the registers it keeps.
    // The loop reads ahead once a pass: a few thousand passes end any movie
    // of these tests.
    void play(u32 abort_check) {
        // The guest address of the abort check, or 0 to play without one.
        regs.eax = abort_check;
        // The reader double reports its calls through count_wait_pass, so the limit counts
        // read-aheads, and a loop that never ends fails the test instead of hanging it.
        ASSERT_TRUE(bounded_wait("run_playback to end the movie", {.passes = 5000},
                                 [] { ASSERT_TRUE(call_guest(run_playback)); }));
        // eax is left out because it carries the result of the seek that run_playback makes at its
        // end.
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    u32 frame_time(u32 frame) {
        const u32 ebx = regs.ebx;
        regs.eax = frame;
        EXPECT_TRUE(call_guest(compute_frame_time));
        regs.ebx = ebx;
        return regs.eax;
    }
};

TEST_F(playback_loop_test, set_frame_buffers_hands_the_codec_rows_of_320_whatever_the_width) {
    // The header says 100 so that a row length taken from the movie's width would show up as 100
    // instead of 320.
    mem_write32((avi_header_block::avi_main_header + main_header_fields::width), 100);
    // Cleared so that the 320 found later must have been stored by this call.
    mem_write32(codec_state::row_length, 0);
    guest_memory_snapshot snapshot(0x300000, 0x440000);
    regs.eax = 0x510000;
    regs.edx = 0x530000;
    // ebx holds the address of a word that receives the row length; the register itself must come
    // back unchanged.
    regs.ebx = 0x300010;
    ASSERT_TRUE(call_guest(zuzi::set_frame_buffers));
    EXPECT_EQ(regs.eax, 320u);
    EXPECT_EQ(regs.ebx, 0x300010u);
    EXPECT_EQ(regs.edx, 0x530000u);
    EXPECT_TRUE(preserved({reg_ecx}));
    EXPECT_EQ(word(0x300010), 320u);
    EXPECT_EQ(word(codec_state::row_length), 320u);
    EXPECT_EQ(word(codec_state::current_frame), 0x510000u);
    EXPECT_EQ(word(codec_state::previous_frame), 0x530000u);
    EXPECT_EQ(
        snapshot.writes_outside(
            {{0x300010, 4}, {codec_state::row_length, 4}, {codec_state::current_frame, 8}, {regs.esp - 512, 512}}),
        "");
}

TEST_F(playback_loop_test, set_frame_callbacks_registers_the_present_and_palette_callbacks) {
    regs.eax = present_frame_modex_address;
    regs.edx = palette_callback_address;
    // SetUp has already stored these same two addresses, so both words are cleared first;
    // otherwise a function that stores nothing would pass.
    mem_write32(codec_state::present_callback, 0);
    mem_write32(codec_state::palette_callback, 0);
    ASSERT_TRUE(call_guest(set_frame_callbacks));
    EXPECT_EQ(regs.eax, present_frame_modex_address);
    EXPECT_EQ(regs.edx, palette_callback_address);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx}));
    EXPECT_EQ(word(codec_state::present_callback), present_frame_modex_address);
    EXPECT_EQ(word(codec_state::palette_callback), palette_callback_address);
}

TEST_F(playback_loop_test, the_small_functions_touch_only_what_they_own) {
    // The pattern starts one byte before the flags and ends one byte after them, which gives a
    // guard byte on each side to show a clear that runs too far.
    for (u32 i = 0; i < chunk_ring::max_slots + 2; ++i) mem_write8(chunk_ring::slot_flags - 1 + i, 0xEE);
    // One byte more than the request block's 50 is filled, so the byte at offset 50 is the guard
    // behind it.
    for (u32 i = 0; i < real_mode_registers::size + 1; ++i) mem_write8(chunk_ring::dos_read_request + i, 0xAB);
    // With all 16 bits set, this word tells zero extension from sign extension: the info record
    // must hold 0xFFFF, not 0xFFFFFFFF.
    mem_write16((avi_header_block::codec_header + codec_header_fields::flags), 0xFFFF);
    mem_write16((avi_header_block::codec_header + codec_header_fields::must_be_zero), 0x0001);
    mem_write16((avi_header_block::codec_header + codec_header_fields::colour_count), 0x00FE);
    mem_write32((avi_header_block::avi_main_header + main_header_fields::width), 320);
    mem_write32((avi_header_block::avi_main_header + main_header_fields::height), 200);
    // Taken after the patterns and header words are in place, so that only writes made from here
    // on are compared.
    guest_memory_snapshot snapshot(0, 0x700000);

    ASSERT_TRUE(call_guest(clear_slot_flags));
    EXPECT_EQ(regs.eax, 256u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
    for (u32 s = 0; s < chunk_ring::max_slots; ++s) ASSERT_EQ(flag(s), 0) << s;
    EXPECT_EQ(mem_read8(chunk_ring::slot_flags - 1), 0xEE);
    EXPECT_EQ(mem_read8(chunk_ring::slot_flags + 256), 0xEE);

    regs.eax = info_record;
    ASSERT_TRUE(call_guest(get_video_info));
    EXPECT_EQ(regs.eax, info_record);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
    const u32 expected[] = {0xFFFF, 1, 0xFE, 320, 200};
    // The words follow in the order codec flags, must_be_zero, colour count, width and height; the
    // first three are widened from 16 bits.
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(word(info_record + 4 * i), expected[i]) << i;

    // Counts the clearing of the mono screen, which init_avi_engine must ask for only when
    // debug_flag is set: no call the first time, one after the flag becomes 1.
    recording_double clear_read_out(mono_clear);
    ASSERT_TRUE(call_guest(init_avi_engine));
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
    for (u32 i = 0; i < real_mode_registers::size; ++i) ASSERT_EQ(mem_read8(chunk_ring::dos_read_request + i), 0) << i;
    EXPECT_EQ(mem_read8(chunk_ring::dos_read_request + 50), 0xAB);
    EXPECT_EQ(clear_read_out.count(), 0u);
    mem_write32(codec_state::debug_flag, 1);
    ASSERT_TRUE(call_guest(init_avi_engine));
    EXPECT_EQ(clear_read_out.count(), 1u);
    mem_write32(codec_state::debug_flag, 0);

    ASSERT_TRUE(call_guest(shutdown_avi_engine));
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));

    // A value other than 0 or 1 shows that the word is stored whole and not reduced to a truth
    // value.
    regs.eax = 0x1234;
    ASSERT_TRUE(call_guest(set_frame_skipping));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0x1234u);
    EXPECT_EQ(word(frame_timing::frame_skipping), 0x1234u);

    // debug_flag is in the list because the test itself writes it after the snapshot.
    EXPECT_EQ(snapshot.writes_outside({{chunk_ring::slot_flags, 256},
                                       {info_record, 20},
                                       {chunk_ring::dos_read_request, 50},
                                       {codec_state::debug_flag, 4},
                                       {frame_timing::frame_skipping, 4},
                                       {regs.esp - 512, 512}}),
              "");
}

TEST_F(playback_loop_test, a_seek_outside_the_movie_changes_nothing) {
    set_movie(6, 4);
    // Leaves non-zero counters and three filled slots, so that a seek which reset the ring before
    // checking its frame would show in the snapshot.
    fill_ring(1, 3);
    // In a movie of 6 frames, 6 is the first number past the end. 0xffffffff and 0x80000000 are
    // negative when read as signed, so they must be refused by a signed lower bound or an unsigned
    // upper one.
    for (u32 frame : {0xffffffffu, 6u, 7u, 0x80000000u}) {
        guest_memory_snapshot snapshot(0, 0x700000);
        regs.eax = frame;
        ASSERT_TRUE(call_guest(seek_to_frame));
        // A refused seek hands back the frame number it was given, where a seek that reads its
        // record returns 1.
        EXPECT_EQ(regs.eax, frame);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 512, 512}}), "") << frame;
        EXPECT_EQ(lseek_.count(), 0u);
        EXPECT_EQ(reader_.count(), 0u);
    }
}

TEST_F(playback_loop_test, a_seek_restarts_the_ring_at_the_frame_with_its_record_read) {
    for (u32 frame : {0u, 3u, 5u}) {
        SCOPED_TRACE(frame);
        set_movie(6, 4, true);
        fill_ring(1, 3);
        // The state of a ring in mid-play, so that the zeros found later are the work of the seek.
        mem_write32(chunk_ring::sound_read_counter, 2);
        mem_write32(chunk_ring::frame_read_counter, 1);
        // Slot 200 lies far past the movie's 4 slots; its flag goes back to 0 only if the seek
        // clears the whole table.
        mem_write8(chunk_ring::slot_flags + 200, 1);
        const u32 seeks = lseek_.count();
        regs.eax = frame;
        ASSERT_TRUE(call_guest(seek_to_frame));
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
        ASSERT_EQ(lseek_.count(), seeks + 1);
        const guest_registers& seek = lseek_.calls().back().registers;
        EXPECT_EQ(seek.eax, movie_handle);
        // Records have a fixed size, so the offset is a product: frame 3 starts at 0x800 + 3 *
        // 0x2000 = 0x6800.
        EXPECT_EQ(seek.edx, movie_start + frame * record_bytes);
        // The third argument of the seek is its origin, and 0 counts from the start of the file.
        EXPECT_EQ(seek.ebx, 0u);
        EXPECT_EQ(word(chunk_ring::ring_write_counter), 1u);
        EXPECT_EQ(word(chunk_ring::sound_read_counter), 0u);
        EXPECT_EQ(word(chunk_ring::frame_read_counter), 0u);
        EXPECT_EQ(word(chunk_ring::frame_counter), frame);
        // One record is in the ring and not yet shown, so both counter pairs differ by 1:
        // read_frame_number against frame_counter, and ring_write_counter against
        // frame_read_counter.
        EXPECT_EQ(word(chunk_ring::read_frame_number), frame + 1);
        EXPECT_EQ(flag(0), 3);
        EXPECT_EQ(flag(1) | flag(2) | flag(200), 0);
        EXPECT_EQ(read_guest_bytes(slot_base, record_bytes), file_[frame]);
    }
}

TEST_F(playback_loop_test, frame_times_count_in_the_time_unit_truncated_toward_zero) {
    struct row {
        u32 rate, scale, frame, time;
    };
    // The time is frame * scale * 100 / rate with the frame taken as signed. Frame 7 at 15 per
    // second gives 46.67 and so 46; 0xffffffff is -1, gives -6.67 and so -6, which is 0xfffffffa.
    // Results that do not fit a signed 32-bit integer, and division by a rate of 0, give
    // 0x80000000, the x87 value for an invalid conversion.
    const row rows[] = {
        {15, 1, 0, 0},
        {15, 1, 1, 6},
        {15, 1, 15, 100},
        {15, 1, 7, 46},
        {15, 1, 0xffffffff, 0xfffffffa},
        {30000, 1001, 30, 100},
        {25, 1, 1000000, 4000000},
        {15, 0, 9, 0},
        {0, 1, 9, 0x80000000},
        {0, 1, 0, 0x80000000},
        {25, 1, 0x7fffffff, 0x80000000},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.rate << "/" << r.scale << " frame " << r.frame);
        mem_write32((avi_header_block::video_stream_header + stream_header_fields::rate), r.rate);
        mem_write32((avi_header_block::video_stream_header + stream_header_fields::scale), r.scale);
        // A value already on the x87 stack must survive, with the top where it was. Control word
        // 0x037F rounds to nearest and masks the exceptions, so a function that changes the
        // rounding in order to truncate has to put it back.
        regs.fpu.top = 3;
        regs.fpu.slots[3] = 1.5;
        regs.fpu.control = 0x037F;
        regs.eax = r.frame;
        ASSERT_TRUE(call_guest(compute_frame_time));
        EXPECT_EQ(regs.eax, r.time);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_ebp}));
        EXPECT_EQ(regs.fpu.top, 3u);
        EXPECT_EQ(regs.fpu.slots[3], 1.5);
        EXPECT_EQ(regs.fpu.control, 0x037F);
    }
}

TEST_F(playback_loop_test, prefill_reads_up_to_the_count_given_with_the_seeks_record_counted) {
    struct row {
        u32 count;
        u32 reads;  // read-aheads after the seek's
        u32 eax;
        u32 records;  // in the ring afterwards
    };
    // Count 5 makes 4 reads that all succeed, so eax ends as 1. Count 9 makes 8 calls, but the
    // ring has 6 slots: 5 of them fill it, the last 3 find slot 0 taken, and eax is the 0 of the
    // last call. Counts up to 1, with 0xfffffffd taken as -3, read nothing and come back
    // unchanged.
    const row rows[] = {{0, 0, 0, 1}, {1, 0, 1, 1}, {0xfffffffd, 0, 0xfffffffd, 1}, {5, 4, 1, 5}, {9, 8, 0, 6}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.count);
        set_movie(10, 6);
        regs.eax = 0;
        ASSERT_TRUE(call_guest(seek_to_frame));
        // Taken after the seek, which makes a read of its own.
        const u32 reads = reader_.count();
        regs.eax = r.count;
        ASSERT_TRUE(call_guest(prefill_chunk_ring));
        EXPECT_EQ(reader_.count() - reads, r.reads);
        EXPECT_EQ(regs.eax, r.eax);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
        EXPECT_EQ(word(chunk_ring::ring_write_counter), r.records);
    }
}

TEST_F(playback_loop_test, a_single_step_shows_one_frame_through_the_soundless_callback_and_reads_one) {
    for (u32 debug : {0u, 1u}) {
        SCOPED_TRACE(debug);
        set_movie(6, 4, true);
        presented_.clear();
        mem_write32(sound_feed::refill_count, 0);  // the synced callback would wait
        regs.eax = 2;
        // Frame 2 now lies in slot 0, the first slot of the restarted ring.
        ASSERT_TRUE(call_guest(seek_to_frame));
        mem_write32(codec_state::debug_flag, debug);
        recording_double status(show_engine_status);
        recording_double frame_type_shown(mono_put_char);
        ASSERT_TRUE(call_guest(step_frame));
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx}));
        EXPECT_TRUE(presented_frames({2}));
        EXPECT_EQ(flag(0), 0) << "frame_tick frees the whole slot";
        EXPECT_EQ(word(chunk_ring::frame_counter), 3u);
        // The seek's record made the counter 1 and the read of the step makes it 2.
        EXPECT_EQ(word(chunk_ring::ring_write_counter), 2u);
        // debug is 0 or 1, so it is also the number of status calls expected.
        ASSERT_EQ(status.count(), debug);
        if (debug) {
            EXPECT_EQ(status.calls()[0].registers.eax, 2u);
            EXPECT_EQ(status.calls()[0].registers.edx, 8u);  // 2 frames at 25 per second, in hundredths
        }
        mem_write32(codec_state::debug_flag, 0);
    }
}

TEST_F(playback_loop_test, a_movie_plays_to_its_end_at_its_frame_rate) {
    set_movie(7, 3);
    open_at(0, 3);
    // One tick per read-ahead shows one frame per pass. With 3 slots for 7 frames the ring wraps,
    // and slot 0 holds frames 0, 3 and 6 in turn.
    before_read_ = [this] { timer_tick(); };
    play(0);
    EXPECT_TRUE(presented_frames({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(regs.eax, 7u) << "the final seek is past the movie";
    EXPECT_EQ(word(chunk_ring::playing_flag), 0u);
    EXPECT_EQ(word(chunk_ring::frame_counter), 7u);
    EXPECT_EQ(open_timer_.count(), 1u);
    EXPECT_EQ(close_timer_.count(), 1u);
    // The doubles count up at each open and down at each close, so 0 means that the two are
    // balanced.
    EXPECT_EQ(timer_opens_, 0u);
    ASSERT_EQ(timer_divisor_.count(), 1u);
    const recorded_call& rate = timer_divisor_.calls()[0];
    // The rate is passed on the stack as a double, in two 32-bit words with the low one first.
    EXPECT_EQ(std::bit_cast<double>(rate.arguments[0] | static_cast<u64>(rate.arguments[1]) << 32), 25.0);
    ASSERT_EQ(set_divisor_.count(), 1u);
    // 1193182 / 25 is 47727.28, and the fraction is dropped.
    EXPECT_EQ(set_divisor_.calls()[0].registers.eax, 47727u);
    EXPECT_EQ(word(sound_feed::timer_base_divisor), 47727u);
    EXPECT_EQ(word(sound_feed::timer_current_divisor), 47727u);
    ASSERT_EQ(set_callback_.count(), 1u);
    EXPECT_EQ(set_callback_.calls()[0].registers.eax, frame_tick_address);
    EXPECT_EQ(word(sound_feed::drift_control), 6u);
    EXPECT_EQ(lseek_.count(), 1u) << "no seek after the last frame";
}

TEST_F(playback_loop_test,
       the_abort_check_stops_playback_before_the_read_ahead_and_the_engine_stays_on_the_next_frame) {
    for (u32 sound : {0u, 1u}) {
        SCOPED_TRACE(sound);
        set_movie(8, 4, sound != 0);
        open_at(2, 2);
        const u32 reads = reader_.count(), seeks = lseek_.count();
        // Asks for the stop on its first call. No timer tick is set up here, so no frame is shown
        // and the engine must still stand on frame 2.
        recording_double abort_check(check_abort_key, 0, [](const recorded_call&) { regs.eax = 1; });
        play(check_abort_key_address);
        ASSERT_EQ(abort_check.count(), 1u);
        // The check gets the current frame in eax and its time in edx: 2 * 100 / 25 = 8 hundredths
        // of a second.
        EXPECT_EQ(abort_check.calls()[0].registers.eax, 2u);
        EXPECT_EQ(abort_check.calls()[0].registers.edx, 8u);
        // A loop that read ahead before it asked the check would make 2 reads here.
        EXPECT_EQ(reader_.count() - reads, 1u) << "only the final seek's read";
        EXPECT_EQ(set_callback_.calls().back().registers.eax, sound ? frame_tick_synced_address : frame_tick_address);
        EXPECT_EQ(timer_opens_, 0u);
        ASSERT_EQ(lseek_.count(), seeks + 1);
        // The engine goes back to the record of the next frame to show, at 0x800 + 2 * 0x2000 =
        // 0x4800.
        EXPECT_EQ(lseek_.calls().back().registers.edx, movie_start + 2 * record_bytes);
        EXPECT_EQ(regs.eax, 1u);
        EXPECT_EQ(word(chunk_ring::playing_flag), 0u);
        EXPECT_EQ(word(chunk_ring::ring_write_counter), 1u);
    }
}

TEST_F(playback_loop_test, a_movie_whose_records_stop_coming_ends_once_the_ring_is_played_out) {
    struct row {
        const char* name;
        u32 readable;  // records of the file that can be read
        file_end end;
        u32 bad_record;  // file record with a wrong list type, or none
        std::vector<u32> shown;
        u32 eax;  // the final seek's read
    };
    // The last column follows from where the final seek lands. After 3 shown frames it goes to
    // record 3, which cannot be read, and gives 0. In the bad record's case 5 frames were shown,
    // so it goes to record 5, which is readable, and gives 1.
    const row rows[] = {
        {"end of file after 3 records", 3, file_end::end_of_file, ~0u, {0, 1, 2}, 0},
        {"read error at record 4", 4, file_end::read_error, ~0u, {0, 1, 2, 3}, 0},
        {"end of file before the first read-ahead", 1, file_end::end_of_file, ~0u, {0}, 0},
        {"a bad record, then the file's end", 6, file_end::end_of_file, 2, {0, 1, 3, 4, 5}, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        set_movie(6, 2);
        presented_.clear();
        // The list type stands at offset 8, after the list id and its size. The reader passes over
        // such a record without counting it, so record 3 takes the place of record 2 in the ring.
        if (r.bad_record != ~0u) std::copy_n("rek ", 4, file_[r.bad_record].begin() + 8);
        readable_ = r.readable;
        end_ = r.end;
        open_at(0, 2);
        before_read_ = [this] { timer_tick(); };
        // A check that gives up after many passes, so that a loop that
        // waits for ever fails here instead of hanging.
        u32 checks = 0;
        recording_double abort_check(check_abort_key, 0, [&](const recorded_call&) { regs.eax = ++checks >= 200; });
        play(check_abort_key_address);
        EXPECT_LT(checks, 20u) << "playback waited for records that never come";
        EXPECT_TRUE(presented_frames(r.shown));
        // The counter never reaches the movie's 6 frames in these cases, so the loop cannot end by
        // comparing it with the total and must notice that no more records come.
        EXPECT_EQ(word(chunk_ring::frame_counter), r.shown.size()) << "left below dwTotalFrames";
        EXPECT_EQ(word(chunk_ring::playing_flag), 0u);
        EXPECT_EQ(timer_opens_, 0u);
        EXPECT_EQ(regs.eax, r.eax);
        // The address of the last run's frame callback is still kept, so a tick during the next
        // row's open_at would call it before playback has begun.
        before_read_ = nullptr;
        readable_ = ~0u;
    }
}

TEST_F(playback_loop_test, playback_waits_while_the_sound_still_holds_the_ring_after_the_files_end) {
    set_movie(6, 2, true);
    readable_ = 2;
    open_at(0, 2);
    // With a count of 0 the synced callback would wait; 2 lets it show both frames.
    mem_write32(sound_feed::refill_count, 2);
    before_read_ = [this] { timer_tick(); };
    u32 checks = 0;
    // Stops the loop on the sixth pass. Until then the next slot is still in use, so the reader
    // returns before it touches the file, and the request block goes on showing the last good
    // read.
    recording_double abort_check(check_abort_key, 0, [&](const recorded_call&) { regs.eax = ++checks == 6 ? 1 : 0; });
    play(check_abort_key_address);
    // Both frames shown, their slots still held for their sound: the reader
    // cannot know yet that the file has ended, so only the check stops it.
    EXPECT_TRUE(presented_frames({0, 1}));
    EXPECT_EQ(abort_check.count(), 6u);
}

TEST_F(playback_loop_test, a_movie_of_no_frames_ends_at_once) {
    set_movie(0, 2);
    regs.eax = 0;
    // With a total of 0 even frame 0 is outside the movie, so this seek is refused and no record
    // is read.
    ASSERT_TRUE(call_guest(seek_to_frame));
    u32 checks = 0;
    // Gives up only on the 50th call, so the count of 1 below shows that the loop ended by itself
    // after asking once.
    recording_double abort_check(check_abort_key, 0, [&](const recorded_call&) { regs.eax = ++checks == 50 ? 1 : 0; });
    play(check_abort_key_address);
    EXPECT_EQ(abort_check.count(), 1u);
    EXPECT_TRUE(presented_.empty());
    EXPECT_EQ(word(chunk_ring::playing_flag), 0u);
}

}  // namespace
