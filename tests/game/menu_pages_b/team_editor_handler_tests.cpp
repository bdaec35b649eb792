// The team editor's handler: the steps of control, start health, image and
// team record with their wrap-arounds, the 36-tick repeat of a held button,
// the name fields and the way back behind an accepted name, the sound bank
// list (an empty one included), the blanking of the record, and the team
// image copied into the page.
#include <string>
#include <vector>

#include "game/main/frame_globals.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_pictures.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/menu_page_texts.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace fg = frame_globals_block;
namespace ted = team_editor_data;

// Drives run_page_3, the team editor's handler, one call at a time with a chosen item and button,
// then compares the edited team's settings and the recorded calls. SetUp watches the routines the
// handler calls, so the tests see which run, in what order and with which registers. The handler's
// behaviour hangs on three shared words: the edited team, the editor state, which holds the open
// name field, and the repeat tick, which blocks steps for a while after the last one. A test that
// clicks twice at the same tick count therefore clears the repeat tick between steps. The last
// test calls copy_team_image itself and checks the bytes it writes to the page.
constexpr u32 team = 6;
const u32 control = settings_image::team_control + 4 * team;
const u32 health = settings_image::team_start_health + 4 * team;
const u32 image = team_picture_number::at(team);

class team_editor_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(ms::edited_team, team);
        mem_write32(turn_state_block::game_tick_count, 1000);
        // Each control value gets its own made-up text address, 8 apart, so the address passed to
        // set_item_rect tells which value was looked up.
        for (u32 c = 0; c < 4; ++c) mem_write32(ms::control_text_table + 4 * c, 0x451900 + 8 * c);
        for (auto [slot, name] : {std::pair<recompiled_fn*, const char*>{&field_edit_tick, "field_edit_tick"},
                                  {&flush_key_queues, "flush_key_queues"},
                                  {&build_page_3, "build_page_3"},
                                  {&clear_team_record, "clear_team_record"},
                                  {&copy_team_image, "copy_team_image"}})
            trace.watch(*slot, name);
        // The answer in eax is what the handler obeys: 1 lets the click go on and 0 refuses it.
        // The callback reads accept at each call, so a test can change its mind halfway.
        trace.watch(finish_field_edit, "finish_field_edit", 0,
                    [this](const recorded_call&) { regs.eax = accept ? 1 : 0; });
        trace.watch(begin_field_edit, "begin_field_edit", 0,
                    [this](const recorded_call& c) { begun.push_back(c.registers.eax); });
        trace.watch(redraw_item, "redraw_item", 0,
                    [this](const recorded_call& c) { redrawn.push_back(c.registers.eax); });
        // The registers are stored in the order eax, edx, ebx, ecx, and the expected lists below
        // follow it: item, two words, text address.
        trace.watch(set_item_rect, "set_item_rect", 0, [this](const recorded_call& c) {
            relabelled.push_back({c.registers.eax, c.registers.edx, c.registers.ebx, c.registers.ecx});
        });
        trace.watch(int_to_text, "int_to_text", 0, [this](const recorded_call& c) {
            numbers.push_back({c.registers.eax, c.registers.edx, c.registers.ebx});
        });
    }

    // One handler call with the hit test on item, the left (1), right (-1) or
    // no (0) button.
    std::vector<std::string> click(u32 item, int button) {
        hit.item = item;
        mem_write32(fg::mouse_left_button, button == 1 ? 1 : 0);
        mem_write32(fg::mouse_right, button == -1 ? 2 : 0);
        const std::size_t before = trace.names().size();
        EXPECT_TRUE(call_guest(run_page_3));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        std::vector<std::string> run = trace.names_from(before);
        // field_edit_tick comes first in every call, whether a button is down or not. It is
        // checked and removed here, so the lists the tests compare hold only what the click itself
        // caused.
        EXPECT_EQ(run.front(), "field_edit_tick");
        run.erase(run.begin());
        return run;
    }
    void later(u32 ticks) {
        mem_write32(turn_state_block::game_tick_count, mem_read32(turn_state_block::game_tick_count) + ticks);
    }
    i32 value(u32 address) const { return static_cast<i32>(mem_read32(address)); }

    call_trace trace;
    fixed_hit_test hit;
    bool accept = true;
    std::vector<u32> begun, redrawn;
    std::vector<std::vector<u32>> relabelled, numbers;
};

TEST_F(team_editor_test, steps_wrap_around_their_ranges) {
    struct step_case {
        const char* name;
        u32 item;
        int button;
        u32 address;
        i32 from, to;
    };
    // A step that leaves the range goes to the other end and is not cut off at the near one: 80 -
    // 25 = 55 is below 75, so health becomes 500. The sums are signed 32-bit and wrap. 0x7fffffff
    // + 1 turns negative, which counts as below the range and gives control 3, while 0x80000000 -
    // 25 turns into a large positive number, which counts as above it and gives health 75.
    const step_case cases[] = {
        {"control 3 + 1 gives 0", 6, 1, control, 3, 0},
        {"control 0 - 1 gives 3", 6, -1, control, 0, 3},
        {"control 1 + 1", 6, 1, control, 1, 2},
        {"health 500 + 25 gives 75", 10, 1, health, 500, 75},
        {"health 75 - 25 gives 500", 10, -1, health, 75, 500},
        {"health 80 + 25 gives 105", 10, 1, health, 80, 105},
        {"health 80 - 25 gives 500", 10, -1, health, 80, 500},
        {"health 475 + 25 gives 500", 10, 1, health, 475, 500},
        {"health 100 - 25 gives 75", 10, -1, health, 100, 75},
        {"image 7 + 1 gives 0", 12, 1, image, 7, 0},
        {"image 0 - 1 gives 7", 12, -1, image, 0, 7},
        {"image 3 - 1", 12, -1, image, 3, 2},
        {"next team from record 15 gives 0", 8, 1, ms::edited_team, 15, 0},
        {"previous team from record 0 gives 15", 7, 1, ms::edited_team, 0, 15},
        {"previous team with the right button too", 7, -1, ms::edited_team, 5, 4},
        {"control from the file at the top of the range", 6, 1, control, 0x7fffffff, 3},
        {"health from the file at the top of the range", 10, 1, health, 0x7fffffff, 500},
        {"health from the file at the bottom of the range", 10, -1, health, static_cast<i32>(0x80000000u), 75},
        {"image from the file at the top of the range", 12, 1, image, 0x7fffffff, 7},
    };
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases for items 7 and 8 move to another team, and the addresses of the other cases
        // belong to team 6. Where the case tests the team number itself, the next line replaces
        // this value.
        mem_write32(ms::edited_team, team);
        mem_write32(c.address, static_cast<u32>(c.from));
        // With the tick count at 1000, a repeat tick of 0 is long past the delay, so the step acts
        // at once.
        mem_write32(ms::button_repeat_tick, 0);
        click(c.item, c.button);
        EXPECT_EQ(value(c.address), c.to);
        EXPECT_EQ(mem_read32(ms::button_repeat_tick), mem_read32(turn_state_block::game_tick_count));
    }
}

TEST_F(team_editor_test, each_step_redraws_what_it_changed) {
    mem_write32(control, 1);
    EXPECT_EQ(click(6, 1), (std::vector<std::string>{"set_item_rect", "redraw_item"}));
    // Control goes from 1 to 2, so the label is entry 2 of the text table, 0x451900 + 16 =
    // 0x451910. The two words of all ones stand where a position and size could go.
    EXPECT_EQ(relabelled, (std::vector<std::vector<u32>>{{6, 0xffffffffu, 0xffffffffu, 0x451910}}));
    EXPECT_EQ(redrawn, std::vector<u32>{6});
    // The step just made stored tick 1000 and the count stands still, so without this the next
    // click would fall within the delay and do nothing.
    mem_write32(ms::button_repeat_tick, 0);
    mem_write32(health, 100);
    EXPECT_EQ(click(10, 1), (std::vector<std::string>{"int_to_text", "redraw_item"}));
    // The number is converted after the step, 100 + 25 = 125, and goes into the field that item 10
    // then redraws.
    EXPECT_EQ(numbers, (std::vector<std::vector<u32>>{{ms::start_health_field, 125, 3}}));
    mem_write32(ms::button_repeat_tick, 0);
    EXPECT_EQ(click(12, 1), std::vector<std::string>{"copy_team_image"});
    mem_write32(ms::button_repeat_tick, 0);
    // Changing the team asks for the open name to be accepted before the page is built for the new
    // record. Blanking the record, item 11 below, does not ask.
    EXPECT_EQ(click(8, 1), (std::vector<std::string>{"finish_field_edit", "build_page_3", "redraw_item"}));
    mem_write32(ms::button_repeat_tick, 0);
    EXPECT_EQ(click(11, 1), (std::vector<std::string>{"clear_team_record", "build_page_3", "redraw_item"}));
    // The image step is absent from this list: it copies the picture into the page and redraws no
    // item.
    EXPECT_EQ(redrawn, (std::vector<u32>{6, 10, 8, 11}));
}

TEST_F(team_editor_test, a_held_button_repeats_every_36_ticks_and_release_resets_the_delay) {
    mem_write32(ms::edited_team, 2);
    std::vector<i32> records;
    for (u32 t = 0; t < 80; ++t) {
        click(8, 1);
        records.push_back(value(ms::edited_team));
        later(1);
    }
    // The index is the number of ticks since the press. The step at 0 stores the tick, at 35 the
    // difference is still too small, and at 36 the next step is made and the count starts again,
    // which puts the third at 72.
    EXPECT_EQ(records[0], 3) << "at once";
    EXPECT_EQ(records[35], 3);
    EXPECT_EQ(records[36], 4);
    EXPECT_EQ(records[71], 4);
    EXPECT_EQ(records[72], 5);
    // Within the delay no item acts, the way back included.
    click(9, 1);
    EXPECT_EQ(mem_read32(ms::page_id), 0u);
    // Both buttons up: the delay is gone and the next click acts at once.
    EXPECT_EQ(click(8, 0), std::vector<std::string>{});
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 0u);
    later(1);
    click(8, 1);
    EXPECT_EQ(value(ms::edited_team), 6);
    // Just after the tick count was reset a press waits for it to pass 35.
    mem_write32(ms::button_repeat_tick, 0);
    // The difference must be greater than 35. With the repeat tick at 0 the count itself is the
    // difference, so 35 is refused and 36 accepted.
    mem_write32(turn_state_block::game_tick_count, 35);
    EXPECT_EQ(click(8, 1), std::vector<std::string>{});
    mem_write32(turn_state_block::game_tick_count, 36);
    click(8, 1);
    EXPECT_EQ(value(ms::edited_team), 7);
}

TEST_F(team_editor_test, name_fields_items_7_8_9_wait_for_an_accepted_name) {
    // A name item opens its field once the open one is accepted.
    mem_write32(ms::editor_state, 1);
    EXPECT_EQ(click(3, 1), (std::vector<std::string>{"finish_field_edit", "flush_key_queues", "begin_field_edit"}));
    EXPECT_EQ(begun, std::vector<u32>{3});
    // Since opening a field stores no tick, the clicks that follow in this test need no clearing
    // in between.
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 0u) << "not a repeating step";
    // A click on no item closes the typing; on the open field nothing.
    mem_write32(ms::editor_state, 3);
    click(0, 1);
    EXPECT_EQ(begun, (std::vector<u32>{3, 0}));
    EXPECT_EQ(click(3, 1), std::vector<std::string>{});
    // Refused: nothing further, for the fields and items 7, 8 and 9.
    accept = false;
    // All four clicks are made at the same tick count. Each still reaches finish_field_edit, which
    // shows that a refused click starts no delay.
    for (u32 item : {2u, 7u, 8u, 9u}) {
        SCOPED_TRACE(item);
        EXPECT_EQ(click(item, 1), std::vector<std::string>{"finish_field_edit"});
    }
    EXPECT_EQ(value(ms::edited_team), static_cast<i32>(team));
    EXPECT_EQ(mem_read32(ms::page_id), 0u);
    accept = true;
    mem_write32(ms::slide_in, 1);
    click(9, 1);
    EXPECT_EQ(mem_read32(ms::page_id), 1u);
    EXPECT_EQ(mem_read32(ms::slide_in), 0u);
}

TEST_F(team_editor_test, item_13_steps_through_the_sound_bank_files) {
    const std::vector<std::string> files = {"ALPHA", "BETAGAMM", "CAT"};
    u32 scans = 0;
    recording_double scan(scan_directory, 0, [&](const recorded_call& c) {
        EXPECT_EQ(c.registers.eax, menu_texts::bank_pattern);
        ++scans;
        for (u32 i = 0; i < files.size(); ++i) {
            // All eight bytes are cleared first because the names differ in length, and a shorter
            // one would otherwise keep the end of whatever was there.
            fill_guest_memory(0, directory_names::at(i), 8);
            write_guest_bytes(directory_names::at(i), files[i]);
        }
        mem_write32(directory_names::directory_count, static_cast<u32>(files.size()));
    });
    const u32 bank = bank_name_record::at(team);
    // The x bytes show whether all eight bytes are replaced: after "ALPHA" the last three must be
    // zero and not x.
    fill_guest_memory('x', bank, 8);
    struct bank_case {
        const char* name;
        i32 index_before;
        int button;
        i32 index_after;
        std::string stored;
    };
    // An index of -1 means the list has not been read, so only then is the directory scanned. From
    // there, left steps to 0, and right steps below 0 and round to the last file, 2. The later
    // cases use the names left by the scans before them, so their order matters. "BETAGAMM" fills
    // all eight bytes and has no zero behind it.
    const bank_case cases[] = {
        {"a fresh list, left: the first file", -1, 1, 0, std::string("ALPHA\0\0\0", 8)},
        {"a fresh list, right: the last file", -1, -1, 2, std::string("CAT\0\0\0\0\0", 8)},
        {"on from the last: back to the first", 2, 1, 0, std::string("ALPHA\0\0\0", 8)},
        {"the middle one, eight characters", 0, 1, 1, "BETAGAMM"},
    };
    for (const bank_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(round_globals_block::file_list_position, static_cast<u32>(c.index_before));
        mem_write32(ms::button_repeat_tick, 0);
        const u32 scans_before = scans;
        click(13, c.button);
        EXPECT_EQ(scans - scans_before, c.index_before == -1 ? 1u : 0u);
        EXPECT_EQ(value(round_globals_block::file_list_position), c.index_after);
        EXPECT_EQ(read_guest_text(bank, 8), c.stored);
        // The item's text shows the name right-aligned (no space in these names).
        EXPECT_EQ(read_guest_text(ms::sound_bank_field, 8), c.stored);
        EXPECT_EQ(redrawn.back(), 13u);
    }
    // The next team's picture number is still zero, so no bank name was written over it.
    EXPECT_EQ(read_guest_text(team_picture_number::at(team + 1), 4), std::string(4, '\0'));
}

TEST_F(team_editor_test, item_13_with_no_bank_file_does_nothing) {
    recording_double scan(scan_directory, 0,
                          [](const recorded_call&) { mem_write32(directory_names::directory_count, 0); });
    fill_guest_memory('y', ms::sound_bank_field, 8);
    mem_write32(round_globals_block::file_list_position, static_cast<u32>(-1));
    for (int button : {1, -1}) {
        mem_write32(ms::button_repeat_tick, 0);
        EXPECT_EQ(click(13, button), std::vector<std::string>{});
        EXPECT_EQ(value(round_globals_block::file_list_position), -1);
    }
    // The index stays at -1 when no file is found, so each click scans again and files that appear
    // later can be picked up.
    EXPECT_EQ(scan.count(), 2u);
    EXPECT_EQ(read_guest_text(ms::sound_bank_field, 8), std::string(8, 'y'));
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 0u);
    // The rest of the page keeps working.
    mem_write32(control, 2);
    click(6, 1);
    EXPECT_EQ(value(control), 3);
}

class copy_team_image_test : public game_fixture {};

TEST_F(copy_team_image_test, the_image_of_the_edited_team_lands_at_column_268_row_94) {
    for (u32 y = 0; y < 14; ++y)
        for (u32 x = 0; x < 8 * 16; ++x)
            mem_write8(ted::team_image_sheet + 320 * y + x, static_cast<u8>(x == 50 ? 0 : 1 + x + 3 * y));
    // Within image 3 no byte of the sheet equals 0x33, so a byte that was not copied cannot pass
    // for one that was.
    fill_guest_memory(0x33, menu_buffer::first, menu_buffer::size);
    mem_write32(ms::edited_team, 11);
    mem_write32(team_picture_number::at(11), 3);
    guest_memory_snapshot snapshot;
    const u32 stack = regs.esp - 64;
    ASSERT_TRUE(call_guest(copy_team_image));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    std::vector<guest_range> rows;
    for (u32 y = 0; y < 14; ++y) {
        rows.push_back({menu_buffer::at(268, 94 + y), 13});
        // Image 3 starts at column 3 * 16 = 48 of the sheet, and 13 of its 16 columns are copied.
        for (u32 x = 0; x < 13; ++x)
            EXPECT_EQ(mem_read8(menu_buffer::at(268 + x, 94 + y)), mem_read8(ted::team_image_sheet + 320 * y + 48 + x));
    }
    // The routine may use up to 64 bytes of stack below the caller's; a write anywhere else fails
    // the test.
    rows.push_back({stack, 64});
    EXPECT_EQ(snapshot.writes_outside(rows), "");
    // Column 281 is 268 + 13, the first one to the right of the image, and must keep the fill.
    EXPECT_EQ(mem_read8(menu_buffer::at(281, 94)), 0x33u);
}

}  // namespace
