// The serial command string: plain characters and escapes sent and shown,
// the timed pause and the pause until a key, the bytes that came back.
#include <deque>
#include <string>
#include <vector>

#include "game/link/entries.h"
#include "game/link/link_settings.h"
#include "game/link/link_setup_messages.h"
#include "game/link/serial_command_messages.h"
#include "game/system/timer_state.h"
#include "runtime/entries.h"
#include "tests/support/runtime_doubles.h"

namespace {

namespace msg = serial_command_messages;

// Runs send_serial_commands on a string in guest memory while doubles take the place of the serial
// port, the keyboard, the flush and printf. The flush double is the clock of these tests: each
// flush moves game_clock on by one tick and may make a key appear, and without it a pause would
// never end. Bytes in received are handed out by the read double, and the order of the recorded
// prints shows what the user would see and when.
class serial_commands_test : public game_fixture {
protected:
    void set_string(const std::string& s) {
        // Runs one step past the last character to write the terminating zero.
        for (size_t i = 0; i <= s.size(); ++i)
            mem_write8(link_settings::serial_command_string + static_cast<u32>(i), i < s.size() ? s[i] : 0);
    }
    void run() {
        ASSERT_TRUE(call_guest(krnx::send_serial_commands));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    std::string sent_bytes() const {
        std::string s;
        // The byte to send is in the low eight bits of eax.
        for (const auto& c : write.calls()) s += static_cast<char>(c.registers.eax & 0xFF);
        return s;
    }
    // The printed formats, with the argument of the one-character ones.
    std::vector<std::pair<u32, u32>> printed() const {
        std::vector<std::pair<u32, u32>> p;
        // The second word is recorded for every format, but it has a meaning just for formats that
        // take an argument.
        for (const auto& c : messages.printf.calls()) p.emplace_back(c.arguments[0], c.arguments[1]);
        return p;
    }
    int key_after_passes = -1;  // a key waits once this many flushes have passed
    std::deque<u32> received;
    message_doubles messages;
    recording_double write{krnx::serial_write, 0, [](const recorded_call&) { regs.eax = 0; }};
    recording_double read{krnx::serial_read, 0, [this](const recorded_call&) {
                              // 0xFFFFFFFF stands for no byte waiting; it differs from every byte
                              // value, so a received 0xFF would not be mistaken for it.
                              regs.eax = received.empty() ? 0xFFFFFFFFu : received.front();
                              if (!received.empty()) received.pop_front();
                          }};
    bool key = false;
    recording_double kbhit{rt_kbhit, 0, [this](const recorded_call&) { regs.eax = key ? 1 : 0; }};
    // Reading the key clears it, which lets a test see whether the key that ended a pause was
    // consumed.
    recording_double getch{rt_getch, 0, [this](const recorded_call&) { key = false, regs.eax = 13; }};
    recording_double flush{rt_fflush, 0, [this](const recorded_call&) {
                               mem_write32(timer_state::game_clock, mem_read32(timer_state::game_clock) + 1);
                               if (key_after_passes >= 0 && static_cast<int>(flush.count()) >= key_after_passes)
                                   key = true, key_after_passes = -1;
                           }};
};

TEST_F(serial_commands_test, an_empty_string_sends_and_prints_nothing) {
    // A key is waiting, yet kbhit must not be called at all: the empty string ends the routine
    // before any polling.
    key = true;
    set_string("");
    run();
    EXPECT_EQ(write.count() + messages.printf.count() + kbhit.count(), 0u);
}

TEST_F(serial_commands_test, plain_characters_and_escapes_are_sent_and_shown_each_in_its_way) {
    // After C++ unescaping the guest sees ATS0\E1\R\\\N\.\X.
    set_string("ATS0\\E1\\R\\\\\\N\\.\\X");
    run();
    EXPECT_EQ(sent_bytes(), std::string("ATS0=1\r\\\n"));
    const std::vector<std::pair<u32, u32>> expected = {
        {msg::character, 'A'},
        {msg::character, 'T'},
        {msg::character, 'S'},
        {msg::character, '0'},
        {msg::equals, 0},
        {msg::character, '1'},
        {msg::carriage_return, 0},
        {msg::backslash, 0},
        {msg::line_feed, 0},
        {msg::full_stop, 0},
        {link_setup_messages::line_end, 0},
    };
    auto p = printed();
    // Formats without an argument were recorded with whatever word came next, so it is set to 0
    // before the comparison.
    for (auto& e : p)
        if (e.first != msg::character) e.second = 0;
    EXPECT_EQ(p, expected);
}

TEST_F(serial_commands_test, a_timed_pause_counts_whole_seconds_down_and_a_key_ends_it_at_once) {
    set_string("\\3");
    received = {'O', 'K'};
    run();
    // Repeats are folded, because the same second may be printed on many passes; what matters is
    // the order 3, 2, 1, 0.
    std::vector<u32> seconds;
    for (const auto& [format, argument] : printed())
        if (format == msg::seconds_left && (seconds.empty() || seconds.back() != argument)) seconds.push_back(argument);
    EXPECT_EQ(seconds, (std::vector<u32>{3, 2, 1, 0}));
    // One flush is one tick, so three seconds are 150 ticks, 50 to the second.
    EXPECT_EQ(flush.count(), 150u) << "150 game ticks";
    const auto p = printed();
    // Guards the indexing from the end below, which would run before the start of a shorter list.
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p[p.size() - 3], std::make_pair(msg::character, u32{'O'}));
    EXPECT_EQ(p[p.size() - 2], std::make_pair(msg::character, u32{'K'}));

    // A new set of doubles, so that the prints of the second run are kept apart from those of the
    // first.
    message_doubles fresh;
    set_string("\\9");
    key_after_passes = 5;
    run();
    std::vector<u32> last;
    for (const auto& c : fresh.printf.calls())
        if (c.arguments[0] == msg::seconds_left) last.push_back(c.arguments[1]);
    ASSERT_FALSE(last.empty());
    // A pause cut short by a key still shows 0 as its last value.
    EXPECT_EQ(last.back(), 0u);
    EXPECT_LT(last.size(), 10u);
}

TEST_F(serial_commands_test, a_key_pause_spins_until_a_key_then_shows_what_came_back) {
    // \0 has no time limit, so the scripted key is what ends this pause.
    set_string("X\\0");
    received = {'!'};
    key_after_passes = 6;
    run();
    std::string spun;
    for (const auto& [format, argument] : printed())
        if (format == msg::spinner) spun += static_cast<char>(argument);
    // Four characters make one turn, so six passes give a full turn and the first two again.
    EXPECT_EQ(spun, "|/-\\|/");
    const auto p = printed();
    EXPECT_EQ(p[p.size() - 2], std::make_pair(msg::character, u32{'!'}));
    // One read returns the byte and the second finds nothing, which ends the reading.
    EXPECT_EQ(read.count(), 2u) << "read only after the key";
    EXPECT_FALSE(key) << "the key that ended the pause is discarded";
}

TEST_F(serial_commands_test, a_single_backslash_at_the_end_is_dropped) {
    set_string("A\\");
    run();
    EXPECT_EQ(sent_bytes(), "A");
    // The two prints are the letter A and the line end; the lone backslash adds none.
    EXPECT_EQ(messages.printf.count(), 2u);
}

}  // namespace
