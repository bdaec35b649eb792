// Remote input and the shared seed: batches of ticks see the leader's mask,
// its character and its mouse motion once; the seed is the session's.
#include "game/link/entries.h"
#include "game/link/link_exchange_state.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/main/frame_globals.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/turn_state.h"
#include "game/system/key_queues.h"
#include "game/system/timer_state.h"
#include "tests/support/game_fixture.h"

namespace {

// Runs apply_remote_input and apply_link_seed on guest memory that the tests fill by hand. A test
// writes a player record and the link globals, then calls the routine; after each call run_tick
// moves game_tick_count on, and that count against remote_input_frame decides whether the record
// is read or the held mask is used again. In the first fixture doubles stand in for the key
// routines, so calls and masks can be counted. The second fixture leaves the key routines real and
// reads the key table they produce.
class remote_input_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(link_play::link_play_on, 1);
        mem_write32(link_play::leader_index, 2);
        // The expected positions start from this point: a dx of -7 gives 512 - 7 = 505 and a dy of
        // 100 gives 612.
        mem_write32(frame_globals_block::mouse_prev_x, 512);
        mem_write32(frame_globals_block::mouse_prev_y, 512);
    }
    // Writes record 2, which has to stay the record that leader_index names in SetUp. The casts
    // keep the bit pattern of a negative motion, so -7 is stored as 0xF9.
    static void leader_sends(u32 frame, u32 mask, i8 dx, i8 dy, u8 character) {
        const u32 r = link_player_record::at(2);
        mem_write32(r + link_player_record::frame, frame);
        mem_write32(r + link_player_record::input_mask, mask);
        mem_write8(r + link_player_record::mouse_dx, static_cast<u8>(dx));
        mem_write8(r + link_player_record::mouse_dy, static_cast<u8>(dy));
        mem_write8(r + link_player_record::character, character);
    }
    // One game tick of the main loop: apply_remote_input, then the count moves on.
    void run_tick() {
        mem_write32(frame_globals_block::mouse_x, 1);  // the local mouse, overwritten
        ASSERT_TRUE(call_guest(krnx::apply_remote_input));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Counted after the call, so the first tick of a batch still sees the count at which the
        // batch starts.
        mem_write32(turn_state_block::game_tick_count, mem_read32(turn_state_block::game_tick_count) + 1);
    }
    static u32 queued() {
        // The queue is a ring of 16, and the mask keeps the difference right across the wrap:
        // write 1 and read 15 give 2.
        return (mem_read32(timer_state::key_queue_write) - mem_read32(timer_state::key_queue_read)) & 15;
    }
    // The doubles count over the whole test, so a test with several batches has to work with
    // differences or totals.
    recording_double clear{krnx::clear_key_table};
    recording_double keys{krnx::keys_from_input_mask};
    recording_double receiver{krnx::receive_link_message};
};

TEST_F(remote_input_test, a_batch_applies_the_mask_to_every_tick_and_character_and_motion_once) {
    for (u32 batch : {1u, 255u}) {
        SCOPED_TRACE(batch);
        // Read back instead of assumed, because the second batch begins where the first one left
        // the count.
        const u32 start = mem_read32(turn_state_block::game_tick_count);
        // With the frame equal to the tick count the first tick takes the record; one higher and
        // it would reuse the held mask.
        mem_write32(link_exchange_state::remote_input_frame, start);
        leader_sends(start + batch, 0x20000401u, -7, 100, 'x');
        const u32 before_keys = keys.count();
        for (u32 t = 0; t < batch; ++t) {
            run_tick();
            // run_tick puts 1 in mouse_x beforehand, so 512 on later ticks shows that the position
            // is written again with no motion.
            EXPECT_EQ(mem_read32(frame_globals_block::mouse_x), t == 0 ? 505u : 512u);
            EXPECT_EQ(mem_read32(frame_globals_block::mouse_y), t == 0 ? 612u : 512u);
        }
        // The record's frame becomes the next one to wait for, which is why the remaining ticks of
        // the batch do not read the record again.
        EXPECT_EQ(mem_read32(link_exchange_state::remote_input_frame), start + batch);
        EXPECT_EQ(keys.count() - before_keys, batch);
        for (u32 i = before_keys; i < keys.count(); ++i) EXPECT_EQ(keys.calls()[i].registers.eax, 0x20000401u);
        EXPECT_EQ(clear.count(), keys.count()) << "cleared before every mask";
        EXPECT_EQ(receiver.count(), keys.count());
        EXPECT_EQ(queued(), 1u) << "the character once";
        EXPECT_EQ(mem_read8(key_queue::buffer + mem_read32(timer_state::key_queue_read)), 'x');
        // Empties the queue, so that the next batch can again expect exactly one character.
        mem_write32(timer_state::key_queue_read, mem_read32(timer_state::key_queue_write));
    }
}

TEST_F(remote_input_test, below_the_frame_the_held_mask_is_applied_again_and_character_0_queues_nothing) {
    // Count 10 against frame 11 puts the first tick below the frame and the second one on it, with
    // the same record waiting both times.
    mem_write32(turn_state_block::game_tick_count, 10);
    mem_write32(link_exchange_state::remote_input_frame, 11);
    mem_write32(link_exchange_state::remote_input_mask, 0x42);
    leader_sends(99, 0x7, 5, 5, 0);
    run_tick();  // tick 10 < 11: no record
    EXPECT_EQ(keys.calls().back().registers.eax, 0x42u);
    // The record's motion of 5 is not used yet; it appears on the next tick as 512 + 5 = 517.
    EXPECT_EQ(mem_read32(frame_globals_block::mouse_x), 512u);
    run_tick();  // tick 11: the record, character 0
    EXPECT_EQ(keys.calls().back().registers.eax, 0x7u);
    EXPECT_EQ(queued(), 0u);
    EXPECT_EQ(mem_read32(frame_globals_block::mouse_x), 517u);
}

TEST_F(remote_input_test, with_link_play_off_nothing_changes) {
    mem_write32(link_play::link_play_on, 0);
    leader_sends(99, 0x7, 5, 5, 'a');
    // Taken after the setup writes, so that just the writes of the call are compared.
    guest_memory_snapshot snapshot;
    ASSERT_TRUE(call_guest(krnx::apply_remote_input));
    // The 16 bytes below the initial stack pointer are allowed for the call's own stack use.
    EXPECT_EQ(snapshot.writes_outside({{program_.initial_esp - 16, 16}}), "");
    EXPECT_EQ(keys.count() + clear.count() + receiver.count(), 0u);
}

TEST_F(remote_input_test, the_seed_is_the_sessions_while_link_play_is_on) {
    mem_write32(link_play::link_session_seed, 0xB731137B);
    for (u32 on : {0u, 1u}) {
        mem_write32(link_play::link_play_on, on);
        // Loaded on each pass, since eax carries the caller's seed in and the result out; with
        // link play off it must come back untouched.
        regs.eax = 0x12345678;
        ASSERT_TRUE(call_guest(krnx::apply_link_seed));
        EXPECT_EQ(regs.eax, on ? 0xB731137Bu : 0x12345678u);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
}

// The same with the real key routines: the game sees exactly the keys and
// buttons of the leader's mask, whatever this machine held.
class remote_keys_test : public game_fixture {
protected:
    // The message receiver alone is replaced, so the record written by the test is what the
    // routine finds.
    recording_double receiver{krnx::receive_link_message};
};

TEST_F(remote_keys_test, the_snapshot_holds_exactly_the_leaders_keys_and_buttons) {
    mem_write32(link_play::link_play_on, 1);
    mem_write32(link_play::leader_index, 1);
    const u32 mask = 0x1 | 1u << input_mask_bits::shift_bit | input_mask_bits::right_button;  // P, Shift, right
    mem_write32(link_player_record::at(1) + link_player_record::frame, 1);
    mem_write32(link_player_record::at(1) + link_player_record::input_mask, mask);
    // Held here: Ctrl and A (never travel), Space, the left button.
    for (u32 scancode : {0x1du, 0x1eu, key_state_snapshot::space}) mem_write8(key_state_snapshot::at(scancode), 1);
    // The mask has no left button bit, so this held button has to be released by the call.
    mem_write32(frame_globals_block::mouse_left_button, 1);
    ASSERT_TRUE(call_guest(krnx::apply_remote_input));
    // Goes through the whole table, so a key left over from this machine is found as well as a
    // missing one.
    for (u32 scancode = 0; scancode < key_state_snapshot::size; ++scancode) {
        // The single shift bit of the mask sets both shift keys, 0x36 and left_shift; 0x19 is P.
        const bool held = scancode == 0x19 || scancode == 0x36 || scancode == input_mask_bits::left_shift;
        EXPECT_EQ(mem_read8(key_state_snapshot::at(scancode)), held ? 1u : 0u) << std::hex << scancode;
    }
    EXPECT_EQ(mem_read32(frame_globals_block::mouse_left_button), 0u);
    EXPECT_EQ(mem_read32(frame_globals_block::mouse_right), 1u);
    // The way back: the mask built from the new snapshot must equal the one sent, with both shift
    // keys folding into one bit again.
    ASSERT_TRUE(call_guest(krnx::input_mask_from_keys));
    EXPECT_EQ(regs.eax, mask);
}

}  // namespace
