// The sound page over the real menu widgets: the labels with their values,
// the opener, and the handler's click cases from the planted jump tables:
// the wraps of every value, what each click sounds (CD volume, effect,
// music entry, output rate, bank file), the 36-tick repeat, the way back with
// its music, a bank item over an empty file list, and table entries without
// a case.
#include <cstdint>
#include <string>
#include <vector>

#include "game/main/entries.h"
#include "game/main/frame_globals.h"
#include "game/main/game_options.h"
#include "game/main/round_globals.h"
#include "game/main/turn_state.h"
#include "game/link/entries.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/sound_page.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/sound/entries.h"
#include "game/sound/sound_driver_state.h"
#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "tests/game/main/main_doubles.h"
#include "tests/game/menu_pages_a/menu_fixture.h"
#include "tests/game/menu_pages_a/sound_page_fixture.h"
#include "tests/game/menu_pages_b/menu_page_support.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace krnx;
namespace ms = menu_state_block;
namespace sp = sound_page;
namespace si = settings_image;
using names = std::vector<std::string>;

// The bank files the scan finds: one of 8 characters, not terminated.
const char* const bank_files[] = {"ALPHA", "BRAVOONE", "C"};

// Runs the sound page's opener, label formatter and tick handler against planted guest memory, and
// checks the labels, the option words and the calls that come out. SetUp gives the words known
// values and puts the callees behind doubles that write into one shared trace. open builds the
// page first, then click and hold run the handler for single ticks and return the part of the
// trace that tick added. The tick member moves on with these calls, because the handler compares
// it with the tick of the last step before it lets a held button act again.
class sound_page_test : public menu_fixture {
protected:
    void SetUp() override {
        menu_fixture::SetUp();
        plant_sound_page();
        // Three different values, so that a label reading the wrong option word shows the wrong
        // number.
        mem_write32(si::music_volume_option, 7);
        mem_write32(si::effects_volume_option, 8);
        mem_write32(si::rate_level_option, 9);
        // Slot 0 belongs to team 11, so the bank label comes from that record. Its name has a
        // space after KRX and the label stops there: KRX 1234 is shown as KRX.
        mem_write32(ms::slot_team_table, 11);
        write_guest_bytes(bank_name_record::at(11), std::string("KRX 1234", 8));
        // -1 stands before the first file. The hash 0x1234 and creature 9 are markers: a bank load
        // must turn both into 0, and a click that loads nothing must leave them.
        mem_write32(round_globals_block::file_list_position, static_cast<u32>(-1));
        mem_write32(sound_driver_state::bank_name_hashes, 0x1234);
        mem_write32(turn_state_block::current_creature, 9);
        mem_write32(game_options_block::menu_open_flag, 1);

        // The list is built when the opener calls the scan, so a test must set files before open.
        // The area is zeroed first, so a shorter list leaves no old names behind.
        scan = &trace.watch(scan_directory, "scan", 0, [this](const recorded_call&) {
            fill_guest_memory(0, directory_names::first, directory_names::size);
            for (u32 n = 0; n < files; ++n) write_guest_bytes(directory_names::at(n), bank_files[n]);
            mem_write32(directory_names::directory_count, files);
        });
        // The flag has to be read during the call, because the handler sets it back to 1 before it
        // returns.
        sound = &trace.watch(play_sound, "play_sound", 0, [this](const recorded_call&) {
            menu_open_at_sound = mem_read32(game_options_block::menu_open_flag);
        });
        music = &trace.watch(play_music, "play_music");
        cd_volume = &trace.watch(cd_set_volume, "cd_set_volume");
        rate = &trace.watch(set_sb_rate, "set_sb_rate");
        bank_load = &trace.watch(load_sound_bank, "load_sound_bank");
        trace.watch(freeze_game_clock, "freeze");
        trace.watch(resume_game_clock, "resume");
        // The double answers with drawn, so the effect number that follows from it can be
        // foretold.
        trace.watch(random_range, "random_range", 0, [this](const recorded_call&) { regs.eax = drawn; });
    }

    // The tick count goes in before the call because the opener records it as the page's opening
    // tick. eax is left out of the registers that must survive.
    void open(u32 at = 50) {
        mem_write32(turn_state_block::game_tick_count, at);
        reset_markers();
        ASSERT_TRUE(call_guest(krnx::open_page_7));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // A fresh press on an item: both buttons up for a tick, then the press.
    names click(u32 item, bool left = true) {
        // The tick without buttons sets the repeat gate back to 0, so the press after it acts at
        // once. A click therefore uses two ticks: with tick at 500 the press falls on 501.
        run_handler(krnx::run_page_7, tick++, 0, 0, 0);
        return hold(item, left);
    }
    // One tick with the button held; the callees it reached but the hit tests.
    names hold(u32 item, bool left = true) {
        // The trace grows through the whole test, so its length is noted here and only the names
        // added after it are returned.
        const std::size_t before = trace.names().size();
        redrawn.clear();
        run_handler(krnx::run_page_7, tick++, item, left ? 1 : 0, left ? 0 : 2);
        return trace.names_from(before);
    }

    call_trace trace;
    // These point at doubles that trace hands out by reference in SetUp, and they are null before
    // that.
    recording_double *scan = nullptr, *sound = nullptr, *music = nullptr, *cd_volume = nullptr, *rate = nullptr,
                     *bank_load = nullptr;
    std::vector<u32> redrawn;
    // Redraws are recorded apart from the trace, so they do not turn up in the lists of names that
    // click and hold return.
    recording_double redraw{krnx::redraw_item, 0,
                            [this](const recorded_call& c) { redrawn.push_back(c.registers.eax); }};
    u32 files = 3;
    u32 drawn = 1;
    // 99 is neither value of the flag, so it tells a sound that never came from one played with
    // the flag at 0 or 1.
    u32 menu_open_at_sound = 99;
    // Far above 36, so the first press is not held back by the gate at the start of the count.
    u32 tick = 1000;
};

}  // namespace
namespace {

TEST_F(sound_page_test, the_page_opens_with_fresh_previews_the_bank_list_and_every_value_in_its_label) {
    // Left-over previews and an item count of 9 show that the opener resets them and does not add
    // to the old list.
    mem_write32(sp::preview_sample, 41);
    mem_write32(sp::preview_music_index, 12);
    mem_write32(menu_items::menu_item_count, 9);
    open(4321);
    ASSERT_EQ(scan->count(), 1u);
    EXPECT_EQ(scan->calls()[0].registers.eax, menu_texts::bank_pattern);
    EXPECT_EQ(mem_read32(ms::pointer_x), 160u);
    EXPECT_EQ(mem_read32(ms::pointer_y), 150u);
    expect_page_opened(7, 4321);
    EXPECT_EQ(read_i32(sp::preview_sample), 0);
    EXPECT_EQ(read_i32(sp::preview_music_index), 0);
    EXPECT_EQ(read_i32(round_globals_block::file_list_position), -1) << "the bank position is kept";

    // A label is 24 characters wide with the value at its right end. The sample and track labels
    // also carry their highest number, 68 and 16, before the current one.
    EXPECT_EQ(sound_label(music_item), "MUSIC VOLUME           7");
    EXPECT_EQ(sound_label(effects_item), "EFFECTS VOLUME         8");
    EXPECT_EQ(sound_label(sample_item), "SAMPLE            68   0");
    EXPECT_EQ(sound_label(track_item), "MUSIC             16   0");
    EXPECT_EQ(sound_label(rate_item), "OUTPUT RATE            9");
    EXPECT_EQ(sound_label(last_music_item), "LAST MUSIC              ");
    EXPECT_EQ(sound_label(bank_item), "BANK                 KRX") << "slot 0's team bank while no bank was chosen";

    ASSERT_EQ(read_i32(menu_items::menu_item_count), 8);
    for (u32 n = 1; n <= 7; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(item_text(n), sound_label_at(n));
        // Items 1 to 7 stand 12 rows apart, from row 48 to row 120. The way back follows at 144,
        // which leaves one line free.
        EXPECT_EQ(item_top(n), static_cast<i32>(36 + 12 * n));
        // Centred on column 160 with ten pixels to a character: 24 characters take 240, half of
        // that is 120, so the left edge is 40.
        EXPECT_EQ(item_left(n), 160 - 5 * 24);
    }
    EXPECT_EQ(item_text(8), menu_texts::back);
    EXPECT_EQ(item_top(8), 144);
    EXPECT_TRUE(shows_glyph(160 - 5 * 24, 48, 0, 'M' - 64)) << "item 1 drawn from its label";
}

TEST_F(sound_page_test, every_value_steps_and_wraps_and_is_heard_at_once) {
    struct step_case {
        const char* name;
        u32 item;
        bool left;
        // The guest address of the value under test, written before the click and read after it.
        u32 word;
        i32 before, after;
        // The exact callees in their order; one call more or less fails the case.
        names heard;
    };
    // Calls that reach the CD music run between freeze and resume, so the order is part of the
    // expectation.
    const names cd{"freeze", "cd_set_volume", "resume"};
    const names effect{"random_range", "play_sound"};
    const names track{"freeze", "play_music", "resume"};
    // Left steps up and right steps down, and the range is tested after the step. 14 becomes 15,
    // which is above 10, so it turns to 0. INT32_MAX plus 1 wraps to a negative number, which is
    // below 0 and gives the top value 10. INT32_MIN minus 1 wraps to a large positive number,
    // which is above 68 and gives 0.
    const step_case cases[] = {
        {"music volume 10 up to 0", music_item, true, si::music_volume_option, 10, 0, cd},
        {"music volume 0 down to 10", music_item, false, si::music_volume_option, 0, 10, cd},
        {"music volume 4 up", music_item, true, si::music_volume_option, 4, 5, cd},
        {"effects volume 10 up to 0", effects_item, true, si::effects_volume_option, 10, 0, effect},
        {"effects volume 0 down to 10", effects_item, false, si::effects_volume_option, 0, 10, effect},
        {"sample 68 up to 0", sample_item, true, sp::preview_sample, 68, 0, {"play_sound"}},
        {"sample 0 down to 68", sample_item, false, sp::preview_sample, 0, 68, {"play_sound"}},
        {"track 16 up to 0", track_item, true, sp::preview_music_index, 16, 0, track},
        {"track 0 down to 16", track_item, false, sp::preview_music_index, 0, 16, track},
        {"rate 10 up to 0", rate_item, true, si::rate_level_option, 10, 0, {"set_sb_rate"}},
        {"rate 0 down to 10", rate_item, false, si::rate_level_option, 0, 10, {"set_sb_rate"}},
        {"an option word from the file above 10", rate_item, true, si::rate_level_option, 14, 0, {"set_sb_rate"}},
        {"music volume at the top of the range up, wrapping below 0", music_item, true, si::music_volume_option,
         INT32_MAX, 10, cd},
        {"sample at the bottom of the range down, wrapping above 68",
         sample_item,
         false,
         sp::preview_sample,
         INT32_MIN,
         0,
         {"play_sound"}},
    };
    // One opening serves all cases: each writes its own word, and click releases the buttons
    // before it presses.
    open();
    for (const step_case& c : cases) {
        SCOPED_TRACE(c.name);
        // This must come after open, which sets both preview words to 0.
        mem_write32(c.word, static_cast<u32>(c.before));
        EXPECT_EQ(click(c.item, c.left), c.heard);
        EXPECT_EQ(read_i32(c.word), c.after);
        // One redraw of the clicked item and of no other.
        EXPECT_EQ(redrawn, std::vector<u32>{c.item});
    }
}

TEST_F(sound_page_test, the_sounds_carry_the_stepped_values) {
    open();
    // The step comes before the sound: 5 becomes 6, and the CD volume is worked out from the 6.
    mem_write32(si::music_volume_option, 5);
    click(music_item);
    EXPECT_EQ(cd_volume->calls().back().registers.eax, 153u) << "6 x 255 / 10";
    EXPECT_EQ(sound_label(music_item), "MUSIC VOLUME           6");

    // With 2 drawn the effect is 3 + 2 = 5. The right button also takes the effects volume from 8
    // to 7, yet ebx below is still 255.
    drawn = 2;
    click(effects_item, false);
    const recorded_call& effect = sound->calls().back();
    EXPECT_EQ(effect.registers.eax, 5u) << "3 + the number drawn";
    EXPECT_EQ(effect.registers.edx, 128u);
    EXPECT_EQ(effect.registers.ebx, 255u);
    EXPECT_EQ(effect.registers.ecx, 0u);
    EXPECT_EQ(menu_open_at_sound, 0u) << "the menu's silence lifted for the effect";
    EXPECT_EQ(mem_read32(game_options_block::menu_open_flag), 1u);
    EXPECT_EQ(sound_label(effects_item), "EFFECTS VOLUME         7");

    // Sample 59 is played as sample 3, shown as 59.
    for (auto [before, played] : {std::pair<u32, u32>{57, 58}, {58, 3}, {59, 60}}) {
        SCOPED_TRACE(before);
        mem_write32(sp::preview_sample, before);
        // The sound before this one left 0 here, so the marker is set again for each round.
        menu_open_at_sound = 99;
        click(sample_item);
        EXPECT_EQ(sound->calls().back().registers.eax, played);
        EXPECT_EQ(menu_open_at_sound, 0u);
        EXPECT_EQ(mem_read32(game_options_block::menu_open_flag), 1u);
    }
    // Stepped once more from 58 to look at the label: it shows the chosen number 59, although
    // sample 3 was heard.
    mem_write32(sp::preview_sample, 58);
    click(sample_item);
    EXPECT_EQ(sound_label(sample_item), "SAMPLE            68  59");

    // Volume 10 gives the full 10 x 255 / 10 = 255, and the step from 15 reaches 16, the last
    // entry before the wrap.
    mem_write32(si::music_volume_option, 10);
    mem_write32(sp::preview_music_index, 15);
    click(track_item);
    EXPECT_EQ(music->calls().back().registers.eax, 116u) << "the table's entry 16";
    EXPECT_EQ(music->calls().back().registers.edx, 255u);
    EXPECT_EQ(sound_label(track_item), "MUSIC             16  16");
    // This item steps no value: entry 116 is played again and the label stays without a number.
    EXPECT_EQ(click(last_music_item), (names{"freeze", "play_music", "resume"}));
    EXPECT_EQ(music->calls().back().registers.eax, 116u);
    EXPECT_EQ(sound_label(last_music_item), "LAST MUSIC              ");

    // The two ends of the range: 9 steps to 10 for 15000, and the next click wraps to 0 for 5000.
    mem_write32(si::rate_level_option, 9);
    click(rate_item);
    EXPECT_EQ(rate->calls().back().registers.eax, 15000u);
    click(rate_item);
    EXPECT_EQ(rate->calls().back().registers.eax, 5000u);
    EXPECT_EQ(sound_label(rate_item), "OUTPUT RATE            0");
}

TEST_F(sound_page_test, the_bank_item_walks_the_file_list_into_sample_buffer_0) {
    struct bank_case {
        const char* name;
        // Signed, since -1 is a position the page must accept.
        i32 position;
        bool left;
        i32 chosen;
    };
    // With three files the positions run from 0 to 2. From -1 a right click gives -2, which is
    // below the list and so becomes the last file, 2. From 6 a left click gives 7, and 7 modulo 3
    // is 1.
    const bank_case cases[] = {
        {"-1 as the team editor leaves it, left: the first file", -1, true, 0},
        {"-1, right: the last file", -1, false, 2},
        {"the last file, left: the first again", 2, true, 0},
        {"0, right: the last", 0, false, 2},
        {"beyond the list, as the file list page leaves it", 6, true, 1},
    };
    open();
    for (const bank_case& c : cases) {
        SCOPED_TRACE(c.name);
        mem_write32(round_globals_block::file_list_position, static_cast<u32>(c.position));
        // All four words are set again for each case, since the load before changed them. The
        // second hash is a neighbour: only buffer 0 may lose its hash.
        mem_write32(sound_driver_state::bank_name_hashes, 0x1234);
        mem_write32(sound_driver_state::bank_name_hashes + 4, 0x5678);
        mem_write32(turn_state_block::current_creature, 9);
        mem_write32(menu_page_words::bank_chosen_flag, 0);
        EXPECT_EQ(click(bank_item, c.left), names{"load_sound_bank"});
        EXPECT_EQ(read_i32(round_globals_block::file_list_position), c.chosen);
        EXPECT_EQ(bank_load->calls().back().registers.eax, 0u);
        // The loader gets the address of the name inside the scanned list.
        EXPECT_EQ(bank_load->calls().back().registers.edx, directory_names::at(static_cast<u32>(c.chosen)));
        EXPECT_EQ(mem_read32(sound_driver_state::bank_name_hashes), 0u);
        EXPECT_EQ(mem_read32(sound_driver_state::bank_name_hashes + 4), 0x5678u);
        EXPECT_EQ(mem_read32(turn_state_block::current_creature), 0u);
        EXPECT_EQ(mem_read32(menu_page_words::bank_chosen_flag), 1u);
    }
    // From 0 a left click reaches file 1, whose eight characters fill the field without a
    // terminator, so the label must stop by width.
    mem_write32(round_globals_block::file_list_position, 0);
    click(bank_item);
    EXPECT_EQ(sound_label(bank_item), "BANK            BRAVOONE");

    // Reopened from page 4 the chosen file stays; once page 1 has cleared the
    // flag the team's bank shows again.
    open();
    EXPECT_EQ(sound_label(bank_item), "BANK            BRAVOONE");
    EXPECT_EQ(read_i32(round_globals_block::file_list_position), 1);
    // The position still points at file 1 here, so it is the flag alone that decides which name
    // the label shows.
    mem_write32(menu_page_words::bank_chosen_flag, 0);
    open();
    EXPECT_EQ(sound_label(bank_item), "BANK                 KRX");
}

TEST_F(sound_page_test, with_no_bank_file_the_bank_item_keeps_its_position_and_loads_nothing) {
    // Set before open, because the scan reads it there and writes a count of 0.
    files = 0;
    open();
    // A list of no files has no position to wrap to, so both buttons must leave the word as it is,
    // be it -1, 0 or beyond the list.
    for (i32 position : {-1, 0, 3}) {
        SCOPED_TRACE(position);
        mem_write32(round_globals_block::file_list_position, static_cast<u32>(position));
        EXPECT_EQ(click(bank_item), names{});
        EXPECT_EQ(click(bank_item, false), names{});
        EXPECT_EQ(read_i32(round_globals_block::file_list_position), position);
        // The markers from SetUp are unchanged, which shows that nothing of the bank change was
        // begun.
        EXPECT_EQ(mem_read32(sound_driver_state::bank_name_hashes), 0x1234u);
        EXPECT_EQ(mem_read32(turn_state_block::current_creature), 9u);
        EXPECT_EQ(mem_read32(menu_page_words::bank_chosen_flag), 0u);
        EXPECT_EQ(sound_label(bank_item), "BANK                 KRX");
    }
}

TEST_F(sound_page_test, a_held_button_steps_once_then_every_36_ticks) {
    open();
    mem_write32(si::effects_volume_option, 0);
    tick = 500;
    click(effects_item);  // tick 501
    // 35 ticks held, the last of them 536. The step at 501 blocks all of these, and 501 + 36 = 537
    // is the first tick that steps again.
    for (u32 t = 502; t <= 536; ++t) hold(effects_item);
    EXPECT_EQ(read_i32(si::effects_volume_option), 1);
    hold(effects_item);  // tick 537
    EXPECT_EQ(read_i32(si::effects_volume_option), 2);
    // The gate keeps the tick of the last step, and the next wait is counted from there.
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 537u);
    run_handler(krnx::run_page_7, tick, effects_item, 0, 0);
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), 0u) << "both buttons up";

    // In the first 35 ticks of the count nothing steps, from a gate of 0.
    mem_write32(ms::button_repeat_tick, 0);
    // These two runs give their ticks directly and leave the tick member alone. A gate of 0 is
    // treated like a step at tick 0, so 35 is too early and 36 is enough.
    run_handler(krnx::run_page_7, 35, effects_item, 1, 0);
    EXPECT_EQ(read_i32(si::effects_volume_option), 2);
    run_handler(krnx::run_page_7, 36, effects_item, 1, 0);
    EXPECT_EQ(read_i32(si::effects_volume_option), 3);
}

TEST_F(sound_page_test, the_way_back_plays_the_first_music_entry_on_the_first_tick_held) {
    open();
    mem_write32(si::music_volume_option, 4);
    // hold is used below instead of click, whose tick without buttons would clear this gate and
    // prove nothing.
    mem_write32(ms::button_repeat_tick, tick - 3);  // inside the gate
    for (bool left : {true, false}) {
        SCOPED_TRACE(left);
        // The first round leaves the page, so both words are put back before the right button is
        // tried.
        mem_write32(ms::slide_in, 1);
        mem_write32(ms::page_id, 7);
        EXPECT_EQ(hold(back_item, left), (names{"freeze", "play_music", "resume"}));
        EXPECT_EQ(music->calls().back().registers.eax, 100u);
        EXPECT_EQ(music->calls().back().registers.edx, 102u) << "4 x 255 / 10";
        EXPECT_EQ(mem_read32(ms::page_id), 4u);
        EXPECT_EQ(mem_read32(ms::slide_in), 0u);
    }
    // Off every item nothing but the gate.
    mem_write32(ms::page_id, 7);
    EXPECT_EQ(click(0), names{});
    EXPECT_EQ(mem_read32(ms::page_id), 7u);
    // tick has already moved past the press, so tick - 1 is the press itself: a press off the
    // items still starts the 36-tick wait.
    EXPECT_EQ(mem_read32(ms::button_repeat_tick), tick - 1);
}

TEST_F(sound_page_test, the_game_tables_choose_the_case_and_an_entry_without_one_runs_through_the_entry_table) {
    // Item 1 given the sample's cases: its label and its click follow.
    mem_write32(sp::label_cases::jump_table, sp::label_cases::sample);
    // Entry 0 of a table belongs to item 1. Both entries are changed before open, since the opener
    // already formats the labels through the table.
    mem_write32(sp::click_cases::jump_table, sp::click_cases::sample);
    open();
    // The label keeps its own title, and the sample's case fills in just the two number columns.
    EXPECT_EQ(sound_label(music_item), "MUSIC VOLUME      68   0");
    EXPECT_EQ(click(music_item), names{"play_sound"});
    EXPECT_EQ(read_i32(sp::preview_sample), 1);
    EXPECT_EQ(read_i32(si::music_volume_option), 7);

    // format_sound_item from 7 on writes nothing.
    for (u32 index : {7u, 8u, 0xffffffffu}) {
        // Seven labels use indexes 0 to 6. 0xffffffff would be -1 if signed, so it shows that the
        // upper bound also catches it. Only the four bytes just below the stack pointer may
        // change.
        guest_memory_snapshot snapshot;
        regs.eax = index;
        ASSERT_TRUE(call_guest(krnx::format_sound_item));
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 4, 4}}), "");
    }

    // An entry that names no case: the function there runs in place of the
    // rest, returning to the caller, the registers as the routine found them.
    recording_double foreign(krnx::have_two_teams);
    // Entry 1 of the label table, reached with index 1 in eax.
    mem_write32(sp::label_cases::jump_table + 4, have_two_teams_address);
    reset_markers();
    regs.eax = 1;
    ASSERT_TRUE(call_guest(krnx::format_sound_item));
    ASSERT_EQ(foreign.count(), 1u);
    // The test's own return address shows that the function was reached by a jump with the stack
    // as at entry, so its return goes straight back to the test.
    EXPECT_EQ(foreign.calls()[0].return_address, test_return_address);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));

    // Entry 2 belongs to item 3, the sample. The double is not part of the trace, so the click
    // returns no names, and the value 5 is neither stepped nor redrawn.
    mem_write32(sp::click_cases::jump_table + 4 * 2, have_two_teams_address);
    mem_write32(sp::preview_sample, 5);
    EXPECT_EQ(click(sample_item), names{});
    ASSERT_EQ(foreign.count(), 2u);
    EXPECT_EQ(foreign.calls()[1].return_address, test_return_address);
    EXPECT_EQ(read_i32(sp::preview_sample), 5);
    EXPECT_TRUE(redrawn.empty());
}

}  // namespace
