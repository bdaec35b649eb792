// The tool count in a name line for every kind of stock and the held-back
// tools, the message routines with and without the quiet flag (and the one
// text shown all the same), and the timer and switch settings written into a
// line and kept.
#include <string>
#include <utility>

#include "game/creatures_text/entries.h"
#include "game/creatures_text/message_queue.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/turn/entries.h"
#include "game/turn/tool_line_texts.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ts = turn_state_block;
namespace bar = frame_globals_block;

constexpr u32 quiet_flag = menu_driver_words::quiet_flag;
constexpr u32 line_buffer = message_line_buffer::first;
// As a signed number this is -1. The setting routines put it in message_time after the draw, in
// place of the 50 ticks the draw leaves there.
constexpr u32 stays_out = 0xffffffffu;

// A tool line of 40 'x' and its zero.
void write_blank_line(u32 line) { write_guest_string(line, std::string(40, 'x')); }

class write_tool_count_test : public game_fixture {};

// A tool is held back while turn_counter is below its delay times the number of teams. With three
// teams, tool 10 waits 2 * 3 = 6 turns, so 5 shows the dash and 6 the count; tool 11 waits 9 and
// tool 1 waits 3. A stock of 0 or -1 goes before the dash, so a held-back tool with none left
// still shows "(0)". A stock from 10 up shows a plus sign, and other stocks are added to the
// character '0', which turns -2 into '.'.
TEST_F(write_tool_count_test, the_count_between_parentheses_for_every_kind_of_stock) {
    struct count_case {
        const char* what;
        u32 tool;
        i32 stock;
        i32 turn_counter;
        const char* shown;
        u32 eax_column;  // 0: the opening parenthesis, 2: the closing one
    };
    // Delays in rounds: tool 10 waits 2, tool 11 waits 3, tool 1 waits 1;
    // three teams.
    const count_case cases[] = {
        {"tool 10 held back", 10, 3, 5, "(-)", 2},
        {"tool 10 free once the turns reach its delay", 10, 3, 6, "(3)", 2},
        {"tool 10 held back with none left", 10, 0, 5, "(0)", 0},
        {"tool 10 held back and unlimited", 10, -1, 5, "   ", 0},
        {"tool 11 by its own delay", 11, 4, 8, "(-)", 2},
        {"tool 11 free", 11, 4, 9, "(4)", 2},
        {"tool 1 held back", 1, 2, 2, "(-)", 2},
        {"tool 1 free", 1, 2, 3, "(2)", 2},
        {"tool 4 is never held back", 4, 3, 0, "(3)", 2},
        {"none left", 4, 0, 50, "(0)", 0},
        {"unlimited", 4, -1, 50, "   ", 0},
        {"twelve", 4, 12, 50, "(+)", 2},
        {"ten", 4, 10, 50, "(+)", 2},
        {"nine", 4, 9, 50, "(9)", 2},
        {"seven", 21, 7, 50, "(7)", 2},
        {"a negative stock other than -1", 4, -2, 50, "(.)", 2},
        {"before the first turn", 10, 3, -1, "(-)", 2},
    };
    // The line is a plain guest address handed over in EAX, so the routine has to work from the
    // register and not from the current tool's own line.
    constexpr u32 team = 2, line = 0x454500;
    mem_write32(game_options_block::team_count, 3);
    mem_write32(settings_image::tool_10_delay, 2);
    mem_write32(settings_image::tool_11_delay, 3);
    mem_write32(settings_image::tool_1_delay, 1);
    mem_write32(ts::current_team, team);
    for (const count_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The column depends on the tool, from 10 for tool 1 to 30 for tool 21. The three
        // characters then end at column 32 at the latest, inside the 40 of the blank line.
        const u32 column = 9 + c.tool;
        mem_write32(column_table::at(c.tool), column);
        // The next tool's entry gets another column, so a read one entry too far puts the count in
        // the wrong place. For tool 21 the two agree, as 9 + 21 is 30 as well.
        mem_write32(column_table::at(c.tool + 1), 30);
        mem_write32(ts::current_tool, c.tool);
        mem_write32(ts::turn_counter, static_cast<u32>(c.turn_counter));
        // The other teams hold 5 of the tool. A free tool read from another team's row would show
        // "(5)", which no case expects.
        for (u32 t = 0; t < tool_stock_table::team_count; ++t)
            mem_write32(tool_stock_table::at(t, c.tool), t == team ? static_cast<u32>(c.stock) : 5);
        // The line is filled again in each pass, or the count of the case before could pass for
        // this one's.
        write_blank_line(line);
        // Taken after the set-up, so that only what the routine itself writes is held against it.
        guest_memory_snapshot snapshot;
        regs.eax = line;
        ASSERT_TRUE(call_guest(write_tool_count));
        EXPECT_EQ(read_guest_text(line + column, 3), c.shown);
        // EAX comes back as an address inside the line: the opening parenthesis for a stock of 0
        // or -1, the closing one for the rest. For tool 10 with 3 left that is line + 19 + 2.
        EXPECT_EQ(regs.eax, line + column + c.eax_column);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // The three characters are the sole change allowed apart from the 24 bytes of stack below
        // ESP. Stock, tables and the rest of the line must stay as they were.
        EXPECT_EQ(snapshot.writes_outside({{line + column, 3}, {regs.esp - 24, 24}}), "");
    }
}

TEST_F(write_tool_count_test, the_delays_are_signed) {
    // A negative delay never holds the tool back; taken unsigned it would.
    mem_write32(game_options_block::team_count, 2);
    // With two teams the limit is -1 * 2 = -2, and turn 0 is already past it. As an unsigned
    // number the limit would be 0xfffffffe, and the line would show "(-)".
    mem_write32(settings_image::tool_10_delay, static_cast<u32>(-1));
    mem_write32(ts::current_tool, 10);
    mem_write32(ts::current_team, 0);
    mem_write32(ts::turn_counter, 0);
    mem_write32(tool_stock_table::at(0, 10), 3);
    // No column is set for tool 10 in this test, so the count is expected at column 0, the very
    // start of the line.
    const u32 line = text_line_table::tool_line(10);
    write_blank_line(line);
    regs.eax = line;
    ASSERT_TRUE(call_guest(write_tool_count));
    EXPECT_EQ(read_guest_text(line, 3), "(3)");
}

class post_message_test : public game_fixture {};

// The routine passes its values one register on: EDX goes to EBX and EBX to ECX. ECX has to take
// the 75 before EBX is overwritten with 13, and EDX is free for the line buffer after that.
TEST_F(post_message_test, the_text_and_its_two_values_are_queued) {
    mem_write32(quiet_flag, 0);
    // The double leaves marks in EAX, EBX and EDX. They must still be there when post_message
    // returns, so it may not restore these three, while ECX, which carried the second value, has
    // to be put back.
    recording_double queue(queue_message, 0, [](const recorded_call&) {
        regs.eax = 0x1111;
        regs.ebx = 0x2222;
        regs.edx = 0x3333;
    });
    regs.eax = 0x454175;
    regs.edx = 13;
    regs.ebx = 75;
    ASSERT_TRUE(call_guest(post_message));
    // An ASSERT, because the next line takes the first recorded call and there must be one.
    ASSERT_EQ(queue.count(), 1u);
    const recorded_call& call = queue.calls()[0];
    EXPECT_EQ(call.registers.eax, 0x454175u);
    EXPECT_EQ(call.registers.ebx, 13u) << "first value";
    EXPECT_EQ(call.registers.ecx, 75u) << "second value";
    EXPECT_EQ(call.registers.edx, line_buffer);
    // The return address the double saw is checked too, so the call must carry post_message's own
    // address.
    EXPECT_EQ(call.return_address, post_message_address);
    EXPECT_EQ(regs.eax, 0x1111u);
    EXPECT_EQ(regs.ebx, 0x2222u);
    EXPECT_EQ(regs.edx, 0x3333u);
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
}

// The same route without a double, to show that the registers post_message fills are the ones the
// queue reads: EDX ends up in the creature field and EBX in the time field.
TEST_F(post_message_test, the_real_queue_holds_the_message) {
    mem_write32(quiet_flag, 0);
    // Slot 3 is the last one, so the write index has to go back to 0 after this message. The count
    // of posted messages does not wrap with it and goes from 8 to 9.
    mem_write32(message_queue::write_index, 3);
    mem_write32(message_queue::posted_count, 8);
    regs.eax = 0x45419e;
    regs.edx = 6;
    regs.ebx = 50;
    ASSERT_TRUE(call_guest(post_message));
    const u32 slot = message_queue::at(3);
    EXPECT_EQ(mem_read32(slot + message_queue::text), 0x45419eu);
    EXPECT_EQ(mem_read32(slot + message_queue::creature), 6u);
    EXPECT_EQ(mem_read32(slot + message_queue::time), 50u);
    EXPECT_EQ(mem_read32(message_queue::write_index), 0u);
    EXPECT_EQ(mem_read32(message_queue::posted_count), 9u);
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
}

// The flag is looked at before anything is moved, so EAX still holds the text's address on return
// and just 8 bytes of stack are touched.
TEST_F(post_message_test, a_quiet_game_queues_nothing_and_keeps_every_register) {
    mem_write32(quiet_flag, 1);
    recording_double queue(queue_message);
    guest_memory_snapshot snapshot;
    regs.eax = 0x454175;
    ASSERT_TRUE(call_guest(post_message));
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, 0x454175u);
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 8, 8}}), "");
}

// draw_text_line as the real one leaves the bar: sliding in from 0 for 50
// ticks; EAX and EDX changed.
void bar_restarted(const recorded_call&) {
    // These stand in for what the real draw writes. A routine that set its own time or state
    // before the draw would lose it here, so the 200, 400 and 0xffffffff expected below also prove
    // that the order is draw first, then set.
    mem_write32(bar::message_bar_position, 0);
    mem_write32(bar::message_bar_state, 0);
    mem_write32(bar::message_time, 50);
    regs.eax = 0x7777;
    regs.edx = 0;
}

class show_message_test : public game_fixture {};

// Of the three bar values the routine changes just the time, from the draw's 50 to 200. State and
// position stay at the 0 the draw left, which is what makes the line slide in.
TEST_F(show_message_test, the_line_slides_in_for_200_ticks) {
    mem_write32(quiet_flag, 0);
    recording_double draw(draw_text_line, 0, bar_restarted);
    regs.eax = 0x4543c9;
    ASSERT_TRUE(call_guest(show_message));
    ASSERT_EQ(draw.count(), 1u);
    EXPECT_EQ(draw.calls()[0].registers.eax, 0x4543c9u);
    EXPECT_EQ(draw.calls()[0].registers.edx, line_buffer);
    EXPECT_EQ(draw.calls()[0].return_address, show_message_address);
    EXPECT_EQ(read_i32(bar::message_time), 200);
    EXPECT_EQ(read_i32(bar::message_bar_state), 0);
    EXPECT_EQ(read_i32(bar::message_bar_position), 0);
    // EAX comes through from the draw, but EDX must be restored although the double sets it to 0.
    EXPECT_EQ(regs.eax, 0x7777u);
    EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_esi, reg_edi, reg_ebp}));
}

TEST_F(show_message_test, a_quiet_game_shows_nothing) {
    mem_write32(quiet_flag, 1);
    recording_double draw(draw_text_line);
    guest_memory_snapshot snapshot;
    // The same text is shown by show_message_at_once in a quiet game, so the exception belongs to
    // that routine alone.
    regs.eax = text_line_table::preview_prompt;  // not even this one
    ASSERT_TRUE(call_guest(show_message));
    EXPECT_EQ(draw.count(), 0u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(snapshot.writes_outside({{regs.esp - 12, 12}}), "");
}

class show_message_at_once_test : public game_fixture {};

// A quiet game hides every text here but the preview prompt. The prompt is known by its exact
// address, so one byte further on is hidden again. The flag counts as a whole dword: 0x100 has a
// low byte of 0 and still means quiet.
TEST_F(show_message_at_once_test, the_bar_is_out_at_once_for_400_ticks_unless_quiet) {
    struct at_once_case {
        u32 quiet;
        u32 text;
        bool shown;
    };
    const at_once_case cases[] = {
        {0, 0x4543c9, true},
        {0, text_line_table::preview_prompt, true},
        {1, 0x4543c9, false},
        {1, text_line_table::preview_prompt, true},
        {1, text_line_table::preview_prompt + 1, false},
        {0x100, 0x4543c9, false},
    };
    for (const at_once_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quiet " << c.quiet << " text " << std::hex << c.text);
        mem_write32(quiet_flag, c.quiet);
        // The starting values differ both from those the double writes and from those expected at
        // the end, so a value left alone cannot pass for one that was set.
        mem_write32(bar::message_bar_position, 1024);
        mem_write32(bar::message_bar_state, 2);
        mem_write32(bar::message_time, 9);
        // Made anew in each pass, so its count starts at 0 and the 1 expected below belongs to
        // this case.
        recording_double draw(draw_text_line, 0, bar_restarted);
        guest_memory_snapshot snapshot;
        regs.eax = c.text;
        ASSERT_TRUE(call_guest(show_message_at_once));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        if (c.shown) {
            ASSERT_EQ(draw.count(), 1u);
            EXPECT_EQ(draw.calls()[0].registers.eax, c.text);
            EXPECT_EQ(draw.calls()[0].registers.edx, line_buffer);
            EXPECT_EQ(draw.calls()[0].return_address, show_message_at_once_address);
            // The position is set to its end value and the state to 1 after the draw reset both to
            // 0, so the bar does not slide in as it does with show_message.
            EXPECT_EQ(read_i32(bar::message_bar_position), 5120);
            EXPECT_EQ(read_i32(bar::message_time), 400);
            EXPECT_EQ(read_i32(bar::message_bar_state), 1);
        } else {
            EXPECT_EQ(draw.count(), 0u);
            EXPECT_EQ(regs.eax, c.text);
            // In a quiet game the bar keeps 1024, 2 and 9, as nothing but the stack may change.
            EXPECT_EQ(snapshot.writes_outside({{regs.esp - 20, 20}}), "");
        }
    }
}

class tool_setting_test : public game_fixture {};

// The digit is the value divided by 50 and rounded down: 99 gives '1', 100 gives '2' and 49 gives
// '0'. The value itself is kept unrounded, so 99 stays 99 in tool_timer_setting although the line
// shows 1.
TEST_F(tool_setting_test, the_timer_digit_is_written_and_the_line_kept_out) {
    struct timer_case {
        i32 value;
        char digit;
    };
    const timer_case cases[] = {{50, '1'},  {99, '1'},  {100, '2'}, {149, '2'}, {150, '3'},
                                {200, '4'}, {250, '5'}, {0, '0'},   {49, '0'}};
    const u32 line = text_line_table::tool_line(2), column = 31;
    mem_write32(quiet_flag, 0);
    for (const timer_case& c : cases) {
        SCOPED_TRACE(c.value);
        write_blank_line(line);
        // Cleared in each pass, so the 1 found afterwards was written by this call.
        mem_write32(ts::tool_choice_flag, 0);
        recording_double draw(draw_text_line, 0, bar_restarted);
        guest_memory_snapshot snapshot;
        regs.eax = static_cast<u32>(c.value);
        regs.edx = line;
        // EBX takes a column here and comes back as the digit's address, line + 31.
        // show_switch_setting wants a full address in the same register.
        regs.ebx = column;
        ASSERT_TRUE(call_guest(show_timer_setting));
        // The characters on both sides are read as well, to show that exactly one was replaced.
        EXPECT_EQ(read_guest_text(line + column - 1, 3), std::string("x") + c.digit + "x");
        ASSERT_EQ(draw.count(), 1u);
        EXPECT_EQ(draw.calls()[0].registers.eax, line);
        EXPECT_EQ(read_i32(ts::tool_timer_setting), c.value);
        // The draw double has just put 50 here, so the value must be written after the draw.
        EXPECT_EQ(mem_read32(bar::message_time), stays_out);
        EXPECT_EQ(mem_read32(ts::tool_choice_flag), 1u);
        EXPECT_EQ(regs.ebx, line + column);
        EXPECT_EQ(regs.edx, 0u) << "the quiet flag";
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // The bar's state and position are in the list because the draw double writes them.
        EXPECT_EQ(snapshot.writes_outside({{line + column, 1},
                                           {ts::tool_timer_setting, 4},
                                           {ts::tool_choice_flag, 4},
                                           {bar::message_bar_state, 4},
                                           {bar::message_time, 4},
                                           {bar::message_bar_position, 4},
                                           {regs.esp - 48, 48}}),
                  "");
    }
}

TEST_F(tool_setting_test, a_quiet_game_still_changes_the_line_and_the_setting) {
    const u32 line = text_line_table::tool_line(5);
    // Quiet with a value other than 1, so that EDX, which returns the flag as it was read, can be
    // told from a plain yes or no.
    mem_write32(quiet_flag, 3);
    mem_write32(bar::message_time, 17);
    write_blank_line(line);
    recording_double draw(draw_text_line);
    regs.eax = 200;
    regs.edx = line;
    regs.ebx = 20;
    ASSERT_TRUE(call_guest(show_timer_setting));
    EXPECT_EQ(draw.count(), 0u);
    // 200 / 50 is 4. Digit, setting and choice flag are written whether the game is quiet or not;
    // the flag holds back just the draw and the bar's time, which keeps its 17.
    EXPECT_EQ(mem_read8(line + 20), '4');
    EXPECT_EQ(read_i32(ts::tool_timer_setting), 200);
    EXPECT_EQ(mem_read32(ts::tool_choice_flag), 1u);
    EXPECT_EQ(read_i32(bar::message_time), 17);
    EXPECT_EQ(regs.edx, 3u);

    write_guest_string(switch_words::on, "SWITCHED ON ");
    regs.eax = 1;
    regs.edx = line;
    // The switch routine gets the address of the word itself, here column 4, and not a column
    // number.
    regs.ebx = line + 4;
    ASSERT_TRUE(call_guest(show_switch_setting));
    EXPECT_EQ(draw.count(), 0u);
    EXPECT_EQ(read_guest_text(line + 4, 12), "SWITCHED ON ");
    EXPECT_EQ(mem_read32(ts::tool_switch_setting), 1u);
    EXPECT_EQ(read_i32(bar::message_time), 17);
    EXPECT_EQ(regs.edx, 3u);
}

TEST_F(tool_setting_test, the_switch_word_overwrites_twelve_characters_and_no_terminator) {
    // Both words are 12 characters long, ON with a space at its end, so each fully covers the
    // other when the setting changes.
    write_guest_string(switch_words::on, "SWITCHED ON ");
    write_guest_string(switch_words::off, "SWITCHED OFF");
    const u32 line = text_line_table::tool_line(7);
    mem_write32(quiet_flag, 0);
    // The value 7 shows that anything but 0 picks the ON word, while the setting keeps the 7 as
    // given.
    for (const auto& [value, word] : {std::pair{1u, "SWITCHED ON "}, {0u, "SWITCHED OFF"}, {7u, "SWITCHED ON "}}) {
        SCOPED_TRACE(value);
        write_blank_line(line);
        mem_write32(ts::tool_choice_flag, 0);
        recording_double draw(draw_text_line, 0, bar_restarted);
        guest_memory_snapshot snapshot;
        regs.eax = value;
        regs.edx = line;
        regs.ebx = line + 28;  // the word ends at column 39, before the zero
        ASSERT_TRUE(call_guest(show_switch_setting));
        // Fourteen characters from column 27: the last 'x' before the word, the 12 of the word and
        // the line's own zero at column 40, which must still be there.
        EXPECT_EQ(read_guest_text(line + 27, 14), std::string("x") + word + '\0');
        ASSERT_EQ(draw.count(), 1u);
        EXPECT_EQ(draw.calls()[0].registers.eax, line);
        EXPECT_EQ(mem_read32(ts::tool_switch_setting), value);
        EXPECT_EQ(mem_read32(ts::tool_choice_flag), 1u);
        EXPECT_EQ(mem_read32(bar::message_time), stays_out);
        // The upper three bytes of EBX are still those of the word's address. The low byte is a
        // space (0x20) after ON and an 'F' (0x46) after OFF.
        EXPECT_EQ(regs.ebx, ((line + 28) & 0xffffff00u) | static_cast<u8>(word[11])) << "BL: the last character";
        EXPECT_EQ(regs.edx, 0u) << "the quiet flag";
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // Twelve bytes and not thirteen: a copy that took the word's zero along would be reported
        // here.
        EXPECT_EQ(snapshot.writes_outside({{line + 28, 12},
                                           {ts::tool_switch_setting, 4},
                                           {ts::tool_choice_flag, 4},
                                           {bar::message_bar_state, 4},
                                           {bar::message_time, 4},
                                           {bar::message_bar_position, 4},
                                           {regs.esp - 48, 48}}),
                  "");
    }
}

}  // namespace
