// Typing the team editor's names through the real key queue: where the cursor
// opens, the accepted characters, the field's length, Backspace with and
// without Shift, Enter moving from field to field or refused, the acceptance
// of a field before a click acts, and the two routines no code calls.
#include <string>
#include <vector>

#include "game/main/game_options.h"
#include "game/main/key_state_snapshot.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_page_texts.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/system/key_queues.h"
#include "game/system/timer_state.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/system/key_queue_input.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace md = menu_driver_words;
namespace ne = name_entry_words;

// Each item's text gets its own 64-byte slot, so item 2 lies at 0x470080. The longest text set up
// below takes 33 characters and its zero, which fits.
constexpr u32 texts = 0x470000;
u32 text_of(u32 item) { return texts + 64 * item; }
// The label "LABEL LABEL: " is 13 characters long, so the name of item 2 starts at 0x47008d. The
// same 13 turns up wherever a test indexes into the whole text.
u32 field_of(u32 item) { return text_of(item) + 13; }
u32 length_of(u32 item) { return item == 1 ? 8 : 16; }

// Drawing, validating and storing are watched by one trace, so a test can check both the order of
// the calls and the registers or text they were given. The name itself is read back from guest
// memory, inside its labelled text.
class team_name_entry_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        for (u32 item = 1; item <= 5; ++item) {
            // Items count from 1 but the table counts from 0: item 1 is in the first word and item
            // 5 at offset 16.
            mem_write32(ms::editor_line_table + 4 * (item - 1), text_of(item));
            // The " END" directly behind the field shows up any write that runs past the field's
            // length.
            write_guest_string(text_of(item), "LABEL LABEL: " + std::string(length_of(item), ' ') + " END");
        }
        mem_write32(ms::edited_team, 6);
        trace.watch(set_item_highlight, "highlight", 0, [this](const recorded_call& c) {
            highlights.push_back({c.registers.eax, c.registers.edx});
        });
        // The text is copied at the moment of the call. The cursor mark is in it only while it is
        // drawn, so reading it after the tick would miss the mark.
        trace.watch(redraw_item, "redraw", 0,
                    [this](const recorded_call& c) { drawn.push_back(read_guest_string(text_of(c.registers.eax))); });
        // The arguments are the field's address in eax, its number in ebx and the team in edx. The
        // number counts from 0, so item 4 is validated as field 3.
        trace.watch(validate_name, "validate", 0, [this](const recorded_call& c) {
            validated.push_back({c.registers.eax, c.registers.ebx, c.registers.edx});
            // Here 1 means refused and 0 accepted, the reverse of what finish_field_edit returns.
            // The flag is read at each call, so a test can change the verdict halfway.
            regs.eax = refuse ? 1 : 0;
            // The argument registers come back overwritten, so a caller that still needs them, or
            // must preserve them for its own caller, has to save them itself.
            regs.ebx = regs.edx = 0x99;
        });
        trace.watch(update_team_in_use, "store");
        trace.watch(show_editor_hint, "show_hint");
        trace.watch(clear_editor_hint, "clear_hint");
    }

    // Pads the name with spaces to the full field and writes no ending zero, which would cut off
    // the " END" behind it. The name must not be longer than the field, because the unsigned
    // subtraction would wrap to a huge count.
    void set_field(u32 item, const std::string& name) {
        write_guest_bytes(field_of(item), name + std::string(length_of(item) - name.size(), ' '));
    }
    std::string field(u32 item) const { return read_guest_text(field_of(item), length_of(item)); }

    void begin(u32 item) {
        regs.eax = item;
        ASSERT_TRUE(call_guest(begin_field_edit));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    // One tick of typing with these characters queued before it.
    std::vector<std::string> type(const std::string& queued) {
        queue_keys(queued);
        // Cleared before the tick, so a 1 found afterwards was set by this tick and is not left
        // from an earlier one.
        mem_write32(md::editor_active, 0);  // menu_tick's first step
        // The trace keeps growing through a test; remembering its size lets the helper return just
        // the calls of this tick.
        const std::size_t before = trace.names().size();
        EXPECT_TRUE(call_guest(field_edit_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return trace.names_from(before);
    }
    i32 cursor() const { return static_cast<i32>(mem_read32(ms::edit_cursor)); }

    call_trace trace;
    bool refuse = false;
    std::vector<std::pair<u32, u32>> highlights;
    std::vector<std::string> drawn;
    struct validation {
        u32 address, field, team;
        bool operator==(const validation&) const = default;
    };
    std::vector<validation> validated;
};

// The cursor goes behind the last character that is not a space. Spaces inside or before the name
// count, so "AB  C" gives 5 and " X" gives 2, while the padding does not.
TEST_F(team_name_entry_test, a_field_opens_with_the_cursor_after_its_last_character) {
    struct open_case {
        const char* name;
        u32 item;
        std::string text;
        i32 cursor;
    };
    const open_case cases[] = {
        {"a blank creature name", 3, "", 0},    {"A, B, two spaces, C", 2, "AB  C", 5},
        {"a full team name", 1, "ABCDEFGH", 8}, {"a full creature name", 5, "0123456789ABCDEF", 16},
        {"a leading space", 4, " X", 2},
    };
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so the records of the case before have to go before the
        // exact comparisons below.
        highlights.clear();
        drawn.clear();
        set_field(c.item, c.text);
        begin(c.item);
        EXPECT_EQ(mem_read32(ms::editor_state), c.item);
        EXPECT_EQ(mem_read32(ne::edit_field_address), field_of(c.item));
        EXPECT_EQ(mem_read32(ne::edit_field_length), length_of(c.item));
        EXPECT_EQ(cursor(), c.cursor);
        EXPECT_EQ(mem_read32(game_options_block::pointer_hide), 1u);
        EXPECT_EQ(highlights, (std::vector<std::pair<u32, u32>>{{c.item, 1}}));
        // The mark shows in the drawing only.
        std::string marked = read_guest_string(text_of(c.item));
        // In a full field the mark lands one place behind it: with cursor 8 in item 1 it is at 13
        // + 8 = 21, over the space that begins " END". The drawn text is therefore compared whole,
        // not just its field.
        marked[13 + static_cast<size_t>(c.cursor)] = '_';
        EXPECT_EQ(drawn, std::vector<std::string>{marked});
        EXPECT_EQ(field(c.item), c.text + std::string(length_of(c.item) - c.text.size(), ' '));
    }
    // Any other number closes the typing.
    for (u32 item : {0u, 6u, 0xffffffffu}) {
        SCOPED_TRACE(item);
        // Set beforehand, so that the 0 expected below can come only from the call.
        mem_write32(game_options_block::pointer_hide, 1);
        const std::size_t before = trace.names().size();
        begin(item);
        EXPECT_EQ(mem_read32(ms::editor_state), 0u);
        EXPECT_EQ(mem_read32(game_options_block::pointer_hide), 0u);
        EXPECT_EQ(trace.names_from(before), std::vector<std::string>{});
    }
}

TEST_F(team_name_entry_test, one_accepted_character_a_tick_up_to_the_field_length) {
    set_field(1, "AB");
    begin(1);
    EXPECT_EQ(type("C"), (std::vector<std::string>{"clear_hint", "redraw"}));
    EXPECT_EQ(field(1), "ABC     ");
    // The mark stands at the new cursor position, after the C just typed.
    EXPECT_EQ(drawn.back().substr(13, 8), "ABC_    ");
    EXPECT_EQ(mem_read32(md::editor_active), 1u);
    // Two queued: one taken this tick, one the next.
    type("D9");
    // The 9 stays in the queue and is taken by the next tick, although that tick queues nothing
    // itself.
    EXPECT_EQ(field(1), "ABCD    ");
    type("");
    EXPECT_EQ(field(1), "ABCD9   ");
    // Lower case, codes 91 and up and other control codes are dropped.
    for (const char* dropped : {"a", "z", "[", "_", "\x7f", "\x01", "\x1b", "\x0d"}) {
        SCOPED_TRACE(static_cast<int>(dropped[0]));
        // A dropped key causes no redraw and no hint call, but it does leave the queue: the three
        // characters typed after this loop all arrive within their own three ticks.
        EXPECT_EQ(type(dropped), std::vector<std::string>{});
    }
    EXPECT_EQ(field(1), "ABCD9   ");
    // Space and punctuation are typed; past the length a key is dropped.
    for (const char* k : {" ", "!", "Z"}) type(k);
    EXPECT_EQ(field(1), "ABCD9 !Z");
    EXPECT_EQ(cursor(), 8);
    EXPECT_EQ(type("Q"), std::vector<std::string>{});
    EXPECT_EQ(field(1), "ABCD9 !Z");
    // Position 21 is the 13 of the label plus the field's 8, so the refused ninth character has
    // not spilled over.
    EXPECT_EQ(read_guest_string(text_of(1)).substr(21), " END") << "the character after the field";
    // Nothing queued: nothing drawn.
    EXPECT_EQ(type(""), std::vector<std::string>{});
}

TEST_F(team_name_entry_test, backspace_takes_one_character_or_with_shift_the_whole_field_before_the_cursor) {
    set_field(2, "WORM  BOB");
    begin(2);
    EXPECT_EQ(type("\b"), (std::vector<std::string>{"clear_hint", "redraw"}));
    EXPECT_EQ(field(2), "WORM  BO        ");
    EXPECT_EQ(cursor(), 8);
    // These are the keyboard scan codes of the left and the right Shift key; either one must work.
    for (u32 shift : {0x2au, 0x36u}) {
        SCOPED_TRACE(shift);
        set_field(2, "WORM  BOB");
        begin(2);
        // Shift is read from the key state, not from the queue, so it is held down by hand for
        // this one tick and released after it. Left down, it would also affect the later Backspace
        // at position 0.
        mem_write8(key_state_snapshot::at(shift), 1);
        type("\b");
        mem_write8(key_state_snapshot::at(shift), 0);
        // Without Shift the same key took just the last B, moving the cursor from 9 to 8. With it
        // all nine characters go, including the two spaces in the middle.
        EXPECT_EQ(field(2), std::string(16, ' '));
        EXPECT_EQ(cursor(), 0);
    }
    // At position 0 nothing happens.
    EXPECT_EQ(type("\b"), std::vector<std::string>{});
    EXPECT_EQ(cursor(), 0);
}

// An accepted Enter validates before it stores, then takes the highlight off the old item and
// opens the next one. No clear_hint call is made on this path, unlike the accepted
// finish_field_edit in the next test.
TEST_F(team_name_entry_test, enter_stores_the_name_and_moves_to_the_next_field_until_the_last) {
    set_field(4, "SAM");
    begin(4);
    // Opening item 4 has already recorded a highlight, which would spoil the exact list below.
    highlights.clear();
    EXPECT_EQ(type("\n"),
              (std::vector<std::string>{"validate", "store", "highlight", "redraw", "highlight", "redraw", "redraw"}));
    EXPECT_EQ(validated, (std::vector<validation>{{field_of(4), 3, 6}}));
    EXPECT_EQ(highlights, (std::vector<std::pair<u32, u32>>{{4, 0}, {5, 1}}));
    EXPECT_EQ(mem_read32(ms::editor_state), 5u);
    EXPECT_EQ(mem_read32(game_options_block::pointer_hide), 1u);
    // Enter in item 5 ends the typing: the pointer moves and shows again.
    type("\n");
    EXPECT_EQ(mem_read32(ms::editor_state), 0u);
    EXPECT_EQ(mem_read32(game_options_block::pointer_hide), 0u);
    // One store for each of the two Enters, so the last field is stored too before the typing
    // ends.
    EXPECT_EQ(trace.count("store"), 2u);
    // No field open: the tick takes no key.
    const u32 read = mem_read32(timer_state::key_queue_read);
    EXPECT_EQ(type("X"), std::vector<std::string>{});
    EXPECT_EQ(mem_read32(timer_state::key_queue_read), read);
}

// A refusal must change nothing but the hint: the same field stays open, the cursor stays behind
// BOB and nothing is stored.
TEST_F(team_name_entry_test, a_refused_name_keeps_its_field_open_with_the_hint) {
    set_field(3, "BOB");
    begin(3);
    refuse = true;
    EXPECT_EQ(type("\n"), (std::vector<std::string>{"validate", "show_hint", "redraw"}));
    EXPECT_EQ(mem_read32(ms::editor_state), 3u);
    EXPECT_EQ(cursor(), 3);
    EXPECT_EQ(trace.count("store"), 0u);
    // finish_field_edit refuses the same way, accepts once the name is.
    const std::size_t before = trace.names().size();
    // finish_field_edit reports the outcome in eax, 0 for refused and 1 for accepted, so the
    // caller can tell whether its click may act.
    ASSERT_TRUE(call_guest(finish_field_edit));
    EXPECT_EQ(regs.eax, 0u);
    refuse = false;
    ASSERT_TRUE(call_guest(finish_field_edit));
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_EQ(trace.names_from(before), (std::vector<std::string>{"validate", "show_hint", "validate", "clear_hint",
                                                                  "store", "highlight", "redraw"}));
    EXPECT_EQ(highlights.back(), (std::pair<u32, u32>{3, 0}));
    // Accepting stores the name and removes the highlight but does not close the field. A caller
    // that relies on editor_state must change it itself.
    EXPECT_EQ(mem_read32(ms::editor_state), 3u) << "left for the caller";
    // No field open: accepted at once.
    mem_write32(ms::editor_state, 0);
    const std::size_t after = trace.names().size();
    ASSERT_TRUE(call_guest(finish_field_edit));
    EXPECT_EQ(regs.eax, 1u);
    ASSERT_TRUE(call_guest(commit_field_edit));
    EXPECT_EQ(trace.names_from(after), std::vector<std::string>{});
}

// With a delay of 2 the first two ticks count down to 0 and take no key. The A queued before the
// first tick is not lost and is typed by the third.
TEST_F(team_name_entry_test, the_delay_counts_down_before_any_key) {
    begin(2);
    mem_write32(md::edit_delay_ticks, 2);
    EXPECT_EQ(type("A"), std::vector<std::string>{});
    EXPECT_EQ(type(""), std::vector<std::string>{});
    EXPECT_EQ(mem_read32(md::edit_delay_ticks), 0u);
    type("");
    EXPECT_EQ(field(2), "A               ");
}

// leave_blank_team_name acts only when item 1 is open and its name is blank; each condition is
// broken in turn below. The name is still blank from SetUp in the first call.
TEST_F(team_name_entry_test, the_routines_no_code_calls) {
    // A blank team name with its field open leaves for page 15.
    mem_write32(ms::editor_state, 1);
    ASSERT_TRUE(call_guest(leave_blank_team_name));
    EXPECT_EQ(regs.eax, 1u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read32(ms::page_id), 15u);
    EXPECT_EQ(mem_read32(ms::editor_state), 0u);
    set_field(1, "TEAM");
    mem_write32(ms::editor_state, 1);
    ASSERT_TRUE(call_guest(leave_blank_team_name));
    EXPECT_EQ(regs.eax, 0u);
    mem_write32(ms::editor_state, 2);
    set_field(1, "");
    ASSERT_TRUE(call_guest(leave_blank_team_name));
    EXPECT_EQ(regs.eax, 0u);

    // The F and M keys are taken out while a name is typed in the open menu.
    mem_write32(game_options_block::menu_open_flag, 1);
    mem_write8(key_state_snapshot::at(0x21), 1);
    mem_write8(key_state_snapshot::at(0x32), 1);
    regs.eax = 0x1234abcd;
    ASSERT_TRUE(call_guest(clear_edit_game_keys));
    // Only bits 8 to 15 of eax are cleared: 0x1234abcd becomes 0x123400cd. With no field open,
    // further down, eax comes back whole and the key stays pressed.
    EXPECT_EQ(regs.eax, 0x123400cdu);
    EXPECT_EQ(mem_read8(key_state_snapshot::at(0x21)), 0u);
    EXPECT_EQ(mem_read8(key_state_snapshot::at(0x32)), 0u);
    mem_write32(ms::editor_state, 0);
    mem_write8(key_state_snapshot::at(0x21), 1);
    regs.eax = 0x1234abcd;
    ASSERT_TRUE(call_guest(clear_edit_game_keys));
    EXPECT_EQ(regs.eax, 0x1234abcdu);
    EXPECT_EQ(mem_read8(key_state_snapshot::at(0x21)), 1u);
}

}  // namespace
