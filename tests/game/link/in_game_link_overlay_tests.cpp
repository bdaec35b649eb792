// The in-game link overlay: the state machine driven by held keys and typed
// characters, the strip, the 44 bytes sent and their reassembly on the
// sender's and the addressee's machines.
#include <string>
#include <vector>

#include "game/link/entries.h"
#include "game/link/link_overlay_state.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/main/creature_record.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/startup_files.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/system/entries.h"
#include "game/system/key_queues.h"
#include "game/system/timer_state.h"
#include "game/turn/entries.h"
#include "tests/support/game_fixture.h"

namespace {

namespace ov = link_overlay_state;

void write_text(u32 address, const std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) mem_write8(address + static_cast<u32>(i), static_cast<u8>(s[i]));
}
std::string read_bytes(u32 address, u32 n) {
    std::string s;
    for (u32 i = 0; i < n; ++i) s += static_cast<char>(mem_read8(address + i));
    return s;
}
const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,!?:;()%*-+=/'";

class overlay_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        write_text(ov::allowed_characters, allowed + std::string(53 - allowed.size(), '\0'));
        write_text(ov::prompt_line, "TO WHICH TEAM? 1 TO N (N=?), A = ALL     ");
        write_text(ov::input_line, std::string(8, ' ') + ">" + std::string(32, ' '));
        write_text(team_names::at(0), "REDS    ");
        write_text(team_names::at(1), "BLUES   ");
        write_text(team_names::at(2), "GREENS  ");
        // Team 0 is played here (position 0), teams 1-3 on the machine at position 1.
        mem_write32(link_play::leader_index, 0);
        mem_write32(link_play::position_at(0), 0);
        mem_write16(link_player_record::at(0) + link_player_record::team_owners, 0x1110);
        mem_write32(chosen_teams::chosen_team_count, 2);
        mem_write32(turn_state_block::current_creature, 2);  // team 0's turn
        mem_write32(turn_state_block::turn_countdown, 500);
        mem_write32(turn_state_block::controls_enabled, 1);
        mem_write32(ov::send_position, 44);
        mem_write32(turn_state_block::game_tick_count, 1000);
        // Glyphs: code c's glyph is filled with c.
        for (u32 c = 32; c < 92; ++c)
            for (u32 row = 0; row < 8; ++row)
                for (u32 x = 0; x < 8; ++x)
                    mem_write8(font_8x8::first - 256 + 8 * c + 480 * row + x, static_cast<u8>(c));
    }
    void hold(u32 scancode, bool down = true) { mem_write8(key_state_snapshot::at(scancode), down ? 1 : 0); }
    void type(const std::string& s) {
        for (char c : s) {
            regs.eax = static_cast<u8>(c);
            ASSERT_TRUE(call_guest(krnx::put_input_key));
        }
    }
    void frame() {
        ASSERT_TRUE(call_guest(krnx::run_link_overlay));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    static u32 state() { return mem_read32(ov::state); }
    // Opens the overlay and addresses team 1.
    void open_to_team_1() {
        hold(0x14);
        frame();
        hold(0x14, false);
        EXPECT_EQ(state(), 10u);
        frame();
        EXPECT_EQ(state(), 20u);
        hold(0x03);  // key 2: team 1
        frame();
        hold(0x03, false);
        EXPECT_EQ(state(), 30u);
        frame();
        EXPECT_EQ(state(), 40u);
    }
    std::string line() { return read_bytes(ov::input_line, 40); }
    u32 held_mask = 0;
    recording_double clear{krnx::clear_key_table};
    recording_double mask{krnx::input_mask_from_keys, 0, [this](const recorded_call&) { regs.eax = held_mask; }};
    recording_double show{krnx::show_message};
    recording_double post{krnx::post_message};
};

TEST_F(overlay_test, allowed_characters_are_tested_against_the_table) {
    for (int c = 0; c < 256; ++c) {
        regs.eax = 0xABCDEF00u | static_cast<u32>(c);
        ASSERT_TRUE(call_guest(krnx::is_message_char));
        const bool expected = c != 0 && allowed.find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(regs.eax, expected ? 1u : 0u) << c;
        EXPECT_TRUE(preserved({reg_edx}));
    }
}

TEST_F(overlay_test, a_line_is_drawn_whole_a_zero_as_a_blank_and_the_strip_restarts) {
    std::string text = "HI";
    text += '\0';
    text += "THERE";
    text.resize(40, 'Z');
    write_text(0x500000, text);
    mem_write32(ov::strip_pointer, link_overlay::text);
    regs.eax = 0x500000;
    ASSERT_TRUE(call_guest(krnx::draw_link_text));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 1000u);
    EXPECT_EQ(mem_read32(ov::strip_pointer), link_overlay::first);
    EXPECT_EQ(mem_read32(ov::strip_tick), 1000u);
    for (u32 i = 0; i < 40; ++i) {
        const u8 expected = text[i] == 0 ? ' ' : static_cast<u8>(text[i]);
        for (u32 row = 0; row < 8; ++row)
            EXPECT_EQ(mem_read8(link_overlay::text + 640 * row + 8 * i + 7), expected) << i;
    }
}

TEST_F(overlay_test, the_prompt_shows_the_team_count_and_only_other_teams_of_the_match_can_be_addressed) {
    hold(0x14);
    frame();
    EXPECT_EQ(mem_read8(link_overlay::first + 5), 0x80u) << "the whole overlay see-through";
    EXPECT_GE(clear.count(), 1u) << "the snapshot emptied while open";
    hold(0x14, false);
    frame();
    EXPECT_EQ(mem_read8(ov::prompt_line + 22), '2');
    for (u32 key : {0x02u, 0x04u, 0x05u}) {  // own team 0, teams 2 and 3 not in a two-team match
        hold(key);
        frame();
        hold(key, false);
        EXPECT_EQ(state(), 20u) << key;
    }
    hold(0x03);
    hold(0x1e);  // A wins over a digit
    frame();
    EXPECT_EQ(state(), 30u);
    EXPECT_EQ(mem_read32(ov::addressee), 4u);
    frame();
    EXPECT_EQ(line().substr(0, 9), "ALL     >");
}

TEST_F(overlay_test, typing_stops_at_30_characters_erasing_at_column_9_and_shift_changes_six_codes) {
    open_to_team_1();
    EXPECT_EQ(line().substr(0, 9), "BLUES   >");
    hold(0x2a);
    type("12");
    frame();
    frame();
    hold(0x2a, false);
    EXPECT_EQ(line().substr(9, 2), "!2");
    for (int i = 0; i < 40; ++i) {
        type("X");
        frame();
    }
    EXPECT_EQ(mem_read32(ov::cursor), 39u);
    EXPECT_EQ(line().substr(9, 30), "!2" + std::string(28, 'X'));
    for (int i = 0; i < 40; ++i) {
        type("\b");
        frame();
    }
    EXPECT_EQ(mem_read32(ov::cursor), 9u);
    EXPECT_EQ(line().substr(9, 30), std::string(30, ' '));
}

TEST_F(overlay_test, a_sent_message_is_reassembled_and_shown_by_the_addressee_and_noticed_by_the_sender) {
    open_to_team_1();
    type("HELLO\n");
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(state(), 60u);
    held_mask = 0x4000;  // Enter still held: the state waits
    frame();
    EXPECT_EQ(state(), 60u);
    held_mask = 0;
    frame();
    EXPECT_EQ(state(), 80u);
    const std::string out = read_bytes(link_message_out::first, 44);
    std::string expected = "\xF1\xF1";
    for (char c : std::string("REDS    ") + ">HELLO" + std::string(25, ' ')) expected += static_cast<char>(c | 0x80);
    expected += "\x80\x80\x80";
    EXPECT_EQ(out, expected);
    // The notice rises into place and stays about 60 ticks, then the 44
    // bytes leave one a frame.
    mem_write32(timer_state::key_input_queue_read, mem_read32(timer_state::key_input_queue_write));
    const u32 drawn = mem_read32(turn_state_block::game_tick_count);
    while (state() != 0 && mem_read32(turn_state_block::game_tick_count) < drawn + 100) {
        mem_write32(turn_state_block::game_tick_count, mem_read32(turn_state_block::game_tick_count) + 1);
        frame();
    }
    EXPECT_EQ(mem_read32(turn_state_block::game_tick_count), drawn + 60);
    std::string travelled;
    for (int i = 0; i < 50; ++i) {
        if (i > 0) frame();  // the frame that closed the notice sent the first byte
        regs.eax = 0;
        ASSERT_TRUE(call_guest(krnx::get_input_key));
        if ((regs.eax & 0xFF) != 0) travelled += static_cast<char>(regs.eax);
    }
    EXPECT_EQ(travelled, expected);
    EXPECT_EQ(mem_read32(ov::strip_pointer), 0u);

    // Reassembly: the sender's machine (team 0 here) shows its notice; the
    // machine playing team 1 shows the message.
    struct {
        u16 owners;
        u32 text;
    } const receivers[] = {{0x1110, ov::own_team_notice}, {0x0001, link_message_in::first}};
    for (const auto& r : receivers) {
        mem_write16(link_player_record::at(0) + link_player_record::team_owners, r.owners);
        const u32 shown_before = show.count();
        for (char c : expected) {
            regs.eax = static_cast<u8>(c);
            ASSERT_TRUE(call_guest(krnx::put_key));
            ASSERT_TRUE(call_guest(krnx::receive_link_message));
            EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        }
        ASSERT_EQ(show.count(), shown_before + 1) << "shown once";
        EXPECT_EQ(show.calls().back().registers.eax, r.text);
    }
    EXPECT_EQ(read_bytes(link_message_in::first, 41), "REDS    >HELLO" + std::string(26, ' ') + '\0');
    // Once the bar slides out, the tool line is posted again.
    mem_write32(turn_state_block::current_tool_line, 0x4a0000);
    mem_write32(frame_globals_block::message_bar_state, 2);
    ASSERT_TRUE(call_guest(krnx::receive_link_message));
    ASSERT_EQ(post.count(), 1u);
    EXPECT_EQ(post.calls()[0].registers.eax, 0x4a0000u);
    EXPECT_EQ(post.calls()[0].registers.ebx, 0xFFFFFFFFu);
    EXPECT_EQ(mem_read32(ov::shown), 0u);
}

TEST_F(overlay_test, the_overlay_closes_at_once_when_the_turn_ends_and_only_the_turns_team_can_open_it) {
    open_to_team_1();
    mem_write32(turn_state_block::turn_countdown, 0);
    frame();
    EXPECT_EQ(state(), 0u);
    EXPECT_EQ(mem_read32(ov::strip_pointer), 0u);
    mem_write32(turn_state_block::turn_countdown, 100);
    mem_write32(turn_state_block::current_creature, 5);  // team 1's turn, played elsewhere
    hold(0x14);
    frame();
    EXPECT_EQ(state(), 0u);
}

TEST_F(overlay_test, the_strip_rises_a_row_a_tick_up_to_row_10) {
    open_to_team_1();
    mem_write32(ov::strip_pointer, link_overlay::first);
    mem_write32(ov::strip_tick, 1000);
    mem_write32(turn_state_block::game_tick_count, 1003);
    mem_write32(ov::state, 80);
    frame();
    EXPECT_EQ(mem_read32(ov::strip_pointer), link_overlay::first + 3 * 640);
    mem_write32(turn_state_block::game_tick_count, 1020);
    frame();
    EXPECT_EQ(mem_read32(ov::strip_pointer), link_overlay::text);
}

}  // namespace
