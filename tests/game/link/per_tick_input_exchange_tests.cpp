// The per-tick exchange: characters with link play off, the leader's merge,
// clamps and waits, the follower's wait and answer, the out-of-step abort.
#include <functional>
#include <random>
#include <string>

#include "game/link/entries.h"
#include "game/link/ipx_buffers.h"
#include "game/link/link_exchange_state.h"
#include "game/link/link_overlay_state.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/link/link_settings.h"
#include "game/link/link_timeout.h"
#include "game/link/team_control.h"
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "game/system/timer_state.h"
#include "host/core/time_slice.h"
#include "tests/game/link/ipx_driver_model.h"
#include "tests/support/fake_clock.h"
#include "tests/support/runtime_doubles.h"
#include "tests/support/timed_game_fixture.h"

namespace {

u32 clock() { return mem_read32(timer_state::game_clock); }
u32 record(u32 n, u32 field) { return link_player_record::at(n) + field; }

// Characters through the real rings.
void type_input(const std::string& s) {
    for (char c : s) {
        regs.eax = static_cast<u8>(c);
        ASSERT_TRUE(call_guest(krnx::put_input_key));
    }
}
std::string take(u32 buffer, u32 read, u32 write) {
    std::string s;
    while (mem_read32(read) != mem_read32(write)) {
        s += static_cast<char>(mem_read8(buffer + mem_read32(read)));
        mem_write32(read, (mem_read32(read) + 1) & 15);
    }
    return s;
}
std::string key_queue_text() {
    return take(key_queue::buffer, timer_state::key_queue_read, timer_state::key_queue_write);
}
std::string input_queue_text() {
    return take(key_input_queue::buffer, timer_state::key_input_queue_read, timer_state::key_input_queue_write);
}

struct sent_record {
    u32 destination;
    u32 frame, mask;
    i8 dx, dy;
    u8 character;
};

class exchange_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(link_play::link_play_on, 1);
        mem_write32(link_play::link_player_count, 3);
        mem_write32(link_settings::link_resend_interval, 10);
        mem_write32(team_control::link_control_mask, 0xFFFFFFFFu);
        mem_write32(frame_globals_block::mouse_prev_x, 512);
        mem_write32(frame_globals_block::mouse_prev_y, 512);
        mem_write32(frame_globals_block::mouse_x, 512);
        mem_write32(frame_globals_block::mouse_y, 512);
    }
    void be_leader() {
        mem_write32(link_play::leader_flag, 1);
        mem_write32(link_play::leader_index, 0);
    }
    void be_follower(u32 leader) {
        mem_write32(link_play::leader_flag, 0);
        mem_write32(link_play::leader_index, leader);
    }
    // Each receive step lets one tick pass and runs `on_receive`.
    std::function<void()> on_receive;
    u32 local_mask = 0;
    std::vector<sent_record> sent;
    recording_double receive{krnx::ipx_receive_records, 0, [this](const recorded_call&) {
                                 mem_write32(timer_state::game_clock, clock() + 1);
                                 if (on_receive) on_receive();
                             }};
    recording_double send{
        krnx::ipx_send_packet, 16, [this](const recorded_call& c) {
            sent.push_back({c.registers.eax, c.arguments[0], c.arguments[1], static_cast<i8>(c.arguments[2]),
                            static_cast<i8>(c.arguments[2] >> 8), static_cast<u8>(c.arguments[2] >> 16)});
        }};
    recording_double mask{krnx::input_mask_from_keys, 0, [this](const recorded_call&) { regs.eax = local_mask; }};
    recording_double team{krnx::update_team_control};
    recording_double overlay{krnx::run_link_overlay};
    recording_double timeout{krnx::link_timeout_poll};
    recording_double timeout_reset{krnx::reset_link_timeout};
    recording_double abort_keys{krnx::poll_abort_keys};
    recording_double abort{krnx::link_abort, 0, [](const recorded_call&) { throw guest_program_exit{1}; }};

    void exchange() {
        ASSERT_TRUE(call_guest(krnx::link_exchange_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
};

TEST_F(exchange_test, with_link_play_off_typed_characters_reach_key_queue_in_order_in_one_call) {
    mem_write32(link_play::link_play_on, 0);
    type_input("abc");
    exchange();
    EXPECT_EQ(key_queue_text(), "abc");
    EXPECT_EQ(input_queue_text(), "");
    EXPECT_EQ(receive.count() + send.count() + team.count(), 0u);
    // A full key_queue keeps its oldest characters.
    for (int i = 0; i < 14; ++i) {
        regs.eax = 'k';
        ASSERT_TRUE(call_guest(krnx::put_key));
    }
    type_input("xyz");
    exchange();
    EXPECT_EQ(key_queue_text(), std::string(14, 'k') + "x");
}

TEST_F(exchange_test, the_leader_merges_the_players_in_the_control_mask_and_clamps_motion_and_clock) {
    be_leader();
    mem_write32(team_control::link_control_mask, 5);  // itself and player 2
    mem_write32(record(0, link_player_record::frame), 1000);
    mem_write32(timer_state::game_clock, 1300);  // 300 ahead of the last target
    mem_write32(turn_state_block::game_tick_count, 1000);
    mem_write32(record(1, link_player_record::frame), 1000);  // both acknowledged
    mem_write32(record(2, link_player_record::frame), 1000);
    local_mask = 0x1;
    mem_write32(frame_globals_block::mouse_x, 512 + 100);
    mem_write32(frame_globals_block::mouse_y, 512 - 100);
    mem_write32(record(1, link_player_record::input_mask), 0x20000002u);  // player 1 clicks, not merged
    mem_write8(record(1, link_player_record::character), 'p');
    mem_write8(record(1, link_player_record::mouse_dx), 50);
    mem_write32(record(2, link_player_record::input_mask), 0x4u);
    mem_write8(record(2, link_player_record::mouse_dx), 100);
    mem_write8(record(2, link_player_record::mouse_dy), static_cast<u8>(-100));
    type_input("L");
    exchange();
    EXPECT_EQ(team.count(), 1u);
    EXPECT_EQ(overlay.count(), 1u);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].destination, 0xFFFFFFFFu);
    EXPECT_EQ(sent[0].frame, 1255u);
    EXPECT_EQ(sent[0].mask, 0x5u) << "player 1's input is not merged";
    EXPECT_EQ(sent[0].dx, 127) << "+200 sent as +127";
    EXPECT_EQ(sent[0].dy, -128) << "-200 sent as -128";
    EXPECT_EQ(sent[0].character, 'L') << "one character a frame, the oldest";
    EXPECT_EQ(clock(), 1255u);
    EXPECT_EQ(mem_read32(link_exchange_state::link_clock_clamp_count), 1u);
    EXPECT_EQ(mem_read32(team_control::link_click_player), 2u) << "player 1's button counts for the click";
    EXPECT_EQ(input_queue_text(), "p") << "player 1's character still queued";
    EXPECT_EQ(mem_read8(record(1, link_player_record::character)), 0u);
    EXPECT_EQ(mem_read8(record(2, link_player_record::mouse_dx)), 0u);
    EXPECT_EQ(mem_read32(record(1, link_player_record::input_mask)), 0x20000002u) << "the mask stays";
    EXPECT_EQ(mem_read32(link_exchange_state::link_exchange_count), 1u);
}

TEST_F(exchange_test, a_leader_wait_of_51_ticks_is_set_back_and_one_of_50_is_kept) {
    for (u32 wait : {50u, 51u}) {
        SCOPED_TRACE(wait);
        be_leader();
        sent.clear();
        mem_write32(timer_state::game_clock, 1999);  // 2000 after the first receive step
        mem_write32(turn_state_block::game_tick_count, 1990);
        mem_write32(record(0, link_player_record::frame), 2000);
        mem_write32(record(1, link_player_record::frame), 1990);
        mem_write32(record(2, link_player_record::frame), 1990);
        mem_write32(link_exchange_state::link_resend_count, 0);
        const u32 polls_before = abort_keys.count();
        // The acknowledgements come in after `wait` ticks.
        on_receive = [wait] {
            if (clock() >= 2000 + wait) {
                mem_write32(record(1, link_player_record::frame), 2000);
                mem_write32(record(2, link_player_record::frame), 2000);
            }
        };
        exchange();
        EXPECT_EQ(sent.back().frame, wait == 50 ? 2050u : 2000u);
        // Repeats at ticks 2010, 2020, ... while waiting, to every machine.
        EXPECT_EQ(mem_read32(link_exchange_state::link_resend_count), wait == 50 ? 4u : 5u);
        for (const auto& s : sent) EXPECT_EQ(s.destination, 0xFFFFFFFFu);
        EXPECT_EQ(abort_keys.count() - polls_before, wait - 1) << "the abort keys polled on every pass";
        EXPECT_EQ(timeout_reset.count(), wait == 50 ? 1u : 2u);
    }
}

TEST_F(exchange_test, a_follower_runs_to_the_leaders_target_and_repeats_its_record_while_waiting) {
    be_follower(2);
    mem_write32(turn_state_block::game_tick_count, 50);
    mem_write32(timer_state::game_clock, 100);
    mem_write32(record(0, link_player_record::frame), 50);
    mem_write32(record(2, link_player_record::frame), 50);
    mem_write32(link_settings::link_resend_interval, 0);  // a repeat on every pass
    local_mask = 0x40000100u;
    mem_write32(frame_globals_block::mouse_x, 512 + 300);
    type_input("f");
    int passes = 0;
    on_receive = [&] {
        if (++passes == 3) mem_write32(record(2, link_player_record::frame), 57);
    };
    exchange();
    EXPECT_EQ(clock(), 57u);
    EXPECT_EQ(mem_read32(record(0, link_player_record::frame)), 57u);
    ASSERT_EQ(sent.size(), 3u);  // two repeats, then the answer
    for (size_t i = 0; i + 1 < sent.size(); ++i) {
        EXPECT_EQ(sent[i].frame, 50u) << "a repeat still acknowledges the previous target";
        EXPECT_EQ(sent[i].destination, 2u);
    }
    EXPECT_EQ(sent.back().destination, 2u);
    EXPECT_EQ(sent.back().frame, 57u);
    EXPECT_EQ(sent.back().mask, 0x40000100u);
    EXPECT_EQ(sent.back().dx, 127);
    EXPECT_EQ(sent.back().character, 'f');
    EXPECT_EQ(mem_read32(link_exchange_state::link_resend_count), 2u);
    EXPECT_EQ(mem_read32(link_exchange_state::link_exchange_count), 1u);
}

TEST_F(exchange_test, while_the_overlay_edits_its_line_records_carry_no_character) {
    be_follower(1);
    mem_write32(link_overlay_state::state, link_overlay_state::state_typing);
    mem_write32(record(1, link_player_record::frame), 5);
    type_input("q");
    exchange();
    EXPECT_EQ(sent.back().character, 0u);
    EXPECT_EQ(input_queue_text(), "q");
}

TEST_F(exchange_test, a_leader_record_behind_the_tick_count_aborts_with_the_out_of_step_message) {
    be_follower(1);
    write_guest_string(link_exchange_state::out_of_step_message, "Out of step");
    mem_write32(turn_state_block::game_tick_count, 40);
    mem_write32(record(1, link_player_record::frame), 39);
    EXPECT_EQ(run_until_exit(krnx::link_exchange_tick), 1u);
    EXPECT_EQ(abort.count(), 1u);
    EXPECT_EQ(read_guest_string(link_abort_message::first), "Out of step");
    EXPECT_EQ(team.count(), 0u);
}

// A leader steps at most 255 ticks at a time, so a record further ahead
// can only be damaged or foreign: the follower stops out of step rather
// than run the game up to it. 255 ahead is a step it takes.
TEST_F(exchange_test, a_leader_frame_more_than_255_ahead_aborts_and_one_255_ahead_is_taken) {
    write_guest_string(link_exchange_state::out_of_step_message, "Out of step");
    for (const u32 ahead : {255u, 256u, 0x80000000u}) {
        SCOPED_TRACE(ahead);
        be_follower(1);
        mem_write32(turn_state_block::game_tick_count, 40);
        mem_write32(timer_state::game_clock, 40);
        mem_write32(record(0, link_player_record::frame), 40);
        mem_write32(record(1, link_player_record::frame), 40 + ahead);
        const u32 aborts = abort.count();
        if (ahead == 255) {
            exchange();
            EXPECT_EQ(clock(), 40u + 255);
            EXPECT_EQ(mem_read32(record(0, link_player_record::frame)), 40u + 255);
            EXPECT_EQ(abort.count(), aborts);
        } else {
            EXPECT_EQ(run_until_exit(krnx::link_exchange_tick), 1u);
            EXPECT_EQ(abort.count(), aborts + 1);
            EXPECT_EQ(mem_read32(record(0, link_player_record::frame)), 40u) << "nothing answers the damaged frame";
            EXPECT_LT(clock(), 40u + 255) << "the clock is not moved to it";
            EXPECT_EQ(read_guest_string(link_abort_message::first), "Out of step");
        }
    }
}

TEST_F(exchange_test, the_acknowledged_frame_is_the_lowest_of_the_others) {
    mem_write32(record(0, link_player_record::frame), 1);
    mem_write32(record(1, link_player_record::frame), 0x90000000u);
    mem_write32(record(2, link_player_record::frame), 0x7FFFFFFFu);
    ASSERT_TRUE(call_guest(krnx::poll_acknowledged_frame));
    EXPECT_EQ(regs.eax, 0x7FFFFFFFu);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(receive.count(), 1u);
    mem_write32(link_play::link_player_count, 1);
    ASSERT_TRUE(call_guest(krnx::poll_acknowledged_frame));
    EXPECT_EQ(regs.eax, 0xFFFFFFFFu);
}

// Link play on as a follower of `players` machines over the stand-in IPX
// driver, player 1 leading: the buffers opened for real (the player
// addresses written first).
void open_ipx_follower(u32 players, u32 resend_interval) {
    mem_write32(link_settings::ipx_socket_number, 0x4545);
    mem_write32(link_play::link_player_count, 1);
    ASSERT_TRUE(call_guest(krnx::ipx_alloc_buffers));
    mem_write32(link_play::link_play_on, 1);
    mem_write32(link_play::link_player_count, players);
    mem_write32(link_play::leader_index, 1);
    mem_write32(link_settings::link_resend_interval, resend_interval);
}

// A follower over the stand-in IPX driver whose leader stays silent for 20
// game ticks: nothing stood in but the driver, the game's own timer handler
// moving the game clock from the time slice on the fake clock. Each reading
// of the clock (two a time slice) moves it on by read_us: a slice of the
// wait's polling, 4000 loop passes, then takes 20 us, some three times what
// it takes natively. The time slice is to pass most of the wait asleep
// rather than spinning.
class follower_wait_test : public timed_game_fixture {
protected:
    void SetUp() override {
        timed_game_fixture::SetUp();
        dpmi_memory_init();
        ASSERT_TRUE(call_guest(krnx::install_timer));
        restart_time_slice_clocks();  // the first interrupt at the game's rate
        driver.own_address = self;
        for (u32 i = 0; i < 10; ++i) {
            mem_write8(player_address_table::at(0) + i, self[i]);
            mem_write8(player_address_table::at(1) + i, leader[i]);
        }
        ASSERT_NO_FATAL_FAILURE(open_ipx_follower(2, resend_interval));
    }
    void TearDown() override {
        fake_clock_read_step = 0;
        timed_game_fixture::TearDown();
    }
    static constexpr ipx_address self{0, 0, 0, 1, 0x02, 0x60, 0x8c, 0x11, 0x22, 0x33};
    static constexpr ipx_address leader{0, 0, 0, 1, 0x02, 0x60, 0x8c, 0x44, 0x55, 0x66};
    static constexpr u32 resend_interval = 10;
    ipx_driver_model driver;
};

TEST_F(follower_wait_test, a_follower_waiting_for_a_silent_leader_passes_the_wait_asleep) {
    constexpr u64 read_us = 10;
    constexpr u32 answer_after_repeats = 2;  // 20 game ticks
    constexpr u32 target = 57;
    u32 repeats = 0;
    // The leader answers the follower's second repeat with its first target.
    driver.on_send = [&](const ipx_sent_packet& p) {
        if (p.record()[0] != 0 || ++repeats != answer_after_repeats) return;
        ASSERT_TRUE(driver.deliver(leader, {target, 0, 0, 0, 0x04, 0, 0, 0, 3, static_cast<u8>(-3), 'L', 0, 0}));
    };
    regs.if_ = 1;
    cycle_budget = cycles_per_slice;
    fake_clock_read_step = read_us;
    const u64 start = fake_clock_now;
    const u32 sleeps = fake_clock_sleeps;
    const u64 slept = fake_clock_slept_us;
    ASSERT_TRUE(call_guest(krnx::link_exchange_tick));
    const u64 waited = fake_clock_now - start;
    fake_clock_read_step = 0;

    // The wait ended on the leader's record and was answered.
    EXPECT_EQ(mem_read32(link_exchange_state::link_resend_count), answer_after_repeats);
    EXPECT_EQ(mem_read32(link_exchange_state::link_exchange_count), 1u);
    EXPECT_EQ(clock(), target);
    ASSERT_EQ(driver.sent.size(), answer_after_repeats + 1);
    EXPECT_EQ(driver.sent.back().record()[0], target) << "the answer acknowledges the target";
    // The game clock ran on the timer interrupts: 20 ticks of 1/50.078 s.
    EXPECT_NEAR(static_cast<double>(waited), 20 * 1e6 / 50.078, 15000);
    // Asleep for most of it; a spinning wait never sleeps.
    const double asleep = static_cast<double>(fake_clock_slept_us - slept) / static_cast<double>(waited);
    EXPECT_GE(asleep, 0.5);
    EXPECT_GE(fake_clock_sleeps - sleeps, 40u);
}

// A follower of three machines over the stand-in IPX driver, repeating its
// record on every pass of its wait (resend interval 0), and on each repeat
// 0 to 3 random packets arrive: from the leader with frames around the tick
// count (stale, equal or newer) or now and then far ahead, from the other
// follower, from strangers (fixed seeds, 100 exchanges each). Every exchange
// ends on the newest leader frame above the tick count and is answered with
// it; stale frames are dropped by the receive step and never end the game;
// only link state, the driver's buffers and the stack are written.
class follower_noise_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        dpmi_memory_init();
        driver.own_address = address_of(0);
        for (u32 n = 0; n < 3; ++n)
            for (u32 i = 0; i < 10; ++i) mem_write8(player_address_table::at(n) + i, address_of(n)[i]);
        ASSERT_NO_FATAL_FAILURE(open_ipx_follower(3, 0));
        for (u32 a : {timer_state::game_clock, turn_state_block::game_tick_count, record(0, link_player_record::frame),
                      record(1, link_player_record::frame), record(2, link_player_record::frame)})
            mem_write32(a, 1000);
    }
    static ipx_address address_of(u32 n) { return {0, 0, 0, 7, 0x02, 0x60, 0x8c, 0, 0, static_cast<u8>(0x10 + n)}; }
    message_doubles messages;
    ipx_driver_model driver;
};

TEST_F(follower_noise_test, random_packets_end_each_wait_on_the_newest_leader_frame_and_nothing_else) {
    const u32 block = (mem_read32(ipx_buffers::dos_block) & 0xFFFF) * 16;
    for (u32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        u32 newest = mem_read32(record(1, link_player_record::frame));  // the newest leader frame delivered
        u32 strangers = 0;
        driver.on_send = [&](const ipx_sent_packet&) {
            for (u32 n = random() % 4; n > 0 && !driver.listening.empty(); --n) {
                link_record_bytes r{};
                for (auto& byte : r) byte = static_cast<u8>(random());
                r[7] &= 0x7F;  // play records
                const u32 tick = mem_read32(turn_state_block::game_tick_count);
                const u32 kind = random() % 8;
                u32 frame = tick + random() % 11 - 5;
                // Now and then a frame far ahead: from the leader at most a
                // step of 255 (further ahead it stops the game out of step).
                if (random() % 40 == 0) frame = tick + random() % (kind < 4 ? 0x1000000 : 256);
                for (u32 i = 0; i < 4; ++i) r[i] = static_cast<u8>(frame >> 8 * i);
                ipx_address from = address_of(1);
                if (kind < 2) {
                    from = address_of(2);
                } else if (kind < 4) {
                    from = address_of(3 + random() % 5);
                    ++strangers;
                } else if (frame > newest) {
                    newest = frame;
                }
                ASSERT_TRUE(driver.deliver(from, r));
            }
        };
        guest_memory_snapshot snapshot;
        for (u32 e = 0; e < 100; ++e) {
            SCOPED_TRACE(e);
            const u32 tick = mem_read32(turn_state_block::game_tick_count);
            const u32 sends = static_cast<u32>(driver.sent.size());
            ASSERT_TRUE(call_guest(krnx::link_exchange_tick));
            const u32 target = clock();
            EXPECT_GT(target, tick);
            EXPECT_EQ(mem_read32(record(1, link_player_record::frame)), target);
            EXPECT_EQ(mem_read32(record(0, link_player_record::frame)), target);
            ASSERT_GT(driver.sent.size(), sends);
            EXPECT_EQ(driver.sent.back().record()[0], static_cast<u8>(target)) << "the answer acknowledges it";
            for (u32 i = 0; i < 10; ++i)
                EXPECT_EQ(driver.sent.back().buffer[ipx_packet_buffer::destination_network + i], address_of(1)[i]);
            // The main loop runs the batch up to the target.
            mem_write32(turn_state_block::game_tick_count, target);
        }
        EXPECT_EQ(mem_read32(record(1, link_player_record::frame)), newest);
        EXPECT_GT(strangers, 0u);
        EXPECT_EQ(messages.exit.count(), 0u);
        EXPECT_EQ(snapshot.writes_outside({{link_player_record::first, 13 * 16},
                                           {block, ipx_buffers::block_size},
                                           {program_.initial_esp - 0x400, 0x400},
                                           {timer_state::game_clock, 4},
                                           {turn_state_block::game_tick_count, 4},
                                           {link_exchange_state::link_resend_count, 8},
                                           {link_timeout::link_timed_out, 8}}),
                  "");
    }
}

}  // namespace
