// The session start: IPX machines through the stand-in driver with a
// scripted peer, the countdown, the key that cuts it short, and the serial
// ids, their clash and the seed.
#include <functional>
#include <vector>

#include "game/link/entries.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/link/link_settings.h"
#include "game/link/session_messages.h"
#include "game/system/timer_state.h"
#include "runtime/entries.h"
#include "tests/game/link/ipx_driver_model.h"
#include "tests/support/runtime_doubles.h"

namespace {

// Time here is guest memory that the flush double moves by one tick per pass, so the tests run
// without waiting for real seconds.
u32 clock() { return mem_read32(timer_state::game_clock); }
u32 record(u32 n, u32 field) { return link_player_record::at(n) + field; }

// Runs the real session start over doubles for its surroundings. The start loops until its
// countdown ends, and the flush double, called once per pass, is what makes the clock advance;
// without it the loop would see no time go by.
class session_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        dpmi_memory_init();
        mem_write32(link_settings::link_start_delay, 10);
    }
    // Picks the status lines out of everything printed, as pairs of machine count and countdown:
    // (1, 9) is one machine with nine to go.
    std::vector<std::pair<u32, u32>> status_lines() const {
        std::vector<std::pair<u32, u32>> lines;
        for (const auto& c : messages.printf.calls())
            if (c.arguments[0] == session_messages::status_line) lines.emplace_back(c.arguments[1], c.arguments[2]);
        return lines;
    }
    // Optional script for a test, run by the flush double after the tick has been added. It may
    // stay empty, since the double tests it before calling.
    std::function<void()> each_pass;
    u32 key_at_countdown = 0;  // a key press once the status shows this countdown
    // Source of the game's random draws. Each reading adds one, so the first draw sees 1234 and a
    // second sees 1235, which lets tests work out the ids in advance.
    u32 hundredths = 1234;
    message_doubles messages;
    // Clears the records for real as well as counting the calls, because tests look at the record
    // contents after the session.
    recording_double reset{krnx::reset_link_players, 0, [](const recorded_call&) {
                               for (u32 i = 0; i < 208; ++i) mem_write8(link_player_record::first + i, 0);
                           }};
    // The fixed 10 reappears as byte 9 of each announcement sent.
    recording_double checksum{krnx::checksum_settings_file, 0, [](const recorded_call&) { regs.eax = 10; }};
    recording_double time_of_day{krnx::time_of_day_hundredths, 0,
                                 [this](const recorded_call&) { regs.eax = hundredths++; }};
    recording_double print_player{krnx::print_link_player};
    recording_double compare{krnx::compare_settings_checksums};
    bool key_waiting = false;
    // Reports a key for as long as key_waiting is set; reading it through getch clears the flag,
    // so one press is seen as one key.
    recording_double kbhit{rt_kbhit, 0, [this](const recorded_call&) { regs.eax = key_waiting ? 1 : 0; }};
    recording_double getch{rt_getch, 0, [this](const recorded_call&) { key_waiting = false, regs.eax = 'k'; }};
    // One pass of the loop lets one game tick pass.
    recording_double flush{rt_fflush, 0, [this](const recorded_call&) {
                               mem_write32(timer_state::game_clock, clock() + 1);
                               if (each_pass) each_pass();
                           }};
};

const ipx_address self{0, 0, 0, 1, 0, 0, 0, 0, 0, 5};
const ipx_address peer{0, 0, 0, 1, 0, 0, 0, 0, 0, 9};  // higher: leads

TEST_F(session_test, two_ipx_machines_count_down_together_and_agree_on_leader_and_seed) {
    ipx_driver_model driver;
    driver.own_address = self;
    // The session start is called directly here, so the test itself provides this machine's
    // address, the count of one and the packet buffers.
    for (u32 i = 0; i < 10; ++i) mem_write8(player_address_table::at(0) + i, self[i]);
    mem_write32(link_play::link_player_count, 1);
    ASSERT_TRUE(call_guest(krnx::ipx_alloc_buffers));
    // The peer answers each of our announcements with its own, same countdown.
    size_t answered = 0;
    each_pass = [&] {
        // The index lives outside the lambda, so each packet sent gets exactly one answer, however
        // many went out since the last pass.
        while (answered < driver.sent.size()) {
            // A copy of our own record, so the peer agrees with our countdown and settings
            // checksum; only the first four bytes are replaced.
            link_record_bytes r = driver.sent[answered++].record();
            r[0] = 0x11, r[1] = 0x22, r[2] = 0x33, r[3] = 0x44;  // the peer's random number
            driver.deliver(peer, r);
        }
    };
    ASSERT_TRUE(call_guest(krnx::start_ipx_session));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    const auto lines = status_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), std::make_pair(1u, 9u)) << "one second off at once";
    EXPECT_EQ(lines.back(), std::make_pair(2u, 0u));
    EXPECT_EQ(mem_read32(link_play::link_player_count), 2u);
    // The addresses differ only in the last byte, and 9 beats 5, so the peer at index 1 leads and
    // our own flag stays 0.
    EXPECT_EQ(mem_read32(link_play::leader_index), 1u);
    EXPECT_EQ(mem_read32(link_play::leader_flag), 0u);
    // The leader's random number becomes the seed: its bytes 11 22 33 44 read as a little-endian
    // word.
    EXPECT_EQ(mem_read32(link_play::link_session_seed), 0x44332211u);
    // One tick per pass and 50 ticks per second give 9 x 50 = 450. With a packet every 10 ticks
    // that is about 45 broadcasts, hence the lower bound of 40 below.
    EXPECT_NEAR(static_cast<double>(clock()), 450.0, 60.0) << "about nine seconds";
    // Broadcasts every 10 ticks, the first at tick 10, all with the marker.
    ASSERT_GE(driver.sent.size(), 40u);
    for (const auto& p : driver.sent) {
        EXPECT_EQ(p.buffer[52], 0xFF);
        EXPECT_EQ(p.record()[4] | p.record()[5] << 8 | p.record()[6] << 16 | p.record()[7] << 24,
                  link_player_record::announce_marker);
        EXPECT_EQ(p.record()[9], 10) << "the settings checksum";
        // The product is taken modulo 2^32. The top byte is widened to u32 before the shift so
        // that a value of 0x80 or more does not land in the sign bit of an int.
        EXPECT_EQ(p.record()[0] | p.record()[1] << 8 | p.record()[2] << 16 | static_cast<u32>(p.record()[3]) << 24,
                  1234u * 0xB731137Bu);
    }
    // One line for each of the two machines and a further one for the leader.
    EXPECT_EQ(print_player.count(), 3u);
    EXPECT_EQ(print_player.calls().back().registers.eax, 1u) << "the leader's line last";
    EXPECT_EQ(compare.count(), 1u);
    EXPECT_EQ(reset.count(), 2u);
    // The peer's random number 0x44332211 arrived in this word, so a record left uncleared would
    // start play with it as a frame number.
    EXPECT_EQ(mem_read32(record(1, link_player_record::frame)), 0u) << "records cleared at the end";
}

TEST_F(session_test, a_start_delay_of_0_sends_nothing_and_still_orders_and_compares) {
    // Replaces the delay of 10 from SetUp, so the countdown has nothing to count and no
    // announcement is due.
    mem_write32(link_settings::link_start_delay, 0);
    recording_double send(krnx::ipx_send_packet, 16);
    recording_double order(krnx::order_players_by_address);
    ASSERT_TRUE(call_guest(krnx::start_ipx_session));
    EXPECT_EQ(send.count(), 0u);
    EXPECT_TRUE(status_lines().empty());
    EXPECT_EQ(mem_read32(link_play::link_player_count), 1u);
    EXPECT_EQ(order.count(), 1u);
    EXPECT_EQ(compare.count(), 1u);
}

TEST_F(session_test, a_key_at_5_cuts_the_countdown_to_1_and_a_lower_countdown_heard_is_adopted) {
    recording_double send(krnx::ipx_send_packet, 16);
    recording_double order(krnx::order_players_by_address);
    recording_double receive(krnx::ipx_receive_announcements);
    each_pass = [&] {
        const auto lines = status_lines();
        // The getch count limits this to a single press; without it the key would be pressed again
        // on later passes while 5 is still the last line shown.
        if (!lines.empty() && lines.back().second == 5 && getch.count() == 0) key_waiting = true;
    };
    ASSERT_TRUE(call_guest(krnx::start_ipx_session));
    const auto lines = status_lines();
    std::vector<u32> shown;
    for (const auto& l : lines) shown.push_back(l.second);
    // The key is seen while 5 is on show, so 4, 3 and 2 are skipped and the countdown goes on from
    // 1.
    EXPECT_EQ(shown, (std::vector<u32>{9, 8, 7, 6, 5, 1, 0}));

    // A peer heard with countdown 4 while we show 9.
    message_doubles fresh;
    // Drops the key script, so only the countdown that is heard can shorten the second run.
    each_pass = {};
    // Stands for a peer already in record 1. An announcement carries its countdown in the mouse_dx
    // byte, and 4 is written only while that byte is zero, as it is after the records are cleared.
    recording_double hear(krnx::ipx_receive_announcements, 0, [](const recorded_call&) {
        mem_write32(link_play::link_player_count, 2);
        if (mem_read8(record(1, link_player_record::mouse_dx)) == 0)
            mem_write8(record(1, link_player_record::mouse_dx), 4);
        regs.eax = 2;
    });
    ASSERT_TRUE(call_guest(krnx::start_ipx_session));
    std::vector<u32> adopted;
    for (const auto& c : fresh.printf.calls())
        if (c.arguments[0] == session_messages::status_line) adopted.push_back(c.arguments[2]);
    ASSERT_GE(adopted.size(), 2u);
    EXPECT_EQ(adopted[0], 4u) << "adopted on the first pass that heard it";
}

TEST_F(session_test, serial_machines_lead_by_the_higher_id_and_share_the_seed_of_both_ids) {
    // Our id: 1234 x 123 mod 256 = 0x8E... computed as the game does.
    const u32 our_id = (1234u * 123) & 0xFF;
    // With hundredths at 1234 our id is 151782 mod 256 = 230, so the other machine has 225 and we
    // lead, or 235 and it leads.
    struct {
        u32 other_id;
        u32 leader;
    } const cases[] = {{our_id - 5, 0}, {our_id + 5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other_id);
        // The first case has already used up a reading. Without the reset the second would draw
        // from 1235 and get id 97, and the expected leader would no longer hold.
        hundredths = 1234;
        recording_double send(krnx::serial_send_packet);
        // Over the serial line the frame word of an announcement carries the sender's id; EAX = 1
        // reports that one was heard.
        recording_double hear(krnx::serial_receive_announcements, 0, [&](const recorded_call&) {
            mem_write32(record(1, link_player_record::frame), c.other_id);
            mem_write8(record(1, link_player_record::mouse_dx), 3);  // the other machine shows 3
            regs.eax = 1;
        });
        ASSERT_TRUE(call_guest(krnx::start_serial_session));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(mem_read32(link_play::link_player_count), 2u);
        EXPECT_EQ(mem_read32(link_play::leader_index), c.leader);
        EXPECT_EQ(mem_read32(link_play::leader_flag), c.leader == 0 ? 1u : 0u);
        // With two machines the order is either kept or swapped, and a swap is its own inverse, so
        // entry 0 of both tables equals the leader's index.
        EXPECT_EQ(mem_read32(link_play::order_at(0)), c.leader);
        EXPECT_EQ(mem_read32(link_play::position_at(0)), c.leader);
        // A product does not depend on the order of its factors, so both machines reach the same
        // seed without either sending it.
        EXPECT_EQ(mem_read32(link_play::link_session_seed), our_id * c.other_id * 0xB731137Bu);
        EXPECT_EQ(mem_read32(link_play::serial_session_ids + 4), c.other_id);
        ASSERT_GE(send.count(), 1u);
        EXPECT_EQ(send.calls()[0].registers.eax, link_player_record::first);
    }
}

TEST_F(session_test, a_serial_id_clash_draws_a_new_id_and_a_silent_line_leaves_one_machine) {
    const u32 first_id = (1234u * 123) & 0xFF;
    u32 heard = 0;
    recording_double send(krnx::serial_send_packet);
    recording_double hear(krnx::serial_receive_announcements, 0, [&](const recorded_call&) {
        // The other machine announces our first id once.
        regs.eax = heard++ == 0 ? 1 : 0;
        if (regs.eax) mem_write32(record(1, link_player_record::frame), first_id);
    });
    ASSERT_TRUE(call_guest(krnx::start_serial_session));
    // The first draw gives 230, which the other machine also announces; the second, from 1235,
    // gives 97.
    EXPECT_EQ(time_of_day.count(), 2u) << "a new id drawn";
    EXPECT_EQ(mem_read32(link_play::serial_session_ids), (1235u * 123) & 0xFF);
    EXPECT_EQ(mem_read32(link_play::link_player_count), 1u) << "never counted";
    EXPECT_EQ(mem_read32(link_play::link_session_seed), ((1235u * 123) & 0xFF) * first_id * 0xB731137Bu)
        << "the clashing id stays in record 1";

    // Ids equal at the end: the message and one machine.
    message_doubles fresh;
    // The next reading is 1236, which gives id 220. Planting the same id as the other machine's
    // makes the two equal at the end although nothing is heard in this run.
    mem_write32(link_play::serial_session_ids + 4, (1236u * 123) & 0xFF);
    // The double answers only when the counter is 0, so starting at 1 keeps the line silent.
    heard = 1;
    ASSERT_TRUE(call_guest(krnx::start_serial_session));
    bool equal_message = false;
    for (const auto& c : fresh.printf.calls()) equal_message |= c.arguments[0] == session_messages::ids_equal;
    EXPECT_TRUE(equal_message);
    EXPECT_EQ(mem_read32(link_play::link_player_count), 1u);
}

}  // namespace
